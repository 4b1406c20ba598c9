/*
 * Starts two separate desk processes on one shared database, each issuing the same number of guest
 * cards and floor cards over the same five test rooms, then checks the results only from the
 * database. Each desk must print a "done" line with its two counts and a trailing 0, and exit with
 * code 0. The journal must then hold exactly one row per card from both desks. Each room's card
 * numbers must be distinct, match its counter and its stays, and no floor card value may repeat
 * across the desks.
 */
#include "ReliabilitySupport.h"

// Two desks issue guest and floor cards at once on one database: no number
// is issued twice for one counter, every card has its journal row, and no
// desk sees a write refused because the other holds the database.
class TestTwoDesks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardsAtOnce_data();
    void cardsAtOnce();
};

void TestTwoDesks::cardsAtOnce_data()
{
    addDialectRows();
}

void TestTwoDesks::cardsAtOnce()
{
    QFETCH(bool, postgres);
    HotelFixture hotel(postgres);
    if (!hotel.isOpen())
        QSKIP("no PostgreSQL server configured");
    hotel.env().installEncoder();
    addTestRooms(hotel, 5);
    // With each = 100, every desk issues 100 guest and 100 floor cards, so the journal must hold 4
    // × 100 = 400 rows.
    const int each = fullRun() ? 500 : 100; // of each kind, per desk
    const QStringList args { QStringLiteral("--guest"), QString::number(each), QStringLiteral("--special"),
        QString::number(each), QStringLiteral("--rooms"), testRooms(5).join(QLatin1Char(',')) };
    auto first = startDesk(hotel, QStringLiteral("desk1"), args);
    auto second = startDesk(hotel, QStringLiteral("desk2"), args);
    // For each = 100 the awaited line is "done 100 100 0".
    const QByteArray expected = QByteArray("done ") + QByteArray::number(each) + ' ' + QByteArray::number(each) + " 0";
    for (QProcess *desk : { first.get(), second.get() }) {
        QByteArray line;
        // The wait allows up to ten minutes per desk because both desks run at once and a full run
        // issues five times as many cards.
        QVERIFY(waitForLine(*desk, "done", 600000, &line));
        QCOMPARE(line, expected);
        QVERIFY(desk->waitForFinished(10000));
        QCOMPARE(desk->exitCode(), 0);
    }

    const QSqlDatabase db = hotel.db();
    const int journalRows = scalarOf(db, QStringLiteral("SELECT count(*) FROM MakeCardRecord")).toInt();
    qInfo(
        "reliability: %s journal rows expected %d found %d", postgres ? "postgresql" : "sqlite", 4 * each, journalRows);
    QCOMPARE(journalRows, 4 * each);
    const QMap<QString, RoomCards> rooms = roomCards(db);
    int guestCards = 0;
    // Per room, the journal row count is the reference: distinct card numbers below it mean a
    // number was issued twice, and the room's counter and stay count must equal it too.
    for (auto it = rooms.cbegin(); it != rooms.cend(); ++it) {
        if (it->distinct != it->journal)
            qInfo("reliability: duplicate card numbers %d", it->journal - it->distinct);
        QCOMPARE(it->distinct, it->journal);
        QCOMPARE(it->counter, qlonglong(it->journal));
        QCOMPARE(it->staysCount, it->journal);
        guestCards += it->journal;
    }
    // Only guest cards are counted per room here, so the rooms together must hold both desks'
    // guest cards, for example 200 when each = 100.
    QCOMPARE(guestCards, 2 * each);
    const int floorCardType = 5;
    // Counting distinct Rom values among floor-card rows finds any value written by both desks,
    // since that collapses two rows into one.
    QCOMPARE(
        scalarOf(
            db, QStringLiteral("SELECT count(DISTINCT Rom) FROM MakeCardRecord WHERE CardType = %1").arg(floorCardType))
            .toInt(),
        2 * each);
}

QTEST_GUILESS_MAIN(TestTwoDesks)
#include "tst_twodesks.moc"
