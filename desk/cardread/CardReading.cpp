/*
 * Turns a card read from the encoder into display text and a room. describeCard sets only blank
 * for a card type outside 1 to 15; otherwise it fills the times, the type's title and the override
 * flag, then the room for a guest card, or district, building and floor for any other type.
 */
#include "desk/cardread/CardReading.h"

#include "lock/CardOperations.h"
#include "lock/Identifiers.h"

#include <QLocale>

bool isIssuedCardType(int cardType)
{
    return cardType >= 1 && cardType <= 15;
}

QString cardDateTimeText(const QDateTime &dateTime)
{
    const QString date = QLocale::system().toString(dateTime.date(), QLocale::ShortFormat);
    // A midnight time shows the date alone.
    if (dateTime.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + dateTime.time().toString(QStringLiteral("HH:mm:ss"));
}

RoomBlock cardRoomBlock(const TCardData &card)
{
    // Only the first room entry, the building and the first floor go in; the other four entries
    // are 0.
    return RoomBlock { card.Room[0], card.Building, card.Floor[0], 0, 0, 0, 0 };
}

namespace {

QString smallNumberText(int value)
{
    // Values outside 1 to 99 show as empty text.
    return value >= 1 && value <= 99 ? QString::number(value) : QString();
}

} // namespace

CardDisplay describeCard(const TCardData &card, const QSqlDatabase &db)
{
    CardDisplay display;
    const int type = card.CardType[0];
    if (!isIssuedCardType(type)) {
        display.blank = true;
        return display;
    }
    display.startTime = cardDateTimeText(CardTimeToDateTime(card.StartTime));
    display.endTime = cardDateTimeText(CardTimeToDateTime(card.EndTime));
    display.cardType = LookupCardTypeTitle(type, db);
    // Other Override values leave overrideApplied as constructed.
    if (card.Override == 0)
        display.overrideApplied = true;
    else if (card.Override == 1)
        display.overrideApplied = false;
    if (type == GuestCardType) {
        display.room = LookupRoomStr(cardRoomBlock(card), db);
    } else {
        display.district = smallNumberText(card.District[0]);
        display.building = smallNumberText(card.Building);
        display.floor = smallNumberText(card.Floor[0]);
    }
    return display;
}

std::optional<QString> cancelledCardRoom(const TCardData &card, const QSqlDatabase &db)
{
    if (card.CardType[0] != GuestCardType)
        return std::nullopt;
    const QString roomStr = LookupRoomStr(cardRoomBlock(card), db);
    // A guest card whose room isn't found gives no value.
    if (roomStr.isEmpty())
        return std::nullopt;
    return roomStr;
}
