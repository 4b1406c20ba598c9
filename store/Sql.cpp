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

// Closing an embedded file finishes its statements; a file opened again at
// the same address must not run them.
bool stillPrepared(const QSqlQuery &query, const StatementOwner &owner)
{
    if (!owner.file)
        return true;
    const QVariant statement = query.result()->handle();
    return statement.isValid() && *static_cast<void *const *>(statement.constData()) != nullptr;
}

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

// endsResult: the caller ends the result before it returns.
QSqlQuery runKept(const QSqlDatabase &db, const QString &sql, const QVariantList &values, bool endsResult)
{
    const StatementOwner owner = ownerOf(db);
    KeptStatements &kept = keptByDriver()[db.driver()];
    if (!(kept.owner == owner)) {
        abandon(kept);
        kept.owner = owner;
    }
    auto it = kept.bySql.find(sql);
    if (it != kept.bySql.end() && stillPrepared(*it, owner)) {
        it->finish();
        exec(*it, values);
        return *it;
    }
    QSqlQuery query = prepare(db, sql);
    if (owner.session.connection)
        kept.bySql.insert(sql, query);
    exec(query, values);
    // An embedded statement that reads rows is kept only for a look-up, which
    // ends its result: a result left half read would hold the file's snapshot
    // open, and the desk would go on reading old rows and could not write.
    if (owner.file && (endsResult || !query.isSelect()))
        kept.bySql.insert(sql, query);
    return query;
}

} // namespace

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    return runKept(db, sql, values, /*endsResult=*/false);
}

std::optional<QVariantList> firstRow(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = runKept(db, sql, values, /*endsResult=*/true);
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
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
