#pragma once
// The parse routines of the settings dialogs' text fields. Each returns true
// and stores the value when the text passes; on failure the target keeps its
// value. They never throw, whatever the text.
//
// A real number: as the program reads real numbers everywhere
// (platform/Numbers.h), every "." and "," but the last character taken as the
// decimal separator; an empty text counts as 0.
//
// An integer: a whole number as the program reads it everywhere
// (platform/Numbers.h); an empty text fails, and so do fractions and exponents.

#include <QString>
#include <cstdint>

// The value must lie within minimum..maximum.
bool ParseFloatInRange(const QString& text, double minimum, double maximum, double& target);
// A value outside minimum..maximum is replaced by that limit, also one too
// large for a double ("1e400" gives the maximum, "-1e400" the minimum).
bool ParseFloatClamped(const QString& text, double minimum, double maximum, double& target);
// The whole integer must lie within minimum..maximum; stored as a byte.
bool ParseByteInRange(const QString& text, int minimum, int maximum, std::uint8_t& target);
// An integer outside minimum..maximum is replaced by that limit, also one
// beyond 64 bits ("99999999999999999999" gives the maximum); stored as a byte.
bool ParseByteClamped(const QString& text, int minimum, int maximum, std::uint8_t& target);
