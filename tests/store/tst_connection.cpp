#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/FileSystems.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "store/WriteTransaction.h"
#include "tests/kit/ScriptedPrompts.h"
#include "tests/kit/TestEnv.h"
#include "ui/DatabaseOpening.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QtTest>

#include <memory>

// Opening the data module's connection as Keldrix.ini says.
class tst_Connection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void embeddedFile_data();
    void embeddedFile();
    void missingFileLeavesConnectionAlone();
    void damagedFileFailsSilently();
    void otherConnTypeTriesNothing();
    void embeddedConnectionSettings();
    void networkShare_data();
    void networkShare();
    void idleCheckpoint();
    void server_data();
    void server();
    void switchesFromFileToServer();

private:
    // Looks the connection up without opening it, so tests see isOpen() exactly as
    // openDatabaseTellingOperator left it; it is also how a test reaches the connection after a
    // failed open.
    QSqlDatabase conn() const { return QSqlDatabase::database(QString::fromLatin1(Tdm::ConnectionName), false); }
    void writeClientConfig(const QString &lines);
    QString makeDatabase(const QString &relative);

    // Lives for the whole test case, so the template survives the per-test environments that copy
    // it.
    QTemporaryDir m_templateDir;
    QString m_template;
    std::unique_ptr<TestEnv> m_env;
};

void tst_Connection::initTestCase()
{
    m_template = QDir(m_templateDir.path()).filePath(QStringLiteral("template.db"));
    // Built once and copied per test, so each test gets the same seed rows without building the
    // schema again.
    createEmbeddedDatabase(m_template);
}

void tst_Connection::init()
{
    m_env = std::make_unique<TestEnv>();
    // ConnType is global state that several tests change; without this reset a server test would
    // leave the next file test on the server path.
    SystemSettings.ConnType = 0;
}

void tst_Connection::cleanup()
{
    // otherConnTypeTriesNothing never adds the connection, hence the check; closing first drops
    // the open handle before the name is removed.
    if (QSqlDatabase::contains(QString::fromLatin1(Tdm::ConnectionName))) {
        conn().close();
        QSqlDatabase::removeDatabase(QString::fromLatin1(Tdm::ConnectionName));
    }
    m_env.reset();
}

void tst_Connection::writeClientConfig(const QString &lines)
{
    // Callers pass only key=value lines; the section header is always prepended here.
    m_env->writeProfile((QStringLiteral("[Client Config]\n") + lines).toUtf8());
}

QString tst_Connection::makeDatabase(const QString &relative)
{
    const QString path = m_env->programFile(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy does not overwrite, so each relative path can be made only once per environment;
    // a failure stops the whole run.
    if (!QFile::copy(m_template, path))
        qFatal("cannot copy the template database");
    return path;
}

void tst_Connection::embeddedFile_data()
{
    QTest::addColumn<QString>("profile"); // "-": no Keldrix.ini
    QTest::addColumn<QString>("file"); // made beside the program; empty: none
    QTest::addColumn<bool>("opens");
    QTest::newRow("no profile, default file") << "-"
                                              << "db/lock.db" << true;
    QTest::newRow("no profile, no file") << "-"
                                         << "" << false;
    QTest::newRow("relative, backslashes") << "DbPath=data\\hotel.db\n"
                                           << "data/hotel.db" << true;
    // The db folder exists because db/lock.db is made in it, so this shows a folder named as
    // DbPath is refused like a missing file.
    QTest::newRow("a folder") << "DbPath=db\n"
                              << "db/lock.db" << false;
    QTest::newRow("missing") << "DbPath=db/other.db\n"
                             << "db/lock.db" << false;
    // Characters that would end or extend a connection text or a URI.
    for (const char *name : { "a;Mode=ro.db", "a#b.db", "a?mode=ro.db", "a b.db", "100%.db" })
        QTest::newRow(name) << QStringLiteral("DbPath=%1\n").arg(QLatin1String(name)) << QString::fromLatin1(name)
                            << true;
}

void tst_Connection::embeddedFile()
{
    QFETCH(QString, profile);
    QFETCH(QString, file);
    QFETCH(bool, opens);
    if (profile != QLatin1String("-"))
        writeClientConfig(profile);
    if (!file.isEmpty())
        makeDatabase(file);
    // Taken after setup and before the open, so the comparison at the end sees only what the open
    // itself created.
    const QStringList before = QDir(m_env->programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    ScriptedPrompts prompts;
    // A box is expected only when the open fails; on success no answer is queued and the check
    // below demands that nothing was asked.
    if (!opens)
        prompts.answerOk();
    QCOMPARE(openDatabaseTellingOperator(), opens);
    if (opens) {
        QVERIFY(prompts.asked.isEmpty());
        // Writable, and the file itself: its seed rows are there.
        Sql::exec(conn(), QStringLiteral("UPDATE AllCardSn SET CardSn = CardSn + 1 WHERE CardType = 4"));
        QSqlQuery query = Sql::exec(conn(), QStringLiteral("SELECT CardSn FROM AllCardSn WHERE CardType = 4"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    } else {
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.last().title, QStringLiteral("提示"));
        QCOMPARE(prompts.last().text, QStringLiteral("文件不存在！"));
        QCOMPARE(prompts.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(!conn().isOpen());
    }
    // Closing the last connection lets SQLite remove its -wal and -shm side files, so the listing
    // below compares only lasting entries.
    conn().close();
    // Nothing made on the way (a database or a file of a cut-off name).
    QCOMPARE(QDir(m_env->programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void tst_Connection::networkShare_data()
{
    QTest::addColumn<qulonglong>("type"); // as statfs reports it
    QTest::addColumn<bool>("share");
    QTest::newRow("NFS") << qulonglong(0x6969) << true;
    QTest::newRow("SMB2") << qulonglong(0xFE534D42) << true;
    QTest::newRow("CIFS") << qulonglong(0xFF534D42) << true;
    QTest::newRow("ext4") << qulonglong(0xEF53) << false;
    // A probe that reports 0 must be treated like a local disk.
    QTest::newRow("not told") << qulonglong(0) << false;
}

// A file on a network share keeps the rollback journal, and the operator is
// told once, when it opens, that several desks belong on the server.
void tst_Connection::networkShare()
{
    QFETCH(qulonglong, type);
    QFETCH(bool, share);
    const QString file = makeDatabase(QStringLiteral("db/lock.db"));
    QStringList probed;
    // Records canonical paths so the check below can prove the probe was asked about the opened
    // file itself, whatever spelling of the path the code used.
    FileSystems::setTypeProbeForTests([&](const QString &path) {
        probed << QFileInfo(path).canonicalFilePath();
        return uint64_t(type);
    });
    ScriptedPrompts prompts;
    prompts.answerOk();
    const bool opened = openDatabaseTellingOperator();
    // Reset before any check, so a failing QVERIFY cannot leave the fake probe installed for later
    // tests.
    FileSystems::setTypeProbeForTests({});
    QVERIFY(opened);
    QVERIFY(probed.contains(QFileInfo(file).canonicalFilePath()));
    QSqlQuery mode = Sql::exec(conn(), QStringLiteral("PRAGMA journal_mode"));
    QVERIFY(mode.next());
    // Share types fall back to the delete journal; every other type keeps WAL.
    QCOMPARE(mode.value(0).toString(), share ? QStringLiteral("delete") : QStringLiteral("wal"));
    if (share) {
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.last().icon, QMessageBox::Information);
        QCOMPARE(prompts.last().title, QStringLiteral("提示"));
        QCOMPARE(prompts.last().text, networkShareText());
        // Pins the content of the text as well as its identity, so the shared text cannot lose the
        // server advice or the README pointer.
        QVERIFY(networkShareText().contains(QStringLiteral("服务器数据库")));
        QVERIFY(networkShareText().contains(QStringLiteral("README")));
    } else {
        QVERIFY(prompts.asked.isEmpty());
    }
}

// A second open that fails on a missing file shows its box but leaves the connection from the
// first open open and usable.
void tst_Connection::missingFileLeavesConnectionAlone()
{
    makeDatabase(QStringLiteral("db/lock.db"));
    QVERIFY(openDatabaseTellingOperator());
    writeClientConfig(QStringLiteral("DbPath=db/gone.db\n"));
    ScriptedPrompts prompts;
    prompts.answerOk();
    QVERIFY(!openDatabaseTellingOperator());
    QVERIFY(conn().isOpen());
    QVERIFY(Sql::exec(conn(), QStringLiteral("SELECT 1")).next());
}

void tst_Connection::damagedFileFailsSilently()
{
    QFile file(m_env->programFile(QStringLiteral("db/lock.db")));
    QDir().mkpath(m_env->programFile(QStringLiteral("db")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' have no SQLite header, so the open itself shows no box and the failure
    // only appears at the first statement.
    file.write(QByteArray(8192, 'x'));
    file.close();
    ScriptedPrompts prompts;
    QVERIFY(!openDatabaseTellingOperator());
    QVERIFY(prompts.asked.isEmpty());
    // The next statement says why.
    try {
        Sql::exec(conn(), QStringLiteral("SELECT * FROM RoomInfo"));
        QFAIL("a damaged file answered");
    } catch (const DbError &error) {
        // QVERIFY2 prints the actual text when the driver wording differs.
        QVERIFY2(error.text().contains(QLatin1String("not a database")), qPrintable(error.text()));
    }
}

void tst_Connection::otherConnTypeTriesNothing()
{
    makeDatabase(QStringLiteral("db/lock.db"));
    SystemSettings.ConnType = 2;
    ScriptedPrompts prompts;
    QVERIFY(!openDatabaseTellingOperator());
    QVERIFY(prompts.asked.isEmpty());
    // ConnType 2 must not even add the named connection, not merely leave it closed.
    QVERIFY(!QSqlDatabase::contains(QString::fromLatin1(Tdm::ConnectionName)));
}

void tst_Connection::embeddedConnectionSettings()
{
    const QString path = makeDatabase(QStringLiteral("db/lock.db"));
    QVERIFY(openDatabaseTellingOperator());
    const QList<QPair<QString, QString>> pragmas { { "journal_mode", "wal" }, { "synchronous", "2" },
        { "foreign_keys", "0" }, { "busy_timeout", "5000" }, { "wal_autocheckpoint", "10000" } };
    for (const auto &[pragma, expected] : pragmas) {
        QSqlQuery query = Sql::exec(conn(), QStringLiteral("PRAGMA ") + pragma);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), expected);
    }
    // Every connection gets DateDiff and flushes its commits, not only the first one.
    {
        QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("second"));
        second.setDatabaseName(path);
        QVERIFY(second.open());
        // The extra connection gets only configureConnection, so the checks below show the
        // function and the synchronous setting are set per connection, not by the data module's
        // open.
        configureConnection(second);
        // From 2024-01-01 to 2024-01-31 is 30 days, so 'd' counts whole days between the two
        // dates.
        QSqlQuery query = Sql::exec(second, QStringLiteral("SELECT DateDiff('d', '2024-01-01', '2024-01-31')"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 30);
        query = Sql::exec(second, QStringLiteral("PRAGMA synchronous"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 2);
    }
    // Called after the block so the QSqlDatabase named second is already destroyed; Qt warns about
    // removing a connection still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("second"));
}

// A commit leaves the log to the desk's idle moments: the clerk does not wait
// for it. The idle checkpoint then takes it into the file.
void tst_Connection::idleCheckpoint()
{
    const QString path = makeDatabase(QStringLiteral("db/lock.db"));
    QVERIFY(openDatabaseTellingOperator());
    const qint64 before = QFileInfo(path).size();
    {
        WriteTransaction tx(conn());
        QSqlQuery insert = Sql::prepare(
            conn(), QStringLiteral("INSERT INTO OpenDoorRecord (RoomStr, Rom, CardHolderStr) VALUES (?, ?, ?)"));
        for (int i = 0; i < 3000; ++i)
            Sql::exec(insert, { QString::number(i), QString::number(i), QString(2000, QLatin1Char('x')) });
        tx.commit();
    }
    // An unchanged main file shows the commit went only to the WAL and no automatic checkpoint
    // ran.
    QCOMPARE(QFileInfo(path).size(), before);
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 1000 * 4096);
    checkpointWhileIdle(conn());
    // After the checkpoint the main file must have grown by more than the 3000 × 2000 bytes of
    // text written.
    QVERIFY(QFileInfo(path).size() > before + 3000 * 2000);
}

void tst_Connection::server_data()
{
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("reason");
    const QString host = qEnvironmentVariable("TARVANE_PG_HOST");
    // ServerName takes host and port joined by a comma.
    const QString server = host + QLatin1Char(',') + qEnvironmentVariable("TARVANE_PG_PORT");
    const QString password = qEnvironmentVariable("TARVANE_PG_PASSWORD");
    QTest::newRow("desk role, password with ; ' \\ and blank") << server << password << true << "";
    QTest::newRow("blank around host and port")
        << QStringLiteral(" %1 , %2 ").arg(host, qEnvironmentVariable("TARVANE_PG_PORT")) << password << true << "";
    // Only a wrong password, never another database.
    QTest::newRow("password with attributes")
        << server << "ok;dbname=postgres" << false << "password authentication failed";
    QTest::newRow("password quoted") << server << "x' dbname='postgres" << false << "password authentication failed";
    // An empty reason matches any error text, since QString::contains of an empty string is true.
    QTest::newRow("empty server name") << "" << password << false << "";
    QTest::newRow("port not a number") << host + ",abc" << password << false << "";
}

void tst_Connection::server()
{
    // Skipped unless a test server is configured in the environment.
    if (!PgTestDatabase::configured())
        QSKIP("no test server");
    QFETCH(QString, serverName);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    SystemSettings.ConnType = 1;
    writeClientConfig(QStringLiteral("ServerName=%1\nUserName=%2\nPass=%3\n")
                          .arg(serverName, qEnvironmentVariable("TARVANE_PG_USER"), password));
    ScriptedPrompts prompts;
    QCOMPARE(openDatabaseTellingOperator(), opens);
    // The server path shows no box even when the open fails; the reason surfaces instead as the
    // DbError of the next statement.
    QVERIFY(prompts.asked.isEmpty());
    if (!opens) {
        QVERIFY(!conn().isOpen());
        try {
            Sql::exec(conn(), QStringLiteral("SELECT 1"));
            QFAIL("a closed connection answered");
        } catch (const DbError &error) {
            // The reason the open failed reaches the error box.
            QFETCH(QString, reason);
            QVERIFY2(error.text().contains(reason), qPrintable(error.text()));
        }
        return;
    }
    QSqlQuery query = Sql::exec(conn(),
        QStringLiteral("SELECT current_user, current_database(), "
                       "current_setting('TimeZone'), current_setting('lock_timeout')"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), qEnvironmentVariable("TARVANE_PG_USER"));
    // The database name comes from the program, not from the profile, which holds only server,
    // user and password.
    QCOMPARE(query.value(1).toString(), QStringLiteral("qzvlock"));
    QCOMPARE(query.value(2).toString(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    // Each server session gets the local time zone and a 5-second lock timeout at open.
    QCOMPARE(query.value(3).toString(), QStringLiteral("5s"));
}

void tst_Connection::switchesFromFileToServer()
{
    if (!PgTestDatabase::configured())
        QSKIP("no test server");
    makeDatabase(QStringLiteral("db/lock.db"));
    QVERIFY(openDatabaseTellingOperator());
    SystemSettings.ConnType = 1;
    writeClientConfig(QStringLiteral("ServerName=%1,%2\nUserName=%3\nPass=%4\n")
                          .arg(qEnvironmentVariable("TARVANE_PG_HOST"), qEnvironmentVariable("TARVANE_PG_PORT"),
                              qEnvironmentVariable("TARVANE_PG_USER"), qEnvironmentVariable("TARVANE_PG_PASSWORD")));
    // The second open replaces the file connection under the same name, so later statements reach
    // the server driver.
    QVERIFY(openDatabaseTellingOperator());
    QCOMPARE(conn().driverName(), QStringLiteral("QPSQL"));
    QVERIFY(Sql::exec(conn(), QStringLiteral("SELECT 1")).next());
}

QTEST_MAIN(tst_Connection)
#include "tst_connection.moc"
