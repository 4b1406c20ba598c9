#pragma once

#include "store/CardJournal.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the journal browser reads besides the journal (CardJournal holds its
// statements).

// Every CardType title in ID order.
QStringList cardTypeTitles(const QSqlDatabase &db);

// Journal rows are kept for two months: the last day pruned on a given day.
QDate pruneCutoff(const QDate &today);
