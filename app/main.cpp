/*
 * Starts the desk program. After startup, the logon dialog must be accepted; then the main window
 * is shown, bound to encoder port 1. The program stops early whenever an end is requested.
 */
#include "app/EncoderBinding.h"
#include "app/LogonForm.h"
#include "app/MainForm.h"
#include "app/ProgramStart.h"
#include "lock/Encoder.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "ui/TarvaneApplication.h"

int main(int argc, char **argv)
{
    TarvaneApplication app(argc, argv);
    Tdm dataModule;
    if (!startProgram())
        return 1;

    bool loggedIn = false;
    {
        TLogonForm logon;
        loggedIn = logon.exec() == QDialog::Accepted;
    }
    if (!loggedIn || programEndRequested())
        return 0;

    TMainForm mainForm({ [] { return Encoder::MakeCardOpenPort(1); }, EncoderRegister });
    if (programEndRequested())
        return 0;
    mainForm.show();
    return app.exec();
}
