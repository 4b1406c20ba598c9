/*
 * Reads and writes OpenDoorRecord rows as DoorRecordRow values. Text holds the insert and per-room
 * delete statements so that other code can run the same texts. storeCollected first clears the
 * stored records of the first row's room. It then inserts every row through one prepared
 * statement, all inside the caller's transaction.
 */
#include "store/DoorRecords.h"

#include "store/Sql.h"
#include "store/StoredText.h"

#include <QSqlQuery>

namespace {

QVariantList insertValues(const DoorRecordRow &row)
{
    // Values follow the column order of Text::insert; recId is left out, so a row's own RecID is
    // never written.
    return { row.roomStr, row.rom, Sql::dateTimeValue(row.openTime), row.cardType, row.cardTypeStr, row.cardHolderStr,
        row.makeName };
}

} // namespace

namespace DoorRecords {

namespace Text {

QString insert()
{
    return QStringLiteral("Insert Into OpenDoorRecord (RoomStr, Rom, OpenTime, CardType, CardTypeStr, CardHolderStr, "
                          "MakeName) Values (?, ?, ?, ?, ?, ?, ?)");
}

QString removeOfRoom()
{
    return QStringLiteral("Delete From OpenDoorRecord Where RoomStr=?");
}

} // namespace Text

QList<DoorRecordRow> find(const QSqlDatabase &db, const QString &roomStr)
{
    QSqlQuery query = Sql::exec(db,
        QStringLiteral("Select RecID, RoomStr, Rom, OpenTime, CardType, CardTypeStr, CardHolderStr, MakeName "
                       "From OpenDoorRecord Where RoomStr=? Order By RecID"),
        { roomStr.isNull() ? QStringLiteral("") : roomStr });
    QList<DoorRecordRow> rows;
    while (query.next()) {
        DoorRecordRow row;
        row.recId = query.value(0).toLongLong();
        // Text columns go through StoredText::value, and each index matches its place in the
        // select list above.
        row.roomStr = StoredText::value(query, 1).toString();
        row.rom = StoredText::value(query, 2).toString();
        // OpenTime is read back through Sql::readDateTime, the counterpart of the dateTimeValue
        // used when inserting.
        row.openTime = Sql::readDateTime(query.value(3));
        row.cardType = query.value(4).toInt();
        row.cardTypeStr = StoredText::value(query, 5).toString();
        row.cardHolderStr = StoredText::value(query, 6).toString();
        row.makeName = StoredText::value(query, 7).toString();
        rows.append(row);
    }
    return rows;
}

void remove(const QSqlDatabase &db, qint64 recId)
{
    Sql::exec(db, QStringLiteral("Delete From OpenDoorRecord Where RecID=?"), { recId });
}

void storeCollected(const QSqlDatabase &db, const QList<DoorRecordRow> &rows)
{
    // An empty batch returns before the delete, so it removes nothing.
    if (rows.isEmpty())
        return;
    // Only the first row's room is cleared: for rows of rooms 101, 101 and 102, room 101's stored
    // records are replaced and room 102 gains rows beside its old ones.
    Sql::exec(db, Text::removeOfRoom(), { rows.first().roomStr });
    // Prepared once and run again for each row.
    QSqlQuery insert = Sql::prepare(db, Text::insert());
    for (const DoorRecordRow &row : rows)
        Sql::exec(insert, insertValues(row));
}

void append(const QSqlDatabase &db, const DoorRecordRow &row)
{
    Sql::exec(db, Text::insert(), insertValues(row));
}

std::optional<QString> firstRoom(const QSqlDatabase &db)
{
    // Ordered by RecID, so the first row read has the lowest RecID.
    QSqlQuery stored = Sql::exec(db, QStringLiteral("Select RoomStr From OpenDoorRecord Order By RecID"));
    if (!stored.next())
        return std::nullopt;
    return StoredText::value(stored, 0).toString();
}

} // namespace DoorRecords
