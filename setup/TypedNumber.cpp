/*
 * Parses typed numbers in the C locale with group separators refused, and throws a ConversionError
 * whose Chinese message quotes the text.
 */
#include "setup/TypedNumber.h"

#include <QLocale>

ConversionError::ConversionError(const QString &text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

namespace TypedNumber {

ConversionError notInteger(const QString &text)
{
    return ConversionError(QString::fromUtf8("“%1”不是有效的整数").arg(text));
}

ConversionError notFloat(const QString &text)
{
    return ConversionError(QString::fromUtf8("“%1”不是有效的数值").arg(text));
}

namespace {
// A group separator is refused: "1,500" is no number on either database.
QLocale plainC()
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    return c;
}
} // namespace

int toInteger(const QString &text)
{
    bool ok = false;
    const int value = plainC().toInt(text, &ok);
    if (!ok)
        throw notInteger(text);
    return value;
}

double toFloat(const QString &text)
{
    bool ok = false;
    // The C locale takes only '.' as the decimal point, so "1,5" fails and throws.
    const double value = plainC().toDouble(text, &ok);
    if (!ok)
        throw notFloat(text);
    return value;
}

} // namespace TypedNumber
