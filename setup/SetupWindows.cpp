/*
 * Registers the hotel setup windows, then the operator windows, into the one registry.
 */
#include "setup/SetupWindows.h"

void registerSetupWindows(WindowRegistry &registry)
{
    registerHotelSetupWindows(registry);
    registerOperatorWindows(registry);
}
