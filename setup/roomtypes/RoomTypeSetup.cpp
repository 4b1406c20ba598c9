#include "setup/roomtypes/RoomTypeSetup.h"

#include <cmath>

namespace RoomTypes {

QVariant sizeValue(const QString &text)
{
    if (text.isEmpty())
        return {};
    const int beds = TypedNumber::toInteger(text);
    if (beds < 0)
        throw TypedNumber::notInteger(text);
    return beds;
}

QVariant pieceValue(const QString &text)
{
    if (text.isEmpty())
        return {};
    const double price = TypedNumber::toFloat(text);
    // "NaN", "INF", a negative price and one the server's column cannot hold
    // (to the cent) are no prices on either database.
    if (!std::isfinite(price) || price < 0 || std::round(price * 100) > MaxPieceCents)
        throw TypedNumber::notFloat(text);
    return price + 0.0; // no "-0"
}

} // namespace RoomTypes
