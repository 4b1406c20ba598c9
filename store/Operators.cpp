/*
 * Keeps operator accounts in the Operator table and checks their passwords. The right columns have
 * one fixed order, and that order sets both the SQL column lists and the positions in each row's
 * rights list. Operators can be looked up by login, inserted, given a new password, counted as
 * administrators and deleted. Passwords are hashed with libsodium's string hash. A stored value
 * without the hash prefix is compared as plain text and reported as Outdated.
 */
#include "store/Operators.h"

#include "store/Sql.h"
#include "store/StoredText.h"

#include <sodium.h>

#include <stdexcept>

// A right's index in this list is its index in OperatorRow::rights and in the insert's values, so
// inserting a name in the middle shifts every later right.
const QStringList &operatorRightColumns()
{
    static const QStringList columns {
        QStringLiteral("CheckIn"),
        QStringLiteral("CheckOut"),
        QStringLiteral("ClearCard"),
        QStringLiteral("TimeCard"),
        QStringLiteral("LostCard"),
        QStringLiteral("EmergentCard"),
        QStringLiteral("MasterCard"),
        QStringLiteral("BuildingCard"),
        QStringLiteral("FloorCard"),
        QStringLiteral("DistrictCard"),
        QStringLiteral("SystemInfo"),
        QStringLiteral("OperatorManage"),
        QStringLiteral("DataCard"),
        QStringLiteral("RoomType"),
        QStringLiteral("RoomInfo"),
        QStringLiteral("DistrictInfo"),
    };
    return columns;
}

bool OperatorRow::right(const QString &column) const
{
    // A name not in the list gives -1, and a rights list shorter than the columns gives false
    // rather than reading past its end.
    const qsizetype i = operatorRightColumns().indexOf(column);
    return i >= 0 && i < rights.size() && rights.at(i);
}

std::optional<OperatorRow> findOperator(const QSqlDatabase &db, const QString &login)
{
    // Built once. The login matches regardless of case, and ORDER BY ID returns the lowest ID
    // when, say, "Admin" and "admin" both exist.
    static const QString sql = QStringLiteral("SELECT ID, Staffer, StafferName, Pass, Branch, GroupID, ")
        + operatorRightColumns().join(QStringLiteral(", "))
        + QStringLiteral(" FROM Operator WHERE lower(Staffer) = lower(?) ORDER BY ID");
    QSqlQuery query = Sql::exec(db, sql, { login });
    if (!query.next())
        return std::nullopt;
    OperatorRow row;
    row.id = query.value(0).toInt();
    row.staffer = StoredText::value(query, 1).toString();
    row.stafferName = StoredText::value(query, 2).toString();
    row.pass = query.value(3).toString();
    row.branch = query.value(4).toString();
    // A NULL GroupID becomes 0.
    row.groupId = query.value(5).isNull() ? 0 : query.value(5).toInt();
    // Rights start at column 6, right after the six fixed columns, in list order.
    for (int i = 0; i < operatorRightColumns().size(); ++i)
        row.rights << query.value(6 + i).toBool();
    // Frees the statement's result before returning.
    query.finish();
    return row;
}

namespace Operators {

bool any(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT ID FROM Operator ORDER BY ID"));
    const bool found = query.next();
    query.finish();
    return found;
}

void insert(const QSqlDatabase &db, const NewRow &row)
{
    const QStringList &rights = operatorRightColumns();
    QStringList columns { QStringLiteral("Staffer"), QStringLiteral("StafferName") };
    QVariantList values { row.staffer, row.stafferName };
    // An absent password or branch is left out of the statement entirely, so the table decides its
    // value.
    if (row.pass) {
        columns << QStringLiteral("Pass");
        values << *row.pass;
    }
    if (row.branch) {
        columns << QStringLiteral("Branch");
        values << *row.branch;
    }
    // One mark per named column so far, then one more per right below. With a password only, that
    // is 3 plus 16 marks.
    QStringList marks(columns.size(), QStringLiteral("?"));
    for (qsizetype i = 0; i < rights.size(); ++i) {
        // Rights the row does not give are stored as false.
        values << (i < row.rights.size() && row.rights.at(i));
        marks << QStringLiteral("?");
    }
    Sql::exec(db,
        QStringLiteral("INSERT INTO Operator (") + columns.join(QStringLiteral(", ")) + QStringLiteral(", ")
            + rights.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
            + QLatin1Char(')'),
        values);
}

int groupIdOf(const QSqlDatabase &db, const QString &staffer)
{
    QSqlQuery query
        = Sql::exec(db, QStringLiteral("SELECT GroupID FROM Operator WHERE Staffer = ? ORDER BY ID DESC"), { staffer });
    const int groupId = query.next() ? query.value(0).toInt() : 0;
    query.finish();
    return groupId;
}

int replacePassword(const QSqlDatabase &db, int id, const QString &storedPass, const QString &hash)
{
    const QSqlQuery query
        = Sql::exec(db, QStringLiteral("Update Operator Set Pass=? where ID=? and Pass=?"), { hash, id, storedPass });
    return query.numRowsAffected();
}

bool setFirstPassword(const QSqlDatabase &db, int id, const QString &hash, const QString &mark)
{
    // The mark in Branch makes this a one-time change: once Branch holds mark, a later call
    // changes nothing and returns false.
    const QSqlQuery query = Sql::exec(db,
        QStringLiteral("UPDATE Operator SET Pass = ?, Branch = ? "
                       "WHERE ID = ? AND (Branch IS NULL OR Branch <> ?)"),
        { hash, mark, id, mark });
    return query.numRowsAffected() > 0;
}

int administratorCount(const QSqlDatabase &db)
{
    // On SQLite the caller's transaction began IMMEDIATE and holds the file's
    // write lock; on the server the administrators' rows are locked instead.
    const QString sql = Sql::isPostgres(db) ? QStringLiteral("SELECT ID FROM Operator WHERE OperatorManage FOR UPDATE")
                                            : QStringLiteral("SELECT ID FROM Operator WHERE OperatorManage");
    QSqlQuery admins = Sql::exec(db, sql);
    int count = 0;
    // Counts the rows by reading them all, so on the server every administrator row is locked.
    while (admins.next())
        ++count;
    admins.finish();
    return count;
}

std::optional<bool> isAdministrator(const QSqlDatabase &db, int id)
{
    QSqlQuery row = Sql::exec(db, QStringLiteral("SELECT OperatorManage FROM Operator WHERE ID = ?"), { id });
    // An unknown ID gives nullopt, which stays distinct from a non-administrator's false.
    if (!row.next())
        return std::nullopt;
    const bool administrator = row.value(0).toBool();
    row.finish();
    return administrator;
}

void remove(const QSqlDatabase &db, int id)
{
    Sql::exec(db, QStringLiteral("DELETE FROM Operator WHERE ID = ?"), { id });
}

} // namespace Operators

namespace {
void initSodium()
{
    // Runs sodium_init only once; after a failure, every later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString normalizedPassword(const QString &typed)
{
    return typed.trimmed();
}

QString hashPassword(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Uses libsodium's interactive limits; a nonzero result means no hash was written.
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool verifyPassword(const QString &typed, const QString &stored)
{
    // An operator added without a password has none to match, not an empty one.
    if (stored.isEmpty())
        return false;
    // A stored value without the hash prefix is plain text and is compared exactly.
    if (!isPasswordHash(stored))
        return typed == stored;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
        == 0;
}

PasswordMatch matchPassword(const QString &typed, const QString &stored)
{
    // The trimmed text is tried first. A plain stored value that matches gives Outdated so the
    // caller can replace it with a hash.
    const QString normalized = normalizedPassword(typed);
    if (verifyPassword(normalized, stored))
        return isPasswordHash(stored) ? PasswordMatch::Current : PasswordMatch::Outdated;
    // Also tries the text as typed: with typed " abc " and stored plain " abc ", the trimmed "abc"
    // fails, the untrimmed text matches, and the result is Outdated.
    if (normalized != typed && verifyPassword(typed, stored))
        return PasswordMatch::Outdated;
    return PasswordMatch::None;
}
