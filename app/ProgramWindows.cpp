/*
 * Registers every module's windows with the window registry, and switches the program's default
 * locale and Qt's own translation to a given language id. loadQtTranslation keeps at most one Qt
 * translator installed at a time, across calls.
 */
#include "app/ProgramWindows.h"

#include "cards/CardsWindows.h"
#include "desk/DeskWindows.h"
#include "lang/TAboutForm.h"
#include "lock/Encoder.h"
#include "setup/SetupWindows.h"
#include "ui/UiWindows.h"
#include "ui/WindowRegistry.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>

// The array starts zeroed and the call's result is ignored, so an element the call leaves
// unwritten reads as 0. Only the first of the nine values is returned.
int16_t readDeviceType()
{
    std::array<int16_t, 9> parameter {};
    (void)Encoder::GetParameter(parameter.data());
    return parameter[0];
}

namespace {

// Qt's own texts (dialog buttons, file dialogs, context menus, calendars) of a
// language, as Qt's translation files name it; "" for a language without one.
QString qtTranslationName(int32_t languageId)
{
    switch (languageId) {
    case 2052:
        return QStringLiteral("zh_CN");
    case 1028:
    case 3076:
        return QStringLiteral("zh_TW");
    case 1033:
        return QStringLiteral("en");
    default:
        return {};
    }
}

// Replaces the Qt texts installed for the previous language; without a file
// for the language Qt speaks its built-in English.
void loadQtTranslation(int32_t languageId)
{
    // Holds the translator that is currently installed. It is removed and deleted before anything
    // new is loaded, so switching language never leaves two Qt translations stacked.
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const QString name = qtTranslationName(languageId);
    // For an id with no Qt translation name, nothing is installed and installed stays null.
    if (name.isEmpty())
        return;
    auto *translator = new QTranslator;
    // For example, id 1028 looks for "qtbase_zh_TW" in Qt's translations folder. If that load
    // fails, the translator is discarded and Qt keeps its built-in English.
    if (!translator->load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

} // namespace

void registerProgramWindows(WindowRegistry &registry)
{
    registerUiWindows(registry);
    registerLangWindows(registry, readDeviceType);
    registerDeskWindows(registry);
    registerCardsWindows(registry);
    registerSetupWindows(registry);
}

// Trace for 3076: the locale becomes Chinese, traditional script, Hong Kong, and the Qt file
// becomes qtbase_zh_TW. An unknown id keeps the current default locale but still removes any
// earlier Qt translation.
void applyLanguageLocale(int32_t languageId)
{
    switch (languageId) {
    case 2052:
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China));
        break;
    case 1028:
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
        break;
    case 3076:
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong));
        break;
    case 1033:
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        break;
    default:
        break;
    }
    loadQtTranslation(languageId);
}
