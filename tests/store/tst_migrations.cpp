#include "store/AppState.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Migrations.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "tests/kit/ScriptedPrompts.h"
#include "tests/kit/TestEnv.h"
#include "ui/DatabaseOpening.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QStringList Tables { "SchemaVersion", "RoomInfo", "RoomType", "RoomStateType", "District", "GuestInRecord",
    "MakeCardRecord", "CardType", "AllCardSn", "KeyKindTable", "OpenDoorRecord", "Operator", "Groups" };

// The three shapes a version-1 database was made in, as the extra scripts
// each adds to the first schema.
const QList<QPair<const char *, QStringList>> Shapes {
    { "first builds", {} },
    { "journal browser index", { "type-time-index.sql" } },
    { "both indexes of today", { "type-time-index.sql", "card-index-with-time.sql" } },
};

// The journal's statements, as the card writer's look-ups and the journal
// browser send them, with the index each must use.
const QList<QPair<QString, QString>> JournalStatements {
    { "SELECT Holder, MakeName FROM MakeCardRecord WHERE CardType = 4 AND Rom = '01010104000005' "
      "ORDER BY InputTime DESC",
        "MakeCardRecord_Card" },
    { "select COUNT(*) From MakeCardRecord M inner join CardType C on M.CardType=C.ID "
      "where M.InputTime >= '2025-11-01 00:00:00' and M.InputTime < '2025-11-08 00:00:00' "
      "and CardType in (Select ID From CardType where C_Title='客人卡')",
        "MakeCardRecord_TypeTime" },
};

QString testScript(const QString &name)
{
    QFile file(QStringLiteral(":/schema-v1/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test script %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// Makes a version-1 hotel database of a shape on db, rows in every table.
void buildVersionOne(const QSqlDatabase &db, const QStringList &shape)
{
    runSqlScript(db, testScript(Sql::isPostgres(db) ? QStringLiteral("postgresql.sql") : QStringLiteral("sqlite.sql")));
    for (const QString &extra : shape)
        runSqlScript(db, testScript(extra));
    runSqlScript(db, testScript(QStringLiteral("rows.sql")));
}

// A version-1 hotel file, in WAL mode as the desk left it.
void buildVersionOneFile(const QString &path, const QStringList &shape)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    onPrivateConnection(path, [&](const QSqlDatabase &db) {
        QSqlQuery wal = Sql::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        while (wal.next()) { }
        buildVersionOne(db, shape);
    });
}

// Every row of every table, as text, in a fixed order.
QStringList dump(const QSqlDatabase &db)
{
    QStringList rows;
    for (const QString &table : Tables) {
        const int columns = db.record(Sql::isPostgres(db) ? table.toLower() : table).count();
        QStringList order;
        for (int i = 1; i <= columns; ++i)
            order << QString::number(i);
        QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order.join(',')));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < columns; ++i)
                values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            rows << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

QStringList dumpFile(const QString &path)
{
    QStringList rows;
    onPrivateConnection(path, [&](const QSqlDatabase &db) { rows = dump(db); });
    return rows;
}

QString indexDefinition(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery query = Sql::isPostgres(db)
        ? Sql::exec(db, QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = lower(?)"), { name })
        : Sql::exec(db, QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'index' AND name = ?"), { name });
    return query.next() ? query.value(0).toString() : QString();
}

QString queryPlan(const QSqlDatabase &db, const QString &statement)
{
    QStringList plan;
    QSqlQuery query = Sql::exec(db, QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
    while (query.next())
        plan << query.value(3).toString();
    return plan.join(QLatin1Char('\n'));
}

// Today's journal indexes, and on SQLite the journal's statements using them
// (the server's planner picks among indexes by its statistics, which tables
// this small do not have).
void verifyJournalIndexes(const QSqlDatabase &db)
{
    QVERIFY2(indexDefinition(db, QStringLiteral("MakeCardRecord_Card"))
                 .contains(QRegularExpression(
                     QStringLiteral("\\(\\s*CardType, Rom, InputTime\\)"), QRegularExpression::CaseInsensitiveOption)),
        qPrintable(indexDefinition(db, QStringLiteral("MakeCardRecord_Card"))));
    QVERIFY2(indexDefinition(db, QStringLiteral("MakeCardRecord_TypeTime"))
                 .contains(QRegularExpression(
                     QStringLiteral("\\(\\s*CardType, InputTime\\)"), QRegularExpression::CaseInsensitiveOption)),
        qPrintable(indexDefinition(db, QStringLiteral("MakeCardRecord_TypeTime"))));
    if (Sql::isPostgres(db))
        return;
    for (const auto &[statement, index] : JournalStatements) {
        const QString plan = queryPlan(db, statement);
        QVERIFY2(plan.contains(index, Qt::CaseInsensitive), qPrintable(statement + "\n" + plan));
        // The card's newest row comes first from the index itself.
        QVERIFY2(!plan.contains(QLatin1String("TEMP B-TREE")), qPrintable(statement + "\n" + plan));
    }
}

int versionOf(const QSqlDatabase &db)
{
    return storedSchemaVersion(db).value_or(-1);
}

// Every row as it was, the version the program's, the journal indexes today's.
void verifyUpgraded(const QSqlDatabase &db, const QStringList &rowsBefore)
{
    QCOMPARE(versionOf(db), CurrentSchemaVersion);
    QStringList rows = dump(db);
    QVERIFY(rows.removeOne(QStringLiteral("SchemaVersion:%1").arg(CurrentSchemaVersion)));
    QVERIFY(rowsBefore.first() == QLatin1String("SchemaVersion:1"));
    QCOMPARE(rows, rowsBefore.mid(1));
    verifyJournalIndexes(db);
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A step that does part of version 2's work and then fails.
const QList<MigrationStep> FailingSteps { { 2,
    "CREATE INDEX IF NOT EXISTS MakeCardRecord_TypeTime ON MakeCardRecord (CardType, InputTime);"
    "UPDATE RoomInfo SET CardSn = CardSn + 1;"
    "INSERT INTO NoSuchTable VALUES (1);" } };

class FailingStepsInstalled {
public:
    FailingStepsInstalled() { setMigrationStepsForTests(&FailingSteps); }
    ~FailingStepsInstalled() { setMigrationStepsForTests(nullptr); }
};

} // namespace

// Bringing a hotel database made by an earlier build to the program's schema.
class tst_Migrations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void fileUpgradedOnOpen_data();
    void fileUpgradedOnOpen();
    void earlierSnapshotKept();
    void fileWithoutStepsNotCopied();
    void fileLeftAsItWas_data();
    void fileLeftAsItWas();
    void newDatabaseRunsNoStep();
    void serverUpgraded_data();
    void serverUpgraded();
    void serverLeftAsItWas_data();
    void serverLeftAsItWas();

private:
    QSqlDatabase conn() const { return QSqlDatabase::database(QString::fromLatin1(Tdm::ConnectionName), false); }
    QString liveFile() const { return m_env->programFile(QStringLiteral("db/lock.db")); }
    QStringList folder() const
    {
        return QDir(m_env->programFile(QStringLiteral("db"))).entryList(QDir::Files, QDir::Name);
    }

    std::unique_ptr<TestEnv> m_env;
};

void tst_Migrations::init()
{
    m_env = std::make_unique<TestEnv>();
    SystemSettings.ConnType = 0;
    clearProgramEndRequest();
}

void tst_Migrations::cleanup()
{
    if (QSqlDatabase::contains(QString::fromLatin1(Tdm::ConnectionName))) {
        conn().close();
        QSqlDatabase::removeDatabase(QString::fromLatin1(Tdm::ConnectionName));
    }
    m_env.reset();
    clearProgramEndRequest();
}

void tst_Migrations::fileUpgradedOnOpen_data()
{
    QTest::addColumn<QStringList>("shape");
    for (const auto &[name, shape] : Shapes)
        QTest::newRow(name) << shape;
}

// A snapshot of the version-1 file lies beside the upgraded one.
void tst_Migrations::fileUpgradedOnOpen()
{
    QFETCH(QStringList, shape);
    buildVersionOneFile(liveFile(), shape);
    const QStringList rows = dumpFile(liveFile());

    ScriptedPrompts prompts;
    QVERIFY(openDatabaseTellingOperator());
    QVERIFY(prompts.asked.isEmpty());
    QVERIFY(!programEndRequested());
    verifyUpgraded(conn(), rows);
    conn().close();

    QCOMPARE(folder(), QStringList({ "lock.db", "lock.db.v1.bak" }));
    const QString snapshot = liveFile() + QStringLiteral(".v1.bak");
    QCOMPARE(dumpFile(snapshot), rows);
    // A file of its own, not leaning on a log beside it.
    QCOMPARE(bytesOf(snapshot).at(18), char(1));
}

// A file one version behind whose dialect has nothing to change at the last
// version: the number moves, and no copy of an unchanged file is left beside it.
void tst_Migrations::fileWithoutStepsNotCopied()
{
    QDir().mkpath(QFileInfo(liveFile()).absolutePath());
    createEmbeddedDatabase(liveFile());
    onPrivateConnection(liveFile(), [](const QSqlDatabase &db) {
        Sql::exec(db, QStringLiteral("UPDATE SchemaVersion SET Version = ?"), { CurrentSchemaVersion - 1 });
    });
    const QList<MigrationStep> nothingToChange { { CurrentSchemaVersion, QString() } };
    setMigrationStepsForTests(&nothingToChange);
    const bool opened = openDatabaseTellingOperator();
    setMigrationStepsForTests(nullptr);
    QVERIFY(opened);
    QCOMPARE(versionOf(conn()), CurrentSchemaVersion);
    conn().close();
    QCOMPARE(folder(), QStringList({ "lock.db" }));
}

// An earlier snapshot of the same version is never written over.
void tst_Migrations::earlierSnapshotKept()
{
    buildVersionOneFile(liveFile(), {});
    QFile earlier(liveFile() + QStringLiteral(".v1.bak"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier snapshot");
    earlier.close();

    QVERIFY(openDatabaseTellingOperator());
    conn().close();
    QCOMPARE(bytesOf(earlier.fileName()), QByteArray("an earlier snapshot"));
    QCOMPARE(folder(), QStringList({ "lock.db", "lock.db.v1-2.bak", "lock.db.v1.bak" }));
    QCOMPARE(dumpFile(liveFile() + QStringLiteral(".v1-2.bak")).first(), QStringLiteral("SchemaVersion:1"));
}

void tst_Migrations::fileLeftAsItWas_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("failingStep");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("journal");
    // In rollback-journal mode the WAL switch of a configured connection
    // would show in the file's header.
    QTest::newRow("newer than the program")
        << 99 << false
        << QStringLiteral("数据库版本 99 高于本程序支持的版本 %1，请升级程序。").arg(CurrentSchemaVersion) << "DELETE";
    QTest::newRow("a step fails")
        << 1 << true
        << QStringLiteral("从版本 1 升级到版本 %1 失败，数据库未作任何改动。\nno such table").arg(CurrentSchemaVersion)
        << "WAL";
}

// A database the program may not use is named to the operator and left
// byte for byte as it was, with nothing new beside it; the program ends.
void tst_Migrations::fileLeftAsItWas()
{
    QFETCH(int, version);
    QFETCH(bool, failingStep);
    QFETCH(QString, says);
    QFETCH(QString, journal);
    buildVersionOneFile(liveFile(), {});
    onPrivateConnection(liveFile(), [&](const QSqlDatabase &db) {
        Sql::exec(db, QStringLiteral("UPDATE SchemaVersion SET Version = ?"), { version });
        QSqlQuery mode = Sql::exec(db, QStringLiteral("PRAGMA journal_mode=") + journal);
        while (mode.next()) { }
    });
    const QByteArray before = bytesOf(liveFile());
    const QStringList files = folder();

    std::optional<FailingStepsInstalled> failing;
    if (failingStep)
        failing.emplace();
    ScriptedPrompts prompts;
    prompts.answerOk();
    QVERIFY(!openDatabaseTellingOperator());
    QCOMPARE(prompts.asked.size(), 1);
    QCOMPARE(prompts.last().icon, QMessageBox::Critical);
    const QString text = prompts.last().text;
    QVERIFY2(
        text.startsWith(QStringLiteral("数据库：%1\n").arg(QDir::toNativeSeparators(liveFile()))), qPrintable(text));
    QVERIFY2(text.contains(says), qPrintable(text));
    QVERIFY(programEndRequested());
    QVERIFY(!conn().isOpen());
    QCOMPARE(bytesOf(liveFile()), before);
    QCOMPARE(folder(), files);
}

// A new database is made at the program's version; the steps of the older
// versions never run on it.
void tst_Migrations::newDatabaseRunsNoStep()
{
    FailingStepsInstalled failing;
    const QString path = liveFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    createEmbeddedDatabase(path);
    onPrivateConnection(path, [](const QSqlDatabase &db) {
        QCOMPARE(versionOf(db), CurrentSchemaVersion);
        verifyJournalIndexes(db);
    });
}

void tst_Migrations::serverUpgraded_data()
{
    fileUpgradedOnOpen_data();
}

// The server runs what opening the program's connection runs, without a
// snapshot file.
void tst_Migrations::serverUpgraded()
{
    if (!PgTestDatabase::configured())
        QSKIP("no test server");
    QFETCH(QStringList, shape);
    PgTestDatabase server(false);
    QSqlDatabase db = server.open(QStringLiteral("server-upgrade"));
    buildVersionOne(db, shape);
    const QStringList rows = dump(db);

    ScriptedPrompts prompts;
    QVERIFY(acceptSchemaVersion(db));
    QVERIFY(upgradeSchemaOnOpen(db));
    QVERIFY(prompts.asked.isEmpty());
    verifyUpgraded(db, rows);
}

void tst_Migrations::serverLeftAsItWas_data()
{
    fileLeftAsItWas_data();
}

void tst_Migrations::serverLeftAsItWas()
{
    if (!PgTestDatabase::configured())
        QSKIP("no test server");
    QFETCH(int, version);
    QFETCH(bool, failingStep);
    QFETCH(QString, says);
    PgTestDatabase server(false);
    QSqlDatabase db = server.open(QStringLiteral("server-refused"));
    buildVersionOne(db, {});
    Sql::exec(db, QStringLiteral("UPDATE SchemaVersion SET Version = ?"), { version });
    const QStringList rows = dump(db);

    std::optional<FailingStepsInstalled> failing;
    if (failingStep)
        failing.emplace();
    ScriptedPrompts prompts;
    prompts.answerOk();
    SchemaVerdict verdict = acceptSchemaVersion(db);
    if (verdict)
        verdict = upgradeSchemaOnOpen(db);
    QVERIFY(!verdict);
    showDatabaseRefusal(verdict.refusal);
    const QString text = prompts.last().text;
    QVERIFY2(text.startsWith(QStringLiteral("数据库：%1 (").arg(server.name())), qPrintable(text));
    // The server's own words name the missing table differently.
    QVERIFY2(text.contains(says.section(QLatin1Char('\n'), 0, 0)), qPrintable(text));
    QVERIFY(programEndRequested());
    QVERIFY(!db.isOpen());

    QSqlDatabase again = server.open(QStringLiteral("server-refused-after"));
    QCOMPARE(dump(again), rows);
    QVERIFY(indexDefinition(again, QStringLiteral("MakeCardRecord_TypeTime")).isEmpty());
}

QTEST_MAIN(tst_Migrations)
#include "tst_migrations.moc"
