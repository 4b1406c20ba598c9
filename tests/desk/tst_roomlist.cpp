// The room picker: its query and filters on both dialects, and the window as
// the check-in windows and the room status query open it.
#include "desk/checkin/GuestQuickIn_Form.h"
#include "desk/DeskWindows.h"
#include "desk/roompicker/RoomList_Form.h"
#include "DeskInSupport.h"
#include "store/Rooms.h"
#include "store/WriteTransaction.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/TarvaneApplication.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include <functional>

namespace {

// Rooms over two buildings; 1102 and 2101 occupied, 1102 by two live stays.
void addHotel(DeskInHotel &desk)
{
    // Room strings follow addRoom's arguments (string, building, floor, number): 2101 is building
    // 2 floor 1, 1201 is building 1 floor 2, and so on.
    desk.hotel.addRoom(QStringLiteral("2101"), 2, 1, 1);
    desk.hotel.addRoom(QStringLiteral("1201"), 1, 2, 1);
    desk.hotel.addRoom(QStringLiteral("1102"), 1, 1, 2);
    desk.hotel.addRoom(QStringLiteral("1101"), 1, 1, 1);
    desk.hotel.addRoom(QStringLiteral("2202"), 2, 2, 2);
    // Two live stays on 1102 give that room two rows in every list below, one row per stay.
    desk.hotel.addStay(QStringLiteral("1102"));
    desk.hotel.addStay(QStringLiteral("1102"));
    desk.hotel.addStay(QStringLiteral("2101"));
    // This stay is closed, so 1201 still counts as free; the free row and the building 1 floor 2
    // row both expect it there.
    desk.hotel.addStay(QStringLiteral("1201"), true);
}

// Marks occupied rows with a trailing star, so one list comparison checks order, duplicates and
// occupancy together.
QStringList roomStrs(const std::vector<RoomListRow> &rows)
{
    QStringList list;
    for (const RoomListRow &row : rows)
        list << row.roomStr + (row.occupied() ? QStringLiteral("*") : QString());
    return list;
}

// Runs once the modal picker is up; a picker the action left open is cancelled.
void whenPickerOpens(const std::function<void(TRoomList_Form *)> &act, int attempts = 200)
{
    // Polls every 10 ms, up to 200 more tries, because the picker is opened by a modal call that
    // blocks the caller; the timer fires inside that modal loop.
    QTimer::singleShot(10, [act, attempts] {
        // activeModalWidget is the top modal window, so anything other than a picker counts as not
        // yet open.
        auto *picker = qobject_cast<TRoomList_Form *>(QApplication::activeModalWidget());
        if (!picker) {
            if (attempts > 0)
                whenPickerOpens(act, attempts - 1);
            return;
        }
        act(picker);
        // Rejecting a still-visible picker lets the modal call return, so the test goes on to its
        // comparison instead of hanging the run.
        if (picker->isVisible()) {
            qWarning("picker left open");
            picker->reject();
        }
    });
}

void clickRow(TRoomList_Form *picker, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Clicks the centre of the row's first cell in the viewport, where the grid takes mouse input;
    // with Control the click toggles that row instead of replacing the selection.
    QTableView *grid = picker->RoomInfo_DBGrid;
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

} // namespace

class TestRoomList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Clears the pickRooms slot after each test function, so a slot filled during one test is not
    // seen by the next.
    void cleanup() { windowRegistry().pickRooms = nullptr; }

    void query_data()
    {
        addDialectColumn();
        QTest::addColumn<int>("building");
        QTest::addColumn<int>("floor");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("rooms");
        // Each case is added once per dialect, and the postgres rows are added only when a test
        // server is configured.
        for (const bool postgres : { false, true }) {
            if (postgres && !HotelFixture::postgresConfigured())
                continue;
            const char *d = postgres ? "postgres" : "sqlite";
            // Building and floor 0 mean no filter; the status enum travels as an int and is cast
            // back in query().
            const auto row
                = [&](const char *name, int building, int floor, RoomStatusFilter status, const QStringList &rooms) {
                      QTest::addRow("%s: %s", d, name) << postgres << building << floor << int(status) << rooms;
                  };
            // Five rooms give six rows because 1102 is listed once per live stay; the rows are
            // expected in ascending room order.
            row("all", 0, 0, RoomStatusFilter::All, { "1101", "1102*", "1102*", "1201", "2101*", "2202" });
            row("free", 0, 0, RoomStatusFilter::Free, { "1101", "1201", "2202" });
            row("occupied", 0, 0, RoomStatusFilter::Occupied, { "1102*", "1102*", "2101*" });
            row("building 2, every floor", 2, 0, RoomStatusFilter::All, { "2101*", "2202" });
            // 2101 is here because floor 1 is matched in every building.
            row("floor 1, every building", 0, 1, RoomStatusFilter::All, { "1101", "1102*", "1102*", "2101*" });
            row("building 1 floor 2 free", 1, 2, RoomStatusFilter::Free, { "1201" });
        }
    }
    void query()
    {
        QFETCH(bool, postgres);
        QFETCH(int, building);
        QFETCH(int, floor);
        QFETCH(int, status);
        QFETCH(QStringList, rooms);
        DeskInHotel desk(postgres);
        addHotel(desk);
        RoomListFilter filter;
        // Only non-zero values are set, so an unset building or floor matches all of them.
        if (building)
            filter.building = building;
        if (floor)
            filter.floor = floor;
        filter.status = RoomStatusFilter(status);
        const std::vector<RoomListRow> rows = FindRoomList(filter, desk.db());
        QCOMPARE(roomStrs(rows), rooms);
        for (const RoomListRow &row : rows) {
            // Both 1102 rows carry the fields addStay writes, and the Room number 1102 that
            // addRoom derives from building 1, floor 1, number 2.
            if (row.roomStr == QLatin1String("1102")) {
                QCOMPARE(row.guestName, QStringLiteral("Guest"));
                QCOMPARE(row.rom, QStringLiteral("00000000"));
                QCOMPARE(row.room, 1102);
            }
            // Free rows carry no guest data, 1201 included, even though a closed stay exists for
            // it.
            if (!row.occupied())
                QVERIFY(row.guestName.isEmpty() && !row.guestLeaveTime.isValid());
        }
    }

    void windowFiltersAndCounter()
    {
        DeskInHotel desk;
        ScriptedPrompts prompts;
        addHotel(desk);
        // Constructing the form runs the unfiltered query at once, giving six rows with the first
        // one, 1101, current.
        TRoomList_Form form;
        QCOMPARE(form.windowTitle(), QString::fromUtf8("客房情况"));
        QCOMPARE(form.Buiding_CB->currentText(), QString::fromUtf8("所有楼号"));
        // The all-buildings entry plus buildings 1 and 2.
        QCOMPARE(form.Buiding_CB->count(), 3);
        QCOMPARE(form.Floor_CB->currentText(), QString::fromUtf8("所有楼层"));
        QCOMPARE(form.rows().size(), size_t(6));
        QCOMPARE(form.StatusPanel1->text(), QString::fromUtf8("记录：1 / 6"));
        QCOMPARE(form.RoomStr_Value->text(), QStringLiteral("1101"));
        QCOMPARE(form.State_Value->text(), QString::fromUtf8("空房"));

        // Occupied rows red, free rows white.
        const auto *model = form.RoomInfo_DBGrid->model();
        // Row 0 is 1101, which is free; row 1 is the first 1102 row, which is occupied.
        QCOMPARE(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        QCOMPARE(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));

        // Row 4 is 2101; moving the current index updates the counter and the detail labels
        // without running a query.
        form.RoomInfo_DBGrid->setCurrentIndex(model->index(4, 0));
        QCOMPARE(form.StatusPanel1->text(), QString::fromUtf8("记录：5 / 6"));
        QCOMPARE(form.State_Value->text(), QString::fromUtf8("在住"));
        QCOMPARE(form.Buiding_Value->text(), QStringLiteral("2"));

        // Filters apply only when Query is clicked; building 2 with the occupied filter leaves
        // just 2101.
        form.Buiding_CB->setCurrentText(QStringLiteral("2"));
        form.OccupiedRooms_Radio->setChecked(true);
        QTest::mouseClick(form.Query_Bt, Qt::LeftButton);
        QCOMPARE(roomStrs(form.rows()), QStringList { QStringLiteral("2101*") });
        QCOMPARE(form.StatusPanel1->text(), QString::fromUtf8("记录：1 / 1"));

        // A query without rows keeps the counter's last text.
        form.Buiding_CB->setCurrentText(QStringLiteral("1"));
        form.Floor_CB->setCurrentText(QStringLiteral("2"));
        QTest::mouseClick(form.Query_Bt, Qt::LeftButton);
        QVERIFY(form.rows().empty());
        QCOMPARE(form.StatusPanel1->text(), QString::fromUtf8("记录：1 / 1"));
        // The window raised no message box during any of these steps.
        QVERIFY(prompts.asked.isEmpty());
    }

    // Every row is fetched: the counter knows the whole list on both dialects.
    void counterOverManyRooms_data() { addDialectRows(); }
    void counterOverManyRooms()
    {
        QFETCH(bool, postgres);
        DeskInHotel desk(postgres);
        ScriptedPrompts prompts;
        {
            // The 300 rooms are inserted under one write transaction, which is committed before
            // the form reads them.
            WriteTransaction transaction(desk.db());
            for (int building = 1; building <= 3; ++building)
                for (int floor = 1; floor <= 10; ++floor)
                    for (int number = 1; number <= 10; ++number)
                        desk.hotel.addRoom(
                            QStringLiteral("%1-%2-%3").arg(building).arg(floor).arg(number), building, floor, number);
            transaction.commit();
        }
        // The room that comes last in the grid is the occupied one.
        desk.hotel.addStay(QStringLiteral("3-10-10"));
        TRoomList_Form form;
        QCOMPARE(form.StatusPanel1->text(), QString::fromUtf8("记录：1 / 300"));
        // Row 299 holding 3-10-10 means the grid is not in text order of the room string, since
        // text order would put 3-9-9 last.
        form.RoomInfo_DBGrid->setCurrentIndex(form.RoomInfo_DBGrid->model()->index(299, 0));
        QCOMPARE(form.StatusPanel1->text(), QString::fromUtf8("记录：300 / 300"));
        QCOMPARE(form.RoomStr_Value->text(), QStringLiteral("3-10-10"));
        QCOMPARE(form.State_Value->text(), QString::fromUtf8("在住"));
        // Ten floors plus the all-floors entry.
        QCOMPARE(form.Floor_CB->count(), 11);
        QVERIFY(prompts.asked.isEmpty());
    }

    void emptyHotelCounter()
    {
        DeskInHotel desk;
        ScriptedPrompts prompts;
        TRoomList_Form form;
        // With no rows the counter shows its label alone, with a leading space and no numbers.
        QCOMPARE(form.StatusPanel1->text(), QString::fromUtf8(" 记录："));
        // When no room exists, only the all-buildings entry is left.
        QCOMPARE(form.Buiding_CB->count(), 1);
    }

    void pickedInGridOrder()
    {
        DeskInHotel desk;
        ScriptedPrompts prompts;
        addHotel(desk);
        whenPickerOpens([](TRoomList_Form *picker) {
            // Clicked bottom first; handed back top first.
            clickRow(picker, 4);
            clickRow(picker, 0, Qt::ControlModifier);
            // Row 3 (1201) is Control-clicked twice, so it is selected and then deselected; only
            // 2101 and 1101 stay picked, and they come back as 1101, 2101.
            clickRow(picker, 3, Qt::ControlModifier);
            clickRow(picker, 3, Qt::ControlModifier);
            QTest::mouseClick(picker->Confirm_Bt, Qt::LeftButton);
        });
        // pickRooms opens the picker modally and returns the picked room strings, or nullopt when
        // the picker is cancelled.
        QCOMPARE(pickRooms(nullptr), std::optional<QStringList>(QStringList { "1101", "2101" }));

        whenPickerOpens([](TRoomList_Form *picker) {
            clickRow(picker, 1);
            // Close cancels even though row 1 is selected.
            QTest::mouseClick(picker->Close_Bt, Qt::LeftButton);
        });
        QCOMPARE(pickRooms(nullptr), std::nullopt);

        whenPickerOpens([](TRoomList_Form *picker) {
            clickRow(picker, 2);
            // Enter in the grid neither picks nor closes.
            QTest::keyClick(picker->RoomInfo_DBGrid, Qt::Key_Return);
            QVERIFY(picker->isVisible());
            // A double click arrives after the press of its first click.
            clickRow(picker, 5);
            // The plain click on row 5 replaced the selection of row 2, so the double click hands
            // back 2202 alone.
            QTest::mouseDClick(picker->RoomInfo_DBGrid->viewport(), Qt::LeftButton, Qt::NoModifier,
                picker->RoomInfo_DBGrid->visualRect(picker->RoomInfo_DBGrid->model()->index(5, 0)).center());
        });
        QCOMPARE(pickRooms(nullptr), std::optional<QStringList>(QStringList { "2202" }));

        // Escape in the grid cancels the picker.
        whenPickerOpens([](TRoomList_Form *picker) { QTest::keyClick(picker->RoomInfo_DBGrid, Qt::Key_Escape); });
        QCOMPARE(pickRooms(nullptr), std::nullopt);
    }

    void checkInTakesLastPickedRoom()
    {
        DeskInHotel desk;
        ScriptedPrompts prompts;
        addHotel(desk);
        WindowRegistry &registry = windowRegistry();
        // Registering the check-in windows lets F2 in the room box and the RoomList button open
        // the picker.
        registerCheckInWindows(registry);
        TGuestQuickIn_Form form;
        form.se_Room1->setText(QStringLiteral("9"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        whenPickerOpens([](TRoomList_Form *picker) {
            clickRow(picker, 5);
            clickRow(picker, 0, Qt::ControlModifier);
            // The grid-ordered result is 1101, 1201, 2202; the box takes its last entry, 2202, not
            // the last clicked room, 1201.
            clickRow(picker, 3, Qt::ControlModifier);
            QTest::mouseClick(picker->Confirm_Bt, Qt::LeftButton);
        });
        QTest::keyClick(form.se_Room1, Qt::Key_F2);
        QCOMPARE(form.se_Room1->text(), QStringLiteral("2202"));

        // Cancelled, or nothing selected: the box is unchanged.
        whenPickerOpens([](TRoomList_Form *picker) { picker->reject(); });
        QTest::mouseClick(form.RoomList_Bt, Qt::LeftButton);
        QCOMPARE(form.se_Room1->text(), QStringLiteral("2202"));
        whenPickerOpens([](TRoomList_Form *picker) { QTest::mouseClick(picker->Confirm_Bt, Qt::LeftButton); });
        QTest::mouseClick(form.RoomList_Bt, Qt::LeftButton);
        QCOMPARE(form.se_Room1->text(), QStringLiteral("2202"));
        QVERIFY(prompts.asked.isEmpty());
    }
};

int main(int argc, char **argv)
{
    TarvaneApplication app(argc, argv);
    TestRoomList test;
    // Widgets need the application object, so it is built before qExec runs the private slots in
    // turn.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_roomlist.moc"
