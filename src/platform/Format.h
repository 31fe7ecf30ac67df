#pragma once
// Real numbers as the program shows them: fixed notation with a given number of
// decimals, the decimal separator of QLocale(), no group separators. The value
// is first cut to 15 significant digits; then a 5 in the first dropped digit
// rounds away from zero (1.005 with two decimals shows 1.01, -2.5 with none -3).

#include <QString>

namespace platform {

QString FormatFixed(double value, int decimals);
// The same with the value first cut to `precision` significant digits
// (1..15) in place of 15; the integer part is never cut, so a value with more
// integer digits than that shows zeros for the digits cut.
QString FormatFixed(double value, int decimals, int precision);

} // namespace platform
