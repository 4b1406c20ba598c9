#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// Operator rows: who may log in, and what they may do.

// The sixteen right columns of Operator, in table order.
const QStringList &operatorRightColumns();

struct OperatorRow {
    int id = 0;
    QString staffer;
    QString stafferName;
    QString pass; // an argon2id hash, or a legacy plain password
    QString branch;
    int groupId = 0; // 0 when the column has no value
    QList<bool> rights; // in operatorRightColumns() order
    bool right(const QString &column) const;
};

// The first operator by ID whose login name matches without regard to case.
// Throws DbError.
std::optional<OperatorRow> findOperator(const QSqlDatabase &db, const QString &login);

// The statements on Operator. Every call throws DbError.
namespace Operators {

// True when the table holds at least one row.
bool any(const QSqlDatabase &db);

// A new row with its rights (in operatorRightColumns() order; missing ones
// are no). Pass and Branch are stored only when given; the unique index on the
// lower-case login name refuses a name already taken.
struct NewRow {
    QString staffer;
    QString stafferName;
    std::optional<QString> pass;
    std::optional<QString> branch;
    QList<bool> rights;
};
void insert(const QSqlDatabase &db, const NewRow &row);

// GroupID of the latest row with that exact login name; 0 without a row or a value.
int groupIdOf(const QSqlDatabase &db, const QString &staffer);

// Replaces the password only while it is still the one read (storedPass);
// returns how many rows changed.
int replacePassword(const QSqlDatabase &db, int id, const QString &storedPass, const QString &hash);

// Sets the first password and the branch mark, unless the row already carries
// that mark; false when nothing changed.
bool setFirstPassword(const QSqlDatabase &db, int id, const QString &hash, const QString &mark);

// How many operators may manage operators. On the server their rows stay
// locked until the caller's transaction ends.
int administratorCount(const QSqlDatabase &db);
// Whether that operator may manage operators; no value without the row.
std::optional<bool> isAdministrator(const QSqlDatabase &db, int id);
void remove(const QSqlDatabase &db, int id);

} // namespace Operators

// A password as it is set and compared everywhere: without its outer blanks.
QString normalizedPassword(const QString &typed);

// An argon2id hash of exactly this text, as stored in Operator.Pass; callers
// that set a password pass it through normalizedPassword() first.
QString hashPassword(const QString &password);
// True when typed matches stored exactly: a hash, or a legacy plain password.
// A stored password without value or empty matches nothing.
bool verifyPassword(const QString &typed, const QString &stored);
bool isPasswordHash(const QString &stored);

enum class PasswordMatch {
    None,
    Current, // the normalized text matches a hash
    Outdated, // a legacy plain password, or one stored with its outer blanks:
              // the row is due for hashPassword(normalizedPassword(typed))
};
// How a typed password matches the stored one: the normalized text first,
// then, for a password set before outer blanks were dropped, the text as typed.
PasswordMatch matchPassword(const QString &typed, const QString &stored);

// Masked password the operator list shows once an operator has a password.
inline constexpr auto MaskedPassword = "********************";
