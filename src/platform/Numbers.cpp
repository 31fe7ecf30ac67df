#include "platform/Numbers.h"

#include <QLocale>

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

namespace platform {
namespace {

struct Magnitude {
    bool negative = false;
    bool hexadecimal = false;
    bool beyond64Bits = false; // the digits are right, their value too large
    std::uint64_t value = 0;
};

int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (u >= u'a' && u <= u'f')
        v = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        v = u - u'A' + 10;
    return v < base ? v : -1;
}

// Sign, base and magnitude; nothing when the digits are missing, are no
// digits of the base or are followed by anything. A magnitude beyond 64 bits
// is marked as such.
std::optional<Magnitude> ReadMagnitude(QStringView s)
{
    while (!s.isEmpty() && s.front() == u' ')
        s = s.mid(1);
    Magnitude m;
    if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-')) {
        m.negative = s.front() == u'-';
        s = s.mid(1);
    }
    if (s.startsWith(u'$')) {
        m.hexadecimal = true;
        s = s.mid(1);
    } else if (s.startsWith(u"0x") || s.startsWith(u"0X")) {
        m.hexadecimal = true;
        s = s.mid(2);
    }
    if (s.isEmpty())
        return std::nullopt;
    const int base = m.hexadecimal ? 16 : 10;
    for (QChar c : s) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        const auto d = static_cast<std::uint64_t>(digit);
        if (m.value > (std::numeric_limits<std::uint64_t>::max() - d) / base)
            m.beyond64Bits = true;
        if (!m.beyond64Bits)
            m.value = m.value * base + d;
    }
    return m;
}

// The bits of a hexadecimal number as a signed number of that width, the sign
// applied in the same width (so "-$8000000000000000" stays the lowest number).
template <class Signed>
std::optional<Signed> HexBits(const Magnitude& m)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    if (m.value > std::numeric_limits<Unsigned>::max())
        return std::nullopt;
    const auto bits = static_cast<Unsigned>(m.value);
    return static_cast<Signed>(m.negative ? static_cast<Unsigned>(Unsigned{0} - bits) : bits);
}

// A decimal number within the range of Signed.
template <class Signed>
std::optional<Signed> DecimalValue(const Magnitude& m)
{
    // The magnitude may reach 2^(n-1) only for a negative number.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<Signed>::max()) + (m.negative ? 1 : 0);
    if (m.value > limit)
        return std::nullopt;
    if (!m.negative)
        return static_cast<Signed>(m.value);
    return m.value == 0 ? Signed{0} : static_cast<Signed>(-static_cast<std::int64_t>(m.value - 1) - 1);
}

template <class Signed>
std::optional<Signed> ParseSigned(QStringView text)
{
    const auto m = ReadMagnitude(text);
    if (!m || m->beyond64Bits)
        return std::nullopt;
    return m->hexadecimal ? HexBits<Signed>(*m) : DecimalValue<Signed>(*m);
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool IsMinus(QChar c, const QString& localeMinus)
{
    return c == u'-' || (localeMinus.size() == 1 && c == localeMinus.front());
}

bool IsPlus(QChar c, const QString& localePlus)
{
    return c == u'+' || (localePlus.size() == 1 && c == localePlus.front());
}

// Every "." and "," becomes the locale's separator, the last character
// excepted where the positions say so.
QString WithLocaleSeparators(const QString& text, const QString& separator, DecimalSeparators positions)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool convertible = positions == DecimalSeparators::Everywhere || i + 1 < text.size();
        if (convertible && (c == u'.' || c == u','))
            result += separator;
        else
            result += c;
    }
    return result;
}

// Converts a text in the locale's notation to a finite real; nothing when the
// text is no number or one too large for a double, which overflow, when given,
// tells apart.
std::optional<double> ToReal(const QString& text, DecimalSeparators positions, Overflow* overflow = nullptr)
{
    const QLocale locale;
    const QString separator = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();
    const QString s = WithLocaleSeparators(text, separator, positions).trimmed();

    // Rebuilt in C notation while checking the shape, so that no group
    // separator or other notation of a locale can slip through.
    QByteArray c;
    qsizetype i = 0;
    if (i < s.size() && (IsMinus(s.at(i), minus) || IsPlus(s.at(i), plus))) {
        c += IsMinus(s.at(i), minus) ? '-' : '+';
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar ch = s.at(i);
        if (IsAsciiDigit(ch)) {
            c += char(ch.unicode());
            ++digits;
        } else if (!point && s.mid(i, separator.size()) == separator) {
            c += '.';
            point = true;
            i += separator.size() - 1;
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s.at(i) == u'e' || s.at(i) == u'E')) {
        c += 'e';
        ++i;
        if (i < s.size() && (IsMinus(s.at(i), minus) || IsPlus(s.at(i), plus))) {
            c += IsMinus(s.at(i), minus) ? '-' : '+';
            ++i;
        }
        int exponentDigits = 0;
        for (; i < s.size() && IsAsciiDigit(s.at(i)); ++i) {
            c += char(s.at(i).unicode());
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(QString::fromLatin1(c), &ok);
    // The text is a number by now, so a failed conversion is either an
    // overflow (an infinity) or an underflow (zero). A number too small for a
    // double is as good as 0; one too large is no number the fields can hold.
    if (!ok && value == 0.0)
        return 0.0;
    if (!ok || !std::isfinite(value)) {
        if (overflow != nullptr)
            *overflow = c.startsWith('-') ? Overflow::Below : Overflow::Above;
        return std::nullopt;
    }
    return value;
}

// A finite double as Mantissa * 2^Exponent, the mantissa a whole number of
// at most 53 bits with the double's sign.
struct Dyadic {
    std::int64_t Mantissa = 0;
    int Exponent = 0;
};

Dyadic Decompose(double x)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const auto biased = static_cast<int>(bits >> 52 & 0x7FF);
    auto mantissa = static_cast<std::int64_t>(bits & ((std::uint64_t{1} << 52) - 1));
    int exponent = -1074; // subnormal
    if (biased != 0) {
        mantissa |= std::int64_t{1} << 52;
        exponent = biased - 1075;
    }
    return {bits >> 63 ? -mantissa : mantissa, exponent};
}

enum class Rounding { NearestEven, TowardZero };

using Int128 = __int128;

// The exact x * factor + addend rounded to a whole number as the mode says, in
// integer arithmetic on the double's mantissa, so that nothing is rounded
// before the last step. |factor| and |addend| are below 2^31, so the product
// of the mantissa and the factor takes at most 84 bits.
double ExactlyRounded(double x, int factor, int addend, Rounding mode)
{
    if (!std::isfinite(x))
        return x * factor + addend;
    const Dyadic d = Decompose(x);
    const Int128 product = Int128{d.Mantissa} * factor;
    if (product == 0)
        return addend;

    if (d.Exponent >= 0) {
        // x is whole, and so is the value: only its conversion to a double rounds.
        if (d.Exponent <= 40)
            return static_cast<double>((product << d.Exponent) + addend);
        // Beyond 2^93 the addend only breaks a tie of that conversion: it
        // goes in as one bit below the product's last bit that can count.
        const int sticky = (addend > 0) - (addend < 0);
        return std::ldexp(static_cast<double>((product << 8) + sticky), d.Exponent - 8);
    }

    const int shift = -d.Exponent; // the value is numerator / 2^shift
    if (shift > 95) {
        // |x * factor| < 2^-12: the addend, or next to it toward zero.
        const bool belowAddend = product < 0;
        if (mode == Rounding::TowardZero && addend != 0 && (addend > 0) == belowAddend)
            return belowAddend ? addend - 1.0 : addend + 1.0;
        return addend;
    }
    const Int128 numerator = product + (Int128{addend} << shift);
    const Int128 whole = numerator >> shift; // rounded down
    const Int128 rest = numerator - (whole << shift); // 0 <= rest < 2^shift
    Int128 result = whole;
    if (mode == Rounding::TowardZero) {
        if (numerator < 0 && rest != 0)
            ++result;
    } else {
        const Int128 half = Int128{1} << (shift - 1);
        if (rest > half || (rest == half && (whole & 1) != 0))
            ++result;
    }
    return static_cast<double>(result);
}

} // namespace

std::optional<std::int64_t> ParseWholeNumber(QStringView text) { return ParseSigned<std::int64_t>(text); }

std::optional<std::int32_t> ParseInt32(QStringView text) { return ParseSigned<std::int32_t>(text); }

std::optional<double> ParseReal(const QString& text, DecimalSeparators positions) { return ToReal(text, positions); }

double RoundedProduct(double x, int factor) { return ExactlyRounded(x, factor, 0, Rounding::NearestEven); }

double RoundedProductPlus(double x, int factor, int addend)
{
    return ExactlyRounded(x, factor, addend, Rounding::NearestEven);
}

double TruncatedProduct(double x, int factor) { return ExactlyRounded(x, factor, 0, Rounding::TowardZero); }

// ---------------------------------------------------------------------------
// Numbers beyond the range of their type.

Overflow WholeNumberOverflow(QStringView text)
{
    const auto m = ReadMagnitude(text);
    if (!m || ParseWholeNumber(text))
        return Overflow::None;
    return m->negative ? Overflow::Below : Overflow::Above;
}

Overflow RealOverflow(const QString& text, DecimalSeparators positions)
{
    Overflow overflow = Overflow::None;
    ToReal(text, positions, &overflow);
    return overflow;
}

} // namespace platform
