/*
 * Runs the statements on RoomInfo through the Sql helpers: look-ups by door-plate (RoomStr) or by
 * place, the lists the rooms window and pickers show, and the writes. RoomInfoQuery is the table
 * model the rooms window edits, with flags() limiting which cells are editable. boardStatement and
 * RoomListStatement build statements whose building and floor placeholders are bound in that
 * order, and FindRoomList binds them and reads the rows. Only remove() opens its own transaction;
 * insert() and updateDoorPlate() run inside whatever transaction the caller holds.
 */
#include "store/Rooms.h"

#include "store/DbError.h"
#include "store/Sql.h"
#include "store/WriteTransaction.h"

namespace Rooms {

namespace {

QVariantList placeValues(const Place &place)
{
    // In the order of namesAt's placeholders: building, floor, room number.
    return { place.building, place.floor, place.roomNumber };
}

// Only the first row counts; finish() releases the result so the prepared statement holds no open
// cursor before its next run, and no row gives empty names.
Names namesOf(QSqlQuery &query)
{
    Names names;
    if (query.next())
        names = { StoredText::value(query, 0).toString(), StoredText::value(query, 1).toString() };
    query.finish();
    return names;
}

} // namespace

namespace Text {

QString exists()
{
    return QStringLiteral("SELECT 1 FROM RoomInfo WHERE RoomStr = ?");
}

QString placeOf()
{
    // Columns RoomNumber, Buiding, Floor; placeOf() maps them as indexes 1, 2 and 0.
    return QStringLiteral("SELECT RoomNumber, Buiding, Floor FROM RoomInfo WHERE RoomStr = ?");
}

QString namesAt()
{
    return QStringLiteral(
        "SELECT RoomStr, SystemRoomStr FROM RoomInfo WHERE Buiding = ? AND Floor = ? AND RoomNumber = ?");
}

} // namespace Text

bool exists(const QSqlDatabase &db, const QString &roomStr)
{
    // True when the statement returns at least one row.
    return Sql::exec(db, Text::exists(), { roomStr }).next();
}

std::optional<Place> placeOf(const QSqlDatabase &db, const QString &roomStr)
{
    const std::optional<QVariantList> row = Sql::firstRow(db, Text::placeOf(), { roomStr });
    if (!row)
        return std::nullopt;
    // A row (12, 1, 3) gives building 1, floor 3, room number 12.
    return Place { row->at(1).toInt(), row->at(2).toInt(), row->at(0).toInt() };
}

std::optional<int> roomOf(const QSqlDatabase &db, const QString &roomStr)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT Room FROM RoomInfo WHERE RoomStr = ?"), { roomStr });
    if (!query.next())
        return std::nullopt;
    return query.value(0).toInt();
}

QString typeOf(const QSqlDatabase &db, const QString &roomStr)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT RoomTypeStr FROM RoomInfo WHERE RoomStr = ?"), { roomStr });
    // Empty both for a missing room and for a room with no type.
    return query.next() ? StoredText::value(query, 0).toString() : QString();
}

Names namesAt(const QSqlDatabase &db, const Place &place)
{
    const std::optional<QVariantList> row = Sql::firstRow(db, Text::namesAt(), placeValues(place));
    if (!row)
        return {};
    return { row->at(0).toString(), row->at(1).toString() };
}

NamesLookup::NamesLookup(const QSqlDatabase &db)
    : m_query(Sql::prepare(db, Text::namesAt()))
{
}

Names NamesLookup::operator()(const Place &place)
{
    // The statement prepared in the constructor is bound anew for each place.
    Sql::exec(m_query, placeValues(place));
    return namesOf(m_query);
}

std::optional<QString> firstRoomStr(const QSqlDatabase &db)
{
    // Ordered by the door-plate text, so "10" comes before "9".
    QSqlQuery query = Sql::exec(db, QStringLiteral("Select RoomStr From RoomInfo Order By RoomStr"));
    if (!query.next())
        return std::nullopt;
    return StoredText::value(query, 0).toString();
}

QStringList buildings(const QSqlDatabase &db)
{
    // No ORDER BY: the buildings, like the floors below, come in whatever order the database
    // returns.
    QSqlQuery query = Sql::exec(db, QStringLiteral("select DISTINCT Buiding from RoomInfo"));
    return StoredText::texts(query);
}

QStringList floors(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("select DISTINCT Floor from RoomInfo"));
    return StoredText::texts(query);
}

QList<Door> doors(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db,
        QStringLiteral(
            "SELECT RoomStr, Buiding, Floor, RoomNumber, District FROM RoomInfo ORDER BY Buiding, Floor, RoomNumber"));
    QList<Door> doors;
    while (query.next())
        doors.append({ StoredText::value(query, 0).toString(),
            { query.value(1).toInt(), query.value(2).toInt(), query.value(3).toInt() }, query.value(4).toInt() });
    return doors;
}

QList<int> takenNumbers(const QSqlDatabase &db, int building, int floor)
{
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("SELECT RoomNumber FROM RoomInfo WHERE Buiding = ? AND Floor = ?"), { building, floor });
    QList<int> taken;
    while (query.next())
        taken << query.value(0).toInt();
    return taken;
}

bool doorPlateTaken(const QSqlDatabase &db, const QString &roomStr, const QVariant &exceptRecId)
{
    // A null exceptRecId counts every room with that door-plate; otherwise the edited room is left
    // out, so saving it unchanged is no clash.
    QSqlQuery query = exceptRecId.isNull()
        ? Sql::exec(db, QStringLiteral("SELECT COUNT(*) FROM RoomInfo WHERE RoomStr = ?"), { roomStr })
        : Sql::exec(db, QStringLiteral("SELECT COUNT(*) FROM RoomInfo WHERE RoomStr = ? AND RecID <> ?"),
            { roomStr, exceptRecId });
    return query.next() && query.value(0).toInt() > 0;
}

void insert(const QSqlDatabase &db, const NewRoom &room, const QString &roomStr, const QVariant &roomTypeStr)
{
    // roomTypeStr is bound as it is, so a null QVariant is stored as NULL.
    Sql::exec(db,
        QStringLiteral("INSERT INTO RoomInfo (SystemRoomStr, Buiding, Floor, RoomNumber, Room, RoomStr, "
                       "RoomTypeStr) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        { room.systemRoomStr, room.building, room.floor, room.roomNumber, room.room, roomStr, roomTypeStr });
}

void updateDoorPlate(const QSqlDatabase &db, qint64 recId, const QString &roomStr, const QVariant &roomTypeStr)
{
    Sql::exec(db, QStringLiteral("UPDATE RoomInfo SET RoomStr = ?, RoomTypeStr = ? WHERE RecID = ?"),
        { roomStr, roomTypeStr, recId });
}

void remove(const QSqlDatabase &db, qint64 recId)
{
    // The delete is committed only when exec returns without throwing.
    WriteTransaction tx(db);
    Sql::exec(db, QStringLiteral("DELETE FROM RoomInfo WHERE RecID = ?"), { recId });
    tx.commit();
}

} // namespace Rooms

RoomInfoQuery::RoomInfoQuery(QObject *parent, const QSqlDatabase &db)
    : StoredText::TableModel(parent, db)
{
    setObjectName(QStringLiteral("RoomInfo_ado"));
    // Edits stay in the model until the window submits them.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    // On the server, names are folded to lower case and the table object quotes its table.
    setTable(Sql::isPostgres(db) ? QStringLiteral("roominfo") : QStringLiteral("RoomInfo"));
    // setTable() reports a failure only through lastError(), which becomes a DbError here.
    if (lastError().isValid())
        throw DbError(lastError());
}

QString RoomInfoQuery::selectStatement() const
{
    // Replaces the model's own select with a fixed order by Buiding, Floor, Room.
    return QStringLiteral("Select * From RoomInfo ORDER BY Buiding,Floor,Room");
}

Qt::ItemFlags RoomInfoQuery::flags(const QModelIndex &index) const
{
    // Read-only by default; only the cells below are made editable.
    Qt::ItemFlags f = QSqlTableModel::flags(index) & ~Qt::ItemIsEditable;
    const int roomStr = fieldIndex(QStringLiteral("RoomStr"));
    const int roomType = fieldIndex(QStringLiteral("RoomTypeStr"));
    // While a row is singled out, every other row stays read-only.
    if (m_editableRow >= 0 && index.row() != m_editableRow)
        return f;
    // The room type is editable on any allowed row; the door-plate only while m_roomStrEditable is
    // set.
    if (index.column() == roomType || (index.column() == roomStr && m_roomStrEditable))
        f |= Qt::ItemIsEditable;
    return f;
}

void RoomInfoQuery::reload()
{
    if (!select())
        throw DbError(lastError());
    // Fetches until done, so rowCount() covers the whole table rather than the driver's first
    // batch.
    while (canFetchMore())
        fetchMore();
}

QString boardStatement(const BoardFilter &filter)
{
    // The inner select pairs each room with its state title; the left join keeps rooms without a
    // stay of enOverride=0, whose stay columns are then null.
    QStringList lines {
        QStringLiteral("Select I.*,G.GuestLeaveTime,G.LeaveTime,G.GuestName,G.GuestID,"),
        QStringLiteral("G.InputTime,G.InputUser,G.Rom,G.GuestInTime from"),
        QStringLiteral("(Select I.RoomStr,I.Room,I.Buiding,I.Floor,I.District,"),
        QStringLiteral("S.State_Title as RoomState,S.ID as RoomStateID"),
        QStringLiteral("from RoomInfo I,RoomStateType S"),
        QStringLiteral("Where I.RoomState=S.ID) I"),
        QStringLiteral("left join "),
        QStringLiteral("(select * from GuestInRecord"),
        QStringLiteral("where enOverride=0) G"),
        QStringLiteral("On I.Room=G.Room"),
    };
    // Building and floor give "where I.Buiding=? and I.Floor=?"; floor alone gives "where
    // I.Floor=?".
    QStringList filterLines;
    if (filter.building)
        filterLines << QStringLiteral("I.Buiding=?");
    if (filter.floor) {
        if (!filterLines.isEmpty())
            filterLines << QStringLiteral("and");
        filterLines << QStringLiteral("I.Floor=?");
    }
    if (!filterLines.isEmpty())
        filterLines.prepend(QStringLiteral("where"));
    lines << filterLines;
    lines << QStringLiteral("ORDER BY I.Buiding,I.Floor,I.ROOM");
    return lines.join(QLatin1Char('\n'));
}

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
    // Here the filters go inside the inner select, joined to its Where with "And".
    if (filter.building)
        lines << QStringLiteral("And I.Buiding=?");
    if (filter.floor)
        lines << QStringLiteral("And I.Floor=?");
    lines << QStringLiteral(") I left join ") << QStringLiteral("(select * from GuestInRecord")
          << QStringLiteral("where enOverride=0) G") << QStringLiteral("On I.Room=G.Room");
    // The status acts on the joined stay: Free keeps rooms without one, Occupied those with one,
    // All adds nothing.
    if (filter.status == RoomStatusFilter::Free)
        lines << QStringLiteral("Where G.GuestInTime is Null");
    else if (filter.status == RoomStatusFilter::Occupied)
        lines << QStringLiteral("Where G.GuestInTime is not Null");
    lines << QStringLiteral("ORDER BY Buiding,Floor,I.ROOM");
    return lines.join(QLatin1Char('\n'));
}

std::vector<RoomListRow> FindRoomList(const RoomListFilter &filter, const QSqlDatabase &db)
{
    // In the placeholders' order: building, then floor, each only when set.
    QVariantList values;
    if (filter.building)
        values << *filter.building;
    if (filter.floor)
        values << *filter.floor;

    // Every row is read before returning, so no open statement keeps an old snapshot.
    QSqlQuery query = Sql::exec(db, RoomListStatement(filter), values);
    std::vector<RoomListRow> rows;
    while (query.next()) {
        RoomListRow row;
        // Indexes 0 to 5 are the inner select's Room, RoomStr, Buiding, Floor, District and
        // RoomState; 6 to 13 are the stay columns in select order.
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
