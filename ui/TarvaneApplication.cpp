/*
 * Provides the shared error box and the catch-all that sorts an exception in flight by type, so
 * that every failure shown carries the application's title.
 */
#include "ui/TarvaneApplication.h"

#include "store/DataModule.h"
#include "store/DbError.h"
#include "ui/Prompts.h"

#include <QApplication>

void beginOperation()
{
    reopenLostConnection();
}

void showError(const QString &text)
{
    prompts().message(QApplication::activeWindow(), QMessageBox::Critical, QString::fromUtf8(ApplicationTitle), text,
        QMessageBox::Ok, QMessageBox::Ok);
}

void showCurrentException() noexcept
{
    try {
        try {
            // Rethrows the active exception so that the handlers below can pick its text by type;
            // this works only inside a catch block.
            throw;
        } catch (const DbError &e) {
            showError(e.text());
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
        } catch (...) {
            showError(QStringLiteral("Unknown error"));
        }
    } catch (...) {
        // Showing the box itself failed; nothing more can be done here.
    }
}

TarvaneApplication::TarvaneApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tarvane"));
}

bool TarvaneApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // Returning false after showing the error reports the event as not handled, and the
        // program keeps running.
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
        return false;
    }
}
