/*
 * Registers every cards window by handing the registry to the special-card, door-record and
 * training registrations in turn.
 */
#include "cards/CardsWindows.h"

void registerCardsWindows(WindowRegistry &registry)
{
    registerSpecialCardWindows(registry);
    registerDoorRecordWindows(registry);
    registerTrainingWindows(registry);
}
