/*
 * Issues special cards from a tabbed dialog, with one page per SpecialCardKind, each built by
 * buildPage into m_pages at the kind's page index. The building, floor and district lists are
 * created once and moved onto whichever page needs them. FormCreate seeds every picker from the
 * clock (by its tag), fills the lists and applies the first page's right. Each tab change checks
 * again whether the operator may make that card, enabling the sheet and the write button. A write
 * click prepares the card, dispatches by tab index to makeCard, builds a SpecialCardRequest from
 * the current page and shows the issuing result in the prompt label.
 */
#include "cards/specialcards/MakeCard_Form.h"

#include "lang/Translation.h"
#include "lock/CardOperations.h"
#include "lock/StayTimes.h"
#include "store/AppState.h"
#include "store/Clock.h"
#include "store/DataModule.h"
#include "store/Settings.h"
#include "ui/CardWrite.h"
#include "ui/CharacterLimit.h"
#include "ui/DataWidgets.h"
#include "ui/NamedWidgets.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Picker tags: a date picker with tag 1 opens on tomorrow, with tag 0 on today.
const char *const TagProperty = "tag";

using Widgets::labelOf;
using Widgets::named;

// The tag is read only by FormCreate, which picks today or tomorrow from it.
QDateEdit *datePicker(const QString &name, int tag, QWidget *parent)
{
    auto *picker = named<QDateEdit>(name, parent);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    picker->setProperty(TagProperty, tag);
    return picker;
}

QTimeEdit *timePicker(const QString &name, int tag, QWidget *parent)
{
    auto *picker = Widgets::timePicker(name, parent);
    picker->setProperty(TagProperty, tag);
    return picker;
}

QComboBox *choiceList(const char *name, QWidget *parent)
{
    auto *list = named<QComboBox>(QString::fromLatin1(name), parent);
    list->setEditable(false); // only listed values
    list->setMaxVisibleItems(15);
    list->setMinimumWidth(100);
    return list;
}

} // namespace

TMakeCard_Form::TMakeCard_Form(QWidget *parent, int page)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MakeCard_Form"));
    setWindowTitle(QString::fromUtf8("发行卡"));

    PageControl1 = named<QTabWidget>(QStringLiteral("PageControl1"), this);
    // The shared lists exist before any page is built, because buildPage moves them onto their
    // sheets.
    Buiding_CB = choiceList("Buiding_CB", this);
    Buiding_Flc_CB = choiceList("Buiding_Flc_CB", this);
    Floor_CB = choiceList("Floor_CB", this);
    District_CB = choiceList("District_CB", this);
    // The tab index is later used to index m_pages, which buildPage fills at kind.page.
    for (const SpecialCardKind &kind : specialCardKinds())
        PageControl1->addTab(buildPage(kind), QString::fromUtf8(kind.caption));

    Encode_Bt = named<QPushButton>(QStringLiteral("Encode_Bt"), QString::fromUtf8("发卡(&W)"), this);
    BitBtn2 = named<QPushButton>(QStringLiteral("BitBtn2"), QString::fromUtf8("关闭(&C)"), this);
    // Enter must never write a card.
    for (QPushButton *b : { Encode_Bt, BitBtn2 }) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // This stays disabled until PageControl1Change finds the right for the current page.
    Encode_Bt->setEnabled(false);
    Prompt_Label = named<QLabel>(QStringLiteral("Prompt_Label"), this);
    Prompt_Label->setMinimumHeight(24);
    Prompt_Label->setFrameShape(QFrame::StyledPanel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Encode_Bt);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    layout->addWidget(Prompt_Label);
    setMinimumSize(660, 340);

    connect(Encode_Bt, &QPushButton::clicked, this, guarded([this] { Encode_BtClick(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    connect(PageControl1, &QTabWidget::currentChanged, this, guarded([this] { PageControl1Change(); }));

    FormCreate();
    // Bringing another page forward applies that page's right through the change.
    if (page > 0 && page < SpecialCardKindCount)
        PageControl1->setCurrentIndex(page);
}

QWidget *TMakeCard_Form::buildPage(const SpecialCardKind &kind)
{
    const QString suffix = QString::fromLatin1(kind.suffix);
    auto *sheet = named<QWidget>(QStringLiteral("TabSheet_") + suffix);
    Page &page = m_pages[size_t(kind.page)];
    page.sheet = sheet;
    auto *grid = new QGridLayout(sheet);
    int row = 0;

    if (kind.page == TimeCardPage) {
        page.holder = named<QLineEdit>(QStringLiteral("E_H_Time"), sheet);
        // The holder field takes at most 20 characters.
        limitCharacters(page.holder, 20);
        grid->addWidget(
            labelOf(page.holder, QStringLiteral("Label_H_Time"), "持 卡 人：", sheet), row, 0, Qt::AlignRight);
        grid->addWidget(page.holder, row++, 1, 1, 2);
        TimeCardDt_DTP = datePicker(QStringLiteral("TimeCardDt_DTP"), 0, sheet);
        TimeCardTm_DTP = timePicker(QStringLiteral("TimeCardTm_DTP"), 0, sheet);
        TimeCardTm_DTP->setAccessibleName(QString::fromUtf8("设定时刻"));
        grid->addWidget(
            labelOf(TimeCardDt_DTP, QStringLiteral("Label_Set_Time"), "设定时间：", sheet), row, 0, Qt::AlignRight);
        grid->addWidget(TimeCardDt_DTP, row, 1);
        grid->addWidget(TimeCardTm_DTP, row++, 2);
    } else {
        page.holder = named<QLineEdit>(QStringLiteral("E_H_") + suffix, sheet);
        if (kind.page != 8) // the stop card's holder has no limit
            limitCharacters(page.holder, 20);
        grid->addWidget(
            labelOf(page.holder, QStringLiteral("Label_H_") + suffix, "持卡人：", sheet), row, 0, Qt::AlignRight);
        grid->addWidget(page.holder, row++, 1, 1, 2);

        // Every such card starts at the moment the window was opened.
        page.startDate = datePicker(QStringLiteral("SD_%1_Dtp").arg(suffix), 0, sheet);
        page.startTime = timePicker(QStringLiteral("ST_%1_Dtp").arg(suffix), 0, sheet);
        page.startTime->setAccessibleName(QString::fromUtf8("起始时刻"));
        page.startDate->setEnabled(false);
        page.startTime->setEnabled(false);
        grid->addWidget(
            labelOf(page.startDate, QStringLiteral("Label_S_") + suffix, "起始时间：", sheet), row, 0, Qt::AlignRight);
        grid->addWidget(page.startDate, row, 1);
        grid->addWidget(page.startTime, row++, 2);

        // Tag 1 makes the end date open on tomorrow.
        page.endDate = datePicker(QStringLiteral("ED_%1_Dtp").arg(suffix), 1, sheet);
        page.endTime = timePicker(QStringLiteral("ET_%1_Dtp").arg(suffix), 1, sheet);
        page.endTime->setAccessibleName(QString::fromUtf8("终止时刻"));
        grid->addWidget(
            labelOf(page.endDate, QStringLiteral("Label_E_") + suffix, "终止时间：", sheet), row, 0, Qt::AlignRight);
        grid->addWidget(page.endDate, row, 1);
        grid->addWidget(page.endTime, row++, 2);

        switch (kind.choice) {
        case SpecialCardKind::Choice::BuildingAndFloor:
            // setParent moves the shared list onto this sheet. A widget has one parent, so each
            // shared list sits on only the last sheet that takes it.
            Buiding_Flc_CB->setParent(sheet);
            Floor_CB->setParent(sheet);
            grid->addWidget(
                labelOf(Buiding_Flc_CB, QStringLiteral("Label_B_Floor"), "楼号：", sheet), row, 0, Qt::AlignRight);
            grid->addWidget(Buiding_Flc_CB, row++, 1);
            grid->addWidget(
                labelOf(Floor_CB, QStringLiteral("Label_F_Floor"), "楼层：", sheet), row, 0, Qt::AlignRight);
            grid->addWidget(Floor_CB, row++, 1);
            break;
        case SpecialCardKind::Choice::Building:
            Buiding_CB->setParent(sheet);
            grid->addWidget(
                labelOf(Buiding_CB, QStringLiteral("Label_B_Building"), "楼号：", sheet), row, 0, Qt::AlignRight);
            grid->addWidget(Buiding_CB, row++, 1);
            break;
        case SpecialCardKind::Choice::District:
            District_CB->setParent(sheet);
            grid->addWidget(
                labelOf(District_CB, QStringLiteral("Label_D_District"), "区域：", sheet), row, 0, Qt::AlignRight);
            grid->addWidget(District_CB, row++, 1);
            break;
        case SpecialCardKind::Choice::None:
            break;
        }
    }
    // Every page, the time card's included, carries the loss-report box.
    page.applyLoss = named<QCheckBox>(QStringLiteral("CB_eO_") + suffix, QString::fromUtf8("应用挂失"), sheet);
    grid->addWidget(page.applyLoss, row++, 1, 1, 2);
    // The stretch row and column keep the fields packed at the top left.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(3, 1);
    return sheet;
}

void TMakeCard_Form::FormCreate()
{
    Language1 = translateWindow(this);
    installCapturePrompt(this);
    // Every page's tab shows whole in the window's language: the window widens
    // instead of scrolling the tabs.
    PageControl1->setMinimumWidth(PageControl1->tabBar()->sizeHint().width());
    // The window's minimum grows to whatever the layout now needs, so it never shrinks below its
    // own minimum.
    setMinimumSize(minimumSize().expandedTo(layout()->minimumSize()));

    const QDateTime now = Clock::now();
    for (QDateEdit *picker : findChildren<QDateEdit *>())
        picker->setDate(picker->property(TagProperty).toInt() == 1 ? now.date().addDays(1) : now.date());
    // Every time picker starts at now. The end times are then replaced by the leave time.
    for (QTimeEdit *picker : findChildren<QTimeEdit *>())
        picker->setTime(now.time());
    for (const Page &page : m_pages) {
        // Pages without end pickers, such as the time card, are skipped.
        if (page.endTime)
            page.endTime->setTime(SystemSettings.LeaveTime);
    }
    TimeCardDt_DTP->setDate(now.date());
    TimeCardTm_DTP->setTime(now.time());

    runGuarded([this] {
        fillDataTypeList(dm(), 4, Buiding_CB);
        fillDataTypeList(dm(), 4, Buiding_Flc_CB);
        fillDataTypeList(dm(), 5, Floor_CB);
        fillDataTypeList(dm(), 6, District_CB);
    });

    // This applies the right of page 0, which is current at creation.
    runGuarded([this] { PageControl1Change(); });
}

void TMakeCard_Form::PageControl1Change()
{
    const int page = PageControl1->currentIndex();
    // The index is -1 only when there are no tabs.
    if (page < 0)
        return;
    const std::optional<bool> right = operatorMayMake(page, SystemSettings.Staffer, dm().conn());
    // An empty result means the operator's row was not found.
    if (!right) {
        // The operator's row has gone: the program ends.
        Encode_Bt->setEnabled(false);
        requestProgramEnd();
        // The reject is queued, so the dialog closes after the current call returns, including
        // when this runs from the constructor before the dialog is shown.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // Without the right, the whole sheet is disabled, not just the button.
    m_pages[size_t(page)].sheet->setEnabled(*right);
    Encode_Bt->setEnabled(*right);
    PageControl1->update();
}

void TMakeCard_Form::Encode_BtClick()
{
    CardWriteTurn turn(Encode_Bt);
    // When no turn is granted, nothing is prepared or written.
    if (!turn)
        return;
    Prompt_Label->clear();
    turn.hold(this);

    const int16_t prepared = PrepareCard();
    if (prepared != Encoder::Success) {
        // A failed preparation only shows its result text, and no card kind is written.
        ShowPromptMessage(prepared);
        return;
    }
    // Each tab index maps to the MC_* method that passes the same index to makeCard. Any other
    // index does nothing.
    switch (PageControl1->currentIndex()) {
    case 0:
        MC_Time();
        break;
    case 1:
        MC_Data();
        break;
    case 2:
        MC_Chief();
        break;
    case 3:
        MC_District();
        break;
    case 4:
        MC_Building();
        break;
    case 5:
        MC_Floor();
        break;
    case 6:
        MC_LongOpen();
        break;
    case 7:
        MC_Emergent();
        break;
    case 8:
        MC_Lost();
        break;
    default:
        break;
    }
}

void TMakeCard_Form::MC_Time()
{
    makeCard(0);
}

void TMakeCard_Form::MC_Data()
{
    makeCard(1);
}

void TMakeCard_Form::MC_Chief()
{
    makeCard(2);
}

void TMakeCard_Form::MC_District()
{
    makeCard(3);
}

void TMakeCard_Form::MC_Building()
{
    makeCard(4);
}

void TMakeCard_Form::MC_Floor()
{
    makeCard(5);
}

void TMakeCard_Form::MC_LongOpen()
{
    makeCard(6);
}

void TMakeCard_Form::MC_Emergent()
{
    makeCard(7);
}

void TMakeCard_Form::MC_Lost()
{
    makeCard(8);
}

void TMakeCard_Form::makeCard(int page)
{
    const Page &controls = m_pages[size_t(page)];
    SpecialCardRequest request;
    request.page = page;
    if (page == TimeCardPage) {
        // The time card starts at the click and sets the picked time into the locks, untouched.
        request.start = Clock::now();
        // The end date and time are taken from the time card's own pickers.
        request.end = QDateTime(TimeCardDt_DTP->date(), TimeCardTm_DTP->time());
    } else {
        // Every other card's times are moved later by the tolerance.
        const int tolerance = SystemSettings.TimeTolerance;
        request.start = stayMoment(controls.startDate->date(), controls.startTime->time(), tolerance);
        request.end = stayMoment(controls.endDate->date(), controls.endTime->time(), tolerance);
    }
    request.applyLossReport = controls.applyLoss->isChecked();

    // The floor card has its own building list; every other page uses Buiding_CB.
    QComboBox *building = page == FloorCardPage ? Buiding_Flc_CB : Buiding_CB;
    // missingChoiceMessage receives only whether each list has text, and it returns empty when the
    // page needs nothing more.
    const QString missing = missingChoiceMessage(page, !building->currentText().isEmpty(),
        !Floor_CB->currentText().isEmpty(), !District_CB->currentText().isEmpty());
    if (!missing.isEmpty()) {
        prompts().message(
            this, QMessageBox::NoIcon, QString::fromUtf8(ApplicationTitle), missing, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // The list texts become numbers. For example, "12" gives 12, while empty or non-numeric text
    // gives 0.
    request.building = int16_t(building->currentText().toInt());
    request.floor = int16_t(Floor_CB->currentText().toInt());
    request.district = int16_t(District_CB->currentText().toInt());
    request.holder = controls.holder->text();

    // Whatever issueSpecialCard returns, success or failure, ends up as text in the prompt label.
    ShowPromptMessage(issueSpecialCard(request, dm().conn()));
}

void TMakeCard_Form::ShowPromptMessage(int16_t result)
{
    Prompt_Label->setText(EncoderResultText(result));
}

#include "moc_MakeCard_Form.cpp"
