#include "calibration/EnteredValue.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

std::optional<double> ParseEnteredValue(const QString& text, SeparatorPositions positions)
{
    const QString separator = QLocale().decimalPoint();
    // Written in C notation while the separators are sorted out, so that one
    // plain shape is checked below.
    QString s;
    s.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool isSeparator = separator.size() == 1 && c == separator.front();
        if (c == u'.' || c == u',') {
            const bool convertible = positions == SeparatorPositions::Everywhere || i + 1 < text.size();
            if (!convertible && !isSeparator)
                return std::nullopt; // a last "." or "," that is not the locale's
            s += u'.';
        } else {
            s += isSeparator ? QChar(u'.') : c;
        }
    }

    static const QRegularExpression shape(QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
    if (!shape.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(s.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
