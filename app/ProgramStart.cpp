#include "app/ProgramStart.h"

#include "app/ProgramWindows.h"
#include "lang/Translation.h"
#include "store/AppState.h"
#include "store/Settings.h"
#include "ui/DatabaseOpening.h"
#include "ui/WindowRegistry.h"

#include <sodium.h>

bool startProgram()
{
    if (sodium_init() < 0)
        return false;
    installTranslationHooks();
    startupLoad();
    applyLanguageLocale(SystemSettings.LanguageID);
    openDatabaseTellingOperator();
    // A database the program may not use has been named to the operator.
    if (programEndRequested())
        return false;
    registerProgramWindows(windowRegistry());
    return true;
}
