/*
 * Issues check-in guest cards and records the stays they start. issueCheckInCard builds the card
 * from the room's block and the requested times, first closes overlapping stays when a loss report
 * is asked for, takes the card number from a CardIssue for the room and writes the card. Only a
 * write answering 1 is journalled: the card row, then the stay through recordStay, then one
 * commit.
 */
#include "CheckIn.h"

#include "CardIssue.h"
#include "CardOperations.h"
#include "Clock.h"
#include "Identifiers.h"
#include "Settings.h"
#include "Sql.h"

#include <QSqlQuery>

#include <algorithm>
#include <limits>

TCardData checkInCard(const CheckInRequest &request, const QSqlDatabase &db)
{
    TCardData card;
    const RoomBlock block = LookupRoomBlock(request.roomStr, db);
    // The whole room block goes into Room; its second and third entries also fill Building and
    // Floor.
    std::copy(block.begin(), block.end(), card.Room);
    card.Building = block[1];
    card.Floor[0] = block[2];
    card.Override = overrideWord(request.applyLossReport);
    DateTimeToCardTime(request.start, card.StartTime);
    DateTimeToCardTime(request.end, card.EndTime);
    // The card goes to the encoder with type 0; the journal gets GuestCardType after a successful
    // write.
    card.CardType[0] = 0;
    return card;
}

// Closes, with LeaveTime set to now, the room's unclosed stays that overlap the new card: ending
// after the new start (LeaveTime, or GuestLeaveTime while LeaveTime is null), begun before the new
// end, and still open or longer than recycleHours, all counted in hours. With recycleHours 2, a
// stay left after 1 hour isn't closed. Returns the rows changed.
int SetRoomState(const QString &roomStr, const TCardData &card, int recycleHours, const QSqlDatabase &db)
{
    const QString unit = DatePartToken(DatePart::Hour);
    const QDateTime newStart = CardTimeToDateTime(card.StartTime);
    const QDateTime newEnd = CardTimeToDateTime(card.EndTime);
    const QString sql = QStringList {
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
    }.join(QLatin1Char('\n'));
    // One statement: it commits on its own, and no other desk sees it half done.
    const QSqlQuery update = Sql::exec(db, sql,
        { Sql::dateTimeValue(Clock::now()), roomStr, Sql::dateTimeValue(newStart), Sql::dateTimeValue(newStart),
            recycleHours, Sql::dateTimeValue(newEnd) });
    return update.numRowsAffected();
}

namespace {

// The stay of a card just written: a new row, or one more card on the room's live stay.
void recordStay(const CheckInRequest &request, const TCardData &written, const QSqlDatabase &db)
{
    QSqlQuery live
        = Sql::exec(db, QStringLiteral("select ID from GuestInRecord\n where\n enOverride=0 And RoomStr=? ORDER BY ID"),
            { request.roomStr });
    // A live stay counts one more card; a null CardCounts counts as 1, so it becomes 2.
    if (live.next()) {
        const QVariant id = live.value(0);
        live.finish();
        Sql::exec(db, QStringLiteral("UPDATE GuestInRecord SET CardCounts = COALESCE(CardCounts, 1) + 1 WHERE ID = ?"),
            { id });
        return;
    }
    live.finish();
    // A blank or whitespace-only name is stored as NULL.
    const QVariant guestName
        = request.guestName.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(request.guestName);
    // The room's number comes from its row in the same statement.
    Sql::exec(db,
        QStringLiteral("INSERT INTO GuestInRecord (GuestName, GuestID, Room, RoomStr, Rom, GuestInTime, "
                       "GuestLeaveTime, InputUser, MakeName) "
                       "SELECT ?, ?, COALESCE((SELECT Room FROM RoomInfo WHERE RoomStr = ?), 0), ?, ?, ?, ?, ?, ?"),
        { guestName, request.guestId, request.roomStr, request.roomStr, CardNoText(written.CardNo),
            Sql::dateTimeValue(request.start), Sql::dateTimeValue(request.end), SystemSettings.Staffer,
            SystemSettings.StafferName });
}

} // namespace

int16_t issueCheckInCard(const CheckInRequest &request, const QSqlDatabase &db)
{
    TCardData card = checkInCard(request, db);
    // These stays are closed by their own statement before the card is written, and stay closed
    // whatever the encoder answers.
    if (request.applyLossReport)
        SetRoomState(request.roomStr, card, SystemSettings.Recycle, db);

    auto issue = CardIssue::forRoom(request.roomStr, db);
    issue.fillCardNo(card);
    const int16_t result = WriteGuestCard(card);
    if (result != 1)
        return result;
    card.CardType[0] = GuestCardType;
    issue.recordCard(card, request.guestName, request.explanation);
    issue.alsoRecord([&] { recordStay(request, card, db); });
    issue.commit();
    return result;
}
