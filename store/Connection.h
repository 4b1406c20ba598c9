#pragma once

#include <QString>

class QSqlDatabase;

// How opening the program's connection ended.
struct OpenResult {
    enum Status {
        Opened,
        Failed, // the driver's text stays on the connection for the first statement
        FileMissing, // the embedded file is not there; nothing was touched
        Refused, // a database the program may not use; closed
    };
    Status status = Failed;
    // Refused: what the operator is told, "数据库：<name>\n<why>".
    QString refusal;
    // The embedded file lies on a network share: it was opened with the
    // rollback journal, and the operator is told that desks on several
    // machines belong on the server database.
    bool networkShare = false;

    explicit operator bool() const { return status == Opened; }
};

// Opens the data module's connection as Keldrix.ini says: ConnType 0 an
// SQLite file (DbPath, by default db/lock.db beside the program), 1 the
// PostgreSQL database qzvlock on ServerName. A database of an older schema
// version is upgraded; one that may not be used (newer than the program, or an
// upgrade failed) is closed and refused. The caller tells the operator.
OpenResult openDatabase();

// What every connection of the program runs once it is open: WAL (the
// rollback journal for a file on a network share) with
// synchronous=FULL, busy timeout and DateDiff on SQLite; lock timeout and the desk's time zone on
// PostgreSQL. Throws DbError.
void configureConnection(const QSqlDatabase &db);

// Copies the embedded file's write-ahead log back into the file, taking what
// it can without waiting for another desk. The desk calls it while idle, so
// that no commit waits for it; a commit does it only once the log has grown
// past its bound. Nothing on a server or inside a transaction; never throws.
void checkpointWhileIdle(const QSqlDatabase &db);

// The log a commit leaves to the idle checkpoint, in pages.
constexpr int WalCommitCheckpointPages = 10000;
