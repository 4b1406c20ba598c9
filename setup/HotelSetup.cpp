/*
 * Turns typed setup text into column values and stores rooms and districts. TypedNumber parses in
 * the C locale with group separators refused and throws a ConversionError with an English message,
 * and RoomTypes adds range checks on top of it. Rooms::storeNew and storeEdited hand a write
 * callback to store(). store() refuses an empty door-plate, runs the callback in a
 * WriteTransaction and turns a taken door-plate into the duplicate message. Districts::add
 * converts the number before its transaction opens.
 */
#include "setup/HotelSetup.h"

#include "lock/Identifiers.h"
#include "store/DbError.h"
#include "store/Sql.h"
#include "store/StoredText.h"
#include "store/WriteTransaction.h"

#include <QLocale>

#include <cmath>

// Keeps the message twice: as UTF-8 for what() and as the QString that text() returns.
ConversionError::ConversionError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

namespace {
// The setup windows' messages for a typed number that is none.
ConversionError notInteger(const QString &text)
{
    return ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

ConversionError notFloat(const QString &text)
{
    return ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}
} // namespace

namespace TypedNumber {

namespace {
// A group separator is refused: "1,500" is no number on either database.
QLocale plainC()
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    return c;
}
} // namespace

int toInteger(const QString &text)
{
    bool ok = false;
    // Empty text, text with letters or a comma, and values beyond int's range all leave ok false
    // and throw.
    const int value = plainC().toInt(text, &ok);
    if (!ok)
        throw notInteger(text);
    return value;
}

double toFloat(const QString &text)
{
    bool ok = false;
    const double value = plainC().toDouble(text, &ok);
    if (!ok)
        throw notFloat(text);
    return value;
}

} // namespace TypedNumber

namespace RoomTypes {

QVariant sizeValue(const QString &text)
{
    if (text.isEmpty())
        return {};
    const int beds = TypedNumber::toInteger(text);
    // A negative count parses but is refused with the same message, so "-2" throws just as "abc"
    // does.
    if (beds < 0)
        throw notInteger(text);
    return beds;
}

QVariant pieceValue(const QString &text)
{
    if (text.isEmpty())
        return {};
    const double price = TypedNumber::toFloat(text);
    // "NaN", "INF", a negative price and one the server's column cannot hold
    // (to the cent) are no prices on either database.
    if (!std::isfinite(price) || price < 0 || std::round(price * 100) > MaxPieceCents)
        throw notFloat(text);
    return price + 0.0; // no "-0"
}

} // namespace RoomTypes

namespace Rooms {

QString duplicateMessage(const QString &roomStr)
{
    return QString::fromUtf8("实际门牌号码") + roomStr + QString::fromUtf8("不能重复！");
}

namespace {

bool doorPlateTaken(const QSqlDatabase &db, const QString &roomStr, const QVariant &exceptRecId)
{
    // A null exceptRecId counts every row with the door-plate. A RecID leaves that row out, so a
    // room that keeps its own plate is no duplicate.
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
        // A callback that returns false makes store() return before commit.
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
        // The look-up and the insert run in the transaction that store() opened; the callback
        // ignores its WriteTransaction argument.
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
        // Only the door-plate and the type change; building, floor and number stay as stored.
        Sql::exec(db, QStringLiteral("UPDATE RoomInfo SET RoomStr = ?, RoomTypeStr = ? WHERE RecID = ?"),
            { roomStr, typeValue(roomTypeStr), recId });
        return true;
    });
}

void remove(const QSqlDatabase &db, qint64 recId)
{
    // A RecID with no row deletes nothing and still commits; database errors propagate to the
    // caller.
    WriteTransaction tx(db);
    Sql::exec(db, QStringLiteral("DELETE FROM RoomInfo WHERE RecID = ?"), { recId });
    tx.commit();
}

} // namespace Rooms

namespace Districts {

AddResult add(const QSqlDatabase &db, const QString &numberText, const QString &notes)
{
    // Runs before the transaction, so a ConversionError is thrown before anything is begun.
    const int number = TypedNumber::toInteger(numberText);
    try {
        WriteTransaction tx(db);
        if (numberTaken(db, number))
            return AddResult::Duplicate;
        insert(db, number, notes);
        tx.commit();
        return AddResult::Added;
    } catch (const DbError &error) {
        // A unique violation from a desk that inserted the same number after the look-up is
        // reported as a duplicate; any other error is rethrown.
        if (error.isUniqueViolation())
            return AddResult::Duplicate;
        throw;
    }
}

} // namespace Districts
