/*
 * Keeps a process-wide flag recording that a program end was asked for, set together with quitting
 * the Qt event loop.
 */
#include "store/AppState.h"

#include <QCoreApplication>

bool RoomsChanged = false;

namespace {
bool endRequested = false;
}

void requestProgramEnd()
{
    endRequested = true;
    QCoreApplication::quit();
}

bool programEndRequested()
{
    return endRequested;
}

void clearProgramEndRequest()
{
    endRequested = false;
}
