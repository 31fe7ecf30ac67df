#pragma once
// The simulated RZ-204 / RZ-408 module: the device side of the module
// protocol. It answers the eight-byte request (bus address, command, sub-code,
// B0..B4) with an answer byte and the reply data bytes, keeps the
// configuration memory, the registers, the counters and the communication
// parameters, and measures its analog inputs from simulated signals through
// its own calibration constants and user scaling, as a module does.
//
// Nothing moves by itself unless the module is live; then AdvanceTime lets
// the signals drift, the digital inputs toggle and running counters count.

#include "rz_protocol.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace sim {

inline constexpr int FirstBlock = 1;
inline constexpr int LastBlock = 31;
inline constexpr int BlockSize = 256;
inline constexpr int InputCount = rz::InputCount;

// Status register bits the module sets itself (byte 0).
inline constexpr std::uint32_t StatusRestarted = 0x20; // "RST"

using Request = rz::RequestBytes;

struct Answer {
    enum Outcome { Ok, Timeout, Refused };
    Outcome outcome = Ok;
    std::uint8_t answer = 0;           // answer byte
    std::vector<std::uint8_t> data;    // reply data bytes D1, D2, ...
};

// What kind of quantity an analog input measures on a range code.
enum class RangeKind { Voltage, Resistance, Thermocouple, ResistanceSensor, Invalid };
struct RangeInfo {
    RangeKind kind = RangeKind::Invalid;
    double fullScale = 0.0; // mV or ohm; 0 for the sensors
    int decimals = 0;       // decimal places of the reported value
};
RangeInfo RangeOf(int rangeCode);

class SimModule {
public:
    SimModule();

    // Factory state: model RZ-408, bus address 1, factory configuration,
    // frozen, no overrides.
    void Reset();

    Answer Handle(const Request& request);

    // Lets time pass for the live values; does nothing while frozen.
    void AdvanceTime(double seconds);

    void SetLive(bool live) { live_ = live; }
    bool Live() const { return live_; }

    // Model 204 or 408. Also puts that model's factory number of measured
    // inputs into block 5 (4 or 8).
    void SetModel(int model);
    int Model() const { return model_; }
    void SetFirmware(const char* fourCharacters);
    std::array<char, 8> ModelText() const;
    std::array<char, 4> Firmware() const { return firmware_; }

    // The address the module answers to now. Setting it also stores it as
    // communication parameter 63.
    void SetBusAddress(int address);
    int BusAddress() const { return busAddress_; }

    // Configuration memory.
    int BlockByte(int block, int address) const; // -1 outside the memory
    void SetBlockByte(int block, int address, int value);
    bool BlockOpen(int block) const { return block != 0 && block == openBlock_; }
    int OpenBlock() const { return openBlock_; }
    void CorruptReadBack(int block, int address);

    // Registers of ReadRegister, as the four reply bytes packed D1 first.
    void SetRegister(int reg, std::uint32_t value);
    std::uint32_t Register(int reg) const;
    // Registers of ReadServiceRegister.
    void SetServiceRegister(int reg, std::uint32_t value);
    std::uint32_t ServiceRegister(int reg) const;
    // Groups of ReadServiceBlock.
    void SetServiceGroup(int group, const std::uint8_t bytes[16]);
    std::array<std::uint8_t, 16> ServiceGroup(int group) const;

    void SetStatusRegister(std::uint32_t value) { status_ = value; }
    std::uint32_t StatusRegister() const { return status_; }

    // Communication parameters 59 protocol, 60 parity, 62 speed code, 63 bus
    // address; -1 for any other number. A new value takes effect at restart.
    void SetCommParam(int parameter, int value);
    int CommParam(int parameter) const;

    int RestartCount() const { return restarts_; }

    // The signal at an analog input, in the unit of the input's current range:
    // mV on a voltage range, ohm on a resistance range, degrees Celsius on a
    // sensor. Setting it drops a value set with SetRegister for that input.
    void SetInputSignal(int input, double value);
    double InputSignal(int input) const;
    // Temperature of the internal thermometer in degrees Celsius.
    void SetInternalTemperature(double celsius) { internalTemperature_ = celsius; }

    // An external voltage source wired to every input (the calibrator through
    // its fixture): while it is on, an input on a voltage range measures its
    // voltage in place of its own signal.
    void SetVoltageSource(bool on, double millivolts);
    bool VoltageSourceOn() const { return sourceOn_; }

private:
    struct Measurement {
        std::uint32_t raw = 0;       // converter count
        std::int32_t corrected = 0;  // count with the calibration offset
        double uncorrected = 0.0;    // V or ohm before the calibration gain
        double calibrated = 0.0;     // V or ohm after it
        double temperature = 0.0;    // degrees Celsius, sensors only
        double value = 0.0;          // in the range's unit
        double user = 0.0;           // (value + Q) * K
        int decimals = 0;
        bool faulty = false;         // beyond the range, or no valid range
        RangeKind kind = RangeKind::Invalid;
    };

    void FactoryConfiguration();
    void Restart();
    Measurement Measure(int input) const;
    double Signal(int input) const; // with the live drift
    std::uint32_t LiveBreaks() const; // thermocouple breaks of the live module
    std::uint32_t ThermometerReadingA() const;
    std::uint32_t ThermometerReadingB() const;
    double InternalTemperatureMeasured() const;

    bool ReadRegister(int reg, std::uint32_t& value) const;
    bool ReadServiceRegister(int reg, std::uint32_t& value) const;
    bool ReadServiceGroup(int group, std::array<std::uint8_t, 16>& bytes) const;
    bool WriteRegister(int reg, const Request& r);
    bool BlockControl(int sub, const Request& r);
    bool ReadConfig(int sub, const Request& r, std::uint32_t& value) const;
    bool WriteConfig(int sub, const Request& r);
    bool Identity(int sub, std::uint32_t& value) const;

    std::uint32_t BlockDWord(int block, int address) const;
    int RangeCodeOf(int input) const;     // the range byte of the input's record in block 5
    std::uint32_t InitialOutputs() const; // the outputs' initial state from block 1

    int model_ = 408;
    std::array<char, 4> firmware_{'1', '.', '0', '8'};
    int busAddress_ = 1;
    bool live_ = false;
    double time_ = 0.0; // seconds of live time

    std::array<std::array<std::uint8_t, BlockSize>, LastBlock + 1> memory_{};
    int openBlock_ = 0;
    std::vector<std::pair<int, int>> corrupted_;

    std::map<int, std::uint32_t> registerOverride_;
    std::map<int, std::uint32_t> serviceOverride_;
    std::map<int, std::array<std::uint8_t, 16>> groupOverride_;

    std::uint32_t digitalInputs_ = 0;
    std::uint32_t digitalOutputs_ = 0;
    std::uint32_t breakFlags_ = 0;
    std::array<std::uint32_t, 2> counters_{};
    std::array<double, 2> counterFraction_{};
    std::uint32_t runBits_ = 0;
    std::uint32_t status_ = 0;
    std::map<int, int> commParams_;
    int restarts_ = 0;

    // Signals per input, one per kind of quantity, so that changing a range
    // back and forth finds the same signal again.
    std::array<double, InputCount> millivolts_{};
    std::array<double, InputCount> ohms_{};
    std::array<double, InputCount> celsius_{};
    double internalTemperature_ = 25.0;
    bool sourceOn_ = false;
    double sourceMillivolts_ = 0.0;
};

// The module's four-byte real: magnitude rounded to the decimals, at most
// 8388607, sign in bit 7 of D3, decimals in D4; packed D1 first.
std::uint32_t PackValue(double value, int decimals);

} // namespace sim
