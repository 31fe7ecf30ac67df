/*
 * Moves the analog-input settings between the module, a ConfigImage and the dialog's controls.
 * PrectiData builds one read step for each double word of every input record, plus one for the
 * input count, and hands them to ReadProcedure. ZapisData refuses codes the module cannot hold,
 * then turns the image into word writes and matching read-back checks for WriteProcedure.
 * PrectiOkno and ZapisOkno copy the image from and into the controls. ZapisOkno also applies the
 * rules that show, hide and enable each input's connection, kind and lead controls, and a change
 * of range or connection rounds the controls through ConfigCopy so that those rules follow the
 * choice.
 */
#include "windows/NastavAIN.h"

#include "core/AinLayout.h"
#include "platform/Numbers.h"
#include "ui_NastavAIN.h"
#include "windows/ParseRoutines.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>

#include <algorithm>

namespace {

using namespace AinLayout;

// Steps of the procedures: three double words per input and the input count
// are read (and read back); six words per input and the input count written.
constexpr int ReadSteps = 3 * AinLayout::InputCount + 1;
// With eight inputs this gives 25 read or verify steps and 49 written words, the totals passed to
// StepNumber.
constexpr int WriteWords = 6 * AinLayout::InputCount + 1;

// Codes the lists offer; the index in a list is the code.
constexpr int ConnectionCount = 3; // two-, three-, four-wire
constexpr int AveragingCount = 2;  // off, on
constexpr int KindCount = 2;       // single-ended, differential

// The lead compensation: 0..10000 ohm, kept in the module in ten-thousandths
// of an ohm over the denominator written.
constexpr double LeadMaximum = 10000.0;
constexpr int LeadDecimals = 4;
constexpr int MaxInputCount = 8;
constexpr int FourInputCount = 4;

// Indexed by connection code; modules other than the RZ-204 are offered only the first entry.
const char16_t* const ConnectionTexts[ConnectionCount] = {u"dvouvodičové", u"třívodičové", u"čtyřvodičové"};

bool InList(int code, int count) { return code >= 0 && code < count; }

// The values of an input read from the module, put back where the module
// reported something no list offers.
void LimitReadValues(AinSetting& in)
{
    // Codes outside their lists fall back to the default range, two-wire (0), averaging on (1) and
    // single-ended (0); a lead above 10000 ohm becomes 0.
    if (!InList(in.InputRange, RangeCount))
        in.InputRange = DefaultRange;
    if (!InList(in.SensorConnection, ConnectionCount))
        in.SensorConnection = 0;
    if (!InList(in.Averaging, AveragingCount))
        in.Averaging = 1;
    if (!InList(in.InputKind, KindCount))
        in.InputKind = 0;
    if (in.LeadCompensation > LeadMaximum)
        in.LeadCompensation = 0.0;
}

std::uint8_t LimitReadInputCount(std::uint8_t count, bool fourInputs)
{
    // A count of 0 or above 8 reads as 8, and the four-input model then caps it at 4; for example,
    // 9 becomes 8 and then 4.
    if (count == 0 || count > MaxInputCount)
        count = MaxInputCount;
    if (fourInputs && count > FourInputCount)
        count = FourInputCount;
    return count;
}

// The numerator written for a lead compensation: ten-thousandths of an ohm,
// the exact product rounded to the nearest, a half to the even one. The
// dialog writes only 0..10000 ohm; anything else still converts without overflow.
std::uint32_t LeadNumeratorOf(double ohm)
{
    // RoundedProduct forms ohm × LeadDenominatorWritten, and Saturated fits the result into the
    // uint32 range.
    return platform::Saturated<std::uint32_t>(
        platform::RoundedProduct(ohm, static_cast<int>(LeadDenominatorWritten)));
}

} // namespace

bool IsTwoWire(int connectionIndex) { return connectionIndex == 0; }

void FillConnectionList(const QString& modelText, QComboBox* combo)
{
    combo->clear();
    // Only the exact model text "RZ-204" gets all three connections; an empty text, as when there
    // is no TData, gets two-wire alone.
    const int count = modelText == QStringLiteral("RZ-204") ? ConnectionCount : 1;
    for (int n = 0; n < count; ++n)
        combo->addItem(QString::fromUtf16(ConnectionTexts[n]));
    combo->setCurrentIndex(0);
}

TFormNastavAIN::TFormNastavAIN(QWidget* owner)
    : SettingsDialog(owner, {VerifyCompare::LowByte, StepMessages::WrittenOut}),
      ui_(std::make_unique<Ui::TFormNastavAIN>())
{
    ui_->setupUi(this);
    setFixedSize(DesignWidth, DesignHeight);
    SetupFrame(ui_->Button5, ui_->Button6, ui_->Button7, ui_->Button8, ui_->StatusBar1);
    // Rows run AIN0..AIN7, and each brace lists range, averaging, connection, kind and lead in
    // InputRow's field order.
    rows_ = {{
        {ui_->ComboBox1, ui_->ComboBox17, ui_->ComboBox9, ui_->ComboBox5, ui_->Edit1},
        {ui_->ComboBox2, ui_->ComboBox18, ui_->ComboBox10, ui_->ComboBox6, ui_->Edit2},
        {ui_->ComboBox3, ui_->ComboBox19, ui_->ComboBox11, ui_->ComboBox7, ui_->Edit3},
        {ui_->ComboBox4, ui_->ComboBox20, ui_->ComboBox12, ui_->ComboBox8, ui_->Edit4},
        {ui_->ComboBox25, ui_->ComboBox33, ui_->ComboBox29, ui_->ComboBox13, ui_->Edit5},
        {ui_->ComboBox26, ui_->ComboBox34, ui_->ComboBox30, ui_->ComboBox14, ui_->Edit6},
        {ui_->ComboBox27, ui_->ComboBox35, ui_->ComboBox31, ui_->ComboBox15, ui_->Edit7},
        {ui_->ComboBox28, ui_->ComboBox36, ui_->ComboBox32, ui_->ComboBox16, ui_->Edit8},
    }};
    for (const InputRow& row : rows_) {
        // The range list is the one the live window and the calibration share.
        for (int code = 0; code < RangeCount; ++code)
            row.Range->addItem(RangeText(code));
        row.Range->setCurrentIndex(DefaultRange);
        // Only range and connection changes rerun the rules; averaging, kind and lead are picked
        // up the next time the image is read from the controls.
        ConnectChoice(row.Range, [this] { InputChange(); });
        ConnectChoice(row.Connection, [this] { InputChange(); });
    }
}

TFormNastavAIN::~TFormNastavAIN() = default;

// ---------------------------------------------------------------------------
// The module.

void TFormNastavAIN::PrectiData(::ConfigImage& image)
{
    // Each numerator is kept outside its step because the denominator step that follows needs it;
    // the step lambdas capture these locals and image by reference.
    std::array<std::uint32_t, AinLayout::InputCount> numerators{};
    std::vector<ReadStep> steps;
    for (int ch = 0; ch < AinLayout::InputCount; ++ch) {
        AinSetting& in = image.AinSettings[static_cast<std::size_t>(ch)];
        std::uint32_t& numerator = numerators[static_cast<std::size_t>(ch)];
        const std::uint16_t at = RecordAddress(ch);
        // The first double word holds four one-byte codes, d[0]..d[3] being range, connection,
        // averaging and kind; input ch uses steps 3ch+1..3ch+3, so input 2 uses steps 7, 8 and 9.
        steps.push_back({static_cast<std::uint16_t>(at + AinLayout::InputRange), StepNumber(3 * ch + 1, ReadSteps),
                         [&in](const DWordBytes& d) {
                             in.InputRange = d[0];
                             in.SensorConnection = d[1];
                             in.Averaging = d[2];
                             in.InputKind = d[3];
                         }});
        steps.push_back({static_cast<std::uint16_t>(at + LeadNumerator), StepNumber(3 * ch + 2, ReadSteps),
                         [&numerator](const DWordBytes& d) { numerator = DWordOf(d); }});
        steps.push_back({static_cast<std::uint16_t>(at + LeadDenominator), StepNumber(3 * ch + 3, ReadSteps),
                         [&in, &numerator](const DWordBytes& d) {
                             // A denominator of 0 is treated as 1, so the division cannot fault;
                             // for example, 25000 over 10000 gives 2.5 ohm.
                             const std::uint32_t denominator = std::max<std::uint32_t>(DWordOf(d), 1);
                             in.LeadCompensation = static_cast<double>(numerator) / denominator;
                             // Limits are applied only after an input's third step; an input whose
                             // read stops earlier keeps its raw codes, which CodesFitTheModule
                             // then refuses.
                             LimitReadValues(in);
                         }});
    }
    // The last step; the model test uses the TData current when the count arrives.
    steps.push_back({InputCountAddress, StepNumber(ReadSteps, ReadSteps), [&](const DWordBytes& d) {
                         image.InputCount = LimitReadInputCount(d[0], IsFourInputModel(Data));
                     }});
    ReadProcedure(AinSettingsBlock, steps);
}

void TFormNastavAIN::ZapisData(::ConfigImage image)
{
    // Nothing is sent while the link is not ready or while any input holds a code outside its
    // list.
    if (!LinkIsReady() || !CodesFitTheModule(image))
        return;
    std::vector<WordStep> words;
    std::vector<CheckStep> checks;
    for (int ch = 0; ch < AinLayout::InputCount; ++ch) {
        const AinSetting& in = image.AinSettings[static_cast<std::size_t>(ch)];
        // x is computed once and used both for the two written words and for their read-back
        // check.
        const std::uint32_t x = LeadNumeratorOf(in.LeadCompensation);
        const std::uint16_t at = RecordAddress(ch);
        const auto address = [at](std::uint16_t offset) { return static_cast<std::uint16_t>(at + offset); };
        const auto wordNumber = [ch](int k) { return StepNumber(6 * ch + k, WriteWords); };
        const auto checkNumber = [ch](int k) { return StepNumber(3 * ch + k, ReadSteps); };
        // Each field goes out as its low byte; the four bytes are compared as numbers.
        words.push_back({address(AinLayout::InputRange), static_cast<std::uint8_t>(in.InputRange),
                         static_cast<std::uint8_t>(in.SensorConnection), wordNumber(1)});
        // Each word carries two one-byte fields; input ch's words are numbered 6ch+1..6ch+6, so
        // input 1 uses words 7..12.
        words.push_back({address(AinLayout::Averaging), static_cast<std::uint8_t>(in.Averaging),
                         static_cast<std::uint8_t>(in.InputKind), wordNumber(2)});
        // Each double word goes out as two words, numbered 3 and 4 for the numerator and 5 and 6
        // for the denominator.
        AddDWordWords(words, address(LeadNumerator), x, wordNumber(3), wordNumber(4));
        AddDWordWords(words, address(LeadDenominator), LeadDenominatorWritten, wordNumber(5), wordNumber(6));
        // The check compares the four code bytes of the first double word with the values written.
        checks.push_back({address(AinLayout::InputRange),
                          {in.InputRange, in.SensorConnection, in.Averaging, in.InputKind}, 4, checkNumber(1)});
        checks.push_back(DWordCheck(address(LeadNumerator), x, checkNumber(2)));
        checks.push_back(DWordCheck(address(LeadDenominator), LeadDenominatorWritten, checkNumber(3)));
    }
    // The count word's second byte is written as 0, and only one byte is compared on read-back.
    words.push_back({InputCountAddress, image.InputCount, 0, StepNumber(WriteWords, WriteWords)});
    checks.push_back({InputCountAddress, {image.InputCount, 0, 0, 0}, 1, StepNumber(ReadSteps, ReadSteps)});
    // KeepReads is empty, so no byte of this block is read for writing back; Words is given as a
    // callable that returns the prepared list.
    WriteProcedure({.Block = AinSettingsBlock, .KeepReads = {}, .Words = [&words] { return words; }, .Checks = checks});
}

bool TFormNastavAIN::CodesFitTheModule(const ::ConfigImage& image)
{
    // A read that failed part way leaves an input's first four bytes as the
    // module sent them, shown as empty lists; writing them would put codes
    // into the module that it cannot hold, so nothing is sent until the
    // operator chooses or reads again.
    const bool fit = std::all_of(image.AinSettings.begin(), image.AinSettings.end(), [](const AinSetting& in) {
        return InList(in.InputRange, RangeCount) && InList(in.SensorConnection, ConnectionCount)
               && InList(in.Averaging, AveragingCount) && InList(in.InputKind, KindCount)
               && in.LeadCompensation >= 0.0 && in.LeadCompensation <= LeadMaximum;
    });
    if (!fit)
        ShowStatusText(InputErrorText);
    return fit;
}

// ---------------------------------------------------------------------------
// The controls.

void TFormNastavAIN::PrectiOkno(::ConfigImage& image)
{
    auto& inputs = image.AinSettings;
    for (std::size_t ch = 0; ch < rows_.size(); ++ch)
        StoreChoice(rows_[ch].Range, inputs[ch].InputRange);
    for (std::size_t ch = 0; ch < rows_.size(); ++ch)
        StoreChoice(rows_[ch].Averaging, inputs[ch].Averaging);
    for (std::size_t ch = 0; ch < rows_.size(); ++ch)
        StoreChoice(rows_[ch].Connection, inputs[ch].SensorConnection);
    for (std::size_t ch = 0; ch < rows_.size(); ++ch)
        StoreChoice(rows_[ch].Kind, inputs[ch].InputKind);
    for (std::size_t ch = 0; ch < rows_.size(); ++ch) {
        // The first lead that fails to parse or lies outside 0..10000 ends the read with the error
        // shown; earlier fields are already stored, while later leads and the input count keep
        // their old values.
        if (!ParseFloatInRange(rows_[ch].Lead->text(), 0.0, LeadMaximum, inputs[ch].LeadCompensation)) {
            ShowStatusText(InputErrorText);
            return;
        }
    }
    // The input count must lie in 1..8.
    if (!ParseByteInRange(ui_->Edit9->text(), 1, MaxInputCount, image.InputCount)) {
        ShowStatusText(InputErrorText);
        return;
    }
    ShowStatusText(NoErrorText);
}

void TFormNastavAIN::ZapisOkno(::ConfigImage image)
{
    // The model is told afresh each time: the operator may have connected
    // another module since.
    const bool fourInputs = IsFourInputModel(Data);
    // A count above 4 is shown as 4; only this copy of the image changes, not the image it was
    // taken from.
    if (fourInputs) {
        image.InputCount = std::min<std::uint8_t>(image.InputCount, FourInputCount);
        HideUpperInputRows(ui_->Panel1, ui_->Panel2, Panel2DesignTop, {DesignWidth, DesignHeight});
    }
    const auto& inputs = image.AinSettings;
    for (std::size_t ch = 0; ch < rows_.size(); ++ch)
        ShowChoice(rows_[ch].Range, inputs[ch].InputRange);
    for (std::size_t ch = 0; ch < rows_.size(); ++ch)
        ShowChoice(rows_[ch].Averaging, inputs[ch].Averaging);
    for (std::size_t ch = 0; ch < rows_.size(); ++ch)
        ShowChoice(rows_[ch].Connection, inputs[ch].SensorConnection);
    for (std::size_t ch = 0; ch < rows_.size(); ++ch)
        ShowChoice(rows_[ch].Kind, inputs[ch].InputKind);
    // Shows four decimals, the ten-thousandths of an ohm the module keeps.
    for (std::size_t ch = 0; ch < rows_.size(); ++ch)
        rows_[ch].Lead->setText(FixedText(inputs[ch].LeadCompensation, LeadDecimals));
    ui_->Edit9->setText(QString::number(image.InputCount));
    // Runs after the range lists are set, because ShowInputRules takes the range from the combo,
    // not from the image.
    for (std::size_t ch = 0; ch < rows_.size(); ++ch)
        ShowInputRules(rows_[ch], inputs[ch].SensorConnection, fourInputs);
}

void TFormNastavAIN::ShowInputRules(const InputRow& row, int connection, bool fourInputs)
{
    const int range = row.Range->currentIndex();
    // Resistance sensors: the kind is hidden and the connection list is shown, refilled for the
    // model; the lead is editable only with two-wire.
    if (IsResistanceType(range)) {
        row.Kind->setEnabled(false);
        row.Kind->setVisible(false);
        row.Connection->setEnabled(true);
        row.Connection->setVisible(true);
        // Refilling clears the list and selects item 0, so the stored connection is selected again
        // on the next line.
        FillConnectionList(Data != nullptr ? Data->ModuleIdentity.left(6) : QString(), row.Connection);
        ShowChoice(row.Connection, connection);
        row.Lead->setEnabled(IsTwoWire(row.Connection->currentIndex()));
        return;
    }
    if (fourInputs) {
        // A thermocouple is measured single-ended only.
        const bool thermocouple = IsThermocoupleType(range);
        // On the four-input model a thermocouple is forced to single-ended, and its kind list is
        // locked.
        if (thermocouple)
            row.Kind->setCurrentIndex(0);
        row.Kind->setEnabled(!thermocouple);
        row.Kind->setVisible(true);
        row.Connection->setEnabled(false);
        row.Connection->setVisible(false);
    } else {
        // On other models the kind is hidden, and the connection list stays visible but disabled.
        row.Kind->setEnabled(false);
        row.Kind->setVisible(false);
        row.Connection->setEnabled(false);
        row.Connection->setVisible(true);
    }
    row.Lead->setEnabled(false);
}

void TFormNastavAIN::InputChange()
{
    // If PrectiOkno stops at a parse error, ZapisOkno still rewrites the controls from whatever
    // ConfigCopy holds at that point.
    PrectiOkno(ConfigCopy);
    ZapisOkno(ConfigCopy);
}
