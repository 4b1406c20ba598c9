#pragma once

#include <QString>

#include <stdexcept>

// A typed value the database column cannot take; the text is the standard
// conversion message the operator sees in the error box.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString &text);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Number typing shared by the setup windows: read in the C locale, so that both
// database kinds refuse the same texts.
namespace TypedNumber {
// The setup windows' messages for a typed number that is none.
ConversionError notInteger(const QString &text);
ConversionError notFloat(const QString &text);

int toInteger(const QString &text); // throws ConversionError
double toFloat(const QString &text); // throws ConversionError
} // namespace TypedNumber
