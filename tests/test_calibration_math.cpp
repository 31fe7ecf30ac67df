// The constants the calibrations compute from their readings, without a
// window: the voltage and resistance ranges' and the internal thermometer's,
// with their bounds, the exact rounding and truncation of the numerators, and
// the readings that give none. The expected numerators were worked out in
// exact rational arithmetic from the doubles the calibrations compute.

#include "calibration/CalibrationMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>

std::ostream& operator<<(std::ostream& os, const CalibrationConstants& c)
{
    return os << "{" << c.Offset << ", " << c.GainNumerator << ", " << c.GainDenominator << ", "
              << int{c.DecimalsCode} << "}";
}

std::ostream& operator<<(std::ostream& os, const ThermometerConstants& c)
{
    return os << "{" << c.Offset << ", " << c.GainNumerator << ", " << c.GainDenominator << "}";
}

namespace {

constexpr std::int32_t Mid = 0x80000;
constexpr std::uint32_t Billion = 1000000000;
constexpr auto Refused = std::nullopt;

TEST(CalibrationMath, VoltageRangeConstants)
{
    const struct {
        const char* what;
        std::uint8_t range;
        std::int32_t zero, gain;
        double millivolts;
        std::optional<CalibrationConstants> constants;
    } cases[] = {
        {"gain 1.5", 0, Mid - 40, Mid + 19960, 30, CalibrationConstants{40, 1500000001, Billion, 4}},
        {"gain 0.5", 2, Mid, Mid + 240000, 120, CalibrationConstants{0, 500000001, Billion, 3}},
        {"a zero above mid-scale", 5, Mid + 5, Mid + 1000005, 1000, CalibrationConstants{-5, 1000000001, Billion, 2}},
        // The floating sum gain x 10^9 + 1 is 561161641.5; the exact value lies below it.
        {"exact rounding", 1, 528997, 1671328, 641.0323379540055, CalibrationConstants{-4709, 561161641, Billion, 4}},
        {"a tie to even", 3, Mid, Mid + 512, 0.0015, CalibrationConstants{0, 2929688, Billion, 3}}, // 2929688.5
        {"just below 4", 4, Mid, Mid + 1000, 3.999, CalibrationConstants{0, 3999000001, Billion, 3}},
        {"both reversed", 0, Mid + 1000, Mid, -3, CalibrationConstants{-1000, 3000000001, Billion, 4}},
        {"gain exactly 4", 0, Mid, Mid + 1000, 4, Refused},
        {"gain 0", 0, Mid, Mid + 1000, 0, Refused},
        {"a negative gain", 0, Mid, Mid - 1000, 30, Refused},
        {"equal readings", 0, Mid, Mid, 30, Refused},
        {"gain reading 0", 0, Mid, 0, 30, Refused},
        {"gain reading -1", 0, Mid, -1, 30, Refused},
        {"an offset of 2^31", 5, static_cast<std::int32_t>(0x80080000u), 0x7FFFFFFF, 1000, Refused},
        // The offset, 2^31 - 1, fits; the span, 2^32 - 524290, does not.
        {"a span beyond 32 bits", 5, static_cast<std::int32_t>(0x80080001u), 0x7FFFFFFF, 1000, Refused},
        {"NaN", 0, Mid, Mid + 1000, std::nan(""), Refused},
        {"a resistance range", 6, Mid, Mid + 20000, 30, Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoltageRangeConstants(c.range, c.zero, c.gain, c.millivolts), c.constants) << c.what;
}

TEST(CalibrationMath, ResistanceRangeConstants)
{
    const struct {
        double reference, measured;
        std::optional<std::uint32_t> numerator;
    } cases[] = {
        {3, 1024, 2929688},           // 2929688.5: the tie goes to even
        {2000, 1000, 2000000001},
        {415.5, 420, 989285715},
        {-5, -10, 500000001},         // the window refuses a negative entry before
        {4096, 1024, std::nullopt},   // exactly 4
        {100, 0, std::nullopt},       // no division by a measured 0
        {100, -100, std::nullopt},
        {0, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reference << " / " << c.measured);
        const std::optional<CalibrationConstants> constants = ResistanceRangeConstants(c.reference, c.measured);
        ASSERT_EQ(constants.has_value(), c.numerator.has_value());
        if (constants) {
            EXPECT_EQ(*constants, (CalibrationConstants{0, *c.numerator, Billion, 0}));
        }
    }
}

TEST(CalibrationMath, ThermometerConstants)
{
    const struct {
        double temperature, a, b;
        std::optional<std::int32_t> numerator;
    } cases[] = {
        {25, 1000, 500, 5000000},
        {2000, 1000, 500, 400000000}, // exactly 4
        {0, 1000, 500, 0},            // exactly 0
        {-10, 500, 1000, 2000000},    // both reversed
        {15, 600, 500, 14999999},     // 0.15 lies a hair below: the exact product truncates
        {25.5, 1000, 500, 5099999},   // and so does 0.051
        {2000.0005, 1000, 500, std::nullopt}, // 4.000001
        {10, 500, 1000, std::nullopt},        // negative
        {25, 1000, 1000, std::nullopt},       // equal readings: no division
        {25, 0, 500, std::nullopt},           // reading A of 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.temperature << " / (" << c.a << " - " << c.b << ")");
        const std::optional<ThermometerConstants> constants = ThermometerConstantsOf(c.temperature, c.a, c.b);
        ASSERT_EQ(constants.has_value(), c.numerator.has_value());
        if (constants) {
            EXPECT_EQ(*constants, (ThermometerConstants{0, *c.numerator, 100000000}));
        }
    }
}

} // namespace
