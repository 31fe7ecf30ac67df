#include "calibration/CalibrationMath.h"

#include "platform/Numbers.h"

#include <array>
#include <cstdint>
#include <limits>

namespace {

// The raw count at 0 V.
constexpr std::int64_t MidScale = 0x80000;

// Range gains are written over 10^9, one added to the numerator; the
// thermometer's over 10^8.
constexpr int RangeGainScale = 1000000000;
constexpr int RangeNumeratorAddend = 1;
constexpr int ThermometerGainScale = 100000000;

// Range gains and ratios are taken only within (0, 4): the numerator,
// gain x 10^9 + 1, then fits its unsigned 32-bit field. The thermometer's
// gain may reach both bounds: 4 x 10^8 fits its signed field.
constexpr double GainLimit = 4.0;

// The decimals the module shows on each voltage range.
constexpr std::array<std::uint8_t, 6> VoltageDecimalsCode{4, 4, 3, 3, 3, 2};

bool Fits32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// The constants of a range gain within (0, 4); written so that NaN fails too.
std::optional<CalibrationConstants> RangeConstants(double gain, std::int32_t offset, std::uint8_t decimals)
{
    if (!(gain > 0.0 && gain < GainLimit))
        return std::nullopt;
    const double numerator = platform::RoundedProductPlus(gain, RangeGainScale, RangeNumeratorAddend);
    return CalibrationConstants{offset, static_cast<std::uint32_t>(numerator), RangeGainScale, decimals};
}

} // namespace

std::optional<CalibrationConstants> VoltageRangeConstants(std::uint8_t range, std::int32_t zeroReading,
                                                          std::int32_t gainReading, double millivolts)
{
    if (range >= VoltageDecimalsCode.size())
        return std::nullopt;
    // In 64 bits, so that no reading can overflow the arithmetic; an offset or
    // a span that does not fit its signed 32-bit field is refused with the
    // readings.
    const std::int64_t offset = MidScale - zeroReading;
    const std::int64_t span = std::int64_t{gainReading} - zeroReading;
    if (gainReading <= 0 || span == 0 || !Fits32(offset) || !Fits32(span))
        return std::nullopt;
    double gain = millivolts / static_cast<double>(span);
    gain = gain * 1000.0;
    return RangeConstants(gain, static_cast<std::int32_t>(offset), VoltageDecimalsCode[range]);
}

std::optional<CalibrationConstants> ResistanceRangeConstants(double reference, double measured)
{
    if (measured == 0.0)
        return std::nullopt;
    return RangeConstants(reference / measured, 0, 0);
}

std::optional<ThermometerConstants> ThermometerConstantsOf(double temperature, double readingA, double readingB)
{
    if (readingA == 0.0 || readingA == readingB)
        return std::nullopt;
    const double gain = temperature / (readingA - readingB);
    if (!(gain >= 0.0 && gain <= GainLimit))
        return std::nullopt;
    return ThermometerConstants{0, static_cast<std::int32_t>(platform::TruncatedProduct(gain, ThermometerGainScale)),
                                ThermometerGainScale};
}
