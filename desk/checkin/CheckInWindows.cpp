/*
 * Registers the check-in windows by menu name: quick check-in, hourly room and the room status
 * viewer. It also sets the room picker that the check-in window's 选房 button and F2 use.
 */
#include "desk/DeskWindows.h"

#include "desk/checkin/ClockRoom_Form.h"
#include "desk/checkin/GuestQuickIn_Form.h"
#include "desk/roompicker/RoomList_Form.h"
#include "ui/WindowRegistry.h"

#include <QLineEdit>

void registerCheckInWindows(WindowRegistry &registry)
{
    registry.add(
        QStringLiteral("CheckIn_Menu"),
        [](QWidget *parent, const OpenOptions &options) -> QDialog * {
            auto *form = new TGuestQuickIn_Form(parent);
            // A room handed in by the caller is prefilled in the door-plate box.
            if (!options.roomStr.isEmpty())
                form->se_Room1->setText(options.roomStr);
            return form;
        },
        [](QDialog *window, const std::function<void(const QString &)> &grab) {
            // Only a quick check-in window is prepared for grab: it shows the prompt for code 1
            // and is passed on under the name issued.
            auto *form = qobject_cast<TGuestQuickIn_Form *>(window);
            if (!form)
                return;
            form->ShowPromptMessage(1);
            grab(QStringLiteral("issued"));
        });
    registry.add(QStringLiteral("ClockRoom_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TClockRoom_Form(parent); });
    // The room status query shows the picker as a plain viewer: what is picked is not used.
    registry.add(QStringLiteral("CheckRoomStatus_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TRoomList_Form(parent); });
    registry.pickRooms = [](QWidget *parent) { return pickRooms(parent); };
}
