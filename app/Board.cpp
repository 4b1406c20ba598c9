/*
 * Reads the room board and turns each row of the board statement into a BoardItem holding its
 * picture index, its state title and, for a live stay, the guest fields. When the connection
 * exposes a raw SQLite handle the rows are read straight through SQLite; otherwise they are read
 * through the Qt driver. Both paths pick columns by the fixed positions below and pass the same
 * filter values. The tooltip text and the free and occupied counts are then built from the items
 * alone, plus the room type the caller passes in.
 */
#include "app/Board.h"

#include "store/DbError.h"
#include "store/Sql.h"
#include "store/StoredText.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>

namespace {
// Result columns read by position.
constexpr int RoomStrColumn = 0;
// Positions 1 to 4, 8 and 10 to 12 are columns the board never reads. Reordering the statement's
// columns means changing these numbers, because both readers index by number.
constexpr int StateTitleColumn = 5;
constexpr int RoomStateIdColumn = 6;
constexpr int PlannedLeaveTimeColumn = 7;
constexpr int GuestNameColumn = 9;
constexpr int RomColumn = 13;
constexpr int GuestInTimeColumn = 14;

// Minute precision for the tooltip's check-in and planned check-out lines, so any seconds in the
// stored value are not shown.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
} // namespace

// Both readers turn a NULL state into -1, which falls to the last return. For example, state 0
// with a stay gives 2, state 1 with a stay gives 3, and state 1 without one gives 1.
int boardImageIndex(int roomStateId, bool hasLiveStay)
{
    if (roomStateId == 1)
        return hasLiveStay ? 3 : 1;
    if (roomStateId == 0)
        return hasLiveStay ? 2 : 0;
    return 0;
}

namespace {

// Lets the prepared statement be finalized on every exit from readBoardFromFile, including the
// DbError thrown when a step fails.
struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

// The embedded file is read through SQLite itself: the board needs three of
// the statement's fifteen columns, and the driver would convert every one.
QList<BoardItem> readBoardFromFile(sqlite3 *handle, const QString &sql, const QList<int> &values)
{
    // The statement is prepared with its explicit byte length taken from this UTF-8 buffer, which
    // must outlive the prepare call.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throw DbError::fromSqlite(handle);
    const std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(raw);
    // SQLite parameters are 1-based. When both filters are set, the building takes ?1 and the
    // floor ?2; with only a floor set, the floor takes ?1.
    for (int i = 0; i < values.size(); ++i)
        sqlite3_bind_int(raw, i + 1, values.at(i));
    // Reads a column as text using the exact byte count SQLite reports, rather than relying on a
    // terminator.
    const auto textAt = [raw](int column) {
        const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(raw, column));
        return StoredText::fromUtf8(utf8, sqlite3_column_bytes(raw, column));
    };
    QList<BoardItem> items;
    QHash<int, QString> stateTitles; // a few states for many rooms
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        // NULL is tested by column type, because sqlite3_column_int would read a NULL as 0, and 0
        // is a real state.
        const int stateId = sqlite3_column_type(raw, RoomStateIdColumn) == SQLITE_NULL
            ? -1
            : sqlite3_column_int(raw, RoomStateIdColumn);
        // Whether a stay is live depends on the check-in time column alone: any non-NULL value
        // there marks the room occupied.
        const bool live = sqlite3_column_type(raw, GuestInTimeColumn) != SQLITE_NULL;
        BoardItem item(textAt(RoomStrColumn), boardImageIndex(stateId, live));
        // Each distinct state id has its title decoded once. Later rooms in the same state reuse
        // the cached string, and that includes the -1 of a NULL state.
        auto title = stateTitles.find(stateId);
        if (title == stateTitles.end())
            title = stateTitles.insert(stateId, textAt(StateTitleColumn));
        item.stateTitle = *title;
        if (live) {
            item.occupied = true;
            item.guestName = textAt(GuestNameColumn);
            item.guestInTime = textAt(GuestInTimeColumn);
            item.plannedLeaveTime = textAt(PlannedLeaveTimeColumn);
            item.rom = textAt(RomColumn);
        }
        items.append(item);
    }
    // Any step result other than SQLITE_DONE is thrown as an error, so a board cut short is never
    // returned as if it were complete.
    if (step != SQLITE_DONE)
        throw DbError::fromSqlite(handle);
    return items;
}

} // namespace

// The filter values are gathered once for both paths. Without a raw handle, the same statement
// runs through Sql::exec with the values passed as QVariants.
QList<BoardItem> readBoard(const QSqlDatabase &db, const BoardFilter &filter)
{
    QList<int> filterValues;
    if (filter.building)
        filterValues << *filter.building;
    if (filter.floor)
        filterValues << *filter.floor;
    if (sqlite3 *handle = Sql::sqliteHandle(db))
        return readBoardFromFile(handle, boardStatement(filter), filterValues);
    QVariantList values;
    for (const int value : filterValues)
        values << value;
    QSqlQuery query = Sql::exec(db, boardStatement(filter), values);
    QList<BoardItem> items;
    while (query.next()) {
        const QVariant stateId = query.value(RoomStateIdColumn);
        // The stay's times stay as the driver's QVariant, unconverted. Sql::readDateTime turns
        // them into dates only when the tooltip is built.
        const QVariant guestInTime = query.value(GuestInTimeColumn);
        const bool live = !guestInTime.isNull();
        BoardItem item(StoredText::value(query, RoomStrColumn).toString(),
            boardImageIndex(stateId.isNull() ? -1 : stateId.toInt(), live));
        item.stateTitle = StoredText::value(query, StateTitleColumn).toString();
        if (live) {
            item.occupied = true;
            item.guestName = StoredText::value(query, GuestNameColumn).toString();
            item.guestInTime = guestInTime;
            item.plannedLeaveTime = query.value(PlannedLeaveTimeColumn);
            item.rom = StoredText::value(query, RomColumn).toString();
        }
        items.append(item);
    }
    // Releases the driver's result set now rather than when the query object is destroyed.
    query.finish();
    return items;
}

// Both times are parsed with Sql::readDateTime. The overdue line is added only when the planned
// check-out parses as valid and lies strictly before now. For example, planned 12:00 with now at
// 12:01 adds it, while an unparsable time never does.
QString boardToolTip(const BoardItem &item, const QString &roomType, const QDateTime &now, const BoardTipLabels &labels)
{
    QStringList lines { labels.roomStr + item.roomStr, labels.roomType + roomType, labels.state + item.stateTitle };
    if (item.occupied) {
        const QDateTime plannedLeaveTime = Sql::readDateTime(item.plannedLeaveTime);
        lines << labels.guest + item.guestName
              << labels.guestInTime + Sql::readDateTime(item.guestInTime).toString(TimeFormat)
              << labels.plannedLeaveTime + plannedLeaveTime.toString(TimeFormat) << labels.card + item.rom;
        if (plannedLeaveTime.isValid() && plannedLeaveTime < now)
            lines << labels.overdue;
    }
    return lines.join(QLatin1Char('\n'));
}

// The sets count each door-plate once. Free is every distinct room minus the occupied ones. For
// example, rows A (live), A (live) and B give free 1 and occupied 1.
BoardCounts countRooms(const QList<BoardItem> &items)
{
    QSet<QString> all;
    QSet<QString> occupied;
    for (const BoardItem &item : items) {
        all.insert(item.roomStr);
        if (item.occupied)
            occupied.insert(item.roomStr);
    }
    return { int(all.size() - occupied.size()), int(occupied.size()) };
}
