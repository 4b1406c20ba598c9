/*
 * Keeps column titles in the proxy rather than in the source: the column count falls back to the
 * number of titles, headerData prefers a non-empty title, and setHeaderData stores horizontal
 * display titles here and announces them.
 */
#include "ui/ColumnTitles.h"

ColumnTitles::ColumnTitles(const QStringList &titles, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_titles(titles)
{
}

int ColumnTitles::columnCount(const QModelIndex &parent) const
{
    const int source = sourceModel() ? QIdentityProxyModel::columnCount(parent) : 0;
    // Child indexes, or a source with columns, use the source's count; a zero top-level count (no
    // source, or no search yet) gives one column per title, e.g. five titles give five.
    return parent.isValid() || source > 0 ? source : int(m_titles.size());
}

QVariant ColumnTitles::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole) && section >= 0
        && section < m_titles.size() && !m_titles.at(section).isEmpty())
        return m_titles.at(section);
    if (!sourceModel())
        return {};
    return QIdentityProxyModel::headerData(section, orientation, role);
}

bool ColumnTitles::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0)
        return QIdentityProxyModel::setHeaderData(section, orientation, value, role);
    if (section >= m_titles.size())
        m_titles.resize(section + 1);
    m_titles[section] = value.toString();
    Q_EMIT headerDataChanged(Qt::Horizontal, section, section);
    return true;
}
