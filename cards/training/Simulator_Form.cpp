/*
 * Builds the training window for the card encoder simulator. The left group shows the
 * SimulatorControls encoder state and the card lying on it. The right group lists the hotel's
 * doors from Rooms::doors, presents the encoder's card to the chosen door's lock and lists that
 * lock's events. Texts come from two TLanguage objects, one for the window and one for the door
 * group, and each falls back to built-in defaults when a translation is empty or missing. Every
 * button handler calls SimulatorControls and then redraws, and a one-second timer also re-reads
 * the encoder so that changes made by other windows appear.
 */
#include "cards/training/Simulator_Form.h"

#include "lang/TLanguage.h"
#include "lang/Translation.h"
#include "lock/Identifiers.h"
#include "store/DataModule.h"
#include "ui/NamedWidgets.h"
#include "ui/TarvaneApplication.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using SimulatorControls::Answer;

// The messages as they read without a translation database: the window's
// (card words) and the door list's (the locks' answers).
QString defaultMessage(int number)
{
    // Keys are the numbers passed to message(), and an unknown number yields an empty string.
    // Entry 15 carries a %1 that cardTypeText fills with the raw card type.
    static const QMap<int, const char *> texts {
        { 1, "无卡" },
        { 2, "空白卡" },
        { 3, "是" },
        { 4, "否" },
        { 5, "清除卡" },
        { 6, "校时卡" },
        { 7, "应急卡" },
        { 8, "客人卡" },
        { 9, "楼层卡" },
        { 10, "区域卡" },
        { 11, "楼号卡" },
        { 12, "总控卡" },
        { 13, "终止卡" },
        { 14, "采集启动卡" },
        { 15, "卡类型%1" },
        { 16, "模拟发卡机无法使用！" },
    };
    return QString::fromUtf8(texts.value(number, ""));
}

QString defaultDoorsMessage(int number)
{
    // Keys are the numbers passed to doorsMessage(). Entry 15 wraps a refusal's text through %1 in
    // Present_BtClick.
    static const QMap<int, const char *> texts {
        { 1, "开门" },
        { 2, "已校时" },
        { 3, "已取开门记录" },
        { 4, "此前的客人卡作废" },
        { 5, "此前的卡作废" },
        { 6, "房间不符" },
        { 7, "已过期" },
        { 8, "尚未生效" },
        { 9, "挂失后作废" },
        { 10, "清除卡后作废" },
        { 11, "终止卡后作废" },
        { 12, "空白卡" },
        { 13, "发卡机上无卡！" },
        { 14, "请选择门锁！" },
        { 15, "拒绝：%1" },
    };
    return QString::fromUtf8(texts.value(number, ""));
}

// The window's message of each card type's name.
int cardTypeMessage(int type)
{
    // Types missing here, such as 7, 9, 11 and 13, map to 0, which cardTypeText turns into message
    // 15 carrying the number.
    static const QMap<int, int> messages { { 1, 5 }, { 2, 6 }, { 3, 7 }, { 4, 8 }, { 5, 9 }, { 6, 10 }, { 8, 11 },
        { 10, 12 }, { 12, 13 }, { 14, 14 }, { BlankCardType, 2 } };
    return messages.value(type, 0);
}

// The door list's message of each answer.
int answerMessage(SimulatorControls::Answer answer)
{
    using A = SimulatorControls::Answer;
    // An answer missing here maps to 0, and answerText then shows the window's message 16 instead
    // of a door message.
    static const QMap<int, int> messages { { A::Opened, 1 }, { A::ClockSet, 2 }, { A::RecordsTaken, 3 },
        { A::GuestCardsVoided, 4 }, { A::CardsStopped, 5 }, { A::WrongRoom, 6 }, { A::Expired, 7 },
        { A::NotYetValid, 8 }, { A::VoidAfterLossReport, 9 }, { A::VoidAfterClearCard, 10 },
        { A::VoidAfterStopCard, 11 }, { A::Blank, 12 }, { A::NoCard, 13 } };
    return messages.value(answer, 0);
}

// t must hold at least five fields: year, month, day, hour and minute. The year is zero-padded to
// four digits and the others to two, so 9 prints as "09".
QString timeText(const int16_t *t)
{
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(t[0], 4, 10, QLatin1Char('0'))
        .arg(t[1], 2, 10, QLatin1Char('0'))
        .arg(t[2], 2, 10, QLatin1Char('0'))
        .arg(t[3], 2, 10, QLatin1Char('0'))
        .arg(t[4], 2, 10, QLatin1Char('0'));
}

// Read-only, with single whole-row selection, so currentRow names one door. The grid starts with
// no rows, and callers set the row count.
QTableWidget *grid(const char *name, const QStringList &columns, QWidget *parent)
{
    auto *g = Widgets::named<QTableWidget>(name, 0, int(columns.size()), parent);
    g->setHorizontalHeaderLabels(columns);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Each cell gets a new item that the grid owns. Any item already in that cell is replaced.
void setRow(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(cells[c]));
}

} // namespace

TSimulator_Form::TSimulator_Form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Simulator_Form"));
    setWindowTitle(QString::fromUtf8("模拟发卡机与门锁"));
    setModal(false);

    Encoder_Group = Widgets::named<QGroupBox>("Encoder_Group", QString::fromUtf8("发卡机"), this);
    // Creates a caption label and a value label named <name>_Caption and <name>_Value, and stores
    // them through the reference parameters so the member pointers are filled. Value text is
    // selectable so it can be copied.
    const auto line = [this](const char *name, const char *caption, QLabel *&captionLabel, QLabel *&value) {
        captionLabel = Widgets::label(
            QLatin1String(name) + QStringLiteral("_Caption"), QString::fromUtf8(caption), Encoder_Group);
        value = Widgets::label(QLatin1String(name) + QStringLiteral("_Value"), QString(), Encoder_Group);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(150);
    };
    line("Device", "设备类型：", Device_Caption, Device_Value);
    line("Password", "系统密码：", Password_Caption, Password_Value);
    line("CardType", "卡类型：", CardType_Caption, CardType_Value);
    line("CardNo", "卡号：", CardNo_Caption, CardNo_Value);
    line("Building", "楼号：", Building_Caption, Building_Value);
    line("Floor", "楼层：", Floor_Caption, Floor_Value);
    line("Room", "房间：", Room_Caption, Room_Value);
    line("District", "区域：", District_Caption, District_Value);
    line("Start", "起始时间：", Start_Caption, Start_Value);
    line("End", "终止时间：", End_Caption, End_Value);
    line("Override", "应用挂失：", Override_Caption, Override_Value);
    line("Records", "开门记录：", Records_Caption, Records_Value);
    PutBlank_Bt = Widgets::button("PutBlank_Bt", "放空白卡", Encoder_Group);
    TakeCard_Bt = Widgets::button("TakeCard_Bt", "取走卡片", Encoder_Group);
    Connected_CB = Widgets::named<QCheckBox>("Connected_CB", QString::fromUtf8("发卡机已连接"), Encoder_Group);

    Simulator_Doors = Widgets::named<QGroupBox>("Simulator_Doors", QString::fromUtf8("门锁"), this);
    Doors_Label = Widgets::label(QStringLiteral("Doors_Label"), QString::fromUtf8("房间："), Simulator_Doors);
    Doors_Grid = grid("Doors_Grid",
        { QString::fromUtf8("房号"), QString::fromUtf8("楼号"), QString::fromUtf8("楼层"), QString::fromUtf8("房间"),
            QString::fromUtf8("区域") },
        Simulator_Doors);
    Doors_Label->setBuddy(Doors_Grid);
    Doors_Grid->setAccessibleName(QString::fromUtf8("房间"));
    Present_Bt = Widgets::button("Present_Bt", "刷卡开门", Simulator_Doors);
    Answer_Label = Widgets::label(QStringLiteral("Answer_Label"), QString(), Simulator_Doors);
    Answer_Label->setMinimumWidth(260);
    Events_Label
        = Widgets::label(QStringLiteral("Events_Label"), QString::fromUtf8("开门记录与拒绝："), Simulator_Doors);
    Events_Grid = grid("Events_Grid",
        { QString::fromUtf8("时间"), QString::fromUtf8("卡类型"), QString::fromUtf8("卡号"),
            QString::fromUtf8("结果") },
        Simulator_Doors);
    Events_Label->setBuddy(Events_Grid);
    Events_Grid->setAccessibleName(QString::fromUtf8("开门记录与拒绝"));
    Close_Bt = Widgets::button("Close_Bt", "关闭(&C)", this);

    auto *encoderButtons = new QHBoxLayout;
    encoderButtons->addWidget(PutBlank_Bt);
    encoderButtons->addWidget(TakeCard_Bt);
    encoderButtons->addStretch();
    auto *lines = new QFormLayout;
    // The form's row order comes from this list, not from the order of the line calls above.
    for (const auto &[caption, value] :
        { std::pair { Device_Caption, Device_Value }, std::pair { Password_Caption, Password_Value },
            std::pair { CardType_Caption, CardType_Value }, std::pair { CardNo_Caption, CardNo_Value },
            std::pair { Building_Caption, Building_Value }, std::pair { Floor_Caption, Floor_Value },
            std::pair { Room_Caption, Room_Value }, std::pair { District_Caption, District_Value },
            std::pair { Start_Caption, Start_Value }, std::pair { End_Caption, End_Value },
            std::pair { Override_Caption, Override_Value }, std::pair { Records_Caption, Records_Value } })
        lines->addRow(caption, value);
    auto *encoderLayout = new QVBoxLayout(Encoder_Group);
    encoderLayout->addWidget(Connected_CB);
    encoderLayout->addLayout(lines);
    encoderLayout->addStretch();
    encoderLayout->addLayout(encoderButtons);

    auto *present = new QHBoxLayout;
    present->addWidget(Present_Bt);
    present->addWidget(Answer_Label, 1);
    auto *doorsLayout = new QVBoxLayout(Simulator_Doors);
    doorsLayout->addWidget(Doors_Label);
    doorsLayout->addWidget(Doors_Grid, 2);
    doorsLayout->addLayout(present);
    doorsLayout->addWidget(Events_Label);
    doorsLayout->addWidget(Events_Grid, 3);

    auto *columns = new QHBoxLayout;
    columns->addWidget(Encoder_Group, 2);
    columns->addWidget(Simulator_Doors, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Close_Bt);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);
    resize(900, 520);

    // Each handler redraws at once after changing the simulator, instead of waiting up to a second
    // for the timer.
    connect(PutBlank_Bt, &QPushButton::clicked, this, guarded([this] {
        SimulatorControls::putBlankCard();
        refreshEncoder();
    }));
    connect(TakeCard_Bt, &QPushButton::clicked, this, guarded([this] {
        SimulatorControls::takeCard();
        refreshEncoder();
    }));
    connect(Connected_CB, &QCheckBox::clicked, this, guarded([this](bool on) {
        SimulatorControls::setConnected(on);
        refreshEncoder();
    }));
    connect(Present_Bt, &QPushButton::clicked, this, guarded([this] { Present_BtClick(); }));
    // Choosing another door, including through chooseDoor, re-lists that door's events.
    connect(Doors_Grid, &QTableWidget::itemSelectionChanged, this, guarded([this] { refreshEvents(); }));
    connect(Close_Bt, &QPushButton::clicked, this, &QDialog::close);

    // The door group gets its own translator, so the lock answers resolve through DoorsLanguage
    // separately from the window's messages.
    Language1 = translateWindow(this);
    DoorsLanguage = translateWindow(Simulator_Doors);
    installCapturePrompt(this);

    fillDoors();
    refreshEncoder();
    // The card windows change the card on the encoder while this window is open.
    m_poll = new QTimer(this);
    m_poll->setInterval(1000);
    connect(m_poll, &QTimer::timeout, this, [this] { refreshEncoder(); });
    m_poll->start();
}

// An empty translation counts as missing and falls back to the built-in text for that number.
QString TSimulator_Form::message(int number) const
{
    const QString text = Language1 ? Language1->MessageText(number) : QString();
    return text.isEmpty() ? defaultMessage(number) : text;
}

QString TSimulator_Form::doorsMessage(int number) const
{
    const QString text = DoorsLanguage ? DoorsLanguage->MessageText(number) : QString();
    return text.isEmpty() ? defaultDoorsMessage(number) : text;
}

// Example: type 5 maps to message 9. Type 7 has no entry, so it shows message 15 with 7 in place
// of %1.
QString TSimulator_Form::cardTypeText(int type) const
{
    const int number = cardTypeMessage(type);
    return number ? message(number) : message(15).arg(type);
}

QString TSimulator_Form::answerText(Answer answer) const
{
    const int number = answerMessage(answer);
    return number ? doorsMessage(number) : message(16);
}

// m_doors is replaced as a whole, and grid row r always shows m_doors[r]. chosenDoor and
// chooseDoor rely on this, and nothing here enables sorting that would break it.
void TSimulator_Form::fillDoors()
{
    m_doors = Rooms::doors(dm().conn());
    Doors_Grid->setRowCount(int(m_doors.size()));
    for (int r = 0; r < m_doors.size(); ++r) {
        const Rooms::Door &d = m_doors[r];
        setRow(Doors_Grid, r,
            { d.roomStr, QString::number(d.place.building), QString::number(d.place.floor),
                QString::number(d.place.roomNumber), QString::number(d.district) });
    }
    Doors_Grid->resizeColumnsToContents();
}

// With no current row, currentRow is -1, and the result is nullptr.
const Rooms::Door *TSimulator_Form::chosenDoor() const
{
    const int row = Doors_Grid->currentRow();
    return row >= 0 && row < m_doors.size() ? &m_doors[row] : nullptr;
}

// The first door with a matching door-plate wins. Selection and current cell are both set because
// chosenDoor reads currentRow.
bool TSimulator_Form::chooseDoor(const QString &roomStr)
{
    for (int r = 0; r < m_doors.size(); ++r) {
        if (m_doors[r].roomStr == roomStr) {
            Doors_Grid->selectRow(r);
            Doors_Grid->setCurrentCell(r, 0);
            return true;
        }
    }
    return false;
}

// Every value line is cleared first so that fields of an earlier card do not linger. A null state
// shows message 16, and a card that is not written shows message 1 for none and 2 otherwise.
void TSimulator_Form::showCard(const SimulatorControls::EncoderState *state)
{
    for (QLabel *value : { CardNo_Value, Building_Value, Floor_Value, Room_Value, District_Value, Start_Value,
             End_Value, Override_Value, Records_Value })
        value->clear();
    if (!state) {
        CardType_Value->setText(message(16));
        return;
    }
    if (state->card != SimulatorControls::CardOnEncoder::Written) {
        CardType_Value->setText(message(state->card == SimulatorControls::CardOnEncoder::None ? 1 : 2));
        return;
    }
    const TCardData &card = state->words;
    const int type = card.CardType[0];
    CardType_Value->setText(cardTypeText(type) + QStringLiteral(" (%1)").arg(type));
    CardNo_Value->setText(CardNoText(card.CardNo));
    Building_Value->setText(QString::number(card.Building));
    Floor_Value->setText(QString::number(card.Floor[0]));
    Room_Value->setText(QString::number(card.Room[0]));
    // A guest card also shows its door-plate when Rooms::namesAt finds one, for example room 12
    // followed by the door-plate in parentheses.
    if (type == GuestCardType) {
        const QString roomStr = Rooms::namesAt(dm().conn(), { card.Building, card.Floor[0], card.Room[0] }).roomStr;
        if (!roomStr.isEmpty())
            Room_Value->setText(Room_Value->text() + QStringLiteral(" (") + roomStr + QLatin1Char(')'));
    }
    District_Value->setText(QString::number(card.District[0]));
    Start_Value->setText(timeText(card.StartTime));
    End_Value->setText(timeText(card.EndTime));
    // An Override of 0 shows message 3, and any other value shows message 4.
    Override_Value->setText(message(card.Override == 0 ? 3 : 4));
    // The door-record count is shown only for type 14.
    if (type == 14)
        Records_Value->setText(QString::number(state->doorRecords));
}

// Runs on each timer tick as well as after every action. With no encoder state, the four controls
// are disabled, including Present_Bt, and device and password are blanked.
void TSimulator_Form::refreshEncoder()
{
    const std::optional<SimulatorControls::EncoderState> state = SimulatorControls::encoder();
    for (QWidget *w : { static_cast<QWidget *>(PutBlank_Bt), static_cast<QWidget *>(TakeCard_Bt),
             static_cast<QWidget *>(Connected_CB), static_cast<QWidget *>(Present_Bt) })
        w->setEnabled(state.has_value());
    showCard(state ? &*state : nullptr);
    if (!state) {
        Device_Value->clear();
        Password_Value->clear();
        return;
    }
    // setChecked does not emit clicked, so this does not call setConnected back.
    Connected_CB->setChecked(state->connected);
    Device_Value->setText(QString::number(state->deviceType));
    Password_Value->setText(systemPasswordText(state->password.data()));
}

// With no door chosen, message 14 is shown. Otherwise the answer is prefixed with the door-plate,
// and refusals are wrapped in message 15.
void TSimulator_Form::Present_BtClick()
{
    const Rooms::Door *door = chosenDoor();
    if (!door) {
        Answer_Label->setText(doorsMessage(14));
        return;
    }
    const Answer answer = SimulatorControls::presentCard(
        { door->place.building, door->place.floor, door->place.roomNumber }, door->district);
    const QString text = answerText(answer);
    // Counts as refused every answer whose value lies from WrongRoom to Blank, so this depends on
    // the declared order of Answer.
    const bool refused = answer >= Answer::WrongRoom && answer <= Answer::Blank;
    Answer_Label->setText(door->roomStr + QStringLiteral(": ") + (refused ? doorsMessage(15).arg(text) : text));
    // Both refreshes follow so that the lock's new event and the card as it stands after
    // presenting appear at once.
    refreshEvents();
    refreshEncoder();
}

void TSimulator_Form::refreshEvents()
{
    // Rows are cleared first, so with no door chosen the grid stays empty.
    Events_Grid->setRowCount(0);
    const Rooms::Door *door = chosenDoor();
    if (!door)
        return;
    const QList<SimulatorControls::LockEvent> events
        = SimulatorControls::lockEvents({ door->place.building, door->place.floor, door->place.roomNumber });
    Events_Grid->setRowCount(int(events.size()));
    // The newest first.
    for (int i = 0; i < events.size(); ++i) {
        // Row i takes the event at index size-1-i: with three events, row 0 shows events[2].
        const SimulatorControls::LockEvent &e = events[events.size() - 1 - i];
        setRow(Events_Grid, i,
            { e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")), cardTypeText(e.cardType),
                CardNoText(e.cardNo.data()), answerText(e.answer) });
    }
    Events_Grid->resizeColumnsToContents();
}
