// Renders every window of the program to PNG for review, on the demo hotel in
// the program folder it is given: the login window (also on a database
// without operators), the main window for both demo operators with each
// dropped menu and the board's context menu, and every registered window with
// the extra states its library drives it into. Message boxes are answered OK
// and written to messages.txt instead of being shown.
//
// Usage: tarvane-screenshots <program folder> <output folder>
#include "app/EncoderBinding.h"
#include "app/LogonForm.h"
#include "app/MainForm.h"
#include "app/ProgramWindows.h"
#include "lang/Translation.h"
#include "lock/Encoder.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "ui/DatabaseOpening.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"
#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTextStream>
#include <QTimer>

#include <sodium.h>

#include <cstdio>
#include <memory>

namespace {

// Answers every box with its default (or OK) and logs what was asked.
class AnsweringPrompts : public Prompts {
public:
    // A failed open is not reported; the prompts are still answered.
    explicit AnsweringPrompts(const QString &logFile)
        : m_log(logFile)
    {
        (void)m_log.open(QIODevice::WriteOnly | QIODevice::Text);
    }

    // Returns the box's default button when it has one. Otherwise it returns OK if offered, else
    // Yes, so a Yes/No question with no default is answered Yes.
    QMessageBox::StandardButton message(QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) override
    {
        log(title + QStringLiteral(": ") + text);
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
    }
    // Returns the offered default text unchanged, so a box that asks for text carries on with
    // whatever it would have pre-filled.
    std::optional<QString> inputText(
        QWidget *, const QString &title, const QString &label, const QString &defaultText) override
    {
        log(title + QStringLiteral(": ") + label);
        return defaultText;
    }
    // File dialogs are answered with an empty name, the value Qt's file dialogs return when
    // cancelled.
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }

private:
    void log(const QString &line)
    {
        // Flushed after each line so messages.txt holds every question asked, even if the run
        // stops partway.
        QTextStream(&m_log) << line << '\n';
        m_log.flush();
    }
    QFile m_log;
};

class Shooter {
public:
    explicit Shooter(const QString &outDir)
        : m_out(outDir)
    {
    }

    void settle() const
    {
        // Runs the event loop five times so posted show, layout and paint events are handled
        // before a grab.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    void save(QWidget *widget, const QString &name) const
    {
        settle();
        save(widget->grab(), name);
    }

    void save(const QPixmap &pixmap, const QString &name) const
    {
        const QString file = m_out.filePath(name + QStringLiteral(".png"));
        if (!pixmap.save(file))
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
        else
            std::printf("%s\n", qPrintable(file));
    }

    // A popup menu drawn over the window it drops from.
    void saveMenu(QWidget *window, QMenu *menu, const QPoint &at, const QString &name) const
    {
        // The menu is a separate top-level popup, so grabbing the window alone would miss it. The
        // menu is grabbed on its own and painted in at its global position, mapped back into
        // window coordinates.
        menu->popup(window->mapToGlobal(at));
        settle();
        QPixmap picture = window->grab();
        {
            QPainter painter(&picture);
            painter.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
        }
        // Hidden after the grab so the next menu or window is shot without this popup open.
        menu->hide();
        save(picture, name);
    }

private:
    QDir m_out;
};

// Drives the logon dialog without showing it: it fills both fields, calls the OK handler directly,
// then reads the result the handler set.
bool logIn(const QString &login, const QString &password)
{
    TLogonForm logon;
    logon.LoginCode_Edit->setText(login);
    logon.SystemLogin_Pas->setText(password);
    logon.Ok_BtClick();
    return logon.result() == QDialog::Accepted;
}

void shootLogon(const Shooter &shooter)
{
    {
        TLogonForm logon;
        logon.show();
        shooter.save(&logon, logon.objectName());
    }
    // The first run: the same window on a hotel without operators.
    QSqlDatabase db = dm().conn();
    Sql::execDirect(db, QStringLiteral("BEGIN"));
    Sql::execDirect(db, QStringLiteral("DELETE FROM Operator"));
    {
        TLogonForm logon;
        logon.show();
        shooter.save(&logon, logon.objectName() + QStringLiteral("-firstrun"));
    }
    Sql::execDirect(db, QStringLiteral("ROLLBACK"));
}

std::unique_ptr<TMainForm> mainFormFor(const QString &login)
{
    // A failed login is only reported; the main window is still built and shot.
    if (!logIn(login, QStringLiteral("123456")))
        std::fprintf(stderr, "screenshots: %s cannot log in\n", qPrintable(login));
    // Uses the same encoder binding as the desk program: port 1 and EncoderRegister.
    auto form = std::make_unique<TMainForm>(
        TMainForm::EncoderPort { [] { return Encoder::MakeCardOpenPort(1); }, EncoderRegister });
    form->show();
    // Not maximised: the offscreen screen is smaller than a desk's.
    form->setWindowState(Qt::WindowNoState);
    form->resize(1280, 800);
    return form;
}

void shootMainForm(const Shooter &shooter, TMainForm *form, const QString &name)
{
    shooter.save(form, name);
    // Each top-level menu is dropped from the bottom-left corner of its menu-bar entry and saved
    // as the window name plus "-" plus the menu's objectName. Entries without a menu are skipped.
    const QList<QAction *> menus = form->menuBar()->actions();
    for (QAction *entry : menus) {
        QMenu *menu = entry->menu();
        if (!menu)
            continue;
        const QRect place = form->menuBar()->actionGeometry(entry);
        shooter.saveMenu(form, menu, form->menuBar()->mapTo(form, place.bottomLeft()),
            name + QStringLiteral("-") + menu->objectName());
    }
    // The context menu needs a room. The first board item is made current and PopupMenu1Popup is
    // called before the popup, then the menu opens at the item's centre. Nothing is shot when the
    // board is empty.
    if (form->Room_ListView->count() > 0) {
        QListWidgetItem *item = form->Room_ListView->item(0);
        form->Room_ListView->setCurrentItem(item);
        form->PopupMenu1Popup();
        const QRect place = form->Room_ListView->visualItemRect(item);
        shooter.saveMenu(form, form->PopupMenu1, form->Room_ListView->mapTo(form, place.center()),
            name + QStringLiteral("-PopupMenu1"));
    }
}

void shootWindows(const Shooter &shooter, QWidget *parent)
{
    const WindowRegistry &registry = windowRegistry();
    for (const QString &key : registry.keys()) {
        const WindowRegistry::Entry *entry = registry.entry(key);
        // Each window is built and shot inside runGuarded. When it reports that the body did not
        // run through, the key goes to stderr and the loop continues with the next window.
        const bool ran = runGuarded([&] {
            // Every window is parented to the form passed in. A factory that returns null is
            // skipped silently, and the unique_ptr deletes the window at the end of each pass.
            std::unique_ptr<QDialog> window(entry->factory(parent, OpenOptions {}));
            if (!window)
                return;
            window->show();
            // Files are named after the window's objectName, or its registry key when that is
            // empty. Extra states add "-" and the state name.
            const QString name = window->objectName().isEmpty() ? key : window->objectName();
            shooter.save(window.get(), name);
            // The callback shoots the same window each time the entry's screenshotStates has
            // driven it into a named state.
            if (entry->screenshotStates)
                entry->screenshotStates(window.get(),
                    [&](const QString &state) { shooter.save(window.get(), name + QStringLiteral("-") + state); });
            window->hide();
        });
        if (!ran)
            std::fprintf(stderr, "screenshots: %s failed\n", qPrintable(key));
    }
}

} // namespace

int main(int argc, char **argv)
{
    TarvaneApplication app(argc, argv);
    // Exits with 2 on a wrong argument count, and with 1 if libsodium or the demo database fails.
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarvane-screenshots <program folder> <output folder>\n");
        return 2;
    }
    if (sodium_init() < 0)
        return 1;
    Paths::setProgramDir(QString::fromLocal8Bit(argv[1]));
    const QString outDir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir().mkpath(outDir);

    // Prompts are replaced before anything can ask a question, and reset to null before returning,
    // while answers still exists.
    AnsweringPrompts answers(QDir(outDir).filePath(QStringLiteral("messages.txt")));
    setPrompts(&answers);
    installTranslationHooks();

    Tdm dataModule;
    startupLoad();
    // The locale comes from the settings startupLoad read, and is applied before any window is
    // built.
    applyLanguageLocale(SystemSettings.LanguageID);
    if (!openDatabaseTellingOperator()) {
        std::fprintf(stderr, "screenshots: the demo hotel does not open\n");
        return 1;
    }
    // Windows are registered only once the database is open.
    registerProgramWindows(windowRegistry());

    const Shooter shooter(outDir);
    shootLogon(shooter);
    {
        // The qiantai window is shot without its menus and destroyed at the end of this block,
        // before the admin window is built.
        auto form = mainFormFor(QStringLiteral("qiantai"));
        shooter.save(form.get(), QStringLiteral("MainForm-qiantai"));
    }
    auto form = mainFormFor(QStringLiteral("admin"));
    shootMainForm(shooter, form.get(), form->objectName());
    shootWindows(shooter, form.get());
    setPrompts(nullptr);
    return 0;
}
