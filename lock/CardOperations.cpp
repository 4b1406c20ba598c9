/*
 * Glue between the encoder calls and the database records of written cards. WriteGuestCard and
 * PrepareCard first empty whatever card lies on the encoder, then write through Encoder.
 * WriteCardJournal builds a CardJournal entry from the record and the session's staffer, using the
 * room lookups and identity text. The remaining functions cover three tasks: closing the stays of
 * a cancelled card, looking up titles and key kinds, and turning encoder result codes into texts
 * taken from the message library.
 */
#include "lock/CardOperations.h"

#include "lock/Encoder.h"
#include "lock/Identifiers.h"
#include "lock/MessageLibrary.h"
#include "store/CardJournal.h"
#include "store/Clock.h"
#include "store/DbError.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "store/Stays.h"
#include "store/StoredText.h"

#include <QSqlQuery>
#include <QStringList>

#include <array>

int16_t WriteGuestCard(int16_t *cardNo9, int16_t *aux1_5, int32_t building, int16_t *floor9, int16_t *district5,
    int16_t *room7, int32_t override, int16_t *cardType9, int16_t *aux2_5, int16_t *start6, int16_t *end6)
{
    const int16_t prepared = PrepareCard();
    // When reading or clearing the card fails, its code is returned and no card is made.
    if (prepared != Encoder::Success)
        return prepared;
    return Encoder::makeCard(Encoder::MakeFunction::Guest, cardNo9, aux1_5, building, floor9, district5, room7,
        override, cardType9, aux2_5, start6, end6);
}

int16_t WriteGuestCard(TCardData &card)
{
    return WriteGuestCard(card.CardNo, card.Aux1, card.Building, card.Floor, card.District, card.Room, card.Override,
        card.CardType, card.Aux2, card.StartTime, card.EndTime);
}

int16_t PrepareCard()
{
    TCardData onEncoder;
    const int16_t read = Encoder::ReadCard(onEncoder);
    if (read != Encoder::Success)
        return read;
    // Only a blank card's first type word is compared. Any other type is cleared.
    if (onEncoder.CardType[0] == BlankCardType)
        return Encoder::Success;
    // The card is cleared with the number read from it, so the clear matches the card actually on
    // the encoder.
    return Encoder::ClearCardData(onEncoder.CardNo);
}

QString CardIdentityText(const TCardData &card, const QSqlDatabase &db)
{
    // A guest card carries the system room text of its Room words before its number text. Other
    // types use the three-word form with the card type instead.
    if (card.CardType[0] == GuestCardType)
        return LookupSystemRoomStr(card.Room, db) + CardNoText(card.CardNo);
    return CardNoText(card.CardNo[0], card.CardNo[1], card.CardNo[2], card.CardType[0]);
}

namespace {

// The special-card window puts the floor, district or building into Room[0].
std::optional<int> placeWord(const TCardData &card, int16_t cardType)
{
    // The codes 5, 6 and 8 used for this below are the types written by MakeFloorCard,
    // MakeCleanDistrictCard and MakeBuildingCard. Only the one matching the card's type gets a
    // value.
    return card.CardType[0] == cardType ? std::optional<int>(card.Room[0]) : std::nullopt;
}

} // namespace

void WriteCardJournal(const TCardData &card, const QString &holder, const QString &explanation, const QSqlDatabase &db)
{
    CardJournal::Entry entry;
    entry.cardType = card.CardType[0];
    if (entry.cardType == GuestCardType) {
        // Both room names come from the same lookup, so roomStr and the rom prefix stay in step.
        const RoomNames names = LookupRoomNames(card.Room, db);
        entry.roomStr = names.roomStr;
        entry.rom = names.systemRoomStr + CardNoText(card.CardNo);
    } else {
        entry.rom = CardIdentityText(card, db);
    }
    entry.enOverride = card.Override;
    // A blank or all-space holder leaves the optional holder with no value.
    if (!holder.trimmed().isEmpty())
        entry.holder = holder;
    // A null explanation is bound as an empty string, not a null value.
    entry.explain = explanation.isNull() ? QString(QLatin1String("")) : explanation;
    entry.makeUser = SystemSettings.Staffer;
    entry.makeName = SystemSettings.StafferName;
    entry.floor = placeWord(card, 5);
    entry.district = placeWord(card, 6);
    entry.building = placeWord(card, 8);
    entry.start = CardTimeToDateTime(card.StartTime);
    entry.end = CardTimeToDateTime(card.EndTime);
    // Bound from the Clock rather than left to the column default, so that
    // the row carries the desk's time like every other date-time.
    entry.inputTime = Clock::now();
    CardJournal::append(db, entry);
}

QStringList LiveStaysOfCard(const int16_t *cardNo4, const std::optional<QString> &roomStr, const QSqlDatabase &db)
{
    return Stays::liveRoomsOfCard(db, CardNoText(cardNo4), roomStr);
}

QString CloseStaysTitle()
{
    return MessageUnitText(1);
}

QString CloseStaysQuestion(const QStringList &rooms)
{
    return fillPattern(MessageUnitText(2), rooms.join(QLatin1Char(',')));
}

int CloseStaysOfCard(const int16_t *cardNo4, const std::optional<QString> &roomStr, const QSqlDatabase &db)
{
    return Stays::closeOfCard(db, CardNoText(cardNo4), roomStr, Clock::now());
}

namespace {

// The first row's text: missing when there is no row, "" when the column has no value.
std::optional<QString> firstText(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = Sql::exec(db, sql, values);
    // No row gives nullopt, so each caller can choose its own default. A NULL column gives ""
    // instead.
    if (!query.next())
        return std::nullopt;
    return query.value(0).isNull() ? QString(QLatin1String("")) : StoredText::value(query, 0).toString();
}

} // namespace

QString LookupCardTypeTitle(int cardType, const QSqlDatabase &db)
{
    return firstText(db, QStringLiteral("SELECT C_Title FROM CardType WHERE ID = ?"), { cardType })
        .value_or(QString(QLatin1String("")));
}

QString LookupKeyKind(int cardType, const QSqlDatabase &db)
{
    return firstText(db, QStringLiteral("SELECT KeyKind FROM KeyKindTable WHERE KeyID = ?"), { cardType })
        .value_or(QStringLiteral("None"));
}

QString EncoderResultText(int16_t code)
{
    // A success code skips the probe entirely.
    if (code != Encoder::Success) {
        // The probe wakes the encoder after a failure; its answers do not matter.
        std::array<int16_t, 9> parameters {};
        std::array<int16_t, 33> password {};
        (void)Encoder::Detect_EncoderA(parameters.data());
        (void)Encoder::ReadSystemPas(password.data());
    }
    switch (code) {
    case Encoder::Success:
        return QStringLiteral("操作成功！");
    case Encoder::NoCard:
        return QStringLiteral("无卡！");
    case Encoder::NoEncoder:
        return QStringLiteral("无发卡机！");
    default:
        // Every code besides 1, -1 and -2, including -14 and -15, gives the generic failure text.
        return QStringLiteral("操作失败！");
    }
}

QString MessageUnitText(int index)
{
    return MessageLibrary::unitText(index);
}

QString EncoderMessageTitle(int16_t code)
{
    // The code goes in as decimal, so -2 fills the pattern with "-2".
    return fillPattern(MessageUnitText(0), QString::number(code));
}

bool isDateRangeValid(const QDateTime &first, const QDateTime &second)
{
    // Equal times count as a valid range.
    return first <= second;
}
