// The internal thermometer calibration through its real window against the
// simulated module, on the virtual clock: its controls, a whole calibration
// opened from the main menu, the requests and constants of block 6, the
// entry and measured-value errors, failed exchanges at every step, the
// verification, the buttons in each state, the link poll, and a calibration
// that the operator presses buttons in or closes while it runs.

#include "CalibrationTest.h"
#include "LocaleScope.h"
#include "PrintTo.h"
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "calibration/CalibrationWindows.h"
#include "calibration/KalibraceIT.h"
#include "core/Hlavni.h"
#include "core/Nxxx639.h"
#include "core/WindowCommands.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using Form = TFormKalibraceIT;
using Bytes8 = SentRequest;

// Each of the three buttons and each of the two direct ticks in the unconnected test records this
// text once, which gives the five equal entries that test expects.
const QString LinkText = QStringLiteral(" Připojení k modulu není inicializováno.");

// What the memo holds after the prompt of "Kalibrace", by outcome.
const QStringList AfterKalibrace = {Form::IdlePrompt, "", Form::SeparatorLine, "", Form::TemperaturePrompt};
// The closing lines built from the form's cancel line; every outcome that ends without writing
// expects them after the prompt lines, and after the error line where there is one.
QStringList CancelLines() { return ClosingLines<Form>(Form::CancelLine); }
// The closing lines built from the success line; they follow the prompt lines only when all
// thirteen requests went through and the read-back matched.
QStringList SuccessLines() { return ClosingLines<Form>(Form::SuccessLine); }

// The thirteen requests of a calibration that writes these constants.
std::vector<Bytes8> CalibrationRequests(std::int32_t numerator)
{
    // The cast to unsigned makes n >> 16 give the upper half word without sign bits, so a
    // numerator is written low word first: 5000000 = 0x004C4B40 becomes WriteWord(4, 0x4B40) and
    // WriteWord(6, 0x004C).
    const auto n = static_cast<std::uint32_t>(numerator);
    // The order is the two service-register readings, the opening of block 6, three double words
    // as six words (0 at address 0, the numerator at 4, the denominator 0x05F5E100 = 100000000 at
    // 8), the closing of block 6, then one double-word read-back at each of 0, 4 and 8.
    const std::vector<ModuleRequest> r = {
        ReadServiceRegister(0x6D), ReadServiceRegister(0x70), BeginBlockWrite(6),
        WriteWord(0, 0),           WriteWord(2, 0),           WriteWord(4, n & 0xFFFF),
        WriteWord(6, n >> 16),     WriteWord(8, 0xE100),      WriteWord(10, 0x05F5),
        EndBlockWrite(6),          ReadBlockDWord(0, 6),      ReadBlockDWord(4, 6),
        ReadBlockDWord(8, 6)};
    // ExpectedAll turns the list into the form that SentRequests() is compared with.
    return ExpectedAll(r);
}

// Every test in this fixture starts from a reset simulator, and the virtual clock lives exactly as
// long as the test.
class ThermometerTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // The reset comes after the base SetUp, so no test sees the registers, blocks or request
        // log that an earlier test left behind.
        SimReset();
    }

    // "Kalibrace", the entry, "Potvrzení".
    void Calibrate(Form& form, const QString& entry)
    {
        // "Kalibrace" moves the form from Idle to AwaitingTemperature; without it "Potvrzení" does
        // nothing.
        Button(form, "Button1")->click();
        Edit(form, "Edit2")->setText(entry);
        // The log is cleared just before "Potvrzení", so SentRequests() holds only the
        // calibration's own exchanges and can be compared with CalibrationRequests as a whole.
        SimClearLog();
        Button(form, "Button2")->click();
    }

    // Tests read the recorded pauses through Sleeps() and hook each point where messages are
    // processed through OnProcessMessages.
    VirtualClock clock_;
};

} // namespace

TEST_F(ThermometerTest, TheWindowAsCreated)
{
    Form form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kalibrace interního teploměru"));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(form.findChild<QLabel*>("Label2")->text(), QStringLiteral("Zadaná hodnota [°C]"));
    EXPECT_EQ(form.findChild<QLabel*>("Label3")->text(), QStringLiteral("Pokyn"));
    EXPECT_EQ(Edit(form, "Edit2")->text(), QStringLiteral("20,0"));
    const std::pair<const char*, const char*> buttons[] = {
        {"Button1", "Kalibrace"}, {"Button2", "Potvrzení"}, {"Button4", "Zrušit"}, {"Button3", "Cancel"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(Button(form, name)->text(), QString::fromUtf8(caption)) << name;
    auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
    EXPECT_FALSE(memo->isReadOnly()); // a memo with a vertical scroll bar, nothing more
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The memo starts with the idle prompt alone, and later expectations add lines to this single
    // line.
    EXPECT_EQ(MemoLines(form), QStringList{Form::IdlePrompt});
    EXPECT_EQ(form.findChild<QStatusBar*>("StatusBar1")->findChildren<QLabel*>().size(), 1);
    // The 500 ms link poll is already running after construction, before any button is pressed.
    EXPECT_EQ(form.Timer1->interval(), 500);
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.CalibrationState(), Form::Idle);
    // The separator is 66 underscores followed by one space.
    EXPECT_EQ(Form::SeparatorLine, QString(66, u'_') + u' ');
}

TEST_F(ThermometerTest, LongMemoLinesWrapAtTheMemosWidth)
{
    TData& data = Link();
    // Equal readings give a difference of zero, so there is nothing to divide by and the form
    // shows the measured-value error, a line long enough to need wrapping.
    SimSetServiceRegister(0x6D, 1000);
    SimSetServiceRegister(0x70, 1000); // equal readings: the measured-value error
    auto form = Open<Form>(&data);
    Calibrate(*form, QStringLiteral("20"));

    auto* memo = form->findChild<QPlainTextEdit*>("Memo1");
    ASSERT_TRUE(MemoLines(*form).contains(Form::MeasuredValueError));
    ExpectMemoWraps(*memo, Form::MeasuredValueError);
}

TEST_F(ThermometerTest, TheHiddenMenuItemOpensTheWindowForAWholeCalibration)
{
    RegisterCalibrationWindows();
    TForm1 main;
    ASSERT_NE(main.Data, nullptr);
    ASSERT_TRUE(ConnectSim(*main.Data));
    // The item is looked up by its object name because it exists in the menu but is not visible.
    auto* item = main.findChild<QAction*>("Kalibraceinternhoteplomru1");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible());

    // With 2500 counts between the readings, an entry of 30,0 gives the gain 30 / 2500 = 0.012,
    // and 0.012 × 100000000 = 1200000 is the numerator checked in the log and in block 6.
    SimSetInternalTemperature(25.0); // 2500 counts between the two readings
    bool inspected = false;
    // The whole calibration runs inside this callback while the window is shown modally, and the
    // inspected flag proves afterwards that the callback ran at all.
    WhenModalShown([&](QWidget* modal) {
        auto* form = qobject_cast<Form*>(modal);
        ASSERT_NE(form, nullptr);
        inspected = true;
        EXPECT_EQ(form->Data, main.Data);
        EXPECT_EQ(form->parentWidget(), &main);
        // The poll is stopped so that no ReadRegister(0) of a tick slips into the request log
        // compared below.
        form->Timer1->stop();
        StatusRecorder recorder(form->StatusPanel());
        Button(*form, "Button1")->click();
        Edit(*form, "Edit2")->setText(QStringLiteral("30,0"));
        SimClearLog();
        Button(*form, "Button2")->click();
        // The status panel goes blank, shows the measuring text, blanks, shows the writing text
        // and ends blank.
        EXPECT_EQ(recorder.Texts(), (QStringList{" ", Form::MeasuringText, " ", Form::WritingText, " "}));
        EXPECT_EQ(MemoLines(*form), AfterKalibrace + SuccessLines());
        EXPECT_EQ(SentRequests(), CalibrationRequests(1200000));
    });
    item->trigger();
    EXPECT_TRUE(inspected);

    // Block 6 holds exactly what CalibrationRequests wrote: 0 at address 0, the numerator at 4 and
    // the denominator 100000000 at 8.
    EXPECT_EQ(BlockDWord(6, 0), 0u);
    EXPECT_EQ(BlockDWord(6, 4), 1200000u);
    EXPECT_EQ(BlockDWord(6, 8), 100000000u);
    // The module now measures the entered temperature.
    const ModuleReply group = ModuleExchange(main.Data->InterfaceType, main.Data->DriverHandle, 1, ReadServiceBlock(4));
    ASSERT_TRUE(group.Ok());
    EXPECT_DOUBLE_EQ(DecodeValue(static_cast<std::uint8_t>(group.Reply[4]), static_cast<std::uint8_t>(group.Reply[5]),
                                 static_cast<std::uint8_t>(group.Reply[6]), static_cast<std::uint8_t>(group.Reply[7])),
                     30.0);
    DisconnectSim(*main.Data);
}

TEST_F(ThermometerTest, TheWordsOfAKnownGainAndWhereMessagesAreProcessed)
{
    TData& data = Link();
    SimSetServiceRegister(0x6D, 1000);
    SimSetServiceRegister(0x70, 500);
    auto form = Open<Form>(&data);
    std::vector<int> processedAt;
    // Each time the form processes messages, the hook records how many requests had been sent by
    // then.
    clock_.OnProcessMessages([&] { processedAt.push_back(SimRequestCount()); });
    Calibrate(*form, QStringLiteral("25.0"));

    // Gain 0.05: numerator 0x004C4B40, denominator 0x05F5E100.
    EXPECT_EQ(SentRequests(), CalibrationRequests(5000000));
    // The measuring pause is the only sleep, a single one of 1000.
    EXPECT_EQ(clock_.Sleeps(), std::vector<int>{1000}); // the wait processes no messages
    // Messages are processed once at each request count from 3 to 8 and at 11 and 12, and never at
    // counts 0 to 2, 9, 10 or 13.
    EXPECT_EQ(processedAt, (std::vector<int>{3, 4, 5, 6, 7, 8, 11, 12}));
    EXPECT_EQ(MemoLines(*form), AfterKalibrace + SuccessLines());
    EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" "));
    EXPECT_EQ(form->CalibrationState(), Form::Idle);
    // Block 6 is closed again after a successful run.
    EXPECT_FALSE(SimBlockOpen(6));
    // The calibration leaves the data's configuration image at its default.
    EXPECT_EQ(data.ConfigImage, ConfigImage{});
}

TEST_F(ThermometerTest, TheEnteredTemperatureTakesAPointOrACommaInEitherLocale)
{
    TData& data = Link();
    SimSetServiceRegister(0x6D, 1000);
    SimSetServiceRegister(0x70, 500);
    const struct {
        QLocale locale;
        const char* entry;
        // A zero marks a case that must not write: either the entry error or, for "-0,5", the
        // measured-value error.
        std::int32_t numerator; // 0: the entry error
    } cases[] = {
        // 25.5 / 500 is the double a hair below 0.051: its exact product truncates.
        {QLocale::c(), "25.5", 5099999},
        {QLocale::c(), "25,5", 5099999},
        {CommaLocale, "25.5", 5099999},
        {CommaLocale, "25,5", 5099999},
        {QLocale::c(), "-0,5", 0}, // a negative gain: the measured-value error, below
        {QLocale::c(), "1.234,5", 0},
        {CommaLocale, "1 234,5", 0},
        {QLocale::c(), "", 0},
        {QLocale::c(), "abc", 0},
        {QLocale::c(), "25 °C", 0},
        {QLocale::c(), "nan", 0},
        {QLocale::c(), "1e999", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The locale is set only for this case; the scope restores the previous one when the
        // iteration ends.
        LocaleScope locale(c.locale);
        // A new form is opened for each case, but the simulator is not reset between cases, so the
        // readings of 1000 and 500 stay set throughout.
        auto form = Open<Form>(&data);
        // The number of pauses is taken before the run, so the check below can show that an entry
        // error stops the run ahead of the measuring pause and of any request.
        const std::size_t sleeps = clock_.Sleeps().size();
        Calibrate(*form, QString::fromUtf8(c.entry));
        if (c.numerator != 0) {
            EXPECT_EQ(SentRequests(), CalibrationRequests(c.numerator));
            EXPECT_EQ(MemoLines(*form), AfterKalibrace + SuccessLines());
        } else if (QString::fromUtf8(c.entry) == "-0,5") {
            EXPECT_EQ(MemoLines(*form), AfterKalibrace + QStringList{Form::MeasuredValueError} + CancelLines());
        } else {
            EXPECT_EQ(SimRequestCount(), 0);
            EXPECT_EQ(clock_.Sleeps().size(), sleeps); // no measuring pause
            EXPECT_EQ(MemoLines(*form), AfterKalibrace + QStringList{Form::EntryError} + CancelLines());
        }
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
    }
}

TEST_F(ThermometerTest, TheGainMustLieWithin0And4)
{
    TData& data = Link();
    const struct {
        const char* entry;
        std::uint32_t a, b;
        bool accepted;
        std::int32_t numerator;
    } cases[] = {
        {"2000", 1000, 500, true, 400000000},     // exactly 4
        {"0", 1000, 500, true, 0},                // exactly 0
        {"1e-400", 1000, 500, true, 0},           // too small for a double: 0, as "0"
        {"15,0", 600, 500, true, 14999999},       // 0.15 lies a hair below: the exact product truncates
        {"-10", 500, 1000, true, 2000000},        // both reversed: positive
        {"2000,0005", 1000, 500, false, 0},       // 4.000001
        {"10", 500, 1000, false, 0},              // negative
        {"25", 1000, 1000, false, 0},             // equal readings: no division
        {"25", 0, 500, false, 0},                 // reading A of 0
        {"25", 0xFFFFFF, 0xFFFFFE, false, 0},     // gain 25
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each case resets the simulator and links again, so block 6 starts from the same contents
        // every time and a rejected case can be checked against 1000000 at address 4.
        SimReset();
        Link();
        SimSetServiceRegister(0x6D, c.a);
        SimSetServiceRegister(0x70, c.b);
        auto form = Open<Form>(&data);
        Calibrate(*form, QString::fromUtf8(c.entry));
        if (c.accepted) {
            EXPECT_EQ(SentRequests(), CalibrationRequests(c.numerator));
            EXPECT_EQ(BlockDWord(6, 4), static_cast<std::uint32_t>(c.numerator));
            EXPECT_EQ(MemoLines(*form), AfterKalibrace + SuccessLines());
        } else {
            // Only the two readings are sent: a rejected gain is found before the block is opened.
            EXPECT_EQ(SimRequestCount(), 2); // the two readings, nothing written
            EXPECT_EQ(BlockDWord(6, 4), 1000000u);
            EXPECT_EQ(MemoLines(*form), AfterKalibrace + QStringList{Form::MeasuredValueError} + CancelLines());
        }
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
    }
}

TEST_F(ThermometerTest, AFailedReadingEndsTheCalibrationWithItsText)
{
    // The failure falls on the first reading and then on the second; Edit2 keeps its default
    // "20,0" because a reading fails before the entry is used.
    for (int reading = 1; reading <= 2; ++reading) {
        SCOPED_TRACE(reading);
        SimReset();
        TData& data = Link();
        auto form = Open<Form>(&data);
        Button(*form, "Button1")->click();
        SimFailSend(reading, 1, 1);
        StatusRecorder recorder(form->StatusPanel());
        Button(*form, "Button2")->click();
        const QString text = DriverText(ComVelnet, 1);
        // The failure replaces the measuring text after a blank, with a leading space before the
        // driver's text.
        EXPECT_EQ(recorder.Texts(), (QStringList{Form::MeasuringText, " ", " " + text}));
        EXPECT_EQ(MemoLines(*form), AfterKalibrace + QStringList{text} + CancelLines());
        // The request count equals the number of the failing reading, so nothing is sent after the
        // failure.
        EXPECT_EQ(SimRequestCount(), reading);
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
    }
}

// Steps 11 to 14: a failure shows its text, writes nothing into the memo and
// keeps the state, so that "Potvrzení" starts the whole calibration again.
class ThermometerWriteFailure : public ThermometerTest, public ::testing::WithParamInterface<int> {};

TEST_P(ThermometerWriteFailure, KeepsTheStateForAnotherTry)
{
    // The parameter is the number of the failing exchange among the thirteen, from 3, the opening
    // of block 6, to 13, the last read-back.
    const int exchange = GetParam(); // 3 = the begin of the block write
    TData& data = Link();
    SimSetServiceRegister(0x6D, 1000);
    SimSetServiceRegister(0x70, 500);
    auto form = Open<Form>(&data);
    Button(*form, "Button1")->click();
    Edit(*form, "Edit2")->setText(QStringLiteral("25"));
    SimClearLog();
    SimFailSend(exchange, 3, 3);
    StatusRecorder recorder(form->StatusPanel());
    Button(*form, "Button2")->click();

    const std::vector<Bytes8> all = CalibrationRequests(5000000);
    // The failing exchange itself counts as sent, so the log holds the first `exchange` requests
    // of the full sequence.
    EXPECT_EQ(SentRequests(), std::vector<Bytes8>(all.begin(), all.begin() + exchange));
    EXPECT_EQ(recorder.Texts().back(), QStringLiteral(" Modul požadavek odmítl"));
    EXPECT_EQ(MemoLines(*form), AfterKalibrace);
    // The form stays in AwaitingTemperature with the memo unchanged, which is why a second
    // "Potvrzení" works without "Kalibrace".
    EXPECT_EQ(form->CalibrationState(), Form::AwaitingTemperature);

    SimClearLog();
    // Nothing is reset, so the retry runs the whole calibration again from the two readings.
    Button(*form, "Button2")->click();
    EXPECT_EQ(SentRequests(), all);
    EXPECT_EQ(MemoLines(*form), AfterKalibrace + SuccessLines());
    EXPECT_EQ(form->CalibrationState(), Form::Idle);
}

// Range is half-open, so the suite runs exchanges 3 to 13, eleven in all.
INSTANTIATE_TEST_SUITE_P(EveryWriteAndVerifyExchange, ThermometerWriteFailure, ::testing::Range(3, 14));

TEST_F(ThermometerTest, AConstantReadBackThatDiffersCancels)
{
    // The corrupted byte addresses lie in the double words at 0, 4 and 8, so they test the first,
    // second and third read-back.
    for (int address : {0, 5, 11}) {
        SCOPED_TRACE(address);
        SimReset();
        TData& data = Link();
        SimCorruptReadBack(6, address);
        auto form = Open<Form>(&data);
        Calibrate(*form, QStringLiteral("20"));
        // The verification stops at the first double word that differs: byte 0 gives 11 requests,
        // byte 5 (in the word at 4) gives 12, and byte 11 (in the word at 8) gives 13.
        EXPECT_EQ(SimRequestCount(), 11 + address / 4);
        EXPECT_EQ(MemoLines(*form), AfterKalibrace + QStringList{Form::VerificationError} + CancelLines());
        EXPECT_EQ(form->CalibrationState(), Form::Idle);
    }
}

TEST_F(ThermometerTest, EachButtonActsOnlyInItsState)
{
    TData& data = Link();
    auto form = Open<Form>(&data);
    // "Potvrzení" and "Zrušit" in Idle do nothing.
    Button(*form, "Button2")->click();
    Button(*form, "Button4")->click();
    EXPECT_EQ(SimRequestCount(), 0);
    EXPECT_EQ(MemoLines(*form), QStringList{Form::IdlePrompt});
    // Before "Kalibrace" the status panel is empty; afterwards it holds a single space.
    EXPECT_EQ(form->StatusPanel()->text(), QString());

    // "Kalibrace" once; a second press does nothing.
    Button(*form, "Button1")->click();
    // The second press falls in AwaitingTemperature, where "Kalibrace" no longer acts, so the memo
    // gains its prompt lines only once.
    Button(*form, "Button1")->click();
    EXPECT_EQ(MemoLines(*form), AfterKalibrace);
    EXPECT_EQ(form->StatusPanel()->text(), QStringLiteral(" "));
    EXPECT_EQ(form->CalibrationState(), Form::AwaitingTemperature);

    // "Zrušit" cancels; nothing was sent.
    Button(*form, "Button4")->click();
    EXPECT_EQ(MemoLines(*form), AfterKalibrace + CancelLines());
    EXPECT_EQ(form->CalibrationState(), Form::Idle);
    EXPECT_EQ(SimRequestCount(), 0);

    // "Cancel" closes in any state, writing nothing.
    Button(*form, "Button1")->click();
    Button(*form, "Button3")->click();
    // "Cancel" in AwaitingTemperature hides the form and stops its poll without sending anything.
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(SimRequestCount(), 0);
}

TEST_F(ThermometerTest, WithoutALinkEveryButtonAndTickShowsTheLinkText)
{
    // A TData that was never connected gives the link text instead of any exchange.
    TData data; // not connected
    auto form = Open<Form>(&data);
    StatusRecorder recorder(form->StatusPanel());
    for (const char* name : {"Button1", "Button2", "Button4"})
        Button(*form, name)->click();
    // The tick handler is called directly, so the test does not depend on the real timer.
    form->Timer1Timer();
    form->Timer1Timer();
    EXPECT_EQ(recorder.Texts(), QStringList(5, LinkText));
    EXPECT_EQ(MemoLines(*form), QStringList{Form::IdlePrompt});
    EXPECT_EQ(form->CalibrationState(), Form::Idle);

    // Without TData nothing at all happens.
    recorder.Clear();
    // With no TData at all, buttons and ticks change neither the memo nor the request log.
    auto bare = Open<Form>(nullptr);
    for (const char* name : {"Button1", "Button2", "Button4"})
        Button(*bare, name)->click();
    bare->Timer1Timer();
    EXPECT_TRUE(recorder.Texts().isEmpty());
    EXPECT_EQ(MemoLines(*bare), QStringList{Form::IdlePrompt});
    EXPECT_EQ(SimRequestCount(), 0);
}

TEST_F(ThermometerTest, TheTimerPollsInputZeroAndShowsOnlyFailures)
{
    TData& data = Link();
    auto form = Open<Form>(&data);
    // Only the first poll's exchange fails.
    SimFailSend(1, 1, 1);
    form->Timer1Timer();
    const QString failure = QStringLiteral(" ") + DriverText(ComVelnet, 1);
    EXPECT_EQ(form->StatusPanel()->text(), failure);
    // A later good poll does not clear the status, so the last failure stays visible.
    form->Timer1Timer(); // a good reading leaves the error text
    EXPECT_EQ(form->StatusPanel()->text(), failure);

    // The bus address is taken again at every tick.
    SimSetBusAddress(7);
    data.Address = 7;
    form->Timer1Timer();
    // The log was not cleared, so it holds the failed and the good poll at the first address, then
    // the one at 7.
    EXPECT_EQ(SentRequests(), (std::vector<Bytes8>{Expected(ReadRegister(0)), Expected(ReadRegister(0)),
                                                   Expected(ReadRegister(0), 7)}));
    // The window's own timer drives it.
    SimClearLog();
    form->Timer1->start();
    // The real timer must fire through the event loop; each call waits up to 100 ms for events
    // until the first request has been logged.
    while (SimRequestCount() == 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    form->Timer1->stop();
    EXPECT_EQ(SentRequests()[0], Expected(ReadRegister(0), 7));
}

TEST_F(ThermometerTest, ButtonsTicksAndACloseWaitWhileTheCalibrationRuns)
{
    for (bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar ? "closed by the title bar" : "Cancel");
        SimReset();
        TData& data = Link();
        auto form = Open<Form>(&data);
        Button(*form, "Button1")->click();
        Edit(*form, "Edit2")->setText(QStringLiteral("20"));
        SimClearLog();
        bool acted = false;
        // The hook acts only at the first point where messages are processed during the
        // calibration, then returns at once on every later call.
        clock_.OnProcessMessages([&] {
            if (acted)
                return;
            acted = true;
            for (const char* name : {"Button1", "Button2", "Button4"})
                Button(*form, name)->click();
            form->Timer1Timer();
            if (titleBar)
                form->close();
            else
                Button(*form, "Button3")->click();
            // The close request does not hide the form while the calibration is still running.
            EXPECT_TRUE(form->isVisible());
        });
        Button(*form, "Button2")->click();
        // The hook is removed so that later message processing cannot run it again.
        clock_.OnProcessMessages({});
        EXPECT_TRUE(acted);
        // The full thirteen requests and nothing else show that the presses and the tick inside
        // the run sent nothing; the numerator 100000000 × 20 / 2500 = 800000 assumes 2500 counts
        // between the reset simulator's readings.
        EXPECT_EQ(SentRequests(), CalibrationRequests(static_cast<std::int32_t>(100000000.0 * 20 / 2500)));
        EXPECT_EQ(MemoLines(*form), AfterKalibrace + SuccessLines());
        // The close requested during the run takes effect once the calibration has ended.
        EXPECT_FALSE(form->isVisible()); // closed once the calibration had ended
    }
}
