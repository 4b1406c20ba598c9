#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

// The times and words a window reads from its stay fields before a card is
// written: guest cards, extensions and special cards alike.

// Date and time of day joined, moved later by the tolerance in minutes.
QDateTime stayMoment(const QDate &date, const QTime &time, int toleranceMinutes);

// A text box value that counts days or hours: a 32-bit whole number, else nothing.
std::optional<int> wholeNumber(const QString &text);

// Hours between two moments, in the general format with two significant digits.
QString hoursText(const QDateTime &from, const QDateTime &to);

// Override word written on a card: 0 ("应用挂失" ticked) cancels the earlier
// cards of the same doors, 1 does not.
inline int16_t overrideWord(bool applyLossReport)
{
    return applyLossReport ? 0 : 1;
}
