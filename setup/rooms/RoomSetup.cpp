#include "setup/rooms/RoomSetup.h"

#include "store/DbError.h"
#include "store/Sql.h"
#include "store/WriteTransaction.h"

namespace Rooms {

QString duplicateMessage(const QString &roomStr)
{
    return QString::fromUtf8("实际门牌号码") + roomStr + QString::fromUtf8("不能重复！");
}

namespace {

bool doorPlateTaken(const QSqlDatabase &db, const QString &roomStr, const QVariant &exceptRecId)
{
    QSqlQuery query = exceptRecId.isNull()
        ? Sql::exec(db, QStringLiteral("SELECT COUNT(*) FROM RoomInfo WHERE RoomStr = ?"), { roomStr })
        : Sql::exec(db, QStringLiteral("SELECT COUNT(*) FROM RoomInfo WHERE RoomStr = ? AND RecID <> ?"),
            { roomStr, exceptRecId });
    return query.next() && query.value(0).toInt() > 0;
}

// A type left unchosen is stored as no value.
QVariant typeValue(const QString &roomTypeStr)
{
    return roomTypeStr.isEmpty() ? QVariant() : QVariant(roomTypeStr);
}

template <typename Write> QString store(const QSqlDatabase &db, const QString &roomStr, Write &&write)
{
    if (roomStr.isEmpty())
        return QString::fromUtf8(EmptyRoomStrMessage);
    try {
        WriteTransaction tx(db);
        if (!write(tx))
            return duplicateMessage(roomStr);
        tx.commit();
        return {};
    } catch (const DbError &error) {
        // Another desk may have stored the same door-plate since the look-up.
        if (error.isUniqueViolation() && doorPlateTaken(db, roomStr, QVariant()))
            return duplicateMessage(roomStr);
        return QString::fromUtf8(EmptyRoomStrMessage);
    }
}

} // namespace

QString storeNew(const QSqlDatabase &db, const NewRoom &room, const QString &roomStr, const QString &roomTypeStr)
{
    return store(db, roomStr, [&](WriteTransaction &) {
        if (doorPlateTaken(db, roomStr, QVariant()))
            return false;
        Sql::exec(db,
            QStringLiteral("INSERT INTO RoomInfo (SystemRoomStr, Buiding, Floor, RoomNumber, Room, RoomStr, "
                           "RoomTypeStr) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { room.systemRoomStr, room.building, room.floor, room.roomNumber, room.room, roomStr,
                typeValue(roomTypeStr) });
        return true;
    });
}

QString storeEdited(const QSqlDatabase &db, qint64 recId, const QString &roomStr, const QString &roomTypeStr)
{
    return store(db, roomStr, [&](WriteTransaction &) {
        if (doorPlateTaken(db, roomStr, recId))
            return false;
        Sql::exec(db, QStringLiteral("UPDATE RoomInfo SET RoomStr = ?, RoomTypeStr = ? WHERE RecID = ?"),
            { roomStr, typeValue(roomTypeStr), recId });
        return true;
    });
}

void remove(const QSqlDatabase &db, qint64 recId)
{
    WriteTransaction tx(db);
    Sql::exec(db, QStringLiteral("DELETE FROM RoomInfo WHERE RecID = ?"), { recId });
    tx.commit();
}

} // namespace Rooms
