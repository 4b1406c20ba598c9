#pragma once

#include <QSqlDatabase>
#include <QStringList>

// RoomType: the kinds of room. Every call throws DbError.
namespace RoomTypes {

// Every title, in table order (the rooms window's pick list).
QStringList titles(const QSqlDatabase &db);

} // namespace RoomTypes
