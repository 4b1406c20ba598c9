#pragma once

#include "setup/rooms/RoomNumbering.h"

#include <QSqlDatabase>
#include <QString>

// The rules of the rooms window: storing a room and its door-plate.
namespace Rooms {

inline constexpr auto EmptyRoomStrMessage = "实际门牌号码不能空！";

QString duplicateMessage(const QString &roomStr);

// Stores a new room or the door-plate and type of an existing one (recId), in
// one transaction. Returns the refusal the operator is told, or "" once stored.
QString storeNew(const QSqlDatabase &db, const NewRoom &room, const QString &roomStr, const QString &roomTypeStr);
QString storeEdited(const QSqlDatabase &db, qint64 recId, const QString &roomStr, const QString &roomTypeStr);

} // namespace Rooms
