/*
 * Checks the building and floor the operator typed, lists the free room numbers of a floor, and
 * builds a new room's identifiers from the typed values and a chosen number.
 */
#include "setup/rooms/RoomNumbering.h"

#include "lock/Identifiers.h"

#include <QSet>

namespace Rooms {

namespace {
bool digitsOnly(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}
} // namespace

TwoDigits FormatStrTo2Digits(const QString &typed)
{
    const QString notNumber = QString::fromUtf8("请输入数字。");
    bool ok = false;
    const int value = typed.toInt(&ok, 10);
    if (!ok)
        return { {}, notNumber };
    // "00" parses to 0, so it gets the zero message rather than the digits message.
    if (value <= 0)
        return { {}, QString::fromUtf8("楼号或楼层不能为0。") };
    // A sign or a blank would end up inside the system room number.
    if (!digitsOnly(typed))
        return { {}, notNumber };
    return { TwoDigitForm(typed), {} };
}

QList<int> freeRoomNumbers(const QSqlDatabase &db, int building, int floor)
{
    const QList<int> takenList = takenNumbers(db, building, floor);
    const QSet<int> taken(takenList.begin(), takenList.end());
    QList<int> free;
    // For example, with 1 and 3 taken, the list is 2 and then 4 to 99, which is 97 numbers. A full
    // floor gives an empty list.
    for (int n = 1; n <= 99; ++n)
        if (!taken.contains(n))
            free << n;
    return free;
}

NewRoom newRoom(const QString &buildingTyped, const QString &floorTyped, int roomNumber)
{
    NewRoom room;
    room.systemRoomStr = SystemRoomStr(buildingTyped, floorTyped, roomNumber);
    room.building = buildingTyped.toInt();
    room.floor = floorTyped.toInt();
    room.roomNumber = roomNumber;
    // When Room yields no value, the room is left as 0.
    room.room = Room(buildingTyped, floorTyped, roomNumber).value_or(0);
    return room;
}

} // namespace Rooms
