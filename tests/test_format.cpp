// Fixed notation of reals under a point locale and a comma locale.
#include "platform/Format.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>

namespace {

struct FixedCase {
    double value;
    int decimals;
    const char* point; // as shown with "." as the decimal separator
};

const FixedCase Cases[] = {
    {1.005, 2, "1.01"},   // 1.00499999999999989... is 1.00500000000000 at 15 digits
    {9.995, 2, "10.00"},  // likewise, with a carry into the integer part
    {-2.5, 0, "-3"},      // away from zero
    {2.5, 0, "3"},
    {-1.005, 2, "-1.01"},
    {0.125, 2, "0.13"},
    {1.0049, 2, "1.00"},
    {123.45, 2, "123.45"},
    {123.45, 0, "123"},
    {123.45, 4, "123.4500"},
    {1234567.891, 2, "1234567.89"}, // never group separators
    {-9876543.21, 1, "-9876543.2"},
    {0.1 + 0.2, 17, "0.30000000000000000"}, // cut to 15 significant digits first
    {12345678901234567.0, 0, "12345678901234600"},
    {0.0, 3, "0.000"},
    {-0.0, 0, "0"},
    {-0.0004, 3, "0.000"}, // no minus on a value shown as zero
    {-0.0005, 3, "-0.001"},
    {1e-20, 2, "0.00"},
    {999.9996, 3, "1000.000"},
    {7.0 / 10 / 10 / 10, 3, "0.007"},
};

QString withSeparator(const char* point, QChar separator)
{
    QString s = QString::fromLatin1(point);
    s.replace(u'.', separator);
    return s;
}

TEST(FormatFixed, PointLocale)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto& c : Cases)
        EXPECT_EQ(platform::FormatFixed(c.value, c.decimals), QString::fromLatin1(c.point))
            << c.point;
    QLocale::setDefault(QLocale::c());
}

TEST(FormatFixed, CommaLocale)
{
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    for (const auto& c : Cases)
        EXPECT_EQ(platform::FormatFixed(c.value, c.decimals), withSeparator(c.point, u','))
            << c.point;
    QLocale::setDefault(QLocale::c());
}

TEST(FormatFixed, AGivenPrecisionCutsTheSignificantDigitsFirst)
{
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const struct {
        double value;
        int decimals, precision;
        const char* text;
    } cases[] = {
        {4115223233.333333, 4, 12, "4115223233,3300"}, // 12 digits, then zeros
        {4115223233.333333, 4, 15, "4115223233,3333"},
        {123456.12345678, 7, 12, "123456,1234570"},
        {-0.0349871, 7, 12, "-0,0349871"},              // fewer digits than the precision
        {838860700100.0, 4, 12, "838860700100,0000"},
        {8388.607421875, 3, 10, "8388,607"},            // a single-precision value
        {0.123456789, 9, 1, "0,100000000"},
        {0.96, 1, 1, "1,0"},                            // the cut carries into the integer part
        {7.25, 1, 0, "7,0"},                            // a precision below 1 counts as 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::FormatFixed(c.value, c.decimals, c.precision), QString::fromLatin1(c.text)) << c.text;
    QLocale::setDefault(QLocale::c());
}

TEST(FormatFixed, NotANumberAndInfinityDoNotBreakIt)
{
    EXPECT_EQ(platform::FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), QStringLiteral("NAN"));
    EXPECT_EQ(platform::FormatFixed(std::numeric_limits<double>::infinity(), 2), QStringLiteral("INF"));
    EXPECT_EQ(platform::FormatFixed(-std::numeric_limits<double>::infinity(), 2), QStringLiteral("-INF"));
    EXPECT_EQ(platform::FormatFixed(1.5, -1), QStringLiteral("2")); // no negative decimals
}

} // namespace
