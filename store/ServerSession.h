#pragma once

#include <QSqlDatabase>

// What the desk knows of its server session without asking the server.
namespace ServerSession {

// Tells one session from the next: a connection closed and opened again, or
// replaced, gets another identity. Empty for SQLite or a closed connection.
struct Identity {
    const void *connection = nullptr;
    int backendPid = 0;
    bool operator==(const Identity &) const = default;
};
Identity identity(const QSqlDatabase &db);

// True when a refused statement aborted the open transaction: the server
// would answer COMMIT with a silent rollback.
bool transactionAborted(const QSqlDatabase &db);

// True when the session is closed or broken (a server that restarted or
// ended it, a network that dropped): nothing more can run on it. What the
// server sent while the desk was not reading, its farewell included, is
// taken in first; the server is not asked.
bool connectionLost(const QSqlDatabase &db);

} // namespace ServerSession
