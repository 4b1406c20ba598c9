#include "store/ServerSession.h"

#include "store/Sql.h"

#include <QSqlDriver>

#include <libpq-fe.h>

namespace {
// The driver's libpq connection, also once it broke (the driver then reports
// itself closed); null before it opened and after it was closed.
PGconn *handleOf(const QSqlDatabase &db)
{
    if (!Sql::isPostgres(db))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver names the type by libpq's struct.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

PGconn *connectionOf(const QSqlDatabase &db)
{
    return db.isOpen() ? handleOf(db) : nullptr;
}
} // namespace

namespace ServerSession {

Identity identity(const QSqlDatabase &db)
{
    PGconn *connection = connectionOf(db);
    if (!connection)
        return {};
    return { connection, PQbackendPID(connection) };
}

bool transactionAborted(const QSqlDatabase &db)
{
    PGconn *connection = connectionOf(db);
    return connection && PQtransactionStatus(connection) == PQTRANS_INERROR;
}

bool connectionLost(const QSqlDatabase &db)
{
    PGconn *connection = handleOf(db);
    if (!connection)
        return false;
    // A read that finds the server's end closed marks the connection bad.
    // The first read may take in the farewell that came before the close.
    for (int read = 0; read < 2 && PQstatus(connection) == CONNECTION_OK; ++read)
        (void)PQconsumeInput(connection);
    return PQstatus(connection) == CONNECTION_BAD;
}

} // namespace ServerSession
