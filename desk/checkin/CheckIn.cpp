/*
 * Builds the guest card for a check-in, writes it through the encoder and records what changed.
 * issueCheckInCard runs the optional loss-report supersession first, then takes the card number
 * from the room's CardIssue and writes the card. Only when the write returns 1 does it record the
 * journal row and the stay and commit them together.
 */
#include "desk/checkin/CheckIn.h"

#include "lock/CardIssue.h"
#include "lock/CardOperations.h"
#include "lock/Identifiers.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/Stays.h"

#include <algorithm>
#include <limits>

TCardData checkInCard(const CheckInRequest &request, const QSqlDatabase &db)
{
    TCardData card;
    const RoomBlock block = LookupRoomBlock(request.roomStr, db);
    // The whole room block goes into the Room slot, and its second and third words also become the
    // building and the first floor word.
    std::copy(block.begin(), block.end(), card.Room);
    card.Building = block[1];
    card.Floor[0] = block[2];
    card.Override = overrideWord(request.applyLossReport);
    DateTimeToCardTime(request.start, card.StartTime);
    DateTimeToCardTime(request.end, card.EndTime);
    // Type 0 is what the encoder receives; the journal row gets GuestCardType after the write.
    card.CardType[0] = 0;
    return card;
}

int SetRoomState(const QString &roomStr, const TCardData &card, int recycleHours, const QSqlDatabase &db)
{
    // The times are read back from the card, so the supersession uses the minute-precision times
    // actually written.
    return Stays::supersede(db, roomStr, DatePartToken(DatePart::Hour), CardTimeToDateTime(card.StartTime),
        CardTimeToDateTime(card.EndTime), recycleHours, Clock::now());
}

namespace {

// The stay of a card just written: a new row, or one more card on the room's live stay.
void recordStay(const CheckInRequest &request, const TCardData &written, const QSqlDatabase &db)
{
    // A room with a live stay only has one more card counted on it; otherwise a new stay row
    // carries this card's number and the staffer.
    if (const auto live = Stays::liveOfRoom(db, request.roomStr)) {
        Stays::countFurtherCard(db, *live);
        return;
    }
    Stays::create(db,
        { request.guestName, request.guestId, request.roomStr, CardNoText(written.CardNo), request.start, request.end,
            SystemSettings.Staffer, SystemSettings.StafferName });
}

} // namespace

int16_t issueCheckInCard(const CheckInRequest &request, const QSqlDatabase &db)
{
    TCardData card = checkInCard(request, db);
    if (request.applyLossReport)
        SetRoomState(request.roomStr, card, SystemSettings.Recycle, db);

    auto issue = CardIssue::forRoom(request.roomStr, db);
    issue.fillCardNo(card);
    const int16_t result = WriteGuestCard(card);
    // Any code other than 1 returns before the counter, journal or stay is recorded.
    if (result != 1)
        return result;
    card.CardType[0] = GuestCardType;
    issue.recordCard(card, request.guestName, request.explanation);
    issue.alsoRecord([&] { recordStay(request, card, db); });
    issue.commit();
    return result;
}
