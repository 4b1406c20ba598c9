/*
 * Extension dialog: a guest card read fills the room, the start and the end; the operator changes
 * the end or the days, and Confirm hands the room, both moments and the guest's name to
 * extendStay. Days_Edit and the end picker follow each other: a days change sets end = start +
 * days, an end change sets days = start.daysTo(end). setEndDate blocks the picker's signals, so a
 * date set by the window never rewrites Days_Edit. Any encoder answer is shown and clears the
 * room, which Confirm needs before it does anything.
 */
#include "desk/cardchange/ModifyGuestCard_Form.h"

#include "desk/cardchange/Extension.h"
#include "desk/checkout/GuestLeave_Form.h"
#include "lang/TLanguage.h"
#include "lang/Translation.h"
#include "lock/CardOperations.h"
#include "lock/Encoder.h"
#include "lock/StayTimes.h"
#include "store/AppState.h"
#include "store/Clock.h"
#include "store/DataModule.h"
#include "store/Settings.h"
#include "ui/CardPrompts.h"
#include "ui/CardWrite.h"
#include "ui/CharacterLimit.h"
#include "ui/NamedWidgets.h"
#include "ui/TarvaneApplication.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <optional>

TModifyGuestCard_Form::TModifyGuestCard_Form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ModifyGuestCard_Form"));
    setWindowTitle(QString::fromUtf8("续房"));

    auto *roomGroup = new QGroupBox(this);
    roomGroup->setObjectName(QStringLiteral("Room_GB"));
    se_Room1 = new QLineEdit(roomGroup);
    se_Room1->setObjectName(QStringLiteral("se_Room1"));
    se_Room1->setReadOnly(true);
    Button1 = new QPushButton(QString::fromUtf8("读  卡"), roomGroup);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *roomRow = new QHBoxLayout(roomGroup);
    roomRow->addWidget(Widgets::labelOf(se_Room1, "Room_Label", "房号：", roomGroup));
    roomRow->addWidget(se_Room1, 1);
    roomRow->addWidget(Button1);

    auto *stayGroup = new QGroupBox(QString::fromUtf8("入住信息"), this);
    stayGroup->setObjectName(QStringLiteral("Stay_GB"));
    Days_Edit = new QLineEdit(stayGroup);
    Days_Edit->setObjectName(QStringLiteral("Days_Edit"));
    SD_GQI_Dtp = Widgets::longDatePicker("SD_GQI_Dtp", stayGroup);
    ST_GQI_Dtp = Widgets::timePicker("ST_GQI_Dtp", stayGroup);
    ST_GQI_Dtp->setAccessibleName(QString::fromUtf8("入住时刻"));
    // The start can't be edited: it comes from the form's creation time or from a card read.
    SD_GQI_Dtp->setEnabled(false);
    ST_GQI_Dtp->setEnabled(false);
    ED_GQI_Dtp = Widgets::longDatePicker("ED_GQI_Dtp", stayGroup);
    ET_GQI_Dtp = Widgets::timePicker("ET_GQI_Dtp", stayGroup);
    ET_GQI_Dtp->setAccessibleName(QString::fromUtf8("退房时刻"));
    E_H_GQI = new QLineEdit(stayGroup);
    E_H_GQI->setObjectName(QStringLiteral("E_H_GQI"));
    limitCharacters(E_H_GQI, 20);
    GuestCode_Edit = new QLineEdit(QStringLiteral("1"), stayGroup);
    GuestCode_Edit->setObjectName(QStringLiteral("GuestCode_Edit"));
    limitCharacters(GuestCode_Edit, 20);
    auto *stay = new QGridLayout(stayGroup);
    stay->addWidget(Widgets::labelOf(Days_Edit, "Days_Label", "入住天数：", stayGroup), 0, 0);
    stay->addWidget(Days_Edit, 0, 1);
    stay->addWidget(Widgets::labelOf(SD_GQI_Dtp, "SD_Label", "入住时间：", stayGroup), 1, 0);
    stay->addWidget(SD_GQI_Dtp, 1, 1);
    stay->addWidget(ST_GQI_Dtp, 1, 2);
    stay->addWidget(Widgets::labelOf(ED_GQI_Dtp, "ED_Label", "退房时间：", stayGroup), 2, 0);
    stay->addWidget(ED_GQI_Dtp, 2, 1);
    stay->addWidget(ET_GQI_Dtp, 2, 2);
    stay->addWidget(Widgets::labelOf(E_H_GQI, "Guest_Label", "客人姓名：", stayGroup), 3, 0);
    stay->addWidget(E_H_GQI, 3, 1, 1, 2);
    stay->addWidget(Widgets::labelOf(GuestCode_Edit, "GuestCode_Label", "证   件：", stayGroup), 4, 0);
    stay->addWidget(GuestCode_Edit, 4, 1, 1, 2);

    Confirm_Bt = new QPushButton(QString::fromUtf8("发卡(&Y)"), this);
    Confirm_Bt->setObjectName(QStringLiteral("Confirm_Bt"));
    Close_Bt = new QPushButton(QString::fromUtf8("关闭&C)"), this);
    Close_Bt->setObjectName(QStringLiteral("Close_Bt"));
    // Enter must never issue a card.
    for (QPushButton *button : { Button1, Confirm_Bt, Close_Bt })
        button->setAutoDefault(false);
    Prompt_Label = new QLabel(this);
    Prompt_Label->setObjectName(QStringLiteral("Prompt_Label"));
    Prompt_Label->setMinimumHeight(24);
    QFont promptFont = Prompt_Label->font();
    promptFont.setPointSize(promptFont.pointSize() + 4);
    Prompt_Label->setFont(promptFont);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Confirm_Bt);
    buttons->addWidget(Close_Bt);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(roomGroup);
    layout->addWidget(stayGroup);
    layout->addLayout(buttons);
    layout->addWidget(Prompt_Label);

    setTabOrder(Button1, Days_Edit);
    setTabOrder(Days_Edit, ED_GQI_Dtp);
    setTabOrder(ED_GQI_Dtp, ET_GQI_Dtp);
    setTabOrder(ET_GQI_Dtp, E_H_GQI);
    setTabOrder(E_H_GQI, GuestCode_Edit);
    setTabOrder(GuestCode_Edit, Confirm_Bt);
    setTabOrder(Confirm_Bt, Close_Bt);

    new CloseOnEscape(this);
    installCapturePrompt(this);
    // FormCreate runs before the connections below, so its initial days text and dates fire none
    // of the change handlers.
    FormCreate();

    connect(Days_Edit, &QLineEdit::textChanged, this, guarded([this] { Days_EditChange(); }));
    connect(ED_GQI_Dtp, &QDateEdit::dateChanged, this, guarded([this] { ED_GQI_DtpChange(); }));
    connect(se_Room1, &QLineEdit::textChanged, this, guarded([this] { se_Room1Change(); }));
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    connect(Confirm_Bt, &QPushButton::clicked, this, guarded([this] { Confirm_BtClick(); }));
    connect(Close_Bt, &QPushButton::clicked, this, &QDialog::reject);
}

void TModifyGuestCard_Form::FormCreate()
{
    // Language1 may stay null; Confirm then uses the room alone as the explanation.
    Language1 = translateWindow(this);
    const QDateTime now = Clock::now();
    SD_GQI_Dtp->setDate(now.date());
    ST_GQI_Dtp->setTime(now.time());
    ET_GQI_Dtp->setTime(SystemSettings.LeaveTime);
    Days_Edit->setText(QString::number(SystemSettings.DayCount));
    // With DayCount 1, opened on 10 May, Days_Edit shows 1 and the end is 11 May at the leave
    // time.
    setEndDate(now.date().addDays(SystemSettings.DayCount));
}

void TModifyGuestCard_Form::setEndDate(const QDate &date)
{
    // An end beyond what the picker can hold leaves it as it is.
    if (!date.isValid() || date < ED_GQI_Dtp->minimumDate() || date > ED_GQI_Dtp->maximumDate())
        return;
    // Blocking dateChanged keeps ED_GQI_DtpChange from running, so Days_Edit keeps the operator's
    // text as typed.
    const QSignalBlocker block(ED_GQI_Dtp);
    ED_GQI_Dtp->setDate(date);
}

void TModifyGuestCard_Form::moveEndDateByDays()
{
    // Text that wholeNumber rejects leaves the end as it is; start 10 May with "3" gives 13 May.
    if (const std::optional<int> days = wholeNumber(Days_Edit->text()))
        setEndDate(SD_GQI_Dtp->date().addDays(*days));
}

void TModifyGuestCard_Form::Days_EditChange()
{
    moveEndDateByDays();
}

void TModifyGuestCard_Form::se_Room1Change()
{
    // The room text changes on a card read and after Confirm clears it; the end is then recomputed
    // from the current start and days.
    moveEndDateByDays();
}

void TModifyGuestCard_Form::ED_GQI_DtpChange()
{
    // An end before the start gives a negative count.
    Days_Edit->setText(QString::number(SD_GQI_Dtp->date().daysTo(ED_GQI_Dtp->date())));
}

void TModifyGuestCard_Form::ShowPromptMessage(int16_t code)
{
    // RoomsChanged is set only when the encoder reports success; the prompt text is shown for
    // every code.
    if (code == Encoder::Success)
        RoomsChanged = true;
    Prompt_Label->setText(EncoderResultText(code));
}

void TModifyGuestCard_Form::Button1Click()
{
    const GuestCardRead read = readGuestCard(dm().conn());
    if (read.code != Encoder::Success) {
        ShowPromptMessage(read.code);
        return;
    }
    // A card that isn't a guest card clears the prompt and leaves the fields as they were.
    if (!read.guestCard) {
        Prompt_Label->clear();
        return;
    }
    // The room is set before the start, so se_Room1Change briefly moves the end from the old
    // start; setEndDate below then puts the card's end.
    se_Room1->setText(read.roomStr);
    SD_GQI_Dtp->setDate(read.start.date());
    // Seconds are dropped from the card's start.
    ST_GQI_Dtp->setTime(QTime(read.start.time().hour(), read.start.time().minute()));
    setEndDate(read.endDate);
    ET_GQI_Dtp->setTime(SystemSettings.LeaveTime);
    // Setting the days fires Days_EditChange, which recomputes the same end from start plus days;
    // a card from 1 June to 4 June shows 3.
    Days_Edit->setText(QString::number(SD_GQI_Dtp->date().daysTo(ED_GQI_Dtp->date())));
}

void TModifyGuestCard_Form::Confirm_BtClick()
{
    const QString roomStr = se_Room1->text();
    // The room field is read-only, so without a card read Confirm does nothing.
    if (roomStr.isEmpty())
        return;
    if (!CheckDateRange(SD_GQI_Dtp->date().startOfDay(), ED_GQI_Dtp->date().startOfDay(), this))
        return;
    CardWriteTurn turn(Confirm_Bt);
    if (!turn)
        return;
    turn.hold(this);

    ExtensionRequest request;
    request.roomStr = roomStr;
    request.start = stayMoment(SD_GQI_Dtp->date(), ST_GQI_Dtp->time(), SystemSettings.TimeTolerance);
    request.end = stayMoment(ED_GQI_Dtp->date(), ET_GQI_Dtp->time(), SystemSettings.TimeTolerance);
    request.holder = E_H_GQI->text();
    // The explanation is the language's message 2 followed by the room, or the room alone without
    // a language.
    request.explanation = (Language1 ? Language1->MessageText(2) : QString()) + roomStr;
    const std::optional<int16_t> result = extendStay(request, dm().conn());
    // Without a live stay for the room nothing is shown and the room stays filled.
    if (!result)
        return;
    ShowPromptMessage(*result);
    // Cleared after any encoder answer, so another Confirm needs a new card read.
    se_Room1->clear();
}
