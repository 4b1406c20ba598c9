/*
 * Turns stay fields into card values: a moment moved later by a tolerance in minutes, a whole
 * number from text, and the hours between two moments as short text.
 */
#include "lock/StayTimes.h"

QDateTime stayMoment(const QDate &date, const QTime &time, int toleranceMinutes)
{
    return QDateTime(date, time).addSecs(qint64(toleranceMinutes) * 60);
}

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString hoursText(const QDateTime &from, const QDateTime &to)
{
    const double hours = double(from.msecsTo(to)) / 3600000.0;
    // Two significant digits: 90 minutes gives "1.5", 36 hours gives "36", and 100 hours gives
    // "1e+02".
    return QString::number(hours, 'g', 2);
}
