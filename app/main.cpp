#include "app/EncoderBinding.h"
#include "app/LogonForm.h"
#include "app/MainForm.h"
#include "app/ProgramWindows.h"
#include "lang/Translation.h"
#include "lock/Encoder.h"
#include "store/AppState.h"
#include "store/DataModule.h"
#include "store/Settings.h"
#include "ui/DatabaseOpening.h"
#include "ui/TarvaneApplication.h"
#include "ui/WindowRegistry.h"

#include <sodium.h>

int main(int argc, char **argv)
{
    TarvaneApplication app(argc, argv);
    if (sodium_init() < 0)
        return 1;
    installTranslationHooks();

    Tdm dataModule;
    startupLoad();
    applyLanguageLocale(SystemSettings.LanguageID);
    openDatabaseTellingOperator();
    // A database the program may not use has been named to the operator.
    if (programEndRequested())
        return 1;
    registerProgramWindows(windowRegistry());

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
