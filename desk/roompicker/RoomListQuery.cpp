/*
 * Builds and runs the room picker's query. An inner select pairs each room with its state title,
 * optionally narrowed by building and floor, and is then left-joined to guest records with
 * enOverride 0, so free rooms come back with null stay columns. An outer WHERE keeps free or
 * occupied rooms by whether GuestInTime is null. FindRoomList binds the filter values in the order
 * their placeholders were appended and copies each result row into a RoomListRow.
 */
#include "desk/roompicker/RoomListQuery.h"

#include "store/Sql.h"
#include "store/StoredText.h"

#include <QSqlQuery>
#include <QStringList>

QString RoomListStatement(const RoomListFilter &filter)
{
    QStringList lines {
        QStringLiteral("Select I.*,G.GuestLeaveTime,G.LeaveTime,G.GuestName,G.GuestID,"),
        QStringLiteral("G.InputTime,G.InputUser,G.Rom,G.GuestInTime from"),
        QStringLiteral("(Select I.Room,I.RoomStr,I.Buiding,I.Floor,I.District,"),
        QStringLiteral("S.State_Title as RoomState"),
        QStringLiteral("from RoomInfo I,RoomStateType S"),
        QStringLiteral("Where I.RoomState=S.ID"),
    };
    // These conditions go inside the inner select, before the join, so they narrow rooms rather
    // than stays.
    if (filter.building)
        lines << QStringLiteral("And I.Buiding=?");
    if (filter.floor)
        lines << QStringLiteral("And I.Floor=?");
    lines << QStringLiteral(") I left join ") << QStringLiteral("(select * from GuestInRecord")
          << QStringLiteral("where enOverride=0) G") << QStringLiteral("On I.Room=G.Room");
    // RoomStatusFilter::All adds no WHERE, so every room is kept.
    if (filter.status == RoomStatusFilter::Free)
        lines << QStringLiteral("Where G.GuestInTime is Null");
    else if (filter.status == RoomStatusFilter::Occupied)
        lines << QStringLiteral("Where G.GuestInTime is not Null");
    lines << QStringLiteral("ORDER BY Buiding,Floor,I.ROOM");
    return lines.join(QLatin1Char('\n'));
}

std::vector<RoomListRow> FindRoomList(const RoomListFilter &filter, const QSqlDatabase &db)
{
    QVariantList values;
    // Pushed in the same order as the placeholders: building first, then floor.
    if (filter.building)
        values << *filter.building;
    if (filter.floor)
        values << *filter.floor;

    // Every row is read before returning, so no open statement keeps an old snapshot.
    QSqlQuery query = Sql::exec(db, RoomListStatement(filter), values);
    std::vector<RoomListRow> rows;
    while (query.next()) {
        RoomListRow row;
        // Indexes follow the select list. I.* yields Room, RoomStr, Buiding, Floor, District and
        // RoomState at 0 to 5, and the eight G columns follow at 6 to 13.
        row.room = query.value(0).toInt();
        row.roomStr = StoredText::value(query, 1).toString();
        row.building = query.value(2).toInt();
        row.floor = query.value(3).toInt();
        row.district = query.value(4).toInt();
        row.roomState = StoredText::value(query, 5).toString();
        row.guestLeaveTime = Sql::readDateTime(query.value(6));
        row.leaveTime = Sql::readDateTime(query.value(7));
        row.guestName = StoredText::value(query, 8).toString();
        row.guestId = StoredText::value(query, 9).toString();
        row.inputTime = Sql::readDateTime(query.value(10));
        row.inputUser = StoredText::value(query, 11).toString();
        row.rom = StoredText::value(query, 12).toString();
        row.guestInTime = Sql::readDateTime(query.value(13));
        rows.push_back(row);
    }
    return rows;
}
