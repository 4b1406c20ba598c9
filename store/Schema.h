#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QSqlDatabase;

// Creates every table, index and seed row on an empty database (either
// dialect), at CurrentSchemaVersion.
void createSchema(const QSqlDatabase &db);
// Makes a new SQLite hotel database at path: refuses an existing file, builds
// a temporary file beside it and renames it into place. Throws DbError.
void createEmbeddedDatabase(const QString &path);
// Runs work on a connection of its own to the SQLite file at path, closed
// again afterwards. Throws DbError when the file does not open, and whatever
// work throws.
void onPrivateConnection(const QString &path, const std::function<void(const QSqlDatabase &)> &work);
// Splits a script into statements at ';' outside quotes, comments and $$ bodies.
QStringList splitSqlScript(const QString &script);
// Runs each statement of a script in turn. Throws DbError.
void runSqlScript(const QSqlDatabase &db, const QString &script);
// A script the program carries (data/ under :/sql/). Throws DbError.
QString readSqlResource(const QString &name);
// Registers DateDiff(unit, a, b) on an open SQLite connection.
void registerSqliteFunctions(const QSqlDatabase &db);
