/*
 * Formats door records for display: the opening time as text to the minute, empty when the time is
 * invalid, and a row's column names, titles and cells in one fixed order.
 */
#include "cards/doorrecords/DoorRecordQuery.h"

namespace DoorRecords {

QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

QStringList columnNames()
{
    return { QStringLiteral("RoomStr"), QStringLiteral("Rom"), QStringLiteral("OpenTime"), QStringLiteral("CardType"),
        QStringLiteral("CardTypeStr"), QStringLiteral("CardHolderStr"), QStringLiteral("MakeName"),
        QStringLiteral("RecID") };
}

QStringList columnTitles()
{
    // Empty titles mark the RoomStr, CardType and RecID columns, which the grid hides.
    return { QString(), QString::fromUtf8("卡号"), QString::fromUtf8("开门时间"), QString(),
        QString::fromUtf8("卡类型"), QString::fromUtf8("持卡人"), QString::fromUtf8("发卡人"), QString() };
}

QStringList cells(const DoorRecordRow &row)
{
    return { row.roomStr, row.rom, timeText(row.openTime), QString::number(row.cardType), row.cardTypeStr,
        row.cardHolderStr, row.makeName, QString::number(row.recId) };
}

} // namespace DoorRecords
