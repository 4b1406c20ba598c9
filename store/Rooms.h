#pragma once

#include "store/StoredText.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

// RoomInfo: the rooms of the hotel. Every call throws DbError. The room's card
// counter (CardSn) belongs to CardCounters.
namespace Rooms {

// Where a room is: building, floor and its number on that floor.
struct Place {
    int building = 0;
    int floor = 0;
    int roomNumber = 0;
};

// Look-ups by door-plate; each uses the first row of one bound statement.
bool exists(const QSqlDatabase &db, const QString &roomStr);
std::optional<Place> placeOf(const QSqlDatabase &db, const QString &roomStr);
std::optional<int> roomOf(const QSqlDatabase &db, const QString &roomStr);
// The room's type (RoomTypeStr); empty when none is set or there is no such room.
QString typeOf(const QSqlDatabase &db, const QString &roomStr);

// Both names of the room at a place (empty when there is no such room).
struct Names {
    QString roomStr;
    QString systemRoomStr;
};
Names namesAt(const QSqlDatabase &db, const Place &place);
// The same look-up for many places in a row: prepared once.
class NamesLookup {
public:
    explicit NamesLookup(const QSqlDatabase &db);
    Names operator()(const Place &place);

private:
    QSqlQuery m_query;
};

// The texts of the statements above, for the benchmark's raw baseline, which
// runs the program's own statements through the C interface.
namespace Text {
QString exists(); // door-plate
QString placeOf(); // door-plate; RoomNumber, Buiding, Floor
QString namesAt(); // building, floor, room number; RoomStr, SystemRoomStr
} // namespace Text

// The first door-plate in door-plate order, if there is a room.
std::optional<QString> firstRoomStr(const QSqlDatabase &db);

// The distinct buildings and floors of the rooms, as texts.
QStringList buildings(const QSqlDatabase &db);
QStringList floors(const QSqlDatabase &db);

// A room's door, as its lock knows it, in building, floor and number order.
struct Door {
    QString roomStr;
    Place place;
    int district = 0;
};
QList<Door> doors(const QSqlDatabase &db);

// The room numbers already taken on that floor.
QList<int> takenNumbers(const QSqlDatabase &db, int building, int floor);

// A room created from a free number of a floor.
struct NewRoom {
    QString systemRoomStr;
    int building = 0;
    int floor = 0;
    int roomNumber = 0;
    int room = 0;
};

// Whether another room has that door-plate; exceptRecId (when not null) is
// the room being edited.
bool doorPlateTaken(const QSqlDatabase &db, const QString &roomStr, const QVariant &exceptRecId);
// Inside the caller's transaction; a null type is stored as no value.
void insert(const QSqlDatabase &db, const NewRoom &room, const QString &roomStr, const QVariant &roomTypeStr);
void updateDoorPlate(const QSqlDatabase &db, qint64 recId, const QString &roomStr, const QVariant &roomTypeStr);
// Deletes the room, in one transaction.
void remove(const QSqlDatabase &db, qint64 recId);

} // namespace Rooms

// The rooms as the rooms window shows them, in building, floor and room order.
// Only the door-plate and the room type are edited here, and the door-plate
// only while the window allows it.
class RoomInfoQuery : public StoredText::TableModel {
    Q_OBJECT
public:
    RoomInfoQuery(QObject *parent, const QSqlDatabase &db);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void setRoomStrEditable(bool on) { m_roomStrEditable = on; }
    bool roomStrEditable() const { return m_roomStrEditable; }
    // While a new room waits, only its row is edited; -1 for every row.
    void setEditableRow(int row) { m_editableRow = row; }

    void reload(); // throws DbError

protected:
    QString selectStatement() const override;

private:
    bool m_roomStrEditable = true;
    int m_editableRow = -1;
};

// The room board: every room with its state and its live stay.
struct BoardFilter {
    std::optional<int> building;
    std::optional<int> floor;
};

// The board statement with the filter's lines; the filter values are bound
// (building first), never spliced.
QString boardStatement(const BoardFilter &filter);

// One room of the picker's list, with the live stay that occupies it (stay
// columns empty for a free room).
struct RoomListRow {
    int room = 0;
    QString roomStr;
    int building = 0;
    int floor = 0;
    int district = 0;
    QString roomState;
    QDateTime guestLeaveTime;
    QDateTime leaveTime;
    QString guestName;
    QString guestId;
    QDateTime inputTime;
    QString inputUser;
    QString rom;
    QDateTime guestInTime;

    bool occupied() const { return guestInTime.isValid(); }
};

enum class RoomStatusFilter { Free, All, Occupied };

struct RoomListFilter {
    std::optional<int> building; // none: every building
    std::optional<int> floor; // none: every floor
    RoomStatusFilter status = RoomStatusFilter::All;
};

// The statement FindRoomList runs: building and floor are bound in that
// order, each only when the filter has it.
QString RoomListStatement(const RoomListFilter &filter);
// The rooms by building, floor and internal number; a room with two live stays is listed twice.
std::vector<RoomListRow> FindRoomList(const RoomListFilter &filter, const QSqlDatabase &db);
