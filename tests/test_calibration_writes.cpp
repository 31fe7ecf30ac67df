// The calibration writes against the simulated module: the range set-up of
// block 5 and the constants of one range in blocks 7..14, their requests in
// order, the bytes they leave, where they let window messages through, a
// failure at every exchange, read-back differences, and the result texts.

#include "CalibrationTest.h"
#include "PrintTo.h"
#include "SimControl.h"
#include "SimLink.h"
#include "VirtualClock.h"

#include "calibration/CalibrationWrites.h"
#include "core/AinLayout.h"
#include "core/Nxxx639.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <vector>

namespace {

using Bytes8 = SentRequest;

// Reads count bytes of a block from the simulated module, starting at address from, as ints so
// that a mismatch prints numbers rather than characters.
std::vector<int> BlockBytes(int block, int from, int count)
{
    std::vector<int> bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(SimGetBlockByte(block, from + i));
    return bytes;
}

// Each test starts linked; the hook records how many requests had been sent each time window
// messages are processed, so a test can check where between exchanges the writes let messages
// through.
class CalibrationWrites : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        Link();
        clock_.OnProcessMessages([this] { processedAt_.push_back(SimRequestCount()); });
    }

    VirtualClock clock_;
    std::vector<int> processedAt_;
};

} // namespace

// The constants of input i and range r sit at 16 * r in block 7 + i, so input 0, range 11 lands at
// 176 in block 7; bytes 176..191 start at 0xAA to show which ones the write leaves alone.
TEST_F(CalibrationWrites, ConstantsOfTheLastRangeGoIntoTheInputsBlockAndAreReadBack)
{
    // A negative offset (a zero reading above mid-scale) and a numerator above
    // 2^31 (a gain above about 2.147) go in as their 32-bit patterns.
    for (int b = 176; b < 192; ++b)
        SimSetBlockByte(7, b, 0xAA);
    const std::int32_t offset = -5;
    const std::uint32_t numerator = 3999000001u;
    EXPECT_EQ(ZapisKonstanty(&data_, 0, 11, offset, numerator, 1000000000, 3), CalibrationResult::Ok);

    // The offset -5 goes into the requests as its two's-complement pattern 0xFFFFFFFB.
    EXPECT_EQ(SentRequests(), ExpectedAll(ZapisKonstantyRequests(0, 11, 0xFFFFFFFBu, numerator, 1000000000, 3)));
    // Little-endian: the offset (FB FF FF FF), the numerator 3999000001 = 0xEE5BE5C1 (C1 E5 5B
    // EE), the denominator 10^9 = 0x3B9ACA00 (00 CA 9A 3B), the decimals code 3, then 0 in byte
    // 13; bytes 14 and 15 keep their 0xAA.
    EXPECT_EQ(BlockBytes(7, 176, 16), (std::vector<int>{0xFB, 0xFF, 0xFF, 0xFF, 0xC1, 0xE5, 0x5B, 0xEE, 0x00, 0xCA,
                                                        0x9A, 0x3B, 3, 0, 0xAA, 0xAA}));
    // After every exchange but the last.
    std::vector<int> everyButLast;
    // The write takes 20 exchanges, and messages are processed after each of the first 19.
    for (int n = 1; n <= 19; ++n)
        everyButLast.push_back(n);
    EXPECT_EQ(processedAt_, everyButLast);
    EXPECT_TRUE(clock_.Sleeps().empty()); // no pause after the end of the block write
    EXPECT_EQ(data_.ConfigImage, ConfigImage{});
}

TEST_F(CalibrationWrites, NeutralConstantsOfAnyInputAndRange)
{
    const CalibrationConstants& n = NeutralConstants;
    EXPECT_EQ(ZapisKonstanty(&data_, 7, 6, n.Offset, n.GainNumerator, n.GainDenominator, n.DecimalsCode),
              CalibrationResult::Ok);
    EXPECT_EQ(SentRequests(), ExpectedAll(ZapisKonstantyRequests(7, 6, 0, 1, 1, 0)));
    // Input 7, range 6 is block 14, address 96; the neutral constants are offset 0, gain 1/1 and
    // decimals code 0.
    EXPECT_EQ(BlockBytes(14, 96, 14), (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
}

TEST_F(CalibrationWrites, AnInputOrRangeWithoutACalibrationRecordIsRefused)
{
    // Only inputs 0..7 and ranges 0..11 have a record; input 8 and range 12 are refused before any
    // request is sent.
    EXPECT_EQ(ZapisKonstanty(&data_, 8, 0, 0, 1, 1, 0), CalibrationResult::NoSuchInputOrRange);
    EXPECT_EQ(ZapisKonstanty(&data_, 0, 12, 0, 1, 1, 0), CalibrationResult::NoSuchInputOrRange);
    EXPECT_EQ(SimRequestCount(), 0);
}

// Block 5 holds one 16-byte record per input at 16 * i, and the input count at 0x80.
TEST_F(CalibrationWrites, RangeSetUpPutsEveryInputOnTheRangeAndKeepsTheLeadCompensation)
{
    for (int i = 0; i < 8; ++i) {
        SimSetBlockByte(5, 16 * i + 3, 1); // differential
        for (int b = 4; b < 16; ++b)
            SimSetBlockByte(5, 16 * i + b, 0x40 + b);
    }
    SimSetBlockByte(5, 0x80, 3);
    SimSetBlockByte(5, 0x81, 0x77);
    // The three values go into bytes 0..2 of every input's record and byte 3 becomes 0, while
    // bytes 4..15 keep the 0x40 + b pattern; 0x80 becomes 8 and 0x81 becomes 0.
    EXPECT_EQ(NastavRozsah(&data_, 9, 2, 1), CalibrationResult::Ok);

    EXPECT_EQ(SentRequests(), ExpectedAll(NastavRozsahRequests(9, 2, 1)));
    for (int i = 0; i < 8; ++i) {
        std::vector<int> record = {9, 2, 1, 0};
        for (int b = 4; b < 16; ++b)
            record.push_back(0x40 + b);
        EXPECT_EQ(BlockBytes(5, 16 * i, 16), record) << i;
    }
    EXPECT_EQ(BlockBytes(5, 0x80, 2), (std::vector<int>{8, 0}));
    // Between the two words of every input.
    EXPECT_EQ(processedAt_, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16}));
    EXPECT_TRUE(clock_.Sleeps().empty());
    EXPECT_EQ(data_.ConfigImage, ConfigImage{});
}

TEST_F(CalibrationWrites, WithoutTDataOrALinkNothingIsSent)
{
    // A null TData gives NoData, while a zero driver handle or a dropped connection gives
    // LinkNotReady; in neither case is anything sent.
    EXPECT_EQ(NastavRozsah(nullptr, 0, 0, 1), CalibrationResult::NoData);
    EXPECT_EQ(ZapisKonstanty(nullptr, 0, 0, 0, 1, 1, 0), CalibrationResult::NoData);
    TData noHandle = data_;
    noHandle.DriverHandle = 0;
    TData notConnected = data_;
    notConnected.Connected = false;
    for (const TData* d : {&noHandle, &notConnected}) {
        EXPECT_EQ(NastavRozsah(d, 0, 0, 1), CalibrationResult::LinkNotReady);
        EXPECT_EQ(ZapisKonstanty(d, 0, 0, 0, 1, 1, 0), CalibrationResult::LinkNotReady);
    }
    EXPECT_EQ(SimRequestCount(), 0);
}

TEST_F(CalibrationWrites, AValueReadBackThatDiffersGives102)
{
    const struct {
        const char* what;
        int block, address;
        std::function<std::uint8_t(const TData*)> call;
        std::uint8_t result;
        // The request count includes the read that shows the difference; an unverified byte lets
        // the whole run finish, with 20 or 28 requests and result 0.
        int requests; // up to the read that shows the difference
    } cases[] = {
        {"offset", 8, 32, [](const TData* d) { return ZapisKonstanty(d, 1, 2, 100, 2, 3, 4); }, 102, 17},
        {"numerator", 8, 37, [](const TData* d) { return ZapisKonstanty(d, 1, 2, 100, 2, 3, 4); }, 102, 18},
        {"denominator", 8, 43, [](const TData* d) { return ZapisKonstanty(d, 1, 2, 100, 2, 3, 4); }, 102, 19},
        {"decimals", 8, 44, [](const TData* d) { return ZapisKonstanty(d, 1, 2, 100, 2, 3, 4); }, 102, 20},
        {"byte 13 is not verified", 8, 45, [](const TData* d) { return ZapisKonstanty(d, 1, 2, 100, 2, 3, 4); }, 0, 20},
        {"range", 5, 48, [](const TData* d) { return NastavRozsah(d, 1, 0, 1); }, 102, 23},
        {"connection", 5, 81, [](const TData* d) { return NastavRozsah(d, 1, 0, 1); }, 102, 25},
        {"averaging", 5, 114, [](const TData* d) { return NastavRozsah(d, 1, 0, 1); }, 102, 27},
        {"input count", 5, 0x80, [](const TData* d) { return NastavRozsah(d, 1, 0, 1); }, 102, 28},
        {"input kind is not verified", 5, 35, [](const TData* d) { return NastavRozsah(d, 1, 0, 1); }, 0, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The simulator is reset and linked again for each case, so that only one corrupted byte
        // is marked and the request count starts from zero.
        SimReset();
        Link();
        SimCorruptReadBack(c.block, c.address);
        EXPECT_EQ(c.call(&data_), c.result);
        EXPECT_EQ(SimRequestCount(), c.requests);
    }
}

TEST(CalibrationResultTexts, OneForEveryCode)
{
    TData data;
    EXPECT_EQ(CalibrationResultText(&data, 1), QStringLiteral(" ") + DriverText(ComVelnet, 1));
    EXPECT_EQ(CalibrationResultText(&data, 99), QStringLiteral(" ") + DriverText(ComVelnet, 99));
    EXPECT_EQ(CalibrationResultText(&data, 100), QStringLiteral(" Připojení k modulu není inicializováno."));
    EXPECT_EQ(CalibrationResultText(&data, 101), QStringLiteral(" Připojení k modulu není inicializováno."));
    EXPECT_EQ(CalibrationResultText(&data, 102), QStringLiteral(" Chyba zápisu dat do paměti."));
}

TEST_F(CalibrationWrites, DriverTextsOfTheSimulatedLibraryForFailedExchanges)
{
    // The first exchange fails with status 3, and the result text comes from the simulated driver.
    SimFailSend(1, 3, 3);
    const std::uint8_t code = ZapisKonstanty(&data_, 0, 0, 0, 1, 1, 0);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(CalibrationResultText(&data_, code), QStringLiteral(" Modul požadavek odmítl"));
}

// A failure at each exchange ends the method at once with its status: no
// further request, so no end of block after a failed word.
struct FailureCase {
    const char* method;
    int exchange; // 1 = the first
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.method << " #" << c.exchange; }

class CalibrationWriteFailure : public SimTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CalibrationWriteFailure, ReturnsTheStatusOfTheFailedExchange)
{
    const FailureCase c = GetParam();
    TData& data = Link();
    constexpr std::int32_t Code = 42;
    // Exchange c.exchange fails with code 42, and the method must return that code unchanged.
    SimFailSend(c.exchange, Code, Code);
    const bool constants = std::string(c.method) == "ZapisKonstanty";
    const std::uint8_t result = constants ? ZapisKonstanty(&data, 2, 5, 1234, 5678, 1000000000, 2)
                                          : NastavRozsah(&data, 5, 0, 1);
    EXPECT_EQ(result, Code);
    const std::vector<ModuleRequest> all = constants ? ZapisKonstantyRequests(2, 5, 1234, 5678, 1000000000, 2)
                                                     : NastavRozsahRequests(5, 0, 1);
    // The requests that were sent are exactly those up to and including the one that failed.
    const std::vector<ModuleRequest> upTo(all.begin(), all.begin() + c.exchange);
    EXPECT_EQ(SentRequests(), ExpectedAll(upTo));
}

// Each exchange fails in turn: 20 for ZapisKonstanty and 28 for NastavRozsah, which are the
// exchange counts the other tests show.
std::vector<FailureCase> EveryExchange()
{
    std::vector<FailureCase> cases;
    for (int n = 1; n <= 20; ++n)
        cases.push_back({"ZapisKonstanty", n});
    for (int n = 1; n <= 28; ++n)
        cases.push_back({"NastavRozsah", n});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryExchange, CalibrationWriteFailure, ::testing::ValuesIn(EveryExchange()));
