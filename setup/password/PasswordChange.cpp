/*
 * Keeps the state of one password change: checkCurrent records the row ID and stored password of
 * the login it checked, and change writes the new hash only where that stored password is still in
 * place, judged by replacePassword changing exactly one row.
 */
#include "setup/password/PasswordChange.h"

#include "store/Operators.h"
#include "store/WriteTransaction.h"

PasswordChange::PasswordChange(const QSqlDatabase &db, const QString &login)
    : m_db(db)
    , m_login(login)
{
}

bool PasswordChange::checkCurrent(const QString &typed)
{
    // Cleared first, so a failed check also withdraws an earlier passed one.
    m_checked = false;
    const std::optional<OperatorRow> row = findOperator(m_db, m_login);
    // An operator who never had a password has nothing to replace.
    if (!row || matchPassword(typed, row->pass) == PasswordMatch::None)
        return false;
    m_checked = true;
    m_id = row->id;
    m_storedPass = row->pass;
    return true;
}

PasswordChange::Result PasswordChange::change(const QString &newPassword, const QString &repeated)
{
    const QString wanted = normalizedPassword(newPassword);
    if (wanted != normalizedPassword(repeated))
        return Result::Mismatch;
    // Without a passed check nothing is written.
    if (!m_checked)
        return Result::CurrentChanged;
    const QString hash = hashPassword(wanted);
    WriteTransaction tx(m_db);
    const bool changed = Operators::replacePassword(m_db, m_id, m_storedPass, hash) == 1;
    tx.commit();
    if (!changed) {
        m_checked = false;
        return Result::CurrentChanged;
    }
    // Later changes compare against the new hash, so another change works without a new check.
    m_storedPass = hash;
    return Result::Changed;
}
