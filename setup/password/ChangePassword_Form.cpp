/*
 * Lets the logged-in operator change his password in two stages that share one OK button. First
 * only the current-password edit shows and a PasswordChange checks it; then the two new-password
 * edits show and the same object writes the new one. The stage is told by whether Label1 is
 * hidden. CurrentChanged clears all edits and returns to the first stage; Changed closes the
 * window with accept().
 */
#include "setup/password/ChangePassword_Form.h"

#include "lang/Translation.h"
#include "setup/password/PasswordChange.h"
#include "store/DataModule.h"
#include "store/Settings.h"
#include "ui/CharacterLimit.h"
#include "ui/NamedWidgets.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

using Widgets::named;

// A masked edit shared by all three password fields.
QLineEdit *passwordEdit(const char *name, QWidget *parent)
{
    QLineEdit *edit = named<QLineEdit>(name, parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    return edit;
}

// A new password holds at most eight characters; the current one may be
// longer, as a first password may be.
QLineEdit *newPasswordEdit(const char *name, QWidget *parent)
{
    QLineEdit *edit = passwordEdit(name, parent);
    limitCharacters(edit, 8);
    return edit;
}

QString hint()
{
    return QString::fromUtf8("提示");
}

} // namespace

TChangePassword_Form::TChangePassword_Form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangePassword_Form"));
    setWindowTitle(QString::fromUtf8("修改口令"));

    Label1 = named<QLabel>("Label1", QString::fromUtf8("输入当前口令："), this);
    OldPassword_Edit = passwordEdit("OldPassword_Edit", this);
    Label2 = named<QLabel>("Label2", QString::fromUtf8("输入新口令："), this);
    NewPassword_Edit = newPasswordEdit("NewPassword_Edit", this);
    Label3 = named<QLabel>("Label3", QString::fromUtf8("确认新口令："), this);
    RepeatNewPassword_Edit = newPasswordEdit("RepeatNewPassword_Edit", this);
    Label1->setBuddy(OldPassword_Edit);
    Label2->setBuddy(NewPassword_Edit);
    Label3->setBuddy(RepeatNewPassword_Edit);
    // The &O gives the button an Alt+O mnemonic.
    Ok_Bt = named<QPushButton>("Ok_Bt", QString::fromUtf8("确  定(&O)"), this);
    Ok_Bt->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // Neither default nor auto-default, so Enter in an edit does not press OK.
    Ok_Bt->setAutoDefault(false);
    Ok_Bt->setDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0, Qt::AlignRight);
    fields->addWidget(OldPassword_Edit, 0, 1);
    fields->addWidget(Label2, 1, 0, Qt::AlignRight);
    fields->addWidget(NewPassword_Edit, 1, 1);
    fields->addWidget(Label3, 2, 0, Qt::AlignRight);
    fields->addWidget(RepeatNewPassword_Edit, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addWidget(Ok_Bt, 0, Qt::AlignHCenter);

    connect(Ok_Bt, &QPushButton::clicked, this, guarded([this] { Ok_BtClick(); }));

    // Bound to the login name in SystemSettings.Staffer for the window's whole life.
    m_change = std::make_unique<PasswordChange>(dm().conn(), SystemSettings.Staffer);
    translateWindow(this);
    installCapturePrompt(this);
    // The window opens at the first stage.
    showFirstStage();

    // The designed size, or more where the language's captions need it.
    setFixedSize(QSize(320, 180).expandedTo(minimumSizeHint()));
    // Centres the window on the available area of its screen, only when a screen is known.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TChangePassword_Form::~TChangePassword_Form() = default;

// Label1 is hidden only while the second stage shows.
bool TChangePassword_Form::isFirstStage() const
{
    return !Label1->isHidden();
}

// Leaves the edits' text alone; the caller clears them when needed.
void TChangePassword_Form::showFirstStage()
{
    Label2->hide();
    NewPassword_Edit->hide();
    Label3->hide();
    RepeatNewPassword_Edit->hide();
    Label1->show();
    OldPassword_Edit->show();
    OldPassword_Edit->setFocus();
}

void TChangePassword_Form::Ok_BtClick()
{
    // One button serves both stages, dispatching on the stage now shown.
    if (isFirstStage())
        checkCurrent();
    else
        storeNew();
}

void TChangePassword_Form::checkCurrent()
{
    // A failed check stays in the first stage with the typed text kept.
    if (!m_change->checkCurrent(OldPassword_Edit->text())) {
        prompts().error(this, hint(), QString::fromUtf8("旧密码不符！"));
        return;
    }
    // A passed check switches to the second stage; the current password stays in its hidden edit.
    Label1->hide();
    OldPassword_Edit->hide();
    Label2->show();
    NewPassword_Edit->show();
    Label3->show();
    RepeatNewPassword_Edit->show();
    NewPassword_Edit->setFocus();
}

void TChangePassword_Form::storeNew()
{
    // Mismatch keeps the second stage and both entries for correcting.
    switch (m_change->change(NewPassword_Edit->text(), RepeatNewPassword_Edit->text())) {
    case PasswordChange::Result::Mismatch:
        prompts().error(this, hint(), QString::fromUtf8("两次新密码不符！"));
        return;
    case PasswordChange::Result::CurrentChanged:
        // Changed at another desk since the check: the current password is asked again.
        prompts().error(this, hint(), QString::fromUtf8("旧密码不符！"));
        OldPassword_Edit->clear();
        NewPassword_Edit->clear();
        RepeatNewPassword_Edit->clear();
        showFirstStage();
        return;
    case PasswordChange::Result::Changed:
        prompts().information(this, hint(), QString::fromUtf8("密码修改成功!"));
        accept();
        return;
    }
}

#include "moc_ChangePassword_Form.cpp"
