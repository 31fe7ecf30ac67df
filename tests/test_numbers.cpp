// Whole numbers as typed by the operator and stored in the settings file: one
// rule for the connection dialog, the settings file, the settings dialogs and
// the counter presets. And the real values of the settings dialogs and the
// calibrations as the whole numbers the module holds, against an exact
// reference of the test's own.
#include "platform/Numbers.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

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

// The exact reference, written apart from the program's arithmetic: the
// double as m / 2^s through frexp, the value (m * factor + addend * 2^s) / 2^s,
// its magnitude divided with remainder, rounded, then signed. For doubles
// with 0 < s < 96, which the sweep below keeps to.
enum class Mode { NearestEven, TowardZero };

double ExactReference(double x, int factor, int addend, Mode mode)
{
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);
    const auto m = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    const int s = 53 - exponent;
    EXPECT_TRUE(s > 0 && s < 96) << x;
    using Int128 = __int128;
    const Int128 denominator = Int128{1} << s;
    const Int128 numerator = Int128{m} * factor + Int128{addend} * denominator;
    const bool negative = numerator < 0;
    const Int128 magnitude = negative ? -numerator : numerator;
    Int128 quotient = magnitude / denominator;
    const Int128 twiceRest = 2 * (magnitude % denominator);
    if (mode == Mode::NearestEven && (twiceRest > denominator || (twiceRest == denominator && quotient % 2 == 1)))
        ++quotient;
    return static_cast<double>(negative ? -quotient : quotient);
}

TEST(Numbers, ExactProductsWhereTheFloatingPointGoesWrong)
{
    using platform::RoundedProduct;
    using platform::RoundedProductPlus;
    using platform::TruncatedProduct;
    const double gain = 641.0323379540055 / 1142331.0 * 1000.0; // a range calibration's gain
    const struct {
        const char* what;
        double got, whole;
    } cases[] = {
        // The doubles of "-0.00005" and "-0.05" lie just above -0.5 / factor.
        {"-0.00005 x 10^4", RoundedProduct(-4.9999999999999996e-05, 10000), 0},
        {"-0.05 x 10", RoundedProduct(-0.049999999999999996, 10), 0},
        // gain x 10^9 + 1 is 561161641.5 in floating point, a hair below exactly.
        {"gain x 10^9 + 1", RoundedProductPlus(gain, 1000000000, 1), 561161641},
        {"a tie to even", RoundedProductPlus(3.0 / 1024, 1000000000, 1), 2929688}, // 2929688.5
        {"a tie to even, up", RoundedProductPlus(3.0 / 1024, 1000000000, 0), 2929688}, // 2929687.5
        {"3.999 x 10^9 + 1", RoundedProductPlus(3.999, 1000000000, 1), 3999000001.0},
        {"0 x 10^9 + 1", RoundedProductPlus(0.0, 1000000000, 1), 1},
        {"tiny x 10^9 + 1", RoundedProductPlus(1e-300, 1000000000, 1), 1},
        {"-tiny x 10^9 + 1", RoundedProductPlus(-1e-300, 1000000000, 1), 1},
        // The double nearest 0.15 lies below it, the one nearest 0.05 above.
        {"0.15 x 10^8 truncated", TruncatedProduct(0.15, 100000000), 14999999},
        {"-0.15 x 10^8 truncated", TruncatedProduct(-0.15, 100000000), -14999999},
        {"0.05 x 10^8 truncated", TruncatedProduct(0.05, 100000000), 5000000},
        {"4 x 10^8 truncated", TruncatedProduct(4.0, 100000000), 400000000},
        {"-0.0001 x 10^4 truncated", TruncatedProduct(-0.0001, 10000), -1},
        {"-tiny truncated", TruncatedProduct(-1e-300, 10), 0},
        // Whole doubles: only the conversion of the result to a double rounds,
        // and the addend decides a tie of it.
        {"2^53 + 2, x 3 - 1", RoundedProductPlus(0x1p53 + 2, 3, -1), 3 * 0x1p53 + 4},
        {"beyond 2^93, a tie", RoundedProductPlus(std::ldexp(0x1p52 + 1, 41), 3, 0), std::ldexp(3 * 0x1p51 + 2, 42)},
        {"beyond 2^93, below the tie", RoundedProductPlus(std::ldexp(0x1p52 + 1, 41), 3, -1),
         std::ldexp(3 * 0x1p51 + 1, 42)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.whole) << c.what;
    EXPECT_TRUE(std::isnan(platform::TruncatedProduct(std::nan(""), 10)));
    EXPECT_EQ(platform::RoundedProductPlus(HUGE_VAL, 10, 1), HUGE_VAL);
}

// Doubles next to the halves and the whole numbers of a product, where the
// floating-point product rounds to the wrong side now and then.
TEST(Numbers, ExactProductsAgreeWithTheExactReferenceNearHalvesAndWholes)
{
    std::mt19937_64 random(20240611);
    const int factors[] = {10, 100, 10000, 100000000, 1000000000};
    int floatingWrong = 0;
    for (int i = 0; i < 3000; ++i) {
        const int factor = factors[i % 5];
        // A whole number or a half of 0 to 7 digits, of either sign: small
        // ones often, since -0.5 is where a product's floor is furthest off.
        std::uint64_t scale = 1;
        for (auto digits = random() % 8; digits > 0; --digits)
            scale *= 10;
        const double magnitude = static_cast<double>(random() % scale) + (i % 2 != 0 ? 0.5 : 0.0);
        const double target = (random() % 2 != 0 ? -magnitude : magnitude) / factor;
        if (target == 0)
            continue;
        double x = std::nextafter(std::nextafter(target, -HUGE_VAL), -HUGE_VAL);
        for (int step = 0; step < 5; ++step, x = std::nextafter(x, HUGE_VAL)) {
            SCOPED_TRACE(testing::Message() << std::hexfloat << x << " x " << factor);
            const double nearest = ExactReference(x, factor, 0, Mode::NearestEven);
            const double truncated = ExactReference(x, factor, 0, Mode::TowardZero);
            EXPECT_EQ(platform::RoundedProduct(x, factor), nearest);
            EXPECT_EQ(platform::TruncatedProduct(x, factor), truncated);
            for (int addend : {1, -3})
                EXPECT_EQ(platform::RoundedProductPlus(x, factor, addend),
                          ExactReference(x, factor, addend, Mode::NearestEven));
            if (std::nearbyint(x * factor) != nearest || std::trunc(x * factor) != truncated)
                ++floatingWrong;
        }
    }
    // The sweep reaches the products that the floating-point arithmetic gets wrong.
    EXPECT_GT(floatingWrong, 0);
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
