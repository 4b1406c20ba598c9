/*
 * Implements the prompt layer. The Prompts shorthands and inputPassword fall back on the virtual
 * message and inputText. DialogPrompts shows modal Qt dialogs, parented through shownParent.
 * prompts() hands out either a file-scope DialogPrompts or the instance installed with setPrompts.
 */
#include "ui/Prompts.h"

#include <QFileDialog>
#include <QInputDialog>

namespace {

// A box over a window that is not on the screen yet (the main window while it
// is being made) would be placed by that window's unset geometry, in the
// screen's corner; without a parent Qt centres it on the screen.
QWidget *shownParent(QWidget *parent)
{
    return parent && parent->window()->isVisible() ? parent : nullptr;
}

} // namespace

void Prompts::information(QWidget *parent, const QString &title, const QString &text)
{
    // Each shorthand offers only OK, so the returned button carries nothing and is dropped.
    message(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Prompts::warning(QWidget *parent, const QString &title, const QString &text)
{
    message(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Prompts::error(QWidget *parent, const QString &title, const QString &text)
{
    message(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

std::optional<QString> Prompts::inputPassword(QWidget *parent, const QString &title, const QString &label)
{
    // An empty default text, so nothing is prefilled.
    return inputText(parent, title, label, QString());
}

bool Prompts::confirm(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    // Any answer other than OK gives false, including Cancel or a closed box.
    return message(parent, icon, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

QMessageBox::StandardButton DialogPrompts::message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
    const QString &text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, shownParent(parent));
    box.setDefaultButton(defaultButton);
    // exec() returns the pressed standard button's value, which is cast back to the enum.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QString> DialogPrompts::inputText(
    QWidget *parent, const QString &title, const QString &label, const QString &defaultText)
{
    return askText(parent, title, label, QLineEdit::Normal, defaultText);
}

std::optional<QString> DialogPrompts::inputPassword(QWidget *parent, const QString &title, const QString &label)
{
    return askText(parent, title, label, QLineEdit::Password, QString());
}

std::optional<QString> DialogPrompts::askText(
    QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode echo, const QString &defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(shownParent(parent), title, label, echo, defaultText, &ok);
    // The dialog's ok flag, not an empty text, tells a cancel apart: an empty text accepted with
    // OK comes back as an empty string, not nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}

QString DialogPrompts::openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(shownParent(parent), caption, dir, filter);
}

QString DialogPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    // The program decides itself what happens to an existing file.
    return QFileDialog::getSaveFileName(
        shownParent(parent), caption, dir, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

namespace {
// The default instance lives for the whole program; current, when set, takes its place without
// being owned.
DialogPrompts dialogPrompts;
Prompts *current = nullptr;
} // namespace

Prompts &prompts()
{
    return current ? *current : dialogPrompts;
}

void setPrompts(Prompts *p)
{
    // Nothing is deleted here; the caller keeps the installed prompts alive until it resets them
    // with nullptr.
    current = p;
}
