/*
 * Searches the card-issue journal by a range of issue days and one card type or all of them, shows
 * the rows in a read-only grid, and prunes rows older than the cutoff. FormCreate fills the
 * card-type list with its signals blocked, connects the list afterwards and runs the one opening
 * search, so changing the type later searches again. Each search sets a new query on
 * CardJournalModel, takes the total from a separate count, reapplies the column layout and reports
 * the current row as "row/total" in the first status panel. Pruning is offered only to an operator
 * whose row grants SystemInfo, and it searches again afterwards.
 */
#include "cards/journal/MC_R_From.h"

#include "lang/TLanguage.h"
#include "lang/Translation.h"
#include "store/Clock.h"
#include "store/DataModule.h"
#include "store/Operators.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "store/StoredText.h"
#include "ui/NamedWidgets.h"
#include "ui/Prompts.h"
#include "ui/RecordGrid.h"
#include "ui/TarvaneApplication.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Widgets::named;

// These three columns are the ones data() rewrites as "yyyy-MM-dd HH:mm:ss" text; every other
// column goes through StoredText::cell unchanged.
bool isDateTimeColumn(int column)
{
    return column == TMC_R_From::InputTime || column == TMC_R_From::StartTime || column == TMC_R_From::EndTime;
}

// The grid's titled columns; the others stay hidden.
const struct {
    int column;
    const char *title;
} GridTitles[] = {
    { TMC_R_From::C_Title, "卡种类" },
    { TMC_R_From::Rom, "卡号" },
    { TMC_R_From::Holder, "持卡人" },
    { TMC_R_From::MakeName, "发卡人" },
    { TMC_R_From::RoomStr, "房间" },
    { TMC_R_From::InputTime, "发卡时间" },
    { TMC_R_From::StartTime, "起始时间" },
    { TMC_R_From::EndTime, "结束时间" },
    { TMC_R_From::Explain, "摘要" },
};

} // namespace

int CardJournalModel::columnCount(const QModelIndex &parent) const
{
    // The model reports at least StatementColumns columns even before any query is set, so that
    // setHeaderData in the constructor succeeds; QSqlQueryModel rejects a section at or past
    // columnCount(). A child index gets 0, because the grid is a flat table.
    return parent.isValid() ? 0 : std::max(QSqlQueryModel::columnCount(parent), StatementColumns);
}

QVariant CardJournalModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = QSqlQueryModel::data(index, role);
    // Other roles, other columns and null values pass through StoredText::cell.
    if (role != Qt::DisplayRole || !isDateTimeColumn(index.column()) || value.isNull())
        return StoredText::cell(*this, index, value);
    const QDateTime dateTime = Sql::readDateTime(value);
    // A value that does not parse as a date-time is shown as stored rather than as an empty cell.
    return dateTime.isValid() ? QVariant(dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : value;
}

TMC_R_From::TMC_R_From(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MC_R_From"));
    setWindowTitle(QString::fromUtf8("查询发卡记录"));

    auto *typeLabel = named<QLabel>("Label1", QString::fromUtf8("卡类型："), this);
    CardType_CB = named<QComboBox>("CardType_CB", this);
    CardType_CB->setEditable(false);
    CardType_CB->setMaxVisibleItems(15);
    CardType_CB->setMinimumWidth(120);
    auto *fromLabel = named<QLabel>("Label2", QString::fromUtf8("查询时段：从"), this);
    DateStart_Dtp = Widgets::longDatePicker("DateStart_Dtp", this);
    auto *toLabel = named<QLabel>("Label3", QString::fromUtf8("至"), this);
    DateEnd_Dtp = Widgets::longDatePicker("DateEnd_Dtp", this);
    typeLabel->setBuddy(CardType_CB);
    fromLabel->setBuddy(DateStart_Dtp);
    toLabel->setBuddy(DateEnd_Dtp);

    Check_Bt = named<QPushButton>("Check_Bt", QString::fromUtf8("查 询(&R)"), this);
    DeleteOldData_Bt = named<QPushButton>("DeleteOldData_Bt", QString::fromUtf8("删除两个月以上制卡记录"), this);
    BitBtn2 = named<QPushButton>("BitBtn2", QString::fromUtf8("关 闭(&C)"), this);
    // Enter searches; it never prunes.
    DeleteOldData_Bt->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    Check_Bt->setDefault(true);
    // This stays disabled until FormCreate finds the operator's SystemInfo right.
    DeleteOldData_Bt->setEnabled(false);

    MC_S_ADO = new CardJournalModel(this);
    MC_S_ADO->setObjectName(QStringLiteral("MC_S_ADO"));
    DBGrid1 = named<RecordGrid>("DBGrid1", this);
    DBGrid1->setAccessibleName(QString::fromUtf8("发卡记录"));
    DBGrid1->setModel(MC_S_ADO);
    // The titles go onto the model once. columnCount() already gives 15 here, and later searches
    // do not set them again.
    for (const auto &title : GridTitles)
        MC_S_ADO->setHeaderData(title.column, Qt::Horizontal, QString::fromUtf8(title.title));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setWordWrap(false);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(100);
    // This must follow setModel, because setModel replaces the grid's selection model.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        guarded([this] { MC_S_ADOAfterScroll(); }));

    StatusBar1 = named<QStatusBar>("StatusBar1", this);
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(120);
        // Only the third panel takes the bar's spare width.
        StatusBar1->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }

    auto *filters = new QHBoxLayout;
    filters->addWidget(typeLabel);
    filters->addWidget(CardType_CB);
    filters->addSpacing(12);
    filters->addWidget(fromLabel);
    filters->addWidget(DateStart_Dtp);
    filters->addWidget(toLabel);
    filters->addWidget(DateEnd_Dtp);
    filters->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Check_Bt);
    buttons->addWidget(DeleteOldData_Bt);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(StatusBar1);
    resize(820, 480);

    connect(Check_Bt, &QPushButton::clicked, this, guarded([this] { Check_BtClick(); }));
    connect(DeleteOldData_Bt, &QPushButton::clicked, this, guarded([this] { DeleteOldData_BtClick(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate runs last, so every widget and connection it relies on already exists.
    FormCreate();
}

void TMC_R_From::FormCreate()
{
    // translateWindow may give null, so every later use of Language1 checks it first.
    Language1 = translateWindow(this);
    installCapturePrompt(this, CapturePrompt::FromMessages);

    const QDate today = Clock::now().date();
    DateStart_Dtp->setDate(today);
    // Both dates start at today, so the opening search covers only today's issues.
    DateEnd_Dtp->setDate(today);

    runGuarded([this] {
        // Filled quietly: the one search of the opening comes at the end.
        CardType_CB->blockSignals(true);
        GetDataTypeItems(CardType_CB);
        // This selects the final, appended entry, which stands for every card type.
        CardType_CB->setCurrentIndex(CardType_CB->count() - 1);
        CardType_CB->blockSignals(false);
    });
    // The list is connected only after filling, so the fill itself starts no search.
    connect(CardType_CB, &QComboBox::currentIndexChanged, this, guarded([this] { Check_BtClick(); }));

    runGuarded([this] {
        const std::optional<OperatorRow> row = findOperator(dm().conn(), SystemSettings.Staffer);
        // If no operator row is found, the prune button stays disabled.
        DeleteOldData_Bt->setEnabled(row && row->right(QStringLiteral("SystemInfo")));
    });
    runGuarded([this] { Check_BtClick(); });
}

void TMC_R_From::GetDataTypeItems(QComboBox *strings)
{
    strings->clear();
    strings->addItems(cardTypeTitles(dm().conn()));
    // The last item stands for every card type.
    strings->addItem(Language1 ? Language1->MessageText(1) : QString());
}

CardJournal::Filter TMC_R_From::currentFilter() const
{
    CardJournal::Filter filter;
    filter.from = DateStart_Dtp->date();
    filter.to = DateEnd_Dtp->date();
    const int index = CardType_CB->currentIndex();
    // For example, with three titles the list has four entries: indexes 0 to 2 set a title, while
    // index 3 (all) or -1 (nothing selected) leaves cardTypeTitle unset.
    if (index >= 0 && index < CardType_CB->count() - 1)
        filter.cardTypeTitle = CardType_CB->itemText(index);
    return filter;
}

void TMC_R_From::Check_BtClick()
{
    MakeCardRecordList();
}

void TMC_R_From::MakeCardRecordList()
{
    const CardJournal::Filter filter = currentFilter();
    // A QSqlQueryModel's rowCount() gives only the rows fetched so far, so the total for the
    // status bar comes from a separate count.
    const int count = CardJournal::count(dm().conn(), filter);
    MC_S_ADO->setQuery(CardJournal::browse(dm().conn(), filter));
    m_count = count;

    // All columns are hidden, then the titled ones except Rom, StartTime and Explain are shown
    // again. This is redone on every search.
    for (int column = 0; column < MC_S_ADO->columnCount(); ++column)
        DBGrid1->setColumnHidden(column, true);
    for (const auto &title : GridTitles)
        DBGrid1->setColumnHidden(title.column,
            title.column == TMC_R_From::Rom || title.column == TMC_R_From::StartTime
                || title.column == TMC_R_From::Explain);

    // The two visible date-time columns are widened to fit their formatted text.
    for (int column : { int(InputTime), int(EndTime) })
        DBGrid1->setColumnWidth(column, 150);

    // The first row becomes current, so the status reads 1/N. An empty result leaves no current
    // index.
    if (MC_S_ADO->rowCount() > 0)
        DBGrid1->setCurrentIndex(MC_S_ADO->index(0, C_Title));
    // This is called directly as well, because an empty result fires no current-row change and the
    // panel must still show 0/N.
    MC_S_ADOAfterScroll();
}

void TMC_R_From::MC_S_ADOAfterScroll()
{
    const QModelIndex current = DBGrid1->currentIndex();
    // The count is one-based. For example, the third row of 40 shows the prefix followed by
    // "3/40".
    const int row = current.isValid() ? current.row() + 1 : 0;
    const QString prefix = Language1 ? Language1->MessageText(0) : QString();
    StatusPanels[0]->setText(prefix + QString::number(row) + QLatin1Char('/') + QString::number(m_count));
}

void TMC_R_From::DeleteOldData_BtClick()
{
    const QDate cutoff = pruneCutoff(Clock::now().date());
    // The cutoff day is shown in the locale's short date format.
    const QString text = QString::fromUtf8("是否要删除") + QLocale().toString(cutoff, QLocale::ShortFormat)
        + QString::fromUtf8("以前的制卡记录?");
    // Declining the prompt leaves the journal untouched.
    if (!prompts().confirm(this, QMessageBox::Question, QString::fromUtf8("信息提示"), text))
        return;
    CardJournal::prune(dm().conn(), cutoff);
    // The journal is searched again, so the grid and the count show what remains.
    MakeCardRecordList();
}

#include "moc_MC_R_From.cpp"
