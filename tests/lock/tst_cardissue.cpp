// Card issue: the counter read under a lock, advanced and journalled in one
// transaction with the card that used it, on both dialects.
#include "lock/CardIssue.h"
#include "lock/CardOperations.h"
#include "lock/Identifiers.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "store/ServerSession.h"
#include "store/Settings.h"
#include "tests/kit/Dialects.h"
#include "tests/kit/LockTestSupport.h"

#include <QSet>
#include <QtTest>

#include <memory>
#include <mutex>
#include <thread>

namespace {

// Rebuilds a counter from the first two bytes of a card number, low byte first: { 44, 1, 0, 0, 0 }
// gives 44 + 256 × 1 = 300.
int countOf(const CardNumber &number)
{
    return (number[0] & 0xFF) + 256 * number[1];
}

// A special card as the special-card window fills it.
TCardData specialCard(const CardNumber &number, int16_t cardType)
{
    // Every field except the card number and type stays as guestCard fills it when its three other
    // arguments are 0.
    TCardData card = guestCard(number, 0, 0, 0);
    card.CardType[0] = cardType;
    return card;
}

// Tests compare journal counts before and after, because rows left by earlier tests stay in the
// shared database.
int journalRows(const QSqlDatabase &db)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) FROM MakeCardRecord")).toInt();
}

int roomCounter(const QSqlDatabase &db, const QString &roomStr)
{
    return scalar(db, QStringLiteral("SELECT CardSn FROM RoomInfo WHERE RoomStr = ?"), { roomStr }).toInt();
}

// Kept as a QVariant so that a missing AllCardSn row, which reads as null, can be told apart from
// a counter of 0.
QVariant codeCounter(const QSqlDatabase &db, int code)
{
    return scalar(db, QStringLiteral("SELECT CardSn FROM AllCardSn WHERE CardType = ?"), { code });
}

} // namespace

class TestCardIssue : public QObject {
    Q_OBJECT

private:
    // Provides one database per dialect name; each _data slot calls addRows to get one row per
    // dialect.
    std::unique_ptr<Dialects> m_dialects;

    // A connection of a worker thread of its own, configured as the program's.
    QSqlDatabase openWorkerConnection(const QString &dialect, const QString &name)
    {
        QSqlDatabase db;
        // Qt connections cannot be shared across threads, so each desk and the session-loss test
        // open their own under a distinct name; server settings come from the TARVANE_PG_*
        // environment variables.
        if (dialect == QLatin1String("sqlite")) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_dialects->sqlitePath());
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(qEnvironmentVariable("TARVANE_PG_HOST"));
            db.setPort(qEnvironmentVariable("TARVANE_PG_PORT").toInt());
            db.setDatabaseName(m_dialects->server()->name());
            db.setUserName(qEnvironmentVariable("TARVANE_PG_USER"));
            db.setPassword(qEnvironmentVariable("TARVANE_PG_PASSWORD"));
        }
        if (!db.open())
            throw DbError::fromDatabase(db);
        configureConnection(db);
        return db;
    }

private Q_SLOTS:
    void initTestCase()
    {
        SystemSettings.Staffer = QStringLiteral("op1");
        SystemSettings.StafferName = QStringLiteral("操作员一");
        m_dialects = std::make_unique<Dialects>();
        for (const QString &dialect : m_dialects->names()) {
            const QSqlDatabase db = m_dialects->db(dialect);
            // The last argument is the starting counter: room 1315 starts at 5, which
            // recordAdvancesAndJournals expects as its first card number, while rooms 2206 and
            // 3101 start at 0.
            addRoom(db, QStringLiteral("1315"), 1315, QStringLiteral("010315"), 1, 3, 15, 5);
            addRoom(db, QStringLiteral("2206"), 2206, QStringLiteral("020206"), 2, 2, 6, 0);
            addRoom(db, QStringLiteral("3101"), 3101, QStringLiteral("030101"), 3, 1, 1, 0);
            // Code 1 starts at 300 so that its card number uses both counter bytes; code 7 loses
            // its row so codeWithoutRow can test a code with no row.
            Sql::exec(db, QStringLiteral("UPDATE AllCardSn SET CardSn = 300 WHERE CardType = 1"));
            Sql::exec(db, QStringLiteral("DELETE FROM AllCardSn WHERE CardType = 7"));
        }
    }

    void cleanupTestCase() { m_dialects.reset(); }

    void recordAdvancesAndJournals_data() { m_dialects->addRows(); }
    void recordAdvancesAndJournals()
    {
        // Room 1315 at 5 gives card { 5, 0, 0, 0, 0 }. The commit moves the counter to 6 and adds
        // one guest journal row (CardType 4) whose Rom is the room code 010315 followed by the
        // eight-digit card number.
        QFETCH(QString, dialect);
        const QSqlDatabase db = m_dialects->db(dialect);
        const int rowsBefore = journalRows(db);
        {
            auto issue = CardIssue::forRoom(QStringLiteral("1315"), db);
            QCOMPARE(issue.CardNo(), (CardNumber { 5, 0, 0, 0, 0 }));
            const TCardData card = guestCard(issue.CardNo(), 1, 3, 15);
            issue.recordCard(card, QStringLiteral("Li"), QString());
            issue.commit();
        }
        QCOMPARE(roomCounter(db, QStringLiteral("1315")), 6);
        QCOMPARE(scalar(db,
                     QStringLiteral("SELECT COUNT(*) FROM MakeCardRecord WHERE Rom = '01031500000005' "
                                    "AND CardType = 4 AND RoomStr = '1315'"))
                     .toInt(),
            1);
        {
            // Code 1 at 300 gives { 44, 1, 0, 0, 0 }, as worked in countOf, and the commit leaves
            // the counter at 301.
            auto issue = CardIssue::forCounter(1, db);
            QCOMPARE(issue.CardNo(), (CardNumber { 44, 1, 0, 0, 0 }));
            issue.recordCard(specialCard(issue.CardNo(), 10), QString(), QString());
            issue.commit();
        }
        QCOMPARE(codeCounter(db, 1).toInt(), 301);
        QCOMPARE(scalar(db, QStringLiteral("SELECT COUNT(*) FROM MakeCardRecord WHERE Rom = '0A00012C'")).toInt(), 1);
        QCOMPARE(journalRows(db), rowsBefore + 2);
    }

    // A card not written (no recordCard) or an issue left uncommitted changes nothing.
    void uncommittedLeavesCounter_data() { m_dialects->addRows(); }
    void uncommittedLeavesCounter()
    {
        QFETCH(QString, dialect);
        const QSqlDatabase db = m_dialects->db(dialect);
        const int counter = roomCounter(db, QStringLiteral("2206"));
        const int rowsBefore = journalRows(db);
        {
            auto issue = CardIssue::forRoom(QStringLiteral("2206"), db);
            QCOMPARE(countOf(issue.CardNo()), counter);
        }
        {
            auto issue = CardIssue::forRoom(QStringLiteral("2206"), db);
            issue.recordCard(guestCard(issue.CardNo(), 2, 2, 6), QString(), QString());
        }
        QCOMPARE(roomCounter(db, QStringLiteral("2206")), counter);
        QCOMPARE(journalRows(db), rowsBefore);
        // The same number is issued again.
        auto issue = CardIssue::forRoom(QStringLiteral("2206"), db);
        QCOMPARE(countOf(issue.CardNo()), counter);
    }

    // A counter code without a row numbers its card 0, and holds 1 after it.
    void codeWithoutRow_data() { m_dialects->addRows(); }
    void codeWithoutRow()
    {
        QFETCH(QString, dialect);
        const QSqlDatabase db = m_dialects->db(dialect);
        {
            auto issue = CardIssue::forCounter(7, db);
            QCOMPARE(issue.CardNo(), CardNumber {});
        }
        // Reading a number without committing does not create the row.
        QVERIFY(codeCounter(db, 7).isNull());
        {
            auto issue = CardIssue::forCounter(7, db);
            QCOMPARE(issue.CardNo(), CardNumber {});
            issue.recordCard(specialCard(issue.CardNo(), 3), QString(), QString());
            issue.commit();
        }
        QCOMPARE(codeCounter(db, 7).toInt(), 1);
        auto issue = CardIssue::forCounter(7, db);
        QCOMPARE(issue.CardNo(), (CardNumber { 1, 0, 0, 0, 0 }));
    }

    // A database error after a written card rolls back the advance with the journal row.
    void journalFailureRollsBack_data() { m_dialects->addRows(); }
    void journalFailureRollsBack()
    {
        QFETCH(QString, dialect);
        const QSqlDatabase db = m_dialects->db(dialect);
        const int counter = roomCounter(db, QStringLiteral("1315"));
        const int codeBefore = codeCounter(db, 1).toInt();
        const int rowsBefore = journalRows(db);
        // With the journal table renamed, the insert inside recordCard fails and throws DbError
        // while the issue still holds its unadvanced counter.
        Sql::execDirect(db, QStringLiteral("ALTER TABLE MakeCardRecord RENAME TO MakeCardRecordAway"));
        // The guard restores the table if a check returns early, so later tests still find
        // MakeCardRecord.
        auto restore = qScopeGuard(
            [&] { Sql::execDirect(db, QStringLiteral("ALTER TABLE MakeCardRecordAway RENAME TO MakeCardRecord")); });
        {
            auto issue = CardIssue::forRoom(QStringLiteral("1315"), db);
            QVERIFY_THROWS_EXCEPTION(
                DbError, issue.recordCard(guestCard(issue.CardNo(), 1, 3, 15), QString(), QString()));
        }
        {
            auto issue = CardIssue::forCounter(1, db);
            QVERIFY_THROWS_EXCEPTION(DbError, issue.recordCard(specialCard(issue.CardNo(), 10), QString(), QString()));
        }
        // The guard is dismissed and the rename is done before the checks, because journalRows
        // queries MakeCardRecord by that name.
        restore.dismiss();
        Sql::execDirect(db, QStringLiteral("ALTER TABLE MakeCardRecordAway RENAME TO MakeCardRecord"));
        QCOMPARE(roomCounter(db, QStringLiteral("1315")), counter);
        QCOMPARE(codeCounter(db, 1).toInt(), codeBefore);
        QCOMPARE(journalRows(db), rowsBefore);
    }

    // A card written whose issue fails at COMMIT (the server session lost)
    // is told as written but not recorded, with its number and the
    // database's own text; nothing of it is stored.
    void commitLostNamesTheCard()
    {
        // This test needs the PostgreSQL test server, because the failure is caused by ending the
        // server session.
        if (!m_dialects->server())
            QSKIP("no test server");
        const QString name = QStringLiteral("written");
        {
            // Uses a connection of its own, because its session is about to be terminated and must
            // not be one that other tests share.
            QSqlDatabase db = openWorkerConnection(QStringLiteral("postgresql"), name);
            const int counter = roomCounter(db, QStringLiteral("2206"));
            const int rowsBefore = journalRows(db);
            QString cardNo;
            QString text;
            try {
                auto issue = CardIssue::forRoom(QStringLiteral("2206"), db);
                cardNo = CardNoText(issue.CardNo().data());
                issue.recordCard(guestCard(issue.CardNo(), 2, 2, 6), QString(), QString());
                // Between recordCard and commit, an admin connection ends this connection's
                // backend, found through ServerSession::identity and waiting up to 5000 ms, so the
                // commit fails after the card already counts as written.
                QSqlDatabase admin = m_dialects->server()->open(QStringLiteral("admin"), true);
                Sql::exec(admin, QStringLiteral("SELECT pg_terminate_backend(?, 5000)"),
                    { ServerSession::identity(db).backendPid });
                issue.commit();
            } catch (const DbError &error) {
                text = error.text();
            }
            // The text must start with this prefix, which names the card number, and must continue
            // past it, where the database's own error text follows.
            const QString told
                = QStringLiteral("卡已写入，但未能记录到数据库（卡号 %1），请注销此卡后重新发卡。\n").arg(cardNo);
            QVERIFY2(text.startsWith(told) && text.size() > told.size(), qPrintable(text));
            // The terminated session cannot be used, so the connection is reopened before the
            // counter and journal are read back.
            db.close();
            QVERIFY(db.open());
            QCOMPARE(roomCounter(db, QStringLiteral("2206")), counter);
            QCOMPARE(journalRows(db), rowsBefore);
            db.close();
        }
        // removeDatabase is called only after db has left the inner block, because Qt warns when a
        // connection is removed while a QSqlDatabase for it still exists.
        QSqlDatabase::removeDatabase(name);
    }

    // Two desks issuing at once never share a number nor lose an advance.
    void concurrentIssues_data() { m_dialects->addRows(); }
    void concurrentIssues()
    {
        QFETCH(QString, dialect);
        const QSqlDatabase db = m_dialects->db(dialect);
        const int roomStart = roomCounter(db, QStringLiteral("3101"));
        const int codeStart = codeCounter(db, 2).toInt();
        const int rowsBefore = journalRows(db);
        // Each of two desks issues 50 room cards on room 3101 and 50 cards on counter code 2.
        constexpr int perDesk = 50;

        std::mutex resultsMutex;
        QList<int> roomNumbers;
        QList<int> codeNumbers;
        QStringList failures;
        const auto desk = [&](int index) {
            // The name contains the dialect and the desk index, so no two threads or dialect rows
            // share a connection name.
            const QString name = QStringLiteral("desk-%1-%2").arg(dialect).arg(index);
            try {
                QSqlDatabase conn = openWorkerConnection(dialect, name);
                for (int i = 0; i < perDesk; ++i) {
                    const auto writeStep = [] { return int16_t(1); };
                    {
                        auto issue = CardIssue::forRoom(QStringLiteral("3101"), conn);
                        if (writeStep() == 1) {
                            issue.recordCard(guestCard(issue.CardNo(), 3, 1, 1), QString(), QString());
                            issue.commit();
                        }
                        // The lists and failures are shared by both threads, so each number is
                        // added under the mutex.
                        std::lock_guard lock(resultsMutex);
                        roomNumbers << countOf(issue.CardNo());
                    }
                    {
                        auto issue = CardIssue::forCounter(2, conn);
                        if (writeStep() == 1) {
                            issue.recordCard(specialCard(issue.CardNo(), 2), QString(), QString());
                            issue.commit();
                        }
                        std::lock_guard lock(resultsMutex);
                        codeNumbers << countOf(issue.CardNo());
                    }
                }
                conn.close();
            } catch (const std::exception &error) {
                std::lock_guard lock(resultsMutex);
                failures << QString::fromStdString(error.what());
            }
            // Runs after conn has left the try block, so no QSqlDatabase for this name is still
            // alive.
            QSqlDatabase::removeDatabase(name);
        };
        std::thread first(desk, 1);
        std::thread second(desk, 2);
        first.join();
        second.join();

        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // 100 distinct numbers from 100 issues of each kind mean that no two issues shared a
        // number.
        QCOMPARE(QSet<int>(roomNumbers.begin(), roomNumbers.end()).size(), 2 * perDesk);
        QCOMPARE(QSet<int>(codeNumbers.begin(), codeNumbers.end()).size(), 2 * perDesk);
        // Each counter must move by exactly 2 × 50 = 100 and the journal by 4 × 50 = 200, so no
        // advance was lost.
        QCOMPARE(roomCounter(db, QStringLiteral("3101")), roomStart + 2 * perDesk);
        QCOMPARE(codeCounter(db, 2).toInt(), codeStart + 2 * perDesk);
        QCOMPARE(journalRows(db), rowsBefore + 4 * perDesk);
    }
};

QTEST_MAIN(TestCardIssue)
#include "tst_cardissue.moc"
