#pragma once
// The parse routines of the settings dialogs' text fields. Each returns true
// and stores the value when the text passes; on failure the target keeps its
// value. They never throw, whatever the text.
//
// A real number: optional blanks around it, an optional sign, decimal digits
// with at most one decimal separator (the separator of QLocale()), and an
// optional exponent ("1,5e3"). Before the conversion every "." and "," but the
// last character of the text becomes the locale's separator, so "1.5" and "1,5"
// convert under either locale, while a trailing "." or "," converts only where
// it is the locale's separator. An empty text counts as 0, and so does a number
// too small for a double ("1e-400"); one too large fails. No group separators,
// no hexadecimal, no infinity or NaN.
//
// An integer: a whole number as the program reads it everywhere
// (platform/Numbers.h); an empty text fails, and so do fractions and exponents.

#include <QString>
#include <cstdint>

// The value must lie within minimum..maximum.
bool ParseFloatInRange(const QString& text, double minimum, double maximum, double& target);
// A value outside minimum..maximum is replaced by that limit.
bool ParseFloatClamped(const QString& text, double minimum, double maximum, double& target);
// The whole integer must lie within minimum..maximum; stored as a byte.
bool ParseByteInRange(const QString& text, int minimum, int maximum, std::uint8_t& target);
// An integer outside minimum..maximum is replaced by that limit; stored as a byte.
bool ParseByteClamped(const QString& text, int minimum, int maximum, std::uint8_t& target);
