/*
 * Registers the check-out area's menu entries with the window registry. Each entry is a factory
 * that builds a fresh dialog on the given parent. The registry is also given a quick check-out
 * callback that forwards door-plates to quickCheckOut on the data module's connection.
 */
#include "desk/DeskWindows.h"

#include "desk/cardchange/ModifyGuestCard_Form.h"
#include "desk/cardread/CheckCardForm.h"
#include "desk/checkout/CheckOut.h"
#include "desk/checkout/GuestLeave_Form.h"
#include "store/DataModule.h"
#include "ui/WindowRegistry.h"

void registerCheckOutWindows(WindowRegistry &registry)
{
    registry.add(QStringLiteral("ModifyGuestCard_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TModifyGuestCard_Form(parent); });
    registry.add(QStringLiteral("CheckOut_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TGuestLeave_Form(parent); });
    // Reading and cancelling share one window; the menu entry decides whether cancelling is offered.
    const WindowFactory cardWindow = [](QWidget *parent, const OpenOptions &options) -> QDialog * {
        return new TCheckCardForm(parent, options.showCancel);
    };
    registry.add(QStringLiteral("ReadCard_Menu"), cardWindow);
    registry.add(QStringLiteral("ClearCard_Menu"), cardWindow);
    // dm().conn() is looked up on each call, not when the callback is registered.
    registry.quickCheckOut = [](const QStringList &roomStrs) { return quickCheckOut(roomStrs, dm().conn()); };
}
