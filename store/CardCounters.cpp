/*
 * Reads and advances the card counters held in RoomInfo.CardSn and AllCardSn.CardSn through the
 * Sql helpers. Each function runs one statement, except advanceCode, which inserts a row when its
 * update touched none. The take functions fold the read and the increment into one statement with
 * RETURNING, so the value from before the increment comes back from the very row they change.
 */
#include "store/CardCounters.h"

#include "store/Sql.h"

#include <QSqlQuery>

namespace {

qint64 firstCount(QSqlQuery query)
{
    // Takes column 0 of the first row, or 0 when the statement gave no row, as for a room without
    // a RoomInfo row; finish then releases the statement's results.
    const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return count;
}

} // namespace

namespace CardCounters {

namespace Text {

QString ofRoom()
{
    return QStringLiteral("SELECT CardSn FROM RoomInfo WHERE RoomStr = ?");
}

QString advanceRoom()
{
    return QStringLiteral("UPDATE RoomInfo SET CardSn = COALESCE(CardSn, 0) + 1 WHERE RoomStr = ?");
}

} // namespace Text

qint64 ofRoom(const QSqlDatabase &db, const QString &roomStr)
{
    const std::optional<QVariantList> row = Sql::firstRow(db, Text::ofRoom(), { roomStr });
    return row ? row->at(0).toLongLong() : 0;
}

qint64 ofCode(const QSqlDatabase &db, int code)
{
    return firstCount(Sql::exec(db, QStringLiteral("SELECT CardSn FROM AllCardSn WHERE CardType = ?"), { code }));
}

void advanceRoom(const QSqlDatabase &db, const QString &roomStr)
{
    Sql::exec(db, Text::advanceRoom(), { roomStr });
}

void advanceCode(const QSqlDatabase &db, int code)
{
    const QSqlQuery query = Sql::exec(
        db, QStringLiteral("UPDATE AllCardSn SET CardSn = COALESCE(CardSn, 0) + 1 WHERE CardType = ?"), { code });
    // No row for the code yet: a new row starts at 1, as if the counter had been 0 and advanced
    // once.
    if (query.numRowsAffected() == 0)
        Sql::exec(db, QStringLiteral("INSERT INTO AllCardSn (CardType, CardSn) VALUES (?, 1)"), { code });
}

qint64 takeRoom(const QSqlDatabase &db, const QString &roomStr)
{
    return firstCount(Sql::exec(db,
        QStringLiteral("UPDATE RoomInfo SET CardSn = COALESCE(CardSn, 0) + 1 WHERE RoomStr = ? RETURNING CardSn - 1"),
        { roomStr }));
}

qint64 takeCode(const QSqlDatabase &db, int code)
{
    // The first take of a code inserts 1 and returns 0; later takes add one, so a counter at 5
    // becomes 6 and returns 5.
    return firstCount(Sql::exec(db,
        QStringLiteral("INSERT INTO AllCardSn (CardType, CardSn) VALUES (?, 1) ON CONFLICT (CardType) "
                       "DO UPDATE SET CardSn = AllCardSn.CardSn + 1 RETURNING CardSn - 1"),
        { code }));
}

} // namespace CardCounters
