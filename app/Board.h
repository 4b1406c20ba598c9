#pragma once

#include "store/Rooms.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <utility>

// The room board's data: one item per row of the board statement, in
// building, floor and room order, with the picture the room gets and what the
// statement tells of the room's state and its live stay.
struct BoardItem {
    BoardItem() = default;
    BoardItem(QString room, int image)
        : roomStr(std::move(room))
        , imageIndex(image)
    {
    }

    QString roomStr;
    int imageIndex = 0;
    QString stateTitle;
    bool occupied = false; // a live stay; the fields below are empty without one
    QString guestName;
    // The stay's times as read; Sql::readDateTime reads them when they are shown.
    QVariant guestInTime;
    QVariant plannedLeaveTime; // GuestLeaveTime
    QString rom; // the guest card's number
};

// Picture of a room: 0 free, 1 free in state 1, 2 occupied, 3 occupied in
// state 1; any other state shows 0.
int boardImageIndex(int roomStateId, bool hasLiveStay);

// Reads the board. Throws DbError.
QList<BoardItem> readBoard(const QSqlDatabase &db, const BoardFilter &filter);

// The labels of a room's tooltip, in the window's language.
struct BoardTipLabels {
    QString roomStr;
    QString roomType;
    QString state;
    QString guest;
    QString guestInTime;
    QString plannedLeaveTime;
    QString card;
    QString overdue;
};

// The tooltip of a room on the board, one "label value" line each: door-plate,
// room type and state; for an occupied room the guest, the stay's times and
// the card, and the overdue mark once the planned check-out time has passed.
QString boardToolTip(
    const BoardItem &item, const QString &roomType, const QDateTime &now, const BoardTipLabels &labels);

// Rooms on the board, free and occupied; a room shown twice counts once.
struct BoardCounts {
    int free = 0;
    int occupied = 0;
};
BoardCounts countRooms(const QList<BoardItem> &items);
