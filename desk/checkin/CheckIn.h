#pragma once

#include "lock/CardData.h"
#include "lock/StayTimes.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <optional>

// What a check-in window hands over when its issue button is pressed.
struct CheckInRequest {
    QString roomStr; // the door-plate number as typed
    QDateTime start; // shown start plus the tolerance
    QDateTime end; // shown end plus the tolerance
    bool applyLossReport = false; // "应用挂失" ticked: supersede older stays, override word 0
    QString guestName;
    QString guestId;
    QString explanation; // the journal's explanation: message 2 followed by the door-plate number
};

// The guest card of a check-in as handed to the encoder (card type 0): room
// block, building, floor, override word and the card times (seconds 0). The
// number is filled by the card issue.
TCardData checkInCard(const CheckInRequest &request, const QSqlDatabase &db);

// The loss-report supersession: closes the stays of the room that the new
// card's times overlap, counting clock-hour boundaries. The card's times are
// those written (to the minute). Returns the stays closed. Runs in its own
// committed transaction.
int SetRoomState(const QString &roomStr, const TCardData &card, int recycleHours, const QSqlDatabase &db);

// Issues a guest card for a check-in: the supersession when asked (kept
// whatever follows), then the card under the room's counter; on success the
// counter, the journal row and the stay (new, or one more card on the live
// one) are committed together. Returns the encoder's code. Throws DbError,
// leaving nothing of the card recorded.
[[nodiscard]] int16_t issueCheckInCard(const CheckInRequest &request, const QSqlDatabase &db);
