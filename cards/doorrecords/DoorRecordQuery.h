#pragma once

#include "store/DoorRecords.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// How the browser, the report and the export show door records.
namespace DoorRecords {

// The opening time as the grid, the report and the export show it.
QString timeText(const QDateTime &time);

// Column names and titles of a row, for the printing library.
QStringList columnNames();
QStringList columnTitles(); // "" for the columns the grid does not show
QStringList cells(const DoorRecordRow &row); // in columnNames() order

} // namespace DoorRecords
