/*
 * Applies the login rules on top of the Operators store. A first operator is inserted and its
 * group id read back inside one write transaction. A login is looked up by name and checked
 * against the stored password, and an outdated stored form is rewritten as the normalized hash.
 */
#include "app/Login.h"

#include "store/WriteTransaction.h"

bool hasOperators(const QSqlDatabase &db)
{
    return Operators::any(db);
}

int createFirstOperator(const QSqlDatabase &db, const QString &login, const QString &password)
{
    Operators::NewRow row { login, QString::fromUtf8("系统管理员"), hashPassword(normalizedPassword(password)),
        QString::fromLatin1(MaskedPassword), QList<bool>(operatorRightColumns().size(), true) };
    WriteTransaction tx(db);
    Operators::insert(db, row);
    const int groupId = Operators::groupIdOf(db, login);
    tx.commit();
    return groupId;
}

std::optional<OperatorRow> checkLogin(const QSqlDatabase &db, const QString &login, const QString &password)
{
    std::optional<OperatorRow> row = findOperator(db, login);
    if (!row)
        return std::nullopt;
    // None rejects the login. Outdated still logs in, but the stored password is rewritten first.
    const PasswordMatch match = matchPassword(password, row->pass);
    if (match == PasswordMatch::None)
        return std::nullopt;
    if (match == PasswordMatch::Outdated) {
        // Only over the password just checked: one changed at another desk
        // meanwhile is kept.
        const QString hash = hashPassword(normalizedPassword(password));
        (void)Operators::replacePassword(db, row->id, row->pass, hash);
        row->pass = hash;
    }
    return row;
}
