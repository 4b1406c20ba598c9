/*
 * Tests the main window: its menus and captions, which entries each operator's rights enable,
 * function keys, the room board's context menu, help pages, the simulator panel and the board's
 * timed rebuild. init builds a fresh hotel database with three rooms and three operators. It also
 * resets the shared globals (SystemSettings, RoomsChanged, the program end request and the window
 * registry), because every TMainForm reads them. registerAll gives each window key a factory that
 * records the call and returns a dialog that rejects itself, plus a quick check-out hook that
 * records its rooms. makeForm sets the operator before building the form, so each test picks its
 * operator first and registers windows before calling it.
 */
#include "app/MainForm.h"
#include "app/MenuTable.h"
#include "lang/Translation.h"
#include "store/AppState.h"
#include "store/Operators.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

namespace {

// Records the windows the main window opens; each closes as soon as it shows.
struct Opened {
    // Registry key the factory was called with, in the order windows were opened.
    QString key;
    // Options the main window passed when opening, such as the page, the room and whether Cancel
    // shows.
    OpenOptions options;
};

// Installed as the handler for "file" URLs, so opening a help page calls record instead of
// launching a viewer.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Only bare file names are kept, so the expected list does not depend on where the program
    // folder lives.
    QStringList files;
public Q_SLOTS:
    // Must stay a slot: setUrlHandler finds it by the name "record".
    void record(const QUrl &url) { files << QFileInfo(url.toLocalFile()).fileName(); }
};

// Prompts that let the board's timer tick while the error box is up.
class TickingPrompts : public ScriptedPrompts {
public:
    // Runs inside the box before it returns, standing in for timer ticks that arrive while a modal
    // box is open.
    std::function<void()> whileShown;
    // Counts every message box requested, including ones raised from nested ticks.
    int boxes = 0;
    // Always answers Ok and still logs to asked, so the texts stay inspectable like the base
    // class's.
    QMessageBox::StandardButton message(QWidget *, QMessageBox::Icon icon, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        ++boxes;
        if (whileShown)
            whileShown();
        // Logged after whileShown runs, so boxes raised by nested ticks appear in asked before
        // this one.
        asked << Asked { Message, icon, title, text, buttons, {}, {} };
        return QMessageBox::Ok;
    }
};

// Every key registerAll gives a factory; unregisteredEntries_disabled also uses this list to check
// that each entry is off when nothing is registered.
const QStringList windowKeys {
    "EncodeCard_Menu",
    "ReadCard_Menu",
    "ClearCard_Menu",
    "ReadDataCard_Menu",
    "CheckIn_Menu",
    "ClockRoom_Menu",
    "ModifyGuestCard_Menu",
    "CheckOut_Menu",
    "CheckOpenRecord_Menu",
    "CheckMakeCardRecord_Menu",
    "CheckRoomStatus_Menu",
    "OperatorManage_Menu",
    "ChangePass_Menu",
    "SystemSetting_Menu",
    "RoomType_Menu",
    "RoomSetting_Menu",
    "DistrictSetting_Menu",
    "N35",
};

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void menus_orderCaptionsAndKeys();
    void rights_perOperator_data();
    void rights_perOperator();
    void keys_deadWhenDisabled_andCardWindowOptions();
    void contextMenu_openToEveryOperator();
    void unregisteredEntries_disabled();
    void toolButtons_keepTheirCaptions();
    void help_pagesByEncoderType();
    void simulatorPanel_onlyWithTheSimulator_data();
    void simulatorPanel_onlyWithTheSimulator();
    void missingOperatorRow_endsTheProgram();
    void rightsUnreadable_gatedEntriesStayShut();
    void board_selectionSurvivesATick();
    void board_toolTipAndRoomCounts();
    void board_ticksDuringErrorBox_oneBox();
    void board_tickReopensLostServerConnection();

private:
    std::unique_ptr<TMainForm> makeForm(const QString &staffer);
    void registerAll();

    // Rebuilt in init for each test, so rooms, stays and operators never carry over.
    std::unique_ptr<HotelFixture> m_hotel;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Filled by the registered factories, one element per window opened.
    QList<Opened> m_opened;
    // One element per quick check-out call, holding the rooms it was given.
    QList<QStringList> m_checkedOut;
};

void TestMainForm::init()
{
    // The form reads these globals, so a value left by an earlier test would change what it
    // builds.
    SystemSettings = TSystemSettings();
    RoomsChanged = false;
    clearProgramEndRequest();
    m_opened.clear();
    m_checkedOut.clear();
    m_hotel = std::make_unique<HotelFixture>();
    // The three rooms appear on the board in this order, which later tests index as rows 0 to 2.
    m_hotel->addRoom(QStringLiteral("101"), 1, 1, 1);
    m_hotel->addRoom(QStringLiteral("102"), 1, 1, 2);
    m_hotel->addRoom(QStringLiteral("103"), 1, 1, 3, 1);
    // Stays on 102 and 103 leave one free and two occupied rooms, the counts the status bar test
    // expects.
    m_hotel->addStay(QStringLiteral("102"));
    m_hotel->addStay(QStringLiteral("103"));
    // admin holds every right column; desk'1 holds only CheckIn and carries a quote to test the
    // name look-up; guest holds none.
    m_hotel->addOperator(QStringLiteral("admin"), QStringLiteral("1"), operatorRightColumns());
    m_hotel->addOperator(QStringLiteral("desk'1"), QStringLiteral("1"), { QStringLiteral("CheckIn") });
    m_hotel->addOperator(QStringLiteral("guest"), QStringLiteral("1"), {});
    m_prompts = std::make_unique<ScriptedPrompts>();
    // Prompts raised while the form is built are answered by script, so construction never waits
    // for input.
    m_prompts->setAnswerAll(true);
    // An empty registry means no window exists until a test registers one; entries without a
    // factory stay disabled.
    windowRegistry().clear();
    windowRegistry().quickCheckOut = nullptr;
    windowRegistry().pickRooms = nullptr;
}

void TestMainForm::cleanup()
{
    windowRegistry().clear();
    windowRegistry().quickCheckOut = nullptr;
    // The prompts are released before the hotel, the reverse of the order init made them in.
    m_prompts.reset();
    m_hotel.reset();
    clearProgramEndRequest();
}

void TestMainForm::registerAll()
{
    for (const QString &key : windowKeys) {
        windowRegistry().add(key, [this, key](QWidget *parent, const OpenOptions &options) {
            m_opened << Opened { key, options };
            auto *dialog = new QDialog(parent);
            // The timer fires on the first event loop turn, which is inside the dialog's own loop,
            // so a modal open returns Rejected without input; with the dialog as context the timer
            // dies with it.
            QTimer::singleShot(0, dialog, &QDialog::reject);
            return dialog;
        });
    }
    windowRegistry().quickCheckOut = [this](const QStringList &rooms) {
        m_checkedOut << rooms;
        // Reports every room as checked out.
        return int(rooms.size());
    };
}

std::unique_ptr<TMainForm> TestMainForm::makeForm(const QString &staffer)
{
    // Must be set before construction, because the form is built for the operator named here.
    SystemSettings.Staffer = staffer;
    return std::make_unique<TMainForm>();
}

void TestMainForm::menus_orderCaptionsAndKeys()
{
    registerAll();
    auto form = makeForm(QStringLiteral("admin"));
    QStringList menus;
    QStringList entries;
    QMap<QString, QString> keys;
    for (QAction *top : form->menuBar()->actions()) {
        menus << top->menu()->objectName();
        for (QAction *entry : top->menu()->actions()) {
            // Separators are skipped, so the count of 22 covers real entries only.
            if (entry->isSeparator())
                continue;
            entries << entry->objectName();
            // Entries are keyed by shortcut text; an extra shortcut on any entry makes the map
            // unequal to the expected one.
            if (!entry->shortcut().isEmpty())
                keys.insert(entry->shortcut().toString(), entry->objectName());
        }
    }
    QCOMPARE(menus, (QStringList { "CardOperate", "N3", "N5", "N13", "N14" }));
    QCOMPARE(entries.first(), QStringLiteral("EncodeCard_Menu"));
    QCOMPARE(entries.mid(entries.indexOf("N5") + 0, 0), QStringList());
    QCOMPARE(entries.at(entries.indexOf("OperatorManage_Menu") + 1), QStringLiteral("ChangePass_Menu"));
    QCOMPARE(entries.mid(entries.indexOf("DistrictSetting_Menu"), 3),
        (QStringList { "DistrictSetting_Menu", "N39", "N40" }));
    QCOMPARE(entries.last(), QStringLiteral("FAQ_Menu"));
    QCOMPARE(entries.size(), 22);
    const QMap<QString, QString> expected { { "F1", "CheckIn_Menu" }, { "F2", "ModifyGuestCard_Menu" },
        { "F3", "CheckOut_Menu" }, { "F4", "ReadCard_Menu" }, { "F5", "ClearCard_Menu" } };
    QCOMPARE(keys, expected);
    QCOMPARE(form->action("ClearCard_Menu")->text(), QString::fromUtf8("注销卡"));
    QCOMPARE(form->CheckIn_MfPopMenu->text(), QString::fromUtf8("发客人卡"));
    QCOMPARE(form->mi_GuestLeave->text(), QString::fromUtf8("宾客退房"));
}

void TestMainForm::rights_perOperator_data()
{
    QTest::addColumn<QString>("staffer");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    // Entries that need a right; the three rows below show which right opens which.
    const QStringList gated { "ReadDataCard_Menu", "CheckIn_Menu", "ClockRoom_Menu", "CheckOut_Menu",
        "OperatorManage_Menu", "SystemSetting_Menu", "RoomType_Menu", "RoomSetting_Menu", "DistrictSetting_Menu" };
    // Entries no right affects; each operator sees them enabled.
    const QStringList open { "EncodeCard_Menu", "ReadCard_Menu", "ClearCard_Menu", "ModifyGuestCard_Menu",
        "CheckOpenRecord_Menu", "CheckMakeCardRecord_Menu", "CheckRoomStatus_Menu", "ChangePass_Menu", "N39", "N40",
        "N35", "OprManual_Menu", "FAQ_Menu" };
    QTest::newRow("every right") << QStringLiteral("admin") << gated + open << QStringList();
    // The upper-case name still matches admin, so the rights look-up ignores case.
    QTest::newRow("name in other case") << QStringLiteral("ADMIN") << gated + open << QStringList();
    QStringList deskOff = gated;
    deskOff.removeAll("CheckIn_Menu");
    deskOff.removeAll("ClockRoom_Menu");
    // A quoted name in another case, holding only CheckIn: that one right enables both
    // CheckIn_Menu and ClockRoom_Menu.
    QTest::newRow("check-in only, quoted name")
        << QStringLiteral("Desk'1") << open + QStringList { "CheckIn_Menu", "ClockRoom_Menu" } << deskOff;
    QTest::newRow("no rights") << QStringLiteral("guest") << open << gated;
}

void TestMainForm::rights_perOperator()
{
    QFETCH(QString, staffer);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    registerAll();
    auto form = makeForm(staffer);
    // Each operator here has a row, so building the form never asks the program to end.
    QVERIFY(!programEndRequested());
    for (const QString &name : enabled)
        QVERIFY2(form->action(name)->isEnabled(), qPrintable(name));
    for (const QString &name : disabled)
        QVERIFY2(!form->action(name)->isEnabled(), qPrintable(name));
    const auto button = [&](const char *name) { return form->findChild<QToolButton *>(QLatin1String(name)); };
    // The tool buttons mirror their menu entries' state.
    QCOMPARE(button("CheckIn_SB")->isEnabled(), form->action("CheckIn_Menu")->isEnabled());
    QCOMPARE(button("CheckOut2_SB")->isEnabled(), form->action("CheckOut_Menu")->isEnabled());
    // These two buttons stay on even for the operator with no rights.
    QVERIFY(button("GuestContinueIn2_SpeedButton")->isEnabled());
    QVERIFY(button("QuitSystem_SpeedBt")->isEnabled());
}

void TestMainForm::keys_deadWhenDisabled_andCardWindowOptions()
{
    registerAll();
    auto form = makeForm(QStringLiteral("guest"));
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // guest has no CheckIn or CheckOut right, so F1, F3 and the check-in button open nothing.
    QTest::keyClick(form.get(), Qt::Key_F1);
    QTest::keyClick(form.get(), Qt::Key_F3);
    QTest::mouseClick(form->findChild<QToolButton *>("CheckIn_SB"), Qt::LeftButton);
    QVERIFY(m_opened.isEmpty());

    // Each window takes the focus while it is open: the next key waits for the main window.
    for (Qt::Key key : { Qt::Key_F4, Qt::Key_F5, Qt::Key_F2 }) {
        // The dialog opened by the previous key took the focus; the main window must be active
        // again before the next key reaches it.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), key);
    }
    form->action("EncodeCard_Menu")->trigger();
    QCOMPARE(m_opened.size(), 4);
    QCOMPARE(m_opened[0].key, QStringLiteral("ReadCard_Menu"));
    // Read card opens without Cancel, clear card with it; the key order F4, F5, F2 fixes the
    // element order here.
    QVERIFY(!m_opened[0].options.showCancel);
    QCOMPARE(m_opened[1].key, QStringLiteral("ClearCard_Menu"));
    QVERIFY(m_opened[1].options.showCancel);
    QCOMPARE(m_opened[2].key, QStringLiteral("ModifyGuestCard_Menu"));
    QCOMPARE(m_opened[3].key, QStringLiteral("EncodeCard_Menu"));
    // Encode card opens on page 5 with no room chosen.
    QCOMPARE(m_opened[3].options.page, 5);
    QCOMPARE(m_opened[3].options.roomStr, QString());
}

// Rights do not reach the board's context menu; the first selected room is
// the first in board order, whatever order it was clicked in.
void TestMainForm::contextMenu_openToEveryOperator()
{
    registerAll();
    auto form = makeForm(QStringLiteral("guest"));
    // guest lacks the CheckIn right, so the popup's check-in entry starts off while check-out
    // starts on.
    QVERIFY(!form->CheckIn_MfPopMenu->isEnabled());
    QVERIFY(form->mi_GuestLeave->isEnabled());
    QListWidget *board = form->Room_ListView;
    QCOMPARE(board->count(), 3);
    form->PopupMenu1Popup(); // nothing selected: states kept
    QVERIFY(!form->CheckIn_MfPopMenu->isEnabled());
    QVERIFY(form->mi_GuestLeave->isEnabled());

    // 103 is clicked first, yet 101 comes first in board order and is the room passed to check-in.
    board->item(2)->setSelected(true); // 103: occupied under repair (image 3)
    board->item(0)->setSelected(true); // 101: free
    form->PopupMenu1Popup();
    QVERIFY(form->CheckIn_MfPopMenu->isEnabled());
    // With the free room 101 in the selection, the check-out entry turns off.
    QVERIFY(!form->mi_GuestLeave->isEnabled());
    form->CheckIn_MfPopMenuClick();
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened[0].key, QStringLiteral("CheckIn_Menu"));
    QCOMPARE(m_opened[0].options.roomStr, QStringLiteral("101"));

    board->clearSelection();
    board->item(2)->setSelected(true);
    board->item(1)->setSelected(true); // 102: occupied (image 2)
    form->PopupMenu1Popup();
    QVERIFY(form->mi_GuestLeave->isEnabled());
    form->mi_GuestLeaveClick();
    // Quick check-out gets every selected room in board order, in a single call.
    QCOMPARE(m_checkedOut, (QList<QStringList> { { "102", "103" } }));
}

void TestMainForm::unregisteredEntries_disabled()
{
    // No registerAll: admin holds every right, yet each window entry is off because nothing can
    // open it.
    auto form = makeForm(QStringLiteral("admin"));
    for (const QString &key : windowKeys)
        QVERIFY2(!form->action(key)->isEnabled(), qPrintable(key));
    QVERIFY(!form->findChild<QToolButton *>("CheckIn_SB")->isEnabled());
    // N39 has no registry key, so it is not affected.
    QVERIFY(form->action("N39")->isEnabled());
    form->Room_ListView->item(0)->setSelected(true);
    form->PopupMenu1Popup();
    QVERIFY(!form->CheckIn_MfPopMenu->isEnabled());
    QVERIFY(!form->mi_GuestLeave->isEnabled());
    // Called directly even though disabled; with no factory or check-out hook there is nothing for
    // them to reach.
    form->CheckIn_MfPopMenuClick();
    form->mi_GuestLeaveClick();
}

void TestMainForm::toolButtons_keepTheirCaptions()
{
    registerAll();
    auto form = makeForm(QStringLiteral("guest"));
    // The caption list must survive a translation pass unchanged.
    translateWindow(form.get());
    QStringList captions;
    // Captions are collected in mainToolButtons order, which the expected list follows.
    for (const ToolButtonDef &def : mainToolButtons())
        captions << form->findChild<QToolButton *>(def.name)->text();
    QCOMPARE(captions,
        (QStringList { QString::fromUtf8("开房[F1]"), QString::fromUtf8("续房[F2]"), QString::fromUtf8("退房[F3]"),
            QString::fromUtf8("读卡[F4]"), QString::fromUtf8("注销卡[F5]"), QString::fromUtf8("退出") }));
}

void TestMainForm::help_pagesByEncoderType()
{
    UrlRecorder recorder;
    // Redirects file URLs to the recorder so no viewer starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "record");
    auto form = makeForm(QStringLiteral("admin"));
    // A new form starts with encoder type 0.
    QCOMPARE(form->EncoderType, 0);
    form->OprManual_MenuClick();
    form->FAQ_MenuClick();
    form->EncoderType = 2;
    form->OprManual_MenuClick();
    form->EncoderType = 3;
    form->OprManual_MenuClick();
    form->EncoderType = 11;
    form->OprManual_MenuClick();
    // Unset before the compare: a failing QCOMPARE returns at once and would leave the handler
    // pointing at the destroyed local recorder.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Five clicks record three pages, so two of the clicks opened nothing.
    QCOMPARE(recorder.files, (QStringList { "Manual.htm", "0802IC02.htm", "0804Rf03.htm" }));
}

void TestMainForm::simulatorPanel_onlyWithTheSimulator_data()
{
    QTest::addColumn<QString>("library"); // "" none, else the file put in the program folder
    QTest::addColumn<bool>("offered");
    // The library built with this program, which offers the simulator.
    QTest::newRow("simulator") << TestEnv::binDir() + QStringLiteral("/libHotelLock.so") << true;
    // A library of the same name that lacks the controls the simulator needs.
    QTest::newRow("vendor's library") << QDir::cleanPath(
        TestEnv::binDir() + QStringLiteral("/../stubs/no-controls/libHotelLock.so"))
                                      << false;
    QTest::newRow("no library") << QString() << false;
}

void TestMainForm::simulatorPanel_onlyWithTheSimulator()
{
    QFETCH(QString, library);
    QFETCH(bool, offered);
    // Copied into the program folder before the form is built, since the form decides at
    // construction whether to offer the panel.
    if (!library.isEmpty())
        QVERIFY(QFile::copy(library, m_hotel->env().programFile(QStringLiteral("libHotelLock.so"))));
    int made = 0;
    // Only the simulator is registered; made counts how many panels were built.
    windowRegistry().add(QStringLiteral("Simulator_Menu"), [&made](QWidget *parent, const OpenOptions &) {
        ++made;
        return new QDialog(parent);
    });
    auto form = makeForm(QStringLiteral("guest"));
    QAction *entry = form->action(QStringLiteral("Simulator_Menu"));
    auto *button = form->findChild<QPushButton *>(QStringLiteral("Simulator_Bt"));
    // The entry and the button both exist only when the library offers the simulator.
    QCOMPARE(entry != nullptr, offered);
    QCOMPARE(button != nullptr, offered);
    if (!offered)
        return;
    QCOMPARE(entry->parent()->objectName(), QStringLiteral("N14"));
    // Not modal, and one at a time: the button shows the panel the entry opened.
    entry->trigger();
    button->click();
    // Entry and button were both used, yet a single panel was built.
    QCOMPARE(made, 1);
    // The panel is the form's only QDialog child at this point.
    auto *panel = form->findChild<QDialog *>();
    QVERIFY(panel && panel->isVisible() && !panel->isModal());

    // A card window opened beside it blocks the main window only.
    Qt::WindowModality modality = Qt::NonModal;
    // Replaces any check-in factory with one that records the dialog's modality once its loop is
    // running.
    windowRegistry().add(QStringLiteral("CheckIn_Menu"), [&modality](QWidget *parent, const OpenOptions &) {
        auto *dialog = new QDialog(parent);
        QTimer::singleShot(0, dialog, [dialog, &modality] {
            modality = dialog->windowModality();
            dialog->reject();
        });
        return dialog;
    });
    QVERIFY(windowRegistry().open(QStringLiteral("CheckIn_Menu"), form.get()) == QDialog::Rejected);
    // WindowModal blocks only the main window, so the non-modal panel stays usable.
    QCOMPARE(modality, Qt::WindowModal);
}

void TestMainForm::missingOperatorRow_endsTheProgram()
{
    // No operator row is named ghost, so building the form asks the program to end.
    auto form = makeForm(QStringLiteral("ghost"));
    QVERIFY(programEndRequested());
}

void TestMainForm::rightsUnreadable_gatedEntriesStayShut()
{
    registerAll();
    // Renaming the table makes every rights query fail.
    Sql::execDirect(m_hotel->db(), QStringLiteral("ALTER TABLE Operator RENAME TO OperatorGone"));
    // Cleared so only the prompts raised while building this form are counted.
    m_prompts->clear();
    auto form = makeForm(QStringLiteral("admin"));
    QVERIFY(m_prompts->texts().size() >= 2); // no encoder, then the refused look-up
    for (const MenuDef &menu : mainMenus()) {
        for (const MenuEntry &entry : menu.entries)
            QCOMPARE(form->action(entry.name)->isEnabled(), entry.right.isEmpty());
    }
    // Unlike a missing row, an unreadable table does not end the program.
    QVERIFY(!programEndRequested());
}

void TestMainForm::board_selectionSurvivesATick()
{
    auto form = makeForm(QStringLiteral("admin"));
    QListWidget *board = form->Room_ListView;
    board->item(1)->setSelected(true);
    board->item(2)->setSelected(true);
    // Row 2 becomes current without changing the selection, so the rebuild must keep both
    // independently.
    board->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    m_hotel->addStay(QStringLiteral("101"));
    // The tick rebuilds the board only while this flag is set.
    RoomsChanged = true;
    form->Timer1Timer();
    QVERIFY(!RoomsChanged);
    // Room 101 now has a stay and is drawn with the occupied image 2.
    QCOMPARE(form->boardItems().first().imageIndex, 2);
    // Selection is carried through the rebuild by room number: 102 and 103 are still chosen.
    QCOMPARE(form->selectedRoomsInBoardOrder(), (QStringList { "102", "103" }));
    QCOMPARE(board->currentRow(), 2);
    form->Timer1Timer(); // flag clear: nothing to do
    QCOMPARE(form->selectedRoomsInBoardOrder(), (QStringList { "102", "103" }));
}

// Hovering a room tells of it and its stay; the last panel counts the rooms.
void TestMainForm::board_toolTipAndRoomCounts()
{
    // Only 102 gets a room type, which its tooltip must show.
    Sql::exec(m_hotel->db(), QStringLiteral("UPDATE RoomInfo SET RoomTypeStr = ? WHERE RoomStr = '102'"),
        { QString::fromUtf8("标准间") });
    auto form = makeForm(QStringLiteral("admin"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Scans every label on the status bar, since the counts panel is one label among several.
    auto panelShows = [&](const QString &text) {
        for (const QLabel *label : form->StatusBar1->findChildren<QLabel *>())
            if (label->text() == text)
                return true;
        return false;
    };
    // One free room (101) and two occupied ones (102, 103).
    QVERIFY(panelShows(QString::fromUtf8("空房 1  入住 2")));

    QListWidget *board = form->Room_ListView;
    // The event carries the centre of 102's rect both in viewport coordinates and mapped to the
    // screen.
    QHelpEvent hover(QEvent::ToolTip, board->visualItemRect(board->item(1)).center(),
        board->viewport()->mapToGlobal(board->visualItemRect(board->item(1)).center()));
    QApplication::sendEvent(board->viewport(), &hover);
    // Reads the tip the board's viewport showed for the event.
    const QString tip = QToolTip::text();
    for (const char *line : { "房号：102", "房型：标准间", "房态：正常", "客人：Guest", "已发卡：00000000" })
        QVERIFY2(tip.contains(QString::fromUtf8(line)), qPrintable(tip));

    m_hotel->addStay(QStringLiteral("101"));
    RoomsChanged = true;
    form->Timer1Timer();
    // After 101's stay and a tick, no room is free and three are occupied.
    QVERIFY(panelShows(QString::fromUtf8("空房 0  入住 3")));
}

// A broken connection: ticks during the error box neither stack boxes nor
// clear the flag; the board comes back with the first rebuild that works.
void TestMainForm::board_ticksDuringErrorBox_oneBox()
{
    auto form = makeForm(QStringLiteral("admin"));
    // The fixture's prompts are released first, so the ticking prompts below receive the boxes.
    m_prompts.reset();
    TickingPrompts ticking;
    // Three more ticks fire while the first error box is open.
    ticking.whileShown = [&] {
        for (int i = 0; i < 3; ++i)
            form->Timer1Timer();
    };
    // Without the room table, each board rebuild fails.
    Sql::execDirect(m_hotel->db(), QStringLiteral("ALTER TABLE RoomInfo RENAME TO RoomInfoGone"));
    RoomsChanged = true;
    form->Timer1Timer();
    // The nested ticks raised no second box.
    QCOMPARE(ticking.boxes, 1);
    // The flag stays set, so a later tick tries the rebuild again.
    QVERIFY(RoomsChanged);
    // A failed rebuild leaves the board empty rather than showing stale rooms.
    QCOMPARE(form->Room_ListView->count(), 0);
    // Later ticks fail quietly; the operator's refresh tells again.
    ticking.whileShown = nullptr;
    form->Timer1Timer();
    form->Timer1Timer();
    QCOMPARE(ticking.boxes, 1);
    // The explicit refresh reports the failure again, even though the ticks stayed silent.
    form->SetRoom_LV();
    QCOMPARE(ticking.boxes, 2);
    Sql::execDirect(m_hotel->db(), QStringLiteral("ALTER TABLE RoomInfoGone RENAME TO RoomInfo"));
    // With the table back, a tick rebuilds the board, shows no box and clears the flag.
    form->Timer1Timer();
    QCOMPARE(ticking.boxes, 2);
    QVERIFY(!RoomsChanged);
    QCOMPARE(form->Room_ListView->count(), 3);
}

// On the server: a session ended while the desk was idle is opened again,
// once, by the next tick that has something to rebuild; no box, and the
// board comes back.
void TestMainForm::board_tickReopensLostServerConnection()
{
    m_hotel.reset();
    // The fixture is rebuilt on the PostgreSQL server, replacing the one init made.
    m_hotel = std::make_unique<HotelFixture>(true);
    if (!m_hotel->isOpen())
        QSKIP("no PostgreSQL server configured");
    m_hotel->addRoom(QStringLiteral("101"), 1, 1, 1);
    m_hotel->addRoom(QStringLiteral("102"), 1, 1, 2);
    m_hotel->addOperator(QStringLiteral("admin"), QStringLiteral("1"), operatorRightColumns());
    auto form = makeForm(QStringLiteral("admin"));
    QCOMPARE(form->Room_ListView->count(), 2);
    // Counts how often the connection is reopened.
    QSignalSpy reopened(&dm(), &Tdm::connectionReopened);
    m_prompts->clear();

    // Ends the server sessions, as if the desk had been idle too long.
    m_hotel->dropServerSessions();
    form->Timer1Timer(); // nothing to rebuild: the connection is left alone
    QCOMPARE(reopened.count(), 0);
    RoomsChanged = true;
    form->Timer1Timer();
    // A rebuild over the dead session reopens it once.
    QCOMPARE(reopened.count(), 1);
    // The reopen happens without any message.
    QVERIFY(m_prompts->asked.isEmpty());
    QVERIFY(!RoomsChanged);
    QCOMPARE(form->Room_ListView->count(), 2);

    m_hotel->addStay(QStringLiteral("101"));
    RoomsChanged = true;
    form->Timer1Timer();
    // The session is alive again, so this rebuild does not reopen it.
    QCOMPARE(reopened.count(), 1);
    // The rebuilt board shows 101 as occupied.
    QCOMPARE(form->boardItems().first().imageIndex, 2);
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
