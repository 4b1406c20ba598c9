#pragma once

#include <QIdentityProxyModel>
#include <QStringList>

// A grid's column titles, held by the grid as a designed column list rather
// than by the statement behind it: they are there before the first search and
// stay through every new one, so a translated title is not put back by the
// next search, and titling a shared table object does not touch it.
class ColumnTitles : public QIdentityProxyModel {
public:
    // One title per column of the statement; an empty title shows the
    // source's own header (the field's name).
    explicit ColumnTitles(const QStringList &titles, QObject *parent = nullptr);

    // The statement's columns, known before the source's first search.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A column's display title is kept here, never passed to the source.
    bool setHeaderData(
        int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

private:
    QStringList m_titles;
};
