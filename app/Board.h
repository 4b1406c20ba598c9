#pragma once

#include "store/Rooms.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The room board's data: one item per row of the board statement, in
// building, floor and room order, with the picture the room gets.
struct BoardItem {
    QString roomStr;
    int imageIndex = 0;
};

// Picture of a room: 0 free, 1 free in state 1, 2 occupied, 3 occupied in
// state 1; any other state shows 0.
int boardImageIndex(int roomStateId, bool hasLiveStay);

// Reads the board. Throws DbError.
QList<BoardItem> readBoard(const QSqlDatabase &db, const BoardFilter &filter);
