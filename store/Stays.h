#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// GuestInRecord: the stays. A stay is live while enOverride is 0; closing it
// sets enOverride 1 and LeaveTime. Every call throws DbError.
namespace Stays {

struct NewStay {
    QString guestName; // no value when blank after trimming
    QString guestId;
    QString roomStr; // the room's number comes from its RoomInfo row (0 without one)
    QString rom; // the card number text
    QDateTime start;
    QDateTime end;
    QString inputUser;
    QString makeName;
};
void create(const QSqlDatabase &db, const NewStay &stay);

// The room's first live stay.
std::optional<qint64> liveOfRoom(const QSqlDatabase &db, const QString &roomStr);
// One more card issued on that stay.
void countFurtherCard(const QSqlDatabase &db, qint64 stayId);

// The loss-report supersession: closes the room's stays that a new card from
// newStart to newEnd overlaps, counting boundaries in the unit token given
// (a date-part token of the connection's dialect). Returns the stays closed.
int supersede(const QSqlDatabase &db, const QString &roomStr, const QString &hourToken, const QDateTime &newStart,
    const QDateTime &newEnd, int recycleHours, const QDateTime &leaveTime);

// A live stay as the check-out list shows it.
struct LiveStay {
    qint64 id = 0;
    QString roomStr;
};
// Every live stay, oldest first; all rows are read before returning.
QList<LiveStay> live(const QSqlDatabase &db);

// Closes one stay. A stay closed elsewhere in the meantime keeps its
// LeaveTime: false then, and nothing is written.
bool close(const QSqlDatabase &db, qint64 stayId, const QDateTime &leaveTime);

// The new planned end of a stay, and who moved it.
void extend(const QSqlDatabase &db, qint64 stayId, const QDateTime &end, const QString &inputUser);

// The rooms (Room) of the live stays of a card number text, in ID order; a
// given door-plate restricts them to that room's stays.
QStringList liveRoomsOfCard(const QSqlDatabase &db, const QString &rom, const std::optional<QString> &roomStr);
// Closes those same stays; returns how many.
int closeOfCard(
    const QSqlDatabase &db, const QString &rom, const std::optional<QString> &roomStr, const QDateTime &leaveTime);

// The texts of the statements above, for the benchmark's raw baseline, which
// runs the program's own statements through the C interface.
namespace Text {
// guest name, ID, door-plate, door-plate, card number, start, end, maker, maker's name
QString create();
QString liveOfRoom(); // door-plate; ID
QString countFurtherCard(); // stay ID
// leave time, door-plate, start, start, recycle hours, end
QString supersede(const QString &hourToken);
QString liveRoomsOfCard(bool ofOneRoom); // card number[, door-plate]; Room
} // namespace Text

} // namespace Stays
