#include "platform/Format.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

QString FormatFixed(double value, int decimals) { return FormatFixed(value, decimals, 15); }

QString FormatFixed(double value, int decimals, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    decimals = std::max(decimals, 0);
    precision = std::clamp(precision, 1, 15);

    // The significant digits of the value and its decimal exponent:
    // value = d1.d2...dp * 10^exponent.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
    std::string digits;
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = std::atoi(p + 1);

    // Integer part and decimals as digit strings, padded with zeros.
    const int pointAt = exponent + 1; // digits before the decimal point
    std::string whole, fraction;
    for (int i = 0; i < pointAt; ++i)
        whole += i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0';
    if (whole.empty())
        whole.push_back('0');
    auto digitAt = [&](int i) -> char { // i-th digit after the point
        const int index = pointAt + i;
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(index)] : '0';
    };
    for (int i = 0; i < decimals; ++i)
        fraction += digitAt(i);

    // A 5 or more in the first dropped digit rounds the magnitude up.
    if (digitAt(decimals) >= '5') {
        std::string all = whole + fraction;
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0 && all[static_cast<std::size_t>(i)] == '9')
            all[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0)
            ++all[static_cast<std::size_t>(i)];
        else
            all.insert(all.begin(), '1');
        whole = all.substr(0, all.size() - fraction.size());
        fraction = all.substr(all.size() - fraction.size());
    }

    const bool zero = whole.find_first_not_of('0') == std::string::npos
                      && fraction.find_first_not_of('0') == std::string::npos;
    QString text = (value < 0 && !zero) ? QStringLiteral("-") : QString();
    text += QString::fromStdString(whole);
    if (decimals > 0)
        text += QLocale().decimalPoint() + QString::fromStdString(fraction);
    return text;
}

} // namespace platform
