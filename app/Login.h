#pragma once

#include "store/Operators.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// Login rules: the first operator of a new database, and the password check
// of an existing one.

// True when Operator holds at least one row. Throws DbError.
bool hasOperators(const QSqlDatabase &db);

// Stores the first operator: every right, the name "系统管理员", the password
// normalized and hashed. Returns the new row's GroupID (0 when it has none).
// Throws DbError.
int createFirstOperator(const QSqlDatabase &db, const QString &login, const QString &password);

// The operator whose login name (any case) and password match; a legacy
// plain-text password, or one stored with its outer blanks, that matches is
// replaced by the hash of the normalized password. Throws DbError.
std::optional<OperatorRow> checkLogin(const QSqlDatabase &db, const QString &login, const QString &password);
