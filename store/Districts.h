#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// District: the districts a district card opens. Every call throws DbError.
namespace Districts {

// Every district, by number, as a scrollable query run and ready to read
// (DistrictNumber, Notes).
QSqlQuery list(const QSqlDatabase &db);

// The distinct district numbers, as texts.
QStringList numbers(const QSqlDatabase &db);

bool numberTaken(const QSqlDatabase &db, int number);
// An empty description is stored as empty text, not as no value.
void insert(const QSqlDatabase &db, int number, const QString &notes);
// Deletes the districts of that number (no value: those without a number),
// in one transaction.
void remove(const QSqlDatabase &db, const QVariant &districtNumber);

} // namespace Districts
