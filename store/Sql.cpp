#include "store/Sql.h"

#include "store/DbError.h"
#include "store/ServerSession.h"
#include "store/StoredText.h"
#include "store/WriteTransaction.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Statements prepared once per connection. On a server, preparing, running and
// releasing each would cost the desk three round trips where running costs
// one; on the embedded file, preparing costs more than running a one-row write.
struct StatementOwner {
    ServerSession::Identity session; // the server session, or none
    sqlite3 *file = nullptr; // the open embedded file, or none
    bool operator==(const StatementOwner &) const = default;
};

StatementOwner ownerOf(const QSqlDatabase &db)
{
    return { ServerSession::identity(db), Sql::sqliteHandle(db) };
}

struct KeptStatements {
    StatementOwner owner;
    QHash<QString, QSqlQuery> bySql;
};

// A connection belongs to the thread that opened it, and so do its statements.
QHash<const QSqlDriver *, KeptStatements> &keptByDriver()
{
    thread_local QHash<const QSqlDriver *, KeptStatements> kept;
    return kept;
}

// Statements of a server session that has ended are never released: releasing
// one would send its name to the session now open, and fail the transaction
// there. They are few (a connection opened again), and kept reachable. An
// embedded file's statements were finished when the file closed.
void abandon(KeptStatements &kept)
{
    static auto *abandoned = new QList<QSqlQuery>;
    if (kept.owner.session.connection) {
        for (QSqlQuery &query : kept.bySql)
            abandoned->append(std::move(query));
    }
    kept.bySql.clear();
}

// The prepared statement under a query on the embedded file; null once the
// file has closed (closing finishes every statement), or on a server.
sqlite3_stmt *embeddedStatement(const QSqlQuery &query)
{
    const QVariant statement = query.result()->handle();
    if (!statement.isValid() || qstrcmp(statement.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(statement.constData());
}

// Closing an embedded file finishes its statements; a file opened again at
// the same address must not run them.
bool stillPrepared(const QSqlQuery &query, const StatementOwner &owner)
{
    return !owner.file || embeddedStatement(query) != nullptr;
}

// A kept embedded statement runs through SQLite's own calls: binding each
// value through the driver costs more than a one-row write itself. Values are
// bound as the driver binds them (a null text as NULL, a text as UTF-16, whole
// numbers as integers), and columns read as it reads them, so a row is the
// same whichever way it went. A value of another kind is left to the driver.
class DirectRun {
public:
    DirectRun(sqlite3_stmt *statement, const QSqlDatabase &db)
        : m_statement(statement)
        , m_file(Sql::sqliteHandle(db))
        , m_driver(db.driver())
    {
    }
    ~DirectRun()
    {
        // Ends the result, and lets go of the caller's values.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    DirectRun(const DirectRun &) = delete;
    DirectRun &operator=(const DirectRun &) = delete;

    static bool canBind(sqlite3_stmt *statement, const QVariantList &values)
    {
        if (values.size() != sqlite3_bind_parameter_count(statement))
            return false;
        return std::all_of(values.begin(), values.end(), [](const QVariant &value) {
            switch (value.typeId()) {
            case QMetaType::UnknownType:
            case QMetaType::QString:
            case QMetaType::Int:
            case QMetaType::Bool:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Double:
                return true;
            default:
                return false;
            }
        });
    }

    // Binds and runs the statement; true when it found a row.
    bool run(const QVariantList &values)
    {
        sqlite3_reset(m_statement);
        for (int i = 0; i < values.size(); ++i) {
            if (bind(i + 1, values.at(i)) != SQLITE_OK)
                throw DbError::fromSqlite(m_file);
        }
        const int rc = sqlite3_step(m_statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw DbError::fromSqlite(m_file);
        return rc == SQLITE_ROW;
    }

    // The current row, each column as the driver reads it.
    QVariantList row() const
    {
        QVariantList row;
        const int columns = sqlite3_column_count(m_statement);
        row.reserve(columns);
        for (int column = 0; column < columns; ++column)
            row.append(columnValue(column));
        return row;
    }

private:
    int bind(int position, const QVariant &value)
    {
        // A value of a kind but without one, as the driver binds it.
        if (value.isNull())
            return sqlite3_bind_null(m_statement, position);
        switch (value.typeId()) {
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(value.constData());
            if (text.isNull())
                return sqlite3_bind_null(m_statement, position);
            const QVariant exact = StoredText::bindable(m_driver, value);
            const QString &bound = *static_cast<const QString *>(exact.constData());
            // The caller's text outlives the run; a text made here does not.
            return sqlite3_bind_text16(m_statement, position, bound.utf16(), int(bound.size() * sizeof(QChar)),
                bound.constData() == text.constData() ? SQLITE_STATIC : SQLITE_TRANSIENT);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            return sqlite3_bind_int(m_statement, position, value.toInt());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(m_statement, position, value.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(m_statement, position, value.toDouble());
        default:
            return sqlite3_bind_null(m_statement, position);
        }
    }

    QVariant columnValue(int column) const
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, column);
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB: {
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
            return QByteArray(bytes, sqlite3_column_bytes(m_statement, column));
        }
        default: {
            const auto *text = static_cast<const QChar *>(sqlite3_column_text16(m_statement, column));
            return QString(text, sqlite3_column_bytes16(m_statement, column) / int(sizeof(QChar)));
        }
        }
    }

    sqlite3_stmt *m_statement;
    sqlite3 *m_file;
    const QSqlDriver *m_driver;
};

} // namespace

namespace Sql {

bool isSqlite(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QSQLITE");
}

bool isPostgres(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!isSqlite(db) || !db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QSqlQuery prepare(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    // A server's rows arrive whole when the statement runs: a result streamed
    // row by row and left half read (a look-up that reads one row) would keep
    // the session busy while the desk is idle, and the server's notifications
    // behind it unread.
    query.setForwardOnly(!isPostgres(db));
    if (!query.prepare(sql)) {
        if (isPostgres(db))
            WriteTransaction::noteRefusal(db.driver());
        throw DbError::fromQuery(query);
    }
    return query;
}

void exec(QSqlQuery &query, const QVariantList &values)
{
    for (const QVariant &v : values)
        query.addBindValue(v);
    const StoredText::ExactBinding exact(query);
    if (!query.exec()) {
        if (query.driver() && query.driver()->dbmsType() == QSqlDriver::PostgreSQL)
            WriteTransaction::noteRefusal(query.driver());
        throw DbError::fromQuery(query);
    }
}

// A kept statement is handed out as a copy sharing its result: the caller reads
// the rows, the connection keeps the prepared statement.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
namespace {

// The connection's kept statements and, among them, the one for sql if it is
// still prepared; looked up once for each run.
struct Found {
    StatementOwner owner;
    KeptStatements &kept;
    QSqlQuery *query;

    // The statement can run through SQLite's own calls with these values.
    bool runsDirectly(const QVariantList &values) const
    {
        return owner.file && query && DirectRun::canBind(embeddedStatement(*query), values);
    }
};

Found find(const QSqlDatabase &db, const QString &sql)
{
    const StatementOwner owner = ownerOf(db);
    KeptStatements &kept = keptByDriver()[db.driver()];
    if (!(kept.owner == owner)) {
        abandon(kept);
        kept.owner = owner;
    }
    auto it = kept.bySql.find(sql);
    const bool prepared = it != kept.bySql.end() && stillPrepared(*it, owner);
    return { owner, kept, prepared ? &*it : nullptr };
}

// endsResult: the caller ends the result before it returns.
QSqlQuery runKept(
    const QSqlDatabase &db, const QString &sql, const QVariantList &values, bool endsResult, const Found &found)
{
    if (found.query) {
        found.query->finish();
        exec(*found.query, values);
        return *found.query;
    }
    QSqlQuery query = prepare(db, sql);
    if (found.owner.session.connection)
        found.kept.bySql.insert(sql, query);
    exec(query, values);
    // An embedded statement that reads rows is kept only for a look-up, which
    // ends its result: a result left half read would hold the file's snapshot
    // open, and the desk would go on reading old rows and could not write.
    if (found.owner.file && (endsResult || !query.isSelect()))
        found.kept.bySql.insert(sql, query);
    return query;
}

} // namespace

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    const Found found = find(db, sql);
    // A kept statement that reads rows hands them to the caller through the driver.
    if (found.runsDirectly(values) && !found.query->isSelect()) {
        DirectRun(embeddedStatement(*found.query), db).run(values);
        // The driver reads the count of changed rows from the connection.
        return *found.query;
    }
    return runKept(db, sql, values, /*endsResult=*/false, found);
}

std::optional<QVariantList> firstRow(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    const Found found = find(db, sql);
    if (found.runsDirectly(values)) {
        DirectRun run(embeddedStatement(*found.query), db);
        if (!run.run(values))
            return std::nullopt;
        return run.row();
    }
    QSqlQuery query = runKept(db, sql, values, /*endsResult=*/true, found);
    std::optional<QVariantList> row;
    if (query.next()) {
        row.emplace();
        const int columns = query.record().count();
        for (int column = 0; column < columns; ++column)
            row->append(StoredText::value(query, column));
    }
    query.finish();
    return row;
}

QT_WARNING_POP

void forgetStatements(const QSqlDatabase &db)
{
    const auto it = keptByDriver().find(db.driver());
    if (it == keptByDriver().end())
        return;
    if (it->owner == ownerOf(db) && db.isOpen())
        it->bySql.clear();
    else
        abandon(*it);
    keptByDriver().erase(it);
}

void execDirect(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        if (isPostgres(db))
            WriteTransaction::noteRefusal(db.driver());
        throw DbError::fromQuery(query);
    }
}

QVariant dateTimeValue(const QDateTime &dt)
{
    if (!dt.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    const QDateTime local = dt.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    if (date.year() < 0 || date.year() > 9999)
        return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Written digit by digit: a card write stores several, and the locale's
    // formatter costs more than the statement that stores them.
    char16_t text[19];
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, date.year(), 4);
    text[4] = u'-';
    put(5, date.month(), 2);
    text[7] = u'-';
    put(8, date.day(), 2);
    text[10] = u' ';
    put(11, time.hour(), 2);
    text[13] = u':';
    put(14, time.minute(), 2);
    text[16] = u':';
    put(17, time.second(), 2);
    return QString(reinterpret_cast<const QChar *>(text), 19);
}

void bindDateTime(QSqlQuery &query, int pos, const QDateTime &dt)
{
    query.bindValue(pos, dateTimeValue(dt));
}

void bindDateTime(QSqlQuery &query, const QString &placeholder, const QDateTime &dt)
{
    query.bindValue(placeholder, dateTimeValue(dt));
}

QDateTime readDateTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime) {
        // QPSQL hands a timestamp without zone back as a local QDateTime of the same digits.
        const QDateTime dt = value.toDateTime();
        return QDateTime(dt.date(), dt.time());
    }
    QString text = value.toString().trimmed();
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    QDateTime dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text.left(16), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return dt;
}

} // namespace Sql
