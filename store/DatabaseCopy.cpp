/*
 * Copies the main database of an open SQLite connection into a newly created file through SQLite's
 * online backup, then switches the copy to a rollback journal and flushes its folder. copyDatabase
 * takes the name by creating an empty file exclusively, opens that file read-write and hands both
 * handles to backupInto. Any failure inside removes the file and its journal and rethrows;
 * syncFolder runs only after success.
 */
#include "store/DatabaseCopy.h"

#include "store/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

// Lets the destination handle close on every way out of the try block, throws included.
struct SqliteCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};

void backupInto(sqlite3 *source, sqlite3 *dest)
{
    sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, "main");
    if (!backup)
        throw DbError::fromSqlite(dest);
    int rc;
    do {
        // A count of -1 copies all remaining pages in one step; BUSY or LOCKED waits 50 ms and
        // tries again.
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // Finished before rc is checked, so the backup object is released on failure too.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errstr(rc)), QString::number(rc));
    // The source's WAL flag came with its first page.
    if (sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError::fromSqlite(dest);
}

} // namespace

void copyDatabase(sqlite3 *source, const QString &target)
{
    if (!source)
        throw DbError(QStringLiteral("The database is not open."));
    const QString path = QFileInfo(target).absoluteFilePath();
    // An empty file is an empty database: creating it first takes the name
    // for this copy alone.
    QFile reserved(path);
    // NewOnly makes an existing target fail here, before anything is written to it.
    if (!reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw DbError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reserved.errorString()));
    reserved.close();
    try {
        sqlite3 *raw = nullptr;
        // Without SQLITE_OPEN_CREATE only the file reserved above can be opened.
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // Owned before rc is checked, because a failed open can still return a handle that must be
        // closed.
        std::unique_ptr<sqlite3, SqliteCloser> dest(raw);
        if (rc != SQLITE_OK)
            throw raw ? DbError::fromSqlite(raw) : DbError(QString::fromUtf8(sqlite3_errstr(rc)));
        // Every commit of the copy reaches the disk before the copy is reported done.
        if (sqlite3_exec(raw, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DbError::fromSqlite(raw);
        backupInto(source, raw);
    } catch (...) {
        // The handle was already closed by unwinding, so the reserved file and any journal the
        // backup left can be removed.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        throw;
    }
    // Runs after the handle has closed, so the new folder entry reaches the disk after the data.
    syncFolder(QFileInfo(path).absolutePath());
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
