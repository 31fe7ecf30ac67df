#pragma once
// The simulated M-141 calibrator: the instrument's side of its command lines.
// It takes the bytes the program sends, one command line per line feed, and
// gives back the bytes it answers. It knows what the program sends: "*RST",
// "*IDN?" (24 characters and a line feed), "FUNC DC;:VOLT x" (x in volts with
// a "."), "OUTP ON" and "OUTP OFF"; commands within a line are separated by
// ";", letter case does not matter, and anything else is counted as an error
// and otherwise ignored.
//
// Whoever uses it hears of every change of the output through the listener,
// so that the simulated module can measure the voltage while the output is on.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace simcal {

class SimCalibrator {
public:
    // Exactly 24 characters.
    static constexpr std::string_view DefaultIdentification = "SIM M-141 CALIBRATOR 1.0";

    // Output on or off, and the voltage in volts it is set to.
    using OutputListener = std::function<void(bool on, double volts)>;

    // The bytes that arrived; what the instrument answers to the lines they complete.
    std::string Receive(std::string_view bytes);

    bool OutputOn() const { return outputOn_; }
    double Volts() const { return volts_; }
    // Every complete line received, without its line feed, in order.
    const std::vector<std::string>& Lines() const { return lines_; }
    int Errors() const { return errors_; }

    void SetOutputListener(OutputListener listener) { listener_ = std::move(listener); }
    // What "*IDN?" answers: the text and the terminator after it.
    void SetIdentificationReply(std::string text, std::string terminator = "\n");

private:
    std::string Execute(const std::string& line);
    bool Command(std::string command, std::string& reply);
    void SetOutput(bool on, double volts);

    std::string pending_;
    std::vector<std::string> lines_;
    bool outputOn_ = false;
    double volts_ = 0.0;
    int errors_ = 0;
    std::string identification_ = std::string(DefaultIdentification);
    std::string terminator_ = "\n";
    OutputListener listener_;
};

} // namespace simcal
