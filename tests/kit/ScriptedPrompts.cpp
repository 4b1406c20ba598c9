/*
 * Implements the test prompts: every dialog call is recorded in asked, then answered from the
 * queue in order or, failing that, with a fallback. The constructor installs the object as the
 * program's prompts and the destructor uninstalls it, so one instance should live for the span of
 * a test. take() is the single path that all five dialog kinds go through, and it fails the
 * running test when nothing is queued and answer-all is off.
 */
#include "ScriptedPrompts.h"

#include <QTest>

ScriptedPrompts::ScriptedPrompts()
{
    setPrompts(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    setPrompts(nullptr);
}

void ScriptedPrompts::answer(QMessageBox::StandardButton button)
{
    m_answers.enqueue(Answer { button, std::nullopt });
}

void ScriptedPrompts::answerText(const std::optional<QString> &text)
{
    // A text answer counts as OK; an empty optional counts as Cancel and carries no text.
    m_answers.enqueue(Answer { text ? QMessageBox::Ok : QMessageBox::Cancel, text });
}

void ScriptedPrompts::answerFile(const QString &path)
{
    // An empty path stands for a cancelled dialog, the same empty name the file dialogs return on
    // Cancel.
    m_answers.enqueue(Answer { path.isEmpty() ? QMessageBox::Cancel : QMessageBox::Ok, path });
}

QStringList ScriptedPrompts::texts() const
{
    QStringList result;
    for (const Asked &a : asked)
        result << a.text;
    return result;
}

void ScriptedPrompts::clear()
{
    asked.clear();
    // Pending answers are dropped along with the record, so answers queued for prompts that never
    // came do not carry into the next step.
    m_answers.clear();
}

std::optional<ScriptedPrompts::Answer> ScriptedPrompts::take(const Asked &a)
{
    // The prompt is recorded before it is answered, so asked holds it even when the test fails
    // here.
    asked << a;
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    if (!m_answerAll) {
        const QByteArray what = QStringLiteral("Unexpected prompt \"%1\" titled \"%2\"").arg(a.text, a.title).toUtf8();
        // qFail marks the test failed but returns, so the caller still gets a fallback answer.
        QTest::qFail(what.constData(), __FILE__, __LINE__);
    }
    return std::nullopt;
}

QMessageBox::StandardButton ScriptedPrompts::message(QWidget *, QMessageBox::Icon icon, const QString &title,
    const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton)
{
    const auto answer = take(Asked { Message, icon, title, text, buttons, {}, {} });
    if (answer)
        return answer->button;
    // With no queued answer, a box offering only OK gets OK and any other box gets Cancel;
    // answer-all always gives OK.
    if (m_answerAll || buttons == QMessageBox::Ok)
        return QMessageBox::Ok;
    return QMessageBox::Cancel;
}

std::optional<QString> ScriptedPrompts::inputText(
    QWidget *, const QString &title, const QString &label, const QString &defaultText)
{
    const auto answer = take(Asked { Input, QMessageBox::NoIcon, title, label, {}, defaultText, {} });
    if (answer)
        return answer->text;
    if (m_answerAll)
        return defaultText;
    return std::nullopt;
}

std::optional<QString> ScriptedPrompts::inputPassword(QWidget *, const QString &title, const QString &label)
{
    Asked hiddenInput { Input, QMessageBox::NoIcon, title, label, {}, {}, {} };
    hiddenInput.hidden = true;
    const auto answer = take(hiddenInput);
    // Passwords have no fallback: even with answer-all on, an unqueued prompt returns no text.
    return answer ? answer->text : std::nullopt;
}

QString ScriptedPrompts::openFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    const auto answer = take(Asked { OpenFile, QMessageBox::NoIcon, {}, caption, {}, dir, filter });
    // A queued button-only answer has no text and reads as an empty name, that is, as cancelled.
    return answer ? answer->text.value_or(QString()) : QString();
}

QString ScriptedPrompts::saveFileName(QWidget *, const QString &caption, const QString &dir, const QString &filter)
{
    const auto answer = take(Asked { SaveFile, QMessageBox::NoIcon, {}, caption, {}, dir, filter });
    return answer ? answer->text.value_or(QString()) : QString();
}
