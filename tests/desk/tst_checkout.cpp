// Check-out: closing one stay, the board's quick check-out and the check-out
// window, on a fresh hotel database of each dialect.
#include "desk/checkout/CheckOut.h"
#include "desk/checkout/GuestLeave_Form.h"
#include "desk/DeskWindows.h"
#include "store/AppState.h"
#include "store/Clock.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/WindowRegistry.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// Fixed moment installed as the clock before each test. Every stay closed during a test is
// expected to carry exactly this LeaveTime, seconds included, so the close code takes its time
// from Clock.
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 31));
// Arrival and planned departure written into every stay by addStay; closedStay and liveStay expect
// them unchanged, which shows that closing touches neither.
const QDateTime In(QDate(2024, 3, 4), QTime(12, 0));
const QDateTime Out(QDate(2024, 3, 6), QTime(12, 0));

// Inserts one stay for roomStr with a fixed guest, Rom and times. enOverride 0 leaves it live,
// while 1 makes it closed without a LeaveTime. The new ID is read back as MAX(ID), which is the
// inserted row only while IDs grow and nothing else inserts in between.
qint64 addStay(const QSqlDatabase &db, const QString &roomStr, int enOverride = 0)
{
    // The room string is bound rather than spliced, so the quote in 8'01 reaches the table as
    // written.
    QSqlQuery insert = Sql::prepare(db,
        QStringLiteral("INSERT INTO GuestInRecord (GuestName, GuestID, Room, RoomStr, Rom, GuestInTime, "
                       "GuestLeaveTime, enOverride, InputUser, MakeName) VALUES ('Li', 'X1', 1, ?, '00000000', ?, "
                       "?, ?, 'op', 'Op')"));
    insert.addBindValue(roomStr);
    insert.addBindValue(Sql::dateTimeValue(In));
    insert.addBindValue(Sql::dateTimeValue(Out));
    insert.addBindValue(enOverride);
    Sql::exec(insert);
    QSqlQuery last = Sql::exec(db, QStringLiteral("SELECT MAX(ID) FROM GuestInRecord"));
    last.next();
    return last.value(0).toLongLong();
}

// enOverride, LeaveTime, GuestInTime, GuestLeaveTime, GuestName, Rom of one stay.
QVariantList stay(const QSqlDatabase &db, qint64 id)
{
    // An unknown ID yields an empty list, which equals no expected stay, so a wrong ID fails the
    // comparison instead of passing.
    QSqlQuery query = Sql::exec(db,
        QStringLiteral("SELECT enOverride, LeaveTime, GuestInTime, GuestLeaveTime, GuestName, Rom "
                       "FROM GuestInRecord WHERE ID = ?"),
        { id });
    if (!query.next())
        return {};
    return { query.value(0).toInt(), Sql::readDateTime(query.value(1)), Sql::readDateTime(query.value(2)),
        Sql::readDateTime(query.value(3)), query.value(4).toString(), query.value(5).toString() };
}

QVariantList closedStay(const QDateTime &leave)
{
    return { 1, leave, In, Out, QStringLiteral("Li"), QStringLiteral("00000000") };
}

// The tests expect an unset LeaveTime to read back as an invalid QDateTime.
QVariantList liveStay()
{
    return { 0, QDateTime(), In, Out, QStringLiteral("Li"), QStringLiteral("00000000") };
}

// Column 0 is the one whose header windowChecksOutCurrentRow checks; rows come in the grid's
// order, so comparisons also check ordering.
QStringList listedRooms(const TGuestLeave_Form &form)
{
    QStringList rooms;
    const QAbstractItemModel *model = form.GuestInRecord_DBGrid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rooms << model->index(row, 0).data().toString();
    return rooms;
}

} // namespace

class TestCheckOut : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // RoomsChanged is a process-wide flag that the window sets and the tests read, so it is
        // cleared before each test.
        Clock::set(Now);
        RoomsChanged = false;
    }
    void cleanup() { Clock::reset(); }

    // Only enOverride and LeaveTime change; a closed stay is never closed again.
    void closeStayOnce_data() { addDialectRows(); }
    // Both stays share room 8'01, so closing by ID must leave the other one live. The second call,
    // an hour later, must return false and keep LeaveTime at 09:07:31, because a rewrite would
    // show 10:07:31.
    void closeStayOnce()
    {
        QFETCH(bool, postgres);
        HotelFixture hotel(postgres);
        QVERIFY(hotel.isOpen());
        const qint64 first = addStay(hotel.db(), QStringLiteral("8'01"));
        const qint64 other = addStay(hotel.db(), QStringLiteral("8'01"));

        QVERIFY(closeStay(first, hotel.db()));
        QCOMPARE(stay(hotel.db(), first), closedStay(Now));
        QCOMPARE(stay(hotel.db(), other), liveStay());

        Clock::set(Now.addSecs(3600));
        QVERIFY(!closeStay(first, hotel.db()));
        QCOMPARE(stay(hotel.db(), first), closedStay(Now));
        // loadLiveStays skips closed stays: with first closed, only other is left.
        QCOMPARE(loadLiveStays(hotel.db()).size(), 1);
        QCOMPARE(loadLiveStays(hotel.db()).first().id, other);
    }

    // Three occupied rooms, one free, one unknown, one room with two live stays.
    void quickCheckOutPerRoom_data() { addDialectRows(); }
    // The list names 101, 8'01 and 103, which have live stays, 104 with only a closed stay, and
    // 999 with none; 105 is left out. One stay closes per listed room that has a live stay, 3 in
    // all.
    void quickCheckOutPerRoom()
    {
        QFETCH(bool, postgres);
        HotelFixture hotel(postgres);
        QVERIFY(hotel.isOpen());
        const QSqlDatabase db = hotel.db();
        const qint64 a = addStay(db, QStringLiteral("101"));
        const qint64 quoted = addStay(db, QStringLiteral("8'01"));
        const qint64 twiceFirst = addStay(db, QStringLiteral("103"));
        const qint64 twiceSecond = addStay(db, QStringLiteral("103"));
        // Inserted already closed, with enOverride 1 and no LeaveTime.
        const qint64 closedBefore = addStay(db, QStringLiteral("104"), 1);
        const qint64 untouched = addStay(db, QStringLiteral("105"));

        const int closed = quickCheckOut({ QStringLiteral("101"), QStringLiteral("8'01"), QStringLiteral("103"),
                                             QStringLiteral("104"), QStringLiteral("999") },
            db);

        QCOMPARE(closed, 3);
        QCOMPARE(stay(db, a), closedStay(Now));
        QCOMPARE(stay(db, quoted), closedStay(Now));
        // Of 103's two live stays, the one inserted first, with the smaller ID, is closed.
        QCOMPARE(stay(db, twiceFirst), closedStay(Now));
        QCOMPARE(stay(db, twiceSecond), liveStay());
        // Only LeaveTime is compared. It is still unset, so quickCheckOut did not stamp a stay
        // that was already closed.
        QCOMPARE(stay(db, closedBefore).at(1), QVariant(QDateTime()));
        QCOMPARE(stay(db, untouched), liveStay());
        // The room keeps its second stay until a second check-out.
        QCOMPARE(quickCheckOut({ QStringLiteral("103") }, db), 1);
        // The call before closed twiceSecond; with no live stay left in 103, nothing is closed.
        QCOMPARE(quickCheckOut({ QStringLiteral("103") }, db), 0);
    }

    // The registered quickCheckOut takes only the room list, so it must find the database itself.
    // Its result of 1 shows it reached the fixture's stay in 101, while 102 has none.
    void registryEntries()
    {
        WindowRegistry registry;
        registerCheckOutWindows(registry);
        for (const char *key : { "ModifyGuestCard_Menu", "CheckOut_Menu", "ReadCard_Menu", "ClearCard_Menu" })
            QVERIFY2(registry.has(QLatin1String(key)), key);
        QVERIFY(registry.quickCheckOut);

        HotelFixture hotel;
        addStay(hotel.db(), QStringLiteral("101"));
        QCOMPARE(registry.quickCheckOut({ QStringLiteral("101"), QStringLiteral("102") }), 1);
    }

    // Four stays, with the one in 102 closed at insert, so the grid lists the three live ones in
    // insertion order with row 0 current.
    void windowChecksOutCurrentRow()
    {
        HotelFixture hotel;
        ScriptedPrompts prompts;
        const QSqlDatabase db = hotel.db();
        const qint64 a = addStay(db, QStringLiteral("101"));
        addStay(db, QStringLiteral("102"), 1);
        const qint64 b = addStay(db, QStringLiteral("8'01"));
        const qint64 c = addStay(db, QStringLiteral("103"));

        TGuestLeave_Form form;
        form.show();
        QCOMPARE(form.windowTitle(), QString::fromUtf8("退房"));
        QCOMPARE(form.NoCardConfirm_Bt->text(), QString::fromUtf8("退  房(&U)"));
        QCOMPARE(form.Close_Bt->text(), QString::fromUtf8("关    闭(&C)"));
        QCOMPARE(form.GuestInRecord_DBGrid->model()->headerData(0, Qt::Horizontal).toString(),
            QString::fromUtf8("门牌号码"));
        QCOMPARE(listedRooms(form), (QStringList { "101", "8'01", "103" }));
        QCOMPARE(form.GuestInRecord_DBGrid->currentIndex().row(), 0);

        // Row 1 is the 8'01 stay, so the click must close b, not the stay in the first row.
        form.GuestInRecord_DBGrid->setCurrentIndex(form.GuestInRecord_DBGrid->model()->index(1, 0));
        QTest::mouseClick(form.NoCardConfirm_Bt, Qt::LeftButton);
        QCOMPARE(stay(db, b), closedStay(Now));
        QCOMPARE(stay(db, a), liveStay());
        QVERIFY(RoomsChanged);
        QCOMPARE(listedRooms(form), (QStringList { "101", "103" }));
        // After the reload, the current row goes back to 0.
        QCOMPARE(form.GuestInRecord_DBGrid->currentIndex().row(), 0);

        // Each click closes whatever is in row 0: first 101, then 103, which has moved up.
        QTest::mouseClick(form.NoCardConfirm_Bt, Qt::LeftButton);
        QTest::mouseClick(form.NoCardConfirm_Bt, Qt::LeftButton);
        QCOMPARE(stay(db, a), closedStay(Now));
        QCOMPARE(stay(db, c), closedStay(Now));
        QVERIFY(listedRooms(form).isEmpty());

        // The last stay gone, a click does nothing.
        RoomsChanged = false;
        QTest::mouseClick(form.NoCardConfirm_Bt, Qt::LeftButton);
        // The flag was cleared just before, so this shows that a click on an empty list sets
        // nothing.
        QVERIFY(!RoomsChanged);
        // No confirmation is asked on any click; check-out runs straight from the button.
        QVERIFY(prompts.asked.isEmpty());
    }

    // A stay closed at another desk after the list was loaded keeps its leave time.
    void windowStaleRow()
    {
        // The second connection closes a with a LeaveTime 600 s before Now, 08:57:31, while the
        // grid still shows a in row 0. The click must keep 08:57:31 rather than stamp Now, leave b
        // live and reload to just 102.
        HotelFixture hotel;
        ScriptedPrompts prompts;
        const qint64 a = addStay(hotel.db(), QStringLiteral("101"));
        const qint64 b = addStay(hotel.db(), QStringLiteral("102"));
        TGuestLeave_Form form;
        form.show();

        const QDateTime elsewhere = Now.addSecs(-600);
        {
            // A separately named connection on the same file makes the update arrive from outside
            // the form's handle. The block ends the QSqlDatabase copy before removeDatabase, as Qt
            // expects, so the connection is no longer in use.
            QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("second"));
            second.setDatabaseName(hotel.databaseFile());
            QVERIFY(second.open());
            QSqlQuery update = Sql::prepare(
                second, QStringLiteral("UPDATE GuestInRecord SET enOverride = 1, LeaveTime = ? WHERE ID = ?"));
            Sql::bindDateTime(update, 0, elsewhere);
            update.bindValue(1, a);
            Sql::exec(update);
            second.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("second"));

        QTest::mouseClick(form.NoCardConfirm_Bt, Qt::LeftButton);
        QCOMPARE(stay(hotel.db(), a), closedStay(elsewhere));
        QCOMPARE(stay(hotel.db(), b), liveStay());
        // The flag is set even though this click changed no row.
        QVERIFY(RoomsChanged);
        QCOMPARE(listedRooms(form), QStringList { "102" });
        QVERIFY(prompts.asked.isEmpty());
    }

    // Return and Enter on the grid close neither the stay nor the window; Escape closes the window
    // with the rejected result.
    void windowKeys()
    {
        HotelFixture hotel;
        ScriptedPrompts prompts;
        const qint64 a = addStay(hotel.db(), QStringLiteral("101"));
        TGuestLeave_Form form;
        form.show();
        form.GuestInRecord_DBGrid->setFocus();
        QTest::keyClick(form.GuestInRecord_DBGrid, Qt::Key_Return);
        QTest::keyClick(form.GuestInRecord_DBGrid, Qt::Key_Enter);
        QCOMPARE(stay(hotel.db(), a), liveStay());
        QVERIFY(form.isVisible());
        QTest::keyClick(form.GuestInRecord_DBGrid, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // A refused update shows the database's text and leaves the list usable.
    void windowDatabaseError()
    {
        HotelFixture hotel;
        ScriptedPrompts prompts;
        prompts.setAnswerAll(true);
        const qint64 a = addStay(hotel.db(), QStringLiteral("101"));
        TGuestLeave_Form form;
        form.show();
        // The trigger is created after the form has loaded its list, so loading works and only the
        // check-out's UPDATE is aborted with 'stay refused'. RAISE is SQLite syntax, which matches
        // the fixture opened without the postgres flag.
        Sql::execDirect(hotel.db(),
            QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON GuestInRecord "
                           "BEGIN SELECT RAISE(ABORT, 'stay refused'); END"));
        QTest::mouseClick(form.NoCardConfirm_Bt, Qt::LeftButton);
        QCOMPARE(prompts.asked.size(), 1);
        QVERIFY(prompts.last().text.contains(QStringLiteral("stay refused")));
        QCOMPARE(stay(hotel.db(), a), liveStay());
        QVERIFY(form.NoCardConfirm_Bt->isEnabled());
        QCOMPARE(listedRooms(form), QStringList { "101" });
    }
};

// Runs each private slot as a test; each _data slot adds the rows from addDialectRows, which are
// fetched as the postgres column.
QTEST_MAIN(TestCheckOut)
#include "tst_checkout.moc"
