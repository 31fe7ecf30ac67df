#pragma once
// The real numbers the operator enters in the calibration windows: a
// temperature, a voltage or a resistance. "." and "," both serve as the
// decimal separator; an empty text and a text that is no number are errors.

#include <QString>
#include <optional>

enum class SeparatorPositions {
    Everywhere, // every "." and "," counts as the decimal separator
    AllButLast, // a "." or "," as the last character counts only where it is the locale's
};

// Blanks around the number, an optional sign, decimal digits with at most one
// decimal separator, an optional exponent; no group separators, no infinity,
// no NaN. Nothing when the text is no such number.
std::optional<double> ParseEnteredValue(const QString& text, SeparatorPositions positions);
