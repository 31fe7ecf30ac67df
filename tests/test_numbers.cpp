// Whole numbers as typed by the operator and stored in the settings file: one
// rule for the connection dialog, the settings file, the settings dialogs and
// the counter presets. And the real values of the settings dialogs as the
// whole numbers the module holds.
#include "platform/Numbers.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

struct Case {
    const char* text;
    std::optional<std::int64_t> whole; // ParseWholeNumber
    std::optional<std::int32_t> int32; // ParseInt32
};

constexpr auto none = std::nullopt;

const Case Cases[] = {
    {"300", 300, 300},
    // Leading blanks only: a blank after the digits makes it no number.
    {"   12", 12, 12},
    {" -12", -12, -12},
    {" 12 ", none, none},
    {"5 ", none, none},
    {"$1F ", none, none},
    {"+5", 5, 5},
    {"-1", -1, -1},
    {"007", 7, 7},
    {"$1F", 31, 31},
    {"0x1f", 31, 31},
    {"0X1F", 31, 31},
    {"-$10", -16, -16},
    {"2147483647", 2147483647, 2147483647},
    {"-2147483648", -2147483648LL, -2147483647 - 1},
    {"2147483648", 2147483648LL, none},
    {"-2147483649", -2147483649LL, none},
    // Hexadecimal gives the 32 bits as written, as the settings file is read.
    {"$FFFFFFFF", 0xFFFFFFFFLL, -1},
    {"$100000000", 0x100000000LL, none},
    {"-$FFFFFFFF", -0xFFFFFFFFLL, 1},
    // Hexadecimal gives the 64 bits as written for a 64-bit number.
    {"$FFFFFFFFFFFFFFFF", -1, none},
    {"0xFFFFFFFFFFFFFFFE", -2, none},
    {"-$FFFFFFFFFFFFFFFF", 1, none},
    {"$00000000000000001", 1, 1},
    {"$10000000000000000", none, none},
    {"4294967295", 4294967295LL, none},
    {"9223372036854775807", INT64_MAX, none},
    {"-9223372036854775808", INT64_MIN, none},
    {"9223372036854775808", none, none},
    {"0x8000000000000000", INT64_MIN, none},
    {"-0x8000000000000000", INT64_MIN, none},
    {"99999999999999999999999", none, none},
    {"", none, none},
    {"   ", none, none},
    {"abc", none, none},
    {"12a", none, none},
    {"1 2", none, none},
    {"$", none, none},
    {"0x", none, none},
    {"-", none, none},
    {"+-1", none, none},
    {"- 5", none, none},
    {"$-1", none, none},
    {"1.5", none, none},
    {"1e3", none, none},
    {"\xD9\xA3", none, none}, // a digit of another script
};

TEST(Numbers, OneRuleForEveryWholeNumber)
{
    for (const Case& c : Cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(platform::ParseWholeNumber(text), c.whole) << c.text;
        EXPECT_EQ(platform::ParseInt32(text), c.int32) << c.text;
    }
}

// The exact product, rounded half to even: what the double stands for, not
// the product rounded to a double first.
TEST(Numbers, RoundedProductOfTheExactProduct)
{
    const struct {
        double x;
        int factor;
        double whole;
    } cases[] = {
        {21.25, 10, 212},    {21.75, 10, 218},   {0.25, 10, 2},      {0.75, 10, 8},
        {-0.25, 10, -2},     {-0.75, 10, -8},    {2.5, 1, 2},        {3.5, 1, 4},
        // The double lies above the decimal: the half is no half.
        {0.45, 10, 5},       {0.05, 10, 1},      {12.65, 10, 127},   {99.95, 10, 1000},
        {-0.45, 10, -5},
        // ... and below it.
        {0.35, 10, 3},       {-0.35, 10, -3},    {12.34, 10, 123},
        {100.0, 10, 1000},   {-100.0, 10, -1000}, {1.23456, 10000, 12346}, {12.5, 10000, 125000},
        {-10000.0, 10000, -100000000}, {0.00005, 10000, 1}, {0.0, 10, 0},
        // Beyond 2^52 every double is whole.
        {0x1p60, 10, 0x1p60 * 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::RoundedProduct(c.x, c.factor), c.whole) << c.x << " x " << c.factor;
    EXPECT_TRUE(std::isnan(platform::RoundedProduct(std::nan(""), 10)));
    EXPECT_EQ(platform::RoundedProduct(-HUGE_VAL, 10), -HUGE_VAL);
}

TEST(Numbers, SaturatedNeverLeavesTheRange)
{
    using platform::Saturated;
    EXPECT_EQ(Saturated<std::int32_t>(-100000000.0), -100000000);
    EXPECT_EQ(Saturated<std::int32_t>(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Saturated<std::int32_t>(-3e9), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Saturated<std::int32_t>(HUGE_VAL), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Saturated<std::int32_t>(std::nan("")), 0);
    EXPECT_EQ(Saturated<std::uint16_t>(1000.0), 1000);
    EXPECT_EQ(Saturated<std::uint16_t>(65536.0), 65535);
    EXPECT_EQ(Saturated<std::uint16_t>(-1.0), 0);
    EXPECT_EQ(Saturated<std::int64_t>(1e19), std::numeric_limits<std::int64_t>::max());
}

} // namespace
