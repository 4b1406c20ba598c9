/*
 * Registers the check-in windows, then the check-out windows.
 */
#include "desk/DeskWindows.h"

void registerDeskWindows(WindowRegistry &registry)
{
    registerCheckInWindows(registry);
    registerCheckOutWindows(registry);
}
