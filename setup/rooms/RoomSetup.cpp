/*
 * Stores a new room, or a changed door-plate and type, each inside one write transaction. A
 * refusal or a database error becomes the message the operator is shown, and an empty string means
 * the room was stored.
 */
#include "setup/rooms/RoomSetup.h"

#include "store/DbError.h"
#include "store/Rooms.h"
#include "store/WriteTransaction.h"

namespace Rooms {

QString duplicateMessage(const QString &roomStr)
{
    return QString::fromUtf8("实际门牌号码") + roomStr + QString::fromUtf8("不能重复！");
}

namespace {

// A type left unchosen is stored as no value.
QVariant typeValue(const QString &roomTypeStr)
{
    // An empty type becomes a null QVariant, so the column gets NULL rather than an empty string.
    return roomTypeStr.isEmpty() ? QVariant() : QVariant(roomTypeStr);
}

// An empty door-plate is refused before any transaction opens. When write returns false because
// the door-plate is already taken, the duplicate message is returned and commit is never reached.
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
        insert(db, room, roomStr, typeValue(roomTypeStr));
        return true;
    });
}

QString storeEdited(const QSqlDatabase &db, qint64 recId, const QString &roomStr, const QString &roomTypeStr)
{
    return store(db, roomStr, [&](WriteTransaction &) {
        // Unlike storeNew, the look-up is given this row's recId instead of a null value.
        if (doorPlateTaken(db, roomStr, recId))
            return false;
        updateDoorPlate(db, recId, roomStr, typeValue(roomTypeStr));
        return true;
    });
}

} // namespace Rooms
