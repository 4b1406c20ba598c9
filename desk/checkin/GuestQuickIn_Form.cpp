/*
 * Collects a room, stay length and guest, then issues a guest card through issueCheckInCard. The
 * start date and time come from the clock and cannot be edited. The day count and the end date
 * keep each other in step, and the setters block the pickers' signals so neither update loops
 * back. F2 and the 选房 button open the registry's room picker. Subclasses build through the
 * protected constructor, which leaves FormCreate to them, and override the change handlers and the
 * prompt.
 */
#include "desk/checkin/GuestQuickIn_Form.h"

#include "desk/checkin/CheckIn.h"
#include "desk/checkin/CheckInKeys.h"
#include "lang/TLanguage.h"
#include "lang/Translation.h"
#include "lock/CardOperations.h"
#include "lock/Identifiers.h"
#include "store/Clock.h"
#include "store/DataModule.h"
#include "store/Settings.h"
#include "ui/CardPrompts.h"
#include "ui/CardWrite.h"
#include "ui/CharacterLimit.h"
#include "ui/NamedWidgets.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// A maxLength of 0 leaves the box with no character limit.
QLineEdit *textBox(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = Widgets::named<QLineEdit>(name, parent);
    if (maxLength > 0)
        limitCharacters(edit, maxLength);
    return edit;
}

} // namespace

// The public window is the day-counted one and runs its own setup after the controls are built.
TGuestQuickIn_Form::TGuestQuickIn_Form(QWidget *parent)
    : TGuestQuickIn_Form(parent, StayUnit::Days)
{
    FormCreate();
}

TGuestQuickIn_Form::TGuestQuickIn_Form(QWidget *parent, StayUnit unit)
    : QDialog(parent)
{
    const bool hours = unit == StayUnit::Hours;
    setObjectName(QStringLiteral("GuestQuickIn_Form"));
    setWindowTitle(QString::fromUtf8("开房--发行客人卡"));

    Room_Group = new QGroupBox(this);
    Room_Group->setObjectName(QStringLiteral("Room_Group"));
    se_Room1 = textBox(Room_Group, "se_Room1", 0);
    // Room for a door-plate however the row's captions and the screen's scale squeeze it.
    se_Room1->setMinimumWidth(se_Room1->fontMetrics().averageCharWidth() * 12);
    RoomList_Bt = Widgets::button("RoomList_Bt", "选房", Room_Group);
    RoomList_Bt->setFocusPolicy(Qt::ClickFocus);
    F2_Label = Widgets::label("F2_Label", "按F2显示房间列表", Room_Group);
    auto *roomRow = new QHBoxLayout(Room_Group);
    roomRow->addWidget(Widgets::labelOf(se_Room1, "Room_Label", "输入门牌号：", Room_Group));
    roomRow->addWidget(se_Room1, 1);
    roomRow->addWidget(RoomList_Bt);
    roomRow->addWidget(F2_Label);

    Stay_Group = new QGroupBox(QString::fromUtf8("入住信息"), this);
    Stay_Group->setObjectName(QStringLiteral("Stay_Group"));
    // The label and the visible unit are the only controls that differ between days and hours.
    Days_Label = Widgets::label("Days_Label", hours ? "入住钟点：" : "入住天数：", Stay_Group);
    Days_Edit = textBox(Stay_Group, "Days_Edit", 0);
    // Four characters limit typing only; text set by the window is kept whole.
    Days_Edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,4}")), Days_Edit));
    DaysUnit_Label = Widgets::label("DaysUnit_Label", hours ? "小时" : "", Stay_Group);
    DaysUnit_Label->setVisible(hours);
    Days_Label->setBuddy(Days_Edit);
    SD_GQI_Dtp = Widgets::longDatePicker("SD_GQI_Dtp", Stay_Group);
    // The start date and time are set from the clock in FormCreate and stay read-only.
    SD_GQI_Dtp->setEnabled(false);
    ST_GQI_Dtp = Widgets::timePicker("ST_GQI_Dtp", Stay_Group);
    ST_GQI_Dtp->setEnabled(false);
    ST_GQI_Dtp->setAccessibleName(QString::fromUtf8("入住时刻"));
    ED_GQI_Dtp = Widgets::longDatePicker("ED_GQI_Dtp", Stay_Group);
    ET_GQI_Dtp = Widgets::timePicker("ET_GQI_Dtp", Stay_Group);
    ET_GQI_Dtp->setAccessibleName(QString::fromUtf8("退房时刻"));
    E_H_GQI = textBox(Stay_Group, "E_H_GQI", 20);
    GuestCode_Edit = textBox(Stay_Group, "GuestCode_Edit", 20);
    CB_eO_GQI = new QCheckBox(QString::fromUtf8("应用挂失"), Stay_Group);
    CB_eO_GQI->setObjectName(QStringLiteral("CB_eO_GQI"));
    // Click-only focus keeps the check box out of keyboard navigation, as with the room button.
    CB_eO_GQI->setFocusPolicy(Qt::ClickFocus);

    auto *stay = new QGridLayout(Stay_Group);
    auto *daysRow = new QHBoxLayout;
    daysRow->addWidget(Days_Edit);
    daysRow->addWidget(DaysUnit_Label);
    daysRow->addStretch();
    stay->addWidget(Days_Label, 0, 0, Qt::AlignRight);
    stay->addLayout(daysRow, 0, 1, 1, 2);
    stay->addWidget(Widgets::labelOf(SD_GQI_Dtp, "SD_Label", "入住时间：", Stay_Group), 1, 0, Qt::AlignRight);
    stay->addWidget(SD_GQI_Dtp, 1, 1);
    stay->addWidget(ST_GQI_Dtp, 1, 2);
    stay->addWidget(Widgets::labelOf(ED_GQI_Dtp, "ED_Label", "退房时间：", Stay_Group), 2, 0, Qt::AlignRight);
    stay->addWidget(ED_GQI_Dtp, 2, 1);
    stay->addWidget(ET_GQI_Dtp, 2, 2);
    stay->addWidget(Widgets::labelOf(E_H_GQI, "GuestName_Label", "客人姓名：", Stay_Group), 3, 0, Qt::AlignRight);
    stay->addWidget(E_H_GQI, 3, 1, 1, 2);
    stay->addWidget(
        Widgets::labelOf(GuestCode_Edit, "GuestCode_Label", "证    件：", Stay_Group), 4, 0, Qt::AlignRight);
    stay->addWidget(GuestCode_Edit, 4, 1, 1, 2);
    stay->addWidget(CB_eO_GQI, 5, 1);

    Confirm_Bt = Widgets::button("Confirm_Bt", "发卡(&Y)", this);
    Close_Bt = Widgets::button("Close_Bt", "关闭&C)", this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Confirm_Bt);
    buttons->addWidget(Close_Bt);

    Prompt_Label = new QLabel(this);
    Prompt_Label->setObjectName(QStringLiteral("Prompt_Label"));
    Prompt_Label->setFrameShape(QFrame::StyledPanel);
    Prompt_Label->setMinimumHeight(Prompt_Label->fontMetrics().height() + 8);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Room_Group);
    layout->addWidget(Stay_Group);
    layout->addLayout(buttons);
    layout->addWidget(Prompt_Label);

    // Tab runs through room, stay length, end date and time, guest name and ID, then the two
    // buttons, skipping the start pickers.
    setTabOrder(se_Room1, Days_Edit);
    setTabOrder(Days_Edit, ED_GQI_Dtp);
    setTabOrder(ED_GQI_Dtp, ET_GQI_Dtp);
    setTabOrder(ET_GQI_Dtp, E_H_GQI);
    setTabOrder(E_H_GQI, GuestCode_Edit);
    setTabOrder(GuestCode_Edit, Confirm_Bt);
    setTabOrder(Confirm_Bt, Close_Bt);
    se_Room1->setFocus();

    // The handlers are virtual, so these connections reach a subclass's overrides.
    connect(Days_Edit, &QLineEdit::textChanged, this, guarded([this] { Days_EditChange(); }));
    connect(ED_GQI_Dtp, &QDateEdit::dateChanged, this, guarded([this] { ED_GQI_DtpChange(); }));
    connect(RoomList_Bt, &QPushButton::clicked, this, guarded([this] { RoomList_BtClick(); }));
    connect(Confirm_Bt, &QPushButton::clicked, this, guarded([this] { Confirm_BtClick(); }));
    connect(Close_Bt, &QPushButton::clicked, this, &QDialog::reject);
    // CheckInKeys is parented to this window; F2 opens the room picker and Esc rejects the dialog.
    new CheckInKeys(this, [this] { RoomList_BtClick(); });
}

void TGuestQuickIn_Form::FormCreate()
{
    Language1 = translateWindow(this);
    installCapturePrompt(this);
    const QDateTime now = Clock::now();
    SD_GQI_Dtp->setDate(now.date());
    // The end time starts at the configured leave time, and the end date follows the day count: a
    // DayCount of 2 on the 10th gives the 12th.
    ET_GQI_Dtp->setTime(SystemSettings.LeaveTime);
    ST_GQI_Dtp->setTime(now.time());
    // Setting this text also runs Days_EditChange through textChanged.
    Days_Edit->setText(QString::number(SystemSettings.DayCount));
    setEndDate(now.date().addDays(SystemSettings.DayCount));
}

void TGuestQuickIn_Form::setEndDate(const QDate &date)
{
    const QSignalBlocker blocker(ED_GQI_Dtp);
    ED_GQI_Dtp->setDate(date);
}

void TGuestQuickIn_Form::setEndTime(const QTime &time)
{
    const QSignalBlocker blocker(ET_GQI_Dtp);
    ET_GQI_Dtp->setTime(time);
}

// The start as shown, without the tolerance that stayMoment adds for the card.
QDateTime TGuestQuickIn_Form::shownStart() const
{
    return QDateTime(SD_GQI_Dtp->date(), ST_GQI_Dtp->time());
}

QDateTime TGuestQuickIn_Form::shownEnd() const
{
    return QDateTime(ED_GQI_Dtp->date(), ET_GQI_Dtp->time());
}

void TGuestQuickIn_Form::Days_EditChange()
{
    // Text that is not a whole number leaves the end date as it is.
    const std::optional<int> days = wholeNumber(Days_Edit->text());
    if (!days)
        return;
    // For example, a start on the 10th and "3" give an end date of the 13th; only the date moves
    // and the end time stays.
    const QDate end = SD_GQI_Dtp->date().addDays(*days);
    if (!end.isValid() || end < ED_GQI_Dtp->minimumDate() || end > ED_GQI_Dtp->maximumDate())
        return;
    setEndDate(end);
}

void TGuestQuickIn_Form::ED_GQI_DtpChange()
{
    // The count is in calendar days from start to end, negative for an end before the start.
    // Writing it runs Days_EditChange, which sets the same date with signals blocked, so nothing
    // loops.
    Days_Edit->setText(QString::number(SD_GQI_Dtp->date().daysTo(ED_GQI_Dtp->date())));
}

void TGuestQuickIn_Form::RoomList_BtClick()
{
    const WindowRegistry &registry = windowRegistry();
    if (!registry.pickRooms)
        return;
    const std::optional<QStringList> picked = registry.pickRooms(this);
    if (!picked)
        return;
    // Each picked room is written in turn, so the box ends with the last one; an empty pick leaves
    // it unchanged.
    for (const QString &roomStr : *picked)
        se_Room1->setText(roomStr);
}

void TGuestQuickIn_Form::Confirm_BtClick()
{
    const QString roomStr = se_Room1->text();
    // An unknown room is refused before a card write turn is taken.
    if (!RoomExists(roomStr, dm().conn())) {
        prompts().message(this, QMessageBox::NoIcon, QString::fromUtf8(ApplicationTitle),
            QString::fromUtf8("没有该房号！"), QMessageBox::Ok, QMessageBox::Ok);
        se_Room1->setFocus();
        return;
    }
    CardWriteTurn turn(Confirm_Bt);
    if (!turn)
        return;
    // The turn is held at once, before the date check and the card write.
    turn.hold(this);

    // Only the dates are checked here, both taken at the start of their day.
    if (!CheckDateRange(SD_GQI_Dtp->date().startOfDay(), ED_GQI_Dtp->date().startOfDay(), this))
        return;

    CheckInRequest request;
    request.roomStr = roomStr;
    // stayMoment combines the date, the time and the configured tolerance into the times written
    // to the card.
    request.start = stayMoment(SD_GQI_Dtp->date(), ST_GQI_Dtp->time(), SystemSettings.TimeTolerance);
    request.end = stayMoment(ED_GQI_Dtp->date(), ET_GQI_Dtp->time(), SystemSettings.TimeTolerance);
    request.applyLossReport = CB_eO_GQI->isChecked();
    request.guestName = E_H_GQI->text();
    request.guestId = GuestCode_Edit->text();
    // Without a loaded language the explanation is just the door-plate number.
    request.explanation = (Language1 ? Language1->MessageText(2) : QString()) + roomStr;
    // issueCheckInCard can throw DbError; otherwise its encoder code is shown as text.
    const int16_t code = issueCheckInCard(request, dm().conn());
    ShowPromptMessage(code);
}

void TGuestQuickIn_Form::ShowPromptMessage(int16_t code)
{
    Prompt_Label->setText(EncoderResultText(code));
}
