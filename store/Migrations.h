#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The version of the hotel schema this program reads and writes.
inline constexpr int CurrentSchemaVersion = 3;

// One step of a dialect's schema: the statements that take a database from
// version - 1 to version (a script, split at ';'; empty when the dialect has
// nothing to change at that version).
struct MigrationStep {
    int version = 0;
    QString script;
};

// db's dialect's steps, oldest first, up to CurrentSchemaVersion.
QList<MigrationStep> migrationSteps(const QSqlDatabase &db);
// Tests: every dialect runs steps instead of its own; nullptr restores them.
void setMigrationStepsForTests(const QList<MigrationStep> *steps);

// The version db's SchemaVersion holds; nullopt when it cannot be read (not a
// hotel database, or a damaged one). Reads only.
std::optional<int> storedSchemaVersion(const QSqlDatabase &db);

// Runs every step after the version db holds, up to CurrentSchemaVersion, and
// records the new version, all in one write transaction (it joins one that is
// open). Two desks upgrading at once wait for each other; the second finds
// nothing left to do. Throws DbError, and then nothing has changed; a newer
// database is refused.
void upgradeSchema(const QSqlDatabase &db);

// "数据库版本 N 高于本程序支持的版本 M，请升级程序。"
QString newerDatabaseText(int version);

// What opening the program's connection makes of the schema version.
struct SchemaVerdict {
    // Empty while the database may be used; otherwise what the operator is
    // told, "数据库：<name>\n<why>", and the connection is closed.
    QString refusal;

    explicit operator bool() const { return refusal.isEmpty(); }
};

// Before anything is written to it: refuses a database newer than the program.
SchemaVerdict acceptSchemaVersion(QSqlDatabase &db);
// Once configured: brings an older database to CurrentSchemaVersion, an
// embedded file after a snapshot beside it ("<file>.v<N>.bak"); refuses the
// database when that fails.
SchemaVerdict upgradeSchemaOnOpen(QSqlDatabase &db);
