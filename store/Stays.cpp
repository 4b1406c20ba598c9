/*
 * Runs the statements on GuestInRecord, the stays table, each function running one statement whose
 * text comes from the Text namespace or is written inline. Live stays are the rows with enOverride
 * 0: create adds one, and close, closeOfCard and supersede end stays by setting enOverride 1 with
 * a LeaveTime. Door-plates are read back through StoredText::value, so a leading U+FEFF survives
 * the server. Placeholders are positional, so each value list must follow the order of its
 * statement's question marks.
 */
#include "store/Stays.h"

#include "store/Sql.h"
#include "store/StoredText.h"

#include <QSqlQuery>

namespace {

// Adds the room filter only when a door-plate is given, matching the extra key that cardKeys
// appends; the two must change together or placeholders and values drift apart.
QString cardCondition(bool ofOneRoom)
{
    return ofOneRoom ? QStringLiteral(" AND RoomStr = ?") : QString();
}

// For card "A1" and door-plate "101" this gives {"A1", "101"}; without a door-plate it gives just
// {"A1"}.
QVariantList cardKeys(const QString &rom, const std::optional<QString> &roomStr)
{
    QVariantList keys { rom };
    if (roomStr)
        keys << *roomStr;
    return keys;
}

} // namespace

namespace Stays {

namespace Text {

QString create()
{
    // The room's number comes from its row in the same statement.
    return QStringLiteral("INSERT INTO GuestInRecord (GuestName, GuestID, Room, RoomStr, Rom, GuestInTime, "
                          "GuestLeaveTime, InputUser, MakeName) "
                          "SELECT ?, ?, COALESCE((SELECT Room FROM RoomInfo WHERE RoomStr = ?), 0), ?, ?, ?, ?, ?, ?");
}

// Ordered by ID, so firstRow picks the oldest live stay of the room.
QString liveOfRoom()
{
    return QStringLiteral("select ID from GuestInRecord\n where\n enOverride=0 And RoomStr=? ORDER BY ID");
}

// A null CardCounts counts as one card, so the first call on a stay stores 2 and the next stores
// 3.
QString countFurtherCard()
{
    return QStringLiteral("UPDATE GuestInRecord SET CardCounts = COALESCE(CardCounts, 1) + 1 WHERE ID = ?");
}

// Matches the room's stays not yet closed (enOverride 0 or null) whose end, LeaveTime or else the
// planned GuestLeaveTime, lies after newStart, which began before newEnd, and which, when
// LeaveTime is set, lasted more than recycleHours units. The unit is spliced into the text rather
// than bound; the six remaining values follow the order given in the header.
QString supersede(const QString &hourToken)
{
    const QString &unit = hourToken;
    return QStringList {
        QStringLiteral("Update GuestInRecord Set enOverride=1,LeaveTime=?"),
        QStringLiteral("Where RoomStr=?"),
        QStringLiteral(" And"),
        QStringLiteral("((datediff(") + unit + QStringLiteral(",?,leavetime)>0)"),
        QStringLiteral("or ((leavetime is null)"),
        QStringLiteral("and DateDiff(") + unit + QStringLiteral(",?,guestleavetime)>0))"),
        QStringLiteral("and (DateDiff(") + unit + QStringLiteral(",guestintime,leavetime)>? or leavetime is null)"),
        QStringLiteral("and DateDiff(") + unit + QStringLiteral(",?, guestintime)<0"),
        QStringLiteral("and"),
        QStringLiteral("(enOverride=0 or enOverride is null)"),
    }
        .join(QLatin1Char('\n'));
}

QString liveRoomsOfCard(bool ofOneRoom)
{
    return QStringLiteral("SELECT Room FROM GuestInRecord WHERE Rom = ? AND enOverride = 0") + cardCondition(ofOneRoom)
        + QStringLiteral(" ORDER BY ID");
}

} // namespace Text

void create(const QSqlDatabase &db, const NewStay &stay)
{
    // A name that is blank after trimming, such as "  ", is stored as a typed null string rather
    // than as spaces.
    const QVariant guestName
        = stay.guestName.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(stay.guestName);
    // The door-plate goes in twice: once to look up the room's number, once to be stored as
    // RoomStr.
    Sql::exec(db, Text::create(),
        { guestName, stay.guestId, stay.roomStr, stay.roomStr, stay.rom, Sql::dateTimeValue(stay.start),
            Sql::dateTimeValue(stay.end), stay.inputUser, stay.makeName });
}

std::optional<qint64> liveOfRoom(const QSqlDatabase &db, const QString &roomStr)
{
    const std::optional<QVariantList> live = Sql::firstRow(db, Text::liveOfRoom(), { roomStr });
    // No row means the room has no live stay.
    if (!live)
        return std::nullopt;
    return live->at(0).toLongLong();
}

void countFurtherCard(const QSqlDatabase &db, qint64 stayId)
{
    Sql::exec(db, Text::countFurtherCard(), { stayId });
}

int supersede(const QSqlDatabase &db, const QString &roomStr, const QString &hourToken, const QDateTime &newStart,
    const QDateTime &newEnd, int recycleHours, const QDateTime &leaveTime)
{
    const QString sql = Text::supersede(hourToken);
    // One statement: it commits on its own, and no other desk sees it half done.
    const QSqlQuery update = Sql::exec(db, sql,
        { Sql::dateTimeValue(leaveTime), roomStr, Sql::dateTimeValue(newStart), Sql::dateTimeValue(newStart),
            recycleHours, Sql::dateTimeValue(newEnd) });
    // Counts the stays the statement closed; 0 when none overlapped the new card.
    return update.numRowsAffected();
}

QList<LiveStay> live(const QSqlDatabase &db)
{
    QSqlQuery query
        = Sql::exec(db, QStringLiteral("SELECT ID, RoomStr FROM GuestInRecord WHERE enOverride = 0 ORDER BY ID"));
    QList<LiveStay> stays;
    while (query.next())
        stays.append({ query.value(0).toLongLong(), StoredText::value(query, 1).toString() });
    return stays;
}

bool close(const QSqlDatabase &db, qint64 stayId, const QDateTime &leaveTime)
{
    // The guard on enOverride keeps a stay closed elsewhere from being closed twice.
    QSqlQuery query = Sql::prepare(
        db, QStringLiteral("UPDATE GuestInRecord SET enOverride = 1, LeaveTime = ? WHERE ID = ? AND enOverride = 0"));
    Sql::bindDateTime(query, 0, leaveTime);
    query.bindValue(1, stayId);
    Sql::exec(query);
    // No row is changed when the stay was already closed or does not exist.
    return query.numRowsAffected() > 0;
}

void extend(const QSqlDatabase &db, qint64 stayId, const QDateTime &end, const QString &inputUser)
{
    // Nothing guards on enOverride here, so the planned end of a closed stay is moved too.
    QSqlQuery update
        = Sql::prepare(db, QStringLiteral("UPDATE GuestInRecord SET GuestLeaveTime = ?, InputUser = ? WHERE ID = ?"));
    Sql::bindDateTime(update, 0, end);
    update.bindValue(1, inputUser);
    update.bindValue(2, stayId);
    Sql::exec(update);
}

QStringList liveRoomsOfCard(const QSqlDatabase &db, const QString &rom, const std::optional<QString> &roomStr)
{
    QSqlQuery stays = Sql::exec(db, Text::liveRoomsOfCard(roomStr.has_value()), cardKeys(rom, roomStr));
    QStringList rooms;
    while (stays.next())
        rooms << StoredText::value(stays, 0).toString();
    // Ends the result, so the statement kept prepared for the connection holds no open read once
    // the rooms are taken.
    stays.finish();
    return rooms;
}

int closeOfCard(
    const QSqlDatabase &db, const QString &rom, const std::optional<QString> &roomStr, const QDateTime &leaveTime)
{
    QSqlQuery close = Sql::prepare(db,
        QStringLiteral("UPDATE GuestInRecord SET enOverride = 1, LeaveTime = ? "
                       "WHERE Rom = ? AND enOverride = 0")
            + cardCondition(roomStr.has_value()));
    // The leave time is bound first, so exec appends the card keys after it at positions 1 and,
    // with a door-plate, 2.
    close.addBindValue(Sql::dateTimeValue(leaveTime));
    Sql::exec(close, cardKeys(rom, roomStr));
    return close.numRowsAffected();
}

} // namespace Stays
