#pragma once

#include "setup/TypedNumber.h"
#include "store/RoomTypes.h"

#include <QString>
#include <QVariant>

// Room types: the bed count and price of a type as the columns take them.
namespace RoomTypes {
// The highest price in cents: the server keeps a price in numeric(10, 2).
inline constexpr double MaxPieceCents = 9999999999.0;
// A bed count is a whole number from 0, a price a number of yuan from 0 up to
// the highest; anything else throws ConversionError with the number message.
// Null when the edit is empty (the column is left as it is).
QVariant sizeValue(const QString &text);
QVariant pieceValue(const QString &text);
} // namespace RoomTypes
