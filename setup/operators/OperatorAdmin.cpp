#include "setup/operators/OperatorAdmin.h"

#include "store/DbError.h"
#include "store/Operators.h"
#include "store/WriteTransaction.h"

OperatorAdmin::OperatorAdmin(const QSqlDatabase &db)
    : m_db(db)
{
}

OperatorAdmin::AddResult OperatorAdmin::add(const NewOperator &op) const
{
    WriteTransaction tx(m_db);
    try {
        Operators::insert(m_db, { op.staffer, op.stafferName, std::nullopt, std::nullopt, op.rights });
    } catch (const DbError &error) {
        // The unique index on the lower-case login name is the one judge of
        // a repeated name; the guard rolls the refused insert back.
        if (error.isUniqueViolation())
            return AddResult::NameTaken;
        throw;
    }
    tx.commit();
    return AddResult::Added;
}

bool OperatorAdmin::setFirstPassword(int id, const QString &password) const
{
    const QString hash = hashPassword(normalizedPassword(password));
    WriteTransaction tx(m_db);
    const bool changed = Operators::setFirstPassword(m_db, id, hash, QString::fromLatin1(MaskedPassword));
    tx.commit();
    return changed;
}

OperatorAdmin::DeleteResult OperatorAdmin::remove(int id) const
{
    // The count and the delete share one write transaction: a second desk
    // counts only after the first one's delete is committed.
    WriteTransaction tx(m_db);
    const int adminCount = Operators::administratorCount(m_db);
    const std::optional<bool> isAdministrator = Operators::isAdministrator(m_db, id);
    if (!isAdministrator)
        return DeleteResult::Missing;
    if (*isAdministrator && adminCount < 2)
        return DeleteResult::LastAdministrator;
    Operators::remove(m_db, id);
    tx.commit();
    return DeleteResult::Deleted;
}
