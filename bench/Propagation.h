#pragma once

#include "bench/Cases.h"

// board_propagation: this process commits a guest check-in on hotel.db, the
// way a desk does; a second process of the benchmark (the real main window,
// offscreen, on a connection of its own to the same database) reports when
// its board shows the room occupied. Each sample is the time from the commit
// to that report. On the embedded file each check-in waits a random part of
// the board's 3-second tick first, so that the samples spread over it.
CaseResult boardPropagationCase(OpenHotel &hotel, const QString &name, int repeats);

// The second process: opens its own connection to the database named on the
// command line ("--board-child sqlite <file>" or "--board-child postgresql
// <database>" on the TARVANE_PG_* server), shows the main window offscreen,
// prints "ready", then "occupied <room>" each time a room turns occupied on
// its board. Ends when it is told to (SIGTERM).
int runBoardChild(int argc, char **argv);
