/*
 * Builds the operators window: the operator list on the left, shown through a retitling proxy over
 * the data module's shared operator table, and the name, password and rights controls on the
 * right. Add then Save sends a new operator through OperatorAdmin::add. Clicking a row loads its
 * rights into locked boxes and remembers its ID for the password and delete buttons. Every control
 * but the list and Add starts disabled and is switched on step by step by the handlers. After each
 * write the whole table is read again, so the list shows what is stored.
 */
#include "setup/operators/Operator_Form.h"

#include "lang/Translation.h"
#include "setup/operators/OperatorAdmin.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Operators.h"
#include "ui/ColumnTitles.h"
#include "ui/NamedWidgets.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Widgets::button;
using Widgets::named;

// Shows an OK-only box with no icon, titled with the application title; text is read as UTF-8.
void showMessage(QWidget *parent, const char *text)
{
    prompts().message(parent, QMessageBox::NoIcon, QString::fromUtf8(ApplicationTitle), QString::fromUtf8(text),
        QMessageBox::Ok, QMessageBox::Ok);
}

// The list's titled columns, by field; the other fields keep their names.
QStringList operatorListTitles(const QSqlRecord &record)
{
    // One title per record field, in field order, so titles line up with model columns; field
    // names match in any case and untitled fields get an empty string. Example: fields ID,
    // Staffer, StafferName give an empty title, then the login-name title, then the full-name
    // title.
    QStringList titles;
    for (int column = 0; column < record.count(); ++column) {
        const QString name = record.fieldName(column);
        if (name.compare(QLatin1String("StafferName"), Qt::CaseInsensitive) == 0)
            titles << QString::fromUtf8("真实姓名");
        else if (name.compare(QLatin1String("Staffer"), Qt::CaseInsensitive) == 0)
            titles << QString::fromUtf8("用户名");
        else if (name.compare(QLatin1String("Branch"), Qt::CaseInsensitive) == 0)
            titles << QString::fromUtf8("口令");
        else
            titles << QString();
    }
    return titles;
}

// Object name and caption of one rights check box.
struct RightBox {
    const char *name;
    const char *caption;
};

// The boxes in the order they show, four a row; the same order as the columns.
constexpr RightBox RightBoxes[] = {
    { "CheckIn_CB", "开房" },
    { "CheckOut_CB", "退房" },
    { "ClearCard_CB", "发行清除卡" },
    { "TimeCard_CB", "发行校时卡" },
    { "LostCard_CB", "发行终止卡" },
    { "EmergentCard_CB", "发行应急卡" },
    { "MasterCard_CB", "发行总控卡" },
    { "BuildingCard_CB", "发行楼号卡" },
    { "FloorCard_CB", "发行楼层卡" },
    { "DistrictCard_CB", "发行区域卡" },
    { "SystemInfo_CB", "基本参数设置" },
    { "Operator_CB", "操作员权限" },
    { "DataCard_CB", "发行采集启动卡" },
    { "RoomType_CB", "房间类型" },
    { "RoomInfo_CB", "房间设置" },
    { "DistrictInfo_CB", "区域设置" },
};

} // namespace

TOperator_Form::TOperator_Form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Operator_Form"));
    setWindowTitle(QString::fromUtf8("操作员权限管理"));

    EmployeeInfo_DBGrid = named<QTableView>("EmployeeInfo_DBGrid", this);
    EmployeeInfo_DBGrid->setAccessibleName(QString::fromUtf8("操作员列表"));
    // The list is read-only and selects one whole row at a time.
    EmployeeInfo_DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EmployeeInfo_DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    EmployeeInfo_DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    EmployeeInfo_DBGrid->verticalHeader()->hide();
    QFont bold = EmployeeInfo_DBGrid->horizontalHeader()->font();
    bold.setBold(true);
    EmployeeInfo_DBGrid->horizontalHeader()->setFont(bold);
    EmployeeInfo_DBGrid->horizontalHeader()->setStretchLastSection(true);

    Label1 = named<QLabel>("Label1", QString::fromUtf8("真实姓名："), this);
    StafferName_Edit = named<QLineEdit>("StafferName_Edit", this);
    Label2 = named<QLabel>("Label2", QString::fromUtf8("登  陆  名："), this);
    User_Edit = named<QLineEdit>("User_Edit", this);
    Label1->setBuddy(StafferName_Edit);
    Label2->setBuddy(User_Edit);
    Add_BT = button("Add_BT", "添加", this);
    Save_Bt = button("Save_Bt", "保存", this);
    Delete_Bt = button("Delete_Bt", "删除", this);
    Label3 = named<QLabel>("Label3", QString::fromUtf8("设置口令："), this);
    Pass1_Edit = named<QLineEdit>("Pass1_Edit", this);
    Pass1_Edit->setEchoMode(QLineEdit::Password);
    Pass1_Edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    Label3->setBuddy(Pass1_Edit);
    PassOk_Bt = button("PassOk_Bt", "确  定", this);

    QuanXian_Gb = named<QGroupBox>("QuanXian_Gb", this);
    SelectAll_CB = named<QCheckBox>("SelectAll_CB", QString::fromUtf8("全选"), QuanXian_Gb);
    // The select-all box takes row 0; the rights fill the rows below it.
    auto *rightsLayout = new QGridLayout(QuanXian_Gb);
    rightsLayout->addWidget(SelectAll_CB, 0, 0);
    int i = 0;
    for (const RightBox &box : RightBoxes) {
        auto *check = named<QCheckBox>(box.name, QString::fromUtf8(box.caption), QuanXian_Gb);
        // rightBoxes keeps the RightBoxes order, which click and save pair with
        // operatorRightColumns() by position.
        rightBoxes << check;
        // Four boxes a row starting at row 1: box 5 lands at row 1 + 5 / 4 = 2, column 5 % 4 = 1.
        rightsLayout->addWidget(check, 1 + i / 4, i % 4);
        ++i;
    }

    auto *names = new QGridLayout;
    names->addWidget(Label1, 0, 0, Qt::AlignRight);
    names->addWidget(StafferName_Edit, 0, 1);
    names->addWidget(Label2, 1, 0, Qt::AlignRight);
    names->addWidget(User_Edit, 1, 1);
    names->addWidget(Label3, 2, 0, Qt::AlignRight);
    names->addWidget(Pass1_Edit, 2, 1);
    names->addWidget(PassOk_Bt, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Add_BT);
    buttons->addWidget(Save_Bt);
    buttons->addWidget(Delete_Bt);
    auto *right = new QVBoxLayout;
    right->addLayout(names);
    right->addLayout(buttons);
    right->addWidget(QuanXian_Gb);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(EmployeeInfo_DBGrid, 1);
    layout->addLayout(right);

    // Until Add or a row click, only the list and Add are usable.
    StafferName_Edit->setEnabled(false);
    User_Edit->setEnabled(false);
    Save_Bt->setEnabled(false);
    Delete_Bt->setEnabled(false);
    Pass1_Edit->setEnabled(false);
    PassOk_Bt->setEnabled(false);
    QuanXian_Gb->setEnabled(false);

    connect(Add_BT, &QPushButton::clicked, this, guarded([this] { Add_BTClick(); }));
    // Both name edits share one handler, so Save opens once both hold text, in whichever order
    // they are typed.
    connect(User_Edit, &QLineEdit::textChanged, this, guarded([this] { User_EditChange(); }));
    connect(StafferName_Edit, &QLineEdit::textChanged, this, guarded([this] { User_EditChange(); }));
    connect(SelectAll_CB, &QCheckBox::clicked, this, guarded([this] { SelectAll_CBClick(); }));
    connect(EmployeeInfo_DBGrid, &QTableView::clicked, this,
        guarded([this](const QModelIndex &index) { EmployeeInfo_DBGridCellClick(index); }));
    connect(Save_Bt, &QPushButton::clicked, this, guarded([this] { Save_BtClick(); }));
    connect(PassOk_Bt, &QPushButton::clicked, this, guarded([this] { PassOk_BtClick(); }));
    connect(Delete_Bt, &QPushButton::clicked, this, guarded([this] { Delete_BtClick(); }));

    runGuarded([this] { FormCreate(); });

    resize(860, 460);
    // Centres the window on the available area of its screen, only when a screen is known.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TOperator_Form::FormCreate()
{
    // Opens the shared operator data source; its record supplies the field names used to title,
    // hide and order the columns.
    DataSource *source = dm().Operator_Ds();
    source->open();
    const QSqlRecord record = source->model()->record();
    // Titled here, not on the shared table object that other windows read.
    auto *list = new ColumnTitles(operatorListTitles(record), this);
    list->setSourceModel(source->model());
    EmployeeInfo_DBGrid->setModel(list);
    const int nameColumn = record.indexOf(QStringLiteral("StafferName"));
    const int loginColumn = record.indexOf(QStringLiteral("Staffer"));
    const int branchColumn = record.indexOf(QStringLiteral("Branch"));
    // Every column but full name, login name and Branch is hidden.
    for (int column = 0; column < record.count(); ++column)
        EmployeeInfo_DBGrid->setColumnHidden(
            column, column != nameColumn && column != loginColumn && column != branchColumn);
    QHeaderView *header = EmployeeInfo_DBGrid->horizontalHeader();
    // Each move looks up the current visual index, since earlier moves shift the sections; the
    // result shows full name, login name, Branch in that order.
    header->moveSection(header->visualIndex(nameColumn), 0);
    header->moveSection(header->visualIndex(loginColumn), 1);
    header->moveSection(header->visualIndex(branchColumn), 2);
    // After the list has its columns, so that their titles are translated too.
    translateWindow(this);
    installCapturePrompt(this);
}

// The shared model that row clicks read and reload refreshes.
QSqlTableModel *TOperator_Form::table() const
{
    return dm().Operator_Ds()->model();
}

void TOperator_Form::reload()
{
    // select() runs the query again; a failure is thrown as DbError carrying the model's error.
    QSqlTableModel *model = table();
    if (!model->select())
        throw DbError(model->lastError());
    // Fetches every row, so each operator is in the model and row clicks can reach it.
    while (model->canFetchMore())
        model->fetchMore();
}

// Unchecks each right box; the select-all box is left as it is.
void TOperator_Form::clearRights()
{
    for (QCheckBox *box : std::as_const(rightBoxes))
        box->setChecked(false);
}

// Opens entry of a new operator: rights stay locked until both names hold text. Only the login
// name is cleared here.
void TOperator_Form::Add_BTClick()
{
    User_Edit->setEnabled(true);
    StafferName_Edit->setEnabled(true);
    Add_BT->setEnabled(false);
    StafferName_Edit->setFocus();
    QuanXian_Gb->setEnabled(false);
    clearRights();
    User_Edit->clear();
}

// Only enables: emptying an edit afterwards leaves Save and the rights as they are.
void TOperator_Form::User_EditChange()
{
    if (!User_Edit->text().isEmpty() && !StafferName_Edit->text().isEmpty()) {
        QuanXian_Gb->setEnabled(true);
        Save_Bt->setEnabled(true);
    }
}

// Only checks: unchecking select-all leaves the boxes as they are.
void TOperator_Form::SelectAll_CBClick()
{
    if (!SelectAll_CB->isChecked())
        return;
    for (QCheckBox *box : std::as_const(rightBoxes))
        box->setChecked(true);
}

// The clicked list index's row number is used directly on the table model to read the operator.
void TOperator_Form::EmployeeInfo_DBGridCellClick(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QSqlRecord row = table()->record(index.row());
    m_currentId = row.value(QStringLiteral("ID")).toInt();
    // Branch holding MaskedPassword marks a row that already has a password, so password entry
    // stays off for it.
    const bool hasPassword = row.value(QStringLiteral("Branch")).toString() == QLatin1String(MaskedPassword);
    Pass1_Edit->setEnabled(!hasPassword);
    PassOk_Bt->setEnabled(!hasPassword);
    if (!hasPassword)
        Pass1_Edit->setFocus();
    const QStringList &columns = operatorRightColumns();
    // Box i shows column i of operatorRightColumns(); rightBoxes needs a box for each such column.
    for (qsizetype i = 0; i < columns.size(); ++i)
        rightBoxes.at(i)->setChecked(row.value(columns.at(i)).toBool());
    SelectAll_CB->setChecked(false);
    // Shown rights are read-only, and Save is off because no new operator is being entered.
    QuanXian_Gb->setEnabled(false);
    Save_Bt->setEnabled(false);
    Delete_Bt->setEnabled(true);
    Add_BT->setEnabled(true);
    User_Edit->clear();
}

void TOperator_Form::Save_BtClick()
{
    // The new operator takes both edits and every box's state, in rightBoxes order.
    NewOperator op;
    op.staffer = User_Edit->text();
    op.stafferName = StafferName_Edit->text();
    for (QCheckBox *box : std::as_const(rightBoxes))
        op.rights << box->isChecked();
    // A repeated login name, in any case, keeps the entry open with focus on the login name; any
    // other DbError propagates from add().
    if (OperatorAdmin(dm().conn()).add(op) == OperatorAdmin::AddResult::NameTaken) {
        showMessage(this, "用户名不能重复!");
        User_Edit->setFocus();
        return;
    }
    // After a store the list is read again and the entry goes back to the state before Add.
    reload();
    clearRights();
    User_Edit->clear();
    StafferName_Edit->clear();
    User_Edit->setEnabled(false);
    StafferName_Edit->setEnabled(false);
    Save_Bt->setEnabled(false);
    Add_BT->setEnabled(true);
}

void TOperator_Form::PassOk_BtClick()
{
    // Zero means no row was clicked or the clicked row was deleted.
    if (m_currentId == 0)
        return;
    // A cancelled second prompt becomes an empty string through value_or and is refused as empty;
    // both entries are compared normalized.
    const QString again = normalizedPassword(
        prompts().inputPassword(this, QString::fromUtf8("请再次输入口令"), QString()).value_or(QString()));
    if (again.isEmpty()) {
        showMessage(this, "密码不能为空！");
        return;
    }
    if (again != normalizedPassword(Pass1_Edit->text())) {
        showMessage(this, "两次密码不符！");
        return;
    }
    // A desk that set the password first wins; this one only shows it.
    (void)OperatorAdmin(dm().conn()).setFirstPassword(m_currentId, again);
    // Password entry is locked and the list reloaded whether or not this desk's write changed the
    // row.
    Pass1_Edit->clear();
    Pass1_Edit->setEnabled(false);
    PassOk_Bt->setEnabled(false);
    reload();
}

void TOperator_Form::Delete_BtClick()
{
    // Nothing to delete until a row is clicked.
    if (m_currentId == 0)
        return;
    // Missing, a row already gone, is treated like Deleted: the ID is cleared and the list
    // reloaded.
    const OperatorAdmin::DeleteResult result = OperatorAdmin(dm().conn()).remove(m_currentId);
    if (result == OperatorAdmin::DeleteResult::LastAdministrator) {
        showMessage(this, "系统最少保留最后一个超级管理员!");
        return;
    }
    // The shown row is gone: nothing is left to delete or give a password
    // until another row is clicked.
    m_currentId = 0;
    Delete_Bt->setEnabled(false);
    Pass1_Edit->setEnabled(false);
    PassOk_Bt->setEnabled(false);
    reload();
}

#include "moc_Operator_Form.cpp"
