/*
 * Registers the settings dialog under its menu key; each open builds a new one.
 */
#include "ui/UiWindows.h"

#include "ui/SystemInfo_Form.h"
#include "ui/WindowRegistry.h"

void registerUiWindows(WindowRegistry &registry)
{
    registry.add(QStringLiteral("SystemSetting_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TSystemInfo_Form(parent); });
}
