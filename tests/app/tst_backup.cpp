/*
 * Tests backing up the live hotel database to a file and restoring a chosen file over it. Each
 * test starts from a new HotelFixture with two rooms and a clock fixed in init. Helpers in the
 * anonymous namespace open extra SQLite connections under fixed names: a second writer on the same
 * file, a read-only count that runs an integrity check first, and a count through an immutable URI
 * that ignores the write-ahead log. Each test calls backupDatabase or restoreDatabase, then checks
 * the outcome, the live connection, the files in the data folder and the global RoomsChanged flag.
 * The last two restore tests go through TMainForm with scripted prompts.
 */
#include "app/Backup.h"
#include "app/MainForm.h"
#include "store/AppState.h"
#include "store/Clock.h"
#include "store/Migrations.h"
#include "store/Operators.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QTest>
#include <QUrl>

#include <unistd.h>

namespace {

// Another desk's connection on the same file.
class OtherDesk {
public:
    // The connection is registered under the fixed name "other", so only one OtherDesk may exist
    // at a time. The busy timeout lets its statements wait up to five seconds for a lock held by
    // the fixture's connection instead of failing at once.
    explicit OtherDesk(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        Sql::execDirect(db, QStringLiteral("PRAGMA busy_timeout=5000"));
    }
    ~OtherDesk()
    {
        {
            // The handle lives in its own scope so it is destroyed before removeDatabase; Qt warns
            // and keeps the connection while a QSqlDatabase copy of it is still alive.
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("other"), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    // Looks up the named connection without opening it, so it is only usable while the
    // constructor's connection exists.
    QSqlDatabase db() const { return QSqlDatabase::database(QStringLiteral("other"), false); }
};

// The table text is appended as is, so callers can pass a WHERE clause, e.g. "RoomInfo WHERE
// RoomState = 1". The result is -1 when the file does not open, fails the integrity check or the
// count yields no row. A damaged backup therefore never matches a real count.
int countIn(const QString &file, const QString &table)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery integrity = Sql::exec(db, QStringLiteral("PRAGMA integrity_check"));
            // SQLite's integrity check returns a single row reading "ok" when it finds no problem;
            // any other first row skips the count.
            if (integrity.next() && integrity.value(0).toString() == QLatin1String("ok")) {
                QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT count(*) FROM ") + table);
                n = query.next() ? query.value(0).toInt() : -1;
            }
        }
        // Closed inside the scope and removed after it, for the same reason as in ~OtherDesk.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return n;
}

// The rows of a table that the file itself holds, without its write-ahead log.
int countInFileAlone(const QString &file, const QString &table)
{
    // With immutable=1 SQLite treats the file as unchangeable and reads only the main file,
    // without its -wal file or any locking. The parameter requires a file: URI, hence the encoded
    // URL and QSQLITE_OPEN_URI below.
    const QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alone"));
        db.setDatabaseName(uri);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (db.open()) {
            QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT count(*) FROM ") + table);
            n = query.next() ? query.value(0).toInt() : -1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("alone"));
    return n;
}

// Sorted names of plain files; tests compare a folder's listing before and after a refused restore
// to show that nothing was added or removed.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Every slot runs between init and cleanup, so each test gets a new fixture and freshly reset
// globals.
class TestBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void names();
    void backup_snapshotOfCommittedRows();
    void backup_includesTheLog();
    void backup_existingTargetUntouched();
    void backup_failureLeavesNoFile();
    void restore_missingFile();
    void restore_notOurs();
    void restore_replacesAndKeepsTheOld();
    void restore_keepsRowsOnlyInTheLog();
    void restore_liveFileRefused_data();
    void restore_liveFileRefused();
    void restore_liveFileMessage();
    void restore_schemaVersions_data();
    void restore_schemaVersions();
    void restore_refusedWhileAnotherDeskHasTheFile();
    void restore_boardShowsRestoredStays();

private:
    std::unique_ptr<HotelFixture> m_hotel;
};

void TestBackup::init()
{
    // Global settings and RoomsChanged are reset because earlier tests and the form change them,
    // and the restore tests assert RoomsChanged.
    SystemSettings = TSystemSettings();
    RoomsChanged = false;
    m_hotel = std::make_unique<HotelFixture>();
    // These two rooms are the RoomInfo count of 2 that refused restores must leave unchanged.
    m_hotel->addRoom(QStringLiteral("101"), 1, 1, 1);
    m_hotel->addRoom(QStringLiteral("102"), 1, 1, 2);
    // A fixed clock makes names built from the current time predictable, such as the BeforeRestore
    // file expected in restore_replacesAndKeepsTheOld.
    Clock::set(QDateTime(QDate(2026, 3, 5), QTime(9, 8, 7)));
}

void TestBackup::cleanup()
{
    m_hotel.reset();
    Clock::reset();
}

void TestBackup::names()
{
    const QDateTime when(QDate(2026, 3, 5), QTime(9, 8, 7));
    // The prefix is two digits each of year, month, day, hour, minute and second, twelve in all,
    // followed by a fixed suffix per kind of file.
    QCOMPARE(backupFileName(when), QStringLiteral("260305090807_BackUp.db"));
    QCOMPARE(beforeRestoreFileName(when), QStringLiteral("260305090807_BeforeRestore.db"));
}

// A backup taken while another desk holds an open write holds every
// committed row and none of the open write's.
void TestBackup::backup_snapshotOfCommittedRows()
{
    OtherDesk other(m_hotel->databaseFile());
    // BEGIN IMMEDIATE takes the write lock at once, so the update and the insert stay uncommitted
    // while the backup runs; the backup must still finish Done.
    Sql::execDirect(other.db(), QStringLiteral("BEGIN IMMEDIATE"));
    Sql::exec(other.db(), QStringLiteral("UPDATE RoomInfo SET RoomState = 1"));
    Sql::exec(other.db(),
        QStringLiteral("INSERT INTO RoomInfo (Room, RoomStr, SystemRoomStr, Buiding, Floor, "
                       "RoomNumber) VALUES (10103, '103', '010103', 1, 1, 3)"));
    const QString target = m_hotel->env().programFile(QStringLiteral("b.db"));
    const BackupResult result = backupDatabase(m_hotel->db(), target);
    QCOMPARE(result.outcome, BackupOutcome::Done);
    Sql::execDirect(other.db(), QStringLiteral("COMMIT"));
    // The commit comes only after the backup, yet the target must hold just the two original
    // rooms, none in state 1. The copy is thus the committed state at the time of the backup.
    QCOMPARE(countIn(target, QStringLiteral("RoomInfo")), 2);
    QCOMPARE(countIn(target, QStringLiteral("RoomInfo WHERE RoomState = 1")), 0);
    // An empty result from validateHotelDatabase is taken as the file being accepted as a hotel
    // database.
    QVERIFY(validateHotelDatabase(target).isEmpty());
}

// Rows committed since the last checkpoint lie only in the log; the backup has them.
void TestBackup::backup_includesTheLog()
{
    m_hotel->addStay(QStringLiteral("101"));
    m_hotel->addStay(QStringLiteral("102"));
    // Zero rows in the main file alone shows that the two stays are not yet written into it.
    QCOMPARE(countInFileAlone(m_hotel->databaseFile(), QStringLiteral("GuestInRecord")), 0);
    const QString target = m_hotel->env().programFile(QStringLiteral("b.db"));
    QCOMPARE(backupDatabase(m_hotel->db(), target).outcome, BackupOutcome::Done);
    // Read the same way, without any log, the target holds both stays, so the backup must carry
    // the log's rows inside the file itself.
    QCOMPARE(countInFileAlone(target, QStringLiteral("GuestInRecord")), 2);
}

void TestBackup::backup_existingTargetUntouched()
{
    const QString target = m_hotel->env().programFile(QStringLiteral("b.db"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    // The target already exists, so the outcome is TargetExists, and its bytes are compared
    // afterwards to prove they were neither truncated nor overwritten.
    QCOMPARE(backupDatabase(m_hotel->db(), target).outcome, BackupOutcome::TargetExists);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestBackup::backup_failureLeavesNoFile()
{
    // The parent folder does not exist, so the write fails. The test then demands a reason, no
    // target, and no .db file of any name left in the program folder.
    const QString target = m_hotel->env().programFile(QStringLiteral("no such folder/b.db"));
    const BackupResult result = backupDatabase(m_hotel->db(), target);
    QCOMPARE(result.outcome, BackupOutcome::Failed);
    QVERIFY(!result.reason.isEmpty());
    QVERIFY(!QFile::exists(target));
    QCOMPARE(QDir(m_hotel->env().programDir()).entryList({ QStringLiteral("*.db") }, QDir::Files).size(), 0);
}

void TestBackup::restore_missingFile()
{
    // The missing file must be reported with nothing touched: the connection stays open, both
    // rooms remain and RoomsChanged stays false.
    const RestoreResult result = restoreDatabase(m_hotel->env().programFile(QStringLiteral("gone.db")));
    QCOMPARE(result.outcome, RestoreOutcome::Missing);
    QVERIFY(m_hotel->db().isOpen());
    QCOMPARE(m_hotel->count(QStringLiteral("RoomInfo")), 2);
    QVERIFY(!RoomsChanged);
}

void TestBackup::restore_notOurs()
{
    const QString text = m_hotel->env().programFile(QStringLiteral("notes.db"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Plain text under a .db name must be refused as NotOurs.
    file.write("just some notes, not a database at all");
    file.close();
    QCOMPARE(restoreDatabase(text).outcome, RestoreOutcome::NotOurs);

    const QString foreign = m_hotel->env().programFile(QStringLiteral("foreign.db"));
    {
        // A real SQLite file with a RoomInfo table but nothing else of the hotel schema must also
        // be NotOurs, so being SQLite or having one known table is not enough.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(foreign);
        QVERIFY(db.open());
        Sql::execDirect(db, QStringLiteral("CREATE TABLE RoomInfo (ID INTEGER)"));
        db.close();
    }
    // The connection is closed and removed first so the restore sees a file that no connection
    // holds.
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    QCOMPARE(restoreDatabase(foreign).outcome, RestoreOutcome::NotOurs);

    QCOMPARE(m_hotel->count(QStringLiteral("RoomInfo")), 2);
    // Neither refusal may leave a BeforeRestore copy in the db folder.
    QVERIFY(QDir(m_hotel->env().programFile(QStringLiteral("db")))
                .entryList({ QStringLiteral("*_BeforeRestore.db") }, QDir::Files)
                .isEmpty());
}

void TestBackup::restore_replacesAndKeepsTheOld()
{
    const QString saved = m_hotel->env().programFile(QStringLiteral("saved.db"));
    QCOMPARE(backupDatabase(m_hotel->db(), saved).outcome, BackupOutcome::Done);
    // The backup has no stays and the live data gets one afterwards. After the restore
    // GuestInRecord must read 0, while the BeforeRestore copy must hold that 1 stay.
    m_hotel->addStay(QStringLiteral("101"));

    bool reopened = false;
    // The signal is watched so the test can require that the restore reopened the connection.
    connect(&dm(), &Tdm::connectionReopened, this, [&] { reopened = true; });
    const RestoreResult result = restoreDatabase(saved);
    QCOMPARE(result.outcome, RestoreOutcome::Done);
    QVERIFY(reopened);
    QVERIFY(RoomsChanged);
    QVERIFY(m_hotel->db().isOpen());
    QCOMPARE(m_hotel->count(QStringLiteral("GuestInRecord")), 0);
    // The copy of the replaced data is expected in the db subfolder, named from the clock fixed in
    // init.
    QCOMPARE(result.beforeRestoreFile, m_hotel->env().programFile(QStringLiteral("db/260305090807_BeforeRestore.db")));
    QCOMPARE(countIn(result.beforeRestoreFile, QStringLiteral("GuestInRecord")), 1);
    // No .restoring file beside the live one may remain after a finished restore.
    QVERIFY(!QFile::exists(m_hotel->databaseFile() + QStringLiteral(".restoring")));
    // The reopened connection writes as before.
    m_hotel->addStay(QStringLiteral("102"));
    QCOMPARE(m_hotel->count(QStringLiteral("GuestInRecord")), 1);
}

// The chosen file's newest rows lie only in its log, another program still
// holding it open: the restore has every committed row.
void TestBackup::restore_keepsRowsOnlyInTheLog()
{
    const QString source = m_hotel->env().programFile(QStringLiteral("other.db"));
    // createEmbeddedDatabase gives a file with the hotel schema. The writer then switches it to
    // WAL with automatic checkpoints off, so the three inserts stay in its log while the writer is
    // open.
    createEmbeddedDatabase(source);
    OtherDesk writer(source);
    Sql::execDirect(writer.db(), QStringLiteral("PRAGMA journal_mode=WAL"));
    Sql::execDirect(writer.db(), QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    for (int i = 0; i < 3; ++i)
        Sql::exec(writer.db(), QStringLiteral("INSERT INTO GuestInRecord (RoomStr, Rom) VALUES ('101', ?)"), { i });
    // The main file alone has none of the three rows; a copy of its bytes would give 0 rows, not
    // the 3 expected after the restore.
    QCOMPARE(countInFileAlone(source, QStringLiteral("GuestInRecord")), 0);

    const RestoreResult result = restoreDatabase(source);
    QCOMPARE(result.outcome, RestoreOutcome::Done);
    QCOMPARE(m_hotel->count(QStringLiteral("GuestInRecord")), 3);
    QVERIFY(!QFile::exists(m_hotel->databaseFile() + QStringLiteral(".restoring")));
}

void TestBackup::restore_liveFileRefused_data()
{
    // Four ways to name the live file: its own path, a path with a ".." step, a symbolic link and
    // a hard link. All must be refused as SameFile.
    QTest::addColumn<QString>("how");
    QTest::newRow("its own path") << "path";
    QTest::newRow("a way round") << "db/../db/lock.db";
    QTest::newRow("a link") << "symlink";
    QTest::newRow("a second name") << "hardlink";
}

// Choosing the file in use changes nothing, not even the rows still in its log.
void TestBackup::restore_liveFileRefused()
{
    QFETCH(QString, how);
    m_hotel->addStay(QStringLiteral("101"));
    m_hotel->addStay(QStringLiteral("102"));
    const QString live = m_hotel->databaseFile();
    QString chosen = live;
    if (how == QLatin1String("symlink") || how == QLatin1String("hardlink")) {
        chosen = m_hotel->env().programFile(QStringLiteral("chosen.db"));
        // POSIX symlink and link are used, so this test needs a Unix file system. A hard link is a
        // second name for the same file, so comparing path text alone would not match it.
        const int made = how == QLatin1String("symlink")
            ? ::symlink(QFile::encodeName(live).constData(), QFile::encodeName(chosen).constData())
            : ::link(QFile::encodeName(live).constData(), QFile::encodeName(chosen).constData());
        QCOMPARE(made, 0);
    } else if (how != QLatin1String("path")) {
        chosen = m_hotel->env().programFile(how);
    }
    // The folder listing taken now is compared after the call to show that the refusal created no
    // BeforeRestore, .restoring or other file.
    const QStringList files = filesIn(QFileInfo(live).absolutePath());

    bool reopened = false;
    connect(&dm(), &Tdm::connectionReopened, this, [&] { reopened = true; });
    const RestoreResult result = restoreDatabase(chosen);
    // Refused with no reopen and RoomsChanged still false; both stays, which were possibly only in
    // the log, are still counted.
    QCOMPARE(result.outcome, RestoreOutcome::SameFile);
    QVERIFY(!reopened);
    QVERIFY(!RoomsChanged);
    QCOMPARE(filesIn(QFileInfo(live).absolutePath()), files);
    QCOMPARE(m_hotel->count(QStringLiteral("GuestInRecord")), 2);
}

void TestBackup::restore_liveFileMessage()
{
    m_hotel->addOperator(QStringLiteral("admin"), QStringLiteral("1"), operatorRightColumns());
    SystemSettings.Staffer = QStringLiteral("admin");
    ScriptedPrompts prompts;
    // Every prompt is answered yes while the form is built, so start-up dialogs cannot block. The
    // prompts are then cleared and scripted: the file dialog returns the live file and the next
    // box is acknowledged.
    prompts.setAnswerAll(true);
    TMainForm form;
    prompts.clear();
    prompts.setAnswerAll(false);
    prompts.answerFile(m_hotel->databaseFile());
    prompts.answerOk();
    // N40Click starts the restore, as the scripted file dialog and the final box show.
    form.N40Click();
    QCOMPARE(prompts.last().text, QStringLiteral("所选文件正是当前数据文件！"));
    QCOMPARE(prompts.last().icon, QMessageBox::Critical);
    // The refusal box must be critical and titled with the form's MessageText(2).
    QCOMPARE(prompts.last().title, form.MessageText(2));
}

void TestBackup::restore_schemaVersions_data()
{
    // The row names give the meaning of the versions: 1 is treated as older and 99 as newer than
    // the program's schema.
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("failingStep");
    QTest::addColumn<RestoreOutcome>("outcome");
    QTest::newRow("older: upgraded") << 1 << false << RestoreOutcome::Done;
    QTest::newRow("newer: refused") << 99 << false << RestoreOutcome::Newer;
    QTest::newRow("older, upgrade fails") << 1 << true << RestoreOutcome::Failed;
}

// A backup of an older program is upgraded as it is restored, the chosen file
// left as it was; one of a newer program, or one whose upgrade fails, leaves
// the live data and its folder as they were.
void TestBackup::restore_schemaVersions()
{
    QFETCH(int, version);
    QFETCH(bool, failingStep);
    QFETCH(RestoreOutcome, outcome);
    // A single migration step at CurrentSchemaVersion selects from a table that does not exist. It
    // is installed only for the failing row, so the upgrade fails with SQLite's "no such table"
    // text.
    const QList<MigrationStep> failing { { CurrentSchemaVersion, QStringLiteral("SELECT * FROM NoSuchTable") } };
    const QString saved = m_hotel->env().programFile(QStringLiteral("saved.db"));
    m_hotel->addStay(QStringLiteral("101"));
    QCOMPARE(backupDatabase(m_hotel->db(), saved).outcome, BackupOutcome::Done);
    // The saved copy is edited on a private connection: its stored version is set and one index is
    // dropped. A successful upgrade must bring the index back, which is checked at the end.
    onPrivateConnection(saved, [&](const QSqlDatabase &db) {
        Sql::exec(db, QStringLiteral("UPDATE SchemaVersion SET Version = ?"), { version });
        Sql::execDirect(db, QStringLiteral("DROP INDEX MakeCardRecord_TypeTime"));
    });
    // The chosen file's bytes after the edit are kept to prove that every outcome leaves it
    // unchanged, the successful upgrade included.
    const QByteArray chosenBytes = [&] {
        QFile file(saved);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // A second stay added after the backup leaves 2 stays in the live data and 1 in the backup, so
    // the final count shows which data is in use.
    m_hotel->addStay(QStringLiteral("102"));
    const QStringList files = filesIn(QFileInfo(m_hotel->databaseFile()).absolutePath());

    if (failingStep)
        setMigrationStepsForTests(&failing);
    const RestoreResult result = restoreDatabase(saved);
    // Reset straight after the call so the failing step cannot reach later tests, even when a
    // comparison below fails and returns early.
    setMigrationStepsForTests(nullptr);
    QCOMPARE(result.outcome, outcome);
    QFile chosen(saved);
    QVERIFY(chosen.open(QIODevice::ReadOnly));
    QCOMPARE(chosen.readAll(), chosenBytes);
    if (outcome != RestoreOutcome::Done) {
        // The reason must carry either SQLite's own error or the text newerDatabaseText gives for
        // version 99.
        QVERIFY2(result.reason.contains(failingStep ? QStringLiteral("no such table") : newerDatabaseText(99)),
            qPrintable(result.reason));
        QCOMPARE(filesIn(QFileInfo(m_hotel->databaseFile()).absolutePath()), files);
        QCOMPARE(m_hotel->count(QStringLiteral("GuestInRecord")), 2);
        return;
    }
    // After Done the live data is the upgraded backup: 1 stay, the current version stored and the
    // dropped index present again.
    QCOMPARE(m_hotel->count(QStringLiteral("GuestInRecord")), 1);
    QCOMPARE(storedSchemaVersion(m_hotel->db()), std::optional<int>(CurrentSchemaVersion));
    QSqlQuery index = Sql::exec(
        m_hotel->db(), QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'MakeCardRecord_TypeTime'"));
    QVERIFY(index.next());
    QCOMPARE(index.value(0).toInt(), 1);
}

void TestBackup::restore_refusedWhileAnotherDeskHasTheFile()
{
    const QString saved = m_hotel->env().programFile(QStringLiteral("saved.db"));
    QCOMPARE(backupDatabase(m_hotel->db(), saved).outcome, BackupOutcome::Done);
    m_hotel->addStay(QStringLiteral("101"));
    // A second connection reads the live file once and finishes its query, so no statement is left
    // running but the connection stays open. The restore must still fail, keeping the live
    // connection, its one stay and no .restoring file.
    OtherDesk other(m_hotel->databaseFile());
    QSqlQuery read = Sql::exec(other.db(), QStringLiteral("SELECT count(*) FROM GuestInRecord"));
    QVERIFY(read.next());
    read.finish();

    const RestoreResult result = restoreDatabase(saved);
    QCOMPARE(result.outcome, RestoreOutcome::Failed);
    QVERIFY(!result.reason.isEmpty());
    QVERIFY(m_hotel->db().isOpen());
    QCOMPARE(m_hotel->count(QStringLiteral("GuestInRecord")), 1);
    QVERIFY(!QFile::exists(m_hotel->databaseFile() + QStringLiteral(".restoring")));
}

// Through the menu: the message comes after the reopen, and the board shows
// the restored stays on the next tick.
void TestBackup::restore_boardShowsRestoredStays()
{
    m_hotel->addOperator(QStringLiteral("admin"), QStringLiteral("1"), operatorRightColumns());
    SystemSettings.Staffer = QStringLiteral("admin");
    const QString saved = m_hotel->env().programFile(QStringLiteral("saved.db"));
    m_hotel->addStay(QStringLiteral("102"));
    // The backup holds the stay in 102; deleting every stay afterwards leaves the live board with
    // no occupied room.
    QCOMPARE(backupDatabase(m_hotel->db(), saved).outcome, BackupOutcome::Done);
    Sql::exec(m_hotel->db(), QStringLiteral("DELETE FROM GuestInRecord"));

    ScriptedPrompts prompts;
    prompts.setAnswerAll(true);
    TMainForm form;
    // Cleared after the form is built, so the flag reflects only what the restore and the timer
    // do.
    RoomsChanged = false;
    // Counts items with image index 2, which boardImageIndex gives a state-0 room with a live
    // stay.
    const auto occupied = [&] {
        int n = 0;
        for (const BoardItem &item : form.boardItems())
            n += item.imageIndex == 2 ? 1 : 0;
        return n;
    };
    QCOMPARE(occupied(), 0);
    prompts.clear();
    prompts.setAnswerAll(false);
    prompts.answerFile(saved);
    prompts.answerOk();
    form.N40Click();
    // The success box carries MessageText(6), and it is the last prompt shown.
    QCOMPARE(prompts.last().text, form.MessageText(6));
    // restore_replacesAndKeepsTheOld shows that a restore sets RoomsChanged. After one timer tick
    // the flag must be false again and the restored stay must show as one occupied room.
    form.Timer1Timer();
    QCOMPARE(occupied(), 1);
    QVERIFY(!RoomsChanged);
}

// The moc output is included at the end because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
