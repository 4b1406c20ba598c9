/*
 * Keeps texts with a leading U+FEFF intact on both drivers. On the way in, bindable puts one extra
 * mark in front of such a text on SQLite; ExactBinding applies that to a query's bound values and
 * puts the caller's values back when it ends. On the way out, value reads a PostgreSQL cell's raw
 * bytes from libpq and decodes them keeping the mark. TableModel sends its inserts, updates and
 * shown cells through these same paths.
 */
#include "store/StoredText.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringDecoder>

#include <libpq-fe.h>

namespace {

constexpr char16_t ByteOrderMark = 0xFEFF;
constexpr char16_t SwappedByteOrderMark = 0xFFFE;

// Only a string value can carry the mark; an empty text has none.
bool startsWithMark(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    return !text.isEmpty() && (text.front() == ByteOrderMark || text.front() == SwappedByteOrderMark);
}

QString decodeKeepingMark(const char *text, int size)
{
    // ConvertInitialBom makes the decoder return an initial byte-order mark as U+FEFF instead of
    // skipping it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text, size));
}

const PGresult *serverResult(const QSqlQuery &query)
{
    // The result's handle is a QVariant; its type name decides whether it holds a libpq result,
    // and anything else yields null.
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    // The driver names the type by libpq's struct.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_result*") != 0 && qstrcmp(handle.typeName(), "PGresult*") != 0))
        return nullptr;
    return *static_cast<const PGresult *const *>(handle.constData());
}

// SQLite drops one leading mark of a UTF-16 text as its byte order; one more
// in front is the one it drops.
bool sqliteWouldAlter(const QSqlDriver *driver, const QVariant &value)
{
    return driver && driver->dbmsType() == QSqlDriver::SQLite && startsWithMark(value);
}

} // namespace

namespace StoredText {

QVariant bindable(const QSqlDriver *driver, const QVariant &value)
{
    if (sqliteWouldAlter(driver, value))
        return QString(QString(QChar(ByteOrderMark)) + value.toString());
    return value;
}

ExactBinding::ExactBinding(QSqlQuery &query)
    : m_query(query)
{
    // Only SQLite needs the rebinding; on any other driver the query is left untouched.
    if (!query.driver() || query.driver()->dbmsType() != QSqlDriver::SQLite)
        return;
    const QVariantList bound = query.boundValues();
    for (int i = 0; i < bound.size(); ++i) {
        if (!sqliteWouldAlter(query.driver(), bound.at(i)))
            continue;
        // Remembers the caller's value at its position, so the destructor can restore exactly the
        // positions that were changed.
        m_typed.append({ i, bound.at(i) });
        m_query.bindValue(i, bindable(query.driver(), bound.at(i)));
    }
}

ExactBinding::~ExactBinding()
{
    // Binds the original values again, leaving the query as the caller built it.
    for (const auto &[position, typed] : std::as_const(m_typed))
        m_query.bindValue(position, typed);
}

QVariant value(const QSqlQuery &query, int column)
{
    QVariant read = query.value(column);
    // Non-strings, nulls and any driver other than PostgreSQL come back as the driver read them.
    if (read.metaType().id() != QMetaType::QString || read.isNull() || !query.driver()
        || query.driver()->dbmsType() != QSqlDriver::PostgreSQL)
        return read;
    const PGresult *result = serverResult(query);
    if (!result || column < 0 || column >= PQnfields(result))
        return read;
    // A forward-only result holds the current row alone.
    const int row = PQntuples(result) == 1 ? 0 : query.at();
    if (row < 0 || row >= PQntuples(result))
        return read;
    const char *raw = PQgetvalue(result, row, column);
    // Only a cell starting with the UTF-8 encoding of U+FEFF needs decoding again; any other text
    // is already exact.
    if (qstrncmp(raw, "\xEF\xBB\xBF", 3) != 0)
        return read;
    return decodeKeepingMark(raw, PQgetlength(result, row, column));
}

QStringList texts(QSqlQuery &query)
{
    QStringList items;
    while (query.next())
        items << value(query, 0).toString();
    return items;
}

QString fromUtf8(const char *text, int size)
{
    return decodeKeepingMark(text, size);
}

QVariant cell(const QSqlQueryModel &model, const QModelIndex &index, const QVariant &shown)
{
    if (shown.metaType().id() != QMetaType::QString || shown.isNull())
        return shown;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QSqlQuery rows = model.query();
    QT_WARNING_POP
    if (!rows.driver() || rows.driver()->dbmsType() != QSqlDriver::PostgreSQL || !rows.seek(index.row()))
        return shown;
    return value(rows, index.column());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    const QVariant shown = QSqlTableModel::data(index, role);
    // A row being edited shows what the operator put there.
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || isDirty(index))
        return shown;
    return cell(*this, index, shown);
}

bool TableModel::insertRowIntoTable(const QSqlRecord &values)
{
    // Inserts and updates go through bindable so every field is stored as typed.
    return QSqlTableModel::insertRowIntoTable(bindable(values));
}

bool TableModel::updateRowInTable(int row, const QSqlRecord &values)
{
    return QSqlTableModel::updateRowInTable(row, bindable(values));
}

QSqlRecord TableModel::bindable(const QSqlRecord &values) const
{
    QSqlRecord exact = values;
    for (int i = 0; i < exact.count(); ++i)
        exact.setValue(i, StoredText::bindable(database().driver(), exact.value(i)));
    return exact;
}

} // namespace StoredText
