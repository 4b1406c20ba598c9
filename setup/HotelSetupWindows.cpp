/*
 * Registers the room type, room and district setup dialogs in the window registry under their menu
 * keys. The room dialog also gets a second callback. That callback fills the building and floor
 * edits, runs number generation and then calls grab with "listed".
 */
#include "setup/SetupWindows.h"

#include "setup/districts/DistrictSetting_Form.h"
#include "setup/rooms/RoomInfo_Form.h"
#include "setup/roomtypes/RoomType_Form.h"
#include "ui/WindowRegistry.h"

#include <QLineEdit>

void registerHotelSetupWindows(WindowRegistry &registry)
{
    registry.add(QStringLiteral("RoomType_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TRoomType_Form(parent); });
    registry.add(
        QStringLiteral("RoomSetting_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TRoomInfo_Form(parent); },
        [](QDialog *window, const std::function<void(const QString &)> &grab) {
            // The free numbers of the first floor of the first building.
            auto *form = static_cast<TRoomInfo_Form *>(window);
            form->Building_Edit->setText(QStringLiteral("1"));
            form->Floor_Edit->setText(QStringLiteral("1"));
            form->GenRoomNumber();
            grab(QStringLiteral("listed"));
        });
    registry.add(QStringLiteral("DistrictSetting_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TDistrictSetting_Form(parent); });
}
