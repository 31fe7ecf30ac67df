// The module's wire: the request and reply, the command set with its
// sub-codes, the registers, the service groups, the communication parameters,
// the configuration blocks with the byte layout of each, and the carriage of
// a request in Modbus function 69. The program and the simulated module both
// take these names from here, so that neither can change a number alone.
//
// Plain C++, no Qt and no program code. Multi-byte values on the wire and in
// the configuration memory are little-endian: the least significant byte
// comes first.
#ifndef RZ_PROTOCOL_H
#define RZ_PROTOCOL_H

#include "rz_driver.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace rz {

// ---------------------------------------------------------------------------
// Little-endian bytes and words.

constexpr std::uint8_t LowByte(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
constexpr std::uint8_t HighByte(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
// Byte n of a 32-bit value, n = 0 the least significant.
constexpr std::uint8_t ByteOf(std::uint32_t value, int n) { return static_cast<std::uint8_t>(value >> (8 * n)); }
// The 16-bit halves of a 32-bit value, as two words of the configuration memory carry it.
constexpr std::uint16_t LowWord(std::uint32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
constexpr std::uint16_t HighWord(std::uint32_t value) { return static_cast<std::uint16_t>(value >> 16); }
constexpr std::uint16_t WordOf(std::uint8_t low, std::uint8_t high)
{
    return static_cast<std::uint16_t>(low | high << 8);
}
constexpr std::uint32_t DWordOf(std::uint8_t d1, std::uint8_t d2, std::uint8_t d3, std::uint8_t d4)
{
    return std::uint32_t(d1) | std::uint32_t(d2) << 8 | std::uint32_t(d3) << 16 | std::uint32_t(d4) << 24;
}

// ---------------------------------------------------------------------------
// The request: eight bytes, handed to a driver one byte a word.

inline constexpr int RequestSize = RZ_REQUEST_WORDS;
using RequestBytes = std::array<std::uint8_t, RequestSize>;

// Where each item lies in the request.
namespace RequestByte {
inline constexpr int Address = 0;
inline constexpr int Command = 1;
inline constexpr int Sub = 2;
inline constexpr int B0 = 3;
inline constexpr int B1 = 4;
inline constexpr int B2 = 5;
inline constexpr int B3 = 6;
inline constexpr int B4 = 7;
} // namespace RequestByte

// The analog inputs a request can name, on either model.
inline constexpr int InputCount = 8;
// The counters CNT0 and CNT1.
inline constexpr int CounterCount = 2;

// ---------------------------------------------------------------------------
// Commands and their sub-codes.

namespace Command {
inline constexpr std::uint8_t ReadRegister = 0;
inline constexpr std::uint8_t WriteRegister = 1;
inline constexpr std::uint8_t ReadServiceRegister = 2;
inline constexpr std::uint8_t ReadStatusRegister = 100;
inline constexpr std::uint8_t BlockControl = 101; // clear status, begin and end block write
inline constexpr std::uint8_t ReadConfig = 102;   // block double word, communication parameter
inline constexpr std::uint8_t WriteConfig = 103;  // block word, communication parameter
inline constexpr std::uint8_t ReadModuleIdentity = 200;
inline constexpr std::uint8_t ReadServiceBlock = 202;
} // namespace Command

// Sub-codes of the commands that take fixed ones; the register commands take
// a register (below) and ReadServiceBlock a group.
namespace Sub {
inline constexpr std::uint8_t ReadStatusRegister = 0;  // of ReadStatusRegister
inline constexpr std::uint8_t ClearStatusRegister = 0; // of BlockControl
inline constexpr std::uint8_t BeginBlockWrite = 24;    // of BlockControl
inline constexpr std::uint8_t EndBlockWrite = 22;      // of BlockControl
inline constexpr std::uint8_t ReadBlockDWord = 22;     // of ReadConfig
inline constexpr std::uint8_t WriteBlockWord = 20;     // of WriteConfig
inline constexpr std::uint8_t ReadCommParam = 0;       // of ReadConfig
inline constexpr std::uint8_t WriteCommParam = 0;      // of WriteConfig
// Of ReadModuleIdentity: four characters each.
inline constexpr std::uint8_t ModelCharacters1To4 = 0;
inline constexpr std::uint8_t ModelCharacters5To8 = 1;
inline constexpr std::uint8_t FirmwareVersion = 2;
} // namespace Sub

// Registers of ReadRegister and WriteRegister.
namespace Register {
inline constexpr std::uint8_t Ain0 = 0x00; // + input 0..7, read
inline constexpr std::uint8_t DigitalInputs = 0x40;  // read
inline constexpr std::uint8_t DigitalOutputs = 0x40; // write
inline constexpr std::uint8_t DigitalOutputState = 0x41;
inline constexpr std::uint8_t ThermocoupleBreak = 0x4E;
inline constexpr std::uint8_t Counter0 = 0x50; // + counter 0..1; read the value, write the preset
inline constexpr std::uint8_t CounterRun = 0x70;
inline constexpr std::uint8_t CounterReset = 0x71; // write
inline constexpr std::uint8_t Restart = 0xFF;      // write, with RestartPattern
} // namespace Register

// The five data bytes B0..B4 that go with the restart request: a guard value
// the module's firmware expects, so that a stray write to that register
// restarts nothing.
inline constexpr std::array<std::uint8_t, 5> RestartPattern = {0x52, 0x45, 0x53, 0x45, 0x54};

// Registers of ReadServiceRegister.
namespace ServiceRegister {
inline constexpr std::uint8_t RawErrorFlags = 0x5B;  // bit n: the raw count of input n is faulty
inline constexpr std::uint8_t UserErrorFlags = 0x5C; // bit n: the user result of input n is faulty
inline constexpr std::uint8_t ThermometerA = 0x6D;
inline constexpr std::uint8_t ThermometerB = 0x70;
inline constexpr std::uint8_t RawCount0 = 0x82; // + input
inline constexpr std::uint8_t Measured0 = 0x8C; // + input
inline constexpr std::uint8_t Volts0 = 0xAA;    // + input
} // namespace ServiceRegister

// Groups of ReadServiceBlock: sixteen data bytes, four 32-bit values. A group
// that ends in "0" covers inputs 0..3 and the group after it inputs 4..7.
namespace ServiceGroup {
inline constexpr std::uint8_t Ground = 2;             // ground at gains 1x..8x
inline constexpr std::uint8_t GroundAndReference = 3; // ground at 16x..64x, the reference
inline constexpr std::uint8_t Thermometer = 4;        // count, temperature
inline constexpr std::uint8_t RawCounts0 = 5;
inline constexpr std::uint8_t CorrectedCounts0 = 7;
inline constexpr std::uint8_t UncorrectedValues0 = 9;
inline constexpr std::uint8_t CalibratedValues0 = 11;
inline constexpr std::uint8_t Temperatures0 = 13;
inline constexpr std::uint8_t Values0 = 15;
inline constexpr std::uint8_t UserResults0 = 17;
inline constexpr std::uint8_t TerminalTemperatures0 = 20; // 19 is never sent
inline constexpr int Size = 16;
} // namespace ServiceGroup

// Communication parameters of ReadCommParam and WriteCommParam.
namespace CommParam {
inline constexpr std::uint8_t Protocol = 59;
inline constexpr std::uint8_t Parity = 60;
inline constexpr std::uint8_t SpeedCode = 62;
inline constexpr std::uint8_t BusAddress = 63;
} // namespace CommParam

// ---------------------------------------------------------------------------
// Configuration-memory blocks and the bytes of each that the program and the
// module share. Offsets are byte addresses within the block.

enum ConfigBlock : std::uint16_t {
    DigitalIoBlock = 1,
    AinSettingsBlock = 5,
    ThermometerBlock = 6,
    CalibrationBlock = 7, // + input 0..7
    UserScalingBlock = 15,
    TerminalCompensationBlock = 18,
    ComparatorBlock = 19,
};

// Block 1. Byte-sized settings that share words: each named byte has a
// neighbour that another setting owns, or none.
namespace DigitalIoLayout {
inline constexpr std::uint16_t InitialState = 0x20; // DOUT initial states; 0x21 beside it
inline constexpr std::uint16_t DinNegation = 0x21;  // DIN negation; 0x22 beside it
inline constexpr std::uint16_t DoutNegation = 0x22; // DOUT negation; 0x23 (owned by none) beside it
inline constexpr std::uint16_t ValidityTime = 0x34; // seconds, 0 = off; 0x35 (owned by none) beside it
inline constexpr std::uint16_t Modes01 = 0x40;      // modes of DOUT0, DOUT1
inline constexpr std::uint16_t Modes23 = 0x42;      // modes of DOUT2, DOUT3
} // namespace DigitalIoLayout

// Block 5: for input ch the 16 bytes from 16 * ch, then the number of
// measured inputs.
namespace AinLayout {
inline constexpr int InputCount = rz::InputCount; // records in the block, on either model
inline constexpr std::uint16_t RecordSize = 16;
inline constexpr std::uint16_t InputRange = 0;       // byte, range code 0..32
inline constexpr std::uint16_t SensorConnection = 1; // byte, 0 two-, 1 three-, 2 four-wire
inline constexpr std::uint16_t Averaging = 2;        // byte, 0 off, 1 on
inline constexpr std::uint16_t InputKind = 3;        // byte, 0 single-ended, 1 differential
inline constexpr std::uint16_t LeadNumerator = 8;    // uint32, ohm x denominator
inline constexpr std::uint16_t LeadDenominator = 12; // uint32
// Number of measured inputs, 1..8; the byte after it is written as 0.
inline constexpr std::uint16_t InputCountAddress = 0x80;

constexpr std::uint16_t RecordAddress(int input) { return static_cast<std::uint16_t>(RecordSize * input); }
} // namespace AinLayout

// Block 6: the internal thermometer's constants, int32 each.
namespace ThermometerLayout {
inline constexpr std::uint16_t Offset = 0;
inline constexpr std::uint16_t GainNumerator = 4;
inline constexpr std::uint16_t GainDenominator = 8;
} // namespace ThermometerLayout

// Blocks 7..14: block 7 + n holds the constants of input n, the record of
// range r (0..11) in the 16 bytes from 16 * r.
namespace CalibrationLayout {
inline constexpr int InputCount = rz::InputCount;
inline constexpr int RangeCount = 12; // the six voltage and six resistance ranges
inline constexpr std::uint16_t RecordSize = 16;
inline constexpr std::uint16_t Offset = 0;          // int32, added to the raw count
inline constexpr std::uint16_t GainNumerator = 4;   // uint32
inline constexpr std::uint16_t GainDenominator = 8; // int32
inline constexpr std::uint16_t DecimalsCode = 12;   // byte; the byte after it is written 0

constexpr std::uint16_t Block(int input) { return static_cast<std::uint16_t>(CalibrationBlock + input); }
constexpr std::uint16_t RecordAddress(int range) { return static_cast<std::uint16_t>(RecordSize * range); }
} // namespace CalibrationLayout

// Block 15: input ch at 16 * ch holds Q's numerator (int32) and denominator
// (uint32), then K's; the module applies AIN = (AIN + Q) * K.
namespace UserScalingLayout {
inline constexpr int InputCount = rz::InputCount;
inline constexpr std::uint16_t Stride = 16;
inline constexpr std::uint16_t QNumerator = 0;
inline constexpr std::uint16_t QDenominator = 4;
inline constexpr std::uint16_t KNumerator = 8;
inline constexpr std::uint16_t KDenominator = 12;
} // namespace UserScalingLayout

// Block 18: the compensation of input ch, a signed count of tenths (int32).
namespace TerminalCompensationLayout {
inline constexpr std::uint16_t RecordSize = 4;

constexpr std::uint16_t Address(int input) { return static_cast<std::uint16_t>(RecordSize * input); }
} // namespace TerminalCompensationLayout

// Block 19: comparator k = 4 * d + t (output d, table t) at A = 32 * d + 8 * t,
// its blocking limits at 128 + A; limits in tenths (uint16).
namespace ComparatorLayout {
inline constexpr int Outputs = 4; // DOUT0..DOUT3
inline constexpr int Tables = 4;  // one per state of DIN0 and DIN1
inline constexpr int Comparators = Outputs * Tables;
inline constexpr std::uint16_t BlockingOffset = 128;
constexpr int Index(int d, int t) { return 4 * d + t; }
constexpr std::uint16_t Address(int d, int t) { return static_cast<std::uint16_t>(32 * d + 8 * t); }
// Within a record: the regulation limits, then the input (low byte) and the
// minimum activation time (high byte), then the activation.
inline constexpr std::uint16_t RegulationLower = 0;
inline constexpr std::uint16_t RegulationUpper = 2;
inline constexpr std::uint16_t InputAndTime = 4;
inline constexpr std::uint16_t Activation = 6;
} // namespace ComparatorLayout

// ---------------------------------------------------------------------------
// Modbus RTU: the request travels in user function 69. The driver takes
// twelve words: the bus address, 69, the byte count 8 as high and low byte,
// then the eight request bytes. Its raw reply holds the bus address, 69, the
// number of data bytes as high and low byte, the address, command and
// sub-code of the request, the answer byte, then the data bytes.

namespace Function69 {
inline constexpr std::int32_t Code = 69;
inline constexpr int FrameWords = RZ_MODBUS_REQUEST_WORDS;
using Frame = std::array<std::int32_t, FrameWords>;
inline constexpr int RequestAt = 4; // the eight request bytes in the frame

// Words of the raw reply.
namespace ReplyWord {
inline constexpr int Address = 0;
inline constexpr int Function = 1;
inline constexpr int CountHigh = 2;
inline constexpr int CountLow = 3;
inline constexpr int RequestAddress = 4;
inline constexpr int Command = 5;
inline constexpr int Sub = 6;
inline constexpr int Answer = 7;
inline constexpr int Data = 8;
} // namespace ReplyWord
// The raw buffer holds 100 words, the first 8 of which are the header.
inline constexpr int MaxDataWords = RZ_REPLY_WORDS - ReplyWord::Data;

constexpr Frame WrapRequest(const RequestBytes& request)
{
    Frame frame{};
    frame[0] = request[RequestByte::Address];
    frame[1] = Code;
    frame[2] = HighByte(RequestSize);
    frame[3] = LowByte(RequestSize);
    std::copy(request.begin(), request.end(), frame.begin() + RequestAt);
    return frame;
}

// The request in the count words of a frame; false when they are no
// function-69 frame of eight bytes for the address they carry.
constexpr bool UnwrapRequest(const std::int32_t* frame, int count, RequestBytes& request)
{
    if (count != FrameWords || frame[1] != Code || frame[2] != HighByte(RequestSize) ||
        frame[3] != LowByte(RequestSize) || frame[0] != frame[RequestAt + RequestByte::Address])
        return false;
    for (int i = 0; i < RequestSize; ++i)
        request[i] = static_cast<std::uint8_t>(frame[RequestAt + i]);
    return true;
}

// The header of a raw reply to request that announces count data bytes; the
// data words from ReplyWord::Data are the caller's.
inline void WrapReplyHeader(const RequestBytes& request, std::int32_t answer, int count, std::int32_t* raw)
{
    raw[ReplyWord::Address] = request[RequestByte::Address];
    raw[ReplyWord::Function] = Code;
    raw[ReplyWord::CountHigh] = ByteOf(static_cast<std::uint32_t>(count), 1);
    raw[ReplyWord::CountLow] = ByteOf(static_cast<std::uint32_t>(count), 0);
    raw[ReplyWord::RequestAddress] = request[RequestByte::Address];
    raw[ReplyWord::Command] = request[RequestByte::Command];
    raw[ReplyWord::Sub] = request[RequestByte::Sub];
    raw[ReplyWord::Answer] = answer;
}

// The answer byte of a raw reply, and its data words copied into reply from
// word 0: as many as the reply announces, never more than the raw buffer
// holds. Gives the number copied.
inline int UnwrapReply(const std::int32_t* raw, std::int32_t& answer, std::int32_t* reply)
{
    answer = raw[ReplyWord::Answer];
    // The count comes from the line, as the driver left the words.
    const long long announced = static_cast<long long>(raw[ReplyWord::CountHigh]) * 256 + raw[ReplyWord::CountLow];
    const int n = static_cast<int>(std::clamp<long long>(announced, 0, MaxDataWords));
    std::copy(raw + ReplyWord::Data, raw + ReplyWord::Data + n, reply);
    return n;
}
} // namespace Function69

} // namespace rz

#endif // RZ_PROTOCOL_H
