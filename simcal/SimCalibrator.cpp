/*
 * Turns the bytes the program sends into the instrument's answers. Receive keeps bytes until a
 * line feed arrives, strips a trailing CR, records the line and passes it to Execute. Execute
 * splits the line at ";" and hands each command to Command. Command trims the command, drops one
 * leading ":" and compares it in upper case; it either appends to the reply, changes the output
 * through SetOutput, or returns false so that Execute counts an error. Bytes after the last line
 * feed stay in pending_ for the next call.
 */
#include "SimCalibrator.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

namespace simcal {
namespace {

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// A voltage in volts, "." as the decimal separator, nothing after the number.
bool ParseVolts(const std::string& text, double& volts)
{
    const std::string t = Trim(text);
    if (t.empty())
        return false;
    // from_chars: the "." whatever the process's locale.
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // from_chars accepts no leading "+", so one is skipped here: "+0.030" reads as 0.030, while
    // "++1" still fails.
    if (*first == '+')
        ++first;
    double v = 0.0;
    const auto [end, error] = std::from_chars(first, last, v);
    // end != last refuses any text after the number, e.g. "0.030V"; trailing blanks are already
    // gone through Trim.
    if (error != std::errc() || end != last)
        return false;
    volts = v;
    return true;
}

} // namespace

void SimCalibrator::SetIdentificationReply(std::string text, std::string terminator)
{
    identification_ = std::move(text);
    terminator_ = std::move(terminator);
}

std::string SimCalibrator::Receive(std::string_view bytes)
{
    pending_.append(bytes);
    std::string reply;
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
        std::string line = pending_.substr(0, end);
        // Erasing end + 1 characters removes the line feed along with the line.
        pending_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(line);
        reply += Execute(line);
    }
    return reply;
}

std::string SimCalibrator::Execute(const std::string& line)
{
    std::string reply;
    std::size_t from = 0;
    // The <= lets an empty line or a trailing ";" yield one empty command, which Command refuses
    // and counts as an error: "FUNC DC;" gives "FUNC DC" and then "".
    while (from <= line.size()) {
        const auto semicolon = line.find(';', from);
        const std::string command = line.substr(from, semicolon == std::string::npos ? std::string::npos
                                                                                       : semicolon - from);
        if (!Command(command, reply))
            ++errors_;
        if (semicolon == std::string::npos)
            break;
        from = semicolon + 1;
    }
    return reply;
}

bool SimCalibrator::Command(std::string command, std::string& reply)
{
    command = Trim(command);
    if (!command.empty() && command.front() == ':')
        command.erase(0, 1);
    const std::string upper = Upper(command);
    if (upper == "*RST") {
        SetOutput(false, 0.0);
        return true;
    }
    if (upper == "*IDN?") {
        reply += identification_ + terminator_;
        return true;
    }
    if (upper == "FUNC DC")
        return true;
    if (upper == "OUTP ON") {
        SetOutput(true, volts_);
        return true;
    }
    if (upper == "OUTP OFF") {
        SetOutput(false, volts_);
        return true;
    }
    if (upper.rfind("VOLT ", 0) == 0) {
        double volts = 0.0;
        // The number is cut from the unconverted command; position 5 holds in both strings because
        // Upper changes each character in place and keeps the length.
        if (!ParseVolts(command.substr(5), volts))
            return false;
        // Only the voltage changes; the output stays on or off as it was.
        SetOutput(outputOn_, volts);
        return true;
    }
    return false;
}

void SimCalibrator::SetOutput(bool on, double volts)
{
    // The listener hears only real changes: "VOLT 0.5" sent twice notifies once, and "*RST" while
    // already off at 0 V notifies nothing.
    const bool changed = on != outputOn_ || volts != volts_;
    outputOn_ = on;
    volts_ = volts;
    if (changed && listener_)
        listener_(outputOn_, volts_);
}

} // namespace simcal
