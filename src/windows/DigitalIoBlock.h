#pragma once
// The bytes of configuration block 1 that the digital input and output
// settings dialogs read and write. The three dialogs share the block at byte
// level: a word one of them writes may hold a byte that another owns or that
// none owns, so each reads that byte inside the open block and writes it back
// as read.

#include <cstdint>

namespace DigitalIo {
inline constexpr std::uint16_t InitialState = 0x20; // DOUT initial states; 0x21 beside it
inline constexpr std::uint16_t DinNegation = 0x21;  // DIN negation; 0x22 beside it
inline constexpr std::uint16_t DoutNegation = 0x22; // DOUT negation; 0x23 (owned by none) beside it
inline constexpr std::uint16_t ValidityTime = 0x34; // seconds, 0 = off; 0x35 (owned by none) beside it
inline constexpr std::uint16_t Modes01 = 0x40;      // modes of DOUT0, DOUT1
inline constexpr std::uint16_t Modes23 = 0x42;      // modes of DOUT2, DOUT3
} // namespace DigitalIo
