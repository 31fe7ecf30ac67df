#pragma once
// What the range calibration writes into the module's configuration memory:
// the range set-up of all eight analog inputs (block 5) and the calibration
// constants of one range of one input (blocks 7..14). Both read back what
// they wrote and give a result code; they show nothing, make no pause after
// ending a block write, and leave ConfigImage alone.

#include "core/Dekl.h"

#include <QString>
#include <cstdint>

// Calibration blocks: block 7 + n holds the constants of input n, the record
// of range r (0..11) in the 16 bytes from 16 * r. Little-endian.
namespace CalibrationLayout = rz::CalibrationLayout;

struct CalibrationConstants {
    std::int32_t Offset = 0;
    std::uint32_t GainNumerator = 1;
    std::int32_t GainDenominator = 1;
    std::uint8_t DecimalsCode = 0;
    bool operator==(const CalibrationConstants&) const = default;
};

// What the resistance procedure writes before it measures: the module then
// measures the range uncorrected.
inline constexpr CalibrationConstants NeutralConstants{0, 1, 1, 0};

// Result codes; 1..99 are the status of the exchange that failed.
namespace CalibrationResult {
inline constexpr std::uint8_t Ok = 0;
inline constexpr std::uint8_t NoData = 100;          // no TData
inline constexpr std::uint8_t LinkNotReady = 101;
inline constexpr std::uint8_t ReadBackDiffers = 102;
inline constexpr std::uint8_t NoSuchInputOrRange = 103; // nothing is sent
} // namespace CalibrationResult

// Every input on Range with Connection and Averaging, single-ended, and 8
// measured inputs; the lead compensation stays. Verified: range, connection
// and averaging of every input, and the input count.
std::uint8_t NastavRozsah(const TData* data, std::uint8_t Range, std::uint8_t Connection, std::uint8_t Averaging);

// The constants of Range (0..11) of Input (0..7) into block 7 + Input, then the
// end of block write for all eight calibration blocks, then the four fields
// read back. An input or range outside those is refused before anything is
// sent: its record would lie in another block or outside the calibration records.
std::uint8_t ZapisKonstanty(const TData* data, std::uint8_t Input, std::uint8_t Range, std::int32_t Offset,
                            std::uint32_t GainNumerator, std::int32_t GainDenominator, std::uint8_t DecimalsCode);

// The status text of a result code other than 0; 1..99 take the text of the
// driver of data's interface type.
QString CalibrationResultText(const TData* data, std::uint8_t code);
