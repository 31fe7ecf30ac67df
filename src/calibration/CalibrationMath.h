#pragma once
// The constants the calibrations compute from their readings, as pure
// functions: readings and the entered value in, the constants to write or a
// refusal (nothing) out. A refusal is the measured-value error of the window.
// They show nothing and reach no module.

#include "calibration/CalibrationWrites.h"
#include "rz_protocol.h"

#include <cstdint>
#include <optional>

// The constants of voltage range 0..5 from the raw count with the input
// shorted, the raw count with the voltage applied and that voltage in mV.
// The offset takes the zero count to mid-scale; the gain is the voltage per
// count times 1000 and must lie within (0, 4); its numerator is the exact
// gain x 10^9 + 1, rounded with ties to even. Refused: a gain count of 0 or
// below or equal to the zero count, an offset or a span that does not fit a
// signed 32-bit field, a gain outside (0, 4), and a range that is no voltage
// range.
std::optional<CalibrationConstants> VoltageRangeConstants(std::uint8_t range, std::int32_t zeroReading,
                                                          std::int32_t gainReading, double millivolts);

// The constants of a resistance range from the reference resistance and the
// resistance the module measured with the neutral constants, in ohm: the
// ratio must lie within (0, 4); its numerator as for a voltage range, no
// offset and no decimals. Refused: a measured 0 and a ratio outside (0, 4).
std::optional<CalibrationConstants> ResistanceRangeConstants(double reference, double measured);

// Block 6, the internal thermometer's constants: the first 12 bytes, little-endian.
namespace ThermometerLayout = rz::ThermometerLayout;

struct ThermometerConstants {
    std::int32_t Offset = 0;
    std::int32_t GainNumerator = 0;
    std::int32_t GainDenominator = 0;
    bool operator==(const ThermometerConstants&) const = default;
};

// The thermometer's constants from the entered temperature in °C and its two
// raw readings: the gain, temperature / (A - B), must lie within 0..4, both
// bounds included; the numerator is the exact gain x 10^8, truncated toward
// zero. Refused: reading A of 0, equal readings and a gain outside 0..4.
std::optional<ThermometerConstants> ThermometerConstantsOf(double temperature, double readingA, double readingB);
