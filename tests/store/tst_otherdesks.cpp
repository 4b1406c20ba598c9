#include "tests/kit/Dialects.h"

#include "store/OtherDesks.h"
#include "store/Sql.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// What a desk learns of the rooms and stays other desks change.
class tst_OtherDesks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void othersCommitsReported_data();
    void othersCommitsReported();
    void serverListensAgainAfterReopen();

private:
    std::unique_ptr<Dialects> m_dialects;
};

void tst_OtherDesks::initTestCase()
{
    m_dialects = std::make_unique<Dialects>();
}

void tst_OtherDesks::cleanupTestCase()
{
    m_dialects.reset();
}

void tst_OtherDesks::othersCommitsReported_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("statement");
    m_dialects->newRows("a room", [](QTestData &row) {
        row << QStringLiteral("INSERT INTO RoomInfo (RoomStr, Buiding, Floor, RoomNumber) VALUES (?, 1, 1, 1)");
    });
    m_dialects->newRows("a stay",
        [](QTestData &row) { row << QStringLiteral("INSERT INTO GuestInRecord (RoomStr, enOverride) VALUES (?, 0)"); });
}

// The desk's own commit is not another desk's; another desk's is reported
// once, and then nothing more until the next.
void tst_OtherDesks::othersCommitsReported()
{
    QFETCH(QString, dialect);
    QFETCH(QString, statement);
    const QSqlDatabase own = m_dialects->db(dialect);
    const QString otherName = QStringLiteral("other-") + QString::fromLatin1(QTest::currentDataTag());
    QSqlDatabase other = m_dialects->openAnother(dialect, otherName);
    OtherDesks desks(own);
    QSignalSpy changed(&desks, &OtherDesks::changed);
    const bool server = dialect != QLatin1String("sqlite");

    Sql::exec(own, statement, { QStringLiteral("own") });
    if (server) {
        QTest::qWait(OtherDesks::GatherMs * 4);
        QCOMPARE(changed.count(), 0);
    } else {
        QVERIFY(!desks.committedSinceLastLook());
    }

    // On the server the desk idles after a look-up it read one row of. (On
    // the file a query still held keeps its snapshot: callers let theirs go.)
    QSqlQuery lookUp;
    if (server) {
        lookUp = Sql::exec(own, QStringLiteral("SELECT 1 FROM SchemaVersion UNION ALL SELECT 2"));
        QVERIFY(lookUp.next());
    }
    Sql::exec(other, statement, { QStringLiteral("other") });
    if (server) {
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
        QVERIFY(!desks.committedSinceLastLook());
    } else {
        QVERIFY(desks.committedSinceLastLook());
        QVERIFY(!desks.committedSinceLastLook());
        QCOMPARE(changed.count(), 0);
    }
}

// A session opened again listens again, and reports one change for what it
// may have missed while it was away.
void tst_OtherDesks::serverListensAgainAfterReopen()
{
    if (!m_dialects->server())
        QSKIP("no PostgreSQL server configured");
    QSqlDatabase own = m_dialects->openAnother(QStringLiteral("postgresql"), QStringLiteral("reopened"));
    QSqlDatabase other = m_dialects->db(QStringLiteral("postgresql"));
    OtherDesks desks(own);
    QSignalSpy changed(&desks, &OtherDesks::changed);

    Sql::forgetStatements(own);
    own.close();
    QVERIFY(own.open());
    desks.connectionReopened();
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);

    Sql::exec(other, QStringLiteral("UPDATE RoomInfo SET RoomState = 0"));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 10000);
}

QTEST_GUILESS_MAIN(tst_OtherDesks)
#include "tst_otherdesks.moc"
