/*
 * Sets up rooms: building and floor numbers list the free room numbers as icons, and
 * double-clicking one appends a new row to the room grid with its numbers filled, for a door
 * number and room type. Existing rows can be edited in the grid too. At most one row is pending at
 * a time (m_pendingRow); storePending writes it through Rooms::storeNew or storeEdited when OK is
 * pressed, the current row leaves it, or another free room is double-clicked. m_filling and
 * m_storing mute the edit signals while the code changes the model itself, and closing reverts
 * anything unstored.
 */
#include "setup/rooms/RoomInfo_Form.h"

#include "lang/Translation.h"
#include "setup/rooms/RoomSetup.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Paths.h"
#include "store/RoomTypes.h"
#include "ui/BitmapIcon.h"
#include "ui/CharacterLimit.h"
#include "ui/NamedWidgets.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {
using Widgets::button;
using Widgets::named;

// OK-only box with no icon, titled with ApplicationTitle read as Latin-1.
void showMessage(QWidget *parent, const QString &text)
{
    prompts().message(
        parent, QMessageBox::NoIcon, QString::fromLatin1(ApplicationTitle), text, QMessageBox::Ok, QMessageBox::Ok);
}

// Tells the window as soon as the clerk types into a cell: the model hears
// of the edit only when the cell is left.
class TypingDelegate : public QStyledItemDelegate {
public:
    // typed is called on each keystroke the user makes in a line-edit cell editor.
    TypingDelegate(std::function<void()> typed, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_typed(std::move(typed))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only line-edit editors report typing; other editor kinds stay silent.
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            QObject::connect(edit, &QLineEdit::textEdited, edit, m_typed);
        return editor;
    }

protected:
    std::function<void()> m_typed;
};

// The room type column offers the titles of the room types.
class PickListDelegate : public TypingDelegate {
public:
    PickListDelegate(const QStringList &items, std::function<void()> typed, QObject *parent)
        : TypingDelegate(std::move(typed), parent)
        , m_items(items)
    {
    }

    // Offers the titles given at construction; an item picked by the user reports like typing.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("RoomTypeStr_PickList"));
        box->addItems(m_items);
        QObject::connect(box, &QComboBox::activated, box, m_typed);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // findText gives -1 when the cell's text is not among the titles, so no item is chosen.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // Writes only a chosen, different title, so closing the box unchanged leaves the row clean
        // for the dataChanged check.
        if (box->currentIndex() >= 0 && box->currentText() != index.data(Qt::EditRole).toString())
            model->setData(index, box->currentText());
    }

private:
    QStringList m_items;
};
} // namespace

TRoomInfo_Form::TRoomInfo_Form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RoomInfo_Form"));
    setWindowTitle(QString::fromUtf8("房间设置"));

    RoomInfo_LV = named<QListWidget>("RoomInfo_LV", this);
    // Free room numbers show as fixed icons that rearrange with the width.
    RoomInfo_LV->setViewMode(QListView::IconMode);
    RoomInfo_LV->setIconSize(QSize(32, 32));
    RoomInfo_LV->setResizeMode(QListView::Adjust);
    RoomInfo_LV->setMovement(QListView::Static);
    RoomInfo_LV->setSelectionMode(QAbstractItemView::SingleSelection);
    Label1 = named<QLabel>("Label1", QString::fromUtf8("楼号："), this);
    Label2 = named<QLabel>("Label2", QString::fromUtf8("楼层："), this);
    Building_Edit = named<QLineEdit>("Building_Edit", this);
    Floor_Edit = named<QLineEdit>("Floor_Edit", this);
    Label1->setBuddy(Building_Edit);
    Label2->setBuddy(Floor_Edit);
    RoomInfo_LV->setAccessibleName(QString::fromUtf8("可用房间号"));
    // Building and floor take two characters each.
    limitCharacters(Building_Edit, 2);
    limitCharacters(Floor_Edit, 2);
    GenRoomNumber_Bt = button("GenRoomNumber_Bt", "生成房间号", this);
    GenRoomNumber_Bt->setEnabled(false);
    RoomInfo_Dbg = named<QTableView>("RoomInfo_Dbg", this);
    RoomInfo_Dbg->setAccessibleName(QString::fromUtf8("房间列表"));
    RoomInfo_Dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    RoomInfo_Dbg->verticalHeader()->hide();
    Ok_Bt = button("Ok_Bt", "确定(&E)", this);
    Delete_Bt = button("Delete_Bt", "删除(&D)", this);
    Exit_Bt = button("Exit_Bt", "关闭(&C)", this);
    Ok_Bt->setEnabled(false);
    Delete_Bt->setEnabled(false);

    auto *choose = new QHBoxLayout;
    choose->addWidget(Label1);
    choose->addWidget(Building_Edit);
    choose->addWidget(Label2);
    choose->addWidget(Floor_Edit);
    choose->addWidget(GenRoomNumber_Bt);
    choose->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : { Ok_Bt, Delete_Bt, Exit_Bt })
        buttons->addWidget(b);
    auto *right = new QVBoxLayout;
    right->addWidget(RoomInfo_Dbg, 1);
    right->addLayout(buttons);
    auto *left = new QVBoxLayout;
    left->addLayout(choose);
    left->addWidget(RoomInfo_LV, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);
    resize(860, 520);

    // The icon of every free room: Normal.bmp in the program directory, or the window icon when
    // the file is missing or gives no icon.
    const QString picture = Paths::inProgramDir(QStringLiteral("pic/build/Normal.bmp"));
    if (QFileInfo::exists(picture))
        m_roomPicture = BitmapFileToIcon(picture);
    if (m_roomPicture.isNull())
        m_roomPicture = windowIcon();

    const QSqlDatabase db = dm().conn();
    RoomInfo_ado = new RoomInfoQuery(this, db);
    RoomInfo_ado->setHeaderData(column("SystemRoomStr"), Qt::Horizontal, QString::fromUtf8("系统房号"));
    RoomInfo_ado->setHeaderData(column("RoomStr"), Qt::Horizontal, QString::fromUtf8("实际门牌号码"));
    RoomInfo_ado->setHeaderData(column("RoomTypeStr"), Qt::Horizontal, QString::fromUtf8("房间类型"));
    RoomInfo_Dbg->setModel(RoomInfo_ado);
    // Only system room number, door number and room type show, moved into that order.
    const int shown[] = { column("SystemRoomStr"), column("RoomStr"), column("RoomTypeStr") };
    for (int c = 0; c < RoomInfo_ado->columnCount(); ++c)
        RoomInfo_Dbg->setColumnHidden(c, std::find(std::begin(shown), std::end(shown), c) == std::end(shown));
    for (int i = 0; i < 3; ++i)
        RoomInfo_Dbg->horizontalHeader()->moveSection(RoomInfo_Dbg->horizontalHeader()->visualIndex(shown[i]), i);
    // Typing reports are ignored while the code fills a new row or stores.
    const auto typed = [this] {
        if (!m_filling && !m_storing)
            RoomInfo_DsStateChange();
    };
    RoomInfo_Dbg->setItemDelegate(new TypingDelegate(typed, RoomInfo_Dbg));
    RoomInfo_Dbg->setItemDelegateForColumn(
        column("RoomTypeStr"), new PickListDelegate(RoomTypes::titles(db), typed, RoomInfo_Dbg));
    reload();
    // After the grid has its columns, so that their titles are translated too.
    translateWindow(this);
    installCapturePrompt(this, CapturePrompt::WhileInactive);

    connect(Building_Edit, &QLineEdit::textChanged, this, [this] { Building_EditChange(); });
    connect(Floor_Edit, &QLineEdit::textChanged, this, [this] { Building_EditChange(); });
    connect(GenRoomNumber_Bt, &QPushButton::clicked, this, guarded([this] { GenRoomNumber(); }));
    connect(RoomInfo_LV, &QListWidget::itemDoubleClicked, this, guarded([this] { RoomInfo_LVDblClick(); }));
    connect(Ok_Bt, &QPushButton::clicked, this, guarded([this] { Ok_BtClick(); }));
    connect(Delete_Bt, &QPushButton::clicked, this, guarded([this] { Delete_BtClick(); }));
    connect(Exit_Bt, &QPushButton::clicked, this, &QDialog::reject);
    connect(RoomInfo_Dbg, &QTableView::clicked, this, guarded([this] { RoomInfo_DbgCellClick(); }));
    // The first real edit of a stored row marks it pending as an edited row; while a row is
    // already pending, later changes do not replace it.
    connect(RoomInfo_ado, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
        // An editor closed without a change is no edit.
        if (m_filling || m_storing || m_pendingRow >= 0 || !RoomInfo_ado->isDirty(topLeft))
            return;
        m_pendingRow = topLeft.row();
        m_pendingNew = false;
        RoomInfo_DsStateChange();
    });
    // Moving the current row off the pending row stores it.
    connect(RoomInfo_Dbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        guarded([this](const QModelIndex &current, const QModelIndex &previous) {
            rowChanged(current.row(), previous.row());
        }));
}

// Runs FormClose as done() does; m_closed makes the second call do nothing.
TRoomInfo_Form::~TRoomInfo_Form()
{
    FormClose();
}

void TRoomInfo_Form::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TRoomInfo_Form::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // A room not yet stored is abandoned.
    m_storing = true;
    RoomInfo_ado->revertAll();
    m_pendingRow = -1;
}

// The model's field index of name, or -1 when there is no such field.
int TRoomInfo_Form::column(const char *name) const
{
    return RoomInfo_ado->fieldIndex(QLatin1String(name));
}

void TRoomInfo_Form::reload()
{
    // Muted so the current-row change from reloading and selecting the first row starts no store.
    m_storing = true;
    RoomInfo_ado->reload();
    if (RoomInfo_ado->rowCount() > 0)
        RoomInfo_Dbg->setCurrentIndex(RoomInfo_ado->index(0, column("SystemRoomStr")));
    m_storing = false;
}

void TRoomInfo_Form::Building_EditChange()
{
    GenRoomNumber_Bt->setEnabled(!Building_Edit->text().isEmpty() && !Floor_Edit->text().isEmpty());
}

// On bad input shows the message and returns an empty value; focus goes to Building_Edit even when
// the floor is at fault.
QString TRoomInfo_Form::twoDigits(QLineEdit *edit)
{
    const Rooms::TwoDigits result = Rooms::FormatStrTo2Digits(edit->text());
    if (!result.message.isEmpty()) {
        showMessage(this, result.message);
        Building_Edit->setFocus();
    }
    return result.value;
}

void TRoomInfo_Form::fillList(int building, int floor)
{
    // Free numbers of that building and floor, padded to two digits: 7 shows as 07.
    const QList<int> free = Rooms::freeRoomNumbers(dm().conn(), building, floor);
    RoomInfo_LV->clear();
    for (const int n : free)
        new QListWidgetItem(m_roomPicture, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), RoomInfo_LV);
    // The button stays off until an edit changes again.
    GenRoomNumber_Bt->setEnabled(false);
}

void TRoomInfo_Form::GenRoomNumber()
{
    const QString building = twoDigits(Building_Edit);
    if (building.isEmpty())
        return;
    const QString floor = twoDigits(Floor_Edit);
    if (floor.isEmpty())
        return;
    fillList(building.toInt(), floor.toInt());
}

// Lists the free rooms again without any message, and only when both edits give a value; otherwise
// the list is left as it is.
void TRoomInfo_Form::listAgain()
{
    const Rooms::TwoDigits building = Rooms::FormatStrTo2Digits(Building_Edit->text());
    const Rooms::TwoDigits floor = Rooms::FormatStrTo2Digits(Floor_Edit->text());
    if (!building.value.isEmpty() && !floor.value.isEmpty())
        fillList(building.value.toInt(), floor.value.toInt());
}

void TRoomInfo_Form::RoomInfo_LVDblClick()
{
    const QList<QListWidgetItem *> selected = RoomInfo_LV->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem *item = selected.first();
    // Each bad number shows its message and ends the double-click.
    if (twoDigits(Building_Edit).isEmpty() || twoDigits(Floor_Edit).isEmpty())
        return;
    // An edited room is stored before a new one is begun.
    if (isEditPending() && !storePending(true))
        return;
    // No new room is begun while a row is still pending.
    if (m_pendingRow >= 0)
        return;

    // Kept for storeNew, which stores these numbers.
    m_newRoom = Rooms::newRoom(Building_Edit->text(), Floor_Edit->text(), item->text().toInt());
    // Muted so the fields set below are not taken as the clerk's edits.
    m_filling = true;
    const int row = RoomInfo_ado->rowCount();
    RoomInfo_ado->insertRow(row);
    const auto set = [&](const char *name, const QVariant &value) {
        RoomInfo_ado->setData(RoomInfo_ado->index(row, column(name)), value);
    };
    set("SystemRoomStr", m_newRoom.systemRoomStr);
    set("Buiding", m_newRoom.building);
    set("Floor", m_newRoom.floor);
    set("RoomNumber", m_newRoom.roomNumber);
    set("Room", m_newRoom.room);
    m_pendingRow = row;
    m_pendingNew = true;
    m_filling = false;
    RoomInfo_ado->setRoomStrEditable(true);
    RoomInfo_ado->setEditableRow(row);

    // The chosen number leaves the free list; deleting the item takes it out of the widget.
    delete item;
    // Choosing is locked until the new row is stored or refused.
    RoomInfo_LV->setEnabled(false);
    Building_Edit->setEnabled(false);
    Floor_Edit->setEnabled(false);
    Delete_Bt->setEnabled(false);
    Ok_Bt->setEnabled(true);
    const QModelIndex roomStr = RoomInfo_ado->index(row, column("RoomStr"));
    // Muted so moving to the new row does not count as leaving the pending row.
    m_storing = true;
    RoomInfo_Dbg->setCurrentIndex(roomStr);
    m_storing = false;
    RoomInfo_Dbg->setFocus();
    // Opens the door number cell for typing at once.
    RoomInfo_Dbg->edit(roomStr);
}

// Any edit allows OK and rules out Delete.
void TRoomInfo_Form::RoomInfo_DsStateChange()
{
    Ok_Bt->setEnabled(true);
    Delete_Bt->setEnabled(false);
}

void TRoomInfo_Form::rowChanged(int current, int previous)
{
    // Stores only when the user moves off the pending row; for example pending row 4, current
    // moving from 4 to 2, stores row 4.
    if (m_storing || !isEditPending() || previous != m_pendingRow || current == previous)
        return;
    storePending(true);
}

void TRoomInfo_Form::backToChoosing()
{
    listAgain();
    RoomInfo_LV->setEnabled(true);
    Building_Edit->setEnabled(true);
    Floor_Edit->setEnabled(true);
    Ok_Bt->setEnabled(false);
}

bool TRoomInfo_Form::storePending(bool inErrorBox)
{
    // Copied because m_pendingRow is cleared below, before the row is reverted or reloaded.
    const int row = m_pendingRow;
    const QString roomStr = RoomInfo_ado->data(RoomInfo_ado->index(row, column("RoomStr"))).toString();
    const QString roomType = RoomInfo_ado->data(RoomInfo_ado->index(row, column("RoomTypeStr"))).toString();
    QString refusal;
    try {
        refusal = m_pendingNew
            ? Rooms::storeNew(dm().conn(), m_newRoom, roomStr, roomType)
            : Rooms::storeEdited(dm().conn(),
                RoomInfo_ado->data(RoomInfo_ado->index(row, column("RecID"))).toLongLong(), roomStr, roomType);
    } catch (const DbError &) {
        refusal = QString::fromUtf8(Rooms::EmptyRoomStrMessage);
    }

    // Muted so the revert's model signals are not taken as edits.
    m_storing = true;
    m_pendingRow = -1;
    RoomInfo_ado->setEditableRow(-1);
    if (!refusal.isEmpty()) {
        // A new room is dropped (its number is free again); an edited one gets its stored values back.
        RoomInfo_ado->revertRow(row);
        m_storing = false;
        // Stores set off by leaving the row or by a double-click use the error box; the OK button
        // uses the plain message.
        if (inErrorBox)
            showError(refusal);
        else
            showMessage(this, refusal);
        backToChoosing();
        return false;
    }
    m_storing = false;
    // After a store the door number is locked again and the board is told that rooms changed.
    RoomInfo_ado->setRoomStrEditable(false);
    RoomsChanged = true;
    reload();
    backToChoosing();
    return true;
}

void TRoomInfo_Form::commitOpenEditor()
{
    // Writes an editor still open in the current cell into the model through its delegate, which
    // raises dataChanged when the value differs.
    const QModelIndex current = RoomInfo_Dbg->currentIndex();
    if (QWidget *editor = current.isValid() ? RoomInfo_Dbg->indexWidget(current) : nullptr)
        RoomInfo_Dbg->itemDelegateForIndex(current)->setModelData(editor, RoomInfo_ado, current);
}

void TRoomInfo_Form::Ok_BtClick()
{
    // Alt+E presses the button without taking the focus from the cell being typed in.
    commitOpenEditor();
    // With nothing pending, OK only returns to choosing.
    if (m_pendingRow < 0) {
        backToChoosing();
        return;
    }
    storePending(false);
}

void TRoomInfo_Form::Delete_BtClick()
{
    const QModelIndex current = RoomInfo_Dbg->currentIndex();
    // No delete while a row is pending, when the grid is empty or when no cell is current.
    if (RoomInfo_ado->rowCount() == 0 || !current.isValid() || m_pendingRow >= 0)
        return;
    Rooms::remove(dm().conn(), RoomInfo_ado->data(RoomInfo_ado->index(current.row(), column("RecID"))).toLongLong());
    // The board must drop the room too.
    RoomsChanged = true;
    reload();
}

void TRoomInfo_Form::RoomInfo_DbgCellClick()
{
    // A click allows Delete only while no row is pending.
    Delete_Bt->setEnabled(m_pendingRow < 0);
}

#include "moc_RoomInfo_Form.cpp"
