// The comparator settings dialog against the simulated module: its sixteen
// rows on four tabs with the Part's component names, the blocking rule, the
// tenths and their rounding, the clamping field checks under a point and a
// comma locale, the 48 reads, 96 words and 96 read-backs in order with their
// progress, and a failure at every exchange. Also the main window's commands
// that open the three dialogs of block 15, 18 and 19.

#include "ProcedureTrace.h"
#include "FaultSweep.h"
#include "LocaleScope.h"
#include "PrintTo.h"
#include "SimControl.h"
#include "SimLink.h"
#include "StatusRecorder.h"
#include "VirtualClock.h"
#include "WindowTest.h"

#include "core/Hlavni.h"
#include "core/Nxxx639.h"
#include "windows/NastavKOMP.h"
#include "windows/NastavKompSvorek.h"
#include "windows/SettingsDialog.h"
#include "windows/UserPrepocetAIN.h"
#include "windows/SettingsAndLiveWindows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using Bytes8 = SentRequest;

// n of total, rounded half up, in whole numbers.
int Percent(int n, int total) { return (200 * n + total) / (2 * total); }

// Comparator k = 4 * d + t of output d on table t, its record at A = 32 * d + 8 * t.
int K(int d, int t) { return 4 * d + t; }
// Both functions place the comparator of row d on table t. A is always 8 * K, so the sixteen
// eight-byte records fill bytes 0..127 of the block, and the blocking limits sit 128 bytes higher.
// Example: d = 1, t = 2 gives k = 6 and A = 48, with its blocking pair at 176.
int A(int d, int t) { return 32 * d + 8 * t; }

// The components of row d on tab t, as the form names them.
enum Column { Input, RegLower, RegUpper, Activation, MinTime, BlockLower, BlockUpper };
// On tab t the blocking lower limits are Edit BlockingBase[t] + d and the upper ones four numbers
// on; the bases do not follow tab order. Example: tab 2, row 1 gives Edit66 and Edit70.
constexpr int BlockingBase[4] = {73, 57, 65, 49};

// Tab t owns Edit 12t+1..12t+12 for its regulation limits and times, four rows per column. It also
// owns ComboBox 4t+1..4t+4 for the inputs and 4t+17..4t+20 for the activations. Example: d = 1, t
// = 2 gives ComboBox10, Edit26, Edit30, ComboBox26 and Edit34, and d = 2, t = 1 gives the time
// Edit23.
QString NameOf(Column column, int d, int t)
{
    switch (column) {
    case Input:
        return QStringLiteral("ComboBox%1").arg(4 * t + d + 1);
    case RegLower:
        return QStringLiteral("Edit%1").arg(12 * t + d + 1);
    case RegUpper:
        return QStringLiteral("Edit%1").arg(12 * t + d + 5);
    case Activation:
        return QStringLiteral("ComboBox%1").arg(4 * t + d + 17);
    case MinTime:
        return QStringLiteral("Edit%1").arg(12 * t + d + 9);
    case BlockLower:
        return QStringLiteral("Edit%1").arg(BlockingBase[t] + d);
    case BlockUpper:
        // BlockUpper leaves the switch for the last return, which also serves any value outside
        // the enum.
        break;
    }
    return QStringLiteral("Edit%1").arg(BlockingBase[t] + d + 4);
}

// The three lookups differ only in the widget type they ask Child for; Control serves checks that
// any kind of widget passes, such as parent and position.
QWidget* Control(QWidget* form, Column column, int d, int t)
{
    return Child<QWidget>(form, NameOf(column, d, t));
}
QLineEdit* EditAt(QWidget* form, Column column, int d, int t)
{
    return Child<QLineEdit>(form, NameOf(column, d, t));
}
QComboBox* ComboAt(QWidget* form, Column column, int d, int t)
{
    return Child<QComboBox>(form, NameOf(column, d, t));
}

// Stores the low byte first, the order Word reads back. Example: 215 puts 215 at address and 0 at
// address + 1, while 65535 puts 255 in both.
void SetWord(int address, int word)
{
    SimSetBlockByte(ComparatorBlock, address, word & 0xFF);
    SimSetBlockByte(ComparatorBlock, address + 1, word >> 8);
}
int Word(int address)
{
    // The shift binds tighter than the bitwise or, so the high byte is moved up before the two
    // bytes are joined.
    return SimGetBlockByte(ComparatorBlock, address) | SimGetBlockByte(ComparatorBlock, address + 1) << 8;
}

// A known set of values for every comparator, typed into the controls, and
// the words they become: limits with exact halves and with doubles a little
// above or below the typed decimal.
struct Typed {
    // The text is typed exactly as given, and word is what a write must send for it, in tenths,
    // clamped to 0..1000.
    const char* text;
    int word;
};
const Typed Limits[] = {{"21.25", 212}, {"21.75", 218}, {"0.45", 5},  {"0.35", 3},   {"0.05", 1},
                        {"12.65", 127}, {"99.95", 1000}, {"100", 1000}, {"0", 0},     {"33.3", 333},
                        {"150", 1000},  {"-3", 0},      {"", 0},      {"7,5", 75},   {"64.2", 642},
                        {"0.15", 1},    {"0.25", 2}};
// Seventeen entries, which KnownOf picks from modulo this count.
constexpr int LimitCount = static_cast<int>(std::size(Limits));

struct KnownComparator {
    int input, activation, time;
    const Typed *regLower, *regUpper, *blockLower, *blockUpper;
};
// Everything about comparator k comes from k alone, so typing and checking agree. Input k % 6
// covers all six items, activation alternates, and the time 3k + 1 runs 1..46. The four limits
// take entries k, k+3, k+7 and k+12 modulo 17, which are never the same entry. Example: k = 6
// gives input 0, time 19 and limits 99.95, 33.3, 7,5 and 21.75, sent as 1000, 333, 75 and 218.
KnownComparator KnownOf(int k)
{
    const auto limit = [](int n) { return &Limits[n % LimitCount]; };
    return {k % 6, k % 2, 3 * k + 1, limit(k), limit(k + 3), limit(k + 7), limit(k + 12)};
}

// Each field is filled by setting its control directly.
void EnterKnown(QWidget* dialog)
{
    for (int t = 0; t < 4; ++t) {
        for (int d = 0; d < 4; ++d) {
            const KnownComparator c = KnownOf(K(d, t));
            // This is a selection made by the program, so a row set to input 5 keeps its blocking
            // edits disabled; their typed text is still taken by a write.
            ComboAt(dialog, Input, d, t)->setCurrentIndex(c.input);
            ComboAt(dialog, Activation, d, t)->setCurrentIndex(c.activation);
            EditAt(dialog, RegLower, d, t)->setText(QString::fromLatin1(c.regLower->text));
            EditAt(dialog, RegUpper, d, t)->setText(QString::fromLatin1(c.regUpper->text));
            EditAt(dialog, MinTime, d, t)->setText(QString::number(c.time));
            EditAt(dialog, BlockLower, d, t)->setText(QString::fromLatin1(c.blockLower->text));
            EditAt(dialog, BlockUpper, d, t)->setText(QString::fromLatin1(c.blockUpper->text));
        }
    }
}

// The 96 words of a write in their order: (address, low byte, high byte).
struct WordOut {
    int address, low, high;
};
// Comparators come in K order, d outer and t inner, six words each. They are the regulation limits
// at A and A + 2, the input and time at A + 4, the activation and a zero at A + 6, and the
// blocking limits at 128 + A and 128 + A + 2. Example: k = 0 yields (0, 212, 0), (2, 3, 0), (4, 0,
// 1), (6, 0, 0), (128, 232, 3) and (130, 0, 0).
std::vector<WordOut> KnownWords()
{
    std::vector<WordOut> words;
    const auto word = [&](int address, int w) { words.push_back({address, w & 0xFF, w >> 8}); };
    for (int d = 0; d < 4; ++d) {
        for (int t = 0; t < 4; ++t) {
            const KnownComparator c = KnownOf(K(d, t));
            const int a = A(d, t);
            word(a, c.regLower->word);
            word(a + 2, c.regUpper->word);
            words.push_back({a + 4, c.input, c.time});
            words.push_back({a + 6, c.activation, 0});
            word(128 + a, c.blockLower->word);
            word(128 + a + 2, c.blockUpper->word);
        }
    }
    return words;
}

// Every byte of block 19 a write touches holds this before it.
constexpr int OldByte = 0xA5;

// SetUp links once after the base setup. Fresh and Refill reset the module between runs within one
// test.
class ComparatorTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        Link();
    }

    // A fresh module whose block 19 holds OldByte everywhere, the link open
    // again and an empty log.
    void Fresh()
    {
        SimTest::Fresh();
        // Refill runs after the base reset, so the next action sees the block filled and an empty
        // log.
        Refill();
    }

    // Block 19 holds OldByte everywhere again, and the log is empty; a block
    // left open is opened again by the next write.
    static void Refill()
    {
        // All 256 bytes are filled, so the regulation records and the blocking half both start at
        // OldByte, and later checks compare against it to see which bytes a write reached.
        for (int address = 0; address < 256; ++address)
            SimSetBlockByte(ComparatorBlock, address, OldByte);
        // Clearing the log makes SentRequests and SimRequestCount count only what the next action
        // sends.
        SimClearLog();
    }

    // Each call shows a new dialog over data_; the dialog is destroyed when the returned pointer
    // goes out of scope.
    std::unique_ptr<TFormNastavKOMP> Open() { return Show<TFormNastavKOMP>(&data_); }

    // The test clock: ProcedureTrace reads its message processing and pauses from it, and one test
    // hooks its message processing directly.
    VirtualClock clock_;
};

// ---------------------------------------------------------------------------

TEST(ComparatorDialog, FourTabsOfSevenNamedControlsARow)
{
    // The dialog is built with no module or data, so only its layout and initial state are
    // checked.
    TFormNastavKOMP dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Nastavení komparátorů"));
    EXPECT_EQ(dialog.size(), QSize(786, 275));
    auto* pages = Child<QTabWidget>(&dialog, QStringLiteral("PageControl1"));
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->currentIndex(), 0);
    const char* titles[] = {"Tabulka DIN01=00", "Tabulka DIN01=01", "Tabulka DIN01=10", "Tabulka DIN01=11"};
    // Five edits and two combos on each of the 16 rows give 80 and 32.
    EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), 80);
    EXPECT_EQ(dialog.findChildren<QComboBox*>().size(), 32);
    const QStringList activation = {QStringLiteral("pod dolní mezí"), QStringLiteral("nad horní mezí")};
    for (int t = 0; t < 4; ++t) {
        QWidget* page = pages->widget(t);
        EXPECT_EQ(page->objectName(), QStringLiteral("TabSheet%1").arg(t + 1));
        EXPECT_EQ(pages->tabText(t), QString::fromLatin1(titles[t]));
        QStringList texts;
        for (const QLabel* label : page->findChildren<QLabel*>())
            texts << label->text();
        for (const char* caption : {"DOUT0", "DOUT1", "DOUT2", "DOUT3", "Vstup", "Regulace", "Blokace",
                                    "Aktivace výstupu", "Min. doba aktivace [s]"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(caption))) << caption << " on tab " << t;
        EXPECT_EQ(texts.count(QStringLiteral("Dolní mez")), 2);
        EXPECT_EQ(texts.count(QStringLiteral("Horní mez")), 2);

        std::vector<QWidget*> tabOrder;
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(testing::Message() << "row " << d << " of tab " << t);
            // Starting below zero lets a control at x = 0 pass the left-to-right check.
            int left = -1;
            for (Column column : {Input, RegLower, RegUpper, Activation, MinTime, BlockLower, BlockUpper}) {
                QWidget* control = Control(&dialog, column, d, t);
                ASSERT_NE(control, nullptr);
                EXPECT_EQ(control->parentWidget(), page) << control->objectName().toStdString();
                EXPECT_GT(control->x(), left) << control->objectName().toStdString(); // left to right
                left = control->x();
                EXPECT_EQ(control->y(), Control(&dialog, Input, d, t)->y());
                EXPECT_TRUE(control->isEnabled());
                tabOrder.push_back(control);
            }
            if (d > 0) {
                EXPECT_GT(Control(&dialog, Input, d, t)->y(), Control(&dialog, Input, d - 1, t)->y());
            }
            auto* input = ComboAt(&dialog, Input, d, t);
            // Row d offers AIN2d and AIN2d+1. Row 1 lists AIN2 and AIN3, the pair the blocking
            // test sees.
            const QString a = QStringLiteral("AIN%1").arg(2 * d), b = QStringLiteral("AIN%1").arg(2 * d + 1);
            const QStringList items = {QStringLiteral("automaticky %1, %2").arg(a, b),
                                       QStringLiteral("průměr %1, %2").arg(a, b), a, b,
                                       QStringLiteral("rozdíl %1-%2").arg(a, b),
                                       QStringLiteral("%1 (%2 blokující)").arg(a, b)};
            QStringList listed;
            for (int i = 0; i < input->count(); ++i)
                listed << input->itemText(i);
            EXPECT_EQ(listed, items);
            EXPECT_EQ(input->currentIndex(), 0);
            EXPECT_FALSE(input->isEditable());
            auto* act = ComboAt(&dialog, Activation, d, t);
            EXPECT_EQ(act->count(), 2);
            EXPECT_EQ(act->itemText(0), activation[0]);
            EXPECT_EQ(act->itemText(1), activation[1]);
            EXPECT_EQ(act->currentIndex(), 0);
        }
        // The tab order runs row after row, left to right.
        for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) {
            QWidget* next = tabOrder[i]->nextInFocusChain();
            // Widgets without tab focus, such as labels, are skipped. The next tab stop after each
            // collected control must then be the next collected one, so a row's blocking upper
            // limit leads to the next row's input.
            while (next != nullptr && !(next->focusPolicy() & Qt::TabFocus))
                next = next->nextInFocusChain();
            EXPECT_EQ(next, tabOrder[i + 1]) << tabOrder[i]->objectName().toStdString();
        }
    }
    // The captions of Button1 through Button4, in that order.
    const char* captions[] = {"Zapsat", "Přečíst", "Ok", "Cancel"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Child<QPushButton>(&dialog, QStringLiteral("Button%1").arg(i + 1))->text(),
                  QString::fromUtf8(captions[i]));
}

TEST_F(ComparatorTest, DefaultsShowInEitherLocaleWithTheBlockingLimitsDisabled)
{
    // Each expected decimal goes through Shown, so one literal is compared under whichever locale
    // the scope sets.
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        auto dialog = Open();
        EXPECT_EQ(dialog->StatusText(), SettingsDialog::NoErrorText);
        for (int t = 0; t < 4; ++t) {
            for (int d = 0; d < 4; ++d) {
                SCOPED_TRACE(testing::Message() << "row " << d << " of tab " << t);
                EXPECT_EQ(ComboAt(dialog.get(), Input, d, t)->currentIndex(), 0);
                EXPECT_EQ(EditAt(dialog.get(), RegLower, d, t)->text(), Shown("21.0"));
                EXPECT_EQ(EditAt(dialog.get(), RegUpper, d, t)->text(), Shown("22.0"));
                EXPECT_EQ(ComboAt(dialog.get(), Activation, d, t)->currentText(), QStringLiteral("pod dolní mezí"));
                EXPECT_EQ(EditAt(dialog.get(), MinTime, d, t)->text(), QStringLiteral("1"));
                EXPECT_EQ(EditAt(dialog.get(), BlockLower, d, t)->text(), Shown("24.0"));
                EXPECT_EQ(EditAt(dialog.get(), BlockUpper, d, t)->text(), Shown("25.0"));
                // Input index 0 is not the blocking choice, so both blocking edits start disabled.
                EXPECT_FALSE(EditAt(dialog.get(), BlockLower, d, t)->isEnabled());
                EXPECT_FALSE(EditAt(dialog.get(), BlockUpper, d, t)->isEnabled());
            }
        }
    }
}

// A limit shows its first ten significant digits rounded to one decimal.
TEST_F(ComparatorTest, ALimitShowsTenSignificantDigitsRounded)
{
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        // 21.04999999996 to ten significant digits is 21.05000000, which then rounds to 21.1;
        // rounding the double straight to one decimal would give 21.0. Likewise 99.94999999996
        // becomes 99.95000000 and then 100.0.
        data_.ConfigImage.RegulationLower[static_cast<std::size_t>(K(1, 2))] = 21.04999999996;
        data_.ConfigImage.BlockingUpper[static_cast<std::size_t>(K(3, 0))] = 99.94999999996;
        auto dialog = Open();
        EXPECT_EQ(EditAt(dialog.get(), RegLower, 1, 2)->text(), Shown("21.1"));
        EXPECT_EQ(EditAt(dialog.get(), BlockUpper, 3, 0)->text(), Shown("100.0"));
        // A neighbouring row left at its default still shows 21.0.
        EXPECT_EQ(EditAt(dialog.get(), RegLower, 1, 1)->text(), Shown("21.0"));
    }
}

TEST_F(ComparatorTest, TheBlockingChoiceEnablesItsRowsBlockingLimits)
{
    auto dialog = Open();
    // ComboBox10 is 4 * 2 + 1 + 1, and Edit66 and Edit70 are the tab's base 65 plus 1 and plus 5.
    auto* combo = Child<QComboBox>(dialog.get(), QStringLiteral("ComboBox10")); // DOUT1 on TabSheet3
    ASSERT_EQ(combo, ComboAt(dialog.get(), Input, 1, 2));
    auto* lower = Child<QLineEdit>(dialog.get(), QStringLiteral("Edit66"));
    auto* upper = Child<QLineEdit>(dialog.get(), QStringLiteral("Edit70"));
    // Choose acts as a user's choice, so the change handler runs; index 5 is the blocking item.
    Choose(combo, 5);
    EXPECT_EQ(combo->currentText(), QStringLiteral("AIN2 (AIN3 blokující)"));
    EXPECT_TRUE(lower->isEnabled());
    EXPECT_TRUE(upper->isEnabled());
    // No other row follows.
    EXPECT_FALSE(EditAt(dialog.get(), BlockLower, 1, 1)->isEnabled());
    EXPECT_FALSE(EditAt(dialog.get(), BlockLower, 2, 2)->isEnabled());
    // This text later shows up as word 305 at 128 + A(1, 2) = 176, even though the edit is
    // disabled by then.
    lower->setText(QStringLiteral("30.5"));
    Choose(combo, 2);
    EXPECT_FALSE(lower->isEnabled());
    EXPECT_FALSE(upper->isEnabled());
    EXPECT_EQ(lower->text(), QStringLiteral("30.5")); // disabling keeps the text
    // A selection the program makes fires no change handler.
    ComboAt(dialog.get(), Input, 3, 0)->setCurrentIndex(5);
    // The row was given the blocking input only by the program, so its limits stay disabled.
    EXPECT_FALSE(EditAt(dialog.get(), BlockLower, 3, 0)->isEnabled());

    // A disabled blocking limit is still read and written.
    Press(dialog.get(), Zapsat);
    // The write also sent the input 5 of row 3 on tab 0, which the read below fetches back.
    EXPECT_EQ(dialog->StatusText(), SettingsDialog::WriteDoneText);
    EXPECT_EQ(Word(128 + A(1, 2)), 305);
    // Showing the image applies the rule to every row.
    Press(dialog.get(), Precist);
    // After the read, row 3 of tab 0 has input 5 from the module and is enabled, while row 1 of
    // tab 2, written with input 2, stays disabled.
    EXPECT_TRUE(EditAt(dialog.get(), BlockLower, 3, 0)->isEnabled());
    EXPECT_FALSE(lower->isEnabled());
}

// One field, typed under either locale, and what the module then holds.
TEST_F(ComparatorTest, LimitsAndTimesAreClampedAndRoundedHalfToEven)
{
    // Each case says whether a write is allowed and what lands at the field's address. Limits
    // clamp to 0..1000 tenths, so 150 and 1e300 give 1000 and -3 gives 0. Times clamp to 1..250,
    // so 0 and -7 give 1 and 300 gives 250. An empty limit counts as 0, but an empty time is
    // refused, and so is a time with a decimal.
    const struct {
        Column column;
        const char* text;
        bool accepted;
        int word; // at the field's address: a limit's word or the time's byte
    } cases[] = {
        {RegLower, "150", true, 1000},  {RegLower, "-3", true, 0},      {RegLower, "", true, 0},
        {RegLower, "abc", false, 0},    {RegLower, "21.25", true, 212}, {RegLower, "21.75", true, 218},
        {RegLower, "0.45", true, 5},    {RegLower, "0.35", true, 3},    {RegLower, "0.05", true, 1},
        {RegLower, "12.65", true, 127}, {RegLower, "99.95", true, 1000}, {RegLower, "100", true, 1000},
        {RegLower, "12,5", true, 125},  {RegLower, "1e300", true, 1000}, {RegUpper, "55.55", true, 555},
        {MinTime, "0", true, 1},        {MinTime, "-7", true, 1},       {MinTime, "300", true, 250},
        {MinTime, "17", true, 17},      {MinTime, "", false, 0},        {MinTime, "2.5", false, 0},
        {BlockUpper, "150", true, 1000}, {BlockUpper, "x", false, 0},   {BlockLower, "0.25", true, 2},
        // Beyond what a double or 64 bits hold: still above or below the range.
        {RegLower, "1e400", true, 1000}, {RegLower, "-1e400", true, 0},
        {MinTime, "99999999999999999999", true, 250}, {MinTime, "-99999999999999999999", true, 1},
    };
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        Fresh();
        auto dialog = Open();
        // The texts that pass go into one write, each column's cases into
        // comparators k = 0, 1, ... of that column.
        struct Placed {
            Column column;
            int d, t;
            int word;
            const char* text;
        };
        std::vector<Placed> placed;
        std::map<Column, int> used;
        // used starts each column at 0, so the n-th allowed case of a column goes to comparator n,
        // at d = n / 4 and t = n % 4. The 15 allowed RegLower cases fill comparators 0..14, within
        // the 16 there are.
        for (const auto& c : cases) {
            if (!c.accepted)
                continue;
            const int k = used[c.column]++;
            placed.push_back({c.column, k / 4, k % 4, c.word, c.text});
            EditAt(dialog.get(), c.column, k / 4, k % 4)->setText(QString::fromUtf8(c.text));
        }
        Press(dialog.get(), Zapsat);
        ASSERT_EQ(dialog->StatusText(), SettingsDialog::WriteDoneText);
        // ConfigCopy holds what the write took from the controls, already clamped, which the range
        // checks below rely on.
        const ConfigImage& copy = dialog->ConfigCopy;
        for (const Placed& p : placed) {
            SCOPED_TRACE(testing::Message() << NameOf(p.column, p.d, p.t).toStdString() << " \"" << p.text << '"');
            const int a = A(p.d, p.t);
            const auto k = static_cast<std::size_t>(K(p.d, p.t));
            switch (p.column) {
            case RegLower:
                EXPECT_EQ(Word(a), p.word);
                EXPECT_GE(copy.RegulationLower[k], 0.0);
                EXPECT_LE(copy.RegulationLower[k], 100.0);
                break;
            case RegUpper:
                EXPECT_EQ(Word(a + 2), p.word);
                break;
            case MinTime:
                // The time is the high byte of the word at A + 4, so only that byte is compared.
                EXPECT_EQ(SimGetBlockByte(ComparatorBlock, a + 5), p.word);
                EXPECT_EQ(copy.MinActivationTime[k], p.word);
                break;
            case BlockLower:
                EXPECT_EQ(Word(128 + a), p.word);
                break;
            case BlockUpper:
                EXPECT_EQ(Word(128 + a + 2), p.word);
                EXPECT_EQ(copy.BlockingUpper[k], 100.0);
                break;
            default:
                break;
            }
        }

        // A refused text: nothing is sent, and "Ok" closes without storing.
        for (const auto& c : cases) {
            if (c.accepted)
                continue;
            SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
            // Each refused text is tried alone in comparator 9 (row 2, tab 1). Its valid text is
            // saved and put back afterwards, so one refusal cannot hide another.
            QLineEdit* edit = EditAt(dialog.get(), c.column, 2, 1);
            const QString good = edit->text();
            edit->setText(QString::fromUtf8(c.text));
            SimClearLog();
            Press(dialog.get(), Zapsat);
            EXPECT_EQ(dialog->StatusText(), SettingsDialog::InputErrorText);
            // The texts are checked before the first exchange, so nothing at all goes out.
            EXPECT_EQ(SimRequestCount(), 0);
            edit->setText(good);
        }
        // A time that cannot be accepted is left in place while Ok is pressed.
        EditAt(dialog.get(), MinTime, 3, 3)->setText(QStringLiteral("2.5"));
        Press(dialog.get(), Ok);
        EXPECT_FALSE(dialog->isVisible());
        // The earlier writes changed only the dialog's copy and the module, so data_ still holds
        // the defaults.
        EXPECT_EQ(data_.ConfigImage, ConfigImage{});
    }
}

TEST_F(ComparatorTest, ControlsAreReadTabByTabAndColumnByColumnUpToABadText)
{
    auto dialog = Open();
    EnterKnown(dialog.get());
    // This is the only bad text: the time of row 2 on tab 1.
    EditAt(dialog.get(), MinTime, 2, 1)->setText(QStringLiteral("soon")); // Edit23
    // The copy as shown, so each field can be sorted into read or left untouched.
    const ConfigImage before = dialog->ConfigCopy;
    Press(dialog.get(), Zapsat);
    EXPECT_EQ(dialog->StatusText(), SettingsDialog::InputErrorText);
    EXPECT_EQ(SimRequestCount(), 0);
    const ConfigImage& copy = dialog->ConfigCopy;
    for (int t = 0; t < 4; ++t) {
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(testing::Message() << "row " << d << " of tab " << t);
            const auto k = static_cast<std::size_t>(K(d, t));
            const KnownComparator c = KnownOf(K(d, t));
            // Tab 0 whole; on tab 1 the first four columns and the times of DOUT0, DOUT1.
            const bool firstColumns = t == 0 || t == 1;
            // Times are the fifth column, and rows 0 and 1 come before row 2, so their times were
            // taken before Edit23 was refused. No blocking limit of tab 1 was reached.
            const bool time = t == 0 || (t == 1 && d < 2);
            const bool blocking = t == 0;
            EXPECT_EQ(copy.InputSelection[k], firstColumns ? c.input : before.InputSelection[k]);
            // No typed limit equals its default, so a stored one differs from it.
            EXPECT_EQ(copy.RegulationLower[k] != before.RegulationLower[k], firstColumns);
            EXPECT_EQ(copy.OutputActivation[k], firstColumns ? c.activation : before.OutputActivation[k]);
            EXPECT_EQ(copy.MinActivationTime[k], time ? c.time : before.MinActivationTime[k]);
            EXPECT_EQ(copy.BlockingUpper[k] != before.BlockingUpper[k], blocking);
        }
    }
}

TEST_F(ComparatorTest, WriteSendsNinetySixWordsAndVerifiesBothBytesOfEach)
{
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        Fresh();
        auto dialog = Open();
        EnterKnown(dialog.get());
        // The trace records, on this dialog's status panel and the test clock, each status text,
        // the request count at each message processing, and each pause.
        ProcedureTrace trace(clock_, dialog->StatusPanel());
        Press(dialog.get(), Zapsat);
        trace.Stop();

        const std::vector<WordOut> words = KnownWords();
        ASSERT_EQ(words.size(), 96u);
        // The expected order is to open the block, send 96 word writes, close it, then read back
        // each word's address once.
        std::vector<Bytes8> requests = {Expected(BeginBlockWrite(ComparatorBlock))};
        QStringList texts = {SettingsDialog::NoErrorText, Write(0)};
        std::vector<int> processed;
        for (std::size_t n = 0; n < words.size(); ++n) {
            const WordOut& w = words[n];
            // Messages are processed just before and just after each word is sent, so the recorded
            // counts run 1, 2, 2, 3, 3, 4 and so on.
            processed.push_back(static_cast<int>(requests.size())); // before the word
            requests.push_back(Expected(WriteBlockWord(static_cast<std::uint16_t>(w.address),
                                                       static_cast<std::uint8_t>(w.low),
                                                       static_cast<std::uint8_t>(w.high))));
            processed.push_back(static_cast<int>(requests.size())); // after it
            // Percent(n, 96) is (200n + 96) / 192. n = 1 gives 1 and n = 11 gives 11, while n =
            // 12, exactly 12.5 percent, rounds up to 13, so no text shows 12.
            texts << Write(Percent(static_cast<int>(n) + 1, 96));
        }
        requests.push_back(Expected(EndBlockWrite(ComparatorBlock)));
        processed.push_back(static_cast<int>(requests.size())); // after the end of the block
        texts << Verify(0);
        for (std::size_t n = 0; n < words.size(); ++n) {
            // Each read-back is also framed by message processing and reports its own progress
            // under Verify.
            processed.push_back(static_cast<int>(requests.size()));
            requests.push_back(Expected(ReadBlockDWord(static_cast<std::uint16_t>(words[n].address), ComparatorBlock)));
            processed.push_back(static_cast<int>(requests.size()));
            texts << Verify(Percent(static_cast<int>(n) + 1, 96));
        }
        texts << SettingsDialog::WriteDoneText;

        EXPECT_EQ(SentRequests(), requests);
        EXPECT_EQ(trace.Texts(), texts);
        // The first thirteen progress steps, fixed by value: 12 never appears because 12 of 96
        // falls on a half and rounds up.
        EXPECT_EQ(trace.Texts().mid(2, 13),
                  (QStringList{Write(1), Write(2), Write(3), Write(4), Write(5), Write(6), Write(7), Write(8),
                               Write(9), Write(10), Write(11), Write(13), Write(14)}));
        EXPECT_EQ(trace.ProcessedAt(), processed);
        // There is a single pause of 20 in the whole write; the test of a failed end of block
        // shows that a failed end skips it.
        EXPECT_EQ(trace.Sleeps(),
                  std::vector<int>{20});
        for (const WordOut& w : words) {
            EXPECT_EQ(SimGetBlockByte(ComparatorBlock, w.address), w.low) << w.address;
            EXPECT_EQ(SimGetBlockByte(ComparatorBlock, w.address + 1), w.high) << w.address;
        }
        // The four bytes after each blocking pair are never touched.
        for (int d = 0; d < 4; ++d)
            for (int t = 0; t < 4; ++t)
                for (int i = 4; i < 8; ++i)
                    EXPECT_EQ(SimGetBlockByte(ComparatorBlock, 128 + A(d, t) + i), OldByte);
        // A write never stores into data_; only Ok does.
        EXPECT_EQ(data_.ConfigImage, ConfigImage{});
    }
}

TEST_F(ComparatorTest, ReadTakesTenthsAndBytesWithoutRangeChecks)
{
    for (const QLocale& locale : {PointLocale, CommaLocale}) {
        LocaleScope scope(locale);
        SCOPED_TRACE(locale.name().toStdString());
        Fresh();
        for (int d = 0; d < 4; ++d) {
            for (int t = 0; t < 4; ++t) {
                const int a = A(d, t), k = K(d, t);
                // Every comparator gets values drawn from k: limits of 200 + k and 400 + k tenths,
                // input k % 6, time 10 + k, and blocking limits of 600 + k and 800 + k.
                SetWord(a, 200 + k);
                SetWord(a + 2, 400 + k);
                SimSetBlockByte(ComparatorBlock, a + 4, k % 6);
                SimSetBlockByte(ComparatorBlock, a + 5, 10 + k);
                SimSetBlockByte(ComparatorBlock, a + 6, 0xFE); // bit 0 clear
                SetWord(128 + a, 600 + k);
                SetWord(128 + a + 2, 800 + k);
            }
        }
        // DOUT1 on TabSheet3 (k = 6): what lies beyond what the dialog writes.
        const int a = A(1, 2);
        // k = 6 gets bytes the dialog never writes: an upper limit far above 1000, input 7, time
        // 0, an activation byte with bits 0 and 7 set, a nonzero byte after it, and a blocking
        // lower limit of exactly 1000.
        SetWord(a, 215);
        SetWord(a + 2, 65535);
        SimSetBlockByte(ComparatorBlock, a + 4, 7); // no item of the list
        SimSetBlockByte(ComparatorBlock, a + 5, 0);
        SimSetBlockByte(ComparatorBlock, a + 6, 0x81);
        SimSetBlockByte(ComparatorBlock, a + 7, 0x5A);
        SetWord(128 + a, 1000);
        // DOUT3 on TabSheet1 (k = 12): a time beyond 250 and the blocking choice.
        SimSetBlockByte(ComparatorBlock, A(3, 0) + 5, 251);
        SimSetBlockByte(ComparatorBlock, A(3, 0) + 4, 5);
        SimClearLog();

        auto dialog = Open();
        StatusRecorder recorder(dialog->StatusPanel());
        Press(dialog.get(), Precist);
        QStringList texts = {Read(0)};
        std::vector<Bytes8> requests;
        for (int d = 0; d < 4; ++d) {
            for (int t = 0; t < 4; ++t) {
                // There are three reads per comparator: the regulation pair at A, the input, time,
                // activation and spare byte at A + 4, and the blocking pair at 128 + A, 48 in all.
                for (int address : {A(d, t), A(d, t) + 4, 128 + A(d, t)}) {
                    requests.push_back(Expected(ReadBlockDWord(static_cast<std::uint16_t>(address), ComparatorBlock)));
                    // Percent(n, 48): n = 1 gives 2 and n = 5 gives 10, while n = 6 is exactly
                    // 12.5 percent and gives 13, so the sixth text is Read(13).
                    texts << Read(Percent(static_cast<int>(requests.size()), 48));
                }
            }
        }
        texts << SettingsDialog::ReadDoneText;
        EXPECT_EQ(SentRequests(), requests);
        EXPECT_EQ(recorder.Texts(), texts);
        EXPECT_EQ(recorder.Texts().mid(1, 6), (QStringList{Read(2), Read(4), Read(6), Read(8), Read(10), Read(13)}));

        QWidget* w = dialog.get();
        const ConfigImage& copy = dialog->ConfigCopy;
        // Row 0 of tab 1 is k = 1, where 201 and 401 tenths show as 20.1 and 40.1 and the time as
        // 11. Row 3 of tab 3 is k = 15, where 615 and 815 show as 61.5 and 81.5.
        EXPECT_EQ(EditAt(w, RegLower, 0, 1)->text(), Shown("20.1"));
        EXPECT_EQ(EditAt(w, RegUpper, 0, 1)->text(), Shown("40.1"));
        EXPECT_EQ(EditAt(w, MinTime, 0, 1)->text(), QStringLiteral("11"));
        EXPECT_EQ(EditAt(w, BlockLower, 3, 3)->text(), Shown("61.5"));
        EXPECT_EQ(EditAt(w, BlockUpper, 3, 3)->text(), Shown("81.5"));
        EXPECT_EQ(ComboAt(w, Input, 3, 1)->currentIndex(), 13 % 6);
        // 0xFE has bit 0 clear, giving activation index 0; the 0x81 at k = 6 gives 1.
        EXPECT_EQ(ComboAt(w, Activation, 3, 1)->currentIndex(), 0);
        EXPECT_EQ(EditAt(w, RegLower, 1, 2)->text(), Shown("21.5"));
        // Reading clamps nothing: 65535 tenths shows as 6553.5, and time 0 shows as 0.
        EXPECT_EQ(EditAt(w, RegUpper, 1, 2)->text(), Shown("6553.5"));
        EXPECT_EQ(copy.RegulationUpper[6], 6553.5);
        EXPECT_EQ(EditAt(w, MinTime, 1, 2)->text(), QStringLiteral("0"));
        EXPECT_EQ(EditAt(w, MinTime, 3, 0)->text(), QStringLiteral("251"));
        EXPECT_EQ(EditAt(w, BlockLower, 1, 2)->text(), Shown("100.0"));
        EXPECT_EQ(copy.OutputActivation[6], 1);
        EXPECT_EQ(ComboAt(w, Activation, 1, 2)->currentText(), QStringLiteral("nad horní mezí"));
        // Input 7 matches no item, so the combo has no selection and the row's blocking edits stay
        // disabled, while the copy keeps 7.
        EXPECT_EQ(copy.InputSelection[6], 7);
        EXPECT_EQ(ComboAt(w, Input, 1, 2)->currentIndex(), -1);
        EXPECT_FALSE(EditAt(w, BlockLower, 1, 2)->isEnabled());
        EXPECT_TRUE(EditAt(w, BlockLower, 3, 0)->isEnabled());
        EXPECT_TRUE(EditAt(w, BlockUpper, 3, 0)->isEnabled());

        // The next write brings them into range; the unknown input goes back as read.
        SimClearLog();
        // The write clamps what was read: 65535 becomes 1000, time 0 becomes 1 and time 251
        // becomes 250. Only bit 0 of the activation byte is kept, the byte after it becomes 0, and
        // input 7 goes back unchanged.
        Press(dialog.get(), Zapsat);
        EXPECT_EQ(dialog->StatusText(), SettingsDialog::WriteDoneText);
        EXPECT_EQ(Word(a), 215);
        EXPECT_EQ(Word(a + 2), 1000);
        EXPECT_EQ(copy.RegulationUpper[6], 100.0);
        EXPECT_EQ(SimGetBlockByte(ComparatorBlock, a + 4), 7);
        EXPECT_EQ(SimGetBlockByte(ComparatorBlock, a + 5), 1);
        EXPECT_EQ(SimGetBlockByte(ComparatorBlock, a + 6), 1);
        EXPECT_EQ(SimGetBlockByte(ComparatorBlock, a + 7), 0);
        EXPECT_EQ(SimGetBlockByte(ComparatorBlock, A(3, 0) + 5), 250);
        EXPECT_EQ(SimGetBlockByte(ComparatorBlock, A(0, 1) + 6), 0);

        // "Ok" keeps what the controls hold.
        Press(dialog.get(), Ok);
        // Ok stored the clamped time 250 along with the rest; the image is then set back so the
        // next locale starts from defaults.
        EXPECT_EQ(data_.ConfigImage.RegulationLower[6], 21.5);
        EXPECT_EQ(data_.ConfigImage.MinActivationTime[12], 250);
        data_.ConfigImage = ConfigImage{};
    }
}

TEST_F(ComparatorTest, FailureAtEachReadKeepsWhatWasReadBefore)
{
    // The loaded values match no default, and every row gets input 5, so a row's blocking edits
    // enable exactly when its input byte was read.
    const auto load = [] {
        for (int d = 0; d < 4; ++d) {
            for (int t = 0; t < 4; ++t) {
                const int a = A(d, t), k = K(d, t);
                SetWord(a, 300 + k);
                SetWord(a + 2, 500 + k);
                SimSetBlockByte(ComparatorBlock, a + 4, 5);
                SimSetBlockByte(ComparatorBlock, a + 5, 100 + k);
                SimSetBlockByte(ComparatorBlock, a + 6, 1);
                SetWord(128 + a, 700 + k);
                SetWord(128 + a + 2, 900 + k);
            }
        }
        SimClearLog();
    };
    auto dialog = Open();
    // The sweep runs the read once for each exchange, with that exchange made to fail, and returns
    // how many exchanges a clean run makes. check gets the number of the exchange that failed.
    const int exchanges = RunFaultSweep({
        .prepare = [&] {
            Fresh();
            load();
            dialog->FormShow(); // the copy and the controls as shown
        },
        .run = [&] { Press(dialog.get(), Precist); },
        .check = [&](int failed) {
            EXPECT_EQ(dialog->StatusText(), FailureText(SIM_ERR_TIMEOUT));
            const ConfigImage defaults;
            const ConfigImage& copy = dialog->ConfigCopy;
            int read = 0; // reads made before the failure, in their order
            for (int d = 0; d < 4; ++d) {
                for (int t = 0; t < 4; ++t) {
                    const auto k = static_cast<std::size_t>(K(d, t));
                    // Reads are numbered 1..48 in comparator order, three per comparator, and a
                    // read numbered below failed completed. Example: failed = 20 means reads 1..19
                    // completed, which is all of comparators 0..5 plus the regulation pair of
                    // comparator 6, as the block below pins.
                    const bool limits = ++read < failed, bytes = ++read < failed, blocking = ++read < failed;
                    EXPECT_EQ(copy.RegulationLower[k], limits ? (300 + K(d, t)) / 10.0 : defaults.RegulationLower[k]);
                    EXPECT_EQ(copy.RegulationUpper[k], limits ? (500 + K(d, t)) / 10.0 : defaults.RegulationUpper[k]);
                    EXPECT_EQ(copy.InputSelection[k], bytes ? 5 : 0);
                    EXPECT_EQ(copy.MinActivationTime[k], bytes ? 100 + K(d, t) : 1);
                    EXPECT_EQ(copy.OutputActivation[k], bytes ? 1 : 0);
                    EXPECT_EQ(copy.BlockingLower[k], blocking ? (700 + K(d, t)) / 10.0 : defaults.BlockingLower[k]);
                    // The controls show the mix, the blocking rule with it.
                    EXPECT_EQ(EditAt(dialog.get(), BlockLower, d, t)->isEnabled(), bytes);
                }
            }
            if (failed == 20) {
                // Comparators 0..5 whole, and the regulation limits of DOUT1 on table 2.
                EXPECT_EQ(copy.RegulationLower[6], 30.6);
                EXPECT_EQ(copy.MinActivationTime[6], 1);
                EXPECT_EQ(copy.BlockingLower[5], 70.5);
                EXPECT_EQ(copy.RegulationLower[7], 21.0);
            }
            // Neither a failed read nor a partial one reaches data_.
            EXPECT_EQ(data_.ConfigImage, ConfigImage{});
        },
    });
    // A read makes 48 exchanges, with no opening or closing of the block.
    EXPECT_EQ(exchanges, 48);
}

TEST_F(ComparatorTest, FailureAtEachExchangeOfAWriteSendsNothingAfterIt)
{
    // Every run of the sweep writes the same typed values, so one expected list serves every
    // failure point.
    const std::vector<WordOut> words = KnownWords();
    // A write leaves the controls as they are: one dialog serves every run.
    auto dialog = Open();
    EnterKnown(dialog.get());
    const int exchanges = RunFaultSweep({
        .prepare = [&] { Refill(); },
        .run = [&] { Press(dialog.get(), Zapsat); },
        .check = [&](int k) {
            EXPECT_EQ(dialog->StatusText(), FailureText(SIM_ERR_TIMEOUT));
            // Request 1 opens the block, 2..97 are the words, 98 ends it.
            const int written = std::clamp(k - 2, 0, 96);
            for (int n = 0; n < 96; ++n) {
                const WordOut& w = words[static_cast<std::size_t>(n)];
                const bool done = n < written;
                ASSERT_EQ(SimGetBlockByte(ComparatorBlock, w.address), done ? w.low : OldByte) << "word " << n + 1;
                ASSERT_EQ(SimGetBlockByte(ComparatorBlock, w.address + 1), done ? w.high : OldByte) << "word " << n + 1;
            }
            // No end of the block after a failure inside it.
            const std::vector<Bytes8> sent = SentRequests();
            const Bytes8 end = Expected(EndBlockWrite(ComparatorBlock));
            // The end is sent only when it is itself the failing request or when a read-back fails
            // after it.
            EXPECT_EQ(std::count(sent.begin(), sent.end(), end), k >= 98 ? 1 : 0);
            // Request 1 opens the block and request 98 closes it, so a failure at 2..98 leaves it
            // begun but not ended.
            EXPECT_EQ(SimBlockOpen(ComparatorBlock) != 0, k > 1 && k <= 98);
            EXPECT_EQ(data_.ConfigImage, ConfigImage{});
        },
    });
    // 194 exchanges: the opening, 96 words, the closing and 96 read-backs.
    EXPECT_EQ(exchanges, 1 + 96 + 1 + 96);
}

TEST_F(ComparatorTest, AFailedEndOfTheBlockIsTestedAfterMessagesAndStopsBeforeThePause)
{
    auto dialog = Open();
    std::vector<std::pair<int, QString>> processed;
    // At each message processing, records how many requests have gone out and the status shown
    // then.
    clock_.OnProcessMessages([&] { processed.emplace_back(SimRequestCount(), dialog->StatusText()); });
    const std::size_t sleepsBefore = clock_.Sleeps().size();
    // Request 98, the end of the block, is the one made to fail.
    SimFailSend(98, SIM_ERR_REFUSED, SIM_ERR_REFUSED);
    Press(dialog.get(), Zapsat);
    // The hook captures locals by reference, so it is removed before they go out of scope.
    clock_.OnProcessMessages({});
    EXPECT_EQ(dialog->StatusText(), FailureText(SIM_ERR_REFUSED));
    EXPECT_EQ(SimRequestCount(), 98);
    ASSERT_FALSE(processed.empty());
    // The last processing saw all 98 requests and full progress. So the failed end is tested only
    // after messages are processed, and no pause follows it.
    EXPECT_EQ(processed.back(), std::make_pair(98, Write(100)));
    EXPECT_EQ(clock_.Sleeps().size(), sleepsBefore);
}

TEST_F(ComparatorTest, ReadBackComparesBothBytesOfEachWord)
{
    // k = 9 (DOUT2, table 1) at A = 72; its words are 55..60 of the 96.
    const struct {
        int address;
        int requests;
    } cases[] = {
        {72 + 5, 98 + 54 + 3}, // the time, high byte of the word at A + 4
        {72 + 4, 98 + 54 + 3},
        {72 + 7, 98 + 54 + 4}, // the byte after the activation
        {128 + 72 + 1, 98 + 54 + 5},
        {0, 98 + 1},
    };
    // A corrupted byte is caught at the read-back of the word that holds it; read-back n of the 96
    // is request 98 + n, and the write stops there. Address 77 lies in word 57 (A + 4), 79 in word
    // 58 (A + 6), 201 in word 59 (128 + A) and address 0 in word 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        Fresh();
        SimCorruptReadBack(ComparatorBlock, c.address);
        auto dialog = Open();
        EnterKnown(dialog.get());
        Press(dialog.get(), Zapsat);
        EXPECT_EQ(dialog->StatusText(), SettingsDialog::VerifyMismatchText);
        EXPECT_EQ(SimRequestCount(), c.requests);
        EXPECT_EQ(data_.ConfigImage, ConfigImage{});
    }
    // Bytes no word holds are not compared.
    Fresh();
    // Nothing is typed in this run, so the dialog writes its defaults, and the corrupted byte at
    // 204 lies among the four untouched bytes after a blocking pair.
    SimCorruptReadBack(ComparatorBlock, 128 + 72 + 4);
    auto dialog = Open();
    Press(dialog.get(), Zapsat);
    EXPECT_EQ(dialog->StatusText(), SettingsDialog::WriteDoneText);
}

TEST_F(ComparatorTest, WrittenValuesComeBackInANewDialog)
{
    auto first = Open();
    EnterKnown(first.get());
    Press(first.get(), Zapsat);
    ASSERT_EQ(first->StatusText(), SettingsDialog::WriteDoneText);
    // Cancel hides the dialog without storing anything.
    Press(first.get(), Cancel);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(data_.ConfigImage, ConfigImage{});

    auto again = Open();
    Press(again.get(), Precist);
    EXPECT_EQ(again->StatusText(), SettingsDialog::ReadDoneText);
    for (int d = 0; d < 4; ++d) {
        for (int t = 0; t < 4; ++t) {
            const auto k = static_cast<std::size_t>(K(d, t));
            const KnownComparator c = KnownOf(K(d, t));
            // Each written word divided by ten comes back exactly, including the blocking upper
            // limits, whose edits were disabled.
            EXPECT_EQ(again->ConfigCopy.RegulationLower[k], c.regLower->word / 10.0) << k;
            EXPECT_EQ(again->ConfigCopy.BlockingUpper[k], c.blockUpper->word / 10.0) << k;
            EXPECT_EQ(again->ConfigCopy.InputSelection[k], c.input) << k;
            EXPECT_EQ(again->ConfigCopy.MinActivationTime[k], c.time) << k;
            EXPECT_EQ(again->ConfigCopy.OutputActivation[k], c.activation) << k;
        }
    }
    const ConfigImage read = again->ConfigCopy;
    Press(again.get(), Ok);
    // Ok stores the copy that the read produced.
    EXPECT_EQ(data_.ConfigImage, read);
}

// ---------------------------------------------------------------------------
// The main window opens the three dialogs, the two hidden items too.

TEST_F(ComparatorTest, MainWindowCommandsOpenTheDialogsComplete)
{
    // The form gets its own Data, which is linked to the module in place of data_.
    DisconnectSim(data_);
    RegisterSettingsAndLiveWindows();
    TForm1 form;
    ASSERT_NE(form.Data, nullptr);
    ASSERT_TRUE(ConnectSim(*form.Data));
    form.show();
    // Only the first command is visible, yet the hidden ones still open their dialogs when
    // triggered.
    const struct {
        const char* item;
        const char* className;
        bool visible;
        int edits, combos;
    } cases[] = {
        {"Pepoetanalogovchvstup1", "TFormPrepocetAIN", true, 16, 0},
        {"Kompenzaceteplotysvorek1", "TFormKompSvorek", false, 8, 0},
        {"Kompartory1", "TFormNastavKOMP", false, 80, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        auto* action = form.findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->isVisible(), c.visible);
        bool inspected = false;
        // trigger opens the dialog modally and does not return while it is open, so this check is
        // queued to run inside that modal loop. Button2Click reads the module, and Button4Click
        // closes the dialog, which lets trigger return.
        QTimer::singleShot(0, &form, [&] {
            auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            inspected = true;
            EXPECT_STREQ(dialog->metaObject()->className(), c.className);
            EXPECT_EQ(dialog->parentWidget(), &form);
            EXPECT_EQ(dialog->Data, form.Data);
            EXPECT_EQ(dialog->findChildren<QLineEdit*>().size(), c.edits);
            EXPECT_EQ(dialog->findChildren<QComboBox*>().size(), c.combos);
            // It works: it reads the module.
            dialog->Button2Click();
            EXPECT_EQ(dialog->StatusText(), SettingsDialog::ReadDoneText);
            dialog->Button4Click();
        });
        action->trigger();
        // This shows the queued check really ran while the dialog was open.
        EXPECT_TRUE(inspected);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Unlinks the form's data before the form is destroyed.
    DisconnectSim(*form.Data);
}

} // namespace
