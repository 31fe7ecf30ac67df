// The user-scaling dialog against the simulated module: Q and K of eight
// inputs in block 15 as numerators over denominators, the four-input layout,
// the order and progress of its reads, writes and read-backs, its field
// checks under a point and a comma locale, and failures at every exchange.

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
#include "windows/SettingsDialog.h"
#include "windows/UserPrepocetAIN.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using Bytes8 = SentRequest;

// Edit1..Edit8 hold Q of inputs 0..7, Edit9..Edit16 K.
QLineEdit* QEdit(QWidget* form, int ch) { return Edit(form, 1 + ch); }
// K of input ch is Edit(9 + ch), eight numbers after its Q edit.
QLineEdit* KEdit(QWidget* form, int ch) { return Edit(form, 9 + ch); }

// Press looks for the caption among Button5 to Button8, so tests can name a button by its text; if
// no caption matches, the test records a failure and goes on.
void Press(QWidget* form, const char* caption)
{
    const QString text = QString::fromUtf8(caption);
    for (int n = 5; n <= 8; ++n) {
        if (Button(form, n)->text() == text) {
            Button(form, n)->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption;
}

// Each input takes 16 bytes of the block: Q numerator at +0, Q denominator at +4, K numerator at
// +8 and K denominator at +12.
void Put32(int address, std::uint32_t value) { SetBlockDWord(UserScalingBlock, address, value); }
std::uint32_t Get32(int address) { return BlockDWord(UserScalingBlock, address); }

class ScalingTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // Every test starts linked; the link test disconnects explicitly.
        Link();
    }

    std::unique_ptr<TFormPrepocetAIN> Open() { return Show<TFormPrepocetAIN>(&data_); }

    VirtualClock clock_;
};

// The values of one known write: negative constants, the limits, and the
// rounding of the exact product (the double nearest 0.00005 lies above it,
// the one nearest 0.00015 below; 0.03125 and 0.09375 are exact halves).
struct KnownInput {
    const char* q;
    const char* k;
    // 12.5 × 10000 gives 125000, and 1.23456 × 10000 = 12345.6 rounds to 12346.
    std::int32_t qNumerator;
    std::int32_t kNumerator;
};
// The exact halves 312.5 and 937.5 become 312 and 938, the even neighbour in each case, and ±10000
// give ±100000000.
const KnownInput Known[8] = {
    {"12.5", "1.23456", 125000, 12346},  {"-3.25", "-0.5", -32500, -5000},
    {"10000", "-10000", 100000000, -100000000}, {"0.00005", "0.00015", 1, 1},
    {"-0.00005", "1000.5", -1, 10005000}, {"0.03125", "0.09375", 312, 938},
    {"-0.03125", "0", -312, 0},          {"0", "1", 0, 10000},
};

void EnterKnown(QWidget* dialog)
{
    // All sixteen edits are filled, Q and K of each of the eight inputs.
    for (int ch = 0; ch < 8; ++ch) {
        QEdit(dialog, ch)->setText(QString::fromLatin1(Known[ch].q));
        KEdit(dialog, ch)->setText(QString::fromLatin1(Known[ch].k));
    }
}

// ---------------------------------------------------------------------------

TEST(ScalingDialog, DesignState)
{
    TFormPrepocetAIN dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Přepočet analogových vstupů"));
    EXPECT_EQ(dialog.size(), QSize(TFormPrepocetAIN::DesignWidth, TFormPrepocetAIN::DesignHeight));
    const std::pair<const char*, const char*> labels[] = {
        {"Label7", "Konstanta Q"}, {"Label11", "Konstanta K"}, {"Label1", "AIN0"}, {"Label4", "AIN3"},
        {"Label13", "AIN4"}, {"Label16", "AIN7"}, {"Label5", "Přepočet :"}, {"Label6", "AIN = ( AIN + Q ) * K"},
        {"Label8", "Q = +/- 10000.0000  max."}, {"Label9", "K = +/- 1000.0000  max."},
    };
    for (const auto& [name, text] : labels)
        EXPECT_EQ(Child<QLabel>(&dialog, QString::fromLatin1(name))->text(), QString::fromUtf8(text)) << name;
    auto* panel1 = Child<QFrame>(&dialog, QStringLiteral("Panel1"));
    auto* panel2 = Child<QFrame>(&dialog, QStringLiteral("Panel2"));
    // Panel1's height of 97 is the amount by which the four-input layout shrinks the dialog.
    EXPECT_EQ(panel1->height(), 97);
    EXPECT_EQ(panel2->y(), TFormPrepocetAIN::Panel2DesignTop);
    // The Q edits (5 to 8) and K edits (13 to 16) of inputs 4 to 7 lie in Panel1, so hiding that
    // panel hides exactly those rows.
    for (int n = 5; n <= 8; ++n)
        EXPECT_EQ(Edit(&dialog, n)->parentWidget(), panel1) << n;
    for (int n = 13; n <= 16; ++n)
        EXPECT_EQ(Edit(&dialog, n)->parentWidget(), panel1) << n;
    const char* captions[] = {"Zapsat", "Přečíst", "Ok", "Cancel"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Button(&dialog, 5 + i)->text(), QString::fromUtf8(captions[i]));
        // All four buttons lie in Panel2, which moves up when Panel1 is hidden.
        EXPECT_EQ(Button(&dialog, 5 + i)->parentWidget(), panel2);
    }
    EXPECT_NE(dialog.StatusPanel(), nullptr);
}

TEST_F(ScalingTest, ShowsTheImageWithFourDecimalsInEitherLocale)
{
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        // The image goes back to its default before each locale, with Q 0 and K 1 for every input
        // except the one set below.
        data_.ConfigImage = ConfigImage{};
        data_.ConfigImage.UserScaling[3] = {-2.5, 0.12345};
        auto dialog = Open();
        EXPECT_EQ(QEdit(dialog.get(), 0)->text(), Shown("0.0000"));
        EXPECT_EQ(KEdit(dialog.get(), 0)->text(), Shown("1.0000"));
        EXPECT_EQ(QEdit(dialog.get(), 3)->text(), Shown("-2.5000"));
        // 0.12345 is shown with four decimals as 0.1235.
        EXPECT_EQ(KEdit(dialog.get(), 3)->text(), Shown("0.1235"));
        EXPECT_EQ(KEdit(dialog.get(), 7)->text(), Shown("1.0000"));
        EXPECT_EQ(dialog->StatusText(), QStringLiteral(" "));
    }
}

TEST_F(ScalingTest, FourInputModelHidesTheLastRowsButWritesAllEight)
{
    // Only this identity gives the four-input layout in this test; another one keeps the design
    // layout.
    data_.ModuleIdentity = QStringLiteral("RZ-204   v.1.08");
    auto dialog = Open();
    auto* panel1 = Child<QFrame>(dialog.get(), QStringLiteral("Panel1"));
    auto* panel2 = Child<QFrame>(dialog.get(), QStringLiteral("Panel2"));
    EXPECT_FALSE(panel1->isVisible());
    // Panel2 moves up to 151 and the dialog loses Panel1's 97 pixels of height.
    EXPECT_EQ(panel2->y(), 151);
    EXPECT_EQ(dialog->height(), TFormPrepocetAIN::DesignHeight - 97);
    auto* bar = Child<QStatusBar>(dialog.get(), QStringLiteral("StatusBar1"));
    EXPECT_EQ(bar->geometry().bottom(), dialog->height() - 1);
    EXPECT_LE(panel2->geometry().bottom(), bar->y());

    // The hidden edits still go to the module.
    QEdit(dialog.get(), 7)->setText(QStringLiteral("-7.5"));
    Press(dialog.get(), "Zapsat");
    EXPECT_EQ(dialog->StatusText(), SettingsDialog::WriteDoneText);
    // Q -7.5 of input 7, hidden in this layout, is still written: -7.5 × 10000 = -75000 at byte 16
    // × 7.
    EXPECT_EQ(static_cast<std::int32_t>(Get32(16 * 7)), -75000);

    // Showing the image again keeps the layout.
    Press(dialog.get(), "Přečíst");
    // Reading and showing the values again keeps the four-input layout.
    EXPECT_EQ(panel2->y(), 151);
    EXPECT_FALSE(panel1->isVisible());
    EXPECT_EQ(QEdit(dialog.get(), 7)->text(), QStringLiteral("-7.5000"));

    // Any other identity keeps the layout of the form.
    data_.ModuleIdentity = QStringLiteral("RZ-408   v.1.08");
    auto eight = Open();
    EXPECT_TRUE(Child<QFrame>(eight.get(), QStringLiteral("Panel1"))->isVisible());
    EXPECT_EQ(eight->height(), TFormPrepocetAIN::DesignHeight);
}

// What the module holds, and what the dialog then shows and keeps.
TEST_F(ScalingTest, ReadTakesAnyDenominatorAndLimitsTheQuotient)
{
    const struct {
        std::uint32_t numerator, denominator;
        const char* shown;
        double value;
    } cases[] = {
        {125000, 10000, "12.5000", 12.5},
        {7, 2, "3.5000", 3.5},
        {5, 0, "5.0000", 5.0},                   // a denominator of 0 counts as 1
        {static_cast<std::uint32_t>(-7), 0, "-7.0000", -7.0},
        {1, 3, "0.3333", 1.0 / 3},
        {static_cast<std::uint32_t>(-1), 10000, "-0.0001", -0.0001},
        {200000000, 10000, "10000.0000", 10000.0}, // above the limit
        {0x80000000u, 1, "-10000.0000", -10000.0}, // the most negative numerator
        {0x7FFFFFFFu, 0xFFFFFFFFu, "0.5000", 0x7FFFFFFF / 4294967295.0}, // the denominator is unsigned
    };
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.numerator << " / " << c.denominator << " under "
                                            << locale.name().toStdString());
            // The block is restored before each case, so only the two double words set below
            // differ from the defaults.
            Fresh();
            // Input 2's Q and input 5's K; everything else as the module left it.
            Put32(16 * 2 + 0, c.numerator);
            Put32(16 * 2 + 4, c.denominator);
            Put32(16 * 5 + 8, c.numerator);
            Put32(16 * 5 + 12, c.denominator);
            auto dialog = Open();
            Press(dialog.get(), "Přečíst");
            EXPECT_EQ(dialog->StatusText(), SettingsDialog::ReadDoneText);
            EXPECT_EQ(QEdit(dialog.get(), 2)->text(), Shown(c.shown));
            EXPECT_EQ(KEdit(dialog.get(), 5)->text(), Shown(c.shown));
            EXPECT_DOUBLE_EQ(dialog->ConfigCopy.UserScaling[2].Q, c.value);
            EXPECT_DOUBLE_EQ(dialog->ConfigCopy.UserScaling[5].K, c.value);
            // The halves not set keep the default pair, which gives K 1 and Q 0.
            EXPECT_EQ(dialog->ConfigCopy.UserScaling[2].K, 1.0);
            EXPECT_EQ(dialog->ConfigCopy.UserScaling[5].Q, 0.0);
        }
    }
}

// A quotient shows its first ten significant digits rounded, and "Zapsat"
// writes what is shown: 8624691 / 6986 is 1234.56784998...
TEST_F(ScalingTest, AQuotientShowsTenSignificantDigitsAndIsWrittenAsShown)
{
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        Fresh();
        Put32(0, 8624691);
        Put32(4, 6986);
        Put32(16 * 6 + 8, 8624691);
        Put32(16 * 6 + 12, 6986);
        auto dialog = Open();
        Press(dialog.get(), "Přečíst");
        // 8624691 / 6986 = 1234.56784998… is shown rounded to four decimals.
        EXPECT_EQ(QEdit(dialog.get(), 0)->text(), Shown("1234.5679"));
        EXPECT_EQ(KEdit(dialog.get(), 6)->text(), Shown("1234.5679"));
        Press(dialog.get(), "Zapsat");
        EXPECT_EQ(dialog->StatusText(), SettingsDialog::WriteDoneText);
        // The write takes the shown text, not the full quotient: 1234.5679 × 10000 gives 12345679
        // over 10000.
        EXPECT_EQ(Get32(0), 12345679u);
        EXPECT_EQ(Get32(4), 10000u);
        EXPECT_EQ(Get32(16 * 6 + 8), 12345679u);
    }
}

TEST_F(ScalingTest, ReadAsksFourDoubleWordsAnInputWithItsProgress)
{
    auto dialog = Open();
    ProcedureTrace trace(clock_, dialog->StatusPanel());
    Press(dialog.get(), "Přečíst");
    trace.Stop();

    QStringList texts = {Read(0)};
    std::vector<Bytes8> requests;
    std::vector<int> processed;
    for (int n = 1; n <= 32; ++n) {
        // The progress after read n is n × 100 / 32 truncated, so the first eight are 3, 6, 9, 12,
        // 15, 18, 21 and 25.
        texts << Read(n * 100 / 32);
        // Thirty-two double-word reads cover the 128 bytes of eight inputs, at addresses 0, 4, …,
        // 124.
        requests.push_back(Expected(ReadBlockDWord(static_cast<std::uint16_t>(4 * (n - 1)), UserScalingBlock)));
        processed.push_back(n); // after each read
    }
    texts << SettingsDialog::ReadDoneText;
    EXPECT_EQ(trace.Texts(), texts);
    EXPECT_EQ(trace.Texts().mid(1, 8),
              (QStringList{Read(3), Read(6), Read(9), Read(12), Read(15), Read(18), Read(21), Read(25)}));
    EXPECT_EQ(SentRequests(), requests);
    EXPECT_EQ(trace.ProcessedAt(), processed);
    // A read fills only the dialog's copy; the data's image stays at its default.
    EXPECT_EQ(data_.ConfigImage, ConfigImage{});
}

TEST_F(ScalingTest, WriteSendsNumeratorsOverTenThousandAndReadsThemBack)
{
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        Fresh();
        auto dialog = Open();
        EnterKnown(dialog.get());
        ProcedureTrace trace(clock_, dialog->StatusPanel());
        Press(dialog.get(), "Zapsat");
        trace.Stop();

        std::vector<Bytes8> requests = {Expected(BeginBlockWrite(UserScalingBlock))};
        QStringList texts = {SettingsDialog::NoErrorText, Write(0)};
        std::vector<int> processed;
        // Each input becomes eight words: the low and then the high word of the Q numerator, the Q
        // denominator, the K numerator and the K denominator.
        for (int ch = 0; ch < 8; ++ch) {
            const std::uint32_t values[] = {static_cast<std::uint32_t>(Known[ch].qNumerator), 10000,
                                            static_cast<std::uint32_t>(Known[ch].kNumerator), 10000};
            for (int w = 0; w < 8; ++w) {
                const std::uint32_t part = w % 2 == 0 ? values[w / 2] & 0xFFFF : values[w / 2] >> 16;
                const auto address = static_cast<std::uint16_t>(16 * ch + 2 * w);
                // Messages are processed before each word write but after each read-back, so the
                // recorded counts differ in the two phases.
                processed.push_back(static_cast<int>(requests.size())); // before each word
                // Each word is sent as its low byte and its high byte.
                requests.push_back(Expected(WriteBlockWord(address, part & 0xFF, part >> 8)));
                // Write progress is the words done × 100 / 64 truncated: 1, 3, 4, 6, … for the
                // first words.
                texts << Write((8 * ch + w + 1) * 100 / 64);
            }
        }
        requests.push_back(Expected(EndBlockWrite(UserScalingBlock)));
        // After the block is closed, the verification reads back 32 double words with its own
        // progress from 0.
        texts << Verify(0);
        for (int n = 1; n <= 32; ++n) {
            requests.push_back(Expected(ReadBlockDWord(static_cast<std::uint16_t>(4 * (n - 1)), UserScalingBlock)));
            processed.push_back(static_cast<int>(requests.size())); // after each read-back
            texts << Verify(n * 100 / 32);
        }
        texts << SettingsDialog::WriteDoneText;

        EXPECT_EQ(SentRequests(), requests);
        EXPECT_EQ(trace.Texts(), texts);
        EXPECT_EQ(trace.Texts().mid(2, 8),
                  (QStringList{Write(1), Write(3), Write(4), Write(6), Write(7), Write(9), Write(10), Write(12)}));
        EXPECT_EQ(trace.ProcessedAt(), processed);
        EXPECT_TRUE(trace.Sleeps().empty()); // no pause after the block
        for (int ch = 0; ch < 8; ++ch) {
            EXPECT_EQ(static_cast<std::int32_t>(Get32(16 * ch)), Known[ch].qNumerator) << ch;
            EXPECT_EQ(Get32(16 * ch + 4), 10000u) << ch;
            EXPECT_EQ(static_cast<std::int32_t>(Get32(16 * ch + 8)), Known[ch].kNumerator) << ch;
            EXPECT_EQ(Get32(16 * ch + 12), 10000u) << ch;
        }
        // Q = 12.5: its low word at the lower address.
        EXPECT_EQ(SimGetBlockByte(UserScalingBlock, 0), 0x48);
        EXPECT_EQ(SimGetBlockByte(UserScalingBlock, 2), 0x01);
        EXPECT_EQ(data_.ConfigImage, ConfigImage{});
    }
}

// The operator's round trip: write, cancel, open again, read, keep with "Ok".
TEST_F(ScalingTest, WrittenValuesComeBackInANewDialog)
{
    auto first = Open();
    EnterKnown(first.get());
    Press(first.get(), "Zapsat");
    ASSERT_EQ(first->StatusText(), SettingsDialog::WriteDoneText);
    // "Cancel" closes without storing anything into the data's image.
    Press(first.get(), "Cancel");
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(data_.ConfigImage, ConfigImage{});

    auto again = Open();
    Press(again.get(), "Přečíst");
    for (int ch = 0; ch < 8; ++ch) {
        EXPECT_DOUBLE_EQ(again->ConfigCopy.UserScaling[ch].Q, Known[ch].qNumerator / 10000.0) << ch;
        EXPECT_DOUBLE_EQ(again->ConfigCopy.UserScaling[ch].K, Known[ch].kNumerator / 10000.0) << ch;
    }
    EXPECT_EQ(QEdit(again.get(), 0)->text(), QStringLiteral("12.5000"));
    EXPECT_EQ(KEdit(again.get(), 0)->text(), QStringLiteral("1.2346"));
    // Input 3's Q was written as the numerator 1 over 10000, which is shown as 0.0001.
    EXPECT_EQ(QEdit(again.get(), 3)->text(), QStringLiteral("0.0001"));
    const ConfigImage read = again->ConfigCopy;
    Press(again.get(), "Ok");
    EXPECT_FALSE(again->isVisible());
    // "Ok" stores the dialog's copy into the data's image.
    EXPECT_EQ(data_.ConfigImage, read);

    // A module holding 7 / 2 is written back as 35000 / 10000.
    Put32(16, 7);
    Put32(20, 2);
    auto third = Open();
    Press(third.get(), "Přečíst");
    Press(third.get(), "Zapsat");
    // Writing 3.5 back gives 35000 over 10000.
    EXPECT_EQ(Get32(16), 35000u);
    EXPECT_EQ(Get32(20), 10000u);
}

TEST_F(ScalingTest, FieldChecksUnderBothLocales)
{
    const struct {
        const char* text;
        bool okPoint, okComma;
        double value;
    } cases[] = {
        {"10000", true, true, 10000.0},      {"-10000", true, true, -10000.0},
        {"10000.0001", false, false, 0},     {"-10000.5", false, false, 0},
        {"", true, true, 0.0},               {"1000.5", true, true, 1000.5},
        {"1,5", true, true, 1.5},            {"1.", true, false, 1.0},
        {"1,", false, true, 1.0},            {"abc", false, false, 0},
        {"1e5", false, false, 0},            {"-0.00005", true, true, -0.00005},
    };
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        const bool comma = locale == CommaLocale;
        for (int field = 0; field < 2; ++field) { // in a Q edit, then in a K edit
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << '"' << c.text << "\" in " << (field == 0 ? "Q" : "K")
                                                << " under " << locale.name().toStdString());
                data_.ConfigImage = ConfigImage{};
                SimClearLog();
                auto dialog = Open();
                // Every edit before the one tried holds a good new value.
                for (int ch = 0; ch < 8; ++ch) {
                    QEdit(dialog.get(), ch)->setText(QStringLiteral("2"));
                    KEdit(dialog.get(), ch)->setText(QStringLiteral("3"));
                }
                QLineEdit* tried = field == 0 ? QEdit(dialog.get(), 4) : KEdit(dialog.get(), 4);
                tried->setText(QString::fromUtf8(c.text));
                if (comma ? c.okComma : c.okPoint) {
                    // What a good text gives is what "Ok" keeps (the write of
                    // what the controls hold has a test of its own).
                    Press(dialog.get(), "Ok");
                    EXPECT_FALSE(dialog->isVisible());
                    // Input 7's K of 3 shows that the fields after the one tried were stored too.
                    const UserScalingEntry& entry = data_.ConfigImage.UserScaling[4];
                    EXPECT_EQ(field == 0 ? entry.Q : entry.K, c.value);
                    EXPECT_EQ(data_.ConfigImage.UserScaling[7].K, 3.0);
                    continue;
                }
                Press(dialog.get(), "Zapsat");
                EXPECT_EQ(dialog->StatusText(), SettingsDialog::InputErrorText);
                // A bad field stops the write before any exchange.
                EXPECT_EQ(SimRequestCount(), 0);
                // Stored up to the bad field; it and the fields after it keep their values.
                const ConfigImage& copy = dialog->ConfigCopy;
                EXPECT_EQ(copy.UserScaling[3].Q, 2.0);
                EXPECT_EQ(copy.UserScaling[4].Q, field == 0 ? 0.0 : 2.0);
                EXPECT_EQ(copy.UserScaling[7].Q, field == 0 ? 0.0 : 2.0);
                EXPECT_EQ(copy.UserScaling[3].K, field == 0 ? 1.0 : 3.0);
                EXPECT_EQ(copy.UserScaling[4].K, 1.0);
                // "Ok" closes without storing.
                Press(dialog.get(), "Ok");
                EXPECT_FALSE(dialog->isVisible());
                // With a bad field, "Ok" closes but stores nothing.
                EXPECT_EQ(data_.ConfigImage, ConfigImage{});
            }
        }
    }
}

TEST_F(ScalingTest, ReadBackThatDiffersEndsTheVerification)
{
    // The high byte of input 2's K numerator: the 11th read-back.
    SimCorruptReadBack(UserScalingBlock, 16 * 2 + 11);
    auto dialog = Open();
    EnterKnown(dialog.get());
    Press(dialog.get(), "Zapsat");
    EXPECT_EQ(dialog->StatusText(), SettingsDialog::VerifyMismatchText);
    EXPECT_EQ(SimRequestCount(), 1 + 64 + 1 + 11);
    // The verification does not undo the write; input 2's K numerator -100000000 stays in the
    // block.
    EXPECT_EQ(static_cast<std::int32_t>(Get32(16 * 2 + 8)), -100000000); // the words stay written
    EXPECT_EQ(data_.ConfigImage, ConfigImage{});
}

TEST_F(ScalingTest, FailureAtEachExchangeOfAWriteStopsThere)
{
    // A write leaves the controls as they are: one dialog serves every run.
    auto dialog = Open();
    EnterKnown(dialog.get());
    // Check receives k, the number of the failing exchange, from 1 (the opening of the block) to
    // 98 (the last read-back).
    const int exchanges = RunFaultSweep({
        .prepare = [&] { Fresh(); },
        .run = [&] { Press(dialog.get(), "Zapsat"); },
        .check = [&](int k) {
            EXPECT_EQ(dialog->StatusText(), FailureText(SIM_ERR_TIMEOUT));
            // Words 1..k-2 were written (request 1 opened the block); no end follows a failure inside it.
            const int written = std::clamp(k - 2, 0, 64);
            for (int w = 0; w < 64; ++w) {
                const int ch = w / 8, part = w % 8;
                const std::uint32_t values[] = {static_cast<std::uint32_t>(Known[ch].qNumerator), 10000,
                                                static_cast<std::uint32_t>(Known[ch].kNumerator), 10000};
                const std::uint32_t factory[] = {0, 10000, 10000, 10000};
                // Words not yet written keep the restored block's pair: Q 0 over 10000 and K 10000
                // over 10000.
                const std::uint32_t& source = w < written ? values[part / 2] : factory[part / 2];
                const std::uint32_t expected = part % 2 == 0 ? source & 0xFFFF : source >> 16;
                const int address = 16 * ch + 2 * part;
                const auto word = static_cast<std::uint32_t>(SimGetBlockByte(UserScalingBlock, address)
                                                             | SimGetBlockByte(UserScalingBlock, address + 1) << 8);
                ASSERT_EQ(word, expected) << "word " << w + 1;
            }
            // The block stays open when the failure falls after its opening and no later than the
            // closing exchange, 66; a failure at 1 never opened it, and read-back failures come
            // after it was closed.
            EXPECT_EQ(SimBlockOpen(UserScalingBlock) != 0, k > 1 && k <= 66);
            // The controls are read into the copy before the first exchange, so Q 12.5 is there
            // whatever k is.
            EXPECT_EQ(dialog->ConfigCopy.UserScaling[0].Q, 12.5); // the controls were read
            EXPECT_EQ(data_.ConfigImage, ConfigImage{});
        },
    });
    // The sweep found 98 exchanges: one opening, 64 words, one closing and 32 read-backs.
    EXPECT_EQ(exchanges, 1 + 64 + 1 + 32);
}

TEST_F(ScalingTest, FailureAtEachExchangeOfAReadKeepsWhatWasReadBefore)
{
    // Input 0 holds quotients beyond the limit: Q is limited only once K is read too.
    const auto load = [] {
        for (int ch = 0; ch < 8; ++ch) {
            Put32(16 * ch + 0, static_cast<std::uint32_t>(ch == 0 ? 300000000 : -(ch * 10000)));
            Put32(16 * ch + 4, 10000);
            Put32(16 * ch + 8, static_cast<std::uint32_t>(ch * 20000));
            Put32(16 * ch + 12, 10000);
        }
        SimClearLog();
    };
    auto dialog = Open();
    const int exchanges = RunFaultSweep({
        .prepare = [&] {
            Fresh();
            load();
            // The dialog shows again, which resets its copy and controls before each run.
            dialog->FormShow(); // the copy and the controls as shown
        },
        .run = [&] { Press(dialog.get(), "Přečíst"); },
        .check = [&](int k) {
            EXPECT_EQ(dialog->StatusText(), FailureText(SIM_ERR_TIMEOUT));
            // A failure at k leaves k − 1 double words read.
            const int reads = k - 1;
            for (int ch = 0; ch < 8; ++ch) {
                const UserScalingEntry& e = dialog->ConfigCopy.UserScaling[static_cast<std::size_t>(ch)];
                const double q = ch == 0 ? 30000.0 : -ch;
                // An input's Q is stored once its two double words are read, but its K and the
                // limit on Q only come once all four are read: with 2 or 3 reads input 0 shows
                // 30000, and from 4 it shows 10000.
                const bool whole = reads >= 4 * ch + 4;
                EXPECT_EQ(e.Q, reads >= 4 * ch + 2 ? (whole ? std::clamp(q, -10000.0, 10000.0) : q) : 0.0) << ch;
                EXPECT_EQ(e.K, whole ? 2.0 * ch : 1.0) << ch;
            }
            // The controls show what was stored.
            EXPECT_EQ(QEdit(dialog.get(), 0)->text(),
                      reads < 2 ? QStringLiteral("0.0000")
                                : reads < 4 ? QStringLiteral("30000.0000") : QStringLiteral("10000.0000"));
            EXPECT_EQ(data_.ConfigImage, ConfigImage{});
        },
    });
    // A read takes 32 exchanges, one for each double word.
    EXPECT_EQ(exchanges, 32);
}

TEST_F(ScalingTest, LinkNotReadySendsNothing)
{
    // Without a link, both "Zapsat" and "Přečíst" stop at the link check and send nothing.
    DisconnectSim(data_);
    SimClearLog();
    auto dialog = Open();
    for (const char* caption : {"Zapsat", "Přečíst"}) {
        Press(dialog.get(), caption);
        EXPECT_EQ(dialog->StatusText(), LinkNotReadyText) << caption;
    }
    EXPECT_EQ(SimRequestCount(), 0);
}

} // namespace
