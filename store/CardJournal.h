#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

// MakeCardRecord: the journal of every card written. Every call throws DbError.
namespace CardJournal {

// One journal row as it is appended. A missing value is stored without value.
struct Entry {
    int cardType = 0;
    QString rom; // the card's identity text
    std::optional<QString> roomStr;
    int enOverride = 0;
    std::optional<QString> holder;
    QString explain;
    QString makeUser;
    QString makeName;
    std::optional<int> floor;
    std::optional<int> district;
    std::optional<int> building;
    QDateTime start;
    QDateTime end;
    QDateTime inputTime;
};
void append(const QSqlDatabase &db, const Entry &entry);

// Holder and maker of the latest row (by InputTime) with that card type and
// identity: "None" without a row, "" where the column has no value.
struct Names {
    QString holder;
    QString maker;
};
Names namesOf(const QSqlDatabase &db, int cardType, const QString &rom);
// The same look-up for many cards in a row: one statement, prepared once.
class NamesLookup {
public:
    explicit NamesLookup(const QSqlDatabase &db);
    Names operator()(int cardType, const QString &rom);

private:
    QSqlQuery m_query;
};

// Issue days from and to, both whole days included; a card type title, or
// every type.
struct Filter {
    QDate from;
    QDate to;
    std::optional<QString> cardTypeTitle;
};
// The rows of the filter joined with their card type title, run and ready to
// read. Columns, in order: C_Title, Rom, Holder, Buiding, MakeUser, MakeName,
// Room, RoomStr, InputTime, Floor, District, StartTime, EndTime, Explain,
// enOverride.
QSqlQuery browse(const QSqlDatabase &db, const Filter &filter);
// How many rows browse gives, in one statement.
int count(const QSqlDatabase &db, const Filter &filter);

// Deletes the rows issued on the cutoff day or earlier, of every card type;
// returns how many went.
int prune(const QSqlDatabase &db, const QDate &cutoff);

// The texts of the statements above, for the benchmark's raw baseline, which
// runs the program's own statements through the C interface.
namespace Text {
QString append(); // the columns of Entry in its order
QString namesOf(); // card type, card number; Holder, MakeName
QString count(const Filter &filter); // from, until[, card type title]
QString browse(const Filter &filter);
QString prune(); // the first moment kept
} // namespace Text

} // namespace CardJournal
