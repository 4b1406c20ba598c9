/*
 * Builds each test's isolated surroundings. TestEnv points the program's path lookups and the
 * simulator's state variable at two temporary folders, puts them back on destruction, and copies
 * build files such as the encoder simulator into the program folder. PgTestDatabase creates a
 * uniquely named database on the test PostgreSQL server through superuser connections to the
 * maintenance database, optionally lays the hotel schema into it, hands out tracked connections,
 * and force-drops it on destruction. Every helper connection is opened from the server environment
 * variables and removed by name once its handles are out of scope.
 */
#include "TestEnv.h"

#include "store/Connection.h"
#include "store/Paths.h"
#include "store/Schema.h"
#include "store/Sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace {
void copyRecursively(const QString &from, const QString &to)
{
    // Folders are mirrored entry by entry through recursion; a plain file is copied only after its
    // parent folder exists.
    const QFileInfo info(from);
    if (info.isDir()) {
        QDir().mkpath(to);
        const QDir dir(from);
        for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            copyRecursively(dir.filePath(name), QDir(to).filePath(name));
        return;
    }
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy refuses to overwrite, so an earlier copy is removed first and a repeated install
    // replaces it.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error(QString("cannot copy " + from + " to " + to).toStdString());
}
} // namespace

TestEnv::TestEnv()
{
    // The caller's value is kept so the destructor can restore it; a null array means the variable
    // was unset.
    m_oldState = qgetenv("HOTELLOCK_STATE");
    Paths::setProgramDir(m_program.path());
    Paths::setConfigDir(m_config.path());
    // The simulator's state file goes into the temporary configuration folder, so separate tests
    // do not share simulator state.
    qputenv("HOTELLOCK_STATE", QDir(m_config.path()).filePath(QStringLiteral("hotellock.state")).toLocal8Bit());
}

TestEnv::~TestEnv()
{
    // Empty paths clear the overrides; the temporary folders themselves are deleted afterwards by
    // their own destructors.
    Paths::setProgramDir({});
    Paths::setConfigDir({});
    if (m_oldState.isNull())
        qunsetenv("HOTELLOCK_STATE");
    else
        qputenv("HOTELLOCK_STATE", m_oldState);
}

QString TestEnv::programFile(const QString &relative) const
{
    return QDir(m_program.path()).filePath(relative);
}

QString TestEnv::profilePath() const
{
    return QDir(m_config.path()).filePath(QStringLiteral("Keldrix.ini"));
}

void TestEnv::writeProfile(const QByteArray &content) const
{
    QFile file(profilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write Keldrix.ini");
    file.write(content);
}

void TestEnv::copyFromBin(const QString &relative) const
{
    copyRecursively(QDir(binDir()).filePath(relative), programFile(relative));
}

void TestEnv::installEncoder(EncoderFiles files) const
{
    copyFromBin(QStringLiteral("libHotelLock.so"));
    if (files == EncoderFiles::WithMessages)
        copyFromBin(QStringLiteral("Dll"));
}

QString TestEnv::binDir()
{
    // The environment variable takes precedence, and the compiled-in default is used only when it
    // is unset or empty.
    const QString dir = qEnvironmentVariable("TARVANE_BIN_DIR");
    if (!dir.isEmpty())
        return dir;
    return QStringLiteral(TARVANE_DEFAULT_BIN_DIR);
}

namespace {
QSqlDatabase addServerConnection(const QString &connectionName, const QString &database, bool superuser)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(qEnvironmentVariable("TARVANE_PG_HOST"));
    // An unset port variable reads as 0.
    db.setPort(qEnvironmentVariableIntValue("TARVANE_PG_PORT"));
    db.setDatabaseName(database);
    // The superuser logs in without a password, while the desks' role also uses the password
    // variable.
    if (superuser) {
        db.setUserName(qEnvironmentVariable("TARVANE_PG_SUPERUSER"));
    } else {
        db.setUserName(qEnvironmentVariable("TARVANE_PG_USER"));
        db.setPassword(qEnvironmentVariable("TARVANE_PG_PASSWORD"));
    }
    if (!db.open())
        throw std::runtime_error(QString("cannot connect to the test server: " + db.lastError().text()).toStdString());
    return db;
}

// Runs one statement as the superuser on the server's maintenance database.
void runAsSuperuser(const QString &sql)
{
    // The name comes from the address of the argument, so it differs from any other helper
    // connection still open at that moment.
    const QString name = QStringLiteral("pg-admin-%1").arg(quintptr(&sql));
    {
        // The inner scope releases every handle before removeDatabase, which would otherwise warn
        // that the connection is still in use.
        QSqlDatabase db = addServerConnection(name, QStringLiteral("postgres"), true);
        QSqlQuery query(db);
        if (!query.exec(sql))
            throw std::runtime_error(QString(sql + ": " + query.lastError().text()).toStdString());
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

bool PgTestDatabase::configured()
{
    return !qEnvironmentVariableIsEmpty("TARVANE_PG_HOST");
}

PgTestDatabase::PgTestDatabase(bool withSchema)
{
    static int serial = 0;
    // Names combine the process id and a per-process counter, so the second database of process
    // 4321 is t_4321_2 and parallel test processes do not collide.
    m_name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    // The name and the role go into the statement as plain text, because CREATE DATABASE takes no
    // bound parameters.
    runAsSuperuser(QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8'")
                       .arg(m_name, qEnvironmentVariable("TARVANE_PG_USER")));
    if (withSchema) {
        const QString setup = QStringLiteral("schema-") + m_name;
        {
            QSqlDatabase db = addServerConnection(setup, m_name, false);
            // The schema is created through a connection configured like the program's own.
            configureConnection(db);
            createSchema(db);
        }
        QSqlDatabase::removeDatabase(setup);
    }
}

PgTestDatabase::~PgTestDatabase()
{
    // Tracked connections are closed and removed before the drop, and the statements cached for
    // each are forgotten first.
    for (const QString &name : std::as_const(m_connections)) {
        Sql::forgetStatements(QSqlDatabase::database(name, false));
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    try {
        // WITH (FORCE) ends any sessions still attached, such as a second process's, so the drop
        // does not wait on them; a failure is ignored.
        runAsSuperuser(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const std::exception &) {
        // The server goes away with the test run anyway.
    }
}

void PgTestDatabase::acceptSessions(bool accept) const
{
    // ALLOW_CONNECTIONS governs only new sessions; sessions already open are left running.
    runAsSuperuser(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                       .arg(m_name, accept ? QStringLiteral("true") : QStringLiteral("false")));
}

QSqlDatabase PgTestDatabase::open(const QString &connectionName, bool superuser)
{
    QSqlDatabase db = addServerConnection(connectionName, m_name, superuser);
    // The name is recorded so the destructor closes and removes this connection.
    m_connections << connectionName;
    configureConnection(db);
    return db;
}
