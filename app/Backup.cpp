#include "app/Backup.h"

#include "store/Paths.h"

#include "store/AppState.h"
#include "store/Clock.h"
#include "store/Connection.h"
#include "store/DatabaseCopy.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Migrations.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "ui/DatabaseOpening.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include <memory>
#include <stdexcept>

namespace {

struct SqliteCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &reason)
        : std::runtime_error(reason.toStdString())
        , reason(reason)
    {
    }
    QString reason;
};

SqliteHandle openRaw(const QString &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    SqliteHandle handle(raw);
    if (rc != SQLITE_OK)
        throw Failure(raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc)));
    return handle;
}

QString queryText(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw Failure(QString::fromUtf8(sqlite3_errmsg(db)));
    QString text;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    const int rc = sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        throw Failure(QString::fromUtf8(sqlite3_errmsg(db)));
    return text;
}

void copy(sqlite3 *source, const QString &target)
{
    try {
        copyDatabase(source, target);
    } catch (const DbError &error) {
        throw Failure(error.text());
    }
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat first { };
    struct stat second { };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// The chosen file as SQLite reads it, in one read transaction, so that what
// is checked is what is copied. Committed rows may still lie in its
// write-ahead log: where there is a log it is read too. Without one the file
// is opened immutable, so that reading it leaves no -wal or -shm beside it.
SqliteHandle openChosen(const QString &source)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.errorString());
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        throw Failure(QStringLiteral("not an SQLite database"));
    file.close();
    const QString path = QFileInfo(source).absoluteFilePath();
    const bool logged = QFileInfo::exists(path + QStringLiteral("-wal"));
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
        + (logged ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=ro&immutable=1"));
    SqliteHandle db = openRaw(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Failure(QString::fromUtf8(sqlite3_errmsg(db.get())));
    return db;
}

struct Verdict {
    RestoreOutcome refusal = RestoreOutcome::Done; // Done: a hotel database this program can use
    QString reason;
    int version = 0;
};

Verdict judge(sqlite3 *db)
{
    if (queryText(db, "PRAGMA quick_check") != QLatin1String("ok"))
        return { RestoreOutcome::NotOurs, QStringLiteral("the file is damaged") };
    const char *required[]
        = { "RoomInfo", "GuestInRecord", "MakeCardRecord", "Operator", "AllCardSn", "SchemaVersion" };
    for (const char *table : required) {
        const QByteArray sql = QByteArray("SELECT count(*) FROM sqlite_schema WHERE type='table' AND name='") + table
            + "' COLLATE NOCASE";
        if (queryText(db, sql.constData()) != QLatin1String("1"))
            return { RestoreOutcome::NotOurs, QStringLiteral("table %1 is missing").arg(QLatin1String(table)) };
    }
    bool ok = false;
    const int version = queryText(db, "SELECT max(Version) FROM SchemaVersion").toInt(&ok);
    if (!ok || version < 1)
        return { RestoreOutcome::NotOurs, QStringLiteral("unknown schema version") };
    if (version > CurrentSchemaVersion)
        return { RestoreOutcome::Newer, newerDatabaseText(version) };
    return { RestoreOutcome::Done, {}, version };
}

// Brings the copy being restored to the program's schema version, before it
// carries the live name. The chosen file itself stays as it was.
void upgradeCopy(const QString &path)
{
    try {
        onPrivateConnection(path, [](const QSqlDatabase &db) {
            registerSqliteFunctions(db);
            upgradeSchema(db);
        });
    } catch (const DbError &error) {
        throw Failure(error.text());
    }
}

} // namespace

QString backupFileName(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyMMddHHmmss")) + QStringLiteral("_BackUp.db");
}

QString beforeRestoreFileName(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyMMddHHmmss")) + QStringLiteral("_BeforeRestore.db");
}

QString databaseFilePath(const QSqlDatabase &db)
{
    sqlite3 *handle = Sql::sqliteHandle(db);
    if (!handle)
        return {};
    const char *name = sqlite3_db_filename(handle, "main");
    return name ? QString::fromUtf8(name) : QString();
}

QString dialogFolder(const QSqlDatabase &db)
{
    const QString live = databaseFilePath(db);
    return live.isEmpty() ? Paths::inProgramDir(QStringLiteral("db")) : QFileInfo(live).absolutePath();
}

BackupResult backupDatabase(const QSqlDatabase &db, const QString &target)
{
    if (Sql::isPostgres(db))
        return { BackupOutcome::ServerDatabase, {} };
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return { BackupOutcome::TargetExists, {} };
    try {
        sqlite3 *source = Sql::sqliteHandle(db);
        if (!source)
            throw Failure(
                db.lastError().text().isEmpty() ? QStringLiteral("The database is not open.") : db.lastError().text());
        copy(source, target);
        return { BackupOutcome::Done, {} };
    } catch (const Failure &f) {
        // The copy has removed the partial file it made; nothing else was created.
        return { BackupOutcome::Failed, f.reason };
    }
}

QString validateHotelDatabase(const QString &source)
{
    try {
        return judge(openChosen(source).get()).reason;
    } catch (const Failure &f) {
        return f.reason;
    }
}

RestoreResult restoreDatabase(const QString &source)
{
    QSqlDatabase db = dm().conn();
    if (Sql::isPostgres(db))
        return { RestoreOutcome::ServerDatabase, {}, {} };
    if (!QFileInfo(source).isFile())
        return { RestoreOutcome::Missing, {}, {} };
    const QString live = databaseFilePath(db);
    if (live.isEmpty())
        return { RestoreOutcome::Failed, db.lastError().text(), {} };
    if (sameFile(source, live))
        return { RestoreOutcome::SameFile, {}, {} };

    const QDir folder = QFileInfo(live).absoluteDir();
    const QString keep = folder.filePath(beforeRestoreFileName(Clock::now()));
    const QString incoming = live + QStringLiteral(".restoring");
    RestoreResult result { RestoreOutcome::Done, {}, keep };

    // Make the new file beside the live one and keep what it replaces; if
    // that fails nothing has been closed yet.
    try {
        SqliteHandle chosen;
        Verdict verdict;
        try {
            chosen = openChosen(source);
            verdict = judge(chosen.get());
        } catch (const Failure &f) {
            verdict = { RestoreOutcome::NotOurs, f.reason };
        }
        if (verdict.refusal != RestoreOutcome::Done)
            return { verdict.refusal, verdict.reason, {} };
        // A leftover of a restore that was cut off.
        QFile::remove(incoming);
        copy(chosen.get(), incoming);
        chosen.reset();
        if (verdict.version < CurrentSchemaVersion)
            upgradeCopy(incoming);
        copy(Sql::sqliteHandle(db), keep);
    } catch (const Failure &f) {
        QFile::remove(incoming);
        return { RestoreOutcome::Failed, f.reason, {} };
    }

    db.close();
    try {
        // Another desk with the file open keeps it in WAL mode: then we may not
        // swap it. Leaving WAL mode takes the live log into the live file and
        // removes it, so no log of the old file meets the new one.
        SqliteHandle probe = openRaw(live, SQLITE_OPEN_READWRITE);
        if (sqlite3_exec(probe.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK
            || queryText(probe.get(), "PRAGMA journal_mode") != QLatin1String("delete"))
            throw Failure(QStringLiteral("The database is in use by another program."));
        probe.reset();
        QFile::remove(live + QStringLiteral("-wal"));
        QFile::remove(live + QStringLiteral("-shm"));
        if (::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(live).constData()) != 0)
            throw Failure(QString::fromLocal8Bit(strerror(errno)));
        syncFolder(folder.absolutePath());
    } catch (const Failure &f) {
        QFile::remove(incoming);
        result = { RestoreOutcome::Failed, f.reason, keep };
    }

    if (!openDatabaseTellingOperator() && result.outcome == RestoreOutcome::Done)
        result = { RestoreOutcome::Failed, dm().conn().lastError().text(), keep };
    dm().notifyConnectionReopened();
    RoomsChanged = true;
    return result;
}
