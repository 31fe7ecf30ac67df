// The settings-dialog frame (show handler, the four buttons, status rules,
// progress numbers, block operations, sequences guarded against the dialog's
// own commands and closes) and the parse routines of the text fields.

#include "LocaleScope.h"
#include "PrintTo.h"
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "core/Nxxx639.h"
#include "windows/NastavDIN.h"
#include "windows/NastavDOUT.h"
#include "windows/NastavRezimDOUT.h"
#include "windows/ParseRoutines.h"
#include "windows/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Phase = SettingsDialog::Phase;

// Lets the text test name only a phase and a number. The Czech wording and the formatting come
// from SettingsDialog::ProgressText.
QString Progress(Phase phase, int number) { return SettingsDialog::ProgressText(phase, number); }

// ---------------------------------------------------------------------------
// Parse routines: one table, run under a point and a comma locale.

enum class Routine { FloatInRange, FloatClamped, ByteInRange, ByteClamped };

// One row of the parse table. It gives the routine to call, the input text, and the range passed
// to it. For the byte routines the range is truncated to int. It also gives the expected result
// under each locale and the value the target must hold when that result is true.
struct ParseCase {
    Routine routine;
    const char16_t* text;
    double minimum, maximum;
    bool okPoint;  // under a locale whose separator is "."
    bool okComma;  // under a locale whose separator is ","
    double value;  // stored on success
};

// The value every target starts from. A row whose routine returns false expects 77 in the target,
// so a routine that fails but still writes is caught. A byte target holds it as 77, which compares
// equal to 77.0 once it is widened back.
constexpr double Untouched = 77.0;

// Each row runs under both locales. The rows show that the empty text reads as 0 and still meets
// the range: it passes -10..10 but fails 1..10. Underflow reads as 0, and overflow fails the
// in-range routines but clamps to the nearer limit in the clamped ones. The byte routines take no
// fraction, exponent or trailing blank, but they do take a leading blank, a plus sign and
// hexadecimal.
const ParseCase parseCases[] = {
    // Either separator converts in any place but the last.
    {Routine::FloatInRange, u"1.5", -10, 10, true, true, 1.5},
    {Routine::FloatInRange, u"1,5", -10, 10, true, true, 1.5},
    {Routine::FloatInRange, u",5", -10, 10, true, true, 0.5},
    // A last character converts only as the locale's separator.
    {Routine::FloatInRange, u"1,", -10, 10, false, true, 1.0},
    {Routine::FloatInRange, u"1.", -10, 10, true, false, 1.0},
    {Routine::FloatInRange, u"", -10, 10, true, true, 0.0},
    {Routine::FloatInRange, u"", 1, 10, false, false, 0.0},
    {Routine::FloatInRange, u"abc", -10, 10, false, false, 0.0},
    {Routine::FloatInRange, u" 2.5 ", -10, 10, true, true, 2.5},
    {Routine::FloatInRange, u"-3", -10, 10, true, true, -3.0},
    {Routine::FloatInRange, u"+4", -10, 10, true, true, 4.0},
    {Routine::FloatInRange, u"1.5e3", 0, 10000, true, true, 1500.0},
    {Routine::FloatInRange, u"1e", 0, 10000, false, false, 0.0},
    {Routine::FloatInRange, u"1.2.3", -10, 10, false, false, 0.0},
    {Routine::FloatInRange, u"1,000.5", -10000, 10000, false, false, 0.0},
    {Routine::FloatInRange, u"1 000", -10000, 10000, false, false, 0.0},
    {Routine::FloatInRange, u"1\u00a0000", -10000, 10000, false, false, 0.0},
    {Routine::FloatInRange, u"0x10", -100, 100, false, false, 0.0},
    {Routine::FloatInRange, u"$10", -100, 100, false, false, 0.0},
    {Routine::FloatInRange, u"inf", -1e308, 1e308, false, false, 0.0},
    {Routine::FloatInRange, u"nan", -1e308, 1e308, false, false, 0.0},
    {Routine::FloatInRange, u"1e400", -1e308, 1e308, false, false, 0.0},
    // Too small for a double: as good as 0.
    {Routine::FloatInRange, u"1e-400", -10, 10, true, true, 0.0},
    {Routine::FloatInRange, u"-2,5e-999", -10, 10, true, true, 0.0},
    {Routine::FloatInRange, u"1e-400", 1, 10, false, false, 0.0},
    {Routine::FloatClamped, u"1e-99999999999999999999", 1, 100, true, true, 1.0},
    {Routine::FloatInRange, u"4.9e-324", -10, 10, true, true, 4.9e-324},
    {Routine::FloatInRange, u".", -10, 10, false, false, 0.0},
    {Routine::FloatInRange, u"-", -10, 10, false, false, 0.0},
    {Routine::FloatInRange, u"1.5x", -10, 10, false, false, 0.0},
    {Routine::FloatInRange, u"\u0663", -10, 10, false, false, 0.0}, // an Arabic-Indic 3
    {Routine::FloatInRange, u"10000", -10000, 10000, true, true, 10000.0},
    {Routine::FloatInRange, u"-10000", -10000, 10000, true, true, -10000.0},
    {Routine::FloatInRange, u"10000.0001", -10000, 10000, false, false, 0.0},
    {Routine::FloatInRange, u"-10000.5", -10000, 10000, false, false, 0.0},
    {Routine::FloatClamped, u"150", 0, 100, true, true, 100.0},
    {Routine::FloatClamped, u"-3", 0, 100, true, true, 0.0},
    {Routine::FloatClamped, u"", 0, 100, true, true, 0.0},
    {Routine::FloatClamped, u"12,5", 0, 100, true, true, 12.5},
    {Routine::FloatClamped, u"abc", 0, 100, false, false, 0.0},
    {Routine::FloatClamped, u"1e300", 0, 100, true, true, 100.0},
    // Too large for a double: above or below any range, so the limit.
    {Routine::FloatClamped, u"1e400", 0, 100, true, true, 100.0},
    {Routine::FloatClamped, u"-1e400", 0, 100, true, true, 0.0},
    {Routine::FloatClamped, u" +2,5e99999999999999999999 ", 0, 100, true, true, 100.0},
    {Routine::FloatClamped, u"-1.5E999", -10, 10, true, true, -10.0},
    {Routine::FloatClamped, u"1e400x", 0, 100, false, false, 0.0},
    {Routine::FloatClamped, u"1.2.3e400", 0, 100, false, false, 0.0},
    {Routine::FloatClamped, u"inf", 0, 100, false, false, 0.0},
    {Routine::FloatClamped, u"-", 0, 100, false, false, 0.0},
    {Routine::ByteInRange, u"255", 1, 255, true, true, 255},
    {Routine::ByteInRange, u"1", 1, 255, true, true, 1},
    {Routine::ByteInRange, u"  7", 1, 255, true, true, 7},
    // A whole number takes no trailing blank.
    {Routine::ByteInRange, u" 7 ", 1, 255, false, false, 0},
    {Routine::ByteClamped, u"300 ", 1, 250, false, false, 0},
    {Routine::ByteInRange, u"+7", 1, 255, true, true, 7},
    {Routine::ByteInRange, u"0", 1, 255, false, false, 0},
    {Routine::ByteInRange, u"256", 1, 255, false, false, 0},
    {Routine::ByteInRange, u"-1", 0, 255, false, false, 0},
    {Routine::ByteInRange, u"264", 1, 8, false, false, 0},
    {Routine::ByteInRange, u"1.5", 1, 255, false, false, 0},
    {Routine::ByteInRange, u"1,5", 1, 255, false, false, 0},
    {Routine::ByteInRange, u"", 1, 255, false, false, 0},
    {Routine::ByteInRange, u"  ", 1, 255, false, false, 0},
    {Routine::ByteInRange, u"-", 0, 255, false, false, 0},
    // Whole numbers are read by the program's one rule, hexadecimal included.
    {Routine::ByteInRange, u"$FF", 0, 255, true, true, 255},
    {Routine::ByteInRange, u"0x10", 0, 255, true, true, 16},
    {Routine::ByteInRange, u"1e2", 0, 255, false, false, 0},
    {Routine::ByteInRange, u"99999999999999999999999999", 0, 255, false, false, 0},
    {Routine::ByteClamped, u"0", 1, 250, true, true, 1},
    {Routine::ByteClamped, u"-7", 1, 250, true, true, 1},
    {Routine::ByteClamped, u"300", 1, 250, true, true, 250},
    // A number beyond 64 bits lies above or below any range: the limit.
    {Routine::ByteClamped, u"99999999999999999999999999", 1, 250, true, true, 250},
    {Routine::ByteClamped, u"-99999999999999999999999999", 1, 250, true, true, 1},
    {Routine::ByteClamped, u"99999999999999999999", 1, 250, true, true, 250},
    {Routine::ByteClamped, u"9223372036854775808", 1, 250, true, true, 250},
    {Routine::ByteClamped, u" +99999999999999999999", 1, 250, true, true, 250},
    {Routine::ByteClamped, u"$1FFFFFFFFFFFFFFFF", 1, 250, true, true, 250},
    {Routine::ByteClamped, u"-0x1FFFFFFFFFFFFFFFF", 1, 250, true, true, 1},
    // ... but a text that is no number stays an error, however long.
    {Routine::ByteClamped, u"99999999999999999999x", 1, 250, false, false, 0},
    {Routine::ByteClamped, u"99999999999999999999 ", 1, 250, false, false, 0},
    {Routine::ByteClamped, u"999999999999999999999.5", 1, 250, false, false, 0},
    {Routine::ByteClamped, u"$1FFFFFFFFFFFFFFFFG", 1, 250, false, false, 0},
    {Routine::ByteClamped, u"--99999999999999999999", 1, 250, false, false, 0},
    {Routine::ByteClamped, u"", 1, 250, false, false, 0},
    {Routine::ByteClamped, u"2.5", 1, 250, false, false, 0},
};

// Runs one case; the target starts at Untouched so that a failure shows
// whether it was left alone.
bool RunParse(const ParseCase& c, double& stored)
{
    // The UTF-16 literal is converted whole, so rows such as the no-break space or the
    // Arabic-Indic digit reach the routine as single characters.
    const QString text = QString::fromUtf16(c.text);
    switch (c.routine) {
    case Routine::FloatInRange:
    case Routine::FloatClamped: {
        // Reset for every call, so nothing from an earlier row can look like a stored result.
        double target = Untouched;
        // Both float routines take the same arguments and differ only in what they do with a value
        // outside the range.
        const bool ok = c.routine == Routine::FloatInRange
                            ? ParseFloatInRange(text, c.minimum, c.maximum, target)
                            : ParseFloatClamped(text, c.minimum, c.maximum, target);
        // Copied whatever the result, so the test can check both that a success stored the row's
        // value and that a failure left Untouched.
        stored = target;
        return ok;
    }
    case Routine::ByteInRange:
    case Routine::ByteClamped: {
        // Casting 77.0 gives the byte 77, which lies inside every byte range in the table.
        std::uint8_t target = static_cast<std::uint8_t>(Untouched);
        // The table's double limits are truncated toward zero for the int parameters. For example,
        // 1 and 255 pass unchanged.
        const int minimum = static_cast<int>(c.minimum), maximum = static_cast<int>(c.maximum);
        const bool ok = c.routine == Routine::ByteInRange
                            ? ParseByteInRange(text, minimum, maximum, target)
                            : ParseByteClamped(text, minimum, maximum, target);
        // Widening to double lets one comparison in the test serve both kinds of routine.
        stored = target;
        return ok;
    }
    }
    // Reached only for a Routine value that none of the cases handles; such a row then counts as a
    // failure.
    return false;
}

// ASSERT_EQ stops the whole test if the locale did not take effect. That keeps a wrong locale from
// showing up as dozens of misleading row failures.
TEST(ParseRoutines, TableUnderPointAndCommaLocales)
{
    const struct {
        QLocale locale;
        bool comma;
    } locales[] = {{PointLocale, false},
                   {CommaLocale, true}};
    for (const auto& l : locales) {
        // Lives for one pass of the loop, so each locale's rows run with that locale as the
        // default QLocale.
        LocaleScope scope(l.locale);
        ASSERT_EQ(QLocale().decimalPoint(), l.comma ? QStringLiteral(",") : QStringLiteral("."));
        for (const ParseCase& c : parseCases) {
            double stored = 0;
            const bool ok = RunParse(c, stored);
            // Chooses the column of the row that matches the locale now in force.
            const bool expected = l.comma ? c.okComma : c.okPoint;
            // Names the text and the locale, so a failure points straight at its row.
            const QString where = QStringLiteral("\"%1\" under %2")
                                      .arg(QString::fromUtf16(c.text), l.locale.name());
            EXPECT_EQ(ok, expected) << where.toStdString();
            // The doubles are compared exactly. The 4.9e-324 row therefore needs the smallest
            // subnormal to come back unchanged, and underflow rows need exactly 0.0.
            EXPECT_EQ(stored, ok ? c.value : Untouched) << where.toStdString();
        }
    }
}

// ---------------------------------------------------------------------------
// Progress numbers.

TEST(SettingsFrame, ProgressNumberCapsAndRoundsHalfUp)
{
    // Each fraction maps to the whole percent it rounds to, half up. For example, 12/96 = 0.125
    // gives 12.5, which rounds to 13, and 36/96 gives 37.5, which rounds to 38. Values above 1 cap
    // at 100, negative values give 0, and NaN gives 0.
    const struct {
        double fraction;
        int number;
    } cases[] = {{0.0, 0},       {1.0 / 3, 33},  {1.0 / 2, 50},  {2.0 / 3, 67},
                 {1.0, 100},     {12.0 / 96, 13}, {6.0 / 48, 13}, {36.0 / 96, 38},
                 {1.0 / 96, 1},  {95.0 / 96, 99}, {1.5, 100},    {-0.25, 0},
                 {std::nan(""), 0}};
    // The fraction is streamed so that a failing case names its input.
    for (const auto& c : cases)
        EXPECT_EQ(SettingsDialog::ProgressNumber(c.fraction), c.number) << c.fraction;
    // Steps written out count in integer arithmetic: 12 of 96 is 12, not 13.
    EXPECT_EQ(SettingsDialog::StepNumber(12, 96), 12);
    // Share rounds the same fraction the way ProgressNumber does: 12/96 gives 12.5, which rounds
    // to 13.
    EXPECT_EQ(SettingsDialog::Share(12, 96), 13);
    // Integer division truncates: 4800 / 49 is 97.96, which gives 97, not 98.
    EXPECT_EQ(SettingsDialog::StepNumber(48, 49), 97);
}

// Each text starts with a blank and ends with the number and a percent sign in parentheses. The
// number is written as given, including 0 and 100.
TEST(SettingsFrame, ProgressTexts)
{
    EXPECT_EQ(Progress(Phase::Reading, 33), QStringLiteral(" Probíhá čtení konfigurace z modulu (33 %)"));
    EXPECT_EQ(Progress(Phase::Writing, 0), QStringLiteral(" Probíhá zápis konfigurace do modulu (0 %)"));
    EXPECT_EQ(Progress(Phase::Verifying, 100),
              QStringLiteral(" Probíhá verifikace dat konfigurační paměti (100 %)"));
}

// ---------------------------------------------------------------------------
// A dialog on the frame with two words of block 19 and a chosen style, for
// what the digital dialogs do not use: both bytes compared, steps written out,
// explicit read-backs, and a layout that changes when shown.

constexpr std::uint16_t ProbeAddress = 0x10;

// Gives SetupFrame four buttons, a combo box and a status bar. Its overrides read and write two
// words of ComparatorBlock. The tests vary the style, the explicit checks and the height set on
// show, and watch what the frame does with them.
class ProbeDialog : public SettingsDialog {
public:
    explicit ProbeDialog(Style style, QWidget* owner = nullptr) : SettingsDialog(owner, style)
    {
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        // These are the names the tests look up. From the tests, Button1 writes, Button2 reads,
        // Button3 is Ok and Button4 is Cancel.
        const char* names[] = {"Button1", "Button2", "Button3", "Button4"};
        QPushButton* buttons[4];
        for (int i = 0; i < 4; ++i) {
            buttons[i] = new QPushButton(this);
            buttons[i]->setObjectName(QString::fromLatin1(names[i]));
            row->addWidget(buttons[i]);
        }
        layout->addLayout(row);
        choice = new QComboBox(this);
        choice->addItems({QStringLiteral("a"), QStringLiteral("b")});
        layout->addWidget(choice);
        // The handler only counts its calls. A test checks that it runs for an activated signal
        // and not while a procedure runs.
        ConnectChoice(choice, [this] { ++choices; });
        auto* bar = new QStatusBar(this);
        layout->addWidget(bar);
        // Hands the buttons to the frame in the order the tests use them, with the status bar
        // last.
        SetupFrame(buttons[0], buttons[1], buttons[2], buttons[3], bar);
    }

    QComboBox* choice = nullptr;
    int choices = 0; // calls of the choice's change handler
    std::vector<CheckStep> checks; // empty: the words are read back as written
    int shownHeight = 0;           // the height ZapisOkno gives the window, 0 = none
    // Holds the bytes delivered for the first word of the last read.
    DWordBytes read{};

    // Two reads, at ProbeAddress and at ProbeAddress + 4. Their numbers come from StepNumber: 100
    // / 2 gives 50, then 200 / 2 gives 100. Only the first callback keeps its bytes.
    void PrectiData(::ConfigImage&) override
    {
        ReadProcedure(ComparatorBlock, {
            {ProbeAddress, StepNumber(1, 2), [this](const DWordBytes& d) { read = d; }},
            {ProbeAddress + 4, StepNumber(2, 2), [](const DWordBytes&) {}},
        });
    }
    // Writes 0x12, 0x34 at ProbeAddress and 0x56, 0x78 at ProbeAddress + 2, with shares of 50 and
    // 100. The checks come from the field, so each test chooses how the write is verified.
    void ZapisData(::ConfigImage) override
    {
        WriteProcedure({
            .Block = ComparatorBlock,
            .Words = [] {
                // The word list is built by a lambda that WriteProcedure calls, not by ZapisData
                // itself.
                return std::vector<WordStep>{{ProbeAddress, 0x12, 0x34, Share(1, 2)},
                                             {ProbeAddress + 2, 0x56, 0x78, Share(2, 2)}};
            },
            .Checks = checks,
        });
    }
    void PrectiOkno(::ConfigImage&) override { ShowStatusText(NoErrorText); }
    // Changes only the height and keeps the width. The centring test depends on the dialog being
    // resized here during its show.
    void ZapisOkno(::ConfigImage) override
    {
        if (shownHeight > 0)
            setFixedSize(width(), shownHeight);
    }
};

using Style = SettingsDialog::Style;
using Compare = SettingsDialog::VerifyCompare;
using Messages = SettingsDialog::StepMessages;

// Adds a virtual clock to the simulator fixture. Tests hook OnProcessMessages to act at the exact
// points where the frame lets pending messages run, and they read the pauses from Sleeps.
class FrameTest : public SimTest {
protected:
    VirtualClock clock_;
};

TEST_F(FrameTest, VerificationComparesTheBytesTheDialogAsksFor)
{
    using Check = SettingsDialog::CheckStep;
    // Both rows expect the four bytes the write leaves at ProbeAddress through ProbeAddress + 3.
    // They match unless one of those bytes is corrupted in the read-back.
    const std::vector<Check> explicitChecks = {{ProbeAddress, {0x12, 0x34, 0x56, 0x78}, 4, 50},
                                               {ProbeAddress, {0x12, 0x34, 0x56, 0x78}, 4, 100}};
    const struct {
        const char* name;
        Style style;
        std::vector<Check> checks;
        int corrupt; // the byte whose read-back differs, -1 none
        // The expected final status text of the write.
        QString last;
    } cases[] = {
        {"low byte only", {Compare::LowByte}, {}, ProbeAddress + 1, SettingsDialog::WriteDoneText},
        {"low byte differs", {Compare::LowByte}, {}, ProbeAddress, SettingsDialog::VerifyMismatchText},
        {"both bytes", {Compare::BothBytes}, {}, ProbeAddress + 1, SettingsDialog::VerifyMismatchText},
        {"both bytes equal", {Compare::BothBytes}, {}, -1, SettingsDialog::WriteDoneText},
        {"four bytes", {Compare::LowByte, Messages::WrittenOut}, explicitChecks, ProbeAddress + 3,
         SettingsDialog::VerifyMismatchText},
        {"four bytes equal", {Compare::LowByte, Messages::WrittenOut}, explicitChecks, -1,
         SettingsDialog::WriteDoneText},
        // Compared as numbers: 0x112 is no byte, whatever the module holds.
        {"beyond a byte", {Compare::LowByte, Messages::WrittenOut},
         {{ProbeAddress, {0x112, 0x34, 0, 0}, 2, 100}}, -1, SettingsDialog::VerifyMismatchText},
    };
    TData& data = Link();
    for (const auto& c : cases) {
        // Every case starts from a reset simulator and a new connection, so a read-back corrupted
        // for an earlier case does not carry over.
        SimReset();
        data_.Connected = false;
        DisconnectSim(data);
        ASSERT_TRUE(ConnectSim(data));
        if (c.corrupt >= 0)
            SimCorruptReadBack(ComparatorBlock, c.corrupt);
        ProbeDialog dialog(c.style);
        dialog.checks = c.checks;
        dialog.Data = &data;
        dialog.show();
        // Attached after the show, so it records only the texts of the write; its last entry is
        // the final status.
        StatusRecorder recorder(dialog.StatusPanel());
        ButtonOf(&dialog, "Button1")->click();
        EXPECT_EQ(recorder.Texts().last(), c.last) << c.name;
        // Whatever the verification says, the write itself reached the module in every case.
        EXPECT_EQ(SimGetBlockByte(ComparatorBlock, ProbeAddress + 1), 0x34) << c.name;
    }
}

// Which requests a style lets pending messages be processed before: the
// request count at each processing, and the pause after the block.
TEST_F(FrameTest, EachStyleProcessesMessagesWhereItSays)
{
    // Requests of a write: 1 begin, 2 and 3 words, 4 end, 5 and 6 read-backs.
    const struct {
        // For each message style, the request counts seen when messages are processed during a
        // read and during a write, and the pauses after the write.
        const char* name;
        Messages messages;
        std::vector<int> readAt;  // request count at each processing during "Přečíst"
        std::vector<int> writeAt; // ... during "Zapsat"
        // The values passed to the clock's sleep during the write. Only the two message styles
        // pause once after the block; the written-out style does not pause.
        std::vector<int> sleeps;
    } cases[] = {
        {"before each", Messages::BeforeEach, {0, 1}, {1, 2, 4, 5}, {20}},
        {"before and after each", Messages::BeforeAndAfterEach, {0, 1}, {1, 2, 2, 3, 4, 4, 5, 5, 6},
         {20}},
        {"written out", Messages::WrittenOut, {1, 2}, {1, 2, 5, 6}, {}},
    };
    TData& data = Link();
    for (const auto& c : cases) {
        ProbeDialog dialog({Compare::BothBytes, c.messages});
        dialog.Data = &data;
        dialog.show();
        std::vector<int> at;
        // Records how many requests had gone out at each point where the frame processed messages.
        clock_.OnProcessMessages([&] { at.push_back(SimRequestCount()); });

        // The tables start at 0, so clearing the log also restarts the request count.
        SimClearLog();
        ButtonOf(&dialog, "Button2")->click();
        EXPECT_EQ(dialog.StatusText(), SettingsDialog::ReadDoneText) << c.name;
        EXPECT_EQ(at, c.readAt) << c.name;

        at.clear();
        SimClearLog();
        // The clock keeps sleeps across cases, so only the part added by this click is compared.
        const std::size_t sleepsBefore = clock_.Sleeps().size();
        ButtonOf(&dialog, "Button1")->click();
        EXPECT_EQ(dialog.StatusText(), SettingsDialog::WriteDoneText) << c.name;
        EXPECT_EQ(at, c.writeAt) << c.name;
        EXPECT_EQ(std::vector<int>(clock_.Sleeps().begin() + static_cast<long>(sleepsBefore),
                                   clock_.Sleeps().end()),
                  c.sleeps)
            << c.name;
        // Cleared before the dialog and the vector go out of scope, so later processing calls
        // nothing that no longer exists.
        clock_.OnProcessMessages({});
    }
}

TEST_F(FrameTest, AChangeHandlerRunsForTheOperatorsChoiceOnlyAndNotDuringAProcedure)
{
    TData& data = Link();
    ProbeDialog dialog({});
    dialog.Data = &data;
    dialog.show();
    // Changing the index from the program does not raise activated, and neither does clearing or
    // refilling the list, so the count must stay 0.
    dialog.choice->setCurrentIndex(1); // the program's own selection
    dialog.choice->clear();
    dialog.choice->addItems({QStringLiteral("c"), QStringLiteral("d")});
    EXPECT_EQ(dialog.choices, 0);
    emit dialog.choice->activated(1); // as the operator's choice arrives
    EXPECT_EQ(dialog.choices, 1);

    bool chosen = false;
    // At the first point where messages are processed during the read, this acts as if the
    // operator chose an item. The count stays 1, so the handler is held back while a procedure
    // runs.
    clock_.OnProcessMessages([&] {
        if (!chosen) {
            chosen = true;
            emit dialog.choice->activated(0);
        }
    });
    ButtonOf(&dialog, "Button2")->click();
    // Cleared before the locals captured by reference go out of scope.
    clock_.OnProcessMessages({});
    EXPECT_TRUE(chosen);
    EXPECT_EQ(dialog.choices, 1);
}

// The dialog is 300 by 300 before it is shown and 180 high after ZapisOkno. Centring must
// therefore use the size set during the show, or the centre would be off by 60 pixels vertically.
TEST_F(FrameTest, ALayoutChangedWhenShownIsCentredOnTheOwner)
{
    QWidget owner;
    owner.setGeometry(150, 100, 500, 400); // well inside the offscreen screen of 800 x 600
    owner.show();
    ProbeDialog dialog({}, &owner);
    dialog.resize(300, 300);
    dialog.shownHeight = 180;
    // Data must be set: without it the show handler does nothing, so ZapisOkno would never resize.
    dialog.Data = &data_;
    dialog.show();
    EXPECT_EQ(dialog.height(), 180);
    const QPoint ownerCentre = owner.frameGeometry().center();
    const QPoint centre = dialog.frameGeometry().center();
    EXPECT_LE(std::abs(centre.x() - ownerCentre.x()), 1);
    EXPECT_LE(std::abs(centre.y() - ownerCentre.y()), 1);
}

// ---------------------------------------------------------------------------
// Show handler and buttons, through the digital-input dialog.

TEST_F(FrameTest, WithoutDataNothingHappensButCancel)
{
    // Without Data, the write, read and Ok buttons neither close the dialog nor send anything.
    // Only Cancel still works.
    TFormNastavDIN dialog;
    dialog.show();
    EXPECT_EQ(dialog.StatusText(), QString()); // the show handler did nothing
    for (const char* name : {"Button1", "Button2", "Button3"}) {
        ButtonOf(&dialog, name)->click();
        EXPECT_TRUE(dialog.isVisible()) << name;
    }
    EXPECT_EQ(SimRequestCount(), 0);
    EXPECT_EQ(dialog.StatusText(), QString());
    ButtonOf(&dialog, "Button4")->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FrameTest, ShowCopiesTheImageAndShowsIt)
{
    // The whole image is copied, including the DoutModes that this dialog does not show. A
    // negation of 2 leaves CheckBox1 clear and sets CheckBox2.
    data_.ConfigImage.DinNegation[0] = 2;
    data_.ConfigImage.DoutModes = {9, 9, 9, 9};
    TFormNastavDIN dialog;
    dialog.Data = &data_;
    dialog.show();
    EXPECT_EQ(dialog.ConfigCopy, data_.ConfigImage);
    EXPECT_FALSE(Child<QCheckBox>(&dialog, "CheckBox1")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&dialog, "CheckBox2")->isChecked());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral(" "));
}

// A link counts as not ready when it is not connected or when its handle is 0; each of the three
// rows tries one such case. Write and read then only show LinkNotReadyText, and the copy keeps its
// old values even though a check box changed.
TEST_F(FrameTest, LinkNotReadySendsNothingAndOkStillStores)
{
    const struct {
        bool connected;
        std::int32_t handle;
    } links[] = {{false, 0}, {true, 0}, {false, 7}};
    for (const auto& l : links) {
        TData data;
        data.Connected = l.connected;
        data.DriverHandle = l.handle;
        TFormNastavDIN dialog;
        dialog.Data = &data;
        dialog.show();
        const ConfigImage before = dialog.ConfigCopy;
        Child<QCheckBox>(&dialog, "CheckBox1")->setChecked(true);
        for (const char* name : {"Button1", "Button2"}) {
            ButtonOf(&dialog, name)->click();
            EXPECT_EQ(dialog.StatusText(), LinkNotReadyText) << name;
        }
        EXPECT_EQ(dialog.ConfigCopy, before);
        EXPECT_EQ(SimRequestCount(), 0);
        // "Ok" needs no link: the controls go into the image and the dialog closes.
        ButtonOf(&dialog, "Button3")->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(data.ConfigImage.DinNegation[0], 1);
        EXPECT_EQ(SimRequestCount(), 0);
    }
}

// Ok after a read puts the values read from the module into the image: 0x05 at 0x20 and 30 at 0x34
// of the block.
TEST_F(FrameTest, OkAfterReadTakesTheModuleValues)
{
    TData& data = Link();
    SimSetBlockByte(DigitalIoBlock, 0x20, 0x05);
    SimSetBlockByte(DigitalIoBlock, 0x34, 30);
    TFormNastavDOUT dialog;
    dialog.Data = &data;
    dialog.show();
    ButtonOf(&dialog, "Button2")->click();
    ButtonOf(&dialog, "Button3")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(data.ConfigImage.DoutInitialState[0], 0x05);
    EXPECT_EQ(data.ConfigImage.DoutValidityTime, 30);
}

// The write sets byte 0x21 to 2 from CheckBox2. Cancel afterwards leaves the image equal to what
// it was before the dialog.
TEST_F(FrameTest, WriteThenCancelChangesTheModuleButNotTheImage)
{
    TData& data = Link();
    const ConfigImage before = data.ConfigImage;
    TFormNastavDIN dialog;
    dialog.Data = &data;
    dialog.show();
    Child<QCheckBox>(&dialog, "CheckBox2")->setChecked(true);
    ButtonOf(&dialog, "Button1")->click();
    EXPECT_EQ(dialog.StatusText(), SettingsDialog::WriteDoneText);
    ButtonOf(&dialog, "Button4")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(SimGetBlockByte(DigitalIoBlock, 0x21), 2);
    EXPECT_EQ(data.ConfigImage, before);
}

// With the validity time enabled by CheckBox5, the text "abc" stops the write before any request.
// Nothing reaches the copy, so a later Ok stores nothing.
TEST_F(FrameTest, BadTextStopsWriteAndOkClosesWithoutStoring)
{
    TData& data = Link();
    const ConfigImage before = data.ConfigImage;
    TFormNastavDOUT dialog;
    dialog.Data = &data;
    dialog.show();
    Child<QCheckBox>(&dialog, "CheckBox1")->setChecked(true);
    Child<QCheckBox>(&dialog, "CheckBox5")->setChecked(true);
    Child<QLineEdit>(&dialog, "Edit1")->setText(QStringLiteral("abc"));

    ButtonOf(&dialog, "Button1")->click();
    EXPECT_EQ(dialog.StatusText(), TFormNastavDOUT::ValidityTimeErrorText);
    EXPECT_EQ(SimRequestCount(), 0);
    EXPECT_EQ(dialog.ConfigCopy, before); // not even the check boxes were stored

    ButtonOf(&dialog, "Button3")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(data.ConfigImage, before);
}

// The image's modes match no list item, so no selection is shown after the show. Index 0 after the
// read therefore proves the modes read before the failure were applied, while the failed read of
// byte 0x22 changed nothing.
TEST_F(FrameTest, FailedReadKeepsWhatWasReadBefore)
{
    TData& data = Link();
    SimSetBlockByte(DigitalIoBlock, 0x40, 0);
    SimSetBlockByte(DigitalIoBlock, 0x22, 0x0F);
    data.ConfigImage.DoutNegation[0] = 0;
    data.ConfigImage.DoutModes = {1, 1, 1, 1}; // no list item: no selection shown
    TFormNastavRezimDOUT dialog;
    dialog.Data = &data;
    dialog.show();
    SimFailSend(2, SIM_ERR_TIMEOUT, 0);
    ButtonOf(&dialog, "Button2")->click();
    EXPECT_EQ(dialog.StatusText(), FailureText(SIM_ERR_TIMEOUT));
    EXPECT_EQ(SimRequestCount(), 2);
    // The first read's modes show; the negation stays as it was.
    EXPECT_EQ(Child<QComboBox>(&dialog, "ComboBox1")->currentIndex(), 0);
    EXPECT_FALSE(Child<QCheckBox>(&dialog, "CheckBox1")->isChecked());
    EXPECT_EQ(dialog.ConfigCopy.DoutNegation[0], 0);
}

// ---------------------------------------------------------------------------
// Sequences: while one runs, the dialog's own commands are ignored and a close
// waits for its end.

TEST_F(FrameTest, CommandsDuringASequenceAreIgnored)
{
    TData& data = Link();
    TFormNastavRezimDOUT dialog;
    dialog.Data = &data;
    dialog.show();
    bool pressed = false;
    clock_.OnProcessMessages([&] {
        if (pressed)
            return;
        pressed = true;
        for (const char* name : {"Button1", "Button2", "Button3"})
            ButtonOf(&dialog, name)->click();
    });
    ButtonOf(&dialog, "Button1")->click();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(dialog.isVisible());                 // "Ok" did not close
    EXPECT_EQ(SimRequestCount(), 9);                 // one write, nothing more
    EXPECT_EQ(dialog.StatusText(), SettingsDialog::WriteDoneText);
    EXPECT_EQ(data.ConfigImage, ConfigImage{});      // "Ok" stored nothing

    // After the sequence the buttons work again.
    clock_.OnProcessMessages({});
    ButtonOf(&dialog, "Button2")->click();
    EXPECT_EQ(dialog.StatusText(), SettingsDialog::ReadDoneText);
}

// Both ways of closing are requested at the first point where messages are processed. The dialog
// stays visible through every later point, the whole write completes, and only then does the
// dialog close.
TEST_F(FrameTest, CloseDuringASequenceWaitsForItsEnd)
{
    const std::vector<std::pair<const char*, std::function<void(QDialog&)>>> closes = {
        {"Cancel", [](QDialog& d) { ButtonOf(&d, "Button4")->click(); }},
        {"close box", [](QDialog& d) { d.close(); }},
    };
    TData& data = Link();
    for (const auto& [name, requestClose] : closes) {
        SimClearLog();
        TFormNastavDOUT dialog;
        dialog.Data = &data;
        dialog.show();
        int step = 0;
        bool visibleAfterRequest = true;
        // The init-capture binds the structured binding's function so the lambda can call it.
        clock_.OnProcessMessages([&, &requestClose = requestClose] {
            ++step;
            if (step == 1)
                requestClose(dialog);
            else
                visibleAfterRequest = visibleAfterRequest && dialog.isVisible();
        });
        ButtonOf(&dialog, "Button1")->click();
        clock_.OnProcessMessages({});
        EXPECT_GT(step, 1) << name;
        EXPECT_TRUE(visibleAfterRequest) << name;
        EXPECT_EQ(SimRequestCount(), 8) << name; // the whole write ran
        EXPECT_EQ(dialog.StatusText(), SettingsDialog::WriteDoneText) << name;
        EXPECT_FALSE(dialog.isVisible()) << name;
    }
}

// A click on CheckBox5 during the write does not check the box or enable Edit1. After the write,
// the same click checks it and enables both Edit1 and Label1.
TEST_F(FrameTest, ValidityCheckBoxClickDuringASequenceIsIgnored)
{
    TData& data = Link();
    TFormNastavDOUT dialog;
    dialog.Data = &data;
    dialog.show();
    auto* box = Child<QCheckBox>(&dialog, "CheckBox5");
    auto* edit = Child<QLineEdit>(&dialog, "Edit1");
    ASSERT_FALSE(box->isChecked());
    bool clicked = false;
    clock_.OnProcessMessages([&] {
        if (!clicked) {
            clicked = true;
            box->click();
        }
    });
    ButtonOf(&dialog, "Button1")->click();
    clock_.OnProcessMessages({});
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(edit->isEnabled());
    // Outside a sequence the click takes effect.
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(Child<QLabel>(&dialog, "Label1")->isEnabled());
}

} // namespace
