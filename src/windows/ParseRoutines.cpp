#include "windows/ParseRoutines.h"

#include "platform/Numbers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool IsMinus(QChar c, const QString& localeMinus)
{
    return c == u'-' || (localeMinus.size() == 1 && c == localeMinus.front());
}

bool IsPlus(QChar c, const QString& localePlus)
{
    return c == u'+' || (localePlus.size() == 1 && c == localePlus.front());
}

// Every "." and "," but the last character becomes the locale's separator.
QString WithLocaleSeparators(const QString& text, const QString& separator)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i + 1 < text.size() && (c == u'.' || c == u','))
            result += separator;
        else
            result += c;
    }
    return result;
}

// Converts a text in the locale's notation to a finite real; nothing when the
// text is no number.
std::optional<double> ToReal(const QString& text)
{
    const QLocale locale;
    const QString separator = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();
    const QString s = WithLocaleSeparators(text, separator).trimmed();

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
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> RealOrZero(const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    return ToReal(text);
}

} // namespace

bool ParseFloatInRange(const QString& text, double minimum, double maximum, double& target)
{
    const auto value = RealOrZero(text);
    if (!value || *value < minimum || *value > maximum)
        return false;
    target = *value;
    return true;
}

bool ParseFloatClamped(const QString& text, double minimum, double maximum, double& target)
{
    const auto value = RealOrZero(text);
    if (!value)
        return false;
    target = std::min(std::max(*value, minimum), maximum);
    return true;
}

bool ParseByteInRange(const QString& text, int minimum, int maximum, std::uint8_t& target)
{
    const auto value = platform::ParseWholeNumber(text);
    if (!value || *value < minimum || *value > maximum)
        return false;
    target = static_cast<std::uint8_t>(*value);
    return true;
}

bool ParseByteClamped(const QString& text, int minimum, int maximum, std::uint8_t& target)
{
    const auto value = platform::ParseWholeNumber(text);
    if (!value)
        return false;
    target = static_cast<std::uint8_t>(std::min<std::int64_t>(std::max<std::int64_t>(*value, minimum), maximum));
    return true;
}
