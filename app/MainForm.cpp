/*
 * The main window. It holds a menu bar and tool bar built from the menu tables, a room board shown
 * as an icon list, and a status bar with a refresh button, building and floor filters and text
 * panels. The board is rebuilt on a refresh, on a filter change, when OtherDesks reports a commit,
 * and on a three-second tick while RoomsChanged or a pending change from another desk is set. Each
 * rebuild keeps the selection, the current item and the scroll position. Entries that need a right
 * start disabled until InitMenu enables them from the operator's row; tool buttons follow their
 * entry's action.
 */
#include "app/MainForm.h"

#include "app/Backup.h"
#include "app/MenuTable.h"
#include "app/ToolPictures.h"
#include "lang/TFileVersion.h"
#include "lang/TLanguage.h"
#include "lang/Translation.h"
#include "lock/SimulatorControls.h"
#include "store/AppState.h"
#include "store/Clock.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Operators.h"
#include "store/OtherDesks.h"
#include "store/Paths.h"
#include "store/Rooms.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "ui/BitmapIcon.h"
#include "ui/DataWidgets.h"
#include "ui/FittingWidth.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <exception>
#include <memory>

namespace {

// Indexed by picture number 0 to 3. LoadICon keeps this order in Room_ImageList, so the order must
// match boardImageIndex.
const char *const PictureFiles[] = { "Normal.bmp", "Normal_ModiRoom.bmp", "GuestIn.BMP", "GuestIn_ModiRoom.BMP" };
// Holds each board entry's picture index on its list item. boardItems and the popup's check-out
// test read it back from there.
constexpr int ImageRole = Qt::UserRole + 1;

// Texts the main window shows when the translation database has none.
QString defaultMessage(int number)
{
    // Numbers not listed, such as 0, 1, 5, 13, 14 and anything above 17, give an empty text.
    switch (number) {
    case 2:
        return QString::fromUtf8("提示");
    case 3:
        return QString::fromUtf8("数据备份成功！");
    case 4:
        return QString::fromUtf8("文件已存在，不能覆盖！");
    case 6:
        return QString::fromUtf8("数据恢复成功！");
    case 7:
        return QString::fromUtf8("文件不存在！");
    case 8:
        return QString::fromUtf8("刷新");
    case 9:
        return QString::fromUtf8("所有楼号");
    case 10:
        return QString::fromUtf8("所有楼层");
    case 11:
        return QString::fromUtf8("数据恢复失败！");
    case 12:
        return QString::fromUtf8("数据备份失败！");
    case 15:
        return QString::fromUtf8("服务器数据库请使用服务器自身的备份与恢复。");
    case 16:
        return QString::fromUtf8("所选文件不是本系统的数据文件！");
    case 17:
        return QString::fromUtf8("所选文件正是当前数据文件！");
    default:
        return {};
    }
}

// The board's tooltip and room counts go beyond the window's numbered
// messages, whose English already fills the 255 characters a translation row
// holds; they follow the language setting here.
struct BoardTexts {
    BoardTipLabels tip;
    QString counts; // %1 free rooms, %2 occupied rooms
};

// Language id 1033 takes the English texts and every other id the Chinese ones. The texts are
// built on each call, so a changed LanguageID shows at the next tooltip or count.
BoardTexts boardTexts()
{
    if (SystemSettings.LanguageID == 1033)
        return { { QStringLiteral("Room: "), QStringLiteral("Room type: "), QStringLiteral("State: "),
                     QStringLiteral("Guest: "), QStringLiteral("Checked in: "), QStringLiteral("Check-out due: "),
                     QStringLiteral("Card: "), QStringLiteral("Past the planned check-out") },
            QStringLiteral("Free %1  Occupied %2") };
    return { { QString::fromUtf8("房号："), QString::fromUtf8("房型："), QString::fromUtf8("房态："),
                 QString::fromUtf8("客人："), QString::fromUtf8("入住时间："), QString::fromUtf8("预离时间："),
                 QString::fromUtf8("已发卡："), QString::fromUtf8("已超过预离时间") },
        QString::fromUtf8("空房 %1  入住 %2") };
}

// A selected board item is remembered by its caption and which of the items
// with that caption it is, since a room with two live stays shows twice.
struct ItemKey {
    QString caption;
    int occurrence = 0;
    bool operator==(const ItemKey &) const = default;
};

// The occurrence counts earlier rows with the same caption. For example, captions A, B, A give row
// 2 the key (A, 1).
ItemKey keyOf(QListWidget *list, int row)
{
    const QString caption = list->item(row)->text();
    int occurrence = 0;
    for (int i = 0; i < row; ++i) {
        if (list->item(i)->text() == caption)
            ++occurrence;
    }
    return { caption, occurrence };
}

} // namespace

// The order matters. The menus and tool bar must exist before FormCreate translates and sizes
// them, and OtherDesks must exist before the first fill. The timer starts only after FormCreate,
// so no tick reads the board before the filters and pictures are ready.
TMainForm::TMainForm(EncoderPort encoder, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    setWindowState(windowState() | Qt::WindowMaximized);

    buildMenus();
    buildToolBar();

    Room_ListView = new QListWidget(this);
    Room_ListView->setObjectName(QStringLiteral("Room_ListView"));
    Room_ListView->setViewMode(QListView::IconMode);
    Room_ListView->setIconSize(QSize(32, 32));
    Room_ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Room_ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Room_ListView->setMovement(QListView::Static);
    Room_ListView->setResizeMode(QListView::Adjust);
    Room_ListView->setUniformItemSizes(true);
    Room_ListView->setGridSize(QSize(72, 60));
    Room_ListView->setWordWrap(true);
    Room_ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    Room_ListView->setAccessibleName(QString::fromUtf8("房态图"));
    // ToolTip events go to the viewport, not the list. eventFilter answers them from m_board.
    Room_ListView->viewport()->installEventFilter(this);
    setCentralWidget(Room_ListView);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addSeparator();
    CheckIn_MfPopMenu = PopupMenu1->addAction(QString::fromUtf8("发客人卡"));
    CheckIn_MfPopMenu->setObjectName(QStringLiteral("CheckIn_MfPopMenu"));
    CheckIn_MfPopMenu->setEnabled(false);
    PopupMenu1->addSeparator();
    mi_GuestLeave = PopupMenu1->addAction(QString::fromUtf8("宾客退房"));
    mi_GuestLeave->setObjectName(QStringLiteral("mi_GuestLeave"));
    PopupMenu1->addSeparator();
    connect(CheckIn_MfPopMenu, &QAction::triggered, this, guarded([this] { CheckIn_MfPopMenuClick(); }));
    connect(mi_GuestLeave, &QAction::triggered, this, guarded([this] { mi_GuestLeaveClick(); }));
    // The popup's entries are enabled for the current selection just before it opens.
    connect(Room_ListView, &QWidget::customContextMenuRequested, this, guarded([this](const QPoint &pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(Room_ListView->viewport()->mapToGlobal(pos));
    }));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(24);
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);
    // The tick shows its own failures (once) and opens a lost connection itself.
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);

    // Before the first fill, so that nothing another desk commits after it goes unseen.
    m_otherDesks = new OtherDesks(dm().conn(), this);
    // When the data module reopens its connection, OtherDesks is told of it.
    connect(&dm(), &Tdm::connectionReopened, m_otherDesks, &OtherDesks::connectionReopened);
    connect(m_otherDesks, &OtherDesks::changed, this, &TMainForm::otherDesksChanged);

    FormCreate(encoder);
    Timer1->start();
}

TMainForm::~TMainForm() = default;

// Each action is stored under its object name in m_actions, which openEntry, setEntryEnabled and
// the tool bar look up. setEntryEnabled never enables an entry that has neither a built-in handler
// nor a registered window.
void TMainForm::buildMenus()
{
    for (const MenuDef &def : mainMenus()) {
        QMenu *menu = menuBar()->addMenu(def.caption);
        menu->setObjectName(def.name);
        for (const MenuEntry &entry : def.entries) {
            if (entry.separatorBefore)
                menu->addSeparator();
            QAction *action = menu->addAction(entry.caption);
            action->setObjectName(entry.name);
            action->setShortcut(entry.shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
            // Rights are granted by InitMenu; until then a gated entry stays shut.
            const bool available = isBuiltInEntry(entry.name) || windowRegistry().has(entry.name);
            action->setEnabled(available && entry.right.isEmpty());
            m_actions.insert(entry.name, action);
            // The name is captured by value. openEntry checks the action's enabled state again
            // before running anything.
            connect(action, &QAction::triggered, this, guarded([this, name = entry.name] { openEntry(name); }));
        }
    }
}

// Separators go between buttons, not before the first. A definition with no entry becomes the exit
// button, which closes the window.
void TMainForm::buildToolBar()
{
    CoolBar1 = new QToolBar(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setMovable(false);
    CoolBar1->setFloatable(false);
    CoolBar1->setFixedHeight(73);
    CoolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, CoolBar1);
    bool first = true;
    for (const ToolButtonDef &def : mainToolButtons()) {
        if (!first)
            CoolBar1->addSeparator();
        first = false;
        auto *button = new QToolButton(CoolBar1);
        button->setObjectName(def.name);
        button->setText(def.caption);
        button->setIcon(toolPicture(def.name));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFixedSize(73, 60);
        button->setFocusPolicy(Qt::NoFocus);
        CoolBar1->addWidget(button);
        m_toolButtons.insert(def.name, button);
        if (def.entry.isEmpty()) {
            connect(button, &QToolButton::clicked, this, guarded([this] { A_SysExitExecute(); }));
            continue;
        }
        // The button triggers its entry's action and follows its enabled state;
        // setDefaultAction would overwrite the button's own caption.
        QAction *action = m_actions.value(def.entry);
        button->setEnabled(action->isEnabled());
        connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
    }
}

// The labels m_panels[0] to [4] are status panels 3 to 7 for setStatusText. Panel 3 (50 wide, no
// frame) may hold the simulator button, 4 shows the version, 5 the company, 6 the staffer and 7
// the room counts.
void TMainForm::FormCreate(const EncoderPort &encoder)
{
    // Status bar: refresh button and filters on panels 0-2, then texts.
    BoardRefresh_Bt = new QPushButton(StatusBar1);
    BoardRefresh_Bt->setObjectName(QStringLiteral("BoardRefresh_Bt"));
    BoardRefresh_Bt->setFixedWidth(50);
    BoardRefresh_Bt->setAutoDefault(false);
    BuildingFilter_Cb = new QComboBox(StatusBar1);
    BuildingFilter_Cb->setObjectName(QStringLiteral("BuildingFilter_Cb"));
    BuildingFilter_Cb->setFixedWidth(50);
    BuildingFilter_Cb->setAccessibleName(QString::fromUtf8("楼号"));
    FloorFilter_Cb = new QComboBox(StatusBar1);
    FloorFilter_Cb->setObjectName(QStringLiteral("FloorFilter_Cb"));
    FloorFilter_Cb->setFixedWidth(50);
    FloorFilter_Cb->setAccessibleName(QString::fromUtf8("楼层"));
    StatusBar1->addWidget(BoardRefresh_Bt);
    StatusBar1->addWidget(BuildingFilter_Cb);
    StatusBar1->addWidget(FloorFilter_Cb);
    const int widths[] = { 50, 150, 150, 150, 150 };
    for (int width : widths) {
        auto *label = new QLabel(StatusBar1);
        label->setFixedWidth(width);
        label->setFrameShape(width == 50 ? QFrame::NoFrame : QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(label);
        m_panels << label;
    }
    const TFileVersion version;
    setStatusText(4, version.productName() + QLatin1Char(' ') + version.fileVersion());
    setStatusText(5, version.value(QStringLiteral("CompanyName")));
    setStatusText(6, SystemSettings.StafferName);
    addSimulatorEntries();

    // Translation runs after every widget exists, the simulator's included, and before the widths
    // are fitted, so the fitting measures translated captions.
    translateWindow(this);
    installCapturePrompt(this);
    fitToolButtons();
    // Panel 3 widens to the simulator button's caption in the clerk's language,
    // and no further: the status bar holds eight panels side by side.
    if (auto *button = StatusBar1->findChild<QPushButton *>(QStringLiteral("Simulator_Bt")))
        m_panels.at(0)->setFixedWidth(std::max(m_panels.at(0)->width(), FittingWidth::forCaption(button)));

    runGuarded([this] { InitializeForm(); });
    // The pictures load before the first fill, because each new board entry takes its icon from
    // Room_ImageList by index.
    LoadICon();
    SetRoom_LV();

    // Without an openPort function the port counts as -2, and the not-found message shows that
    // number as its title. Only a result of 1 binds the encoder.
    const int16_t port = encoder.openPort ? encoder.openPort() : int16_t(-2);
    if (port == 1) {
        if (encoder.bind)
            runGuarded([&] { encoder.bind(this); });
    } else {
        prompts().message(this, QMessageBox::Information, QString::number(port), QString::fromUtf8("未检测到发卡机！"),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    // Rights are applied last. If no operator row exists for the staffer, the program is asked to
    // end.
    runGuarded([this] { InitMenu(); });
}

void TMainForm::fitToolButtons()
{
    // The buttons keep one width: the designed 73 pixels, or the widest
    // caption where a language's captions are longer ("Cancel card[F5]").
    int width = 0;
    for (QToolButton *button : std::as_const(m_toolButtons))
        width = std::max({ width, button->width(), button->sizeHint().width() });
    for (QToolButton *button : std::as_const(m_toolButtons))
        button->setFixedWidth(width);
}

// The entry is added only when help menu N14 exists, a Simulator_Menu window is registered and the
// simulator is available. The action is stored in m_actions like the table entries, and the panel
// button only triggers it.
void TMainForm::addSimulatorEntries()
{
    const QString key = QStringLiteral("Simulator_Menu");
    auto *help = menuBar()->findChild<QMenu *>(QStringLiteral("N14"));
    if (!help || !windowRegistry().has(key) || !SimulatorControls::available())
        return;
    QAction *action = help->addAction(QString::fromUtf8("模拟发卡机与门锁"));
    action->setObjectName(key);
    m_actions.insert(key, action);
    connect(action, &QAction::triggered, this, guarded([this] { Simulator_MenuClick(); }));

    // The button lives inside the first label panel, laid out without margins.
    auto *button = new QPushButton(QString::fromUtf8("模拟"), m_panels.at(0));
    button->setObjectName(QStringLiteral("Simulator_Bt"));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(m_panels.at(0));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
}

// The window is made on first use; later clicks show it, raise it and activate it.
void TMainForm::Simulator_MenuClick()
{
    if (!m_simulator) {
        const WindowFactory factory = windowRegistry().factory(QStringLiteral("Simulator_Menu"));
        if (!factory)
            return;
        m_simulator = factory(this, {});
        m_simulator->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_simulator->show();
    m_simulator->raise();
    m_simulator->activateWindow();
}

// The direct child named Language1 is looked up on each call. A number the translation leaves
// empty falls back to defaultMessage.
QString TMainForm::MessageText(int number) const
{
    const auto *language = findChild<TLanguage *>(QStringLiteral("Language1"), Qt::FindDirectChildrenOnly);
    const QString text = language ? language->MessageText(number) : QString();
    return text.isEmpty() ? defaultMessage(number) : text;
}

// Panel p maps to m_panels[p - 3]. Numbers 0 to 2, which hold widgets rather than labels, are
// ignored, as is any number past the last label.
void TMainForm::setStatusText(int panel, const QString &text)
{
    if (panel >= 3 && panel - 3 < m_panels.size())
        m_panels.at(panel - 3)->setText(text);
}

// The "all" entry is appended last and selected. currentFilter treats the last index as no filter,
// so that entry must stay last.
void TMainForm::InitializeForm()
{
    BoardRefresh_Bt->setText(MessageText(8));
    connect(BoardRefresh_Bt, &QPushButton::clicked, this, guarded([this] { SetRoom_LV(); }));
    fillDataTypeList(dm(), 4, BuildingFilter_Cb);
    BuildingFilter_Cb->addItem(MessageText(9));
    BuildingFilter_Cb->setCurrentIndex(BuildingFilter_Cb->count() - 1);
    fillDataTypeList(dm(), 5, FloorFilter_Cb);
    FloorFilter_Cb->addItem(MessageText(10));
    FloorFilter_Cb->setCurrentIndex(FloorFilter_Cb->count() - 1);
    // The designed 50 pixels hold neither "所有楼号" nor "All buildings": the
    // filters take the width of their longest entry, the button its caption's.
    for (QComboBox *filter : { BuildingFilter_Cb, FloorFilter_Cb })
        filter->setFixedWidth(std::max(filter->width(), FittingWidth::forEntries(filter)));
    BoardRefresh_Bt->setFixedWidth(std::max(BoardRefresh_Bt->width(), FittingWidth::forCaption(BoardRefresh_Bt)));
    // The index signals are connected only after the filters are filled and set, so filling them
    // does not rebuild the board.
    connect(BuildingFilter_Cb, &QComboBox::currentIndexChanged, this, guarded([this](int) { SetRoom_LV(); }));
    connect(FloorFilter_Cb, &QComboBox::currentIndexChanged, this, guarded([this](int) { SetRoom_LV(); }));
}

// Each of the four pictures falls back to the window icon, or to a standard computer icon when the
// window has none, if its file is missing or does not load.
void TMainForm::LoadICon()
{
    Room_ImageList.clear();
    const QIcon programIcon = windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : windowIcon();
    for (const char *file : PictureFiles) {
        const QString path = QDir(Paths::inProgramDir(QStringLiteral("pic/build"))).filePath(QLatin1String(file));
        const QIcon icon = QFileInfo(path).isFile() ? BitmapFileToIcon(path) : QIcon();
        Room_ImageList << (icon.isNull() ? programIcon : icon);
    }
}

// A combo gives no value when nothing is selected, when its last ("all") entry is selected, or
// when its text is not a whole number. For example, "3" gives 3 and "A" gives none.
BoardFilter TMainForm::currentFilter() const
{
    BoardFilter filter;
    auto pick = [](QComboBox *combo) -> std::optional<int> {
        const int index = combo->currentIndex();
        if (index < 0 || index == combo->count() - 1)
            return std::nullopt;
        bool ok = false;
        const int value = combo->currentText().toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    if (BuildingFilter_Cb)
        filter.building = pick(BuildingFilter_Cb);
    if (FloorFilter_Cb)
        filter.floor = pick(FloorFilter_Cb);
    return filter;
}

void TMainForm::SetRoom_LV()
{
    rebuildBoard();
}

// The selection and current item are saved as (caption, occurrence) keys and matched against the
// new rows, so the second listing of a room stays selected even if the rows move. The read runs
// before the list is cleared, and any failure is held until the list and counts are updated. A
// failed read therefore shows an empty board with zero counts.
bool TMainForm::rebuildBoard(bool fromTimer)
{
    // Never re-entered: a tick during the error box of a failed rebuild waits.
    if (m_rebuilding)
        return false;
    m_rebuilding = true;

    QList<ItemKey> selected;
    std::optional<ItemKey> current;
    for (int row = 0; row < Room_ListView->count(); ++row) {
        if (Room_ListView->item(row)->isSelected())
            selected << keyOf(Room_ListView, row);
    }
    if (Room_ListView->currentRow() >= 0)
        current = keyOf(Room_ListView, Room_ListView->currentRow());
    const int scroll = Room_ListView->verticalScrollBar()->value();

    QList<BoardItem> items;
    std::exception_ptr failure;
    try {
        items = readBoard(dm().conn(), currentFilter());
    } catch (...) {
        failure = std::current_exception();
    }

    Room_ListView->setUpdatesEnabled(false);
    // Signals are blocked so that clearing and reselecting emit no selection changes during the
    // rebuild.
    const QSignalBlocker blocker(Room_ListView);
    Room_ListView->clear();
    QHash<QString, int> seen;
    for (const BoardItem &item : items) {
        auto *entry = new QListWidgetItem(Room_ImageList.value(item.imageIndex), item.roomStr, Room_ListView);
        entry->setData(ImageRole, item.imageIndex);
        // seen counts how many times each caption has been added, giving every new row the same
        // key keyOf gave the old one.
        const ItemKey key { item.roomStr, seen[item.roomStr]++ };
        if (selected.contains(key))
            entry->setSelected(true);
        if (current && *current == key)
            Room_ListView->setCurrentItem(entry, QItemSelectionModel::NoUpdate);
    }
    // The scroll value is restored while updates are still off, so the view does not jump.
    Room_ListView->verticalScrollBar()->setValue(scroll);
    Room_ListView->setUpdatesEnabled(true);
    // m_board keeps the full items for tooltips, row for row with the list.
    m_board = items;
    const BoardCounts counts = countRooms(items);
    setStatusText(7, boardTexts().counts.arg(counts.free).arg(counts.occupied));

    if (failure) {
        // The board stays empty and RoomsChanged stays set until a rebuild
        // succeeds. The timer tells of a failure once, not every three seconds
        // while the database is away; the operator's refresh always tells.
        if (!fromTimer || !m_timerFailureShown) {
            // A failure reported by the timer blocks further timer reports. An operator refresh
            // reports again and clears the flag, so the next failing tick reports once more.
            m_timerFailureShown = fromTimer;
            try {
                std::rethrow_exception(failure);
            } catch (...) {
                showCurrentException();
            }
        }
        m_rebuilding = false;
        return false;
    }
    m_timerFailureShown = false;
    m_rebuilding = false;
    // A success clears the pending change from other desks; RoomsChanged is left for the caller to
    // clear.
    m_otherDesksPending = false;
    Q_EMIT boardRebuilt();
    return true;
}

void TMainForm::otherDesksChanged()
{
    // Runs from the event loop, never inside a card write (which processes no
    // events). A failed rebuild leaves the change for the next tick.
    m_otherDesksPending = true;
    rebuildBoard(/*fromTimer=*/true);
}

void TMainForm::Timer1Timer()
{
    // OtherDesks is polled here as well as heard through its signal, so a commit found this way is
    // rebuilt for on this tick.
    if (m_otherDesks->committedSinceLastLook())
        m_otherDesksPending = true;
    // Only a flag this tick saw set is cleared: another desk's change is a
    // second reason to rebuild, not a release of this desk's next card write.
    const bool ownChange = RoomsChanged;
    if (ownChange || m_otherDesksPending) {
        // One attempt a tick to open a lost server connection again; while
        // the server stays away the rebuild fails quietly.
        dm().reopenIfLost();
        // RoomsChanged is cleared only when it was set at the tick's start and the rebuild
        // succeeded. A flag set during the rebuild survives to the next tick.
        if (rebuildBoard(/*fromTimer=*/true) && ownChange)
            RoomsChanged = false;
    }
    // Runs on every tick, whether or not the board was rebuilt.
    checkpointWhileIdle(dm().conn());
}

// Only ToolTip events on the viewport are handled, and every one of them is consumed. Over empty
// space, or over a row past the end of m_board, the tip is hidden.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || watched != Room_ListView->viewport())
        return QMainWindow::eventFilter(watched, event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = Room_ListView->indexAt(help->pos());
    if (!index.isValid() || index.row() >= m_board.size()) {
        QToolTip::hideText();
        return true;
    }
    const QString text = roomToolTip(m_board.at(index.row()));
    // The tip is bound to the item's rectangle, so it hides once the pointer leaves that room.
    QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal),
        Room_ListView->viewport(), Room_ListView->visualRect(index));
    return true;
}

// The room type is the only query a tooltip makes. If that read fails, the type line shows its
// label only.
QString TMainForm::roomToolTip(const BoardItem &item) const
{
    QString roomType;
    try {
        roomType = Rooms::typeOf(dm().conn(), item.roomStr);
    } catch (const DbError &) {
        // A tooltip tells of no failure; the next rebuild of the board does.
    }
    return boardToolTip(item, roomType, Clock::now(), boardTexts().tip);
}

// Built from the list widget itself, so the items carry only the caption and picture index, with
// none of the stay's fields.
QList<BoardItem> TMainForm::boardItems() const
{
    QList<BoardItem> items;
    for (int row = 0; row < Room_ListView->count(); ++row) {
        const QListWidgetItem *item = Room_ListView->item(row);
        items << BoardItem { item->text(), item->data(ImageRole).toInt() };
    }
    return items;
}

// Rooms come in row order, not the order they were selected, so the first is the earliest selected
// row on the board.
QStringList TMainForm::selectedRoomsInBoardOrder() const
{
    QStringList rooms;
    for (int row = 0; row < Room_ListView->count(); ++row) {
        if (Room_ListView->item(row)->isSelected())
            rooms << Room_ListView->item(row)->text();
    }
    return rooms;
}

// With nothing selected, the entries keep their previous enabled state. Otherwise check-in needs a
// registered window, and check-out also needs the first selected room to show picture 2, an
// occupied room in a state other than 1.
void TMainForm::PopupMenu1Popup()
{
    int first = -1;
    for (int row = 0; row < Room_ListView->count(); ++row) {
        if (Room_ListView->item(row)->isSelected()) {
            first = row;
            break;
        }
    }
    if (first < 0)
        return;
    CheckIn_MfPopMenu->setEnabled(static_cast<bool>(windowRegistry().factory(QStringLiteral("CheckIn_Menu"))));
    mi_GuestLeave->setEnabled(
        static_cast<bool>(windowRegistry().quickCheckOut) && Room_ListView->item(first)->data(ImageRole).toInt() == 2);
}

// Only the first selected room is passed on. The window runs modally and is deleted when exec
// returns.
void TMainForm::CheckIn_MfPopMenuClick()
{
    const QStringList rooms = selectedRoomsInBoardOrder();
    const WindowFactory make = windowRegistry().factory(QStringLiteral("CheckIn_Menu"));
    if (rooms.isEmpty() || !make)
        return;
    OpenOptions options;
    options.roomStr = rooms.first();
    std::unique_ptr<QDialog> window(make(this, options));
    if (window)
        window->exec();
}

// The quick check-out receives every selected room, and a positive return rebuilds the board.
void TMainForm::mi_GuestLeaveClick()
{
    const QStringList rooms = selectedRoomsInBoardOrder();
    if (rooms.isEmpty() || !windowRegistry().quickCheckOut)
        return;
    if (windowRegistry().quickCheckOut(rooms) > 0)
        SetRoom_LV();
}

// Availability is checked again, so a right never enables an entry without a handler or registered
// window. Unknown names are ignored.
void TMainForm::setEntryEnabled(const QString &name, bool enabled)
{
    if (QAction *a = m_actions.value(name))
        a->setEnabled(enabled && (isBuiltInEntry(name) || windowRegistry().has(name)));
}

// Only entries that name a right are touched, each enabled when the operator's row grants it.
// Entries without a right keep the state buildMenus gave them.
void TMainForm::InitMenu()
{
    const std::optional<OperatorRow> row = findOperator(dm().conn(), SystemSettings.Staffer);
    if (!row) {
        requestProgramEnd();
        return;
    }
    for (const MenuDef &menu : mainMenus()) {
        for (const MenuEntry &entry : menu.entries) {
            if (!entry.right.isEmpty())
                setEntryEnabled(entry.name, row->right(entry.right));
        }
    }
}

// Four names are handled here. The rest open through the window registry, with EncodeCard_Menu
// opening on page 5 and ReadCard_Menu without its cancel option.
void TMainForm::openEntry(const QString &name)
{
    QAction *a = m_actions.value(name);
    if (!a || !a->isEnabled())
        return;
    if (name == QLatin1String("N39"))
        return N39Click();
    if (name == QLatin1String("N40"))
        return N40Click();
    if (name == QLatin1String("OprManual_Menu"))
        return OprManual_MenuClick();
    if (name == QLatin1String("FAQ_Menu"))
        return FAQ_MenuClick();
    OpenOptions options;
    if (name == QLatin1String("EncodeCard_Menu"))
        options.page = 5;
    else if (name == QLatin1String("ReadCard_Menu"))
        options.showCancel = false;
    windowRegistry().open(name, this, options);
}

// The save dialog proposes a time-stamped name in the database's folder. backupDatabase itself
// refuses a target that already exists, so the operator is never asked about overwriting.
void TMainForm::N39Click()
{
    const QSqlDatabase db = dm().conn();
    const QString title = MessageText(2);
    if (Sql::isPostgres(db)) {
        prompts().information(this, title, MessageText(15));
        return;
    }
    const QString folder = dialogFolder(db);
    const QString target = prompts().saveFileName(
        this, QString(), QDir(folder).filePath(backupFileName(Clock::now())), QStringLiteral("Data(*.db)"));
    if (target.isEmpty())
        return;
    const BackupResult result = backupDatabase(db, target);
    switch (result.outcome) {
    case BackupOutcome::Done:
        prompts().information(this, title, MessageText(3));
        break;
    case BackupOutcome::TargetExists:
        prompts().error(this, title, MessageText(4));
        break;
    case BackupOutcome::ServerDatabase:
        prompts().information(this, title, MessageText(15));
        break;
    case BackupOutcome::Failed:
        prompts().error(this, title, MessageText(12) + QLatin1Char('\n') + result.reason);
        break;
    }
}

void TMainForm::N40Click()
{
    const QSqlDatabase db = dm().conn();
    const QString title = MessageText(2);
    if (Sql::isPostgres(db)) {
        prompts().information(this, title, MessageText(15));
        return;
    }
    const QString folder = dialogFolder(db);
    const QString source = prompts().openFileName(this, QString(), folder, QStringLiteral("Data(*.db)"));
    if (source.isEmpty())
        return;
    // A missing file comes back as Missing before anything is touched.
    // No tick may query the connection while it is closed.
    Timer1->stop();
    // restoreDatabase closes and reopens the connection itself, and the timer restarts whatever
    // the outcome.
    const RestoreResult result = restoreDatabase(source);
    Timer1->start();
    switch (result.outcome) {
    case RestoreOutcome::Done:
        prompts().information(this, title, MessageText(6));
        break;
    case RestoreOutcome::Missing:
        prompts().error(this, title, MessageText(7));
        break;
    case RestoreOutcome::NotOurs:
        prompts().error(this, title, MessageText(16));
        break;
    case RestoreOutcome::Newer:
        prompts().error(this, title, result.reason);
        break;
    case RestoreOutcome::SameFile:
        prompts().error(this, title, MessageText(17));
        break;
    case RestoreOutcome::ServerDatabase:
        prompts().information(this, title, MessageText(15));
        break;
    case RestoreOutcome::Failed:
        prompts().information(this, title, MessageText(11) + QLatin1Char('\n') + result.reason);
        break;
    }
}

// Only encoder types 2 and 3 have a manual; any other type opens nothing.
void TMainForm::OprManual_MenuClick()
{
    QString file;
    if (EncoderType == 2)
        file = QStringLiteral("0802IC02.htm");
    else if (EncoderType == 3)
        file = QStringLiteral("0804Rf03.htm");
    else
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(Paths::inProgramDir(file)));
}

void TMainForm::FAQ_MenuClick()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(Paths::inProgramDir(QStringLiteral("Manual.htm"))));
}

void TMainForm::A_SysExitExecute()
{
    close();
}

// The tick stops before the window closes, so no rebuild runs during shutdown.
void TMainForm::closeEvent(QCloseEvent *event)
{
    Timer1->stop();
    event->accept();
}
