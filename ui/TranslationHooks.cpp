/*
 * Keeps one process-wide hook set, made on first use, and applies whichever hooks are set.
 */
#include "ui/TranslationHooks.h"

TranslationHooks &translationHooks()
{
    static TranslationHooks hooks;
    return hooks;
}

void applyTranslationHooks(QWidget *window)
{
    const TranslationHooks &hooks = translationHooks();
    if (hooks.apply)
        hooks.apply(window);
    if (hooks.installPrompt)
        hooks.installPrompt(window);
}
