/*
 * Builds the comparator tables in code, one per tab page, each row holding the seven controls of
 * one comparator. It moves their values between the module's comparator block, the image and those
 * controls. A read takes three double words per comparator and a write six words, each read back
 * with both bytes compared. Limits travel as unsigned counts of tenths split into a low and a high
 * byte. The input list's blocking item enables a row's blocking-limit edits; that rule is applied
 * after the controls are filled and on each change of an input combo.
 */
#include "windows/NastavKOMP.h"

#include "platform/Numbers.h"
#include "ui_NastavKOMP.h"
#include "windows/ParseRoutines.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

#include <functional>
#include <vector>

namespace {

using namespace ComparatorLayout;

// These totals are the second argument to Share, whose first is a running step count n starting at
// 1.
constexpr int ReadSteps = 3 * Comparators;  // three double words a comparator
constexpr int WriteWords = 6 * Comparators; // six words a comparator
constexpr int TenthsPerUnit = 10;
constexpr int Decimals = 1;

// The number of the first blocking lower-limit edit of each table.
constexpr std::array<int, Tables> BlockingEditBase = {73, 57, 65, 49};

// Geometry of a table on its tab: x and width of the seven columns, the
// heading lines and the rows.
struct Column {
    int X;
    int Width;
};
constexpr Column RowLabelColumn{8, 44};
constexpr std::array<Column, 7> Columns = {{
    {54, 172},  // input
    {236, 52},  // regulation lower
    {302, 52},  // regulation upper
    {368, 116}, // activation
    {534, 52},  // minimum time
    {638, 52},  // blocking lower
    {704, 52},  // blocking upper
}};
// Heading width of the four limit columns, which is wider than their 52-pixel edits.
constexpr int HeadingWidth = 62;
// The long heading of the minimum time stands over its edit and to its left.
constexpr Column MinTimeHeading{494, 136};
constexpr int GroupHeadingTop = 8;
constexpr int HeadingTop = 28;
constexpr int FirstRowTop = 50;
constexpr int RowPitch = 28;
constexpr int ControlHeight = 22;
constexpr int LabelHeight = 16;

// Index into the image arrays and rows_, in the unsigned type they take.
std::size_t At(int d, int t) { return static_cast<std::size_t>(Index(d, t)); }

// Item order matters: the item's index is the stored input selection, and the last item, index 5,
// is BlockingChoice. For d = 1 the names are AIN2 and AIN3.
QStringList InputList(int d)
{
    const QString first = QStringLiteral("AIN%1").arg(2 * d);
    const QString second = QStringLiteral("AIN%1").arg(2 * d + 1);
    return {QStringLiteral("automaticky ") + first + QStringLiteral(", ") + second,
            QStringLiteral("průměr ") + first + QStringLiteral(", ") + second,
            first,
            second,
            QStringLiteral("rozdíl ") + first + QStringLiteral("-") + second,
            first + QStringLiteral(" (") + second + QStringLiteral(" blokující)")};
}

const QStringList& ActivationList()
{
    static const QStringList items = {QStringLiteral("pod dolní mezí"), QStringLiteral("nad horní mezí")};
    return items;
}

// A limit of the module in tenths as a value, and back. A value is written
// as its exact product with 10, rounded half to even; the dialog writes only
// limits of 0..100, anything else still converts without overflow.
double LimitOf(std::uint8_t low, std::uint8_t high)
{
    // Example: low 232 and high 3 give 1000 tenths, which is 100.0.
    return (low + 256 * high) / static_cast<double>(TenthsPerUnit);
}

std::uint16_t TenthsOf(double limit)
{
    // Example: 100.0 becomes 1000, which the caller splits into low byte 232 and high byte 3.
    return platform::Saturated<std::uint16_t>(platform::RoundedProduct(limit, TenthsPerUnit));
}

// The label is parented to the page, so Qt deletes it with the page; its height is always
// LabelHeight.
QLabel* AddLabel(QWidget* page, const QString& name, const QString& text, int x, int y, int width)
{
    auto* label = new QLabel(text, page);
    label->setObjectName(name);
    label->setGeometry(x, y, width, LabelHeight);
    return label;
}

// Row d sits at FirstRowTop + RowPitch * d, so d = 2 gives a top of 106.
template <class Control>
Control* AddControl(QWidget* page, const QString& name, const Column& column, int d)
{
    auto* control = new Control(page);
    control->setObjectName(name);
    control->setGeometry(column.X, FirstRowTop + RowPitch * d, column.Width, ControlHeight);
    return control;
}

} // namespace

TFormNastavKOMP::TFormNastavKOMP(QWidget* owner)
    : SettingsDialog(owner, {VerifyCompare::BothBytes, StepMessages::BeforeAndAfterEach}),
      ui_(std::make_unique<Ui::TFormNastavKOMP>())
{
    // The tab pages come from the generated form, so the tables can only be built after setupUi.
    ui_->setupUi(this);
    SetupFrame(ui_->Button1, ui_->Button2, ui_->Button3, ui_->Button4, ui_->StatusBar1);
    for (int t = 0; t < Tables; ++t)
        BuildTable(t);
}

TFormNastavKOMP::~TFormNastavKOMP() = default;

void TFormNastavKOMP::BuildTable(int t)
{
    // The page's object name prefixes every name created here, which keeps the names unique across
    // tabs. The form must supply at least Tables pages.
    QWidget* page = ui_->PageControl1->widget(t);
    const QString tab = page->objectName();
    const auto heading = [&](const char* name, const QString& text, const Column& column, int width) {
        AddLabel(page, tab + QString::fromLatin1(name), text, column.X, HeadingTop, width);
    };
    // Group headings sit on a line above the column headings, each 120 pixels wide.
    AddLabel(page, tab + QStringLiteral("Regulace"), QStringLiteral("Regulace"), Columns[1].X, GroupHeadingTop, 120);
    AddLabel(page, tab + QStringLiteral("Blokace"), QStringLiteral("Blokace"), Columns[5].X, GroupHeadingTop, 120);
    heading("Vstup", QStringLiteral("Vstup"), Columns[0], Columns[0].Width);
    heading("RegulaceDolni", QStringLiteral("Dolní mez"), Columns[1], HeadingWidth);
    heading("RegulaceHorni", QStringLiteral("Horní mez"), Columns[2], HeadingWidth);
    heading("Aktivace", QStringLiteral("Aktivace výstupu"), Columns[3], Columns[3].Width);
    heading("MinDoba", QStringLiteral("Min. doba aktivace [s]"), MinTimeHeading, MinTimeHeading.Width);
    heading("BlokaceDolni", QStringLiteral("Dolní mez"), Columns[5], HeadingWidth);
    heading("BlokaceHorni", QStringLiteral("Horní mez"), Columns[6], HeadingWidth);

    // Row after row, left to right: the order of creation is the tab order.
    for (int d = 0; d < Outputs; ++d) {
        // The extra 3 centres the 16-pixel label on the 22-pixel controls of its row.
        AddLabel(page, tab + QStringLiteral("DOUT%1").arg(d), QStringLiteral("DOUT%1").arg(d), RowLabelColumn.X,
                 FirstRowTop + RowPitch * d + 3, RowLabelColumn.Width);
        const auto edit = [&](int number, const Column& column) {
            return AddControl<QLineEdit>(page, QStringLiteral("Edit%1").arg(number), column, d);
        };
        const auto combo = [&](int number, const Column& column) {
            return AddControl<QComboBox>(page, QStringLiteral("ComboBox%1").arg(number), column, d);
        };
        Row& row = rows_[At(d, t)];
        // The control numbers follow the form's naming. For t = 1, d = 2 the input is ComboBox7,
        // the regulation limits are Edit15 and Edit19, the minimum time is Edit23, the activation
        // is ComboBox23, and the blocking limits are Edit59 and Edit63.
        const int inputNumber = 4 * t + d + 1;
        row.Input = combo(inputNumber, Columns[0]);
        row.Input->addItems(InputList(d));
        row.RegulationLower = edit(12 * t + d + 1, Columns[1]);
        row.RegulationUpper = edit(12 * t + d + 5, Columns[2]);
        row.Activation = combo(4 * t + d + 17, Columns[3]);
        row.Activation->addItems(ActivationList());
        row.MinTime = edit(12 * t + d + 9, Columns[4]);
        row.BlockingLower = edit(BlockingEditBase[static_cast<std::size_t>(t)] + d, Columns[5]);
        row.BlockingUpper = edit(BlockingEditBase[static_cast<std::size_t>(t)] + d + 4, Columns[6]);
        // The number is captured by value; ComboBoxChange turns it back into a table and an
        // output.
        ConnectChoice(row.Input, [this, inputNumber] { ComboBoxChange(inputNumber); });
    }
}

void TFormNastavKOMP::PrectiData(::ConfigImage& image)
{
    // Output by output and, within an output, table by table.
    std::vector<ReadStep> steps;
    int n = 0;
    for (int d = 0; d < Outputs; ++d) {
        for (int t = 0; t < Tables; ++t) {
            const std::size_t k = At(d, t);
            const std::uint16_t a = Address(d, t);
            // The double word at the regulation address holds both regulation limits, the lower in
            // bytes 0-1 and the upper in bytes 2-3. The blocking limits use the same layout at
            // BlockingOffset + a.
            steps.push_back({static_cast<std::uint16_t>(a + RegulationLower), Share(++n, ReadSteps),
                             [&image, k](const DWordBytes& b) {
                                 image.RegulationLower[k] = LimitOf(b[0], b[1]);
                                 image.RegulationUpper[k] = LimitOf(b[2], b[3]);
                             }});
            steps.push_back({static_cast<std::uint16_t>(a + InputAndTime), Share(++n, ReadSteps),
                             [&image, k](const DWordBytes& b) {
                                 image.InputSelection[k] = b[0];
                                 image.MinActivationTime[k] = b[1];
                                 // Only bit 0 of the activation byte is kept, so the stored value
                                 // is always 0 or 1.
                                 image.OutputActivation[k] = b[2] & 1;
                             }});
            steps.push_back({static_cast<std::uint16_t>(BlockingOffset + a), Share(++n, ReadSteps),
                             [&image, k](const DWordBytes& b) {
                                 image.BlockingLower[k] = LimitOf(b[0], b[1]);
                                 image.BlockingUpper[k] = LimitOf(b[2], b[3]);
                             }});
        }
    }
    ReadProcedure(ComparatorBlock, steps);
}

void TFormNastavKOMP::ZapisData(::ConfigImage image)
{
    std::vector<WordStep> words;
    int n = 0;
    // Every call takes the next step number, so the words are numbered in the order they are
    // pushed.
    const auto word = [&](std::uint16_t address, std::uint8_t low, std::uint8_t high) {
        words.push_back({address, low, high, Share(++n, WriteWords)});
    };
    const auto limit = [&](std::uint16_t address, double value) {
        const std::uint16_t w = TenthsOf(value);
        word(address, LowByte(w), HighByte(w));
    };
    // For each comparator the words are: the two regulation limits, the input with the minimum
    // time, the activation, and the two blocking limits, the upper one 2 bytes after the lower.
    for (int d = 0; d < Outputs; ++d) {
        for (int t = 0; t < Tables; ++t) {
            const std::size_t k = At(d, t);
            const std::uint16_t a = Address(d, t);
            limit(static_cast<std::uint16_t>(a + RegulationLower), image.RegulationLower[k]);
            limit(static_cast<std::uint16_t>(a + RegulationUpper), image.RegulationUpper[k]);
            word(static_cast<std::uint16_t>(a + InputAndTime), image.InputSelection[k], image.MinActivationTime[k]);
            // The activation word's high byte is always written as 0.
            word(static_cast<std::uint16_t>(a + Activation), image.OutputActivation[k], 0);
            limit(static_cast<std::uint16_t>(BlockingOffset + a), image.BlockingLower[k]);
            limit(static_cast<std::uint16_t>(BlockingOffset + a + 2), image.BlockingUpper[k]);
        }
    }
    // Every word is read back at its address, both bytes compared.
    WriteProcedure({.Block = ComparatorBlock, .KeepReads = {}, .Words = [&words] { return words; }, .Checks = {}});
}

// Fields are stored into the image as they are parsed. At the first failure the error is shown and
// the method returns, so the fields before it are already changed and the ones after it keep their
// old values.
void TFormNastavKOMP::PrectiOkno(::ConfigImage& image)
{
    // A combo without a selection (the module reported an item the list does
    // not have) keeps the value as read, so that it goes back unchanged.
    const auto choice = [](const QComboBox* combo, std::uint8_t& target) {
        // StoreChoice reports no failure, so a choice never stops the read.
        StoreChoice(combo, target);
        return true;
    };
    const auto limit = [](const QLineEdit* edit, double& target) {
        // Every limit is parsed against LimitMinimum..LimitMaximum, which is 0.0..100.0.
        return ParseFloatClamped(edit->text(), LimitMinimum, LimitMaximum, target);
    };
    using Reader = std::function<bool(const Row&, std::size_t k)>;
    // The columns in their order; each is read from DOUT0 to DOUT3.
    const Reader columns[] = {
        [&](const Row& r, std::size_t k) { return choice(r.Input, image.InputSelection[k]); },
        [&](const Row& r, std::size_t k) { return limit(r.RegulationLower, image.RegulationLower[k]); },
        [&](const Row& r, std::size_t k) { return limit(r.RegulationUpper, image.RegulationUpper[k]); },
        [&](const Row& r, std::size_t k) { return choice(r.Activation, image.OutputActivation[k]); },
        [&](const Row& r, std::size_t k) {
            // The minimum time is parsed against TimeMinimum..TimeMaximum, which is 1..250.
            return ParseByteClamped(r.MinTime->text(), TimeMinimum, TimeMaximum, image.MinActivationTime[k]);
        },
        // The blocking limits are read whether their edits are enabled or not.
        [&](const Row& r, std::size_t k) { return limit(r.BlockingLower, image.BlockingLower[k]); },
        [&](const Row& r, std::size_t k) { return limit(r.BlockingUpper, image.BlockingUpper[k]); },
    };
    // The order is table, then column, then output. A bad minimum time for DOUT2 of table 0 stops
    // after every input, limit and activation of table 0 and the minimum times of DOUT0 and DOUT1.
    for (int t = 0; t < Tables; ++t) {
        for (const Reader& column : columns) {
            for (int d = 0; d < Outputs; ++d) {
                if (!column(rows_[At(d, t)], At(d, t))) {
                    ShowStatusText(InputErrorText);
                    return;
                }
            }
        }
    }
    ShowStatusText(NoErrorText);
}

void TFormNastavKOMP::ZapisOkno(::ConfigImage image)
{
    for (int t = 0; t < Tables; ++t) {
        for (int d = 0; d < Outputs; ++d) {
            const std::size_t k = At(d, t);
            const Row& row = rows_[k];
            ShowChoice(row.Input, image.InputSelection[k]);
            // Limits are shown with one decimal, the precision that the module's tenths hold.
            row.RegulationLower->setText(FixedText(image.RegulationLower[k], Decimals));
            row.RegulationUpper->setText(FixedText(image.RegulationUpper[k], Decimals));
            ShowChoice(row.Activation, image.OutputActivation[k]);
            row.MinTime->setText(QString::number(image.MinActivationTime[k]));
            row.BlockingLower->setText(FixedText(image.BlockingLower[k], Decimals));
            row.BlockingUpper->setText(FixedText(image.BlockingUpper[k], Decimals));
            // A selection the program makes fires no change handler.
            ApplyBlockingRule(row);
        }
    }
}

void TFormNastavKOMP::ComboBoxChange(int number)
{
    // Numbers outside the range of the input combos do nothing.
    if (number < 1 || number > Comparators)
        return;
    // Inverse of 4 * t + d + 1 in BuildTable: number 7 gives t = 1 and d = 2.
    const int t = (number - 1) / Outputs;
    const int d = (number - 1) % Outputs;
    ApplyBlockingRule(rows_[At(d, t)]);
}

void TFormNastavKOMP::ApplyBlockingRule(const Row& row)
{
    // Disabling keeps the texts.
    const bool blocking = row.Input->currentIndex() == BlockingChoice;
    // An input combo with no selection has index -1, which disables both blocking edits.
    row.BlockingLower->setEnabled(blocking);
    row.BlockingUpper->setEnabled(blocking);
}
