#include "store/Migrations.h"

#include "store/DatabaseCopy.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "store/WriteTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

namespace {

struct StepFile {
    int version;
    const char *resource; // under :/sql/
};

// Every step below has gone out to hotels and is never edited: a database made
// by an earlier build still needs it as it was. A change of the schema is one
// new entry at the end of the list of each dialect it touches, with
// CurrentSchemaVersion raised to its number. A version a dialect has no step
// for changes nothing in that dialect.
constexpr StepFile SqliteSteps[] = {
    { 2, "migrations/2-journal-indexes.sql" },
};
constexpr StepFile PostgresSteps[] = {
    { 2, "migrations/2-journal-indexes.sql" },
    { 3, "migrations/3-server-notifications.sql" },
};

template <std::size_t N> constexpr bool ascendingUpToCurrent(const StepFile (&steps)[N])
{
    int previous = 1;
    for (const StepFile &step : steps) {
        if (step.version <= previous || step.version > CurrentSchemaVersion)
            return false;
        previous = step.version;
    }
    return true;
}
static_assert(ascendingUpToCurrent(SqliteSteps) && ascendingUpToCurrent(PostgresSteps));
static_assert(std::size(SqliteSteps) > 0 && std::size(PostgresSteps) > 0
        && (std::end(SqliteSteps)[-1].version == CurrentSchemaVersion
            || std::end(PostgresSteps)[-1].version == CurrentSchemaVersion),
    "CurrentSchemaVersion names a version no dialect has a step for");

const QList<MigrationStep> *stepsForTests = nullptr;

template <std::size_t N> QList<MigrationStep> load(const StepFile (&steps)[N])
{
    QList<MigrationStep> list;
    for (const StepFile &step : steps)
        list.append({ step.version, readSqlResource(QString::fromLatin1(step.resource)) });
    return list;
}

// Throws DbError when the version cannot be read.
int readSchemaVersion(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT max(Version) FROM SchemaVersion"));
    if (!query.next() || query.value(0).isNull())
        throw DbError(QStringLiteral("The table SchemaVersion holds no version."));
    return query.value(0).toInt();
}

// The file of an embedded database, the database and server otherwise.
QString databaseName(const QSqlDatabase &db)
{
    if (sqlite3 *handle = Sql::sqliteHandle(db)) {
        const char *file = sqlite3_db_filename(handle, "main");
        return QDir::toNativeSeparators(QString::fromUtf8(file ? file : ""));
    }
    return QStringLiteral("%1 (%2:%3)").arg(db.databaseName(), db.hostName()).arg(db.port());
}

// "<file>.v<N>.bak", or the first free "<file>.v<N>-<k>.bak": an earlier
// snapshot is never written over.
QString freeSnapshotPath(const QString &file, int version)
{
    const QString base = QStringLiteral("%1.v%2").arg(file).arg(version);
    QString path = base + QStringLiteral(".bak");
    for (int k = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++k)
        path = QStringLiteral("%1-%2.bak").arg(base).arg(k);
    return path;
}

SchemaVerdict refuse(QSqlDatabase &db, const QString &text)
{
    const QString name = databaseName(db);
    Sql::forgetStatements(db);
    db.close();
    return { QStringLiteral("数据库：%1\n%2").arg(name, text) };
}

} // namespace

QList<MigrationStep> migrationSteps(const QSqlDatabase &db)
{
    if (stepsForTests)
        return *stepsForTests;
    return Sql::isPostgres(db) ? load(PostgresSteps) : load(SqliteSteps);
}

void setMigrationStepsForTests(const QList<MigrationStep> *steps)
{
    stepsForTests = steps;
}

std::optional<int> storedSchemaVersion(const QSqlDatabase &db)
{
    try {
        return readSchemaVersion(db);
    } catch (const DbError &) {
        return std::nullopt;
    }
}

void upgradeSchema(const QSqlDatabase &db)
{
    WriteTransaction tx(db);
    // A second desk upgrading the same server database waits here, and then
    // reads the version the first one left. (On a file BEGIN IMMEDIATE does.)
    if (Sql::isPostgres(db))
        Sql::execDirect(db, QStringLiteral("LOCK TABLE SchemaVersion IN SHARE ROW EXCLUSIVE MODE"));
    const int from = readSchemaVersion(db);
    if (from > CurrentSchemaVersion)
        throw DbError(newerDatabaseText(from));
    if (from == CurrentSchemaVersion) {
        tx.commit();
        return;
    }
    for (const MigrationStep &step : migrationSteps(db)) {
        if (step.version > from)
            runSqlScript(db, step.script);
    }
    Sql::exec(db, QStringLiteral("UPDATE SchemaVersion SET Version = ?"), { CurrentSchemaVersion });
    tx.commit();
}

QString newerDatabaseText(int version)
{
    return QStringLiteral("数据库版本 %1 高于本程序支持的版本 %2，请升级程序。").arg(version).arg(CurrentSchemaVersion);
}

SchemaVerdict acceptSchemaVersion(QSqlDatabase &db)
{
    const std::optional<int> version = storedSchemaVersion(db);
    if (version && *version > CurrentSchemaVersion)
        return refuse(db, newerDatabaseText(*version));
    return {};
}

SchemaVerdict upgradeSchemaOnOpen(QSqlDatabase &db)
{
    const std::optional<int> version = storedSchemaVersion(db);
    // Unreadable: the first statement tells why. Newer: refused before.
    if (!version || *version >= CurrentSchemaVersion)
        return {};
    QString snapshot;
    try {
        // Only a step that changes the file is worth a copy of it: a version
        // this dialect has no step for only moves the number.
        const QList<MigrationStep> steps = migrationSteps(db);
        const bool changesFile = std::any_of(steps.begin(), steps.end(),
            [&](const MigrationStep &step) { return step.version > *version && !step.script.trimmed().isEmpty(); });
        if (sqlite3 *handle = Sql::sqliteHandle(db); handle && changesFile) {
            const QString path = freeSnapshotPath(QString::fromUtf8(sqlite3_db_filename(handle, "main")), *version);
            copyDatabase(handle, path);
            snapshot = path;
        }
        upgradeSchema(db);
    } catch (const DbError &error) {
        // The database is as it was, so the snapshot would only be a second copy.
        if (!snapshot.isEmpty())
            QFile::remove(snapshot);
        return refuse(db,
            QStringLiteral("从版本 %1 升级到版本 %2 失败，数据库未作任何改动。\n%3")
                .arg(*version)
                .arg(CurrentSchemaVersion)
                .arg(error.text()));
    }
    return {};
}
