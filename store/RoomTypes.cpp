#include "RoomTypes.h"

#include "Sql.h"
#include "StoredText.h"

namespace RoomTypes {

QStringList titles(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT Title FROM RoomType ORDER BY ID"));
    QStringList titles;
    while (query.next())
        titles << StoredText::value(query, 0).toString();
    return titles;
}

} // namespace RoomTypes
