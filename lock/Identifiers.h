#pragma once

#include "lock/CardData.h"
#include "store/Rooms.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <optional>
#include <stdexcept>

// Date-part tokens for DateDiff in statement text.
enum class DatePart { Day, Minute, Hour };
// ConnType 0 (SQLite): 'd' 'n' 'h'; ConnType 1 (PostgreSQL): 'd' 'n' 'hh', quoted
// there too, since a bare d would name a column; any other kind: "".
QString DatePartToken(DatePart unit);
QString DatePartToken(DatePart unit, int connType);

// Year, month, day, hour, minute and 0; seconds and milliseconds are dropped.
CardTime DateTimeToCardTime(const QDateTime &dateTime);
void DateTimeToCardTime(const QDateTime &dateTime, int16_t *time6);

// A card time that is no valid date or time of day; the text names the words.
class CardTimeError : public std::runtime_error {
public:
    explicit CardTimeError(const QString &text);
};
// The date of words 0-2 and the time of day of words 3 and 4 (second 0); throws CardTimeError.
QDateTime CardTimeToDateTime(const int16_t *time6);
QDateTime CardTimeToDateTime(const CardTime &time);

// Card number text: w3, w2, w1, w0, each uppercase hexadecimal of at least two
// digits; a negative word takes eight digits.
QString CardNoText(const int16_t *words4);
QString CardNoText(int16_t w0, int16_t w1, int16_t w2, int16_t w3);
// The five words of a counter value: value mod 256, value div 256, 0, 0, 0.
CardNumber CardNumberFromCount(qint64 count);

// The system password of Keldrix.ini as four encoder words, first pair of
// digits first; nullopt unless it is exactly eight hexadecimal digits.
std::optional<std::array<int16_t, 4>> systemPasswordWords(const QString &pass);
// Four words as eight uppercase hexadecimal digits.
QString systemPasswordText(const int16_t *words4);

// Two-digit form of a number typed as text: "3" -> "03", "012" stays "012".
QString TwoDigitForm(const QString &typed);
// Building, floor and room number, each in two-digit form, joined.
QString SystemRoomStr(const QString &building, const QString &floor, int roomNumber);
// The integer of building and floor as typed and the two-digit room number,
// joined; no value when the joined text is no 32-bit integer.
std::optional<int32_t> Room(const QString &building, const QString &floor, int roomNumber);

// Look-ups on the data module's connection unless another is given. Each runs
// one bound statement and uses its first row; without a row they give the
// no-row value named.
bool RoomExists(const QString &roomStr, const QSqlDatabase &db);
RoomBlock LookupRoomBlock(const QString &roomStr, const QSqlDatabase &db); // zeros
int32_t LookupRoom(const QString &roomStr, const QSqlDatabase &db); // 0
// Matches Buiding = word 1, Floor = word 2, RoomNumber = word 0; "" without a room.
QString LookupRoomStr(const RoomBlock &block, const QSqlDatabase &db);
QString LookupRoomStr(const int16_t *room7, const QSqlDatabase &db);
QString LookupSystemRoomStr(const RoomBlock &block, const QSqlDatabase &db);
QString LookupSystemRoomStr(const int16_t *room7, const QSqlDatabase &db);
// Both names of the room in one look-up (empty when there is no such room).
using RoomNames = Rooms::Names;
RoomNames LookupRoomNames(const int16_t *room7, const QSqlDatabase &db);
// The same look-up for many rooms in a row: prepared once.
class RoomNamesLookup {
public:
    explicit RoomNamesLookup(const QSqlDatabase &db);
    RoomNames operator()(const int16_t *room7);

private:
    Rooms::NamesLookup m_lookup;
};
// Five words from the room's counter / that counter code's (zeros without a
// row); CardCounters advances them.
CardNumber ReadRoomCardSn(const QString &roomStr, const QSqlDatabase &db);
CardNumber ReadTypeCardSn(int code, const QSqlDatabase &db);
