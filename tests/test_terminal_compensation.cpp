// The terminal-temperature compensation dialog against the simulated module:
// eight signed tenths in block 18, their order and progress, the field checks
// under a point and a comma locale, and failures at every exchange.

#include "ProcedureTrace.h"
#include "FaultSweep.h"
#include "LocaleScope.h"
#include "PrintTo.h"
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "core/Nxxx639.h"
#include "windows/NastavKompSvorek.h"
#include "windows/SettingsDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using Bytes8 = SentRequest;

// Edit1..Edit8 hold inputs 0..7.
QLineEdit* InputEdit(QWidget* form, int ch) { return Edit(form, ch + 1); }

// Block values are signed tenths. Get32 reads the stored double word back as signed, so -1000
// compares as itself.
void Put32(int address, std::uint32_t value) { SetBlockDWord(TerminalCompensationBlock, address, value); }
std::int32_t Get32(int address) { return static_cast<std::int32_t>(BlockDWord(TerminalCompensationBlock, address)); }

// One known write: the limits, negative values and the rounding of the exact
// product (the doubles nearest -0.05 and 0.45 lie beyond the half, 0.25 and
// 0.75 are exact halves).
struct KnownInput {
    const char* text;
    std::int32_t tenths;
};
// Ties go to the even tenth: 0.25 gives 2.5 and is stored as 2, while 0.75 gives 7.5 and is stored
// as 8. The texts -0.05 and 0.45 come out as -1 and 5.
const KnownInput Known[8] = {{"-100.0", -1000}, {"12.34", 123}, {"0.25", 2}, {"0.75", 8},
                             {"100", 1000},     {"-0.05", -1},  {"0.45", 5}, {"-1.5", -15}};

class CompensationTest : public SimTest {
protected:
    // Every fixture test starts linked to the simulated module.
    void SetUp() override
    {
        SimTest::SetUp();
        Link();
    }

    std::unique_ptr<TFormKompSvorek> Open() { return Show<TFormKompSvorek>(&data_); }

    void EnterKnown(QWidget* dialog)
    {
        for (int ch = 0; ch < 8; ++ch)
            InputEdit(dialog, ch)->setText(QString::fromLatin1(Known[ch].text));
    }

    VirtualClock clock_;
};

// ---------------------------------------------------------------------------

TEST(CompensationDialog, DesignState)
{
    TFormKompSvorek dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Nastavení teplotní kompenzace svorek"));
    EXPECT_EQ(dialog.size(), QSize(393, 252));
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(Child<QLabel>(&dialog, QStringLiteral("Label%1").arg(n))->text(), QStringLiteral("AIN%1").arg(n - 1));
    EXPECT_EQ(Child<QLabel>(&dialog, QStringLiteral("Label9"))->text(),
              QStringLiteral("Pozn. Po nastavení nutno restartovat modul."));
    const char* captions[] = {"Zapsat", "Přečíst", "Ok", "Cancel"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Child<QPushButton>(&dialog, QStringLiteral("Button%1").arg(i + 1))->text(),
                  QString::fromUtf8(captions[i]));
    // The same on either model.
    TData data;
    // The dialog's design is the same whatever the model: a 204 identity still shows all eight
    // inputs at 0.0.
    data.ModuleIdentity = QStringLiteral("RZ-204   v.1.08");
    dialog.Data = &data;
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(393, 252));
    for (int ch = 0; ch < 8; ++ch) {
        EXPECT_TRUE(InputEdit(&dialog, ch)->isVisible()) << ch;
        EXPECT_EQ(InputEdit(&dialog, ch)->text(), QStringLiteral("0.0"));
    }
}

TEST_F(CompensationTest, ReadShowsTheModulesTenthsInEitherLocale)
{
    const struct {
        std::uint32_t tenths;
        const char* shown;
        double value;
        bool inRange;
    } cases[] = {
        {0xFFFFFFF1u, "-1.5", -1.5, true}, // bytes F1 FF FF FF
        {1000, "100.0", 100.0, true},
        {0xFFFFFC18u, "-100.0", -100.0, true},
        {1001, "100.1", 100.1, false},
        {12345, "1234.5", 1234.5, false},
        {0x80000000u, "-214748364.8", -214748364.8, false},
    };
    // Every case runs under both locales, so the separator changes the shown text but not the
    // value.
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.shown << " under " << locale.name().toStdString());
            Fresh();
            // Address 4 * 6 is input 6's double word. 0xFFFFFFF1 is -15 as int32, shown as -1.5.
            Put32(4 * 6, c.tenths);
            auto dialog = Open();
            Press(dialog.get(), Precist);
            EXPECT_EQ(dialog->StatusText(), SettingsDialog::ReadDoneText);
            EXPECT_EQ(InputEdit(dialog.get(), 6)->text(), Shown(c.shown));
            // Reading accepts any value: 1001 tenths lands in ConfigCopy as 100.1.
            EXPECT_DOUBLE_EQ(dialog->ConfigCopy.TerminalCompensation[6], c.value); // no range test on reading
            EXPECT_EQ(InputEdit(dialog.get(), 5)->text(), Shown("0.0"));

            // A value beyond the range must be corrected before it can go anywhere.
            SimClearLog();
            // The write checks the range first. Values within +/- 100.0 go out; any other value
            // stops the write.
            Press(dialog.get(), Zapsat);
            if (c.inRange) {
                EXPECT_EQ(dialog->StatusText(), SettingsDialog::WriteDoneText);
                continue;
            }
            EXPECT_EQ(dialog->StatusText(), SettingsDialog::InputErrorText);
            // A failed check sends nothing to the module.
            EXPECT_EQ(SimRequestCount(), 0);
            Press(dialog.get(), Ok);
            EXPECT_FALSE(dialog->isVisible());
            // Ok closes the dialog but leaves data_'s image at its default.
            EXPECT_EQ(data_.ConfigImage, ConfigImage{});
        }
    }
}

// A value shows its first ten significant digits rounded to one decimal:
// 12.34999999996, as "Ok" keeps it from a typed text, shows 12.4.
TEST_F(CompensationTest, AValueShowsTenSignificantDigitsRounded)
{
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        // Ten significant digits turn 12.34999999996 into 12.35000000, which one decimal rounds to
        // 12.4. Likewise -0.049999999996 becomes -0.05000000000 and then -0.1.
        data_.ConfigImage.TerminalCompensation[2] = 12.34999999996;
        data_.ConfigImage.TerminalCompensation[3] = -0.049999999996;
        auto dialog = Open();
        EXPECT_EQ(InputEdit(dialog.get(), 2)->text(), Shown("12.4"));
        EXPECT_EQ(InputEdit(dialog.get(), 3)->text(), Shown("-0.1"));
        EXPECT_EQ(InputEdit(dialog.get(), 4)->text(), Shown("0.0"));
    }
}

TEST_F(CompensationTest, ReadAsksEightDoubleWordsWithProgress)
{
    auto dialog = Open();
    ProcedureTrace trace(clock_, dialog->StatusPanel());
    Press(dialog.get(), Precist);
    trace.Stop();
    // Progress after each of the eight reads is 100 * n / 8, truncated: 12.5 shows as 12 and 37.5
    // as 37.
    EXPECT_EQ(trace.Texts(), (QStringList{Read(0), Read(12), Read(25), Read(37), Read(50), Read(62), Read(75),
                                             Read(87), Read(100), SettingsDialog::ReadDoneText}));
    std::vector<Bytes8> requests;
    for (int ch = 0; ch < 8; ++ch)
        requests.push_back(Expected(ReadBlockDWord(static_cast<std::uint16_t>(4 * ch), TerminalCompensationBlock)));
    EXPECT_EQ(SentRequests(), requests);
    // ProcessedAt rises by one per request, from 1 to 8.
    EXPECT_EQ(trace.ProcessedAt(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(CompensationTest, WriteSendsTenthsAsTwoWordsAndReadsThemBack)
{
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        Fresh();
        auto dialog = Open();
        EnterKnown(dialog.get());
        ProcedureTrace trace(clock_, dialog->StatusPanel());
        Press(dialog.get(), Zapsat);
        trace.Stop();

        // The write opens the block and sends each input as its low word at 4 * ch and its high
        // word at 4 * ch + 2. It then closes the block and reads all eight double words back.
        std::vector<Bytes8> requests = {Expected(BeginBlockWrite(TerminalCompensationBlock))};
        std::vector<int> processed;
        for (int ch = 0; ch < 8; ++ch) {
            const auto x = static_cast<std::uint32_t>(Known[ch].tenths);
            // A word's entry is taken before it is sent; a read-back's entry is taken after it.
            processed.push_back(static_cast<int>(requests.size()));
            requests.push_back(Expected(WriteBlockWord(static_cast<std::uint16_t>(4 * ch), x & 0xFF, (x >> 8) & 0xFF)));
            processed.push_back(static_cast<int>(requests.size()));
            requests.push_back(
                Expected(WriteBlockWord(static_cast<std::uint16_t>(4 * ch + 2), (x >> 16) & 0xFF, x >> 24)));
        }
        requests.push_back(Expected(EndBlockWrite(TerminalCompensationBlock)));
        for (int ch = 0; ch < 8; ++ch) {
            requests.push_back(Expected(ReadBlockDWord(static_cast<std::uint16_t>(4 * ch), TerminalCompensationBlock)));
            processed.push_back(static_cast<int>(requests.size()));
        }
        EXPECT_EQ(SentRequests(), requests);
        EXPECT_EQ(trace.ProcessedAt(), processed);
        // No waits fall between the exchanges.
        EXPECT_TRUE(trace.Sleeps().empty());
        QStringList texts = {SettingsDialog::NoErrorText, Write(0)};
        // Sixteen words give 100 * n / 16, truncated: 6.25 shows as 6 and 18.75 as 18.
        for (int n : {6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100})
            texts << Write(n);
        texts << Verify(0);
        for (int n : {12, 25, 37, 50, 62, 75, 87, 100})
            texts << Verify(n);
        texts << SettingsDialog::WriteDoneText;
        EXPECT_EQ(trace.Texts(), texts);

        for (int ch = 0; ch < 8; ++ch)
            EXPECT_EQ(Get32(4 * ch), Known[ch].tenths) << ch;
        // -100.0: the words FC18 and FFFF.
        EXPECT_EQ(SimGetBlockByte(TerminalCompensationBlock, 0), 0x18);
        EXPECT_EQ(SimGetBlockByte(TerminalCompensationBlock, 1), 0xFC);
        EXPECT_EQ(SimGetBlockByte(TerminalCompensationBlock, 2), 0xFF);
        EXPECT_EQ(SimGetBlockByte(TerminalCompensationBlock, 3), 0xFF);
        // The edit keeps what was typed until the image is shown again.
        EXPECT_EQ(InputEdit(dialog.get(), 1)->text(), QStringLiteral("12.34"));
        EXPECT_EQ(data_.ConfigImage, ConfigImage{});
        Press(dialog.get(), Precist);
        // Reading replaces the typed text with the module's 123 tenths, shown as 12.3.
        EXPECT_EQ(InputEdit(dialog.get(), 1)->text(), Shown("12.3"));
        EXPECT_EQ(InputEdit(dialog.get(), 5)->text(), Shown("-0.1"));
        Press(dialog.get(), Ok);
        EXPECT_DOUBLE_EQ(data_.ConfigImage.TerminalCompensation[1], 12.3);
        // The image is reset so the next locale starts from the default.
        data_.ConfigImage = ConfigImage{};
    }
}

TEST_F(CompensationTest, FieldChecksUnderBothLocales)
{
    // "2,5" passes in both locales. "3." and "3," each pass only where their separator is the
    // decimal one. An empty field counts as 0.
    const struct {
        const char* text;
        bool okPoint, okComma;
        double value;
    } cases[] = {
        {"100", true, true, 100.0},  {"-100", true, true, -100.0}, {"100.1", false, false, 0},
        {"-100.05", false, false, 0}, {"", true, true, 0.0},        {"2,5", true, true, 2.5},
        {"3.", true, false, 3.0},    {"3,", false, true, 3.0},     {"x1", false, false, 0},
    };
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        const bool comma = locale == CommaLocale;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << '"' << c.text << "\" under " << locale.name().toStdString());
            Fresh();
            auto dialog = Open();
            for (int ch = 0; ch < 8; ++ch)
                InputEdit(dialog.get(), ch)->setText(QStringLiteral("7"));
            InputEdit(dialog.get(), 3)->setText(QString::fromUtf8(c.text));
            Press(dialog.get(), Zapsat);
            if (comma ? c.okComma : c.okPoint) {
                EXPECT_EQ(dialog->StatusText(), SettingsDialog::WriteDoneText);
                EXPECT_EQ(dialog->ConfigCopy.TerminalCompensation[3], c.value);
                // Input 3 lives at offset 12 and must hold the value times ten, cut to an integer:
                // 2.5 gives 25.
                EXPECT_EQ(Get32(12), static_cast<std::int32_t>(c.value * 10));
                continue;
            }
            EXPECT_EQ(dialog->StatusText(), SettingsDialog::InputErrorText);
            EXPECT_EQ(SimRequestCount(), 0);
            // The fields are taken in order up to the bad one: inputs 0-2 hold 7, and input 3
            // onwards stays 0.
            const std::array<double, 8> stored = {7, 7, 7, 0, 0, 0, 0, 0};
            EXPECT_EQ(dialog->ConfigCopy.TerminalCompensation, stored);
            Press(dialog.get(), Ok);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(data_.ConfigImage, ConfigImage{});
        }
    }
}

TEST_F(CompensationTest, ReadBackThatDiffersEndsTheVerification)
{
    // Byte 23 is the top byte of input 5's double word at 20.
    SimCorruptReadBack(TerminalCompensationBlock, 4 * 5 + 3); // the top byte of input 5
    auto dialog = Open();
    EnterKnown(dialog.get());
    Press(dialog.get(), Zapsat);
    EXPECT_EQ(dialog->StatusText(), SettingsDialog::VerifyMismatchText);
    // This is Begin, 16 words, End and six reads: the mismatch on input 5's read stops the rest.
    EXPECT_EQ(SimRequestCount(), 1 + 16 + 1 + 6);
    // Input 5's -1 stays written; only its read-back differs.
    EXPECT_EQ(Get32(4 * 5), -1); // the words stay written
}

TEST_F(CompensationTest, FailureAtEachExchangeStopsThere)
{
    // A write leaves the controls as they are: one dialog serves every run.
    auto dialog = Open();
    EnterKnown(dialog.get());
    const int writes = RunFaultSweep({
        .prepare = [&] { Fresh(); },
        .run = [&] { Press(dialog.get(), Zapsat); },
        .check = [&](int k) {
            EXPECT_EQ(dialog->StatusText(), FailureText(SIM_ERR_TIMEOUT));
            // Take k as the failing exchange, counted from 1. Exchange 1 opens the block and
            // exchanges 2 to 17 carry the words, so k - 2 words arrived. That count is clamped to
            // 0 for k of 1 or 2, and to 16 once all were sent.
            const int written = std::clamp(k - 2, 0, 16); // words before the failure
            for (int w = 0; w < 16; ++w) {
                const auto x = static_cast<std::uint32_t>(Known[w / 2].tenths);
                // Even words hold a value's low half and odd words its high half; words not yet
                // written read 0.
                const std::uint32_t expected = w >= written ? 0 : w % 2 == 0 ? x & 0xFFFF : x >> 16;
                const int low = SimGetBlockByte(TerminalCompensationBlock, 2 * w);
                const int high = SimGetBlockByte(TerminalCompensationBlock, 2 * w + 1);
                const auto word = static_cast<std::uint32_t>(low | high << 8);
                EXPECT_EQ(word, expected) << "word " << w + 1;
            }
            // The block stays open only when Begin succeeded and End, exchange 18, did not: k from
            // 2 to 18.
            EXPECT_EQ(SimBlockOpen(TerminalCompensationBlock) != 0, k > 1 && k <= 18);
            EXPECT_EQ(data_.ConfigImage, ConfigImage{});
        },
    });
    // That makes 26 exchanges: Begin, 16 words, End and 8 reads.
    EXPECT_EQ(writes, 1 + 16 + 1 + 8);

    for (int ch = 0; ch < 8; ++ch)
        Put32(4 * ch, static_cast<std::uint32_t>(-(ch + 1) * 10));
    const int reads = RunFaultSweep({
        .prepare = [&] {
            SimClearLog();
            dialog->FormShow();
        },
        .run = [&] { Press(dialog.get(), Precist); },
        .check = [&](int k) {
            EXPECT_EQ(dialog->StatusText(), FailureText(SIM_ERR_TIMEOUT));
            for (int ch = 0; ch < 8; ++ch)
                EXPECT_EQ(dialog->ConfigCopy.TerminalCompensation[static_cast<std::size_t>(ch)],
                          ch < k - 1 ? -(ch + 1.0) : 0.0)
                    << ch;
        },
    });
    // The read makes one exchange per input.
    EXPECT_EQ(reads, 8);
}

} // namespace
