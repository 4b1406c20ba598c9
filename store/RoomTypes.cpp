/*
 * Reads every room type's title in ID order, as texts through StoredText.
 */
#include "store/RoomTypes.h"

#include "store/Sql.h"
#include "store/StoredText.h"

namespace RoomTypes {

QStringList titles(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT Title FROM RoomType ORDER BY ID"));
    return StoredText::texts(query);
}

} // namespace RoomTypes
