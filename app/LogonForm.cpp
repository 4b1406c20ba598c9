/*
 * The login dialog, which also serves as the first-run window. The constructor builds the widgets,
 * then FormCreate translates them and asks the database whether any operator exists. With none,
 * the captions change, and OK creates the administrator after a second password entry. Otherwise
 * OK checks the name and password. On success, either way, the operator is recorded in
 * SystemSettings and the dialog is accepted.
 */
#include "app/LogonForm.h"

#include "app/Login.h"
#include "lang/Translation.h"
#include "store/DataModule.h"
#include "store/Settings.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Off unless asked for (QT_LOGGING_RULES="tarvane.logon.info=true"): lets an
// installation check tell the first-run window from the login.
Q_LOGGING_CATEGORY(logonLog, "tarvane.logon", QtWarningMsg)
} // namespace

// The widgets are created before FormCreate, which translates them and may recaption them. The
// fixed size is taken only after that, so it fits the final captions.
TLogonForm::TLogonForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LogonForm"));
    setWindowTitle(QString::fromUtf8("登陆"));

    Title_Label = new QLabel(QString::fromUtf8("智能门锁管理系统"), this);
    Title_Label->setObjectName(QStringLiteral("Title_Label"));
    QFont titleFont = Title_Label->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    Title_Label->setFont(titleFont);
    Title_Label->setAlignment(Qt::AlignCenter);

    FirstRun_Label = new QLabel(QString::fromUtf8("系统初次使用，请设定系统管理员和登陆口令"), this);
    FirstRun_Label->setObjectName(QStringLiteral("FirstRun_Label"));
    FirstRun_Label->setAlignment(Qt::AlignCenter);
    FirstRun_Label->setWordWrap(true);
    // Shown only on the first run, in place of the title.
    FirstRun_Label->hide();

    Operator_Label = new QLabel(QString::fromUtf8("操作员："), this);
    Operator_Label->setObjectName(QStringLiteral("Operator_Label"));
    Pass_Label = new QLabel(QString::fromUtf8("密  码："), this);
    Pass_Label->setObjectName(QStringLiteral("Pass_Label"));
    LoginCode_Edit = new QLineEdit(this);
    LoginCode_Edit->setObjectName(QStringLiteral("LoginCode_Edit"));
    SystemLogin_Pas = new QLineEdit(this);
    SystemLogin_Pas->setObjectName(QStringLiteral("SystemLogin_Pas"));
    SystemLogin_Pas->setEchoMode(QLineEdit::Password);
    SystemLogin_Pas->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    Operator_Label->setBuddy(LoginCode_Edit);
    Pass_Label->setBuddy(SystemLogin_Pas);
    Ok_Bt = new QPushButton(QString::fromUtf8("登  陆"), this);
    Ok_Bt->setObjectName(QStringLiteral("Ok_Bt"));
    Ok_Bt->setDefault(true);

    auto *fields = new QGridLayout;
    fields->addWidget(Operator_Label, 0, 0, Qt::AlignRight);
    fields->addWidget(LoginCode_Edit, 0, 1);
    fields->addWidget(Pass_Label, 1, 0, Qt::AlignRight);
    fields->addWidget(SystemLogin_Pas, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(Title_Label);
    layout->addWidget(FirstRun_Label);
    layout->addLayout(fields);
    layout->addWidget(Ok_Bt, 0, Qt::AlignHCenter);
    setTabOrder(LoginCode_Edit, SystemLogin_Pas);
    setTabOrder(SystemLogin_Pas, Ok_Bt);
    LoginCode_Edit->setFocus();

    connect(Ok_Bt, &QPushButton::clicked, this, guarded([this] { Ok_BtClick(); }));
    FormCreate();

    // The designed size, or more where the language's captions need it.
    setFixedSize(QSize(400, 230).expandedTo(minimumSizeHint()));
    // The dialog is centred on its screen's available area after the size is fixed, so that rect()
    // is final.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TLogonForm::FormCreate()
{
    TLanguage *language = translateWindow(this);
    installCapturePrompt(this);
    // If the check fails before assigning, any keeps true, and the ordinary login is shown rather
    // than the first-run form.
    bool any = true;
    runGuarded([&] { any = hasOperators(dm().conn()); });
    if (any)
        return;
    // First run: these captions are set after the translation, from the
    // window's messages 0 to 2.
    m_firstRun = true;
    qCInfo(logonLog) << "first run: no operator yet, the window sets the administrator";
    FirstRun_Label->show();
    Title_Label->hide();
    Operator_Label->setText(messageText(language, 0, "请设定用户名："));
    Pass_Label->setText(messageText(language, 1, "请设定口令："));
    Ok_Bt->setText(messageText(language, 2, "确定"));
}

void TLogonForm::Ok_BtClick()
{
    // In this file m_firstRun is set only by FormCreate and never cleared, so the dialog keeps one
    // mode for its whole life.
    if (m_firstRun)
        firstRunOk();
    else
        loginOk();
}

void TLogonForm::firstRunOk()
{
    // A cancelled second prompt counts as an empty entry and is compared like any other.
    const QString again
        = prompts().inputPassword(this, QString::fromUtf8("请再次输入口令"), QString()).value_or(QString());
    // Both entries are compared after normalizedPassword, the same form createFirstOperator
    // hashes. Entries that differ only in what normalization removes therefore count as equal.
    if (normalizedPassword(again) != normalizedPassword(SystemLogin_Pas->text())) {
        prompts().message(this, QMessageBox::NoIcon, QString::fromUtf8(ApplicationTitle),
            QString::fromUtf8("两次密码不符！"), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // If createFirstOperator throws, the settings below are left unchanged and the dialog is not
    // accepted.
    const int groupId = createFirstOperator(dm().conn(), LoginCode_Edit->text(), SystemLogin_Pas->text());
    SystemSettings.Staffer = LoginCode_Edit->text();
    SystemSettings.StafferName = QString::fromUtf8("系统管理员");
    SystemSettings.GroupID = groupId;
    accept();
}

void TLogonForm::loginOk()
{
    // On a failed match the name is kept and the password field takes focus for retyping.
    const std::optional<OperatorRow> row = checkLogin(dm().conn(), LoginCode_Edit->text(), SystemLogin_Pas->text());
    if (!row) {
        prompts().error(this, QString::fromUtf8("提示"), QString::fromUtf8("错误的用户名或密码！"));
        SystemLogin_Pas->setFocus();
        return;
    }
    // Staffer holds the name as typed, while the display name and group come from the matched row.
    // InitMenu later finds the operator again by this typed name.
    SystemSettings.Staffer = LoginCode_Edit->text();
    SystemSettings.StafferName = row->stafferName;
    SystemSettings.GroupID = row->groupId;
    accept();
}
