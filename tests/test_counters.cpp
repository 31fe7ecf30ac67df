// The counters window against the simulated module: the run state, the
// requests its buttons set and the order in which a tick carries them out,
// the preset texts, failures at each step, and a close during a tick.
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "core/Nxxx639.h"
#include "windows/OkamCNT.h"

#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <memory>
#include <vector>

namespace {

using Request = SentRequest;

// Command and register of each request, for the order of a tick.
std::vector<std::pair<int, int>> Steps()
{
    std::vector<std::pair<int, int>> steps;
    // Keeps only the second and third entries of each request, the read/write flag and the
    // register, so step lists compare which register a tick touched and in what order, ignoring
    // the value bytes.
    for (const Request& r : SentRequests())
        steps.emplace_back(r[1], r[2]);
    return steps;
}

constexpr std::pair<int, int> ReadRun{0, 0x70}, WriteRun{1, 0x70}, WriteReset{1, 0x71}, Preset0{1, 0x50},
    Preset1{1, 0x51}, Read0{0, 0x50}, Read1{0, 0x51};

// A counter read as it appears in the log: the flag byte is 0 and all four value bytes are zero.
const Request ReadCnt0{1, 0, 0x50, 0, 0, 0, 0, 0};
const Request ReadCnt1{1, 0, 0x51, 0, 0, 0, 0, 0};

// Fixture for the counters window. Each test either opens it connected and ticks it by hand, or
// opens it unlinked to see the not-ready path.
class Counters : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // The window is built here, before any test body runs, because Open hands it to ::Open by
        // value and keeps what comes back.
        w_ = std::make_unique<TFormOkamCNT>();
    }

    // Connected, shown, the timer stopped so that only the test ticks.
    void Open(bool connected = true)
    {
        if (connected)
            Link();
        w_ = ::Open(std::move(w_), &data_);
    }

    // A first tick that learns the run state, then a clean log.
    void OpenAfterFirstTick(std::uint32_t runBits = 0)
    {
        Open();
        // The run bits must be in place before this first tick, because the window reads 0x70 only
        // once.
        SimSetRegister(0x70, runBits);
        w_->Timer1Timer();
        // Clearing the log here means later expectations see only the requests of the tick under
        // test.
        SimClearLog();
    }

    QPushButton* Button(int n) { return ::Button(w_.get(), n); }
    QLineEdit* Edit(int n) { return ::Edit(w_.get(), n); }
    // Label3 shows counter 0 and Label4 shows counter 1, so the label number is 3 plus the
    // counter.
    QString Value(int counter) { return w_->findChild<QLabel*>(QStringLiteral("Label%1").arg(3 + counter))->text(); }
    QString Status() { return Panel(w_.get())->text(); }

    // Declared before w_, so the clock is built before the window and destroyed after it.
    VirtualClock clock_;
    std::unique_ptr<TFormOkamCNT> w_;
};

} // namespace

TEST_F(Counters, TheFirstTickTakesTheRunStateOnceThenReadsBothCounters)
{
    Open();
    EXPECT_EQ(w_->windowTitle(), QStringLiteral(" Okamžité hodnoty čítačů"));
    EXPECT_EQ(Value(0), QStringLiteral("0"));
    EXPECT_EQ(Edit(1)->text(), QStringLiteral("0"));
    SimSetRegister(0x70, 0b10);
    // The all-ones value must show as 4294967295, which confirms the counter is shown as unsigned.
    SimSetRegister(0x50, 0xFFFFFFFFu);
    SimSetRegister(0x51, 0x12345678u);
    w_->Timer1Timer();

    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 0, 0x70, 0, 0, 0, 0, 0}, ReadCnt0, ReadCnt1}));
    // Run bits 0b10 mean counter 1 runs and counter 0 does not. A running counter's button reads
    // "Stop", so Button1 says Start and Button2 says Stop.
    EXPECT_EQ(Button(1)->text(), QStringLiteral("Start"));
    EXPECT_EQ(Button(2)->text(), QStringLiteral("Stop"));
    EXPECT_EQ(Value(0), QStringLiteral("4294967295"));
    EXPECT_EQ(Value(1), QStringLiteral("305419896"));
    EXPECT_EQ(Status(), OkText());
    EXPECT_EQ(clock_.ProcessCount(), 2); // before each counter read only
    EXPECT_TRUE(w_->Timer1->isActive());

    // The module's run bits are not read again.
    SimSetRegister(0x70, 0b01);
    SimClearLog();
    w_->Timer1Timer();
    EXPECT_EQ(SentRequests(), std::vector<Request>({ReadCnt0, ReadCnt1}));
    EXPECT_EQ(Button(1)->text(), QStringLiteral("Start"));
}

TEST_F(Counters, StartWritesTheRunBitsOfBothCaptions)
{
    OpenAfterFirstTick(0b10);
    Button(1)->click();
    EXPECT_EQ(Button(1)->text(), QStringLiteral("Stop"));
    // A click only flips the caption and sets a request; nothing reaches the module until the
    // tick.
    EXPECT_EQ(SimRequestCount(), 0);
    w_->Timer1Timer();
    // The tick writes one bit per caption that reads "Stop". Here both do, so it writes 0b11, and
    // this write comes before the two counter reads.
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 1, 0x70, 0, 0b11, 0, 0, 0}, ReadCnt0, ReadCnt1}));

    SimClearLog();
    Button(2)->click();
    EXPECT_EQ(Button(2)->text(), QStringLiteral("Start"));
    w_->Timer1Timer();
    EXPECT_EQ(SentRequests()[0], Request({1, 1, 0x70, 0, 0b01, 0, 0, 0}));
}

// Two clicks put the caption back to Start, but the request stays set. The tick still writes 0b10,
// the bits the captions now show.
TEST_F(Counters, StartPressedTwiceBeforeATickWritesTheCaptionsAsTheyStand)
{
    OpenAfterFirstTick(0b10);
    Button(1)->click();
    Button(1)->click();
    EXPECT_EQ(Button(1)->text(), QStringLiteral("Start"));
    w_->Timer1Timer();
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 1, 0x70, 0, 0b10, 0, 0, 0}, ReadCnt0, ReadCnt1}));
}

// The clicks come in the order reset 1, reset 0, start 1, yet the tick writes the run bits first.
// It then writes both resets in one request to 0x71: Button3 gives bit 0 and Button4 gives bit 1.
TEST_F(Counters, BothResetsMakeOneWriteAfterTheRunBits)
{
    OpenAfterFirstTick();
    Button(4)->click();
    Button(3)->click();
    Button(2)->click();
    w_->Timer1Timer();
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 1, 0x70, 0, 0b10, 0, 0, 0},
                                                {1, 1, 0x71, 0, 0b11, 0, 0, 0},
                                                ReadCnt0,
                                                ReadCnt1}));

    SimClearLog();
    Button(4)->click();
    w_->Timer1Timer();
    EXPECT_EQ(SentRequests()[0], Request({1, 1, 0x71, 0, 0b10, 0, 0, 0}));
}

TEST_F(Counters, StartBeforeTheFirstReadyTickHasNoEffectOnTheModule)
{
    // The window opens unlinked, so the Start click changes the caption while no run state has
    // been learned.
    Open(false);
    Button(1)->click();
    EXPECT_EQ(Button(1)->text(), QStringLiteral("Stop"));
    StatusRecorder recorder;
    w_->Timer1Timer();
    EXPECT_EQ(recorder.Texts(), QStringList({LinkNotReadyText}));
    EXPECT_EQ(SimRequestCount(), 0);

    ASSERT_TRUE(ConnectSim(data_));
    SimClearLog();
    SimSetRegister(0x70, 0b00);
    w_->Timer1Timer();
    // Once linked, the first ready tick reads 0x70 as 0b00, and that reading overrides the earlier
    // Start caption. The pending run write then sends 0b00 as the captions now stand, so the
    // earlier Start has no effect on the module.
    EXPECT_EQ(Button(1)->text(), QStringLiteral("Start"));
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 0, 0x70, 0, 0, 0, 0, 0},
                                                {1, 1, 0x70, 0, 0b00, 0, 0, 0},
                                                ReadCnt0,
                                                ReadCnt1}));
}

// Presets: the text of the edit is read by the tick.

struct PresetCase {
    int counter;
    const char* text;
    // Writes means the value is sent and the counters are read. RangeError ends the tick at once.
    // NoNumber shows an error but still reads both counters.
    enum { Writes, RangeError, NoNumber } outcome;
    std::uint32_t value; // what Writes writes
};

// Lets gtest name each parameter by counter and text in failure output.
void PrintTo(const PresetCase& c, std::ostream* os) { *os << "CNT" << c.counter << " \"" << c.text << "\""; }

class CounterPresets : public Counters, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(CounterPresets, WriteOrShowTheErrorText)
{
    const PresetCase& c = GetParam();
    OpenAfterFirstTick();
    Edit(1 + c.counter)->setText(QString::fromUtf8(c.text));
    // Edit1 and Button6 belong to counter 0; Edit2 and Button7 belong to counter 1.
    Button(6 + c.counter)->click();
    StatusRecorder recorder;
    w_->Timer1Timer();

    const auto reg = static_cast<std::uint8_t>(0x50 + c.counter);
    const QString name = QStringLiteral("CNT%1").arg(c.counter);
    switch (c.outcome) {
    case PresetCase::Writes:
        // The value goes into the last four bytes, low byte first. For example, 0x12345678 is sent
        // as 0x78, 0x56, 0x34, 0x12.
        EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 1, reg, 0, static_cast<std::uint8_t>(c.value),
                                                     static_cast<std::uint8_t>(c.value >> 8),
                                                     static_cast<std::uint8_t>(c.value >> 16),
                                                     static_cast<std::uint8_t>(c.value >> 24)},
                                                    ReadCnt0,
                                                    ReadCnt1}));
        EXPECT_EQ(recorder.Texts(), QStringList({OkText()}));
        // Only the two error outcomes pause the window, each for 2000 through the virtual clock.
        EXPECT_TRUE(clock_.Sleeps().empty());
        break;
    case PresetCase::RangeError:
        // Nothing written, and the tick ends: no counter is read.
        EXPECT_EQ(SimRequestCount(), 0);
        EXPECT_EQ(recorder.Texts(),
                  QStringList({QStringLiteral(" Chyba hodnoty přednastavení %1 (rozsah 0 až 2^32-1)").arg(name)}));
        EXPECT_EQ(clock_.Sleeps(), std::vector<int>({2000}));
        break;
    case PresetCase::NoNumber:
        // Nothing written, and the counters are still read in this tick.
        EXPECT_EQ(SentRequests(), std::vector<Request>({ReadCnt0, ReadCnt1}));
        EXPECT_EQ(recorder.Texts(),
                  QStringList({QStringLiteral(" Chyba hodnoty přednastavení %1").arg(name), OkText()}));
        EXPECT_EQ(clock_.Sleeps(), std::vector<int>({2000}));
        break;
    }
    EXPECT_TRUE(w_->Timer1->isActive());

    // The preset is dropped either way.
    SimClearLog();
    // Whether the preset was written or rejected, it is cleared, so this tick only reads.
    w_->Timer1Timer();
    EXPECT_EQ(SentRequests(), std::vector<Request>({ReadCnt0, ReadCnt1}));
}

// Parsing accepts leading blanks, a sign, decimal digits, or $, 0x or 0X hex. Trailing characters
// are not accepted. A value that fits a signed 64-bit number but lies outside 0 to 2^32-1 is a
// range error; a larger value is no number. For example, 9223372036854775807 is 2^63-1, a range
// error, while one more is no number.
INSTANTIATE_TEST_SUITE_P(
    Texts, CounterPresets,
    ::testing::Values(PresetCase{0, "4294967295", PresetCase::Writes, 0xFFFFFFFFu},
                      PresetCase{1, "4294967295", PresetCase::Writes, 0xFFFFFFFFu},
                      PresetCase{0, "0", PresetCase::Writes, 0},
                      PresetCase{0, "-0", PresetCase::Writes, 0},
                      PresetCase{0, "   +305419896", PresetCase::Writes, 0x12345678u},
                      PresetCase{0, "$DEADbeef", PresetCase::Writes, 0xDEADBEEFu},
                      PresetCase{1, " 0x1f", PresetCase::Writes, 0x1F},
                      PresetCase{0, "0X10", PresetCase::Writes, 0x10},
                      PresetCase{0, "4294967296", PresetCase::RangeError, 0},
                      PresetCase{0, "-1", PresetCase::RangeError, 0},
                      PresetCase{1, "-$1", PresetCase::RangeError, 0},
                      PresetCase{0, "9223372036854775807", PresetCase::RangeError, 0},
                      PresetCase{0, "-9223372036854775808", PresetCase::RangeError, 0},
                      PresetCase{0, "0x7FFFFFFFFFFFFFFF", PresetCase::RangeError, 0},
                      PresetCase{0, "-0x8000000000000000", PresetCase::RangeError, 0},
                      PresetCase{0, "9223372036854775808", PresetCase::NoNumber, 0},
                      PresetCase{0, "-9223372036854775809", PresetCase::NoNumber, 0},
                      // Hexadecimal is read as a signed 64-bit number.
                      PresetCase{0, "$FFFFFFFFFFFFFFFF", PresetCase::RangeError, 0},
                      PresetCase{1, "0x8000000000000000", PresetCase::RangeError, 0},
                      PresetCase{0, "$FFFFFFFF", PresetCase::Writes, 0xFFFFFFFFu},
                      PresetCase{0, "$10000000000000000", PresetCase::NoNumber, 0},
                      PresetCase{0, "18446744073709551616", PresetCase::NoNumber, 0},
                      PresetCase{0, "999999999999999999999999999999", PresetCase::NoNumber, 0},
                      PresetCase{0, "abc", PresetCase::NoNumber, 0},
                      PresetCase{1, "abc", PresetCase::NoNumber, 0},
                      PresetCase{0, "", PresetCase::NoNumber, 0},
                      PresetCase{0, "   ", PresetCase::NoNumber, 0},
                      PresetCase{0, "12 ", PresetCase::NoNumber, 0}, // no trailing blank
                      PresetCase{1, "$1F ", PresetCase::NoNumber, 0},
                      PresetCase{0, "1.5", PresetCase::NoNumber, 0},
                      PresetCase{0, "+", PresetCase::NoNumber, 0},
                      PresetCase{0, "- 5", PresetCase::NoNumber, 0},
                      PresetCase{0, "$", PresetCase::NoNumber, 0},
                      PresetCase{0, "0x", PresetCase::NoNumber, 0},
                      PresetCase{0, "$-5", PresetCase::NoNumber, 0},
                      PresetCase{0, "0xG", PresetCase::NoNumber, 0},
                      PresetCase{0, "١٢", PresetCase::NoNumber, 0})); // digits of another script

// Counter 0's -1 is a range error, which ends the tick before counter 1's preset is handled, so
// nothing is sent. Counter 0's preset is dropped, and counter 1's 7 is written on the next tick.
TEST_F(Counters, APresetOutOfRangeLeavesTheOtherCountersPresetForTheNextTick)
{
    OpenAfterFirstTick();
    Edit(1)->setText(QStringLiteral("-1"));
    Edit(2)->setText(QStringLiteral("7"));
    Button(6)->click();
    Button(7)->click();
    w_->Timer1Timer();
    EXPECT_EQ(SimRequestCount(), 0);

    w_->Timer1Timer();
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 1, 0x51, 0, 7, 0, 0, 0}, ReadCnt0, ReadCnt1}));
}

// A failure at each step of a tick with every request pending ends the tick
// there; the requests of the steps reached are dropped, the later ones wait.

struct StepFailure {
    // SimFailSend makes this exchange of the tick fail with a timeout; every exchange before it
    // succeeds.
    int failAt; // 1 = the first exchange of the tick
    std::vector<std::pair<int, int>> nextTick;
};

void PrintTo(const StepFailure& c, std::ostream* os) { *os << "failure at exchange " << c.failAt; }

class CounterStepFailures : public Counters, public ::testing::WithParamInterface<StepFailure> {};

TEST_P(CounterStepFailures, EndTheTickThere)
{
    const StepFailure& c = GetParam();
    Open();
    SimSetRegister(0x50, 5);
    SimSetRegister(0x51, 6);
    // Start, reset 0 and both presets are all pending, so a tick makes seven exchanges in the
    // order of the all list.
    Button(1)->click();
    Button(3)->click();
    Edit(1)->setText(QStringLiteral("11"));
    Edit(2)->setText(QStringLiteral("12"));
    Button(6)->click();
    Button(7)->click();
    SimFailSend(c.failAt, SIM_ERR_TIMEOUT, 0);
    w_->Timer1Timer();

    using StepList = std::vector<std::pair<int, int>>;
    const StepList all{ReadRun, WriteRun, WriteReset, Preset0, Preset1, Read0, Read1};
    // The tick stops at the failing exchange. For example, failAt 3 logs ReadRun, WriteRun and
    // WriteReset, with the reset being the one that failed.
    EXPECT_EQ(Steps(), StepList(all.begin(), all.begin() + c.failAt));
    EXPECT_EQ(Status(), FailureText(SIM_ERR_TIMEOUT));
    EXPECT_EQ(Value(0), QStringLiteral("0")); // no value shown before the tick's end
    EXPECT_EQ(Value(1), QStringLiteral("0"));
    EXPECT_TRUE(w_->Timer1->isActive());

    SimClearLog();
    w_->Timer1Timer();
    EXPECT_EQ(Steps(), c.nextTick);
    EXPECT_EQ(Value(0), QString::number(SimGetRegister(0x50)));
    EXPECT_EQ(Value(1), QString::number(SimGetRegister(0x51)));
    EXPECT_EQ(Status(), OkText());
}

// A failure at the run read leaves the run state unlearned, so the next tick repeats everything.
// From failAt 2 on, the run state is known and each failed or earlier write is dropped. Once every
// write has been reached (failAt 5 to 7), only the two reads remain.
INSTANTIATE_TEST_SUITE_P(
    EachStep, CounterStepFailures,
    ::testing::Values(StepFailure{1, {ReadRun, WriteRun, WriteReset, Preset0, Preset1, Read0, Read1}},
                      StepFailure{2, {WriteReset, Preset0, Preset1, Read0, Read1}},
                      StepFailure{3, {Preset0, Preset1, Read0, Read1}},
                      StepFailure{4, {Preset1, Read0, Read1}},
                      StepFailure{5, {Read0, Read1}},
                      StepFailure{6, {Read0, Read1}},
                      StepFailure{7, {Read0, Read1}}));

// Messages are processed only before the two counter reads, with the timer off.

TEST_F(Counters, AButtonPressedDuringATickSetsARequestForTheNextAndNoTickRunsInside)
{
    OpenAfterFirstTick();
    int pumps = 0;
    clock_.OnProcessMessages([&] {
        ++pumps;
        // The timer is stopped while messages are processed, so no timer tick can start inside a
        // tick.
        EXPECT_FALSE(w_->Timer1->isActive());
        if (pumps == 1) {
            // Button3 asks for a reset of counter 0 during the tick; it is carried out on the next
            // tick, as bit 0b01.
            Button(3)->click();
            w_->Timer1Timer(); // a tick inside the tick does nothing
        }
    });
    w_->Timer1Timer();
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(SentRequests(), std::vector<Request>({ReadCnt0, ReadCnt1}));
    EXPECT_EQ(Status(), OkText());

    // The callback is removed so the following tick pumps messages without clicking again.
    clock_.OnProcessMessages({});
    SimClearLog();
    w_->Timer1Timer();
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 1, 0x71, 0, 0b01, 0, 0, 0}, ReadCnt0, ReadCnt1}));
}

TEST_F(Counters, CancelDuringATickClosesTheWindowWhenTheTickEnds)
{
    OpenAfterFirstTick();
    SimSetRegister(0x51, 42);
    bool visibleAfterCancel = false;
    int pumps = 0;
    clock_.OnProcessMessages([&] {
        if (++pumps == 1) {
            // Button5 is cancel. Inside a tick it must not close the window yet, which the
            // visibility check right after it records.
            Button(5)->click();
            visibleAfterCancel = w_->isVisible();
        }
    });
    w_->Timer1Timer();
    EXPECT_TRUE(visibleAfterCancel);
    // The tick runs to its end after the cancel: both counters are still read and the value 42 is
    // shown before the window hides and the timer stops.
    EXPECT_EQ(SentRequests(), std::vector<Request>({ReadCnt0, ReadCnt1}));
    EXPECT_EQ(Value(1), QStringLiteral("42"));
    EXPECT_FALSE(w_->isVisible());
    EXPECT_FALSE(w_->Timer1->isActive());
}

TEST_F(Counters, CancelOutsideATickClosesAtOnce)
{
    // No tick is running, so the cancel hides the window at once.
    Open();
    Button(5)->click();
    EXPECT_FALSE(w_->isVisible());
}
