#pragma once

#include <QSqlDatabase>
#include <QString>

// The card counters: RoomInfo.CardSn numbers a room's guest cards,
// AllCardSn.CardSn each special-card code. The one owner of card numbering.
// Every call throws DbError.
namespace CardCounters {

// The counter value; 0 without a row (or without a value).
qint64 ofRoom(const QSqlDatabase &db, const QString &roomStr);
qint64 ofCode(const QSqlDatabase &db, int code);

// The counter grows by one, in one statement; a room without a row has
// nothing to advance, a code without a row gets one holding 1.
void advanceRoom(const QSqlDatabase &db, const QString &roomStr);
void advanceCode(const QSqlDatabase &db, int code);

// The server's locked read: advances the counter as it reads it, in one
// statement, and gives the value it had before (0 without a room row). The
// row stays locked until the caller's transaction ends.
qint64 takeRoom(const QSqlDatabase &db, const QString &roomStr);
qint64 takeCode(const QSqlDatabase &db, int code);

// The texts of the statements above, for the benchmark's raw baseline, which
// runs the program's own statements through the C interface.
namespace Text {
QString ofRoom(); // door-plate; CardSn
QString advanceRoom(); // door-plate
} // namespace Text

} // namespace CardCounters
