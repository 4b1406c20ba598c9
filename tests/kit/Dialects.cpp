/*
 * Gives each test class a fresh hotel schema, on a new SQLite file in a temporary folder and, when
 * a test server is configured, on a server database held by a PgTestDatabase. Connections are kept
 * under fixed names, so db() only looks them up without opening them. openAnother adds further
 * connections, and the destructor closes and removes all of them, with the main SQLite connection
 * last.
 */
#include "Dialects.h"

#include "store/Connection.h"
#include "store/Schema.h"

#include <QDir>
#include <QtTest>

namespace {
const QString SqliteConnection = QStringLiteral("dialect-sqlite");
const QString ServerConnection = QStringLiteral("dialect-postgresql");
} // namespace

// m_dir is declared before m_sqlitePath, so the temporary folder exists when the path is built
// from it.
Dialects::Dialects()
    : m_sqlitePath(QDir(m_dir.path()).filePath(QStringLiteral("lock.db")))
{
    createEmbeddedDatabase(m_sqlitePath);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), SqliteConnection);
    db.setDatabaseName(m_sqlitePath);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(m_sqlitePath));
    configureConnection(db);
    if (PgTestDatabase::configured()) {
        m_pg = std::make_unique<PgTestDatabase>();
        m_pg->open(ServerConnection);
    } else {
        qWarning("TARVANE_PG_HOST is not set: the server dialect is not tested");
    }
}

Dialects::~Dialects()
{
    m_pg.reset();
    for (const QString &name : std::as_const(m_others)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase::database(SqliteConnection, false).close();
    QSqlDatabase::removeDatabase(SqliteConnection);
}

QStringList Dialects::names() const
{
    QStringList names { QStringLiteral("sqlite") };
    if (m_pg)
        names << QStringLiteral("postgresql");
    return names;
}

QSqlDatabase Dialects::db(const QString &dialect) const
{
    return QSqlDatabase::database(dialect == QLatin1String("sqlite") ? SqliteConnection : ServerConnection, false);
}

QSqlDatabase Dialects::openAnother(const QString &dialect, const QString &connectionName)
{
    if (dialect != QLatin1String("sqlite"))
        return m_pg->open(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(m_sqlitePath);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(m_sqlitePath));
    // The name is recorded so the destructor removes this connection too.
    m_others << connectionName;
    configureConnection(db);
    return db;
}
