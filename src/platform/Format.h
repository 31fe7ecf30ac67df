#pragma once
// Real numbers as the program shows them: fixed notation with a given number of
// decimals, the decimal separator of QLocale(), no group separators. The value
// is first cut to 15 significant digits; then a 5 in the first dropped digit
// rounds away from zero (1.005 with two decimals shows 1.01, -2.5 with none -3).

#include <QString>

namespace platform {

QString FormatFixed(double value, int decimals);

} // namespace platform
