/*
 * Builds the room picker dialog: option controls on the left, a one-column grid of door-plates on
 * the right and a status bar below. Each query reads the filter from the radio buttons and the two
 * lists, fetches rows into m_rows and rebuilds the grid from them, so a grid row number indexes
 * m_rows directly. Moving the current row fills the detail labels and the record counter from
 * m_rows. Confirm or a double-click accepts the dialog, and pickRooms then reads the selected
 * door-plates before the dialog is destroyed.
 */
#include "desk/roompicker/RoomList_Form.h"

#include "desk/checkin/CheckInKeys.h"
#include "lang/Translation.h"
#include "store/DataModule.h"
#include "ui/DataWidgets.h"
#include "ui/NamedWidgets.h"
#include "ui/TarvaneApplication.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// A list entry other than its last ("所有...") names one value; nothing selected filters nothing.
std::optional<int> chosenValue(const QComboBox *list)
{
    // The last entry is the catch-all added in FormCreate, so choosing it, like having no
    // selection (index -1), yields no filter.
    const int index = list->currentIndex();
    if (index < 0 || index == list->count() - 1)
        return std::nullopt;
    bool ok = false;
    // A text that is not a whole number also filters nothing; for example "3" gives 3, while "3F"
    // gives nullopt.
    const int value = list->currentText().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

TRoomList_Form::TRoomList_Form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RoomList_Form"));
    setWindowTitle(QString::fromUtf8("客房情况"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    auto *options = new QGroupBox(QString::fromUtf8("客房查询选项"), this);
    options->setObjectName(QStringLiteral("Options_Group"));
    RoomStatus_RadioGroup = new QGroupBox(QString::fromUtf8("客房状态"), options);
    RoomStatus_RadioGroup->setObjectName(QStringLiteral("RoomStatus_RadioGroup"));
    FreeRooms_Radio = new QRadioButton(QString::fromUtf8("所有空房"), RoomStatus_RadioGroup);
    FreeRooms_Radio->setObjectName(QStringLiteral("FreeRooms_Radio"));
    AllRooms_Radio = new QRadioButton(QString::fromUtf8("所有客房"), RoomStatus_RadioGroup);
    AllRooms_Radio->setObjectName(QStringLiteral("AllRooms_Radio"));
    OccupiedRooms_Radio = new QRadioButton(QString::fromUtf8("已住客房"), RoomStatus_RadioGroup);
    OccupiedRooms_Radio->setObjectName(QStringLiteral("OccupiedRooms_Radio"));
    // All is the default, which matches RoomListFilter's default status.
    AllRooms_Radio->setChecked(true);
    auto *radios = new QVBoxLayout(RoomStatus_RadioGroup);
    radios->addWidget(FreeRooms_Radio);
    radios->addWidget(AllRooms_Radio);
    radios->addWidget(OccupiedRooms_Radio);

    Buiding_CB = new QComboBox(options);
    Buiding_CB->setObjectName(QStringLiteral("Buiding_CB"));
    Floor_CB = new QComboBox(options);
    Floor_CB->setObjectName(QStringLiteral("Floor_CB"));
    auto *filters = new QFormLayout;
    filters->addRow(Widgets::label("Buiding_Label", "楼   号：", options), Buiding_CB);
    filters->addRow(Widgets::label("Floor_Label", "楼   层：", options), Floor_CB);

    Query_Bt = Widgets::button("Query_Bt", "查询(&Q)", options);
    Confirm_Bt = Widgets::button("Confirm_Bt", "确定(&Y)", options);
    Close_Bt = Widgets::button("Close_Bt", "取消(&C)", options);

    auto *roomData = new QGroupBox(QString::fromUtf8("客房资料"), options);
    roomData->setObjectName(QStringLiteral("RoomData_Group"));
    RoomStr_Value = Widgets::label("RoomStr_Value", QString(), roomData);
    Buiding_Value = Widgets::label("Buiding_Value", QString(), roomData);
    Floor_Value = Widgets::label("Floor_Value", QString(), roomData);
    State_Value = Widgets::label("State_Value", QString(), roomData);
    auto *data = new QFormLayout(roomData);
    data->addRow(Widgets::label("RoomStr_Label", "房号：", roomData), RoomStr_Value);
    data->addRow(Widgets::label("BuidingData_Label", "楼号：", roomData), Buiding_Value);
    data->addRow(Widgets::label("FloorData_Label", "楼层：", roomData), Floor_Value);
    data->addRow(Widgets::label("State_Label", "入住状态：", roomData), State_Value);

    auto *left = new QVBoxLayout(options);
    left->addWidget(RoomStatus_RadioGroup);
    left->addLayout(filters);
    left->addWidget(Query_Bt);
    left->addWidget(roomData);
    left->addStretch();
    left->addWidget(Confirm_Bt);
    left->addWidget(Close_Bt);

    RoomInfo_DBGrid = new QTableView(this);
    RoomInfo_DBGrid->setAccessibleName(QString::fromUtf8("客房列表"));
    RoomInfo_DBGrid->setObjectName(QStringLiteral("RoomInfo_DBGrid"));
    RoomInfo_DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RoomInfo_DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets several rooms be picked at once; selectedRoomStrs returns them all.
    RoomInfo_DBGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RoomInfo_DBGrid->horizontalHeader()->setStretchLastSection(true);
    // Rows are six pixels taller than a line of the grid's font.
    RoomInfo_DBGrid->verticalHeader()->setDefaultSectionSize(RoomInfo_DBGrid->fontMetrics().height() + 6);
    // Selected rows navy with white text; the others keep the colour of their occupancy.
    QPalette palette = RoomInfo_DBGrid->palette();
    // The colours are set for the inactive group too, so a selection keeps its navy colour when
    // the grid loses focus.
    for (const auto group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Highlight, QColor(Qt::darkBlue));
        palette.setColor(group, QPalette::HighlightedText, QColor(Qt::white));
    }
    RoomInfo_DBGrid->setPalette(palette);
    m_model = new QStandardItemModel(0, 1, this);
    m_model->setHorizontalHeaderLabels({ QString::fromUtf8("房号") });
    RoomInfo_DBGrid->setModel(m_model);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    StatusPanel1 = Widgets::label("StatusPanel1", " 记录：", StatusBar1);
    StatusBar1->addWidget(StatusPanel1, 1);

    auto *body = new QHBoxLayout;
    body->addWidget(options);
    body->addWidget(RoomInfo_DBGrid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar1);
    resize(560, 440);

    connect(Query_Bt, &QPushButton::clicked, this, guarded([this] { Query_BtClick(); }));
    connect(Confirm_Bt, &QPushButton::clicked, this, &QDialog::accept);
    connect(Close_Bt, &QPushButton::clicked, this, &QDialog::reject);
    connect(RoomInfo_DBGrid, &QAbstractItemView::doubleClicked, this, [this] { RoomInfo_DBGridDblClick(); });
    // Tracks the current row rather than the selection, so the detail labels also follow keyboard
    // movement.
    connect(RoomInfo_DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this] { RoomList_AdoAfterScroll(); });

    new CheckInKeys(this);
    FormCreate();
}

void TRoomList_Form::FormCreate()
{
    // Language1 is kept for the messageText lookups made later by the catch-all entries and the
    // detail labels.
    Language1 = translateWindow(this);
    installCapturePrompt(this);
    runGuarded([this] {
        fillDataTypeList(dm(), 4, Buiding_CB);
        fillDataTypeList(dm(), 5, Floor_CB);
    });
    // The catch-all entries are appended after the data-type entries, and chosenValue relies on
    // them being last.
    Buiding_CB->addItem(messageText(Language1, 0, "所有楼号"));
    Floor_CB->addItem(messageText(Language1, 1, "所有楼层"));
    // Selecting the catch-all entries makes the first query unfiltered by building and floor.
    Buiding_CB->setCurrentIndex(Buiding_CB->count() - 1);
    Floor_CB->setCurrentIndex(Floor_CB->count() - 1);
    runGuarded([this] { FindRoomList(); });
}

RoomListFilter TRoomList_Form::currentFilter() const
{
    // If neither radio is checked, status stays at All.
    RoomListFilter filter;
    filter.building = chosenValue(Buiding_CB);
    filter.floor = chosenValue(Floor_CB);
    if (FreeRooms_Radio->isChecked())
        filter.status = RoomStatusFilter::Free;
    else if (OccupiedRooms_Radio->isChecked())
        filter.status = RoomStatusFilter::Occupied;
    return filter;
}

void TRoomList_Form::FindRoomList()
{
    // Model rows and m_rows are cleared and refilled together so that grid row numbers keep
    // indexing m_rows.
    m_model->removeRows(0, m_model->rowCount());
    m_rows.clear();
    m_rows = ::FindRoomList(currentFilter(), dm().conn());
    const QColor occupiedColour(Qt::red);
    const QColor freeColour(Qt::white);
    for (const RoomListRow &row : m_rows) {
        auto *item = new QStandardItem(row.roomStr);
        item->setEditable(false);
        item->setData(QColor(Qt::black), Qt::ForegroundRole);
        // Occupied rooms get black text on red; free rooms get black on white.
        item->setData(row.occupied() ? occupiedColour : freeColour, Qt::BackgroundRole);
        m_model->appendRow(item);
    }
    // NoUpdate makes the first row current without selecting it, so nothing is picked until the
    // user selects. The current-row change still fills the detail labels.
    if (!m_rows.empty())
        RoomInfo_DBGrid->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
}

void TRoomList_Form::Query_BtClick()
{
    FindRoomList();
}

void TRoomList_Form::RoomList_AdoAfterScroll()
{
    const QModelIndex current = RoomInfo_DBGrid->currentIndex();
    // An invalid current index, as after the model has been emptied, leaves the labels as they
    // were.
    if (!current.isValid() || current.row() >= int(m_rows.size()))
        return;
    const RoomListRow &row = m_rows[current.row()];
    RoomStr_Value->setText(row.roomStr);
    Buiding_Value->setText(QString::number(row.building));
    Floor_Value->setText(QString::number(row.floor));
    State_Value->setText(row.occupied() ? messageText(Language1, 2, "在住") : messageText(Language1, 3, "空房"));
    // For example, with the default text, the third of 12 rows shows "记录：3 / 12".
    StatusPanel1->setText(messageText(Language1, 4, "记录：") + QString::number(current.row() + 1)
        + QStringLiteral(" / ") + QString::number(m_rows.size()));
}

void TRoomList_Form::RoomInfo_DBGridDblClick()
{
    accept();
}

QStringList TRoomList_Form::selectedRoomStrs() const
{
    // selectedRows follows no grid order, so the list is sorted by row here.
    QModelIndexList selected = RoomInfo_DBGrid->selectionModel()->selectedRows();
    std::sort(
        selected.begin(), selected.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList roomStrs;
    for (const QModelIndex &index : selected)
        if (index.row() < int(m_rows.size()))
            roomStrs << m_rows[index.row()].roomStr;
    return roomStrs;
}

std::optional<QStringList> pickRooms(QWidget *parent)
{
    // Deleted only after the selection was read; never deleted inside exec().
    const auto form = std::make_unique<TRoomList_Form>(parent);
    // Cancel or Esc gives nullopt; an accepted dialog with nothing selected gives an empty list.
    if (form->exec() != QDialog::Accepted)
        return std::nullopt;
    return form->selectedRoomStrs();
}
