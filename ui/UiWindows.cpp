#include "UiWindows.h"

#include "SystemInfo_Form.h"
#include "WindowRegistry.h"

void registerUiWindows(WindowRegistry &registry)
{
    registry.add(QStringLiteral("SystemSetting_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TSystemInfo_Form(parent); });
}
