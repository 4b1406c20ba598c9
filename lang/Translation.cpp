/*
 * Connects windows to the translation component. translateWindow gives a window a TLanguage child
 * set to the configured language, reports an open error, and otherwise applies the stored texts
 * while translation is active. messageText prefers the stored message and falls back to the
 * designed text. installCapturePrompt attaches an application-wide key filter owned by the window;
 * on Ctrl+Alt+F12 it runs runCapturePrompt, which confirms, asks for the access code and calls
 * CaptureForm when the code matches. installTranslationHooks hands translateWindow and the
 * standard prompt to lower windows through their hooks.
 */
#include "lang/Translation.h"

#include "lang/TLanguage.h"
#include "store/Settings.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"
#include "ui/TranslationHooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// The answer must equal this exactly, including case.
const QString accessCode = QStringLiteral("quorm");

// Sees every key press of the application and reacts to those meant for its
// window, so that no control of the window can swallow the keys first.
class CapturePromptFilter : public QObject {
public:
    CapturePromptFilter(QWidget *window, CapturePrompt variant)
        : QObject(window)
        , m_window(window)
        , m_variant(variant)
    {
        // The filter watches the whole application, so no control can consume the keys first.
        // Because the window is its parent, it is deleted with the window, and deleting a filter
        // removes it from the application.
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // m_running blocks a second prompt while the modal boxes of the first are still open.
        if (event->type() != QEvent::KeyPress || m_running)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != m_window)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers needed = Qt::ControlModifier | Qt::AltModifier;
        // Only Control and Alt are masked in, so Shift or Meta held as well still matches.
        if (key->key() != Qt::Key_F12 || (key->modifiers() & needed) != needed)
            return false;
        if (m_variant == CapturePrompt::WhileInactive && SystemSettings.TranslationActive)
            return false;
        m_running = true;
        QPointer<QWidget> window = m_window;
        runGuarded([&] { runCapturePrompt(window, m_variant); });
        m_running = false;
        // Returning true consumes the key press, so the focused control never receives it.
        return true;
    }

private:
    QWidget *m_window;
    CapturePrompt m_variant;
    bool m_running = false;
};

} // namespace

TLanguage *translateWindow(QWidget *window)
{
    auto *language = new TLanguage(window);
    language->setLanguageId(SystemSettings.LanguageID);
    // On failure the component is still returned, so messageText finds no messages and falls back
    // to the designed texts.
    if (!language->openError().isEmpty()) {
        showError(language->openError());
        return language;
    }
    if (SystemSettings.TranslationActive)
        runGuarded([&] { language->ApplyLanguage(); });
    return language;
}

QString messageText(const TLanguage *language, int n, const QString &designed)
{
    const QString text = language ? language->MessageText(n) : QString();
    // An empty stored line also falls back, so a stored text can never blank a designed one.
    return text.isEmpty() ? designed : text;
}

QString messageText(const TLanguage *language, int n, const char *designed)
{
    return messageText(language, n, QString::fromUtf8(designed));
}

void installCapturePrompt(QWidget *window, CapturePrompt variant)
{
    // No pointer is kept; the window owns the filter through its parent.
    new CapturePromptFilter(window, variant);
}

void runCapturePrompt(QWidget *window, CapturePrompt variant)
{
    if (!window)
        return;
    // Only a direct child named Language1 counts, which is the component that translateWindow
    // creates.
    auto *language = window->findChild<TLanguage *>(QStringLiteral("Language1"), Qt::FindDirectChildrenOnly);
    if (!language)
        return;
    if (variant == CapturePrompt::WhileInactive && SystemSettings.TranslationActive)
        return;

    QString boxTitle = QString::fromUtf8("提示");
    QString boxText = QString::fromUtf8("文件不存在，请重新选择！");
    QString inputTitle = QString::fromUtf8("验证 ");
    QString inputPrompt = QString::fromUtf8("请输入验证码:");
    if (variant == CapturePrompt::FromMessages) {
        // Each message is used both as the box's title and as its text.
        boxTitle = boxText = language->MessageText(13);
        inputTitle = inputPrompt = language->MessageText(14);
    }
    if (!prompts().confirm(window, QMessageBox::Warning, boxTitle, boxText))
        return;
    const std::optional<QString> answer = prompts().inputText(window, inputTitle, inputPrompt, QString());
    // A cancelled input, or any other answer, does nothing.
    if (answer && *answer == accessCode)
        language->CaptureForm();
}

void installTranslationHooks()
{
    TranslationHooks &hooks = translationHooks();
    // The returned component is not needed here, since the window owns it as a child.
    hooks.apply = [](QWidget *window) { translateWindow(window); };
    hooks.installPrompt = [](QWidget *window) { installCapturePrompt(window); };
}
