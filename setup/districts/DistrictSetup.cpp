/*
 * Adds a district in one write transaction, answering Duplicate both when the number is already
 * found and when the unique index refuses the insert.
 */
#include "setup/districts/DistrictSetup.h"

#include "store/DbError.h"
#include "store/WriteTransaction.h"

namespace Districts {

AddResult add(const QSqlDatabase &db, const QString &numberText, const QString &notes)
{
    // Converted before the transaction opens, so a ConversionError escapes uncaught and nothing is
    // written.
    const int number = TypedNumber::toInteger(numberText);
    try {
        WriteTransaction tx(db);
        if (numberTaken(db, number))
            return AddResult::Duplicate;
        insert(db, number, notes);
        tx.commit();
        return AddResult::Added;
    } catch (const DbError &error) {
        // Another desk can insert the same number between the look-up and the insert; the index
        // refusal is then reported as Duplicate, and any other database error is rethrown.
        if (error.isUniqueViolation())
            return AddResult::Duplicate;
        throw;
    }
}

} // namespace Districts
