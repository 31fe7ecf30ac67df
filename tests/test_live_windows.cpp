// The live-value windows' common tick, BitText, and the status register,
// digital input and digital output windows, against the simulated module.
#include "FaultSweep.h"
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "core/Nxxx639.h"
#include "core/StatusPanels.h"
#include "core/WindowCommands.h"
#include "windows/OkamAIN.h"
#include "windows/OkamAINservis.h"
#include "windows/OkamCNT.h"
#include "windows/OkamDIN.h"
#include "windows/OkamDOUT.h"
#include "windows/OkamKOMP.h"
#include "windows/StatReg.h"
#include "windows/SettingsAndLiveWindows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Request = SentRequest;

// Looks the label up by object name on every call, so it returns the text the window shows at that
// moment; the label must exist under that name.
QString Text(QWidget* w, const char* name) { return w->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
void Click(QWidget* w, const char* name) { w->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }

// Fixture for every live-window test: the simulated module from SimTest plus a virtual clock.
class LiveWindows : public SimTest {
protected:
    // The digital output tests read TickCount, Sleeps and ProcessCount from it to see the
    // one-second wait after a write, and that no messages are processed during it.
    VirtualClock clock_;
};

// One window type for the shared tick tests, run in a loop over all of them.
struct WindowCase {
    const char* name;
    WindowMaker make;
    // The timer interval in milliseconds that the window keeps after showing and after a tick.
    int interval;
    // True when the window stops its timer for the length of a tick and starts it again at the
    // end.
    bool timerOffDuringTick;
};

// The status register and digital inputs poll every 10 ms and the rest every 100 ms; only the
// status register leaves its timer running while it ticks.
std::vector<WindowCase> AllWindows()
{
    return {{"StatusReg", Maker<TFormStatusReg>(), 10, false},
            {"OkamDIN", Maker<TFormOkamDIN>(), 10, true},
            {"OkamDOUT", Maker<TFormOkamDOUT>(), 100, true},
            {"OkamCNT", Maker<TFormOkamCNT>(), 100, true},
            {"OkamAIN", Maker<TFormOkamAIN>(), 100, true},
            {"OkamKOMP", Maker<TFormOkamKOMP>(), 100, true},
            {"OkamAINservis", Maker<TFormOkamAINservis>(), 100, true}};
}

// A live window whose show handler changes its size, as a four-input layout does.
class ResizingLiveWindow : public LiveWindow {
public:
    // Builds a live window with a 100 ms interval and starts it on its own status bar, then stops
    // the timer so that no tick fires during the test.
    explicit ResizingLiveWindow(QWidget* owner) : LiveWindow(owner, {.IntervalMs = 100})
    {
        auto* bar = new QStatusBar(this);
        StartLive(bar);
        Timer1->stop();
    }
    void Timer1Timer() override {}

protected:
    // Changes the height only after the base show handler has run, so the test shows whether the
    // window is still centred on its owner at the new size.
    void FormShow() override
    {
        LiveWindow::FormShow();
        setFixedSize(width(), 150);
    }
};

} // namespace

// Each case is a byte, a bit index and the expected text. For example, 0x42 is 01000010, so bits 1
// and 6 give "1" and bit 2 gives "0". Indexes 8 and 255 lie outside the byte and give "0" even for
// 0xFF.
TEST(BitText, EachBitAndBitsOutsideTheByte)
{
    struct Case {
        std::uint8_t value, bit;
        const char* text;
    } cases[] = {{0x80, 7, "1"}, {0x7F, 7, "0"}, {0x01, 0, "1"}, {0xFE, 0, "0"}, {0x42, 1, "1"},
                 {0x42, 6, "1"}, {0x42, 2, "0"}, {0xFF, 8, "0"}, {0xFF, 255, "0"}, {0x00, 3, "0"}};
    // The byte and the bit are widened to int in the message so that they print as numbers rather
    // than as characters.
    for (const Case& c : cases)
        EXPECT_EQ(BitText(c.value, c.bit), QString::fromLatin1(c.text)) << int(c.value) << " bit " << int(c.bit);
}

// The common tick, for every window built on it.

TEST_F(LiveWindows, WithoutTDataATickDoesNothing)
{
    // The window is shown without a record: the tick must put no text in any panel, leave the
    // timer at its interval and, as the last check shows, make no call to the driver at all.
    for (const WindowCase& c : AllWindows()) {
        auto w = c.make();
        w->show();
        StatusRecorder recorder;
        ASSERT_TRUE(w->Timer1->isActive()) << c.name;
        w->Timer1Timer();
        EXPECT_TRUE(recorder.Texts().isEmpty()) << c.name;
        EXPECT_TRUE(w->Timer1->isActive()) << c.name;
        EXPECT_EQ(w->Timer1->interval(), c.interval) << c.name;
    }
    EXPECT_EQ(SimCallCount(), 0);
}

TEST_F(LiveWindows, BeforeAnyConnectionEveryTickShowsTheLinkTextAndTheTimerRuns)
{
    for (const WindowCase& c : AllWindows()) {
        // The fixture's data_ record is never connected, so every tick can only report that the
        // link is not ready.
        auto w = Show(c.make(), &data_);
        StatusRecorder recorder(Panel(w.get()));
        w->Timer1Timer();
        w->Timer1Timer();
        EXPECT_EQ(recorder.Texts(), QStringList({LinkNotReadyText, LinkNotReadyText})) << c.name;
        EXPECT_TRUE(w->Timer1->isActive()) << c.name;
    }
    // No request reaches the simulated module from any of the seven windows.
    EXPECT_EQ(SimRequestCount(), 0);
}

TEST_F(LiveWindows, TheTimerIsOffDuringTheTickWhereTheWindowSaysSoAndOnAfterIt)
{
    // Link connects the simulated module, so each tick makes its exchange and closes with the
    // status-0 text.
    Link();
    for (const WindowCase& c : AllWindows()) {
        auto w = Show(c.make(), &data_);
        // The status-0 text closes the tick; the timer state then is the one during the tick.
        std::vector<bool> activeAtText;
        // Records the timer state at each status text. Exactly one text is expected per tick, and
        // at that moment the timer must be off only for the windows that stop it.
        SetStatusObserver([&](QLabel*, const QString&) { activeAtText.push_back(w->Timer1->isActive()); });
        w->Timer1Timer();
        // Clears the observer before w goes out of scope at the end of the loop body, so it never
        // reads a destroyed window.
        SetStatusObserver({});
        ASSERT_EQ(activeAtText.size(), 1u) << c.name;
        EXPECT_EQ(activeAtText[0], !c.timerOffDuringTick) << c.name;
        EXPECT_TRUE(w->Timer1->isActive()) << c.name;
        EXPECT_EQ(Panel(w.get())->text(), OkText()) << c.name;
    }
}

TEST_F(LiveWindows, AFailedExchangeShowsTheDriverTextAndSwitchesTheTimerOnAgain)
{
    Link();
    for (const WindowCase& c : AllWindows()) {
        auto w = Show(c.make(), &data_);
        // Makes the simulated send fail with a timeout, so the tick stops at its first exchange.
        SimFailSend(1, SIM_ERR_TIMEOUT, 0);
        w->Timer1Timer();
        EXPECT_EQ(Panel(w.get())->text(), FailureText(SIM_ERR_TIMEOUT)) << c.name;
        EXPECT_TRUE(w->Timer1->isActive()) << c.name;
    }
    // Without this check, the failure-text assertion above would also pass if the two texts were
    // the same.
    EXPECT_NE(FailureText(SIM_ERR_TIMEOUT), OkText());
}

// Uses real time rather than calling the tick directly: the status register polls every 10 ms, so
// some request should arrive well within two seconds.
TEST_F(LiveWindows, TheTimerDrivesTheTick)
{
    TData& data = Link();
    TFormStatusReg w;
    w.Data = &data;
    w.show();
    QElapsedTimer waited;
    waited.start();
    // WaitForMoreEvents with a 20 ms limit keeps the loop from spinning, and the 2000 ms bound
    // keeps a timer that never fires from hanging the test.
    while (SimRequestCount() == 0 && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_GT(SimRequestCount(), 0);
}

TEST_F(LiveWindows, AClosedWindowPollsNoMore)
{
    for (const WindowCase& c : AllWindows()) {
        auto w = Show(c.make(), &data_);
        ASSERT_TRUE(w->Timer1->isActive());
        // reject hides the dialog, and the window must stop its timer along with it.
        w->reject();
        EXPECT_FALSE(w->isVisible()) << c.name;
        EXPECT_FALSE(w->Timer1->isActive()) << c.name;
    }
}

TEST_F(LiveWindows, TheMenuOpensEachWindowWithTData)
{
    // Fills the command table. Each menu item's object name is then looked up for its factory, and
    // the class and record of the window it builds are checked.
    RegisterSettingsAndLiveWindows();
    const struct {
        const char* item;
        const char* className;
    } items[] = {{"Statusregistr1", "TFormStatusReg"},
                 {"OkamDIN2", "TFormOkamDIN"},
                 {"OkamDOUT1", "TFormOkamDOUT"},
                 {"OkamCNT", "TFormOkamCNT"},
                 {"OkamAIN2", "TFormOkamAIN"},
                 {"Kompartory2", "TFormOkamKOMP"},
                 {"Analogovvstupyservis1", "TFormOkamAINservis"}};
    for (const auto& item : items) {
        const WindowFactory factory = FindWindowCommand(QString::fromLatin1(item.item));
        ASSERT_TRUE(factory) << item.item;
        // No owner is passed, so the unique_ptr alone owns and deletes the window.
        std::unique_ptr<QDialog> w(factory(nullptr, &data_));
        EXPECT_STREQ(w->metaObject()->className(), item.className);
        auto* live = qobject_cast<LiveWindow*>(w.get());
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->Data, &data_);
    }
}

// Status register.

// Every exchange of a tick, the output window's read after its write among
// them: a failure ends the tick there with the driver's text, and the timer
// runs on.
TEST_F(LiveWindows, AFailureAtEachExchangeOfATickEndsItThere)
{
    // Each case gives how to open the window and how many exchanges one tick makes. The output
    // window after a click writes first and then reads, so it makes two.
    const struct {
        const char* name;
        std::function<std::unique_ptr<LiveWindow>(TData*)> open;
        int exchanges;
    } cases[] = {
        {"StatusReg", [](TData* d) -> std::unique_ptr<LiveWindow> { return Open<TFormStatusReg>(d); }, 1},
        {"OkamDIN", [](TData* d) -> std::unique_ptr<LiveWindow> { return Open<TFormOkamDIN>(d); }, 1},
        {"OkamDOUT with a write",
         [](TData* d) -> std::unique_ptr<LiveWindow> {
             // Ticking CheckBox2 and clicking Button1 queues a write of 0x02 for the next tick.
             auto w = Open<TFormOkamDOUT>(d);
             w->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
             Click(w.get(), "Button1");
             return w;
         },
         2},
    };
    TData& data = Link();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LiveWindow> w;
        // RunFaultSweep calls prepare, run and check once for each failing exchange k, and returns
        // the number of exchanges, which must match the case.
        const int exchanges = RunFaultSweep({
            .prepare = [&] {
                // Clears the simulated output state before each run, so the value read in check
                // comes only from this run's write.
                SimSetRegister(0x41, 0);
                w = c.open(&data);
                // The check asserts that the timer is active, so it has to be running; the
                // one-hour interval keeps it from adding exchanges of its own.
                w->Timer1->start(3600000); // running, but never firing within the test
                // Clears the log so that the exchanges counted start with the tick under test.
                SimClearLog();
            },
            .run = [&] { w->Timer1Timer(); },
            .check = [&](int k) {
                EXPECT_EQ(Panel(w.get())->text(), FailureText(SIM_ERR_TIMEOUT));
                EXPECT_TRUE(w->Timer1->isActive());
                if (c.exchanges == 2) { // the write before a failed read stays made
                    // When the second exchange (the read) fails, the write of 0x02 has already
                    // reached the module; when the write itself fails, the state stays 0.
                    EXPECT_EQ(SimGetRegister(0x41), k == 2 ? 0x02u : 0u);
                }
            },
        });
        EXPECT_EQ(exchanges, c.exchanges);
    }
}

TEST_F(LiveWindows, ALayoutChangedWhenShownIsCentredOnTheOwner)
{
    QWidget owner;
    // Places the owner far enough from the screen edges that a centred window is never moved to
    // stay on screen.
    owner.setGeometry(150, 100, 500, 400); // well inside the offscreen screen of 800 x 600
    owner.show();
    ResizingLiveWindow window(&owner);
    window.resize(300, 300);
    window.show();
    // The show handler set the height to 150, replacing the 300 set before showing.
    EXPECT_EQ(window.height(), 150);
    const QPoint ownerCentre = owner.frameGeometry().center();
    const QPoint centre = window.frameGeometry().center();
    // Allows one pixel for the rounding of odd sizes when the two frames are centred.
    EXPECT_LE(std::abs(centre.x() - ownerCentre.x()), 1);
    EXPECT_LE(std::abs(centre.y() - ownerCentre.y()), 1);
}

TEST_F(LiveWindows, StatusRegisterShowsEveryBitInItsColumnAndRow)
{
    TData& data = Link();
    auto w = Open<TFormStatusReg>(&data);
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Status registr"));
    // Byte 0 is 0x42, byte 3 is 0x81, and bytes 1 and 2 are zero. Both 0x42 and 0x81 read the same
    // in either bit order, so the column checks below hold whichever end of the column holds bit
    // 0.
    SimSetStatusRegister(0x42u | (0x81u << 24));
    w->Timer1Timer();

    // The first field is the module address, 1 here; 100 is the request code for the status
    // register read.
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 100, 0, 0, 0, 0, 0, 0}}));
    // Column of byte 0: "FN" is row 1 and "ERR24" row 6.
    EXPECT_EQ(Text(w.get(), "Label2"), QStringLiteral("FN"));
    EXPECT_EQ(Text(w.get(), "Label7"), QStringLiteral("ERR24"));
    QString column0, column3;
    for (int n = 0; n < 8; ++n) {
        // Labels 33 to 40 hold byte 0's column and 57 to 64 hold byte 3's; 41 to 56 hold the two
        // zero bytes, checked below.
        column0 += w->findChild<QLabel*>(QStringLiteral("Label%1").arg(33 + n))->text();
        column3 += w->findChild<QLabel*>(QStringLiteral("Label%1").arg(57 + n))->text();
    }
    EXPECT_EQ(column0, QStringLiteral("01000010"));
    EXPECT_EQ(column3, QStringLiteral("10000001"));
    for (int label = 41; label <= 56; ++label)
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label%1").arg(label))->text(), QStringLiteral("0"));
    EXPECT_EQ(Panel(w.get())->text(), OkText());
}

TEST_F(LiveWindows, StatusRegisterKeepsTheAddressOfWhenItWasShown)
{
    TData& data = Link();
    auto w = Open<TFormStatusReg>(&data);
    // Changing the record after the window is shown must not change where the tick sends its
    // request.
    data.Address = 7;
    w->Timer1Timer();
    ASSERT_EQ(SentRequests().size(), 1u);
    // The request still goes to address 1, the address in the record when the window was shown.
    EXPECT_EQ(SentRequests()[0][0], 1);
}

TEST_F(LiveWindows, AFailedStatusReadLeavesEveryBit)
{
    TData& data = Link();
    auto w = Open<TFormStatusReg>(&data);
    SimSetStatusRegister(0x42);
    w->Timer1Timer();
    // The module now holds 0xFF, but the failed read must leave the labels showing 0x42.
    SimSetStatusRegister(0xFF);
    SimFailSend(1, SIM_ERR_TIMEOUT, 0);
    w->Timer1Timer();
    EXPECT_EQ(Text(w.get(), "Label33"), QStringLiteral("0"));
    EXPECT_EQ(Text(w.get(), "Label34"), QStringLiteral("1"));
    EXPECT_EQ(Panel(w.get())->text(), FailureText(SIM_ERR_TIMEOUT));
}

TEST_F(LiveWindows, ClearingTheStatusRegisterSendsOneRequestAndShowsNothingWhenGood)
{
    TData& data = Link();
    auto w = Open<TFormStatusReg>(&data);
    SimSetStatusRegister(0x42);
    w->Timer1Timer();
    SimClearLog();
    StatusRecorder recorder;
    Click(w.get(), "Button2");
    // Clearing sends code 101 once, to the address of the shown window.
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 101, 0, 0, 0, 0, 0, 0}}));
    EXPECT_TRUE(recorder.Texts().isEmpty());
    // The clear does not touch the labels; bit 6 of 0x42 still shows until a tick reads the
    // register again.
    EXPECT_EQ(Text(w.get(), "Label34"), QStringLiteral("1")); // until the next tick

    // A refused clear is reported with the driver's text, unlike a good clear, which shows
    // nothing.
    SimFailSend(1, SIM_ERR_REFUSED, 0);
    Click(w.get(), "Button2");
    EXPECT_EQ(recorder.Texts(), QStringList({FailureText(SIM_ERR_REFUSED)}));
}

TEST_F(LiveWindows, ClearingWithoutALinkShowsTheLinkTextAndSendsNothing)
{
    auto w = Open<TFormStatusReg>(&data_);
    StatusRecorder recorder;
    Click(w.get(), "Button2");
    EXPECT_EQ(recorder.Texts(), QStringList({LinkNotReadyText}));
    EXPECT_EQ(SimRequestCount(), 0);
    // Nothing was ever read, so the label keeps its initial "0".
    EXPECT_EQ(Text(w.get(), "Label33"), QStringLiteral("0"));
}

// The white value boxes.

namespace {

// The darkest grey level of a box's frame on one side, across the frame's
// width at the middle of that side.
int DarkestOfSide(const QImage& image, int frameWidth, int side)
{
    // Starts at 255 (white) and keeps the lowest grey level found. For a frame width of 2 on the
    // left side, it samples x = 0 and x = 1 at half the height. Sides 0 to 3 are left, top, right
    // and bottom.
    int darkest = 255;
    for (int d = 0; d < frameWidth; ++d) {
        const QPoint at[] = {{d, image.height() / 2},                     // left
                             {image.width() / 2, d},                      // top
                             {image.width() - 1 - d, image.height() / 2}, // right
                             {image.width() / 2, image.height() - 1 - d}}; // bottom
        darkest = std::min(darkest, qGray(image.pixel(at[side])));
    }
    return darkest;
}

} // namespace

// Each draws its sunken frame on all four sides: on every side a line of the
// frame stands apart from the white inside, and the upper and left edges are
// the darker ones.
TEST_F(LiveWindows, TheWhiteValueBoxesShowTheirSunkenFrameOnEverySide)
{
    const struct {
        WindowMaker make;
        std::vector<const char*> boxes;
    } cases[] = {{Maker<TFormStatusReg>(), {"Panel1", "Panel2", "Panel3", "Panel4"}},
                 {Maker<TFormOkamDIN>(), {"Panel1"}},
                 {Maker<TFormOkamCNT>(), {"Panel1", "Panel2"}}};
    for (const auto& c : cases) {
        // Opened with the unconnected record, so the boxes are drawn with their initial contents.
        auto w = Open(c.make(), &data_);
        for (const char* name : c.boxes) {
            SCOPED_TRACE(w->objectName().toStdString() + " " + name);
            auto* box = w->findChild<QFrame*>(QString::fromLatin1(name));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->frameShadow(), QFrame::Sunken);
            ASSERT_GT(box->frameWidth(), 0);
            // grab renders the box as it would appear on screen, frame included.
            const QImage image = box->grab().toImage();
            const int inside = qGray(image.pixel(image.width() / 2, image.height() / 2));
            EXPECT_EQ(inside, 255); // white
            const char* sides[] = {"left", "top", "right", "bottom"};
            int darkest[4];
            for (int side = 0; side < 4; ++side) {
                darkest[side] = DarkestOfSide(image, box->frameWidth(), side);
                // Each side must have some pixel at least 32 grey levels darker than the white
                // inside, or that edge counts as not drawn.
                EXPECT_LE(darkest[side], inside - 32) << sides[side] << " edge not drawn";
            }
            // Both the left and the top edge must be darker than both the right and the bottom
            // edge, which is what makes the frame look sunken.
            EXPECT_LT(std::max(darkest[0], darkest[1]), std::min(darkest[2], darkest[3]));
        }
    }
}

// Digital inputs.

TEST_F(LiveWindows, DigitalInputsShowDin0AndDin1)
{
    TData& data = Link();
    auto w = Open<TFormOkamDIN>(&data);
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Okamžité hodnoty digitálních vstupů"));
    SimSetRegister(0x40, 0x02);
    w->Timer1Timer();
    // Digital inputs are read with code 0 from register 0x40.
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 0, 0x40, 0, 0, 0, 0, 0}}));
    // With 0x02, bit 0 (din0) is clear and bit 1 (din1) is set.
    EXPECT_EQ(Text(w.get(), "Label33"), QStringLiteral("0"));
    EXPECT_EQ(Text(w.get(), "Label34"), QStringLiteral("1"));
    EXPECT_EQ(Panel(w.get())->text(), OkText());

    SimSetRegister(0x40, 0x01);
    // The module now holds 0x01, but the failed read leaves the labels showing 0x02.
    SimFailSend(1, SIM_ERR_TIMEOUT, 0);
    w->Timer1Timer();
    EXPECT_EQ(Text(w.get(), "Label33"), QStringLiteral("0"));
    EXPECT_EQ(Text(w.get(), "Label34"), QStringLiteral("1"));
}

// Digital outputs.

class DigitalOutputs : public LiveWindows {
protected:
    void Check(TFormOkamDOUT* w, int box, bool on)
    {
        // Boxes are numbered from 1, and box n stands for bit n-1 of the written value.
        w->findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(box))->setChecked(on);
    }
};

TEST_F(DigitalOutputs, ZapsatQueuesOneWriteThatTheNextTickMakesThenWaitsASecond)
{
    TData& data = Link();
    auto w = Open<TFormOkamDOUT>(&data);
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Zápis na digitální výstupy (GPIO)"));
    // Boxes 1 and 3 set bits 0 and 2, so the value written is 0x05.
    Check(w.get(), 1, true);
    Check(w.get(), 3, true);
    QStringList texts;
    std::vector<std::uint32_t> times;
    SetStatusObserver([&](QLabel*, const QString& text) {
        texts.append(text);
        times.push_back(clock_.TickCount());
    });
    Click(w.get(), "Button1");
    // The click only queues the write; nothing is sent until the tick.
    EXPECT_EQ(SimRequestCount(), 0);
    w->Timer1Timer();
    SetStatusObserver({});

    // The write goes with code 1 to register 0x40, and the read of the output state comes from
    // register 0x41.
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 1, 0x40, 0, 0x05, 0, 0, 0}, {1, 0, 0x41, 0, 0, 0, 0, 0}}));
    // Two write texts, then the tick's closing OK text.
    EXPECT_EQ(texts, QStringList({QStringLiteral(" Data zapsána"), QStringLiteral(" Data zapsána"), OkText()}));
    ASSERT_EQ(times.size(), 3u);
    // The closing text comes 1000 virtual ticks after the second write text; that is the single
    // one-second sleep, taken without processing any messages.
    EXPECT_EQ(times[2] - times[1], 1000u);
    EXPECT_EQ(clock_.Sleeps(), std::vector<int>({1000}));
    EXPECT_EQ(clock_.ProcessCount(), 0);

    // One-shot: the next tick only reads.
    SimClearLog();
    w->Timer1Timer();
    // The queued write was used up by the previous tick, so this tick only reads.
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 0, 0x41, 0, 0, 0, 0, 0}}));
}

TEST_F(DigitalOutputs, SeveralClicksBeforeATickMakeOneWriteOfTheLast)
{
    TData& data = Link();
    auto w = Open<TFormOkamDOUT>(&data);
    Check(w.get(), 1, true);
    Click(w.get(), "Button1");
    Check(w.get(), 1, false);
    Check(w.get(), 4, true);
    Click(w.get(), "Button1");
    w->Timer1Timer();
    ASSERT_EQ(SentRequests().size(), 2u);
    // Only the state at the last click counts: box 1 off and box 4 on gives 0x08.
    EXPECT_EQ(SentRequests()[0], Request({1, 1, 0x40, 0, 0x08, 0, 0, 0}));
}

TEST_F(DigitalOutputs, ShowsTheStateOfEachOutput)
{
    TData& data = Link();
    auto w = Open<TFormOkamDOUT>(&data);
    // 0x0A is 1010 in binary, so outputs 2 and 4 (bits 1 and 3) are on.
    SimSetRegister(0x41, 0x0A);
    w->Timer1Timer();
    // Labels 7 to 10 show bits 0 to 3 in order, which gives "0101".
    EXPECT_EQ(Text(w.get(), "Label7") + Text(w.get(), "Label8") + Text(w.get(), "Label9") + Text(w.get(), "Label10"),
              QStringLiteral("0101"));
    EXPECT_EQ(Panel(w.get())->text(), OkText());
}

TEST_F(DigitalOutputs, AFailedWriteIsNotRepeatedAndMakesNoStateRead)
{
    TData& data = Link();
    auto w = Open<TFormOkamDOUT>(&data);
    Check(w.get(), 2, true);
    Click(w.get(), "Button1");
    SimFailSend(1, SIM_ERR_TIMEOUT, 0);
    w->Timer1Timer();
    // The failed write ends the tick, so the state is not read after it.
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 1, 0x40, 0, 0x02, 0, 0, 0}}));
    EXPECT_EQ(Panel(w.get())->text(), FailureText(SIM_ERR_TIMEOUT));
    // There is no one-second wait after a write that failed.
    EXPECT_TRUE(clock_.Sleeps().empty());
    EXPECT_TRUE(w->Timer1->isActive());

    SimClearLog();
    w->Timer1Timer();
    // The failed write is dropped, not retried: the next tick only reads.
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 0, 0x41, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(Panel(w.get())->text(), OkText());
}

TEST_F(DigitalOutputs, ZapsatWithoutALinkQueuesNothing)
{
    auto w = Open<TFormOkamDOUT>(&data_);
    Check(w.get(), 1, true);
    StatusRecorder recorder;
    Click(w.get(), "Button1");
    EXPECT_EQ(recorder.Texts(), QStringList({LinkNotReadyText}));
    // Without a link, the click is reported as not ready and queues no write.
    EXPECT_FALSE(w->WritePending);

    // Connected later, the first tick only reads the state.
    ASSERT_TRUE(ConnectSim(data_));
    SimClearLog();
    w->Timer1Timer();
    // After connecting later, the first tick makes no write from the earlier click.
    EXPECT_EQ(SentRequests(), std::vector<Request>({{1, 0, 0x41, 0, 0, 0, 0, 0}}));
}
