#pragma once

#include <QList>
#include <QSqlTableModel>
#include <QStringList>
#include <QVariant>

#include <utility>

class QSqlDriver;
class QSqlQuery;
class QSqlRecord;

// Texts reach the database and come back exactly as typed. Both drivers take
// a leading U+FEFF for a byte-order mark: QSQLITE hands a text to SQLite as
// UTF-16, and SQLite drops the mark (a leading U+FFFE even turns the rest of
// the text around); QPSQL decodes what the server sends with a UTF-8 decoder
// that drops it on the way back. The server itself keeps it.
namespace StoredText {

// The value to bind so that the database stores exactly `value`.
QVariant bindable(const QSqlDriver *driver, const QVariant &value);

// While it lives, the query's bound values are bound as bindable() makes
// them; the caller's own values are bound again when it ends.
class ExactBinding {
public:
    explicit ExactBinding(QSqlQuery &query);
    ~ExactBinding();
    ExactBinding(const ExactBinding &) = delete;
    ExactBinding &operator=(const ExactBinding &) = delete;

private:
    QSqlQuery &m_query;
    QList<std::pair<int, QVariant>> m_typed;
};

// A column of the query's current row as it is stored.
QVariant value(const QSqlQuery &query, int column);
// The first column of every remaining row, as stored texts.
QStringList texts(QSqlQuery &query);

// A text SQLite hands out as UTF-8, with a leading U+FEFF kept.
QString fromUtf8(const char *text, int size);

// A cell of a query model's rows as it is stored; shown is what the model gave.
QVariant cell(const QSqlQueryModel &model, const QModelIndex &index, const QVariant &shown);

// A table object whose rows are stored and shown exactly as typed.
class TableModel : public QSqlTableModel {
    Q_OBJECT
public:
    using QSqlTableModel::QSqlTableModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool insertRowIntoTable(const QSqlRecord &values) override;
    bool updateRowInTable(int row, const QSqlRecord &values) override;

private:
    QSqlRecord bindable(const QSqlRecord &values) const;
};

} // namespace StoredText
