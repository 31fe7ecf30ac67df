/*
 * Implements the header's parse routines on top of the program's number readers. The in-range
 * routines fail on any value outside the limits. The clamped routines first ask the reader whether
 * an unreadable text overflowed, take the limit on that side, and then clamp.
 */
#include "windows/ParseRoutines.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr auto Separators = platform::DecimalSeparators::AllButLast;

std::optional<double> RealOrZero(const QString& text)
{
    // An empty text counts as 0, so with minimum 1 it fails in ParseFloatInRange and gives 1 in
    // ParseFloatClamped.
    if (text.isEmpty())
        return 0.0;
    return platform::ParseReal(text, Separators);
}

// The limit a number too large for its reader lies beyond; nothing for a
// text that is no number.
template <class T>
std::optional<T> LimitBeyond(platform::Overflow overflow, T minimum, T maximum)
{
    switch (overflow) {
    case platform::Overflow::Above:
        return maximum;
    case platform::Overflow::Below:
        return minimum;
    case platform::Overflow::None:
        break;
    }
    return std::nullopt;
}

} // namespace

bool ParseFloatInRange(const QString& text, double minimum, double maximum, double& target)
{
    const auto value = RealOrZero(text);
    if (!value || *value < minimum || *value > maximum)
        return false;
    target = *value;
    return true;
}

bool ParseFloatClamped(const QString& text, double minimum, double maximum, double& target)
{
    auto value = RealOrZero(text);
    if (!value)
        value = LimitBeyond(platform::RealOverflow(text, Separators), minimum, maximum);
    if (!value)
        return false;
    target = std::min(std::max(*value, minimum), maximum);
    return true;
}

bool ParseByteInRange(const QString& text, int minimum, int maximum, std::uint8_t& target)
{
    const auto value = platform::ParseWholeNumber(text);
    if (!value || *value < minimum || *value > maximum)
        return false;
    target = static_cast<std::uint8_t>(*value);
    return true;
}

bool ParseByteClamped(const QString& text, int minimum, int maximum, std::uint8_t& target)
{
    auto value = platform::ParseWholeNumber(text);
    if (!value)
        value = LimitBeyond<std::int64_t>(platform::WholeNumberOverflow(text), minimum, maximum);
    if (!value)
        return false;
    // Clamped in 64 bits before the cast, so 300 with maximum 255 stores 255 instead of wrapping
    // to 44.
    target = static_cast<std::uint8_t>(std::min<std::int64_t>(std::max<std::int64_t>(*value, minimum), maximum));
    return true;
}
