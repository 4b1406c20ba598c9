/*
 * Reads the card on the encoder and shows its type, times, loss-report word and room and, when the
 * cancel button is offered, cancels the card. Reading goes through Encoder::ReadCard and then
 * describeCard, which turns the raw card into the texts placed in the read-only boxes. Cancelling
 * reads the card again and offers to close the live stays of a guest card's room. When any stays
 * are closed it sets RoomsChanged, and then it wipes the card. The override radio pair only
 * displays a value, and clearOverrideChoice is the one way both end up unchecked.
 */
#include "desk/cardread/CheckCardForm.h"

#include "desk/cardread/CardReading.h"
#include "desk/checkout/GuestLeave_Form.h"
#include "lang/Translation.h"
#include "lock/CardOperations.h"
#include "lock/Encoder.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "ui/CardWrite.h"
#include "ui/NamedWidgets.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Every field of the window is a named, read-only line edit, so the operator sees card data but
// never types it.
QLineEdit *readOnlyBox(QWidget *parent, const char *name)
{
    auto *box = Widgets::named<QLineEdit>(name, parent);
    box->setReadOnly(true);
    return box;
}

} // namespace

TCheckCardForm::TCheckCardForm(QWidget *parent, bool showCancel)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CheckCardForm"));
    setWindowTitle(QString::fromUtf8("读卡/注销卡"));

    CardType_Edit = readOnlyBox(this, "CardType_Edit");
    District_Edit = readOnlyBox(this, "District_Edit");
    StartTime_Edit = readOnlyBox(this, "StartTime_Edit");
    Building_Edit = readOnlyBox(this, "Building_Edit");
    EndTime_Edit = readOnlyBox(this, "EndTime_Edit");
    Floor_Edit = readOnlyBox(this, "Floor_Edit");
    RoomNo_Edit = readOnlyBox(this, "RoomNo_Edit");

    Override_RG = new QWidget(this);
    Override_RG->setObjectName(QStringLiteral("Override_RG"));
    OverrideYes_Rb = new QRadioButton(QString::fromUtf8("是"), Override_RG);
    OverrideYes_Rb->setObjectName(QStringLiteral("OverrideYes_Rb"));
    OverrideNo_Rb = new QRadioButton(QString::fromUtf8("否"), Override_RG);
    OverrideNo_Rb->setObjectName(QStringLiteral("OverrideNo_Rb"));
    // Shows the card; the operator does not choose.
    OverrideYes_Rb->setAttribute(Qt::WA_TransparentForMouseEvents);
    OverrideNo_Rb->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without focus, keyboard keys cannot move the check either; with the mouse transparency
    // above, the pair changes only from code.
    OverrideYes_Rb->setFocusPolicy(Qt::NoFocus);
    OverrideNo_Rb->setFocusPolicy(Qt::NoFocus);
    // The group makes the pair exclusive, so checking one button from code unchecks the other.
    m_overrideGroup = new QButtonGroup(this);
    m_overrideGroup->addButton(OverrideYes_Rb);
    m_overrideGroup->addButton(OverrideNo_Rb);
    auto *radios = new QHBoxLayout(Override_RG);
    radios->setContentsMargins(0, 0, 0, 0);
    radios->addWidget(OverrideYes_Rb);
    radios->addWidget(OverrideNo_Rb);
    radios->addStretch();

    ReadCard_Bt = new QPushButton(QString::fromUtf8("读  卡(&R)"), this);
    ReadCard_Bt->setObjectName(QStringLiteral("ReadCard_Bt"));
    Register_Bt = new QPushButton(QString::fromUtf8("注  销(&G)"), this);
    Register_Bt->setObjectName(QStringLiteral("Register_Bt"));
    Close_Bt = new QPushButton(QString::fromUtf8("关  闭(&C)"), this);
    Close_Bt->setObjectName(QStringLiteral("Close_Bt"));
    // Only the read button is default, so Enter reads a card rather than cancelling it or closing
    // the window.
    Register_Bt->setAutoDefault(false);
    Close_Bt->setAutoDefault(false);
    ReadCard_Bt->setDefault(true);
    // The cancel button is built in every window but shown only when the caller passes showCancel.
    Register_Bt->setVisible(showCancel);

    Prompt_Label = new QLabel(this);
    Prompt_Label->setObjectName(QStringLiteral("Prompt_Label"));
    Prompt_Label->setMinimumHeight(24);
    QFont promptFont = Prompt_Label->font();
    // The prompt is drawn four points larger than the window's own font.
    promptFont.setPointSize(promptFont.pointSize() + 4);
    Prompt_Label->setFont(promptFont);

    auto *fields = new QGridLayout;
    fields->addWidget(Widgets::labelOf(CardType_Edit, "CardType_Label", "卡 类型：", this), 0, 0);
    fields->addWidget(CardType_Edit, 0, 1);
    fields->addWidget(Widgets::labelOf(District_Edit, "District_Label", "区  域:", this), 0, 2);
    fields->addWidget(District_Edit, 0, 3);
    fields->addWidget(Widgets::labelOf(StartTime_Edit, "StartTime_Label", "起始时间：", this), 1, 0);
    fields->addWidget(StartTime_Edit, 1, 1);
    fields->addWidget(Widgets::labelOf(Building_Edit, "Building_Label", "楼    号：", this), 1, 2);
    fields->addWidget(Building_Edit, 1, 3);
    fields->addWidget(Widgets::labelOf(EndTime_Edit, "EndTime_Label", "终止时间：", this), 2, 0);
    fields->addWidget(EndTime_Edit, 2, 1);
    fields->addWidget(Widgets::labelOf(Floor_Edit, "Floor_Label", "楼    层：", this), 2, 2);
    fields->addWidget(Floor_Edit, 2, 3);
    fields->addWidget(Widgets::label("Override_Label", "是否挂失：", this), 3, 0);
    fields->addWidget(Override_RG, 3, 1);
    fields->addWidget(Widgets::labelOf(RoomNo_Edit, "RoomNo_Label", "客    房：", this), 3, 2);
    fields->addWidget(RoomNo_Edit, 3, 3);
    fields->setColumnStretch(1, 2);
    fields->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ReadCard_Bt);
    buttons->addWidget(Register_Bt);
    buttons->addWidget(Close_Bt);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(Prompt_Label);
    layout->addLayout(buttons);
    resize(520, 230);

    // Both card actions run through guarded; Close simply rejects the dialog.
    connect(ReadCard_Bt, &QPushButton::clicked, this, guarded([this] { ReadCard_BtClick(); }));
    connect(Register_Bt, &QPushButton::clicked, this, guarded([this] { Register_BtClick(); }));
    connect(Close_Bt, &QPushButton::clicked, this, &QDialog::reject);
    new CloseOnEscape(this);
    installCapturePrompt(this);
    FormCreate();
}

void TCheckCardForm::FormCreate()
{
    translateWindow(this);
}

void TCheckCardForm::clearOverrideChoice()
{
    // An exclusive group keeps its checked button when it is unchecked directly.
    m_overrideGroup->setExclusive(false);
    OverrideYes_Rb->setChecked(false);
    OverrideNo_Rb->setChecked(false);
    // Exclusivity is restored so that the next setChecked(true) again unchecks the other button.
    m_overrideGroup->setExclusive(true);
}

void TCheckCardForm::ShowPromptMessage(int16_t code)
{
    Prompt_Label->setText(EncoderResultText(code));
}

void TCheckCardForm::ReadCard_BtClick()
{
    TCardData card;
    // The button is disabled and the window repainted before the read, so the disabled state is
    // drawn while Encoder::ReadCard runs; it is enabled again whatever the result.
    ReadCard_Bt->setEnabled(false);
    repaint();
    const int16_t code = Encoder::ReadCard(card);
    ReadCard_Bt->setEnabled(true);
    // A failed read shows the encoder's message and leaves the previous card's values in the
    // boxes.
    if (code != Encoder::Success) {
        ShowPromptMessage(code);
        return;
    }
    // describeCard throws CardTimeError for a card time that is no date; the boxes then keep their
    // previous values.
    const CardDisplay display = describeCard(card, dm().conn());
    // A blank card (type outside 1 to 15) empties only the times, type and loss-report choice;
    // room, building, floor and district still show the previous card.
    if (display.blank) {
        StartTime_Edit->clear();
        EndTime_Edit->clear();
        CardType_Edit->clear();
        clearOverrideChoice();
        Prompt_Label->setText(QString::fromUtf8("新卡！"));
        return;
    }
    StartTime_Edit->setText(display.startTime);
    EndTime_Edit->setText(display.endTime);
    CardType_Edit->setText(display.cardType);
    // Word 0 checks 是, word 1 checks 否, and any other word leaves neither checked.
    if (display.overrideApplied)
        (*display.overrideApplied ? OverrideYes_Rb : OverrideNo_Rb)->setChecked(true);
    else
        clearOverrideChoice();
    RoomNo_Edit->setText(display.room);
    Floor_Edit->setText(display.floor);
    Building_Edit->setText(display.building);
    District_Edit->setText(display.district);
    ShowPromptMessage(Encoder::Success);
}

int TCheckCardForm::closeStaysOfCancelledCard(const TCardData &card)
{
    const QSqlDatabase db = dm().conn();
    const std::optional<QString> roomStr = cancelledCardRoom(card, db);
    if (!roomStr)
        return 0;
    const QStringList rooms = LiveStaysOfCard(card.CardNo, roomStr, db);
    // With no live stays the operator is not asked, and 0 is returned.
    if (rooms.isEmpty())
        return 0;
    // Declining closes nothing and returns 0; the caller still wipes the card.
    if (!prompts().confirm(nullptr, QMessageBox::Critical, CloseStaysTitle(), CloseStaysQuestion(rooms)))
        return 0;
    return CloseStaysOfCard(card.CardNo, roomStr, db);
}

void TCheckCardForm::Register_BtClick()
{
    // A turn that tests false ends the click before the card is read.
    CardWriteTurn turn(Register_Bt);
    if (!turn)
        return;
    TCardData card;
    const int16_t read = Encoder::ReadCard(card);
    // A failed read stops here, with no stays closed and the card not wiped.
    if (read != Encoder::Success) {
        ShowPromptMessage(read);
        return;
    }
    // The board may have been redrawn, and the flag cleared, while the
    // question was open: a board drawn with the stays still live must be redrawn.
    if (closeStaysOfCancelledCard(card) > 0)
        RoomsChanged = true;
    // Held only now: the button stays as it is while the question is open.
    turn.hold(this);
    // The card is wiped by its number whether stays were closed, none existed or the question was
    // declined.
    const int16_t wiped = Encoder::ClearCardData(card.CardNo);
    ShowPromptMessage(wiped);
}
