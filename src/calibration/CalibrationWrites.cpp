/*
 * Sends the range set-up and the calibration constants to the module through one Writer per call,
 * which keeps the latest reply so that the read-backs can compare against it. Each public function
 * first runs LinkCheck. It then sends a sequence of exchanges in which RZ_TRY returns the first
 * non-zero status as the result, and ends by reading the written fields back; any mismatch gives
 * ReadBackDiffers. CalibrationResultText turns any of these codes into status text for the
 * callers.
 */
#include "calibration/CalibrationWrites.h"

#include "core/AinLayout.h"
#include "core/Nxxx639.h"
#include "platform/Clock.h"

namespace {

constexpr std::uint8_t MeasuredInputs = 8;
constexpr std::uint8_t SingleEnded = 0;

// One exchange with the link of TData as it stands at the call; the status.
class Writer {
public:
    // Holds a reference, so the TData must outlive the Writer; each exchange reads the interface
    // type, handle and address afresh.
    explicit Writer(const TData& data) : data_(data) {}

    std::uint8_t Send(const ModuleRequest& request)
    {
        reply_ = ModuleExchange(data_.InterfaceType, data_.DriverHandle, data_.Address, request);
        return reply_.Status;
    }
    std::uint8_t Word(std::uint16_t address, std::uint16_t value)
    {
        // The low byte goes before the high byte of the word.
        return Send(WriteBlockWord(address, LowByte(value), HighByte(value)));
    }
    const ModuleReply& Reply() const { return reply_; }
    // Rebuilds the 32-bit value from the four reply bytes, for comparison with what was written.
    std::uint32_t ReplyDWord() const { return PackDWord(reply_.B1, reply_.B2, reply_.B3, reply_.B4); }

private:
    const TData& data_;
    ModuleReply reply_;
};

std::uint8_t LinkCheck(const TData* data)
{
    // A null data is reported before LinkReady is ever reached.
    if (data == nullptr)
        return CalibrationResult::NoData;
    if (!LinkReady(data))
        return CalibrationResult::LinkNotReady;
    return CalibrationResult::Ok;
}

// Stops the method at the first failed exchange with its status.
#define RZ_TRY(exchange)                                                                                    \
    do {                                                                                                    \
        if (const std::uint8_t status_ = (exchange); status_ != 0)                                          \
            return status_;                                                                                 \
    } while (false)

} // namespace

std::uint8_t NastavRozsah(const TData* data, std::uint8_t Range, std::uint8_t Connection, std::uint8_t Averaging)
{
    if (const std::uint8_t code = LinkCheck(data); code != CalibrationResult::Ok)
        return code;
    Writer w(*data);
    RZ_TRY(w.Send(BeginBlockWrite(AinSettingsBlock)));
    for (int i = 0; i < AinLayout::InputCount; ++i) {
        const std::uint16_t record = AinLayout::RecordAddress(i);
        // Low byte Range, high byte Connection: Range 3 with Connection 2 gives 3 + 256 * 2 = 515.
        RZ_TRY(w.Word(record + AinLayout::InputRange, Range + 256u * Connection));
        // Lets the window run between the two word writes of each record.
        platform::ProcessMessages();
        RZ_TRY(w.Word(record + AinLayout::Averaging, Averaging + 256u * SingleEnded));
    }
    // The input count is written after all eight records, inside the same block write.
    RZ_TRY(w.Word(AinLayout::InputCountAddress, MeasuredInputs));
    RZ_TRY(w.Send(EndBlockWrite(AinSettingsBlock)));

    for (int i = 0; i < AinLayout::InputCount; ++i) {
        RZ_TRY(w.Send(ReadBlockDWord(AinLayout::RecordAddress(i), AinSettingsBlock)));
        // The input kind (D4) is not compared.
        const ModuleReply& r = w.Reply();
        // B1, B2 and B3 of each record must equal Range, Connection and Averaging as written.
        if (r.B1 != Range || r.B2 != Connection || r.B3 != Averaging)
            return CalibrationResult::ReadBackDiffers;
    }
    RZ_TRY(w.Send(ReadBlockDWord(AinLayout::InputCountAddress, AinSettingsBlock)));
    // Only the low byte of the input count word is compared.
    if (w.Reply().B1 != MeasuredInputs)
        return CalibrationResult::ReadBackDiffers;
    return CalibrationResult::Ok;
}

std::uint8_t ZapisKonstanty(const TData* data, std::uint8_t Input, std::uint8_t Range, std::int32_t Offset,
                            std::uint32_t GainNumerator, std::int32_t GainDenominator, std::uint8_t DecimalsCode)
{
    if (const std::uint8_t code = LinkCheck(data); code != CalibrationResult::Ok)
        return code;
    if (Input >= CalibrationLayout::InputCount || Range >= CalibrationLayout::RangeCount)
        return CalibrationResult::NoSuchInputOrRange;
    namespace L = CalibrationLayout;
    const std::uint16_t block = L::Block(Input);
    const std::uint16_t a = L::RecordAddress(Range);
    // The signed values travel as their two's-complement bit pattern, so an Offset of -5 is
    // written and compared as 0xFFFFFFFB.
    const auto offset = static_cast<std::uint32_t>(Offset);
    const auto denominator = static_cast<std::uint32_t>(GainDenominator);
    Writer w(*data);

    // Messages are processed after every exchange but the last.
    auto step = [&](std::uint8_t status) {
        // The status is passed on unchanged, so RZ_TRY still stops at the first failure.
        if (status == 0)
            platform::ProcessMessages();
        return status;
    };
    RZ_TRY(step(w.Send(BeginBlockWrite(block))));
    // Each 32-bit field takes two word writes: the low word at the field address, the high word
    // two bytes on.
    RZ_TRY(step(w.Word(a + L::Offset, LowWord(offset))));
    RZ_TRY(step(w.Word(a + L::Offset + 2, HighWord(offset))));
    RZ_TRY(step(w.Word(a + L::GainNumerator, LowWord(GainNumerator))));
    RZ_TRY(step(w.Word(a + L::GainNumerator + 2, HighWord(GainNumerator))));
    RZ_TRY(step(w.Word(a + L::GainDenominator, LowWord(denominator))));
    RZ_TRY(step(w.Word(a + L::GainDenominator + 2, HighWord(denominator))));
    // The decimals code fills a whole word, so its high byte goes as zero.
    RZ_TRY(step(w.Word(a + L::DecimalsCode, DecimalsCode)));
    // The module takes the ends of all eight calibration blocks, not only of the one written.
    for (int input = 0; input < L::InputCount; ++input)
        RZ_TRY(step(w.Send(EndBlockWrite(L::Block(input)))));

    // The read-back begins only after all eight blocks have been ended.
    RZ_TRY(step(w.Send(ReadBlockDWord(a + L::Offset, block))));
    if (w.ReplyDWord() != offset)
        return CalibrationResult::ReadBackDiffers;
    RZ_TRY(step(w.Send(ReadBlockDWord(a + L::GainNumerator, block))));
    if (w.ReplyDWord() != GainNumerator)
        return CalibrationResult::ReadBackDiffers;
    RZ_TRY(step(w.Send(ReadBlockDWord(a + L::GainDenominator, block))));
    if (w.ReplyDWord() != denominator)
        return CalibrationResult::ReadBackDiffers;
    RZ_TRY(w.Send(ReadBlockDWord(a + L::DecimalsCode, block)));
    // Only the low byte is compared, matching the single byte that was written.
    if (w.Reply().B1 != DecimalsCode)
        return CalibrationResult::ReadBackDiffers;
    return CalibrationResult::Ok;
}

QString CalibrationResultText(const TData* data, std::uint8_t code)
{
    switch (code) {
    case CalibrationResult::Ok:
        // Ok gives a single blank rather than an empty text.
        return QStringLiteral(" ");
    case CalibrationResult::NoData:
    // A missing TData and a link that is not ready show the same text.
    case CalibrationResult::LinkNotReady:
        return LinkNotReadyText;
    case CalibrationResult::ReadBackDiffers:
        return QStringLiteral(" Chyba zápisu dat do paměti.");
    case CalibrationResult::NoSuchInputOrRange:
        return QStringLiteral(" Neplatný vstup nebo rozsah kalibrace.");
    default:
        // Any other code is an exchange status. Without data, the driver text of ComVelnet is
        // used.
        return ExchangeFailureText(data != nullptr ? data->InterfaceType : std::uint8_t{ComVelnet}, code);
    }
}
