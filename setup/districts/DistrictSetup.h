#pragma once

#include "setup/TypedNumber.h"
#include "store/Districts.h"

#include <QSqlDatabase>
#include <QString>

// Districts: the rule of a new district (the repository holds the statements).
namespace Districts {

inline constexpr auto DuplicateMessage = "区域号不能重复!";

enum class AddResult { Added, Duplicate };
// The number typed is converted first (ConversionError); the look-up and the
// insert share one transaction, and the unique index backs the look-up.
AddResult add(const QSqlDatabase &db, const QString &numberText, const QString &notes);

} // namespace Districts
