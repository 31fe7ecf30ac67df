#include "platform/Numbers.h"

#include <cmath>
#include <limits>

namespace platform {
namespace {

struct Magnitude {
    bool negative = false;
    bool hexadecimal = false;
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
// digits of the base, or overflow 64 bits.
std::optional<Magnitude> ReadMagnitude(QStringView text)
{
    QStringView s = text.trimmed();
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
            return std::nullopt;
        m.value = m.value * base + d;
    }
    return m;
}

} // namespace

std::optional<std::int64_t> ParseWholeNumber(QStringView text)
{
    const auto m = ReadMagnitude(text);
    if (!m)
        return std::nullopt;
    // The magnitude may reach 2^63 only for a negative number.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (m->negative ? 1 : 0);
    if (m->value > limit)
        return std::nullopt;
    if (!m->negative)
        return static_cast<std::int64_t>(m->value);
    return m->value == 0 ? 0 : -static_cast<std::int64_t>(m->value - 1) - 1;
}

std::optional<std::int32_t> ParseInt32(QStringView text)
{
    const auto m = ReadMagnitude(text);
    if (!m)
        return std::nullopt;
    if (m->hexadecimal) {
        if (m->value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        const auto bits = static_cast<std::uint32_t>(m->value);
        return static_cast<std::int32_t>(m->negative ? 0u - bits : bits);
    }
    const auto value = ParseWholeNumber(text);
    if (!value || *value < std::numeric_limits<std::int32_t>::min()
        || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

double RoundedProduct(double x, int factor)
{
    const double m = factor;
    const double p = x * m;
    // From 2^52 on every double is whole; NaN and infinities stay.
    if (!std::isfinite(p) || std::fabs(p) >= 0x1p52)
        return p;
    // What the floating-point product dropped, exactly: x * m = p + e.
    const double e = std::fma(x, m, -p);
    const double lower = std::floor(p);
    if (p - lower != 0.5) {
        // Below 2^52 the halves are doubles, so p + e cannot lie across a
        // half from p (p would not be the double nearest it): p rounds as the
        // exact product does, and is no tie.
        return std::round(p);
    }
    if (e > 0)
        return lower + 1;
    if (e < 0)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

} // namespace platform
