/*
 * Thin wrappers over the stay store for the check-out desk. Each close runs inside its own
 * WriteTransaction that is then committed, and is stamped with Clock::now().
 */
#include "desk/checkout/CheckOut.h"

#include "store/Clock.h"
#include "store/WriteTransaction.h"

QList<LiveStay> loadLiveStays(const QSqlDatabase &db)
{
    return Stays::live(db);
}

bool closeStay(qint64 stayId, const QSqlDatabase &db)
{
    WriteTransaction tx(db);
    const bool closed = Stays::close(db, stayId, Clock::now());
    tx.commit();
    return closed;
}

int quickCheckOut(const QStringList &roomStrs, const QSqlDatabase &db)
{
    int closed = 0;
    for (const QString &roomStr : roomStrs) {
        // One transaction per door-plate, so each room is committed on its own.
        WriteTransaction tx(db);
        const auto id = Stays::liveOfRoom(db, roomStr);
        // A missing or zero id is skipped and does not add to the count.
        if (id && *id != 0 && Stays::close(db, *id, Clock::now()))
            ++closed;
        tx.commit();
    }
    return closed;
}
