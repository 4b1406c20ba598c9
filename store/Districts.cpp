/*
 * Reads and changes the District table: it lists districts, reads their numbers, checks whether a
 * number is taken, inserts a district and deletes districts by number. The delete runs in its own
 * write transaction.
 */
#include "store/Districts.h"

#include "store/DbError.h"
#include "store/Sql.h"
#include "store/StoredText.h"
#include "store/WriteTransaction.h"

namespace Districts {

QSqlQuery list(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // Scrollable, so callers can move back through the rows; it is returned already run.
    query.setForwardOnly(false);
    if (!query.exec(QStringLiteral("Select DistrictNumber,Notes From District order by DistrictNumber")))
        throw DbError::fromQuery(query);
    return query;
}

QStringList numbers(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("select DISTINCT DistrictNumber from District"));
    return StoredText::texts(query);
}

bool numberTaken(const QSqlDatabase &db, int number)
{
    QSqlQuery query
        = Sql::exec(db, QStringLiteral("SELECT COUNT(*) FROM District WHERE DistrictNumber = ?"), { number });
    // Any count above zero means the number is in use.
    return query.next() && query.value(0).toInt() > 0;
}

void insert(const QSqlDatabase &db, int number, const QString &notes)
{
    Sql::exec(db, QStringLiteral("INSERT INTO District (DistrictNumber, Notes) VALUES (?, ?)"),
        { number, notes.isNull() ? QStringLiteral("") : notes });
}

void remove(const QSqlDatabase &db, const QVariant &districtNumber)
{
    WriteTransaction tx(db);
    // "= ?" never matches NULL in SQL, so districts without a number need IS NULL.
    if (districtNumber.isNull())
        Sql::exec(db, QStringLiteral("DELETE FROM District WHERE DistrictNumber IS NULL"));
    else
        Sql::exec(db, QStringLiteral("DELETE FROM District WHERE DistrictNumber = ?"), { districtNumber });
    // A throw above skips this commit.
    tx.commit();
}

} // namespace Districts
