#pragma once
// Whole numbers as the operator types them and the settings file holds them,
// read by one rule everywhere: leading blanks, an optional sign, then decimal
// digits, or hexadecimal digits after "$", "0x" or "0X", and nothing after the
// digits, not even a blank ("5 " is no whole number). Only ASCII digits count.
// Nothing when the text is no such number.
//
// And the conversion of the real values the settings dialogs and the
// calibrations keep into the whole numbers the module holds (tenths,
// ten-thousandths, a gain times 10^9), from the exact value of the double.

#include <QString>
#include <QStringView>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace platform {

// A signed 64-bit number. Decimal must lie within the 64-bit range;
// hexadecimal gives the 64 bits as written, so "$FFFFFFFFFFFFFFFF" is -1 and
// "-$1" is -1 too. Nothing beyond 64 bits.
std::optional<std::int64_t> ParseWholeNumber(QStringView text);

// A signed 32-bit number. Decimal must lie within the 32-bit range;
// hexadecimal gives the 32 bits as written, so "$FFFFFFFF" is -1, as the
// Windows settings functions read it. Nothing beyond 32 bits.
std::optional<std::int32_t> ParseInt32(QStringView text);

// Real numbers as the operator types them: blanks around the number, an
// optional sign, decimal digits with at most one decimal separator (the
// separator of QLocale()), and an optional exponent ("1,5e3"). Before the
// conversion "." and "," become the locale's separator: every one of them, or
// all but the last character of the text, which then converts only where it
// is the locale's separator, so that "1.5" and "1,5" convert under either
// locale. A number too small for a double ("1e-400") reads as 0. Nothing for
// an empty text, group separators, hexadecimal, infinity, NaN or a number too
// large for a double.
enum class DecimalSeparators { AllButLast, Everywhere };
std::optional<double> ParseReal(const QString& text, DecimalSeparators positions);

// The exact product x * factor rounded to the nearest whole number, an exact
// half to the even one. The product is not rounded to a double first: the
// double nearest 0.45 lies a little above it, so 0.45 * 10 gives 5, although
// the floating-point product is exactly 4.5; and the double nearest -0.00005
// lies a little above it, so -0.00005 * 10000 gives 0. NaN and infinities
// come back as they are. A whole number beyond 2^53 comes back as the double
// nearest it.
double RoundedProduct(double x, int factor);

// The exact x * factor + addend, rounded as RoundedProduct rounds: the sum is
// not rounded to a double first either, so a value a hair below a half never
// becomes the half.
double RoundedProductPlus(double x, int factor, int addend);

// The exact product x * factor, truncated toward zero: the double nearest
// 0.15 lies a little below it, so 0.15 * 100000000 gives 14999999.
double TruncatedProduct(double x, int factor);

// A whole number limited to the range of T; NaN gives 0. Never undefined,
// whatever the value.
template <typename T>
T Saturated(double whole)
{
    if (std::isnan(whole))
        return 0;
    if (whole <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (whole >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(whole);
}

// ---------------------------------------------------------------------------
// Numbers beyond the range of their type. ParseWholeNumber and ParseReal give
// nothing for them, as for a text that is no number; a routine that limits
// what it reads to a range tells the two apart with these.

enum class Overflow {
    None,  // the reader takes the text, or the text is no number at all
    Above, // a number above the range of its type
    Below, // a number below it
};

// A text with the shape of a whole number, as ParseWholeNumber reads it, whose
// value does not fit 64 bits ("99999999999999999999", "-$1FFFFFFFFFFFFFFFF").
Overflow WholeNumberOverflow(QStringView text);
// A text with the shape of a real number, as ParseReal reads it, too large
// for a double ("1e400", "-1,5e999").
Overflow RealOverflow(const QString& text, DecimalSeparators positions);

} // namespace platform
