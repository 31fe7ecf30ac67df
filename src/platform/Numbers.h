#pragma once
// Whole numbers as the operator types them and the settings file holds them,
// read by one rule everywhere: leading blanks, an optional sign, then decimal
// digits, or hexadecimal digits after "$", "0x" or "0X", and nothing after the
// digits, not even a blank ("5 " is no whole number). Only ASCII digits count.
// Nothing when the text is no such number.

#include <QStringView>
#include <cstdint>
#include <optional>

namespace platform {

// A signed 64-bit number. Decimal must lie within the 64-bit range;
// hexadecimal gives the 64 bits as written, so "$FFFFFFFFFFFFFFFF" is -1 and
// "-$1" is -1 too. Nothing beyond 64 bits.
std::optional<std::int64_t> ParseWholeNumber(QStringView text);

// A signed 32-bit number. Decimal must lie within the 32-bit range;
// hexadecimal gives the 32 bits as written, so "$FFFFFFFF" is -1, as the
// Windows settings functions read it. Nothing beyond 32 bits.
std::optional<std::int32_t> ParseInt32(QStringView text);

} // namespace platform
