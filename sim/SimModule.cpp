/*
 * Simulates the module that requests reach: configuration memory blocks, registers, service
 * registers and groups, and communication parameters. Handle takes one request, times it out when
 * the bus address differs, and otherwise dispatches by command, packing a result into four data
 * bytes (sixteen for a service group) with the command as answer. Every measured value comes from
 * Measure, which runs an input's signal through a converter with per-input errors, then the
 * calibration constants and user scaling in memory, so values follow whatever FactoryConfiguration
 * or a write left there. Test overrides win over computed values, and time moves only through
 * AdvanceTime while live.
 */
#include "SimModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

namespace {

constexpr double Pi = 3.14159265358979323846;

// The converter: a voltage input reads mid-scale at 0 V and this many counts
// more at full scale; a resistance input reads this many counts at full scale.
constexpr std::int64_t MidScale = 0x80000;
// A voltage input at full scale reads MidScale + 400000, and at minus full scale MidScale -
// 400000; a resistance input reads 400000 at full scale.
constexpr double CountsFullScale = 400000.0;
// Raw counts are clamped to 0..0xFFFFFF, a 24-bit count.
constexpr std::int64_t MaxCount = 0xFFFFFF;

// Each input has its own small zero and gain error, which the factory
// calibration constants take out.
std::int64_t ZeroError(int input) { return 16 * (input + 1); }
// Input n reads its signal 0.1 per cent per input too high, e.g. 1.003 for input 3, and 16 × (n +
// 1) counts above zero.
double GainError(int input) { return 1.0 + 0.001 * input; }

// The internal thermometer: reading B is a reference, reading A lies above it
// by the temperature over the factory gain.
constexpr std::uint32_t ThermometerReference = 1000000;
// At 0.01 degrees per count, 25.0 °C puts reading A 2500 counts above the reference of 1000000.
constexpr double ThermometerFactoryGain = 0.01; // degrees per count

// The largest value of each communication parameter; -1 for no parameter.
int ParamMaximum(int parameter)
{
    // Parameters with a case are the only ones that SetCommParam, ReadConfig and WriteConfig
    // accept.
    switch (parameter) {
    case rz::CommParam::Protocol: return 1;
    case rz::CommParam::Parity: return 2;
    case rz::CommParam::SpeedCode: return 8;
    case rz::CommParam::BusAddress: return 255;
    default: return -1;
    }
}

bool ValidBlock(int block) { return block >= FirstBlock && block <= LastBlock; }

// The input or counter that reg names among count registers from first, or -1.
int IndexFrom(int reg, int first, int count) { return reg >= first && reg < first + count ? reg - first : -1; }

std::int64_t Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::min(std::max(v, lo), hi); }

} // namespace

// Codes 0..5 are voltage ranges with full scale in mV and 6..11 resistance ranges in ohm, each
// with its own decimals; codes 12..19 are thermocouples and 20..32 resistance sensors, both with
// no full scale and one decimal. Any other code gives a value-initialised RangeInfo.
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

// Packs sign and magnitude: the value times 10^decimals, rounded, in bits 0..22, bit 23 for a
// negative sign, and decimals in bits 24..30. Example: -1.2345 with 4 decimals gives 12345 =
// 0x3039, then 0x803039, then 0x04803039.
std::uint32_t PackValue(double value, int decimals)
{
    double scaled = std::fabs(value);
    for (int i = 0; i < decimals; ++i)
        scaled *= 10.0;
    // Magnitudes of 8388607 and above, too big for 23 bits, saturate before any rounding converts
    // them.
    std::uint32_t magnitude = scaled >= 8388607.0 ? 8388607u : static_cast<std::uint32_t>(std::llround(scaled));
    magnitude = std::min<std::uint32_t>(magnitude, 8388607u);
    // A negative value that rounds to 0 gets no sign bit, so -0.00001 with 4 decimals packs as
    // plain zero.
    if (value < 0 && magnitude != 0)
        magnitude |= 0x800000u;
    return magnitude | (std::uint32_t(decimals & 0x7F) << 24);
}

// A new module starts in the same state that Reset gives.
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
    commParams_ = {{rz::CommParam::BusAddress, 1},
                   {rz::CommParam::SpeedCode, 4},
                   {rz::CommParam::Parity, 0},
                   {rz::CommParam::Protocol, 0}};
    busAddress_ = 1;
    // Default signals: input 2 has 12 mV, 104 ohm and 22.0 °C; which one it measures depends on
    // its range.
    for (int n = 0; n < InputCount; ++n) {
        millivolts_[n] = 4.0 * (n + 1);
        ohms_[n] = 100.0 + 2.0 * n;
        celsius_[n] = 21.0 + 0.5 * n;
    }
    internalTemperature_ = 25.0;
    sourceOn_ = false;
    sourceMillivolts_ = 0.0;
    // FactoryConfiguration must follow model_ = 408, because it writes the input count from
    // model_. InitialOutputs must follow it, because it reads the initial output state from the
    // freshly filled memory.
    FactoryConfiguration();
    digitalOutputs_ = InitialOutputs();
}

void SimModule::FactoryConfiguration()
{
    for (auto& block : memory_)
        block.fill(0);
    // Stores byte i of v at address + i: four bytes for put32, and low byte first for put16.
    auto put32 = [this](int block, int address, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            memory_[block][address + i] = rz::ByteOf(v, i);
    };
    auto put16 = [this](int block, int address, std::uint16_t v) {
        memory_[block][address] = rz::LowByte(v);
        memory_[block][address + 1] = rz::HighByte(v);
    };

    // Analog inputs: +/- 600 mV, two-wire, averaging on, single-ended, no lead
    // compensation.
    namespace Ain = rz::AinLayout;
    for (int n = 0; n < InputCount; ++n) {
        const int a = Ain::RecordAddress(n);
        // Range code 4 is the +/- 600 mV voltage range of RangeOf.
        memory_[rz::AinSettingsBlock][a + Ain::InputRange] = 4;
        memory_[rz::AinSettingsBlock][a + Ain::Averaging] = 1;
        put32(rz::AinSettingsBlock, a + Ain::LeadDenominator, 10000);
    }
    // The input count byte follows the model: 4 for an RZ-204, 8 otherwise.
    memory_[rz::AinSettingsBlock][Ain::InputCountAddress] = model_ == 204 ? 4 : 8;

    // Internal thermometer: offset 0, gain as made.
    put32(rz::ThermometerBlock, rz::ThermometerLayout::GainNumerator,
          static_cast<std::uint32_t>(ThermometerFactoryGain * 100000000.0));
    // Gain 1000000 / 100000000 equals ThermometerFactoryGain, so with offset 0
    // InternalTemperatureMeasured returns the temperature set: 2500 counts × 0.01 = 25.0.
    put32(rz::ThermometerBlock, rz::ThermometerLayout::GainDenominator, 100000000);

    // Calibration constants that take out each input's own zero and gain error.
    namespace Cal = rz::CalibrationLayout;
    // Each input has its own calibration block holding one record per calibrated range.
    for (int n = 0; n < InputCount; ++n) {
        const int block = Cal::Block(n);
        for (int r = 0; r < Cal::RangeCount; ++r) {
            const RangeInfo info = RangeOf(r);
            const int a = Cal::RecordAddress(r);
            std::int32_t offset = 0;
            // Non-voltage records keep offset 0 and decimals 0, with a gain that only cancels the
            // gain error, 1 / 1.001 for input 1.
            double gain = 1.0 / GainError(n);
            std::uint8_t decimals = 0;
            // A voltage record undoes the converter. Offset -16 × (n + 1) cancels the zero error,
            // and gain fullScale / 400000 × 1000 / GainError turns counts above mid-scale into
            // microvolts, which Measure divides by 1000. Example: input 0 on 600 mV has gain 1.5,
            // so 4 mV gives 2667 counts and about 4.0005 mV.
            if (info.kind == RangeKind::Voltage) {
                offset = static_cast<std::int32_t>(-ZeroError(n));
                gain = info.fullScale / CountsFullScale * 1000.0 / GainError(n);
                decimals = static_cast<std::uint8_t>(info.decimals);
            }
            put32(block, a + Cal::Offset, static_cast<std::uint32_t>(offset));
            // The gain is stored as a ratio over 1000000000, one part in 10^9 above the exact
            // value. The largest, 3.0 for the 1200 mV range of input 0, gives 3000000001, still
            // within 32 bits.
            put32(block, a + Cal::GainNumerator, static_cast<std::uint32_t>(std::llround(gain * 1e9 + 1)));
            put32(block, a + Cal::GainDenominator, 1000000000u);
            memory_[block][a + Cal::DecimalsCode] = decimals;
        }
    }

    // User scaling Q = 0, K = 1.
    namespace Scaling = rz::UserScalingLayout;
    // The Q numerator stays 0 from the fill, so Q = 0 / 10000 and K = 10000 / 10000 = 1: user
    // results equal values.
    for (int n = 0; n < InputCount; ++n) {
        const int a = Scaling::Stride * n;
        put32(rz::UserScalingBlock, a + Scaling::QDenominator, 10000);
        put32(rz::UserScalingBlock, a + Scaling::KNumerator, 10000);
        put32(rz::UserScalingBlock, a + Scaling::KDenominator, 10000);
    }

    // Comparators: regulation 21.0..22.0, input 0, 1 s, below the lower limit,
    // blocking 24.0..25.0.
    namespace Komp = rz::ComparatorLayout;
    // Limits are in tenths, 210 meaning 21.0; the blocking pair sits at BlockingOffset past each
    // regulation record.
    for (int d = 0; d < Komp::Outputs; ++d) {
        for (int t = 0; t < Komp::Tables; ++t) {
            const int a = Komp::Address(d, t);
            put16(rz::ComparatorBlock, a + Komp::RegulationLower, 210);
            put16(rz::ComparatorBlock, a + Komp::RegulationUpper, 220);
            put16(rz::ComparatorBlock, a + Komp::InputAndTime, rz::WordOf(0, 1));
            put16(rz::ComparatorBlock, Komp::BlockingOffset + a + Komp::RegulationLower, 240);
            put16(rz::ComparatorBlock, Komp::BlockingOffset + a + Komp::RegulationUpper, 250);
        }
    }
}

void SimModule::SetModel(int model)
{
    // Any model but 204 and 408 is ignored. A change rewrites only the input count byte and leaves
    // the rest of memory as it was.
    if (model != 204 && model != 408)
        return;
    model_ = model;
    memory_[rz::AinSettingsBlock][rz::AinLayout::InputCountAddress] = model == 204 ? 4 : 8;
}

void SimModule::SetFirmware(const char* text)
{
    // Blanks all four characters first, so a shorter text ends in spaces ("2.1" gives "2.1 "), a
    // null text gives four spaces, and a longer one is cut at four.
    firmware_.fill(' ');
    if (text == nullptr)
        return;
    for (int i = 0; i < 4 && text[i] != '\0'; ++i)
        firmware_[i] = text[i];
}

std::array<char, 8> SimModule::ModelText() const
{
    std::array<char, 8> t{};
    // Eight characters with no ending 0; Identity hands them out four at a time.
    std::memcpy(t.data(), model_ == 204 ? "RZ-204  " : "RZ-408  ", 8);
    return t;
}

void SimModule::SetBusAddress(int address)
{
    // Takes effect at once, unlike a write of parameter 63, which waits for Restart. The parameter
    // is set too, so a later restart keeps the address. Only the low byte counts: 0x101 gives 1.
    busAddress_ = address & 0xFF;
    commParams_[rz::CommParam::BusAddress] = busAddress_;
}

// ---------------------------------------------------------------------------
// Time

void SimModule::AdvanceTime(double seconds)
{
    // Frozen time never moves; the negated test also turns away a NaN step.
    if (!live_ || !(seconds > 0))
        return;
    time_ += seconds;
    static constexpr double rates[rz::CounterCount] = {10.0, 2.5}; // counts per second
    for (int c = 0; c < rz::CounterCount; ++c) {
        if ((runBits_ >> c & 1) == 0)
            continue;
        // Fractions carry over between steps: at 2.5 per second, steps of 0.1 s add 0.25 each, and
        // the fourth step adds a whole count.
        counterFraction_[c] += rates[c] * seconds;
        const double whole = std::floor(counterFraction_[c]);
        counterFraction_[c] -= whole;
        counters_[c] += static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole));
    }
    // Bit 0 is the parity of whole 1.5 s periods and bit 1 that of whole 4 s periods: at 5 s these
    // are 3 and 1, giving 3. Each step overwrites any digital inputs a test set.
    digitalInputs_ = (static_cast<long long>(time_ / 1.5) & 1) | (static_cast<long long>(time_ / 4.0) & 1) << 1;
}

double SimModule::Signal(int input) const
{
    // The input's current range picks which stored signal it measures, so switching range switches
    // stores rather than converting.
    const RangeKind kind = RangeOf(RangeCodeOf(input)).kind;
    // Frozen, every sine term is 0, and the set values come back exactly.
    const double phase = live_ ? time_ : 0.0;
    switch (kind) {
    case RangeKind::Voltage:
        // The voltage source replaces the own signal of every voltage-range input; resistance and
        // temperature inputs ignore it.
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
    // The value goes to the store of the current range's kind; an invalid range stores it as
    // millivolts.
    switch (RangeOf(RangeCodeOf(input)).kind) {
    case RangeKind::Resistance: ohms_[input] = value; break;
    case RangeKind::Thermocouple:
    case RangeKind::ResistanceSensor: celsius_[input] = value; break;
    default: millivolts_[input] = value; break;
    }
    // Drops any override that SetRegister left under this input's number, so the measured value
    // reads again.
    registerOverride_.erase(input);
}

void SimModule::SetVoltageSource(bool on, double millivolts)
{
    // The level is kept even while the source is off.
    sourceOn_ = on;
    sourceMillivolts_ = millivolts;
}

double SimModule::InputSignal(int input) const
{
    // Signal itself checks no index; this wrapper gives 0.0 for inputs outside 0..InputCount - 1.
    if (input < 0 || input >= InputCount)
        return 0.0;
    return Signal(input);
}

// ---------------------------------------------------------------------------
// Measurement

SimModule::Measurement SimModule::Measure(int input) const
{
    Measurement m;
    const int range = RangeCodeOf(input);
    const RangeInfo info = RangeOf(range);
    m.kind = info.kind;
    m.decimals = info.decimals;
    // Inputs 4..7 of an RZ-204 measure a signal of 0, still through their range and constants.
    const bool present = !(model_ == 204 && input >= 4);
    const double signal = present ? Signal(input) : 0.0;

    std::int32_t offset = 0;
    double gain = 1.0;
    // Only calibrated ranges read a record; temperature ranges and invalid codes use offset 0 and
    // gain 1.
    if (range < rz::CalibrationLayout::RangeCount) {
        namespace Cal = rz::CalibrationLayout;
        const int block = Cal::Block(input);
        const int a = Cal::RecordAddress(range);
        offset = static_cast<std::int32_t>(BlockDWord(block, a + Cal::Offset));
        const std::uint32_t numerator = BlockDWord(block, a + Cal::GainNumerator);
        std::int32_t denominator = static_cast<std::int32_t>(BlockDWord(block, a + Cal::GainDenominator));
        // A zero denominator in memory counts as 1, so a blank record gives a gain equal to its
        // numerator instead of a division by zero.
        if (denominator == 0)
            denominator = 1;
        gain = static_cast<double>(numerator) / static_cast<double>(denominator);
    }

    switch (info.kind) {
    case RangeKind::Voltage: {
        // Example: input 1 at 10 mV on the 600 mV range gives ideal = 10 / 600 × 400000 × 1.001 =
        // 6673.3, so raw = MidScale + 32 + 6673.
        const double ideal = signal / info.fullScale * CountsFullScale * GainError(input);
        const std::int64_t raw = Clamp(MidScale + ZeroError(input) + std::llround(ideal), 0, MaxCount);
        m.raw = static_cast<std::uint32_t>(raw);
        m.corrected = static_cast<std::int32_t>(raw + offset);
        m.value = static_cast<double>(m.corrected - MidScale) * gain / 1000.0; // mV
        // Uncorrected skips the calibration record and is in volts; calibrated is the corrected
        // value in volts.
        m.uncorrected = static_cast<double>(raw - MidScale) * info.fullScale / CountsFullScale / 1000.0;
        m.calibrated = m.value / 1000.0; // V
        // Faulty means beyond the range in either direction; the raw count may still lie inside
        // the clamp.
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
        // Temperatures bypass the converter model: 100 counts per degree around mid-scale, so 21.5
        // °C gives MidScale + 2150, and the value is the signal itself.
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

    namespace Scaling = rz::UserScalingLayout;
    const int a = Scaling::Stride * input;
    auto ratio = [this, a](int numeratorAt, int denominatorAt) {
        const std::int32_t numerator = static_cast<std::int32_t>(BlockDWord(rz::UserScalingBlock, a + numeratorAt));
        // Q and K numerators are read signed and their denominators unsigned; a zero denominator
        // again counts as 1.
        std::uint32_t denominator = BlockDWord(rz::UserScalingBlock, a + denominatorAt);
        if (denominator == 0)
            denominator = 1;
        return static_cast<double>(numerator) / static_cast<double>(denominator);
    };
    const double q = ratio(Scaling::QNumerator, Scaling::QDenominator);
    const double k = ratio(Scaling::KNumerator, Scaling::KDenominator);
    // Example: value 4.0 mV with Q = 1.0 and K = 2.0 gives a user result of 10.0.
    m.user = (m.value + q) * k;
    return m;
}

// Live, a thermocouple circuit opens now and then, so that a live window shows
// the break: every input set to a thermocouple range is broken for the last
// three seconds of every ten.
std::uint32_t SimModule::LiveBreaks() const
{
    // Broken while time modulo 10 s is at least 7: at 17.5 s the remainder is 7.5, so thermocouple
    // inputs show broken.
    if (!live_ || std::fmod(time_, 10.0) < 7.0)
        return 0;
    std::uint32_t flags = 0;
    // An RZ-204 flags only inputs 0..3.
    const int present = model_ == 204 ? 4 : InputCount;
    for (int n = 0; n < present; ++n)
        if (RangeOf(RangeCodeOf(n)).kind == RangeKind::Thermocouple)
            flags |= 1u << n;
    return flags;
}

std::uint32_t SimModule::ThermometerReadingB() const { return ThermometerReference; }

std::uint32_t SimModule::ThermometerReadingA() const
{
    // Live, the internal temperature swings by up to 0.3 degrees over a 60 s period.
    const double t = internalTemperature_ + (live_ ? 0.3 * std::sin(2 * Pi * time_ / 60.0) : 0.0);
    const std::int64_t a = ThermometerReference + std::llround(t / ThermometerFactoryGain);
    return static_cast<std::uint32_t>(Clamp(a, 0, MaxCount));
}

double SimModule::InternalTemperatureMeasured() const
{
    namespace Thermometer = rz::ThermometerLayout;
    const std::int32_t offset = static_cast<std::int32_t>(BlockDWord(rz::ThermometerBlock, Thermometer::Offset));
    const std::int32_t numerator = static_cast<std::int32_t>(BlockDWord(rz::ThermometerBlock, Thermometer::GainNumerator));
    std::int32_t denominator = static_cast<std::int32_t>(BlockDWord(rz::ThermometerBlock, Thermometer::GainDenominator));
    if (denominator == 0)
        denominator = 1;
    // Any offset is added in counts before the gain, so offset 100 with the factory gain raises
    // the result by 1.0 degree.
    const double counts = static_cast<double>(static_cast<std::int64_t>(ThermometerReadingA()) -
                                              static_cast<std::int64_t>(ThermometerReadingB()) + offset);
    return counts * numerator / denominator;
}

// ---------------------------------------------------------------------------
// Configuration memory

std::uint32_t SimModule::BlockDWord(int block, int address) const
{
    // Reads four bytes from address on without bounds checks: callers pass a block within memory_
    // and an address of at most BlockSize - 4.
    const auto& b = memory_[block];
    return rz::DWordOf(b[address], b[address + 1], b[address + 2], b[address + 3]);
}

int SimModule::RangeCodeOf(int input) const
{
    // The raw byte of the input's record, 0..255; RangeOf handles codes it does not know.
    return memory_[rz::AinSettingsBlock][rz::AinLayout::RecordAddress(input) + rz::AinLayout::InputRange];
}

std::uint32_t SimModule::InitialOutputs() const
{
    // Only the four low bits are outputs.
    return memory_[rz::DigitalIoBlock][rz::DigitalIoLayout::InitialState] & 0x0F;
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
    // Only ReadConfig's double-word read applies this list. Each entry flips the byte once, so
    // listing the same byte twice reads it back unchanged; BlockByte still shows the true byte.
    if (ValidBlock(block) && address >= 0 && address < BlockSize)
        corrupted_.emplace_back(block, address);
}

// ---------------------------------------------------------------------------
// Registers

bool SimModule::ReadRegister(int reg, std::uint32_t& value) const
{
    // Lookup order is override, analog inputs, counters, then the named registers; an override
    // hides even a computed value.
    if (auto it = registerOverride_.find(reg); it != registerOverride_.end()) {
        value = it->second;
        return true;
    }
    if (const int input = IndexFrom(reg, rz::Register::Ain0, InputCount); input >= 0) {
        const Measurement m = Measure(input);
        // An input register holds the user result packed with the range's decimals.
        value = PackValue(m.user, m.decimals);
        return true;
    }
    if (const int counter = IndexFrom(reg, rz::Register::Counter0, rz::CounterCount); counter >= 0) {
        value = counters_[counter];
        return true;
    }
    switch (reg) {
    case rz::Register::DigitalInputs: value = digitalInputs_; return true;
    case rz::Register::DigitalOutputState: value = digitalOutputs_; return true;
    // Breaks set by a test stay, and the live breaks are ORed in.
    case rz::Register::ThermocoupleBreak: value = breakFlags_ | LiveBreaks(); return true;
    case rz::Register::CounterRun: value = runBits_; return true;
    default: return false;
    }
}

void SimModule::SetRegister(int reg, std::uint32_t value)
{
    // A counter set by a test also restarts its fractional carry.
    if (const int counter = IndexFrom(reg, rz::Register::Counter0, rz::CounterCount); counter >= 0) {
        counters_[counter] = value;
        counterFraction_[counter] = 0;
        return;
    }
    switch (reg) {
    case rz::Register::DigitalInputs: digitalInputs_ = value; return;
    case rz::Register::DigitalOutputState: digitalOutputs_ = value; return;
    case rz::Register::ThermocoupleBreak: breakFlags_ = value; return;
    case rz::Register::CounterRun: runBits_ = value; return;
    // Registers without a state of their own, the analog inputs among them, are kept as overrides
    // under their low byte.
    default: registerOverride_[reg & 0xFF] = value; return;
    }
}

std::uint32_t SimModule::Register(int reg) const
{
    std::uint32_t v = 0;
    // An unknown register reads 0.
    return ReadRegister(reg, v) ? v : 0;
}

bool SimModule::WriteRegister(int reg, const Request& r)
{
    namespace At = rz::RequestByte;
    const std::uint8_t b0 = r[At::B0], b1 = r[At::B1], b2 = r[At::B2], b3 = r[At::B3], b4 = r[At::B4];
    // A counter write takes its value from B1..B4; B0 is ignored.
    if (const int counter = IndexFrom(reg, rz::Register::Counter0, rz::CounterCount); counter >= 0) {
        counters_[counter] = rz::DWordOf(b1, b2, b3, b4);
        counterFraction_[counter] = 0;
        return true;
    }
    switch (reg) {
    case rz::Register::DigitalOutputs:
        // DigitalOutputs is the write address; the result shows in the DigitalOutputState
        // register, from the low four bits of B1 only.
        digitalOutputs_ = b1 & 0x0F;
        return true;
    case rz::Register::CounterRun:
        runBits_ = b1 & 0x03;
        return true;
    case rz::Register::CounterReset:
        // Each set bit of B1 clears that counter; run bits stay as they were.
        for (int c = 0; c < rz::CounterCount; ++c) {
            if (b1 >> c & 1) {
                counters_[c] = 0;
                counterFraction_[c] = 0;
            }
        }
        return true;
    case rz::Register::Restart: {
        const std::array<std::uint8_t, 5> pattern{b0, b1, b2, b3, b4};
        // All five bytes B0..B4 must match the pattern, or the write is refused and nothing
        // restarts.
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
    // Applies the pending bus address from parameter 63, so after a write of 63 and a restart,
    // requests to the old address time out. Memory and communication parameters survive.
    busAddress_ = commParams_[rz::CommParam::BusAddress];
    digitalOutputs_ = InitialOutputs();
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
    namespace Service = rz::ServiceRegister;
    // Both error-flag registers give the same mask: bit n is set when input n measures out of its
    // range, checked over all eight inputs on either model.
    if (reg == Service::RawErrorFlags || reg == Service::UserErrorFlags) {
        value = 0;
        for (int n = 0; n < InputCount; ++n)
            if (Measure(n).faulty)
                value |= 1u << n;
        return true;
    }
    if (reg == Service::ThermometerA) {
        value = ThermometerReadingA();
        return true;
    }
    if (reg == Service::ThermometerB) {
        value = ThermometerReadingB();
        return true;
    }
    if (const int input = IndexFrom(reg, Service::RawCount0, InputCount); input >= 0) {
        value = Measure(input).raw;
        return true;
    }
    if (const int input = IndexFrom(reg, Service::Measured0, InputCount); input >= 0) {
        const Measurement m = Measure(input);
        value = PackValue(m.value, m.decimals);
        return true;
    }
    if (const int input = IndexFrom(reg, Service::Volts0, InputCount); input >= 0) {
        const Measurement m = Measure(input);
        // Volts carry three more decimals than the range, 6 on the 600 mV range; any non-voltage
        // input reads a packed 0 with 6 decimals.
        value = m.kind == RangeKind::Voltage ? PackValue(m.calibrated, m.decimals + 3) : PackValue(0.0, 6);
        return true;
    }
    return false;
}

// Kept under the low byte of reg and found before any computed value.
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
    namespace Group = rz::ServiceGroup;
    constexpr std::uint32_t Mid = static_cast<std::uint32_t>(MidScale);
    std::array<std::uint32_t, 4> v{};
    // The groups come in pairs, the first for inputs 0..3 and the next for 4..7.
    auto perInput = [&](std::uint8_t pair, auto value) {
        // group - pair is 0 or 1, picking inputs 0..3 or 4..7.
        for (int k = 0; k < 4; ++k)
            v[k] = value(Measure(4 * (group - pair) + k));
    };
    // Volts on a voltage range, ohms on a resistance range.
    auto frontEndValue = [](double x, const Measurement& m) {
        // A voltage range adds three decimals because calibrated and uncorrected voltages are in
        // volts.
        return PackValue(x, m.kind == RangeKind::Voltage ? m.decimals + 3 : m.decimals);
    };
    switch (group) {
    // Ground and reference readings are fixed numbers.
    case Group::Ground: v = {Mid + 2, Mid + 4, Mid + 7, Mid + 15}; break;                // 1x..8x
    case Group::GroundAndReference: v = {Mid + 29, Mid + 60, Mid + 118, 400123}; break; // 16x..64x, reference
    case Group::Thermometer: {
        // Reading A minus B, the internal thermometer's count, goes next to the measured
        // temperature with 2 decimals; the last two words are 0.
        const std::uint32_t count = ThermometerReadingA() - ThermometerReadingB();
        v = {count, PackValue(InternalTemperatureMeasured(), 2), 0, 0};
        break;
    }
    case Group::RawCounts0:
    case Group::RawCounts0 + 1: perInput(Group::RawCounts0, [](const Measurement& m) { return m.raw; }); break;
    case Group::CorrectedCounts0:
    case Group::CorrectedCounts0 + 1:
        perInput(Group::CorrectedCounts0, [](const Measurement& m) { return static_cast<std::uint32_t>(m.corrected); });
        break;
    case Group::UncorrectedValues0:
    case Group::UncorrectedValues0 + 1:
        perInput(Group::UncorrectedValues0, [&](const Measurement& m) { return frontEndValue(m.uncorrected, m); });
        break;
    case Group::CalibratedValues0:
    case Group::CalibratedValues0 + 1:
        perInput(Group::CalibratedValues0, [&](const Measurement& m) { return frontEndValue(m.calibrated, m); });
        break;
    case Group::Temperatures0:
    case Group::Temperatures0 + 1:
        perInput(Group::Temperatures0, [](const Measurement& m) { return PackValue(m.temperature, 1); });
        break;
    case Group::Values0:
    case Group::Values0 + 1:
        perInput(Group::Values0, [](const Measurement& m) { return PackValue(m.value, m.decimals); });
        break;
    case Group::UserResults0:
    case Group::UserResults0 + 1:
        perInput(Group::UserResults0, [](const Measurement& m) { return PackValue(m.user, m.decimals); });
        break;
    case Group::TerminalTemperatures0:
    case Group::TerminalTemperatures0 + 1: {
        const double internal = InternalTemperatureMeasured();
        for (int k = 0; k < 4; ++k) {
            const int n = 4 * (group - Group::TerminalTemperatures0) + k;
            // The terminal compensation entry is signed tenths added to the internal temperature:
            // 15 at 25.00 °C gives 26.50.
            const std::int32_t tenths = static_cast<std::int32_t>(
                BlockDWord(rz::TerminalCompensationBlock, rz::TerminalCompensationLayout::Address(n)));
            v[k] = PackValue(internal + tenths / 10.0, 2);
        }
        break;
    }
    default:
        return false;
    }
    // Four 32-bit values become sixteen bytes, value k at bytes 4k..4k + 3.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            bytes[4 * k + i] = rz::ByteOf(v[k], i);
    return true;
}

void SimModule::SetServiceGroup(int group, const std::uint8_t bytes[16])
{
    std::array<std::uint8_t, 16> b{};
    // Sixteen bytes are copied from bytes, which must not be null; SimSetServiceGroup checks.
    std::memcpy(b.data(), bytes, 16);
    groupOverride_[group & 0xFF] = b;
}

std::array<std::uint8_t, 16> SimModule::ServiceGroup(int group) const
{
    std::array<std::uint8_t, 16> b{};
    // An unknown group leaves all sixteen bytes 0.
    ReadServiceGroup(group, b);
    return b;
}

// ---------------------------------------------------------------------------
// Communication parameters

void SimModule::SetCommParam(int parameter, int value)
{
    // Only known parameters are set, with the low byte of the value and no maximum check; a new
    // address still waits for Restart.
    if (ParamMaximum(parameter) >= 0)
        commParams_[parameter] = value & 0xFF;
}

int SimModule::CommParam(int parameter) const
{
    auto it = commParams_.find(parameter);
    // -1 for a parameter that does not exist.
    return it == commParams_.end() ? -1 : it->second;
}

// ---------------------------------------------------------------------------
// Requests

bool SimModule::BlockControl(int sub, const Request& r)
{
    namespace At = rz::RequestByte;
    // The block number comes from B1 and B2 for every sub-code, though clearing the status
    // register ignores it.
    const int block = rz::WordOf(r[At::B1], r[At::B2]);
    switch (sub) {
    case rz::Sub::ClearStatusRegister:
        status_ = 0;
        return true;
    case rz::Sub::BeginBlockWrite: // a block still open from an unfinished write is dropped
        if (!ValidBlock(block))
            return false;
        openBlock_ = block;
        return true;
    case rz::Sub::EndBlockWrite: // ending a block that is not open is harmless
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
    namespace At = rz::RequestByte;
    if (sub == rz::Sub::ReadBlockDWord) {
        const int address = rz::WordOf(r[At::B1], r[At::B2]);
        const int block = rz::WordOf(r[At::B3], r[At::B4]);
        // A double word must lie wholly in the block: the address is at most BlockSize - 4.
        if (!ValidBlock(block) || address > BlockSize - 4)
            return false;
        std::array<std::uint8_t, 4> b{};
        for (int i = 0; i < 4; ++i) {
            b[i] = memory_[block][address + i];
            for (const auto& [cb, ca] : corrupted_)
                if (cb == block && ca == address + i)
                    b[i] = static_cast<std::uint8_t>(~b[i]);
        }
        value = rz::DWordOf(b[0], b[1], b[2], b[3]);
        return true;
    }
    if (sub == rz::Sub::ReadCommParam) {
        const std::uint8_t p = r[At::B1];
        if (r[At::B2] != p || ParamMaximum(p) < 0)
            return false;
        const auto v = static_cast<std::uint8_t>(CommParam(p));
        value = rz::DWordOf(p, p, v, v);
        return true;
    }
    return false;
}

bool SimModule::WriteConfig(int sub, const Request& r)
{
    namespace At = rz::RequestByte;
    if (sub == rz::Sub::WriteBlockWord) {
        const int address = rz::WordOf(r[At::B1], r[At::B2]);
        // A word is written into whichever block is open, and the address must leave room for two
        // bytes, at most BlockSize - 2. Writing does not close the block.
        if (openBlock_ == 0 || address > BlockSize - 2)
            return false;
        memory_[openBlock_][address] = r[At::B3];
        memory_[openBlock_][address + 1] = r[At::B4];
        return true;
    }
    if (sub == rz::Sub::WriteCommParam) {
        const int p = r[At::B1];
        const int v = r[At::B3];
        // B2 must repeat the parameter and B4 the value, and the value must not exceed the
        // parameter's maximum.
        if (r[At::B2] != p || r[At::B4] != v || ParamMaximum(p) < 0 || v > ParamMaximum(p))
            return false;
        // Writing parameter 63 changes only the stored address; the module answers at the old one
        // until Restart.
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
    case rz::Sub::ModelCharacters1To4: chars = model.data(); break;
    case rz::Sub::ModelCharacters5To8: chars = model.data() + 4; break;
    case rz::Sub::FirmwareVersion: chars = firmware_.data(); break;
    default: return false;
    }
    value = rz::DWordOf(static_cast<std::uint8_t>(chars[0]), static_cast<std::uint8_t>(chars[1]),
                        static_cast<std::uint8_t>(chars[2]), static_cast<std::uint8_t>(chars[3]));
    return true;
}

Answer SimModule::Handle(const Request& r)
{
    namespace At = rz::RequestByte;
    namespace Command = rz::Command;
    Answer a;
    // A request to another address changes nothing and gets no data.
    if (r[At::Address] != busAddress_) {
        a.outcome = Answer::Timeout;
        return a;
    }
    const int command = r[At::Command];
    const int sub = r[At::Sub];
    std::uint32_t value = 0;
    bool ok = false;
    if (command == Command::ReadServiceBlock) {
        std::array<std::uint8_t, rz::ServiceGroup::Size> bytes{};
        ok = ReadServiceGroup(sub, bytes);
        if (ok)
            a.data.assign(bytes.begin(), bytes.end());
    } else {
        switch (command) {
        case Command::ReadRegister: ok = ReadRegister(sub, value); break;
        case Command::WriteRegister: ok = WriteRegister(sub, r); break;
        case Command::ReadServiceRegister: ok = ReadServiceRegister(sub, value); break;
        // The value is taken even for a wrong sub-code, but the refusal below clears the data.
        case Command::ReadStatusRegister: ok = sub == rz::Sub::ReadStatusRegister; value = status_; break;
        case Command::BlockControl: ok = BlockControl(sub, r); break;
        case Command::ReadConfig: ok = ReadConfig(sub, r, value); break;
        case Command::WriteConfig: ok = WriteConfig(sub, r); break;
        case Command::ReadModuleIdentity: ok = Identity(sub, value); break;
        default: ok = false; break;
        }
        if (ok)
            a.data = {rz::ByteOf(value, 0), rz::ByteOf(value, 1), rz::ByteOf(value, 2), rz::ByteOf(value, 3)};
    }
    if (!ok) {
        a.outcome = Answer::Refused;
        // A refused request carries no data, even if a reader filled some.
        a.data.clear();
        return a;
    }
    a.answer = static_cast<std::uint8_t>(command); // the module acknowledges with the command
    return a;
}

} // namespace sim
