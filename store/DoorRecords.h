#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// One stored door-opening record (OpenDoorRecord). RecID is 0 until stored.
struct DoorRecordRow {
    qint64 recId = 0;
    QString roomStr;
    QString rom;
    QDateTime openTime;
    int cardType = 0;
    QString cardTypeStr;
    QString cardHolderStr;
    QString makeName;
};

// OpenDoorRecord: the door-opening records collected from the locks. Every
// call throws DbError.
namespace DoorRecords {

// The room's records in stored order; the text is matched exactly as typed
// (an empty text finds the records of no known room).
QList<DoorRecordRow> find(const QSqlDatabase &db, const QString &roomStr);
// Deletes exactly that row: identical records collected twice stay apart.
void remove(const QSqlDatabase &db, qint64 recId);

// A data card's records replace the stored ones of the first record's room;
// the other rooms gain their rows beside the old ones. Runs in the caller's
// transaction; the rows' RecID is not used.
void storeCollected(const QSqlDatabase &db, const QList<DoorRecordRow> &rows);
// Appends one record (RecID not used).
void append(const QSqlDatabase &db, const DoorRecordRow &row);

// The room of the first stored record, if any.
std::optional<QString> firstRoom(const QSqlDatabase &db);

// The texts of the statements above, for the benchmark's raw baseline, which
// runs the program's own statements through the C interface.
namespace Text {
QString insert(); // RoomStr, Rom, OpenTime, CardType, CardTypeStr, CardHolderStr, MakeName
QString removeOfRoom(); // door-plate
} // namespace Text

} // namespace DoorRecords
