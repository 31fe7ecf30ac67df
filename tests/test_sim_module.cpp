// The simulated module on its own: configuration memory, counters and the
// other registers, without any driver.
#include "SimModule.h"
#include "rz_protocol.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using sim::Answer;
using sim::SimModule;

// Packs address, command, sub and five data bytes into one request. The uint8_t conversion cuts
// each value to its low byte, so callers may pass values such as block >> 8 or 0xF5 unmasked. The
// address defaults to 1, which the module answers to until a restart changes it.
Answer Send(SimModule& m, int command, int sub, int b0 = 0, int b1 = 0, int b2 = 0, int b3 = 0, int b4 = 0,
            int address = 1)
{
    const sim::Request r{std::uint8_t(address), std::uint8_t(command), std::uint8_t(sub), std::uint8_t(b0),
                         std::uint8_t(b1),      std::uint8_t(b2),      std::uint8_t(b3),  std::uint8_t(b4)};
    return m.Handle(r);
}

std::uint32_t DWord(const Answer& a)
{
    // A non-Ok answer fails the test, but the helper carries on. Fewer than four data bytes then
    // yield 0, so the indexing stays within the data.
    EXPECT_EQ(a.outcome, Answer::Ok);
    if (a.data.size() < 4)
        return 0;
    // The data is little-endian: data[0] is the low byte. The top byte is widened to 32 unsigned
    // bits first, so a byte of 0x80 or more is not shifted into an int's sign bit.
    return a.data[0] | a.data[1] << 8 | a.data[2] << 16 | std::uint32_t(a.data[3]) << 24;
}

// The reply's PackedValue as the program decodes it.
double Decode(std::uint32_t v)
{
    // Bits 0-22 hold the magnitude, bit 23 the sign and bits 24-30 the count of decimals; bit 31
    // is ignored. Example: 0x030030D4 is 12500 with three decimals, that is 12.5.
    double x = v & 0x7FFFFF;
    if (v & 0x800000)
        x = -x;
    int decimals = (v >> 24) & 0x7F;
    // More than ten decimals means no division at all, so the raw magnitude comes back.
    for (int i = 0; i < (decimals > 10 ? 0 : decimals); ++i)
        x /= 10;
    return x;
}

// Each helper puts its 16-bit address or block little-endian into the data bytes. WriteWord names
// no block and goes to whichever block is open. ReadDWord sends the address before the block.
Answer Begin(SimModule& m, int block) { return Send(m, 101, 24, 0, block & 0xFF, block >> 8); }
Answer End(SimModule& m, int block) { return Send(m, 101, 22, 0, block & 0xFF, block >> 8); }
Answer WriteWord(SimModule& m, int address, int low, int high) { return Send(m, 103, 20, 0, address & 0xFF, address >> 8, low, high); }
Answer ReadDWord(SimModule& m, int block, int address) { return Send(m, 102, 22, 0, address & 0xFF, address >> 8, block & 0xFF, block >> 8); }

// ---------------------------------------------------------------------------
// Configuration memory

TEST(SimModuleMemory, WordsWrittenInsideAnOpenBlockAreReadBack)
{
    SimModule m;
    ASSERT_EQ(Begin(m, 19).outcome, Answer::Ok);
    EXPECT_TRUE(m.BlockOpen(19));
    // Address 0xFE holds the block's last word, bytes 0xFE and 0xFF, which BlockByte(19, 0xFF)
    // later shows as 0x12.
    EXPECT_EQ(WriteWord(m, 0xFE, 0x34, 0x12).outcome, Answer::Ok); // last word of the block
    EXPECT_EQ(WriteWord(m, 0x00, 0x78, 0x56).outcome, Answer::Ok);
    EXPECT_EQ(DWord(ReadDWord(m, 19, 0)) & 0xFFFF, 0x5678u); // reads work inside the open block
    ASSERT_EQ(End(m, 19).outcome, Answer::Ok);
    EXPECT_FALSE(m.BlockOpen(19));
    // The double word at 0xFC covers bytes 0xFC to 0xFF, so its upper half is the word written at
    // 0xFE.
    EXPECT_EQ(DWord(ReadDWord(m, 19, 0xFC)) >> 16, 0x1234u);
    EXPECT_EQ(m.BlockByte(19, 0xFF), 0x12);
}

TEST(SimModuleMemory, RefusesWhatNoBlockAllows)
{
    SimModule m;
    EXPECT_EQ(WriteWord(m, 0, 1, 2).outcome, Answer::Refused); // no block open
    // Blocks 0 and 32 cannot be opened, and block 0 cannot be read either.
    EXPECT_EQ(Begin(m, 0).outcome, Answer::Refused);
    EXPECT_EQ(Begin(m, 32).outcome, Answer::Refused);
    EXPECT_EQ(ReadDWord(m, 0, 0).outcome, Answer::Refused);
    // A double word at 253 would need bytes 253 to 256, one past the block's last byte 0xFF.
    EXPECT_EQ(ReadDWord(m, 5, 253).outcome, Answer::Refused); // would run past the block
    ASSERT_EQ(Begin(m, 5).outcome, Answer::Ok);
    // A word at 255 would need byte 256; the block is open, so only the address is refused.
    EXPECT_EQ(WriteWord(m, 255, 1, 2).outcome, Answer::Refused);
    // Ending another block is accepted and leaves this one open; ending this one closes it.
    EXPECT_EQ(End(m, 8).outcome, Answer::Ok);
    EXPECT_TRUE(m.BlockOpen(5));
    EXPECT_EQ(End(m, 5).outcome, Answer::Ok);
    EXPECT_EQ(WriteWord(m, 0, 1, 2).outcome, Answer::Refused);
    // Byte 0 of block 5 still holds its factory value 4.
    EXPECT_EQ(m.BlockByte(5, 0), 4); // nothing of the refused writes arrived
}

TEST(SimModuleMemory, BeginDropsABlockLeftOpenAndWritesGoToTheNewOne)
{
    SimModule m;
    Begin(m, 5);
    // Opening block 6 closes block 5 without any End.
    Begin(m, 6);
    EXPECT_FALSE(m.BlockOpen(5));
    WriteWord(m, 0x10, 0xAA, 0xBB);
    EXPECT_EQ(m.BlockByte(6, 0x10), 0xAA);
    EXPECT_EQ(m.BlockByte(5, 0x10), 4);
}

TEST(SimModuleMemory, CorruptedByteIsFlippedInReadsOnly)
{
    SimModule m;
    m.SetBlockByte(1, 0x22, 0x0F);
    // Byte 0x22 is the third byte of the double word at 0x20, so it lands in bits 16-23. Its
    // stored 0x0F comes back inverted as 0xF0, while the other three bytes read 0.
    m.CorruptReadBack(1, 0x22);
    EXPECT_EQ(DWord(ReadDWord(m, 1, 0x20)), 0x00F00000u);
    // BlockByte reads the store itself, which the corruption leaves untouched.
    EXPECT_EQ(m.BlockByte(1, 0x22), 0x0F);
}

TEST(SimModuleMemory, FactoryConfiguration)
{
    SimModule m;
    EXPECT_EQ(DWord(ReadDWord(m, 5, 0)), 0x00010004u);        // +/- 600 mV, two-wire, averaging, S.E.
    EXPECT_EQ(DWord(ReadDWord(m, 5, 12)), 10000u);           // lead compensation denominator
    // This byte depends on the model: 8 on the default model and 4 once it is set to 204.
    EXPECT_EQ(m.BlockByte(5, 0x80), 8);
    EXPECT_EQ(DWord(ReadDWord(m, 15, 8)), 10000u);           // K = 1
    // 210 sits in the low half and 220 in the high half, that is 21.0 and 22.0.
    EXPECT_EQ(DWord(ReadDWord(m, 19, 0)), 220u << 16 | 210u); // comparator limits in tenths
    EXPECT_EQ(DWord(ReadDWord(m, 6, 8)), 100000000u);
    m.SetModel(204);
    EXPECT_EQ(m.BlockByte(5, 0x80), 4);
}

// ---------------------------------------------------------------------------
// Counters

TEST(SimModuleCounters, CountOnlyWhileRunningAndLive)
{
    SimModule m;
    // Sub 0x70 is a run mask: bit 0 runs CNT0 and bit 1 runs CNT1.
    EXPECT_EQ(Send(m, 1, 0x70, 0, 0x01).outcome, Answer::Ok); // start CNT0
    // Before SetLive the clock advances but no counter moves.
    m.AdvanceTime(5.0);
    EXPECT_EQ(DWord(Send(m, 0, 0x50)), 0u); // frozen: nothing moves
    m.SetLive(true);
    m.AdvanceTime(2.0);
    // Two live seconds give 20, so CNT0 counts ten per second.
    EXPECT_EQ(DWord(Send(m, 0, 0x50)), 20u);
    EXPECT_EQ(DWord(Send(m, 0, 0x51)), 0u);
    EXPECT_EQ(DWord(Send(m, 0, 0x70)), 1u);
    // A write replaces the whole mask rather than adding bits.
    Send(m, 1, 0x70, 0, 0x02); // stop CNT0, start CNT1
    m.AdvanceTime(4.0);
    EXPECT_EQ(DWord(Send(m, 0, 0x50)), 20u);
    // CNT1 runs at a quarter of CNT0's rate: four seconds give 10 counts, or 2.5 per second.
    EXPECT_EQ(DWord(Send(m, 0, 0x51)), 10u);
}

TEST(SimModuleCounters, ResetAndPreset)
{
    SimModule m;
    m.SetLive(true);
    // Command 1 with sub 0x50 or 0x51 presets CNT0 or CNT1 from four little-endian bytes.
    EXPECT_EQ(Send(m, 1, 0x50, 0, 0xFF, 0xFF, 0xFF, 0xFF).outcome, Answer::Ok);
    EXPECT_EQ(Send(m, 1, 0x51, 0, 0x78, 0x56, 0x34, 0x12).outcome, Answer::Ok);
    EXPECT_EQ(DWord(Send(m, 0, 0x50)), 0xFFFFFFFFu);
    Send(m, 1, 0x70, 0, 0x03);
    // At ten per second, 0.1 s is exactly one count, which wraps 0xFFFFFFFF to 0.
    m.AdvanceTime(0.1); // one count wraps CNT0 around
    EXPECT_EQ(DWord(Send(m, 0, 0x50)), 0u);
    // Sub 0x71 resets the counters whose bits are set and leaves the run mask alone.
    Send(m, 1, 0x71, 0, 0x02); // reset CNT1 only; it keeps running
    EXPECT_EQ(DWord(Send(m, 0, 0x51)), 0u);
    m.AdvanceTime(0.4);
    // 0.4 s at 2.5 per second is one count.
    EXPECT_EQ(DWord(Send(m, 0, 0x51)), 1u);
    EXPECT_EQ(DWord(Send(m, 0, 0x70)), 3u);
}

// ---------------------------------------------------------------------------
// The rest of the protocol

TEST(SimModuleProtocol, IdentityOfEitherModel)
{
    SimModule m;
    auto text = [&](int sub) {
        const Answer a = Send(m, 200, sub);
        return std::string(a.data.begin(), a.data.end());
    };
    EXPECT_EQ(text(0) + text(1) + text(2), "RZ-408  1.08");
    m.SetModel(204);
    m.SetFirmware("2.1");
    // The shorter firmware text "2.1" comes back with a trailing space.
    EXPECT_EQ(text(0) + text(1) + text(2), "RZ-204  2.1 ");
    // Only subs 0 to 2 answer; sub 3 is refused.
    EXPECT_EQ(Send(m, 200, 3).outcome, Answer::Refused);
}

TEST(SimModuleProtocol, AnotherAddressTimesOutAndUnknownRequestsAreRefused)
{
    SimModule m;
    // A request to any other address gets no answer at all: Timeout, not Refused.
    EXPECT_EQ(Send(m, 0, 0x40, 0, 0, 0, 0, 0, 2).outcome, Answer::Timeout);
    EXPECT_EQ(Send(m, 77, 0).outcome, Answer::Refused);
    EXPECT_EQ(Send(m, 0, 0x42).outcome, Answer::Refused);
    EXPECT_EQ(Send(m, 1, 0x41, 0, 1).outcome, Answer::Refused); // the output state is read-only
    EXPECT_EQ(Send(m, 202, 19).outcome, Answer::Refused);
    // Sub 4 returns a 16-byte group, whose bytes 4-7 the thermometer test decodes.
    EXPECT_EQ(Send(m, 202, 4).data.size(), 16u);
    EXPECT_EQ(Send(m, 100, 1).outcome, Answer::Refused);
}

TEST(SimModuleProtocol, CommParametersAreCheckedAndTakeEffectAtRestart)
{
    SimModule m;
    // A read repeats the parameter number in two bytes; the reply's third byte holds 4 for
    // parameter 62.
    EXPECT_EQ(DWord(Send(m, 102, 0, 0, 62, 62)) >> 16 & 0xFF, 4u); // 9600 Bd
    // Unequal numbers are refused, and so is parameter 61.
    EXPECT_EQ(Send(m, 102, 0, 0, 62, 63).outcome, Answer::Refused);
    EXPECT_EQ(Send(m, 102, 0, 0, 61, 61).outcome, Answer::Refused);
    EXPECT_EQ(Send(m, 103, 0, 0, 60, 60, 3, 3).outcome, Answer::Refused); // no parity 3
    // A write repeats both number and value. Mismatched copies are refused; matching ones are
    // stored at once, as CommParam shows.
    EXPECT_EQ(Send(m, 103, 0, 0, 63, 63, 7, 6).outcome, Answer::Refused);
    EXPECT_EQ(Send(m, 103, 0, 0, 63, 63, 7, 7).outcome, Answer::Ok);
    EXPECT_EQ(m.CommParam(63), 7);
    EXPECT_EQ(Send(m, 0, 0x40).outcome, Answer::Ok); // still at address 1 until restart
    // Restart needs command 1 sub 0xFF carrying the five bytes of rz::RestartPattern; zeros are
    // refused.
    EXPECT_EQ(Send(m, 1, 0xFF, 0, 0, 0, 0, 0).outcome, Answer::Refused);
    const auto& p = rz::RestartPattern;
    EXPECT_EQ(Send(m, 1, 0xFF, p[0], p[1], p[2], p[3], p[4]).outcome, Answer::Ok);
    EXPECT_EQ(m.RestartCount(), 1);
    // After the restart, the value 7 written to parameter 63 is the address: 1 times out and 7
    // answers.
    EXPECT_EQ(Send(m, 0, 0x40).outcome, Answer::Timeout);
    EXPECT_EQ(Send(m, 0, 0x40, 0, 0, 0, 0, 0, 7).outcome, Answer::Ok);
    EXPECT_EQ(DWord(Send(m, 100, 0, 0, 0, 0, 0, 0, 7)), sim::StatusRestarted);
}

TEST(SimModuleProtocol, OutputsFollowWritesAndStatusClears)
{
    SimModule m;
    Send(m, 1, 0x40, 0, 0xF5);
    // Of 0xF5, only the low four bits reach the outputs.
    EXPECT_EQ(DWord(Send(m, 0, 0x41)), 0x05u);
    m.SetStatusRegister(0x42);
    EXPECT_EQ(DWord(Send(m, 100, 0)), 0x42u);
    // Command 101 sub 0 clears the status register.
    Send(m, 101, 0);
    EXPECT_EQ(DWord(Send(m, 100, 0)), 0u);
}

// ---------------------------------------------------------------------------
// Measurement

TEST(SimModuleInputs, ValuesCarryTheDecimalsOfTheirRangeAndTheUserScaling)
{
    SimModule m;
    m.SetInputSignal(0, 12.5); // mV on +/- 600 mV
    // 12.5 mV with three decimals is the magnitude 12500.
    const std::uint32_t v = DWord(Send(m, 0, 0x00));
    EXPECT_EQ(v >> 24, 3u);
    EXPECT_NEAR(Decode(v), 12.5, 0.002);

    // Byte 0 of block 5 selects input 0's range; the value 0 gives +/- 35 mV.
    m.SetBlockByte(5, 0, 0); // +/- 35 mV: four decimals
    m.SetInputSignal(0, -30.0);
    EXPECT_EQ(DWord(Send(m, 0, 0x00)) >> 24, 4u);
    EXPECT_NEAR(Decode(DWord(Send(m, 0, 0x00))), -30.0, 0.0005);
    EXPECT_NEAR(Decode(DWord(Send(m, 2, 0xAA))), -0.030, 0.0000005); // in volts, seven decimals

    // Q = 2, K = 0.5 for input 0: the register shows (value + Q) * K, the
    // measured value stays.
    for (int i = 0; i < 4; ++i) {
        // Q and K are little-endian in units of 1/10000. 20000 at bytes 0-3 is Q = 2, and 5000 at
        // bytes 8-11 is K = 0.5. So (-30 + 2) * 0.5 = -14.
        m.SetBlockByte(15, i, (20000 >> (8 * i)) & 0xFF);
        m.SetBlockByte(15, 8 + i, (5000 >> (8 * i)) & 0xFF);
    }
    EXPECT_NEAR(Decode(DWord(Send(m, 0, 0x00))), -14.0, 0.0005);
    // Sub 0x8C returns the measured value before Q and K are applied.
    EXPECT_NEAR(Decode(DWord(Send(m, 2, 0x8C))), -30.0, 0.0005);
}

TEST(SimModuleInputs, CalibrationConstantsComputedFromRawCountsMeasureTheSignal)
{
    // The range calibration's arithmetic: zero and span readings give the
    // offset and gain, which the module then applies.
    SimModule m;
    m.SetBlockByte(5, 0, 0); // +/- 35 mV
    m.SetInputSignal(0, 0.0);
    const auto zero = static_cast<std::int32_t>(DWord(Send(m, 2, 0x82)));
    m.SetInputSignal(0, 30.0);
    const auto span = static_cast<std::int32_t>(DWord(Send(m, 2, 0x82)));
    // This is mV per count times 1000. The bounds check that the counts moved the expected way
    // before anything is written.
    const double gain = 30.0 / (span - zero) * 1000.0;
    ASSERT_GT(gain, 0.0);
    ASSERT_LT(gain, 4.0);
    // The offset moves the zero reading onto 0x80000.
    const std::int32_t offset = 0x80000 - zero;
    const auto numerator = static_cast<std::uint32_t>(std::llround(gain * 1e9 + 1));
    // Block 7 takes the offset at bytes 0-3 and the numerator at bytes 4-7, each as two
    // little-endian words, low word first.
    Begin(m, 7);
    WriteWord(m, 0, offset & 0xFF, offset >> 8 & 0xFF);
    WriteWord(m, 2, offset >> 16 & 0xFF, offset >> 24 & 0xFF);
    WriteWord(m, 4, numerator & 0xFF, numerator >> 8 & 0xFF);
    WriteWord(m, 6, numerator >> 16 & 0xFF, numerator >> 24 & 0xFF);
    End(m, 7);
    m.SetInputSignal(0, 17.0);
    EXPECT_NEAR(Decode(DWord(Send(m, 2, 0x8C))), 17.0, 0.001);
}

TEST(SimModuleInputs, FourInputModelReadsNothingOnInputsFourToSeven)
{
    SimModule m;
    m.SetModel(204);
    EXPECT_GT(Decode(DWord(Send(m, 0, 0x03))), 0.0);
    // On model 204, input 3 still reads a positive value while input 4 reads exactly 0.
    EXPECT_EQ(Decode(DWord(Send(m, 0, 0x04))), 0.0);
}

TEST(SimModuleInputs, InternalThermometerFollowsItsConstants)
{
    SimModule m;
    m.SetInternalTemperature(30.0);
    const std::uint32_t a = DWord(Send(m, 2, 0x6D));
    const std::uint32_t b = DWord(Send(m, 2, 0x70));
    EXPECT_LT(a, 1u << 24);
    // The two thermometer constants differ by exactly 3000, and the first fits in 24 bits.
    EXPECT_EQ(a - b, 3000u);
    const Answer group = Send(m, 202, 4);
    const std::uint32_t t = group.data[4] | group.data[5] << 8 | group.data[6] << 16 | std::uint32_t(group.data[7]) << 24;
    EXPECT_NEAR(Decode(t), 30.0, 0.005);
}

TEST(SimModuleInputs, LiveThermocoupleCircuitsBreakForThreeSecondsInTen)
{
    SimModule m;
    // Each input's settings take 16 bytes of block 5, so input n's range byte sits at 16 * n.
    m.SetBlockByte(5, 16 * 2, 15); // AIN2 on "TC typ K"
    m.SetBlockByte(5, 16 * 5, 12); // AIN5 on "TC typ B"
    // Register 0x4E holds one break bit per input; bit 0, set by hand here, is never cleared by a
    // tick.
    m.SetRegister(0x4E, 0x01);     // a break set by hand stays
    m.AdvanceTime(8.0);
    EXPECT_EQ(DWord(Send(m, 0, 0x4E)), 0x01u); // frozen: no breaks of its own
    m.SetLive(true);
    m.AdvanceTime(6.5);
    // Only live time counts, so the frozen 8 s are ignored and this is 6.5 s, before any break.
    EXPECT_EQ(DWord(Send(m, 0, 0x4E)), 0x01u);
    m.AdvanceTime(1.0); // 7.5 s
    // 0x25 is bit 0 plus bits 2 and 5 of the two thermocouple inputs.
    EXPECT_EQ(DWord(Send(m, 0, 0x4E)), 0x25u);
    m.AdvanceTime(3.0); // 10.5 s
    EXPECT_EQ(DWord(Send(m, 0, 0x4E)), 0x01u);
    m.AdvanceTime(7.0); // 17.5 s, on the four-input model AIN5 is not there
    m.SetModel(204);
    // 17.5 s falls in the next break. Without AIN5, only bit 2 joins bit 0, giving 0x05.
    EXPECT_EQ(DWord(Send(m, 0, 0x4E)), 0x05u);
}

} // namespace
