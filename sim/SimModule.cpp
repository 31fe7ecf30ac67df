#include "SimModule.h"

#include "rz_protocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

namespace {

constexpr double Pi = 3.14159265358979323846;

// The converter: a voltage input reads mid-scale at 0 V and this many counts
// more at full scale; a resistance input reads this many counts at full scale.
constexpr std::int64_t MidScale = 0x80000;
constexpr double CountsFullScale = 400000.0;
constexpr std::int64_t MaxCount = 0xFFFFFF;

// Each input has its own small zero and gain error, which the factory
// calibration constants take out.
std::int64_t ZeroError(int input) { return 16 * (input + 1); }
double GainError(int input) { return 1.0 + 0.001 * input; }

// The internal thermometer: reading B is a reference, reading A lies above it
// by the temperature over the factory gain.
constexpr std::uint32_t ThermometerReference = 1000000;
constexpr double ThermometerFactoryGain = 0.01; // degrees per count

// Block numbers and layouts of the configuration memory the module itself uses.
constexpr int DigitalIoBlock = 1;
constexpr int AinSettingsBlock = 5;
constexpr int ThermometerBlock = 6;
constexpr int CalibrationBlock0 = 7;
constexpr int UserScalingBlock = 15;
constexpr int TerminalCompensationBlock = 18;
constexpr int ComparatorBlock = 19;
constexpr int InputCountAddress = 0x80;
constexpr int DoutInitialStateAddress = 0x20;

constexpr int ParamProtocol = 59;
constexpr int ParamParity = 60;
constexpr int ParamSpeed = 62;
constexpr int ParamAddress = 63;

int ParamMaximum(int parameter)
{
    switch (parameter) {
    case ParamProtocol: return 1;
    case ParamParity: return 2;
    case ParamSpeed: return 8;
    case ParamAddress: return 255;
    default: return -1;
    }
}

bool ValidBlock(int block) { return block >= FirstBlock && block <= LastBlock; }

std::uint32_t Bytes(std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4)
{
    return std::uint32_t(d1) | std::uint32_t(d2) << 8 | std::uint32_t(d3) << 16 | std::uint32_t(d4) << 24;
}

std::int64_t Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::min(std::max(v, lo), hi); }

} // namespace

RangeInfo RangeOf(int code)
{
    static const RangeInfo table[] = {
        {RangeKind::Voltage, 35, 4},      {RangeKind::Voltage, 70, 4},      {RangeKind::Voltage, 150, 3},
        {RangeKind::Voltage, 300, 3},     {RangeKind::Voltage, 600, 3},     {RangeKind::Voltage, 1200, 2},
        {RangeKind::Resistance, 120, 3},  {RangeKind::Resistance, 250, 3},  {RangeKind::Resistance, 500, 3},
        {RangeKind::Resistance, 1000, 2}, {RangeKind::Resistance, 2000, 2}, {RangeKind::Resistance, 4000, 2},
    };
    if (code >= 0 && code <= 11)
        return table[code];
    if (code >= 12 && code <= 19)
        return {RangeKind::Thermocouple, 0, 1};
    if (code >= 20 && code <= 32)
        return {RangeKind::ResistanceSensor, 0, 1};
    return {};
}

std::uint32_t PackValue(double value, int decimals)
{
    double scaled = std::fabs(value);
    for (int i = 0; i < decimals; ++i)
        scaled *= 10.0;
    std::uint32_t magnitude = scaled >= 8388607.0 ? 8388607u : static_cast<std::uint32_t>(std::llround(scaled));
    magnitude = std::min<std::uint32_t>(magnitude, 8388607u);
    if (value < 0 && magnitude != 0)
        magnitude |= 0x800000u;
    return magnitude | (std::uint32_t(decimals & 0x7F) << 24);
}

SimModule::SimModule() { Reset(); }

void SimModule::Reset()
{
    model_ = 408;
    firmware_ = {'1', '.', '0', '8'};
    live_ = false;
    time_ = 0.0;
    openBlock_ = 0;
    corrupted_.clear();
    registerOverride_.clear();
    serviceOverride_.clear();
    groupOverride_.clear();
    digitalInputs_ = 0;
    breakFlags_ = 0;
    counters_ = {};
    counterFraction_ = {};
    runBits_ = 0;
    status_ = 0;
    restarts_ = 0;
    commParams_ = {{ParamAddress, 1}, {ParamSpeed, 4}, {ParamParity, 0}, {ParamProtocol, 0}};
    busAddress_ = 1;
    for (int n = 0; n < InputCount; ++n) {
        millivolts_[n] = 4.0 * (n + 1);
        ohms_[n] = 100.0 + 2.0 * n;
        celsius_[n] = 21.0 + 0.5 * n;
    }
    internalTemperature_ = 25.0;
    sourceOn_ = false;
    sourceMillivolts_ = 0.0;
    FactoryConfiguration();
    digitalOutputs_ = memory_[DigitalIoBlock][DoutInitialStateAddress] & 0x0F;
}

void SimModule::FactoryConfiguration()
{
    for (auto& block : memory_)
        block.fill(0);
    auto put32 = [this](int block, int address, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            memory_[block][address + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [this](int block, int address, std::uint32_t v) {
        memory_[block][address] = static_cast<std::uint8_t>(v);
        memory_[block][address + 1] = static_cast<std::uint8_t>(v >> 8);
    };

    // Analog inputs: +/- 600 mV, two-wire, averaging on, single-ended, no lead
    // compensation.
    for (int n = 0; n < InputCount; ++n) {
        const int a = 16 * n;
        memory_[AinSettingsBlock][a + 0] = 4;
        memory_[AinSettingsBlock][a + 2] = 1;
        put32(AinSettingsBlock, a + 12, 10000);
    }
    memory_[AinSettingsBlock][InputCountAddress] = model_ == 204 ? 4 : 8;

    // Internal thermometer: offset 0, gain as made.
    put32(ThermometerBlock, 4, static_cast<std::uint32_t>(ThermometerFactoryGain * 100000000.0));
    put32(ThermometerBlock, 8, 100000000);

    // Calibration constants that take out each input's own zero and gain error.
    for (int n = 0; n < InputCount; ++n) {
        for (int r = 0; r < 12; ++r) {
            const RangeInfo info = RangeOf(r);
            const int a = 16 * r;
            std::int32_t offset = 0;
            double gain = 1.0 / GainError(n);
            std::uint8_t decimals = 0;
            if (info.kind == RangeKind::Voltage) {
                offset = static_cast<std::int32_t>(-ZeroError(n));
                gain = info.fullScale / CountsFullScale * 1000.0 / GainError(n);
                decimals = static_cast<std::uint8_t>(info.decimals);
            }
            put32(CalibrationBlock0 + n, a + 0, static_cast<std::uint32_t>(offset));
            put32(CalibrationBlock0 + n, a + 4, static_cast<std::uint32_t>(std::llround(gain * 1e9 + 1)));
            put32(CalibrationBlock0 + n, a + 8, 1000000000u);
            memory_[CalibrationBlock0 + n][a + 12] = decimals;
        }
    }

    // User scaling Q = 0, K = 1.
    for (int n = 0; n < InputCount; ++n) {
        put32(UserScalingBlock, 16 * n + 4, 10000);
        put32(UserScalingBlock, 16 * n + 8, 10000);
        put32(UserScalingBlock, 16 * n + 12, 10000);
    }

    // Comparators: regulation 21.0..22.0, input 0, 1 s, below the lower limit,
    // blocking 24.0..25.0.
    for (int d = 0; d < 4; ++d) {
        for (int t = 0; t < 4; ++t) {
            const int a = 32 * d + 8 * t;
            put16(ComparatorBlock, a + 0, 210);
            put16(ComparatorBlock, a + 2, 220);
            memory_[ComparatorBlock][a + 5] = 1;
            put16(ComparatorBlock, 128 + a + 0, 240);
            put16(ComparatorBlock, 128 + a + 2, 250);
        }
    }
}

void SimModule::SetModel(int model)
{
    if (model != 204 && model != 408)
        return;
    model_ = model;
    memory_[AinSettingsBlock][InputCountAddress] = model == 204 ? 4 : 8;
}

void SimModule::SetFirmware(const char* text)
{
    firmware_.fill(' ');
    if (text == nullptr)
        return;
    for (int i = 0; i < 4 && text[i] != '\0'; ++i)
        firmware_[i] = text[i];
}

std::array<char, 8> SimModule::ModelText() const
{
    std::array<char, 8> t{};
    std::memcpy(t.data(), model_ == 204 ? "RZ-204  " : "RZ-408  ", 8);
    return t;
}

void SimModule::SetBusAddress(int address)
{
    busAddress_ = address & 0xFF;
    commParams_[ParamAddress] = busAddress_;
}

// ---------------------------------------------------------------------------
// Time

void SimModule::AdvanceTime(double seconds)
{
    if (!live_ || !(seconds > 0))
        return;
    time_ += seconds;
    static constexpr double rates[2] = {10.0, 2.5}; // counts per second
    for (int c = 0; c < 2; ++c) {
        if ((runBits_ >> c & 1) == 0)
            continue;
        counterFraction_[c] += rates[c] * seconds;
        const double whole = std::floor(counterFraction_[c]);
        counterFraction_[c] -= whole;
        counters_[c] += static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole));
    }
    digitalInputs_ = (static_cast<long long>(time_ / 1.5) & 1) | (static_cast<long long>(time_ / 4.0) & 1) << 1;
}

double SimModule::Signal(int input) const
{
    const RangeKind kind = RangeOf(memory_[AinSettingsBlock][16 * input]).kind;
    const double phase = live_ ? time_ : 0.0;
    switch (kind) {
    case RangeKind::Voltage:
        if (sourceOn_)
            return sourceMillivolts_; // a calibrator does not drift
        return millivolts_[input] * (1.0 + 0.02 * std::sin(2 * Pi * phase / (7 + input)));
    case RangeKind::Resistance:
        return ohms_[input] + 0.3 * std::sin(2 * Pi * phase / (11 + input));
    case RangeKind::Thermocouple:
    case RangeKind::ResistanceSensor:
        return celsius_[input] + 0.4 * std::sin(2 * Pi * phase / (13 + input));
    default:
        return 0.0;
    }
}

void SimModule::SetInputSignal(int input, double value)
{
    if (input < 0 || input >= InputCount)
        return;
    switch (RangeOf(memory_[AinSettingsBlock][16 * input]).kind) {
    case RangeKind::Resistance: ohms_[input] = value; break;
    case RangeKind::Thermocouple:
    case RangeKind::ResistanceSensor: celsius_[input] = value; break;
    default: millivolts_[input] = value; break;
    }
    registerOverride_.erase(input);
}

void SimModule::SetVoltageSource(bool on, double millivolts)
{
    sourceOn_ = on;
    sourceMillivolts_ = millivolts;
}

double SimModule::InputSignal(int input) const
{
    if (input < 0 || input >= InputCount)
        return 0.0;
    return Signal(input);
}

// ---------------------------------------------------------------------------
// Measurement

SimModule::Measurement SimModule::Measure(int input) const
{
    Measurement m;
    const RangeInfo info = RangeOf(memory_[AinSettingsBlock][16 * input]);
    m.kind = info.kind;
    m.decimals = info.decimals;
    const bool present = !(model_ == 204 && input >= 4);
    const double signal = present ? Signal(input) : 0.0;

    const int range = memory_[AinSettingsBlock][16 * input];
    std::int32_t offset = 0;
    double gain = 1.0;
    if (range >= 0 && range <= 11) {
        const int block = CalibrationBlock0 + input;
        offset = static_cast<std::int32_t>(BlockDWord(block, 16 * range));
        const std::uint32_t numerator = BlockDWord(block, 16 * range + 4);
        std::int32_t denominator = static_cast<std::int32_t>(BlockDWord(block, 16 * range + 8));
        if (denominator == 0)
            denominator = 1;
        gain = static_cast<double>(numerator) / static_cast<double>(denominator);
    }

    switch (info.kind) {
    case RangeKind::Voltage: {
        const double ideal = signal / info.fullScale * CountsFullScale * GainError(input);
        const std::int64_t raw = Clamp(MidScale + ZeroError(input) + std::llround(ideal), 0, MaxCount);
        m.raw = static_cast<std::uint32_t>(raw);
        m.corrected = static_cast<std::int32_t>(raw + offset);
        m.value = static_cast<double>(m.corrected - MidScale) * gain / 1000.0; // mV
        m.uncorrected = static_cast<double>(raw - MidScale) * info.fullScale / CountsFullScale / 1000.0;
        m.calibrated = m.value / 1000.0; // V
        m.faulty = std::fabs(signal) > info.fullScale;
        break;
    }
    case RangeKind::Resistance: {
        const double ideal = signal / info.fullScale * CountsFullScale * GainError(input);
        const std::int64_t raw = Clamp(std::llround(ideal), 0, MaxCount);
        m.raw = static_cast<std::uint32_t>(raw);
        m.corrected = static_cast<std::int32_t>(raw + offset);
        m.value = static_cast<double>(m.corrected) * info.fullScale / CountsFullScale * gain; // ohm
        m.uncorrected = static_cast<double>(raw) * info.fullScale / CountsFullScale;
        m.calibrated = m.value;
        m.faulty = signal < 0 || signal > info.fullScale;
        break;
    }
    case RangeKind::Thermocouple:
    case RangeKind::ResistanceSensor:
        m.raw = static_cast<std::uint32_t>(Clamp(MidScale + std::llround(signal * 100.0), 0, MaxCount));
        m.corrected = static_cast<std::int32_t>(m.raw);
        m.value = signal;
        m.temperature = signal;
        break;
    case RangeKind::Invalid:
        m.raw = static_cast<std::uint32_t>(MidScale);
        m.corrected = static_cast<std::int32_t>(MidScale);
        m.faulty = true;
        break;
    }

    auto ratio = [this](int address) {
        const std::int32_t numerator = static_cast<std::int32_t>(BlockDWord(UserScalingBlock, address));
        std::uint32_t denominator = BlockDWord(UserScalingBlock, address + 4);
        if (denominator == 0)
            denominator = 1;
        return static_cast<double>(numerator) / static_cast<double>(denominator);
    };
    const double q = ratio(16 * input);
    const double k = ratio(16 * input + 8);
    m.user = (m.value + q) * k;
    return m;
}

// Live, a thermocouple circuit opens now and then, so that a live window shows
// the break: every input set to a thermocouple range is broken for the last
// three seconds of every ten.
std::uint32_t SimModule::LiveBreaks() const
{
    if (!live_ || std::fmod(time_, 10.0) < 7.0)
        return 0;
    std::uint32_t flags = 0;
    const int present = model_ == 204 ? 4 : InputCount;
    for (int n = 0; n < present; ++n)
        if (RangeOf(memory_[AinSettingsBlock][16 * n]).kind == RangeKind::Thermocouple)
            flags |= 1u << n;
    return flags;
}

std::uint32_t SimModule::ThermometerReadingB() const { return ThermometerReference; }

std::uint32_t SimModule::ThermometerReadingA() const
{
    const double t = internalTemperature_ + (live_ ? 0.3 * std::sin(2 * Pi * time_ / 60.0) : 0.0);
    const std::int64_t a = ThermometerReference + std::llround(t / ThermometerFactoryGain);
    return static_cast<std::uint32_t>(Clamp(a, 0, MaxCount));
}

double SimModule::InternalTemperatureMeasured() const
{
    const std::int32_t offset = static_cast<std::int32_t>(BlockDWord(ThermometerBlock, 0));
    const std::int32_t numerator = static_cast<std::int32_t>(BlockDWord(ThermometerBlock, 4));
    std::int32_t denominator = static_cast<std::int32_t>(BlockDWord(ThermometerBlock, 8));
    if (denominator == 0)
        denominator = 1;
    const double counts = static_cast<double>(static_cast<std::int64_t>(ThermometerReadingA()) -
                                              static_cast<std::int64_t>(ThermometerReadingB()) + offset);
    return counts * numerator / denominator;
}

// ---------------------------------------------------------------------------
// Configuration memory

std::uint32_t SimModule::BlockDWord(int block, int address) const
{
    const auto& b = memory_[block];
    return Bytes(b[address], b[address + 1], b[address + 2], b[address + 3]);
}

int SimModule::BlockByte(int block, int address) const
{
    if (!ValidBlock(block) || address < 0 || address >= BlockSize)
        return -1;
    return memory_[block][address];
}

void SimModule::SetBlockByte(int block, int address, int value)
{
    if (!ValidBlock(block) || address < 0 || address >= BlockSize)
        return;
    memory_[block][address] = static_cast<std::uint8_t>(value);
}

void SimModule::CorruptReadBack(int block, int address)
{
    if (ValidBlock(block) && address >= 0 && address < BlockSize)
        corrupted_.emplace_back(block, address);
}

// ---------------------------------------------------------------------------
// Registers

bool SimModule::ReadRegister(int reg, std::uint32_t& value) const
{
    if (auto it = registerOverride_.find(reg); it != registerOverride_.end()) {
        value = it->second;
        return true;
    }
    if (reg >= 0x00 && reg <= 0x07) {
        const Measurement m = Measure(reg);
        value = PackValue(m.user, m.decimals);
        return true;
    }
    switch (reg) {
    case 0x40: value = digitalInputs_; return true;
    case 0x41: value = digitalOutputs_; return true;
    case 0x4E: value = breakFlags_ | LiveBreaks(); return true;
    case 0x50: value = counters_[0]; return true;
    case 0x51: value = counters_[1]; return true;
    case 0x70: value = runBits_; return true;
    default: return false;
    }
}

void SimModule::SetRegister(int reg, std::uint32_t value)
{
    switch (reg) {
    case 0x40: digitalInputs_ = value; return;
    case 0x41: digitalOutputs_ = value; return;
    case 0x4E: breakFlags_ = value; return;
    case 0x50: counters_[0] = value; counterFraction_[0] = 0; return;
    case 0x51: counters_[1] = value; counterFraction_[1] = 0; return;
    case 0x70: runBits_ = value; return;
    default: registerOverride_[reg & 0xFF] = value; return;
    }
}

std::uint32_t SimModule::Register(int reg) const
{
    std::uint32_t v = 0;
    return ReadRegister(reg, v) ? v : 0;
}

bool SimModule::WriteRegister(int reg, const Request& r)
{
    const std::uint8_t b0 = r[3], b1 = r[4], b2 = r[5], b3 = r[6], b4 = r[7];
    switch (reg) {
    case 0x40:
        digitalOutputs_ = b1 & 0x0F;
        return true;
    case 0x50:
    case 0x51:
        counters_[reg - 0x50] = Bytes(b1, b2, b3, b4);
        counterFraction_[reg - 0x50] = 0;
        return true;
    case 0x70:
        runBits_ = b1 & 0x03;
        return true;
    case 0x71:
        for (int c = 0; c < 2; ++c) {
            if (b1 >> c & 1) {
                counters_[c] = 0;
                counterFraction_[c] = 0;
            }
        }
        return true;
    case 0xFF: {
        const std::array<std::uint8_t, 5> pattern{b0, b1, b2, b3, b4};
        if (pattern != rz::RestartPattern)
            return false;
        Restart();
        return true;
    }
    default:
        return false;
    }
}

void SimModule::Restart()
{
    ++restarts_;
    busAddress_ = commParams_[ParamAddress];
    digitalOutputs_ = memory_[DigitalIoBlock][DoutInitialStateAddress] & 0x0F;
    counters_ = {};
    counterFraction_ = {};
    runBits_ = 0;
    openBlock_ = 0;
    status_ = StatusRestarted;
}

bool SimModule::ReadServiceRegister(int reg, std::uint32_t& value) const
{
    if (auto it = serviceOverride_.find(reg); it != serviceOverride_.end()) {
        value = it->second;
        return true;
    }
    if (reg == 0x5B || reg == 0x5C) {
        value = 0;
        for (int n = 0; n < InputCount; ++n)
            if (Measure(n).faulty)
                value |= 1u << n;
        return true;
    }
    if (reg == 0x6D) {
        value = ThermometerReadingA();
        return true;
    }
    if (reg == 0x70) {
        value = ThermometerReadingB();
        return true;
    }
    if (reg >= 0x82 && reg < 0x82 + InputCount) {
        value = Measure(reg - 0x82).raw;
        return true;
    }
    if (reg >= 0x8C && reg < 0x8C + InputCount) {
        const Measurement m = Measure(reg - 0x8C);
        value = PackValue(m.value, m.decimals);
        return true;
    }
    if (reg >= 0xAA && reg < 0xAA + InputCount) {
        const Measurement m = Measure(reg - 0xAA);
        value = m.kind == RangeKind::Voltage ? PackValue(m.calibrated, m.decimals + 3) : PackValue(0.0, 6);
        return true;
    }
    return false;
}

void SimModule::SetServiceRegister(int reg, std::uint32_t value) { serviceOverride_[reg & 0xFF] = value; }

std::uint32_t SimModule::ServiceRegister(int reg) const
{
    std::uint32_t v = 0;
    return ReadServiceRegister(reg, v) ? v : 0;
}

bool SimModule::ReadServiceGroup(int group, std::array<std::uint8_t, 16>& bytes) const
{
    if (auto it = groupOverride_.find(group); it != groupOverride_.end()) {
        bytes = it->second;
        return true;
    }
    constexpr std::uint32_t Mid = static_cast<std::uint32_t>(MidScale);
    std::array<std::uint32_t, 4> v{};
    auto perInput = [&](int first, auto value) {
        for (int k = 0; k < 4; ++k)
            v[k] = value(Measure(first + k));
    };
    switch (group) {
    case 2: v = {Mid + 2, Mid + 4, Mid + 7, Mid + 15}; break;    // ground at 1x..8x
    case 3: v = {Mid + 29, Mid + 60, Mid + 118, 400123}; break; // 16x..64x, reference
    case 4: {
        const std::uint32_t count = ThermometerReadingA() - ThermometerReadingB();
        v = {count, PackValue(InternalTemperatureMeasured(), 2), 0, 0};
        break;
    }
    case 5:
    case 6: perInput(4 * (group - 5), [](const Measurement& m) { return m.raw; }); break;
    case 7:
    case 8:
        perInput(4 * (group - 7), [](const Measurement& m) { return static_cast<std::uint32_t>(m.corrected); });
        break;
    case 9:
    case 10:
    case 11:
    case 12: {
        const bool calibrated = group >= 11;
        perInput(4 * ((group - 9) % 2), [calibrated](const Measurement& m) {
            const double x = calibrated ? m.calibrated : m.uncorrected;
            return PackValue(x, m.kind == RangeKind::Voltage ? m.decimals + 3 : m.decimals);
        });
        break;
    }
    case 13:
    case 14: perInput(4 * (group - 13), [](const Measurement& m) { return PackValue(m.temperature, 1); }); break;
    case 15:
    case 16: perInput(4 * (group - 15), [](const Measurement& m) { return PackValue(m.value, m.decimals); }); break;
    case 17:
    case 18: perInput(4 * (group - 17), [](const Measurement& m) { return PackValue(m.user, m.decimals); }); break;
    case 20:
    case 21: {
        const double internal = InternalTemperatureMeasured();
        for (int k = 0; k < 4; ++k) {
            const int n = 4 * (group - 20) + k;
            const std::int32_t tenths = static_cast<std::int32_t>(BlockDWord(TerminalCompensationBlock, 4 * n));
            v[k] = PackValue(internal + tenths / 10.0, 2);
        }
        break;
    }
    default:
        return false;
    }
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            bytes[4 * k + i] = static_cast<std::uint8_t>(v[k] >> (8 * i));
    return true;
}

void SimModule::SetServiceGroup(int group, const std::uint8_t bytes[16])
{
    std::array<std::uint8_t, 16> b{};
    std::memcpy(b.data(), bytes, 16);
    groupOverride_[group & 0xFF] = b;
}

std::array<std::uint8_t, 16> SimModule::ServiceGroup(int group) const
{
    std::array<std::uint8_t, 16> b{};
    ReadServiceGroup(group, b);
    return b;
}

// ---------------------------------------------------------------------------
// Communication parameters

void SimModule::SetCommParam(int parameter, int value)
{
    if (ParamMaximum(parameter) >= 0)
        commParams_[parameter] = value & 0xFF;
}

int SimModule::CommParam(int parameter) const
{
    auto it = commParams_.find(parameter);
    return it == commParams_.end() ? -1 : it->second;
}

// ---------------------------------------------------------------------------
// Requests

bool SimModule::BlockControl(int sub, const Request& r)
{
    const int block = r[4] | r[5] << 8;
    switch (sub) {
    case 0: // clear the status register
        status_ = 0;
        return true;
    case 24: // begin block write; a block still open from an unfinished write is dropped
        if (!ValidBlock(block))
            return false;
        openBlock_ = block;
        return true;
    case 22: // end block write; ending a block that is not open is harmless
        if (!ValidBlock(block))
            return false;
        if (openBlock_ == block)
            openBlock_ = 0;
        return true;
    default:
        return false;
    }
}

bool SimModule::ReadConfig(int sub, const Request& r, std::uint32_t& value) const
{
    if (sub == 22) {
        const int address = r[4] | r[5] << 8;
        const int block = r[6] | r[7] << 8;
        if (!ValidBlock(block) || address > BlockSize - 4)
            return false;
        std::array<std::uint8_t, 4> b{};
        for (int i = 0; i < 4; ++i) {
            b[i] = memory_[block][address + i];
            for (const auto& [cb, ca] : corrupted_)
                if (cb == block && ca == address + i)
                    b[i] = static_cast<std::uint8_t>(~b[i]);
        }
        value = Bytes(b[0], b[1], b[2], b[3]);
        return true;
    }
    if (sub == 0) {
        const int p = r[4];
        if (r[5] != p || ParamMaximum(p) < 0)
            return false;
        const auto v = static_cast<std::uint8_t>(CommParam(p));
        value = Bytes(static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p), v, v);
        return true;
    }
    return false;
}

bool SimModule::WriteConfig(int sub, const Request& r)
{
    if (sub == 20) {
        const int address = r[4] | r[5] << 8;
        if (openBlock_ == 0 || address > BlockSize - 2)
            return false;
        memory_[openBlock_][address] = r[6];
        memory_[openBlock_][address + 1] = r[7];
        return true;
    }
    if (sub == 0) {
        const int p = r[4];
        const int v = r[6];
        if (r[5] != p || r[7] != v || ParamMaximum(p) < 0 || v > ParamMaximum(p))
            return false;
        commParams_[p] = v;
        return true;
    }
    return false;
}

bool SimModule::Identity(int sub, std::uint32_t& value) const
{
    const auto model = ModelText();
    const char* chars = nullptr;
    switch (sub) {
    case 0: chars = model.data(); break;
    case 1: chars = model.data() + 4; break;
    case 2: chars = firmware_.data(); break;
    default: return false;
    }
    value = Bytes(static_cast<std::uint8_t>(chars[0]), static_cast<std::uint8_t>(chars[1]),
                  static_cast<std::uint8_t>(chars[2]), static_cast<std::uint8_t>(chars[3]));
    return true;
}

Answer SimModule::Handle(const Request& r)
{
    Answer a;
    if (r[0] != busAddress_) {
        a.outcome = Answer::Timeout;
        return a;
    }
    const int command = r[1];
    const int sub = r[2];
    std::uint32_t value = 0;
    bool ok = false;
    if (command == 202) {
        std::array<std::uint8_t, 16> bytes{};
        ok = ReadServiceGroup(sub, bytes);
        if (ok)
            a.data.assign(bytes.begin(), bytes.end());
    } else {
        switch (command) {
        case 0: ok = ReadRegister(sub, value); break;
        case 1: ok = WriteRegister(sub, r); break;
        case 2: ok = ReadServiceRegister(sub, value); break;
        case 100: ok = sub == 0; value = status_; break;
        case 101: ok = BlockControl(sub, r); break;
        case 102: ok = ReadConfig(sub, r, value); break;
        case 103: ok = WriteConfig(sub, r); break;
        case 200: ok = Identity(sub, value); break;
        default: ok = false; break;
        }
        if (ok)
            a.data = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    }
    if (!ok) {
        a.outcome = Answer::Refused;
        a.data.clear();
        return a;
    }
    a.answer = static_cast<std::uint8_t>(command); // the module acknowledges with the command
    return a;
}

} // namespace sim
