/*
 * Converts between the desk program's values and the encoder's word forms. It produces date-part
 * tokens for statement text by connection kind, and turns card times into six int16_t words and
 * back, throwing CardTimeError on words that are no valid date or time. It also writes card
 * numbers and system passwords as hexadecimal text and joins building, floor and room number into
 * room strings. The room look-ups read a seven-word room block as word 1 building, word 2 floor
 * and word 0 room number, then ask Rooms. The card-number readers pass a counter from CardCounters
 * through CardNumberFromCount.
 */
#include "lock/Identifiers.h"

#include "store/CardCounters.h"
#include "store/Rooms.h"
#include "store/Settings.h"

#include <QRegularExpression>

QString DatePartToken(DatePart unit)
{
    // The connection kind is read from SystemSettings at every call, so a changed setting is seen
    // by the next call.
    return DatePartToken(unit, SystemSettings.ConnType);
}

QString DatePartToken(DatePart unit, int connType)
{
    // Any connection kind other than 0 or 1 gets empty text for every unit before the switch is
    // reached.
    if (connType != 0 && connType != 1)
        return {};
    switch (unit) {
    case DatePart::Day:
        return QStringLiteral("'d'");
    case DatePart::Minute:
        return QStringLiteral("'n'");
    case DatePart::Hour:
        return connType == 0 ? QStringLiteral("'h'") : QStringLiteral("'hh'");
    }
    // Reached only for a DatePart value outside the three named cases.
    return {};
}

CardTime DateTimeToCardTime(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // The sixth word, the second, is always 0: 08:30:45 gives hour 8, minute 30, second 0.
    return { static_cast<int16_t>(date.year()), static_cast<int16_t>(date.month()), static_cast<int16_t>(date.day()),
        static_cast<int16_t>(time.hour()), static_cast<int16_t>(time.minute()), 0 };
}

void DateTimeToCardTime(const QDateTime &dateTime, int16_t *time6)
{
    const CardTime words = DateTimeToCardTime(dateTime);
    // time6 must have room for six words; its size is not checked.
    std::copy(words.begin(), words.end(), time6);
}

CardTimeError::CardTimeError(const QString &text)
    : std::runtime_error(text.toStdString())
{
}

QDateTime CardTimeToDateTime(const int16_t *time6)
{
    // A month word of 13 or an hour word of 24 makes the date or time invalid and leads to the
    // throw below; word 5 is never read.
    const QDate date(time6[0], time6[1], time6[2]);
    const QTime time(time6[3], time6[4]);
    if (!date.isValid() || !time.isValid())
        throw CardTimeError(QString::fromUtf8("卡上的时间无效：%1年%2月%3日%4时%5分")
                                .arg(time6[0])
                                .arg(time6[1])
                                .arg(time6[2])
                                .arg(time6[3])
                                .arg(time6[4]));
    // Built without a time spec, so the result is in local time.
    return QDateTime(date, time);
}

QDateTime CardTimeToDateTime(const CardTime &time)
{
    return CardTimeToDateTime(time.data());
}

namespace {
QString hexWord(int16_t word)
{
    // A negative word reads as a 32-bit integer: eight digits.
    const quint32 value = static_cast<quint32>(static_cast<qint32>(word));
    // rightJustified only pads and never cuts: 10 gives "0A", 300 gives "12C" and -1 gives
    // "FFFFFFFF".
    return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}
} // namespace

QString CardNoText(int16_t w0, int16_t w1, int16_t w2, int16_t w3)
{
    // The highest-indexed word comes first: w0 = 1, w1 = 2, w2 = 3, w3 = 4 gives "04030201".
    return hexWord(w3) + hexWord(w2) + hexWord(w1) + hexWord(w0);
}

std::optional<std::array<int16_t, 4>> systemPasswordWords(const QString &pass)
{
    static const QRegularExpression eightHex(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    // Empty text, seven or nine digits, or surrounding spaces all give nullopt.
    if (!eightHex.match(pass).hasMatch())
        return std::nullopt;
    std::array<int16_t, 4> words {};
    for (int i = 0; i < 4; ++i)
        words[i] = static_cast<int16_t>(pass.mid(2 * i, 2).toInt(nullptr, 16));
    return words;
}

QString systemPasswordText(const int16_t *words4)
{
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("%1").arg(static_cast<uint16_t>(words4[i]) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

QString CardNoText(const int16_t *words4)
{
    // words4 must hold at least four words.
    return CardNoText(words4[0], words4[1], words4[2], words4[3]);
}

CardNumber CardNumberFromCount(qint64 count)
{
    // Count 1000 gives 232 (1000 mod 256) and 3 (1000 div 256), then three zeros.
    return { static_cast<int16_t>(count % 256), static_cast<int16_t>(count / 256), 0, 0, 0 };
}

QString TwoDigitForm(const QString &typed)
{
    // Empty text becomes "0", "3" becomes "03", and "12" or "012" are kept as typed.
    return typed.size() >= 2 ? typed : QLatin1Char('0') + typed;
}

QString SystemRoomStr(const QString &building, const QString &floor, int roomNumber)
{
    // Building "1", floor "2" and room 5 give "010205".
    return TwoDigitForm(building) + TwoDigitForm(floor) + TwoDigitForm(QString::number(roomNumber));
}

std::optional<int32_t> Room(const QString &building, const QString &floor, int roomNumber)
{
    // Only the room number is padded: building "1", floor "2" and room 5 join to "1205", giving
    // 1205.
    const QString joined = building + floor + TwoDigitForm(QString::number(roomNumber));
    bool ok = false;
    const int value = joined.toInt(&ok, 10);
    // Text with a non-digit, or a value beyond int, gives no value.
    if (!ok)
        return std::nullopt;
    return value;
}

namespace {

Rooms::Place placeOf(const int16_t *room7)
{
    // Word 1 goes first, then word 2, then word 0; LookupRoomBlock writes a block back as room
    // number, building, floor, so the two mirror each other.
    return { room7[1], room7[2], room7[0] };
}

} // namespace

bool RoomExists(const QString &roomStr, const QSqlDatabase &db)
{
    return Rooms::exists(db, roomStr);
}

RoomBlock LookupRoomBlock(const QString &roomStr, const QSqlDatabase &db)
{
    const std::optional<Rooms::Place> place = Rooms::placeOf(db, roomStr);
    if (!place)
        return {};
    return { static_cast<int16_t>(place->roomNumber), static_cast<int16_t>(place->building),
        static_cast<int16_t>(place->floor), 0, 0, 0, 0 };
}

int32_t LookupRoom(const QString &roomStr, const QSqlDatabase &db)
{
    // A room that Rooms cannot find gives 0.
    return Rooms::roomOf(db, roomStr).value_or(0);
}

QString LookupRoomStr(const int16_t *room7, const QSqlDatabase &db)
{
    return LookupRoomNames(room7, db).roomStr;
}

QString LookupRoomStr(const RoomBlock &block, const QSqlDatabase &db)
{
    return LookupRoomStr(block.data(), db);
}

QString LookupSystemRoomStr(const int16_t *room7, const QSqlDatabase &db)
{
    return LookupRoomNames(room7, db).systemRoomStr;
}

QString LookupSystemRoomStr(const RoomBlock &block, const QSqlDatabase &db)
{
    return LookupSystemRoomStr(block.data(), db);
}

RoomNames LookupRoomNames(const int16_t *room7, const QSqlDatabase &db)
{
    // One look-up fills both names; LookupRoomStr and LookupSystemRoomStr each make this full
    // look-up and keep one field, so a caller that needs both names calls this once.
    return Rooms::namesAt(db, placeOf(room7));
}

RoomNamesLookup::RoomNamesLookup(const QSqlDatabase &db)
    : m_lookup(db)
{
}

RoomNames RoomNamesLookup::operator()(const int16_t *room7)
{
    // Every call goes through the look-up held in m_lookup, so the object is kept for a whole run
    // of rooms.
    return m_lookup(placeOf(room7));
}

CardNumber ReadRoomCardSn(const QString &roomStr, const QSqlDatabase &db)
{
    // The room's counter value is split into low byte and high part by CardNumberFromCount.
    return CardNumberFromCount(CardCounters::ofRoom(db, roomStr));
}

CardNumber ReadTypeCardSn(int code, const QSqlDatabase &db)
{
    return CardNumberFromCount(CardCounters::ofCode(db, code));
}
