#pragma once
// How the stand-alone simulated calibrator tells the simulated module in
// another process what its output does: a small text file, "1 0.030" (output
// on, 0.030 V) or "0 0" (off), rewritten whole at every change. Both sides
// take its path from the environment variable RZ_SIMCAL_STATE.

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace simcal {

inline constexpr const char* SourceStateVariable = "RZ_SIMCAL_STATE";

inline std::string FormatSourceState(bool on, double volts)
{
    char number[64];
    const auto result = std::to_chars(number, number + sizeof number, volts);
    return std::string(on ? "1 " : "0 ") + std::string(number, result.ptr) + "\n";
}

// False when the text is no such state.
inline bool ParseSourceState(std::string_view text, bool& on, double& volts)
{
    if (text.size() < 3 || (text[0] != '0' && text[0] != '1') || text[1] != ' ')
        return false;
    const bool isOn = text[0] == '1';
    text.remove_prefix(2);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    double v = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    on = isOn;
    volts = v;
    return true;
}

} // namespace simcal
