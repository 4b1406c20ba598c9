/*
 * A door-record browser for one room. The room is typed in or picked; Query loads that room's
 * records into m_rows and mirrors them into a five-column model. m_rows and the model rows stay
 * index-aligned, so the grid's current row names the record to delete. m_searched holds back
 * deleting, exporting, the status text and the rows handed to print until the first query. Print
 * passes all eight columns of a record; export writes six.
 */
#include "cards/doorrecords/OpenDoorRecord_Form.h"

#include "cards/doorrecords/CsvExport.h"
#include "cards/doorrecords/PrintLibrary.h"
#include "lang/TLanguage.h"
#include "lang/Translation.h"
#include "store/Clock.h"
#include "store/DataModule.h"
#include "ui/NamedWidgets.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"
#include "ui/WindowRegistry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The grid's columns, in order.
QStringList gridCells(const DoorRecordRow &row)
{
    // Column order of the grid; printing and export use their own orders.
    return { row.cardTypeStr, row.rom, row.cardHolderStr, DoorRecords::timeText(row.openTime), row.makeName };
}

} // namespace

TOpenDoorRecord_Form::TOpenDoorRecord_Form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OpenDoorRecord_Form"));
    setWindowTitle(QString::fromUtf8("查询开门记录"));

    Label1 = new QLabel(QString::fromUtf8("房间号："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Room_Edit = new QLineEdit(this);
    Room_Edit->setObjectName(QStringLiteral("Room_Edit"));
    Label1->setBuddy(Room_Edit);
    RoomList_Bt = Widgets::button("RoomList_Bt", "选房", this);
    Query_Bt = Widgets::button("Query_Bt", "确定", this);
    BitBtn1 = Widgets::button("BitBtn1", "删除(&D)", this);
    Print_Bt = Widgets::button("Print_Bt", "打印(&P)", this);
    Export_Bt = Widgets::button("Export_Bt", "导出(&E)", this);
    BitBtn3 = Widgets::button("BitBtn3", "关闭(&C)", this);
    // The picker belongs to the front desk; without it there is nothing to pick from.
    RoomList_Bt->setEnabled(bool(windowRegistry().pickRooms));
    // Stays disabled until the first query.
    Export_Bt->setEnabled(false);

    // Five columns, matching gridCells.
    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels({ QString::fromUtf8("卡类型"), QString::fromUtf8("卡号"),
        QString::fromUtf8("持卡人"), QString::fromUtf8("开门时间"), QString::fromUtf8("发卡人") });
    OpenDoorRecord_DBGrid = new QTableView(this);
    OpenDoorRecord_DBGrid->setAccessibleName(QString::fromUtf8("开门记录"));
    OpenDoorRecord_DBGrid->setObjectName(QStringLiteral("OpenDoorRecord_DBGrid"));
    OpenDoorRecord_DBGrid->setModel(m_model);
    OpenDoorRecord_DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OpenDoorRecord_DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    OpenDoorRecord_DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    OpenDoorRecord_DBGrid->verticalHeader()->setDefaultSectionSize(22);
    OpenDoorRecord_DBGrid->horizontalHeader()->setStretchLastSection(true);
    OpenDoorRecord_DBGrid->setColumnWidth(0, 90);
    OpenDoorRecord_DBGrid->setColumnWidth(1, 90);
    OpenDoorRecord_DBGrid->setColumnWidth(2, 110);
    OpenDoorRecord_DBGrid->setColumnWidth(3, 140);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(120);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(Room_Edit);
    top->addWidget(RoomList_Bt);
    top->addWidget(Query_Bt);
    top->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(Print_Bt);
    buttons->addWidget(Export_Bt);
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(OpenDoorRecord_DBGrid, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(620, 420);

    connect(Query_Bt, &QPushButton::clicked, this, guarded([this] { Query_BtClick(); }));
    connect(RoomList_Bt, &QPushButton::clicked, this, guarded([this] { RoomList_BtClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { ClearRecord_BtClick(); }));
    connect(Print_Bt, &QPushButton::clicked, this, guarded([this] { Print_BtClick(); }));
    connect(Export_Bt, &QPushButton::clicked, this, guarded([this] { Export_BtClick(); }));
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    // The status text follows every change of the current row.
    connect(OpenDoorRecord_DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        guarded([this] { ReadOpenDoorRecord_AdoAfterScroll(); }));

    // FormCreate: the translation only; the query stays closed until the first search.
    Language1 = translateWindow(this);
    installCapturePrompt(this, CapturePrompt::FromMessages);
}

int TOpenDoorRecord_Form::currentRow() const
{
    // -1 when no row is current.
    const QModelIndex current = OpenDoorRecord_DBGrid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TOpenDoorRecord_Form::Query_BtClick()
{
    // The room's rows replace the previous ones; then the model is rebuilt, export is enabled and
    // the first row, or none, becomes current.
    m_rows = DoorRecords::find(dm().conn(), Room_Edit->text());
    m_searched = true;
    showRows();
    Export_Bt->setEnabled(true);
    setCurrentRow(m_rows.isEmpty() ? -1 : 0);
}

void TOpenDoorRecord_Form::showRows()
{
    // Old rows are removed before the row count is set; each cell becomes a new item, which the
    // model owns.
    m_model->removeRows(0, m_model->rowCount());
    m_model->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const QStringList cells = gridCells(m_rows[r]);
        for (int c = 0; c < cells.size(); ++c)
            m_model->setItem(r, c, new QStandardItem(cells[c]));
    }
}

void TOpenDoorRecord_Form::setCurrentRow(int row)
{
    // A negative row clears the current index.
    if (row >= 0) {
        OpenDoorRecord_DBGrid->setCurrentIndex(m_model->index(row, 0));
        OpenDoorRecord_DBGrid->selectRow(row);
    } else {
        OpenDoorRecord_DBGrid->setCurrentIndex(QModelIndex());
    }
    // The panel follows even when the current row number stays the same.
    ReadOpenDoorRecord_AdoAfterScroll();
}

void TOpenDoorRecord_Form::ReadOpenDoorRecord_AdoAfterScroll()
{
    if (!m_searched)
        return;
    const int row = currentRow();
    // Shows the position as "   n / total": current row 0 of 8 gives "   1 / 8", and no current
    // row gives "   0 / 8".
    StatusPanel0->setText(
        QStringLiteral("   ") + QString::number(row + 1) + QStringLiteral(" / ") + QString::number(m_rows.size()));
}

void TOpenDoorRecord_Form::RoomList_BtClick()
{
    const auto &pick = windowRegistry().pickRooms;
    if (!pick)
        return;
    const std::optional<QStringList> rooms = pick(this);
    // The picker may return several rooms, and only the last is used; a cancel or an empty pick
    // leaves the field as it was.
    if (rooms && !rooms->isEmpty())
        Room_Edit->setText(rooms->last());
}

void TOpenDoorRecord_Form::ClearRecord_BtClick()
{
    const int row = currentRow();
    // Does nothing before a query or without a current row.
    if (!m_searched || row < 0 || row >= m_rows.size())
        return;
    // The database row goes first; then the list and the model lose the same index, so they stay
    // aligned.
    DoorRecords::remove(dm().conn(), m_rows[row].recId);
    m_rows.removeAt(row);
    m_model->removeRow(row);
    // The row that moved into the deleted row's place becomes current, or else the new last row:
    // deleting index 4 of 5 rows moves to index 3.
    setCurrentRow(m_rows.isEmpty() ? -1 : std::min(row, int(m_rows.size()) - 1));
}

void TOpenDoorRecord_Form::Print_BtClick()
{
    // Before any query, the print library is shown without a recordset.
    std::unique_ptr<PrintRows> rows;
    if (m_searched) {
        const QStringList names = DoorRecords::columnNames();
        const QStringList titles = DoorRecords::columnTitles();
        QList<PrintRows::Column> columns;
        for (qsizetype c = 0; c < names.size(); ++c)
            columns.append({ names[c], titles[c] });
        QList<QStringList> cells;
        cells.reserve(m_rows.size());
        for (const DoorRecordRow &row : std::as_const(m_rows))
            cells.append(DoorRecords::cells(row));
        // The current row is passed along with the columns and cells.
        rows = std::make_unique<PrintRows>(columns, cells, currentRow());
    }
    // The library opens over the top-level window of the parent, or over this dialog when it has
    // no parent.
    QWidget *mainWindow = parentWidget() ? parentWidget()->window() : this;
    PrintLibrary::show(mainWindow, rows ? rows->recordset() : nullptr, 0);
}

void TOpenDoorRecord_Form::Export_BtClick()
{
    if (!m_searched)
        return;
    // The default file name carries a timestamp to the second.
    const QString defaultName = QString::fromUtf8("开门记录_") + Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"))
        + QStringLiteral(".csv");
    const QString path
        = prompts().saveFileName(this, QString::fromUtf8("导出"), defaultName, QStringLiteral("CSV (*.csv)"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    // The header splits on commas into six titles in export column order.
    const QStringList header = QString::fromUtf8("房间号,卡类型,卡号,持卡人,开门时间,发卡人").split(QLatin1Char(','));
    QList<QStringList> lines;
    lines.reserve(m_rows.size());
    for (const DoorRecordRow &row : std::as_const(m_rows))
        lines.append({ row.roomStr, row.cardTypeStr, row.rom, row.cardHolderStr, DoorRecords::timeText(row.openTime),
            row.makeName });
    QString reason;
    // Only a failure is reported, with the reason from the write.
    if (!CsvExport::write(path, CsvExport::document(header, lines), &reason))
        prompts().error(this, QString::fromUtf8(ApplicationTitle), QString::fromUtf8("导出失败：") + reason);
}
