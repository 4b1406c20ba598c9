/*
 * Tests the room setup in two layers: the Rooms helpers that format and check input and store
 * rows, and the TRoomInfo_Form window, which is driven through its widgets and model. Each test
 * builds its own HotelFixture database through openHotel, and uses a ScriptedPrompts object that
 * records every message box and answers it when told to. init and cleanup reset both, and the
 * global RoomsChanged flag, so no test sees another's state. Form tests follow one sequence: type
 * building and floor, list the free numbers, double-click one to begin a room, fill the
 * door-plate, then press Ok. The store rules run on embedded SQLite and, when a server is
 * configured, on PostgreSQL, with SecondDesk writing through a separate connection.
 */
#include "setup/rooms/RoomInfo_Form.h"
#include "setup/rooms/RoomSetup.h"
#include "store/AppState.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/BitmapIcon.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {
// Expected messages are written as UTF-8 literals, so they are converted here to compare equal to
// the QStrings the code produces.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds zero-padded captions from `from` to `to`, inclusive, in the same form the list widget
// shows free numbers. For example (11, 99) gives "11" through "99", 89 entries. It gives an empty
// list when from > to.
QStringList twoDigitList(int from, int to)
{
    QStringList list;
    for (int n = from; n <= to; ++n)
        list << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return list;
}

// Returns the item texts in list order, so a comparison also checks the order.
QStringList captions(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// Runs the query with bound values and returns the first column of every row as text. NULL becomes
// "<null>", so a NULL can be told apart from an empty string.
QStringList column(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query = Sql::exec(db, sql, values);
    QStringList texts;
    while (query.next())
        texts << (query.value(0).isNull() ? QStringLiteral("<null>") : query.value(0).toString());
    return texts;
}

// A second desk on the same hotel database.
class SecondDesk {
public:
    // For PostgreSQL it copies the fixture's connection settings. For SQLite it opens the
    // fixture's database file, so both connections see the same rows. The connection name is
    // fixed, so only one instance may live at a time. If it cannot connect, qFatal ends the whole
    // run.
    explicit SecondDesk(HotelFixture &fixture)
    {
        if (fixture.isPostgres()) {
            m_db = QSqlDatabase::cloneDatabase(fixture.db(), QStringLiteral("second-desk"));
        } else {
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("second-desk"));
            m_db.setDatabaseName(fixture.databaseFile());
        }
        if (!m_db.open())
            qFatal("second desk cannot connect");
    }
    // m_db is emptied before removeDatabase, because Qt warns when a handle to the connection is
    // still alive at removal.
    ~SecondDesk()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("second-desk"));
    }
    QSqlDatabase db() const { return m_db; }

private:
    QSqlDatabase m_db;
};
} // namespace

class TestRooms : public QObject {
    Q_OBJECT

private:
    // The database under test. openHotel replaces it and cleanup destroys it.
    std::unique_ptr<HotelFixture> m_hotel;
    // Records message boxes. Tests queue answerOk before an action expected to prompt, then read
    // asked, texts() or last().
    std::unique_ptr<ScriptedPrompts> m_prompts;

    // postgres=true selects the server dialect and false selects the embedded file.
    void openHotel(bool postgres)
    {
        m_hotel = std::make_unique<HotelFixture>(postgres);
        QVERIFY(m_hotel->isOpen());
    }

    // The form is shown so that focus checks, visualRect geometry and mouse clicks work on a real,
    // laid-out window.
    std::unique_ptr<TRoomInfo_Form> makeForm()
    {
        auto form = std::make_unique<TRoomInfo_Form>();
        form->show();
        return form;
    }

    // Sets the texts directly without keystrokes. listsFreeNumbersWithPicture shows that such
    // changes alone switch GenRoomNumber_Bt on and off.
    static void typeFloor(TRoomInfo_Form *form, const QString &building, const QString &floor)
    {
        form->Building_Edit->setText(building);
        form->Floor_Edit->setText(floor);
    }

    // Lists the floor and double-clicks the free number given.
    static void createRoom(TRoomInfo_Form *form, const QString &building, const QString &floor, const QString &number)
    {
        typeFloor(form, building, floor);
        // Lists the free numbers of that floor. The number must then be passed as its two-digit
        // caption, for example "15".
        QTest::mouseClick(form->GenRoomNumber_Bt, Qt::LeftButton);
        const QList<QListWidgetItem *> found = form->RoomInfo_LV->findItems(number, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        form->RoomInfo_LV->setCurrentItem(found.first());
        // The handler is called directly, after making the wanted item current, since it acts on
        // the current item.
        form->RoomInfo_LVDblClick();
    }

    // Writes through the model the way a cell editor would. setData must report success, so this
    // also checks that the row accepts a door-plate.
    static void typeDoorPlate(TRoomInfo_Form *form, int row, const QString &roomStr)
    {
        QAbstractItemModel *model = form->RoomInfo_ado;
        QVERIFY(model->setData(model->index(row, form->column("RoomStr")), roomStr));
    }

    // Looks up a row by SystemRoomStr so the test does not depend on the form's row order. Returns
    // -1 when no row matches.
    int rowOf(TRoomInfo_Form *form, const QString &systemRoomStr) const
    {
        for (int r = 0; r < form->RoomInfo_ado->rowCount(); ++r)
            if (form->RoomInfo_ado->index(r, form->column("SystemRoomStr")).data().toString() == systemRoomStr)
                return r;
        return -1;
    }

    void runStoreRules(bool postgres)
    {
        openHotel(postgres);
        const QSqlDatabase db = m_hotel->db();
        // newRoom("1", "3", 15) derives SystemRoomStr "010315" and Room 1315, as
        // derivedIdentifiers also checks.
        const Rooms::NewRoom room = Rooms::newRoom(QStringLiteral("1"), QStringLiteral("3"), 15);
        // An empty returned QString means the row was accepted. The apostrophe in "8'01" makes
        // sure the door-plate reaches the database as a value and is not spliced into SQL.
        QCOMPARE(Rooms::storeNew(db, room, QStringLiteral("8'01"), u8("标准间")), QString());
        // The || operator concatenates on both SQLite and PostgreSQL, so one query serves both
        // dialects.
        QCOMPARE(column(db,
                     QStringLiteral("SELECT RoomStr || '/' || SystemRoomStr || '/' || Room || '/' || "
                                    "RoomTypeStr FROM RoomInfo")),
            QStringList { u8("8'01/010315/1315/标准间") });

        // Empty door-plate, repeated door-plate: nothing stored.
        const Rooms::NewRoom other = Rooms::newRoom(QStringLiteral("1"), QStringLiteral("3"), 16);
        // The empty door-plate is refused before any duplicate check, and the duplicate is then
        // refused with the plate named in the message.
        QCOMPARE(Rooms::storeNew(db, other, QString(), QString()), u8("实际门牌号码不能空！"));
        QCOMPARE(Rooms::storeNew(db, other, QStringLiteral("8'01"), QString()), u8("实际门牌号码8'01不能重复！"));
        QCOMPARE(m_hotel->count(QStringLiteral("RoomInfo")), 1);

        // Another desk stores the same door-plate, then the same place, after this desk listed the floor.
        {
            // The inner scope destroys the second connection before this desk stores again. Its
            // insert takes building 1, floor 3, number 16, the same place `other` was built for.
            SecondDesk desk(*m_hotel);
            Sql::exec(desk.db(),
                QStringLiteral("INSERT INTO RoomInfo (Room, RoomStr, SystemRoomStr, Buiding, Floor, RoomNumber) "
                               "VALUES (1316, '316', '010316', 1, 3, 16)"));
        }
        // The door-plate written by the other desk counts as a repeat even though `other` was
        // built before that insert.
        QCOMPARE(Rooms::storeNew(db, other, QStringLiteral("316"), QString()), u8("实际门牌号码316不能重复！"));
        // A fresh door-plate on the place the other desk took is still refused, and the test
        // expects the same text as for an empty door-plate. The row count stays at 2.
        QCOMPARE(Rooms::storeNew(db, other, QStringLiteral("999"), QString()), u8("实际门牌号码不能空！"));
        QCOMPARE(m_hotel->count(QStringLiteral("RoomInfo")), 2);

        // Editing keeps the room's own door-plate free for itself, not another's.
        const qint64 recId
            = column(db, QStringLiteral("SELECT RecID FROM RoomInfo WHERE RoomStr = '316'")).value(0).toLongLong();
        // Editing a row with its own door-plate is accepted, and the type is updated at the same
        // time.
        QCOMPARE(Rooms::storeEdited(db, recId, QStringLiteral("316"), u8("套房")), QString());
        // Taking another row's door-plate is refused. The next check shows that the type stored by
        // the earlier accepted edit is kept.
        QCOMPARE(Rooms::storeEdited(db, recId, QStringLiteral("8'01"), QString()), u8("实际门牌号码8'01不能重复！"));
        QCOMPARE(column(db, QStringLiteral("SELECT RoomTypeStr FROM RoomInfo WHERE RecID = ?"), { recId }),
            QStringList { u8("套房") });
    }

private Q_SLOTS:
    // RoomsChanged is set by the form when rooms are stored or deleted. It is cleared here so each
    // test sees only its own changes.
    void init()
    {
        m_prompts = std::make_unique<ScriptedPrompts>();
        RoomsChanged = false;
    }
    void cleanup()
    {
        m_hotel.reset();
        m_prompts.reset();
        RoomsChanged = false;
    }

    // One digit is padded and two digits are kept, even with a leading zero. Zero and negatives
    // give the zero message. Letters, an empty text, a plus sign or a leading blank give the
    // digits message, so "-1" and "+1" fall in different cases.
    void twoDigitForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString zero = u8("楼号或楼层不能为0。");
        const QString digits = u8("请输入数字。");
        QTest::newRow("one digit") << "3"
                                   << "03"
                                   << "";
        QTest::newRow("two digits") << "12"
                                    << "12"
                                    << "";
        QTest::newRow("leading zero kept") << "01"
                                           << "01"
                                           << "";
        QTest::newRow("zero") << "0"
                              << "" << zero;
        QTest::newRow("double zero") << "00"
                                     << "" << zero;
        QTest::newRow("negative") << "-1"
                                  << "" << zero;
        QTest::newRow("letter") << "a"
                                << "" << digits;
        QTest::newRow("empty") << ""
                               << "" << digits;
        QTest::newRow("plus sign") << "+1"
                                   << "" << digits;
        QTest::newRow("leading blank") << " 1"
                                       << "" << digits;
    }
    void twoDigitForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // In every row exactly one of value and message is non-empty.
        const Rooms::TwoDigits result = Rooms::FormatStrTo2Digits(typed);
        QCOMPARE(result.value, value);
        QCOMPARE(result.message, message);
    }

    void derivedIdentifiers_data()
    {
        QTest::addColumn<QString>("building");
        QTest::addColumn<QString>("floor");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("systemRoomStr");
        QTest::addColumn<int>("room");
        // Room joins the typed building and floor text unpadded and adds the two-digit number,
        // while SystemRoomStr pads each part. So "01"/"03"/15 gives 10315, and both 1/12/5 and
        // 11/2/5 give Room 11205, while their SystemRoomStr values 011205 and 110205 stay
        // distinct.
        QTest::newRow("1/3/15") << "1"
                                << "3" << 15 << "010315" << 1315;
        QTest::newRow("01/03/15") << "01"
                                  << "03" << 15 << "010315" << 10315;
        QTest::newRow("1/12/5") << "1"
                                << "12" << 5 << "011205" << 11205;
        QTest::newRow("11/2/5") << "11"
                                << "2" << 5 << "110205" << 11205;
    }
    void derivedIdentifiers()
    {
        QFETCH(QString, building);
        QFETCH(QString, floor);
        QFETCH(int, number);
        const Rooms::NewRoom room = Rooms::newRoom(building, floor, number);
        QTEST(room.systemRoomStr, "systemRoomStr");
        QTEST(room.room, "room");
        // Building and floor are stored as integers, so a typed "01" becomes 1.
        QCOMPARE(room.building, building.toInt());
        QCOMPARE(room.floor, floor.toInt());
        QCOMPARE(room.roomNumber, number);
    }

    void freeNumbersOfOneFloor()
    {
        // Numbers run from 1 to 99. Numbers 1–10 are taken on building 1, floor 3.
        openHotel(false);
        for (int n = 1; n <= 10; ++n)
            m_hotel->addRoom(QStringLiteral("3%1").arg(n, 2, 10, QLatin1Char('0')), 1, 3, n);
        // Number 11 is taken only on another building and on another floor, so it must still count
        // as free on building 1, floor 3. That leaves 11..99 free.
        m_hotel->addRoom(QStringLiteral("B-311"), 2, 3, 11); // another building
        m_hotel->addRoom(QStringLiteral("411"), 1, 4, 11); // another floor
        QList<int> expected;
        for (int n = 11; n <= 99; ++n)
            expected << n;
        QCOMPARE(Rooms::freeRoomNumbers(m_hotel->db(), 1, 3), expected);

        for (int n = 1; n <= 99; ++n)
            m_hotel->addRoom(QStringLiteral("5-%1").arg(n), 1, 5, n);
        // A floor with all 99 numbers taken gives an empty list.
        QVERIFY(Rooms::freeRoomNumbers(m_hotel->db(), 1, 5).isEmpty());
    }

    void storeRulesEmbedded() { runStoreRules(false); }
    void storeRulesServer()
    {
        // The server variant is skipped rather than failed when no PostgreSQL server is
        // configured.
        if (!HotelFixture::postgresConfigured())
            QSKIP("no PostgreSQL server configured");
        runStoreRules(true);
    }

    void listsFreeNumbersWithPicture()
    {
        openHotel(false);
        // The form takes its list icon from this bitmap under the program folder. The test writes
        // a 16x16 white image with one red pixel there, creating the folder first.
        const QString picture = m_hotel->env().programFile(QStringLiteral("pic/build/Normal.bmp"));
        QDir().mkpath(QFileInfo(picture).absolutePath());
        QImage bitmap(16, 16, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        bitmap.setPixel(5, 5, qRgb(200, 0, 0));
        QVERIFY(bitmap.save(picture, "BMP"));
        for (int n = 1; n <= 10; ++n)
            m_hotel->addRoom(QStringLiteral("3%1").arg(n, 2, 10, QLatin1Char('0')), 1, 3, n);

        auto form = makeForm();
        QCOMPARE(form->windowTitle(), u8("房间设置"));
        // The list button stays off until both building and floor are filled.
        QVERIFY(!form->GenRoomNumber_Bt->isEnabled());
        form->Building_Edit->setText(QStringLiteral("1"));
        QVERIFY(!form->GenRoomNumber_Bt->isEnabled());
        form->Floor_Edit->setText(QStringLiteral("3"));
        QVERIFY(form->GenRoomNumber_Bt->isEnabled());
        QTest::mouseClick(form->GenRoomNumber_Bt, Qt::LeftButton);
        QCOMPARE(captions(form->RoomInfo_LV), twoDigitList(11, 99));
        // The button is off again right after the list is filled.
        QVERIFY(!form->GenRoomNumber_Bt->isEnabled());
        // The expected icon goes through the same BitmapFileToIcon call at 32x32, so any scaling
        // is the same on both sides.
        const QImage expected = BitmapFileToIcon(picture).pixmap(32, 32).toImage();
        QVERIFY(!expected.isNull());
        QCOMPARE(form->RoomInfo_LV->item(0)->icon().pixmap(32, 32).toImage(), expected);
        QVERIFY(m_prompts->asked.isEmpty());
    }

    void withoutPictureTheWindowIconIsShown()
    {
        openHotel(false);
        auto form = makeForm();
        // With no bitmap file, roomPicture is the window icon itself. Equal cache keys show it is
        // the same pixmap, not a copy.
        QCOMPARE(form->roomPicture().cacheKey(), form->windowIcon().cacheKey());
        typeFloor(form.get(), QStringLiteral("2"), QStringLiteral("1"));
        form->GenRoomNumber();
        // Building 2, floor 1 has no rooms, so all 99 numbers are listed.
        QCOMPARE(form->RoomInfo_LV->count(), 99);
    }

    void badBuildingOrFloorLeavesTheList_data()
    {
        // Bad text in either field gives the same messages that FormatStrTo2Digits returns.
        QTest::addColumn<QString>("building");
        QTest::addColumn<QString>("floor");
        QTest::addColumn<QString>("message");
        QTest::newRow("floor 0") << "1"
                                 << "0" << u8("楼号或楼层不能为0。");
        QTest::newRow("building -1") << "-1"
                                     << "3" << u8("楼号或楼层不能为0。");
        QTest::newRow("floor letter") << "1"
                                      << "a" << u8("请输入数字。");
        QTest::newRow("building +1") << "+1"
                                     << "3" << u8("请输入数字。");
        QTest::newRow("floor blank") << "1"
                                     << " 3" << u8("请输入数字。");
    }
    void badBuildingOrFloorLeavesTheList()
    {
        QFETCH(QString, building);
        QFETCH(QString, floor);
        QFETCH(QString, message);
        openHotel(false);
        auto form = makeForm();
        // The list is first filled from valid input, 99 entries for 1/1, so the test can show that
        // bad input leaves it unchanged.
        typeFloor(form.get(), QStringLiteral("1"), QStringLiteral("1"));
        form->GenRoomNumber();
        QCOMPARE(form->RoomInfo_LV->count(), 99);

        typeFloor(form.get(), building, floor);
        form->Floor_Edit->setFocus();
        // One OK answer is queued for each prompt the next call is expected to raise.
        m_prompts->answerOk();
        form->GenRoomNumber();
        QCOMPARE(m_prompts->texts(), QStringList { message });
        QCOMPARE(form->RoomInfo_LV->count(), 99);
        // After the refusal, focus moves to Building_Edit even though Floor_Edit held it.
        QCOMPARE(form->focusWidget(), form->Building_Edit);

        // A double-click checks the texts again and makes no room.
        form->RoomInfo_LV->setCurrentRow(0);
        m_prompts->answerOk();
        form->RoomInfo_LVDblClick();
        QCOMPARE(m_prompts->texts(), QStringList({ message, message }));
        QCOMPARE(form->RoomInfo_ado->rowCount(), 0);
        QVERIFY(!form->Ok_Bt->isEnabled());
    }

    void newRoomIsStoredAndTheBoardTold_data()
    {
        QTest::addColumn<QString>("building");
        QTest::addColumn<QString>("floor");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("postgres");
        // Typing "01"/"03" keeps SystemRoomStr 010315 but changes Room to 10315. The server row
        // runs only when PostgreSQL is configured.
        QTest::newRow("typed 1/3") << QStringLiteral("1") << QStringLiteral("3") << 1315 << false;
        QTest::newRow("typed 01/03") << QStringLiteral("01") << QStringLiteral("03") << 10315 << false;
        QTest::newRow("server") << QStringLiteral("1") << QStringLiteral("3") << 1315 << true;
    }
    void newRoomIsStoredAndTheBoardTold()
    {
        QFETCH(QString, building);
        QFETCH(QString, floor);
        QFETCH(int, room);
        QFETCH(bool, postgres);
        if (postgres && !HotelFixture::postgresConfigured())
            QSKIP("no PostgreSQL server configured");
        openHotel(postgres);
        // Two room types are inserted so the type column has real titles to choose from.
        Sql::exec(m_hotel->db(), QStringLiteral("INSERT INTO RoomType (Title) VALUES (?), (?)"),
            { u8("标准间"), u8("套房") });
        auto form = makeForm();

        // Nothing selected: a double-click makes nothing.
        typeFloor(form.get(), building, floor);
        form->GenRoomNumber();
        // With the list filled but nothing selected, a double-click adds no row.
        form->RoomInfo_LV->clearSelection();
        form->RoomInfo_LVDblClick();
        QCOMPARE(form->RoomInfo_ado->rowCount(), 0);

        createRoom(form.get(), building, floor, QStringLiteral("15"));
        // While a new room is pending, only Ok is offered. The list and the floor fields are
        // locked, number 15 leaves the list, and RoomStr can be edited while SystemRoomStr cannot.
        QVERIFY(form->isNewRoomPending());
        QVERIFY(form->Ok_Bt->isEnabled());
        QVERIFY(!form->RoomInfo_LV->isEnabled());
        QVERIFY(!form->Building_Edit->isEnabled());
        QVERIFY(!form->Floor_Edit->isEnabled());
        QVERIFY(!form->Delete_Bt->isEnabled());
        QVERIFY(form->RoomInfo_LV->findItems(QStringLiteral("15"), Qt::MatchExactly).isEmpty());
        const QModelIndex roomStr = form->RoomInfo_ado->index(0, form->column("RoomStr"));
        QVERIFY(form->RoomInfo_ado->flags(roomStr) & Qt::ItemIsEditable);
        QVERIFY(!(form->RoomInfo_ado->flags(form->RoomInfo_ado->index(0, form->column("SystemRoomStr")))
            & Qt::ItemIsEditable));
        typeDoorPlate(form.get(), 0, QStringLiteral("315"));
        form->RoomInfo_ado->setData(form->RoomInfo_ado->index(0, form->column("RoomTypeStr")), u8("套房"));
        QTest::mouseClick(form->Ok_Bt, Qt::LeftButton);

        QVERIFY(m_prompts->asked.isEmpty());
        QVERIFY(RoomsChanged);
        // Checks every derived column of the stored row in one string. Only the Room value differs
        // between the typed variants.
        QCOMPARE(column(m_hotel->db(),
                     QStringLiteral("SELECT SystemRoomStr || '/' || Buiding || '/' || Floor || '/' "
                                    "|| RoomNumber || '/' || Room || '/' || RoomTypeStr "
                                    "FROM RoomInfo WHERE RoomStr = '315'")),
            QStringList { QStringLiteral("010315/1/3/15/%1/").arg(room) + u8("套房") });
        // After storing, the controls unlock and the list holds 98 entries, which is 99 minus the
        // stored 15.
        QVERIFY(!form->Ok_Bt->isEnabled());
        QVERIFY(form->RoomInfo_LV->isEnabled());
        QVERIFY(form->Building_Edit->isEnabled());
        QCOMPARE(form->RoomInfo_LV->count(), 98);
        QVERIFY(form->RoomInfo_LV->findItems(QStringLiteral("15"), Qt::MatchExactly).isEmpty());
        // Stored rows keep their door-plate until a new room is begun.
        QVERIFY(
            !(form->RoomInfo_ado->flags(form->RoomInfo_ado->index(0, form->column("RoomStr"))) & Qt::ItemIsEditable));
    }

    void emptyDoorPlateIsToldOnce()
    {
        openHotel(false);
        auto form = makeForm();
        // Ok is pressed with the door-plate left empty. There is one prompt and nothing is stored.
        // The pending row is dropped, number 15 returns so the list is 1..99 again, and
        // RoomsChanged stays false.
        createRoom(form.get(), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("15"));
        m_prompts->answerOk();
        QTest::mouseClick(form->Ok_Bt, Qt::LeftButton);
        QCOMPARE(m_prompts->texts(), QStringList { u8("实际门牌号码不能空！") });
        QCOMPARE(m_hotel->count(QStringLiteral("RoomInfo")), 0);
        QCOMPARE(form->RoomInfo_ado->rowCount(), 0);
        QCOMPARE(captions(form->RoomInfo_LV), twoDigitList(1, 99));
        QVERIFY(!form->Ok_Bt->isEnabled());
        QVERIFY(form->RoomInfo_LV->isEnabled());
        QVERIFY(!RoomsChanged);
    }

    void repeatedDoorPlateDropsTheNewRoom()
    {
        openHotel(false);
        // This existing room sits at row 0, so the pending new room is row 1.
        m_hotel->addRoom(QStringLiteral("8'01"), 1, 3, 1);
        auto form = makeForm();
        createRoom(form.get(), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("15"));
        typeDoorPlate(form.get(), 1, QStringLiteral("8'01"));
        // While the new room waits, the other rooms are not edited.
        QVERIFY(!(
            form->RoomInfo_ado->flags(form->RoomInfo_ado->index(0, form->column("RoomTypeStr"))) & Qt::ItemIsEditable));
        m_prompts->answerOk();
        form->Ok_BtClick();
        // After the repeat is refused, the new row is dropped, 15 returns to the list and nothing
        // is pending. Only the earlier room remains, in the database and in the model.
        QCOMPARE(m_prompts->texts(), QStringList { u8("实际门牌号码8'01不能重复！") });
        QCOMPARE(m_hotel->count(QStringLiteral("RoomInfo")), 1);
        QCOMPARE(form->RoomInfo_ado->rowCount(), 1);
        QVERIFY(!form->RoomInfo_LV->findItems(QStringLiteral("15"), Qt::MatchExactly).isEmpty());
        QVERIFY(!form->isNewRoomPending());
        QVERIFY(!RoomsChanged);
    }

    void editedDoorPlateRepeatedRevertsTheRoom()
    {
        openHotel(false);
        m_hotel->addRoom(QStringLiteral("101"), 1, 1, 1);
        m_hotel->addRoom(QStringLiteral("102"), 1, 1, 2);
        auto form = makeForm();
        // Row 010102 holds door-plate 102. It is given 101, which room 010101 already has.
        const int row = rowOf(form.get(), QStringLiteral("010102"));
        typeDoorPlate(form.get(), row, QStringLiteral("101"));
        QVERIFY(form->isEditPending());
        QVERIFY(form->Ok_Bt->isEnabled());
        QVERIFY(!form->Delete_Bt->isEnabled());
        m_prompts->answerOk();
        form->Ok_BtClick();
        // Ok refuses the repeat. The cell goes back to "102" and the database keeps both plates.
        QCOMPARE(m_prompts->texts(), QStringList { u8("实际门牌号码101不能重复！") });
        QCOMPARE(form->RoomInfo_ado->rowCount(), 2);
        QCOMPARE(form->RoomInfo_ado->index(row, form->column("RoomStr")).data().toString(), QStringLiteral("102"));
        QCOMPARE(column(m_hotel->db(), QStringLiteral("SELECT RoomStr FROM RoomInfo ORDER BY RoomNumber")),
            QStringList({ QStringLiteral("101"), QStringLiteral("102") }));
        QVERIFY(!form->Ok_Bt->isEnabled());

        // Moving to another row stores an edit; a refusal comes in the standard error box.
        const QModelIndex edited = form->RoomInfo_ado->index(row, form->column("RoomStr"));
        // There are two rows, so 1 - row is always the other one.
        const QModelIndex other = form->RoomInfo_ado->index(1 - row, form->column("RoomStr"));
        form->RoomInfo_Dbg->setCurrentIndex(edited);
        typeDoorPlate(form.get(), row, QStringLiteral("101"));
        m_prompts->answerOk();
        // Moving the current index commits the pending edit. The refusal comes as a Critical box,
        // and the cell is reverted.
        form->RoomInfo_Dbg->setCurrentIndex(other);
        QCOMPARE(m_prompts->last().text, u8("实际门牌号码101不能重复！"));
        QCOMPARE(m_prompts->last().icon, QMessageBox::Critical);
        QCOMPARE(edited.data().toString(), QStringLiteral("102"));
        QVERIFY(!RoomsChanged);

        form->RoomInfo_Dbg->setCurrentIndex(edited);
        typeDoorPlate(form.get(), row, QStringLiteral("1-02"));
        form->RoomInfo_Dbg->setCurrentIndex(other);
        // The second prompt is the refusal above. The accepted edit adds none.
        QCOMPARE(m_prompts->asked.size(), 2);
        QCOMPARE(column(m_hotel->db(), QStringLiteral("SELECT RoomStr FROM RoomInfo ORDER BY RoomNumber")),
            QStringList({ QStringLiteral("101"), QStringLiteral("1-02") }));
        QVERIFY(RoomsChanged);
        // Once a row is stored, door-plates are no longer edited in place.
        QVERIFY(
            !(form->RoomInfo_ado->flags(form->RoomInfo_ado->index(0, form->column("RoomStr"))) & Qt::ItemIsEditable));
    }

    // The button is offered while the clerk is still typing in the cell, and
    // its click stores what was typed.
    void typingInACellOffersTheButton()
    {
        openHotel(false);
        m_hotel->addRoom(QStringLiteral("101"), 1, 1, 1);
        auto form = makeForm();
        // The window must be active so that edit() opens an editor that can receive keystrokes.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        const QModelIndex cell = form->RoomInfo_ado->index(0, form->column("RoomStr"));
        form->RoomInfo_Dbg->setCurrentIndex(cell);
        form->RoomInfo_Dbg->edit(cell);
        // While editing, indexWidget returns the open editor, expected to be a QLineEdit.
        auto *editor = qobject_cast<QLineEdit *>(form->RoomInfo_Dbg->indexWidget(cell));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("A101"));
        // Ok is already enabled while the editor is still open. Its click stores the typed text,
        // not the old value.
        QVERIFY(form->Ok_Bt->isEnabled());
        QVERIFY(!form->Delete_Bt->isEnabled());
        QTest::mouseClick(form->Ok_Bt, Qt::LeftButton);
        QVERIFY(m_prompts->asked.isEmpty());
        QCOMPARE(column(m_hotel->db(), QStringLiteral("SELECT RoomStr FROM RoomInfo")), QStringList { u8("A101") });
        QVERIFY(RoomsChanged);
        QVERIFY(!form->Ok_Bt->isEnabled());
    }

    void deleteRemovesTheCurrentRoomAndTellsTheBoard()
    {
        openHotel(false);
        // 201 is added first, yet row 0 holds 101, since 201 is what remains after row 0 is
        // deleted.
        m_hotel->addRoom(QStringLiteral("201"), 2, 1, 1);
        m_hotel->addRoom(QStringLiteral("101"), 1, 1, 1);
        auto form = makeForm();
        // Delete stays off until a grid cell is clicked. It then deletes without asking for
        // confirmation.
        QVERIFY(!form->Delete_Bt->isEnabled());
        const QModelIndex cell = form->RoomInfo_ado->index(0, form->column("RoomStr"));
        QTest::mouseClick(
            form->RoomInfo_Dbg->viewport(), Qt::LeftButton, {}, form->RoomInfo_Dbg->visualRect(cell).center());
        QVERIFY(form->Delete_Bt->isEnabled());
        QTest::mouseClick(form->Delete_Bt, Qt::LeftButton);
        QVERIFY(m_prompts->asked.isEmpty());
        QCOMPARE(column(m_hotel->db(), QStringLiteral("SELECT RoomStr FROM RoomInfo")), QStringList { "201" });
        QCOMPARE(form->RoomInfo_ado->rowCount(), 1);
        QVERIFY(RoomsChanged);
    }

    void closingAbandonsTheNewRoom()
    {
        openHotel(false);
        {
            auto form = makeForm();
            createRoom(form.get(), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("15"));
            typeDoorPlate(form.get(), 0, QStringLiteral("315"));
            // Rejecting with a new room pending abandons it. The form is destroyed at the end of
            // the scope, nothing is stored and RoomsChanged stays false.
            form->reject();
        }
        QCOMPARE(m_hotel->count(QStringLiteral("RoomInfo")), 0);
        QVERIFY(!RoomsChanged);
    }
};

QTEST_MAIN(TestRooms)
#include "tst_rooms.moc"
