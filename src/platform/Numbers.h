#pragma once
// Whole numbers as the operator types them and the settings file holds them,
// read by one rule everywhere: blanks around the number, an optional sign,
// then decimal digits, or hexadecimal digits after "$", "0x" or "0X". Only
// ASCII digits count. Nothing when the text is no such number.

#include <QStringView>
#include <cstdint>
#include <optional>

namespace platform {

// Nothing also when the number does not fit in 64 bits.
std::optional<std::int64_t> ParseWholeNumber(QStringView text);

// A decimal number must fit in 32 bits; hexadecimal gives the 32 bits as
// written, so "$FFFFFFFF" is -1, as the Windows settings functions read it.
std::optional<std::int32_t> ParseInt32(QStringView text);

} // namespace platform
