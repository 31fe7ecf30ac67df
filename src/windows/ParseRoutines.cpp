#include "windows/ParseRoutines.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

std::optional<double> RealOrZero(const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    return platform::ParseReal(text, platform::DecimalSeparators::AllButLast);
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
    const auto value = RealOrZero(text);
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
    const auto value = platform::ParseWholeNumber(text);
    if (!value)
        return false;
    target = static_cast<std::uint8_t>(std::min<std::int64_t>(std::max<std::int64_t>(*value, minimum), maximum));
    return true;
}
