/*
 * Tests the room board: the image chosen from a room's state and live stay, the SQL text built for
 * a building or floor filter, reading the board, the tooltip lines, and the free and occupied
 * counts. The database tests loop over SQLite and PostgreSQL fixtures and skip any fixture that
 * does not open. Data-driven slots pair a _data table with the slot that fetches each row.
 */
#include "app/Board.h"
#include "store/DbError.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"

#include <QTest>

class TestBoard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void imageIndex_data();
    void imageIndex();
    void filterLines_data();
    void filterLines();
    void readBoard_rows();
    void readBoard_filters();
    void readBoard_refused();
    void readBoard_keepsLeadingMark();
    void readBoard_stateAndStay();
    void toolTip_data();
    void toolTip();
    void countRooms_roomShownTwiceCountsOnce();
};

void TestBoard::imageIndex_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("image");
    QTest::newRow("state 1 free") << 1 << false << 1;
    QTest::newRow("state 0 free") << 0 << false << 0;
    QTest::newRow("state 1 occupied") << 1 << true << 3;
    QTest::newRow("state 0 occupied") << 0 << true << 2;
    QTest::newRow("state 2 occupied") << 2 << true << 0;
    QTest::newRow("state 2 free") << 2 << false << 0;
}

void TestBoard::imageIndex()
{
    QFETCH(int, state);
    QFETCH(bool, live);
    QFETCH(int, image);
    QCOMPARE(boardImageIndex(state, live), image);
}

void TestBoard::filterLines_data()
{
    QTest::addColumn<std::optional<int>>("building");
    QTest::addColumn<std::optional<int>>("floor");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("none") << std::optional<int>() << std::optional<int>() << QStringList();
    QTest::newRow("both") << std::optional<int>(1) << std::optional<int>(2)
                          << QStringList { "where", "I.Buiding=?", "and", "I.Floor=?" };
    QTest::newRow("floor only") << std::optional<int>() << std::optional<int>(3)
                                << QStringList { "where", "I.Floor=?" };
    QTest::newRow("building only") << std::optional<int>(2) << std::optional<int>()
                                   << QStringList { "where", "I.Buiding=?" };
}

void TestBoard::filterLines()
{
    QFETCH(std::optional<int>, building);
    QFETCH(std::optional<int>, floor);
    QFETCH(QStringList, lines);
    QStringList all = boardStatement({ building, floor }).split(QLatin1Char('\n'));
    QCOMPARE(all.first(), QStringLiteral("Select I.*,G.GuestLeaveTime,G.LeaveTime,G.GuestName,G.GuestID,"));
    QCOMPARE(all.last(), QStringLiteral("ORDER BY I.Buiding,I.Floor,I.ROOM"));
    QCOMPARE(all.at(6), QStringLiteral("left join "));
    QCOMPARE(all.mid(10, all.size() - 11), lines);
}

void TestBoard::readBoard_rows()
{
    for (const bool postgres : { false, true }) {
        HotelFixture hotel(postgres);
        if (!hotel.isOpen())
            continue;
        // The fifth argument is the room state, as the images show: 101 free at 0 gives 0, 102
        // free at 1 gives 1, 103 with stays at 0 gives 2, and 104 with a stay at 1 gives 3.
        hotel.addRoom(QStringLiteral("101"), 1, 1, 1, 0);
        hotel.addRoom(QStringLiteral("102"), 1, 1, 2, 1);
        hotel.addRoom(QStringLiteral("103"), 1, 1, 3, 0);
        hotel.addRoom(QStringLiteral("104"), 1, 1, 4, 1);
        hotel.addRoom(QStringLiteral("105"), 1, 1, 5, 7); // no such state: not on the board
        hotel.addRoom(QStringLiteral("201"), 1, 2, 1, 0);
        hotel.addRoom(QStringLiteral("贵宾301"), 1, 3, 1, 1);
        hotel.addStay(QStringLiteral("贵宾301"));
        hotel.addStay(QStringLiteral("103"));
        hotel.addStay(QStringLiteral("103")); // two live stays: shown twice
        hotel.addStay(QStringLiteral("104"));
        // A closed stay is not live, so 101 keeps image 0.
        hotel.addStay(QStringLiteral("101"), /*closed=*/true);
        const QList<BoardItem> items = readBoard(hotel.db(), {});
        QStringList shown;
        QList<int> images;
        for (const BoardItem &item : items) {
            shown << item.roomStr;
            images << item.imageIndex;
        }
        // Items follow building, floor and room number, so the non-ASCII door-plate on floor 3
        // comes last.
        QCOMPARE(shown, (QStringList { "101", "102", "103", "103", "104", "201", "贵宾301" }));
        QCOMPARE(images, (QList<int> { 0, 1, 2, 2, 3, 0, 3 }));
    }
}

// A door-plate with an invisible mark in front is shown as stored, so the
// board hands the check-in that room and not the one without the mark.
void TestBoard::readBoard_keepsLeadingMark()
{
    const QString marked = QString(QChar(0xFEFF)) + QStringLiteral("101");
    for (const bool postgres : { false, true }) {
        HotelFixture hotel(postgres);
        if (!hotel.isOpen())
            continue;
        hotel.addRoom(QStringLiteral("101"), 1, 1, 1, 0);
        // The marked plate gets room number 2, so it sorts after the plain 101 and the expected
        // order is fixed.
        hotel.addRoom(marked, 1, 1, 2, 0);
        QStringList shown;
        for (const BoardItem &item : readBoard(hotel.db(), {}))
            shown << item.roomStr;
        QCOMPARE(shown, (QStringList { QStringLiteral("101"), marked }));
    }
}

void TestBoard::readBoard_filters()
{
    for (const bool postgres : { false, true }) {
        HotelFixture hotel(postgres);
        if (!hotel.isOpen())
            continue;
        hotel.addRoom(QStringLiteral("1101"), 1, 1, 1, 0);
        hotel.addRoom(QStringLiteral("1201"), 1, 2, 1, 0);
        hotel.addRoom(QStringLiteral("2201"), 2, 2, 1, 0);
        auto rooms = [&](const BoardFilter &filter) {
            QStringList list;
            for (const BoardItem &item : readBoard(hotel.db(), filter))
                list << item.roomStr;
            return list;
        };
        // A filter is {building, floor}, and a missing value leaves that column unfiltered. A
        // building with no rooms gives an empty board, not an error.
        QCOMPARE(rooms({ 1, std::nullopt }), (QStringList { "1101", "1201" }));
        QCOMPARE(rooms({ std::nullopt, 2 }), (QStringList { "1201", "2201" }));
        QCOMPARE(rooms({ 2, 2 }), (QStringList { "2201" }));
        QCOMPARE(rooms({ 3, std::nullopt }), QStringList());
    }
}

// A statement the database refuses reaches the operator with its own text.
void TestBoard::readBoard_refused()
{
    for (const bool postgres : { false, true }) {
        HotelFixture hotel(postgres);
        if (!hotel.isOpen())
            continue;
        hotel.addRoom(QStringLiteral("101"), 1, 1, 1, 0);
        // Dropping GuestInRecord makes the board's join fail. The error text must name the table,
        // compared case-insensitively because PostgreSQL folds unquoted names to lower case.
        Sql::execDirect(hotel.db(), QStringLiteral("DROP TABLE GuestInRecord"));
        try {
            (void)readBoard(hotel.db(), {});
            QFAIL("the board was read without its stays");
        } catch (const DbError &error) {
            QVERIFY2(
                error.text().contains(QLatin1String("guestinrecord"), Qt::CaseInsensitive), qPrintable(error.text()));
        }
    }
}

// What a room's tooltip tells is read with the board, on both databases.
void TestBoard::readBoard_stateAndStay()
{
    for (const bool postgres : { false, true }) {
        HotelFixture hotel(postgres);
        if (!hotel.isOpen())
            continue;
        hotel.addRoom(QStringLiteral("101"), 1, 1, 1, 0);
        hotel.addRoom(QStringLiteral("102"), 1, 1, 2, 1);
        hotel.addStay(QStringLiteral("102"));
        hotel.addStay(QStringLiteral("101"), /*closed=*/true);
        const QList<BoardItem> items = readBoard(hotel.db(), {});
        QCOMPARE(items.size(), 2);
        // Items come in room order, so 101 is first. Its closed stay leaves every guest field
        // empty, while 102 carries the live stay's guest, card number and times.
        const BoardItem &free = items.at(0);
        QCOMPARE(free.stateTitle, QString::fromUtf8("正常"));
        QVERIFY(!free.occupied);
        QVERIFY(free.guestName.isEmpty() && free.guestInTime.isNull() && free.rom.isEmpty());
        const BoardItem &occupied = items.at(1);
        QCOMPARE(occupied.stateTitle, QString::fromUtf8("维修"));
        QVERIFY(occupied.occupied);
        QCOMPARE(occupied.guestName, QStringLiteral("Guest"));
        QCOMPARE(occupied.rom, QStringLiteral("00000000"));
        const QDateTime guestInTime = Sql::readDateTime(occupied.guestInTime);
        // The check-in is compared with the real clock within 60 seconds, and the planned leave
        // must be exactly one day later.
        QVERIFY(qAbs(guestInTime.secsTo(QDateTime::currentDateTime())) < 60);
        QCOMPARE(Sql::readDateTime(occupied.plannedLeaveTime), guestInTime.addDays(1));
    }
}

void TestBoard::toolTip_data()
{
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<QDateTime>("plannedLeaveTime");
    QTest::addColumn<QStringList>("lines");
    // Now is 2024-03-06 12:30.
    const QStringList room { "Room 8101", "Type Suite", "State Normal" };
    auto stay = [](const char *due) {
        return QStringList { "Guest 王小明", "In 2024-03-05 14:00", QStringLiteral("Due ") + QLatin1String(due),
            "Card 0A00012C" };
    };
    const QDate day(2024, 3, 6);
    QTest::newRow("free room") << false << QDateTime() << room;
    QTest::newRow("due later") << true << QDateTime(day, QTime(13, 0)) << room + stay("2024-03-06 13:00");
    QTest::newRow("due this very moment") << true << QDateTime(day, QTime(12, 30)) << room + stay("2024-03-06 12:30");
    QTest::newRow("overdue") << true << QDateTime(day, QTime(12, 29))
                             << room + stay("2024-03-06 12:29") + QStringList { "OVERDUE" };
}

void TestBoard::toolTip()
{
    QFETCH(bool, occupied);
    QFETCH(QDateTime, plannedLeaveTime);
    QFETCH(QStringList, lines);
    // The second argument is the image index: 2 for an occupied room, 0 otherwise, as in the
    // state-0 rows of imageIndex.
    BoardItem item(QStringLiteral("8101"), occupied ? 2 : 0);
    item.stateTitle = QStringLiteral("Normal");
    if (occupied) {
        item.occupied = true;
        item.guestName = QString::fromUtf8("王小明");
        // The check-in is stored text with seconds; the expected line shows it to the minute.
        item.guestInTime = QStringLiteral("2024-03-05 14:00:00");
        item.plannedLeaveTime = plannedLeaveTime;
        item.rom = QStringLiteral("0A00012C");
    }
    // Labels are passed in, in the order room, type, state, guest, in, due, card, overdue.
    const BoardTipLabels labels { "Room ", "Type ", "State ", "Guest ", "In ", "Due ", "Card ", "OVERDUE" };
    const QDateTime now(QDate(2024, 3, 6), QTime(12, 30));
    QCOMPARE(boardToolTip(item, QStringLiteral("Suite"), now, labels).split(QLatin1Char('\n')), lines);
}

void TestBoard::countRooms_roomShownTwiceCountsOnce()
{
    auto item = [](const char *roomStr, bool occupied) {
        BoardItem i(QString::fromLatin1(roomStr), 0);
        i.occupied = occupied;
        return i;
    };
    // 102 appears twice but counts once, so four distinct rooms split into 2 free (101, 104) and 2
    // occupied (102, 103). An empty list counts 0.
    const BoardCounts counts = countRooms(
        { item("101", false), item("102", true), item("102", true), item("103", true), item("104", false) });
    QCOMPARE(counts.free, 2);
    QCOMPARE(counts.occupied, 2);
    QCOMPARE(countRooms({}).free, 0);
}

QTEST_MAIN(TestBoard)
#include "tst_board.moc"
