#pragma once
// The module's analog-input settings block (configuration block 5) and the
// list of ranges and sensors an input can be set to. The analog-input settings
// dialog edits this block, the live analog window reads each input's range from
// it, and the range calibration rewrites it; so its layout lives here, apart
// from any window.
//
// For input ch the 16 bytes from 16 * ch form its record; multi-byte values
// are little-endian.

#include "rz_protocol.h"

#include <QString>
#include <array>
#include <cstdint>

namespace AinLayout {

// The record and its offsets are the wire's (rz_protocol.h).
using rz::AinLayout::InputCount; // records in the block, on either model
using rz::AinLayout::RecordSize;
using rz::AinLayout::InputRange;
using rz::AinLayout::SensorConnection;
using rz::AinLayout::Averaging;
using rz::AinLayout::InputKind;
using rz::AinLayout::LeadNumerator;
using rz::AinLayout::LeadDenominator;
using rz::AinLayout::InputCountAddress;
using rz::AinLayout::RecordAddress;

// What the program writes as the lead-compensation denominator.
inline constexpr std::uint32_t LeadDenominatorWritten = 10000;

// ---------------------------------------------------------------------------
// Ranges and sensors: the code is the index in this list.

enum class RangeClass { Voltage, Resistance, Thermocouple, ResistanceSensor };

struct RangeEntry {
    const char16_t* Text;
    RangeClass Class;
};

inline constexpr int RangeCount = 33;
inline constexpr int DefaultRange = 4; // "+/- 600 mV"

inline constexpr std::array<RangeEntry, RangeCount> Ranges{{
    {u"+/- 35 mV", RangeClass::Voltage},
    {u"+/- 70 mV", RangeClass::Voltage},
    {u"+/- 150 mV", RangeClass::Voltage},
    {u"+/- 300 mV", RangeClass::Voltage},
    {u"+/- 600 mV", RangeClass::Voltage},
    {u"+/- 1.2 V", RangeClass::Voltage},
    {u"120 ohm", RangeClass::Resistance},
    {u"250 ohm", RangeClass::Resistance},
    {u"500 ohm", RangeClass::Resistance},
    {u"1 kohm", RangeClass::Resistance},
    {u"2 kohm", RangeClass::Resistance},
    {u"4 kohm", RangeClass::Resistance},
    {u"TC typ B", RangeClass::Thermocouple},
    {u"TC typ E", RangeClass::Thermocouple},
    {u"TC typ J", RangeClass::Thermocouple},
    {u"TC typ K", RangeClass::Thermocouple},
    {u"TC typ N", RangeClass::Thermocouple},
    {u"TC typ R", RangeClass::Thermocouple},
    {u"TC typ S", RangeClass::Thermocouple},
    {u"TC typ T", RangeClass::Thermocouple},
    {u"Pt100 (3850 ppm/°C)", RangeClass::ResistanceSensor},
    {u"Pt500 (3850 ppm/°C)", RangeClass::ResistanceSensor},
    {u"Pt1000 (3850 ppm/°C)", RangeClass::ResistanceSensor},
    {u"Pt100 (3911 ppm/°C)", RangeClass::ResistanceSensor},
    {u"Pt500 (3911 ppm/°C)", RangeClass::ResistanceSensor},
    {u"Pt1000 (3911 ppm/°C)", RangeClass::ResistanceSensor},
    {u"Ni100 (5000 ppm/°C)", RangeClass::ResistanceSensor},
    {u"Ni1000 (5000 ppm/°C)", RangeClass::ResistanceSensor},
    {u"Ni100 (6180 ppm/°C)", RangeClass::ResistanceSensor},
    {u"Ni1000 (6180 ppm/°C)", RangeClass::ResistanceSensor},
    {u"KTY10-5", RangeClass::ResistanceSensor},
    {u"KTY10-6, KTY10-62", RangeClass::ResistanceSensor},
    {u"KTY10-7", RangeClass::ResistanceSensor},
}};

inline QString RangeText(int code)
{
    return code >= 0 && code < RangeCount ? QString::fromUtf16(Ranges[code].Text) : QString();
}

// The calibrated ranges are the six voltage ranges and the six resistance ranges.
inline constexpr int CalibratedRangeCount = 12;

} // namespace AinLayout

// Resistance ranges (6..11) and resistance sensors (20..32).
constexpr bool IsResistanceType(int code)
{
    return (code >= 6 && code <= 11) || (code >= 20 && code <= 32);
}

// Thermocouple types (12..19).
constexpr bool IsThermocoupleType(int code) { return code >= 12 && code <= 19; }
