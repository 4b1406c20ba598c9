/*
 * Reads the card-type titles for the journal browser and works out the day before which journal
 * rows are pruned.
 */
#include "cards/journal/CardJournalQuery.h"

#include "store/Sql.h"
#include "store/StoredText.h"

QStringList cardTypeTitles(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("select C_Title from CardType ORDER BY ID"));
    QStringList titles;
    while (query.next())
        titles << StoredText::value(query, 0).toString();
    return titles;
}

QDate pruneCutoff(const QDate &today)
{
    // Two months are counted as a fixed 60 days back from today, not as calendar months.
    return today.addDays(-60);
}
