/*
 * Builds the card journal's queries over MakeCardRecord joined to CardType. whereText and
 * whereValues make one filter text and its bound values, which the row query and the count query
 * share so that both see the same rows. The file also lists the card type titles in ID order and
 * deletes journal rows older than a cutoff date.
 */
#include "CardJournalQuery.h"

#include "Sql.h"
#include "StoredText.h"

#include <QTime>

namespace {

const QString JournalFrom = QStringLiteral("From MakeCardRecord M inner join CardType C on M.CardType=C.ID "
                                           // A half-open range on whole days keeps the InputTime index usable.
                                           "where M.InputTime >= ? and M.InputTime < ?");
// Appended only when a title is given; it matches the record's card type through the IDs of types
// with that title.
const QString TypeCondition = QStringLiteral(" and CardType in (Select ID From CardType where C_Title=?)");

QString whereText(const CardJournalFilter &filter)
{
    return JournalFrom + (filter.cardTypeTitle ? TypeCondition : QString());
}

QVariantList whereValues(const CardJournalFilter &filter)
{
    // The "to" day counts whole: the upper bound is the midnight after it, so from = to = day D
    // selects [D 00:00, D+1 00:00).
    QVariantList values { Sql::dateTimeValue(QDateTime(filter.from, QTime(0, 0))),
        Sql::dateTimeValue(QDateTime(filter.to.addDays(1), QTime(0, 0))) };
    // Bound values follow the placeholder order: from, to, then the title.
    if (filter.cardTypeTitle)
        values << *filter.cardTypeTitle;
    return values;
}

} // namespace

QStringList cardTypeTitles(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("select C_Title from CardType ORDER BY ID"));
    QStringList titles;
    while (query.next())
        titles << StoredText::value(query, 0).toString();
    return titles;
}

QSqlQuery selectCardJournal(const CardJournalFilter &filter, const QSqlDatabase &db)
{
    QSqlQuery query = Sql::prepare(db,
        QStringLiteral("select C.C_Title,M.Rom,M.Holder,M.Buiding,"
                       "M.MakeUser,M.MakeName,M.Room,M.RoomStr,M.InputTime,M.Floor,M.District,"
                       "M.StartTime,M.EndTime,M.Explain,M.enOverride ")
            + whereText(filter));
    // A grid scrolls both ways over it.
    query.setForwardOnly(false);
    Sql::exec(query, whereValues(filter));
    return query;
}

int countCardJournal(const CardJournalFilter &filter, const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("select COUNT(*) ") + whereText(filter), whereValues(filter));
    // Zero when no row comes back.
    return query.next() ? query.value(0).toInt() : 0;
}

// The cutoff is 60 days before today.
QDate pruneCutoff(const QDate &today)
{
    return today.addDays(-60);
}

int pruneCardJournal(const QDate &cutoff, const QSqlDatabase &db)
{
    // The cutoff day itself is deleted too: everything before the midnight after the cutoff goes,
    // so cutoff D removes every row up to the end of D.
    QSqlQuery query = Sql::exec(db, QStringLiteral("Delete From MakeCardRecord Where InputTime < ?"),
        { Sql::dateTimeValue(QDateTime(cutoff.addDays(1), QTime(0, 0))) });
    // The number of rows deleted.
    return query.numRowsAffected();
}
