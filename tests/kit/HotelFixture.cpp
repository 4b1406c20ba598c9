/*
 * Builds a hotel database for one test on SQLite or PostgreSQL and fills it with rooms, stays and
 * operators. The SQLite form makes the file under the test environment's program folder and opens
 * it the way the program does. The PostgreSQL form creates a uniquely named database through a
 * superuser connection, opens it under the data module's connection name and creates the schema.
 * Each admin statement uses a short-lived connection, and the destructor closes the second-desk
 * connections, releases the data module and drops the server database.
 */
#include "HotelFixture.h"

#include "store/Connection.h"
#include "store/Operators.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "ui/DatabaseOpening.h"

#include <QDir>
#include <QSqlError>
#include <QTest>
#include <QUuid>

#include <stdexcept>

namespace {

QSqlDatabase pgAdmin(const QString &name)
{
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    admin.setHostName(qEnvironmentVariable("TARVANE_PG_HOST"));
    admin.setPort(qEnvironmentVariableIntValue("TARVANE_PG_PORT"));
    admin.setUserName(qEnvironmentVariable("TARVANE_PG_SUPERUSER"));
    admin.setDatabaseName(QStringLiteral("postgres"));
    if (!admin.open())
        throw std::runtime_error(admin.lastError().text().toStdString());
    return admin;
}

// The inner block ends the admin handle before removeDatabase, which Qt otherwise reports as
// removing a connection still in use.
void runOnAdmin(const QString &sql)
{
    const QString name = QStringLiteral("fixture-admin");
    {
        QSqlDatabase admin = pgAdmin(name);
        Sql::execDirect(admin, sql);
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

bool HotelFixture::postgresConfigured()
{
    return !qEnvironmentVariable("TARVANE_PG_HOST").isEmpty();
}

void addDialectColumn()
{
    QTest::addColumn<bool>("postgres");
}

void addDialectRows()
{
    addDialectColumn();
    // The sqlite row is always added; the postgresql row is added only when TARVANE_PG_HOST is
    // set.
    QTest::newRow("sqlite") << false;
    if (HotelFixture::postgresConfigured())
        QTest::newRow("postgresql") << true;
}

HotelFixture::HotelFixture(bool postgres)
    : m_dm(std::make_unique<Tdm>())
    , m_postgres(postgres)
{
    // SystemSettings is global, so it is reset here and each test starts from the same values.
    SystemSettings = TSystemSettings();
    SystemSettings.Recycle = 24;
    SystemSettings.DayCount = 1;
    SystemSettings.LeaveTime = QTime(12, 0);
    if (!postgres) {
        const QString path = m_env.programFile(QStringLiteral("db/lock.db"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        createEmbeddedDatabase(path);
        SystemSettings.ConnType = 0;
        m_open = openDatabaseTellingOperator();
        return;
    }
    // A postgres fixture without a configured server returns without opening any database.
    if (!postgresConfigured())
        return;
    // A 12-digit slice of the UUID's hex form keeps the name unique per fixture and valid as an
    // unquoted identifier.
    m_pgName = QStringLiteral("hotel_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    runOnAdmin(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(m_pgName, qEnvironmentVariable("TARVANE_PG_USER")));
    // The connection is opened under the data module's connection name, so code that looks that
    // name up reaches this database.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QString::fromLatin1(Tdm::ConnectionName));
    db.setHostName(qEnvironmentVariable("TARVANE_PG_HOST"));
    db.setPort(qEnvironmentVariableIntValue("TARVANE_PG_PORT"));
    db.setUserName(qEnvironmentVariable("TARVANE_PG_USER"));
    db.setPassword(qEnvironmentVariable("TARVANE_PG_PASSWORD"));
    db.setDatabaseName(m_pgName);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    configureConnection(db);
    createSchema(db);
    SystemSettings.ConnType = 1;
    m_open = true;
}

HotelFixture::~HotelFixture()
{
    // Second desks are closed first, with their prepared statements forgotten before each close.
    for (const QString &name : std::as_const(m_secondDesks)) {
        Sql::forgetStatements(QSqlDatabase::database(name, false));
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    m_dm.reset();
    if (!m_pgName.isEmpty()) {
        // FORCE ends any sessions still on the database; any failure is swallowed so the
        // destructor does not throw.
        try {
            runOnAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        } catch (...) {
        }
    }
}

void HotelFixture::dropServerSessions() const
{
    // Ends every session on this database except the admin's own, waiting up to 5000 ms for each
    // one.
    runOnAdmin(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE datname = '%1' "
                              "AND pid <> pg_backend_pid()")
                   .arg(m_pgName));
}

void HotelFixture::serverAway() const
{
    // New connections are refused first, so the dropped sessions cannot reconnect until serverBack
    // is called.
    runOnAdmin(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(m_pgName));
    dropServerSessions();
}

void HotelFixture::serverBack() const
{
    runOnAdmin(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(m_pgName));
}

QString HotelFixture::databaseFile() const
{
    return m_env.programFile(QStringLiteral("db/lock.db"));
}

QSqlDatabase HotelFixture::openSecondDesk(const QString &connectionName)
{
    const QSqlDatabase own = db();
    // cloneDatabase copies the own connection's settings under the new name, and the name is kept
    // for the destructor.
    QSqlDatabase other = QSqlDatabase::cloneDatabase(own, connectionName);
    if (!other.open())
        throw std::runtime_error(other.lastError().text().toStdString());
    m_secondDesks << connectionName;
    configureConnection(other);
    return other;
}

void HotelFixture::addRoom(const QString &roomStr, int building, int floor, int number, int state, QSqlDatabase on)
{
    // For example, building 1, floor 1, number 2 gives SystemRoomStr 010102 and Room 1102, and
    // building 3, floor 10, number 10 gives Room 31010.
    const QString systemRoomStr = QStringLiteral("%1%2%3")
                                      .arg(building, 2, 10, QLatin1Char('0'))
                                      .arg(floor, 2, 10, QLatin1Char('0'))
                                      .arg(number, 2, 10, QLatin1Char('0'));
    const int room = QStringLiteral("%1%2%3").arg(building).arg(floor).arg(number, 2, 10, QLatin1Char('0')).toInt();
    // An invalid on, which is the default, writes through the fixture's own connection.
    Sql::exec(on.isValid() ? on : db(),
        QStringLiteral("INSERT INTO RoomInfo (Room, RoomStr, SystemRoomStr, Buiding, Floor, RoomNumber, "
                       "RoomTypeStr, District, RoomState) VALUES (?,?,?,?,?,?,?,?,?)"),
        { room, roomStr, systemRoomStr, building, floor, number, QStringLiteral("T"), 1, state });
}

void HotelFixture::addStay(const QString &roomStr, bool closed, QSqlDatabase on)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Inserting from RoomInfo copies the room's Room and RoomStr, so an unknown room string
    // inserts nothing. An open stay gets enOverride 0 and the value for an invalid date as
    // LeaveTime, while a closed stay is left now with enOverride 1.
    Sql::exec(on.isValid() ? on : db(),
        QStringLiteral("INSERT INTO GuestInRecord (GuestName, Room, RoomStr, Rom, GuestInTime, GuestLeaveTime, "
                       "LeaveTime, enOverride, InputUser, MakeName) "
                       "SELECT 'Guest', Room, RoomStr, '00000000', ?, ?, ?, ?, 'admin', 'Admin' "
                       "FROM RoomInfo WHERE RoomStr = ?"),
        { Sql::dateTimeValue(now), Sql::dateTimeValue(now.addDays(1)),
            closed ? Sql::dateTimeValue(now) : Sql::dateTimeValue(QDateTime()), closed ? 1 : 0, roomStr });
}

void HotelFixture::addOperator(const QString &login, const QString &pass, const QStringList &rights)
{
    QVariantList values { login, QString(QStringLiteral("Name of ") + login), pass,
        QString::fromLatin1(MaskedPassword) };
    QStringList marks;
    // Adds one boolean per right column, true when the login is given that right, with one
    // placeholder each so the values and marks stay the same length.
    for (const QString &right : operatorRightColumns()) {
        values << rights.contains(right);
        marks << QStringLiteral("?");
    }
    Sql::exec(db(),
        QStringLiteral("INSERT INTO Operator (Staffer, StafferName, Pass, Branch, ")
            + operatorRightColumns().join(QLatin1Char(',')) + QStringLiteral(") VALUES (?,?,?,?,")
            + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
        values);
}

int HotelFixture::count(const QString &table) const
{
    // The table name is joined into the SQL as given.
    QSqlQuery query = Sql::exec(db(), QStringLiteral("SELECT count(*) FROM ") + table);
    query.next();
    return query.value(0).toInt();
}
