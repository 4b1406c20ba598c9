/*
 * Builds and runs the MakeCardRecord statements: appending a journal row, looking up the latest
 * holder and maker of a card, and counting, browsing and pruning by issue day. The browse and
 * count texts share one FROM/WHERE tail built by whereText, and whereValues supplies its bound
 * values in the same order, so the two must change together. Optional fields are bound through
 * valueOrNull and times through Sql::dateTimeValue.
 */
#include "store/CardJournal.h"

#include "store/Sql.h"
#include "store/StoredText.h"

#include <QTime>

namespace {

// An empty optional binds a null QVariant that still carries the column's type, instead of an
// invalid QVariant.
template <typename T> QVariant valueOrNull(const std::optional<T> &value, QMetaType::Type type)
{
    return value ? QVariant(*value) : QVariant(QMetaType(type));
}

CardJournal::Names namesOfRow(QSqlQuery &query)
{
    // These defaults stand when the statement gave no row; only the first row is read, which ORDER
    // BY InputTime DESC makes the latest.
    CardJournal::Names names { QStringLiteral("None"), QStringLiteral("None") };
    if (query.next()) {
        const auto text = [&](int column) {
            // A null column reads as empty text; any other value is read through
            // StoredText::value.
            return query.value(column).isNull() ? QString(QLatin1String(""))
                                                : StoredText::value(query, column).toString();
        };
        names = { text(0), text(1) };
    }
    query.finish();
    return names;
}

const QString JournalFrom = QStringLiteral("From MakeCardRecord M inner join CardType C on M.CardType=C.ID "
                                           // A half-open range on whole days keeps the InputTime index usable.
                                           "where M.InputTime >= ? and M.InputTime < ?");
// Restricts rows to card types whose C_Title equals the bound title; whereValues appends that
// title as the third value only when the filter has one.
const QString TypeCondition = QStringLiteral(" and CardType in (Select ID From CardType where C_Title=?)");

QString whereText(const CardJournal::Filter &filter)
{
    return JournalFrom + (filter.cardTypeTitle ? TypeCondition : QString());
}

QVariantList whereValues(const CardJournal::Filter &filter)
{
    // Days become a half-open span: from 1 to 3 March binds 1 March 00:00 and 4 March 00:00, so
    // every moment of the 3rd is included.
    QVariantList values { Sql::dateTimeValue(QDateTime(filter.from, QTime(0, 0))),
        Sql::dateTimeValue(QDateTime(filter.to.addDays(1), QTime(0, 0))) };
    if (filter.cardTypeTitle)
        values << *filter.cardTypeTitle;
    return values;
}

} // namespace

namespace CardJournal {

namespace Text {

QString append()
{
    return QStringLiteral("INSERT INTO MakeCardRecord (CardType, Rom, RoomStr, enOverride, Holder, Explain, MakeUser, "
                          "MakeName, Floor, District, Buiding, StartTime, EndTime, InputTime) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

QString namesOf()
{
    return QStringLiteral("SELECT Holder, MakeName FROM MakeCardRecord WHERE CardType = ? AND Rom = ? "
                          "ORDER BY InputTime DESC");
}

QString count(const Filter &filter)
{
    return QStringLiteral("select COUNT(*) ") + whereText(filter);
}

QString browse(const Filter &filter)
{
    return QStringLiteral("select C.C_Title,M.Rom,M.Holder,M.Buiding,"
                          "M.MakeUser,M.MakeName,M.Room,M.RoomStr,M.InputTime,M.Floor,M.District,"
                          "M.StartTime,M.EndTime,M.Explain,M.enOverride ")
        + whereText(filter);
}

QString prune()
{
    return QStringLiteral("Delete From MakeCardRecord Where InputTime < ?");
}

} // namespace Text

void append(const QSqlDatabase &db, const Entry &entry)
{
    // Values follow the column order of Text::append; an empty room, holder, floor, district or
    // building binds as a typed null.
    Sql::exec(db, Text::append(),
        { entry.cardType, entry.rom, valueOrNull(entry.roomStr, QMetaType::QString), entry.enOverride,
            valueOrNull(entry.holder, QMetaType::QString), entry.explain, entry.makeUser, entry.makeName,
            valueOrNull(entry.floor, QMetaType::Int), valueOrNull(entry.district, QMetaType::Int),
            valueOrNull(entry.building, QMetaType::Int), Sql::dateTimeValue(entry.start), Sql::dateTimeValue(entry.end),
            Sql::dateTimeValue(entry.inputTime) });
}

Names namesOf(const QSqlDatabase &db, int cardType, const QString &rom)
{
    QSqlQuery query = Sql::exec(db, Text::namesOf(), { cardType, rom });
    return namesOfRow(query);
}

NamesLookup::NamesLookup(const QSqlDatabase &db)
    : m_query(Sql::prepare(db, Text::namesOf()))
{
}

Names NamesLookup::operator()(int cardType, const QString &rom)
{
    // Rebinds the prepared statement with this card's values and runs it again; namesOfRow
    // finishes it after reading, so it is ready for the next call.
    Sql::exec(m_query, { cardType, rom });
    return namesOfRow(m_query);
}

QSqlQuery browse(const QSqlDatabase &db, const Filter &filter)
{
    // Prepared apart from the run so that the scroll mode can be set before the statement
    // executes.
    QSqlQuery query = Sql::prepare(db, Text::browse(filter));
    // A grid scrolls both ways over it.
    query.setForwardOnly(false);
    Sql::exec(query, whereValues(filter));
    return query;
}

int count(const QSqlDatabase &db, const Filter &filter)
{
    QSqlQuery query = Sql::exec(db, Text::count(filter), whereValues(filter));
    // COUNT(*) without grouping gives one row; the 0 covers a statement that returned none.
    return query.next() ? query.value(0).toInt() : 0;
}

int prune(const QSqlDatabase &db, const QDate &cutoff)
{
    // A cutoff of 10 March binds 11 March 00:00, so every row of the 10th and earlier is deleted;
    // numRowsAffected gives the driver's count of deleted rows.
    QSqlQuery query = Sql::exec(db, Text::prune(), { Sql::dateTimeValue(QDateTime(cutoff.addDays(1), QTime(0, 0))) });
    return query.numRowsAffected();
}

} // namespace CardJournal
