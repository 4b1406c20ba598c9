/*
 * Reads guest cards for an extension and carries one out. extendStay first moves the live stay's
 * planned end in its own transaction, then builds a card for the room with the new times and
 * Override 1, takes its number from CardIssue::withoutCounter and writes it; the card is
 * journalled and committed only on success.
 */
#include "desk/cardchange/Extension.h"

#include "desk/cardread/CardReading.h"
#include "lock/CardIssue.h"
#include "lock/CardOperations.h"
#include "lock/Encoder.h"
#include "lock/Identifiers.h"
#include "store/Settings.h"
#include "store/Stays.h"
#include "store/WriteTransaction.h"

#include <algorithm>

GuestCardRead readGuestCard(const QSqlDatabase &db)
{
    TCardData card;
    GuestCardRead read;
    read.code = Encoder::ReadCard(card);
    // A failed read or a card of another type leaves guestCard false, roomStr empty and the times
    // unset.
    if (read.code != Encoder::Success || card.CardType[0] != GuestCardType)
        return read;
    read.guestCard = true;
    read.roomStr = LookupRoomStr(cardRoomBlock(card), db);
    read.start = CardTimeToDateTime(card.StartTime);
    read.endDate = CardTimeToDateTime(card.EndTime).date();
    return read;
}

namespace {

// The room's first live stay gets the new planned end; false without one.
bool moveLiveStayEnd(const QString &roomStr, const QDateTime &end, const QSqlDatabase &db)
{
    WriteTransaction tx(db);
    const auto id = Stays::liveOfRoom(db, roomStr);
    // Without a live stay nothing is committed.
    if (!id)
        return false;
    Stays::extend(db, *id, end, SystemSettings.Staffer);
    tx.commit();
    return true;
}

} // namespace

std::optional<int16_t> extendStay(const ExtensionRequest &request, const QSqlDatabase &db)
{
    if (!moveLiveStayEnd(request.roomStr, request.end, db))
        return std::nullopt;

    TCardData card;
    const RoomBlock block = LookupRoomBlock(request.roomStr, db);
    std::copy(block.begin(), block.end(), card.Room);
    card.Building = block[1];
    card.Floor[0] = block[2];
    card.Override = 1;
    DateTimeToCardTime(request.start, card.StartTime);
    DateTimeToCardTime(request.end, card.EndTime);

    auto issue = CardIssue::withoutCounter(db);
    issue.fillCardNo(card);
    const int16_t result = WriteGuestCard(card);
    // A failed write leaves the moved end in place but journals no card.
    if (result == Encoder::Success) {
        card.CardType[0] = GuestCardType;
        issue.recordCard(card, request.holder, request.explanation);
        issue.commit();
    }
    return result;
}
