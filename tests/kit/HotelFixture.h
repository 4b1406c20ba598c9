#pragma once

#include "store/DataModule.h"
#include "TestEnv.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

// A fresh hotel database for one test, as the data module's connection: an
// SQLite file at db/lock.db of a temporary program folder, or a new database
// on the test PostgreSQL server (TARVANE_PG_*). isOpen() is false for the
// server when none is configured.
class HotelFixture {
public:
    explicit HotelFixture(bool postgres = false);
    ~HotelFixture();

    bool isOpen() const { return m_open; }
    bool isPostgres() const { return m_postgres; }
    QSqlDatabase db() const { return m_dm->conn(); }
    TestEnv &env() { return m_env; }
    QString databaseFile() const;
    // The server database's name (empty on SQLite), for a second process.
    QString serverDatabaseName() const { return m_pgName; }
    // Ends every server session on the database, as a server that went away would.
    void dropServerSessions() const;
    // Ends every session and refuses new ones, as a stopped server would;
    // serverBack() takes them again, as the server started again.
    void serverAway() const;
    void serverBack() const;

    // A second desk's connection to the same database, configured as the
    // program configures its own; closed and removed with the fixture.
    QSqlDatabase openSecondDesk(const QString &connectionName);

    // Rows written on the data module's connection, or on another desk's.
    void addRoom(const QString &roomStr, int building, int floor, int number, int state = 0, QSqlDatabase on = {});
    void addStay(const QString &roomStr, bool closed = false, QSqlDatabase on = {});
    void addOperator(const QString &login, const QString &pass, const QStringList &rights);
    int count(const QString &table) const;

    static bool postgresConfigured();

private:
    TestEnv m_env;
    std::unique_ptr<Tdm> m_dm;
    bool m_postgres = false;
    bool m_open = false;
    QString m_pgName;
    QStringList m_secondDesks;
};

// Data-driven tests over both databases: the bool column "postgres", and a
// row per dialect, "sqlite" and, when the test server is configured, "postgresql".
void addDialectColumn();
void addDialectRows();
