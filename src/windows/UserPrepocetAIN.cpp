#include "windows/UserPrepocetAIN.h"

#include "platform/Numbers.h"
#include "ui_UserPrepocetAIN.h"
#include "windows/ParseRoutines.h"

#include <algorithm>
#include <vector>

namespace {

using namespace UserScalingLayout;

constexpr int ReadSteps = 4 * InputCount;  // four double words an input
constexpr int WriteWords = 8 * InputCount; // eight words an input
constexpr int Decimals = 4;

std::uint16_t AddressOf(int ch, std::uint16_t field)
{
    return static_cast<std::uint16_t>(Stride * ch + field);
}

// The numerator of a constant over the written denominator. The dialog only
// writes constants within the limits; anything else still converts without
// overflow.
std::int32_t Numerator(double constant)
{
    return platform::Saturated<std::int32_t>(
        platform::RoundedProduct(constant, static_cast<int>(WrittenDenominator)));
}

// A constant as the module holds it; a denominator of 0 counts as 1.
double Quotient(std::int32_t numerator, std::uint32_t denominator)
{
    return static_cast<double>(numerator) / static_cast<double>(denominator == 0 ? 1u : denominator);
}

double Limited(double constant)
{
    return std::clamp(constant, -TFormPrepocetAIN::Limit, TFormPrepocetAIN::Limit);
}

} // namespace

TFormPrepocetAIN::TFormPrepocetAIN(QWidget* owner)
    : SettingsDialog(owner, {VerifyCompare::LowByte, StepMessages::WrittenOut}),
      ui_(std::make_unique<Ui::TFormPrepocetAIN>())
{
    ui_->setupUi(this);
    SetupFrame(ui_->Button5, ui_->Button6, ui_->Button7, ui_->Button8, ui_->StatusBar1);
    qEdits_ = {ui_->Edit1, ui_->Edit2, ui_->Edit3, ui_->Edit4,
               ui_->Edit5, ui_->Edit6, ui_->Edit7, ui_->Edit8};
    kEdits_ = {ui_->Edit9, ui_->Edit10, ui_->Edit11, ui_->Edit12,
               ui_->Edit13, ui_->Edit14, ui_->Edit15, ui_->Edit16};
}

TFormPrepocetAIN::~TFormPrepocetAIN() = default;

void TFormPrepocetAIN::PrectiData(::ConfigImage& image)
{
    // The numerator read last, for the denominator that follows it.
    std::int32_t numerator = 0;
    const auto takeNumerator = [&numerator](const DWordBytes& d) {
        numerator = static_cast<std::int32_t>(DWordOf(d));
    };
    std::vector<ReadStep> steps;
    for (int ch = 0; ch < InputCount; ++ch) {
        UserScalingEntry& entry = image.UserScaling[static_cast<std::size_t>(ch)];
        const int done = 4 * ch;
        steps.push_back({AddressOf(ch, QNumerator), StepNumber(done + 1, ReadSteps), takeNumerator});
        steps.push_back({AddressOf(ch, QDenominator), StepNumber(done + 2, ReadSteps),
                         [&entry, &numerator](const DWordBytes& d) { entry.Q = Quotient(numerator, DWordOf(d)); }});
        steps.push_back({AddressOf(ch, KNumerator), StepNumber(done + 3, ReadSteps), takeNumerator});
        steps.push_back({AddressOf(ch, KDenominator), StepNumber(done + 4, ReadSteps),
                         [&entry, &numerator](const DWordBytes& d) {
                             entry.K = Quotient(numerator, DWordOf(d));
                             // Limited once both constants of the input are in.
                             entry.Q = Limited(entry.Q);
                             entry.K = Limited(entry.K);
                         }});
    }
    ReadProcedure(UserScalingBlock, steps);
}

void TFormPrepocetAIN::ZapisData(::ConfigImage image)
{
    std::vector<WordStep> words;
    std::vector<CheckStep> checks;
    for (int ch = 0; ch < InputCount; ++ch) {
        const UserScalingEntry& entry = image.UserScaling[static_cast<std::size_t>(ch)];
        // Q's numerator and denominator, then K's; each double word as two
        // words, the low word first, and read back whole.
        const std::uint32_t values[] = {static_cast<std::uint32_t>(Numerator(entry.Q)), WrittenDenominator,
                                        static_cast<std::uint32_t>(Numerator(entry.K)), WrittenDenominator};
        for (int i = 0; i < 4; ++i) {
            const auto address = AddressOf(ch, static_cast<std::uint16_t>(4 * i));
            AddDWordWords(words, address, values[i], StepNumber(8 * ch + 2 * i + 1, WriteWords),
                          StepNumber(8 * ch + 2 * i + 2, WriteWords));
            checks.push_back(DWordCheck(address, values[i], StepNumber(4 * ch + i + 1, ReadSteps)));
        }
    }
    WriteProcedure({.Block = UserScalingBlock, .KeepReads = {}, .Words = [&words] { return words; }, .Checks = checks});
}

void TFormPrepocetAIN::PrectiOkno(::ConfigImage& image)
{
    // Q of the eight inputs, then K; each stored as soon as it passes.
    for (const auto* edits : {&qEdits_, &kEdits_}) {
        for (int ch = 0; ch < InputCount; ++ch) {
            UserScalingEntry& entry = image.UserScaling[static_cast<std::size_t>(ch)];
            double& target = edits == &qEdits_ ? entry.Q : entry.K;
            if (!ParseFloatInRange((*edits)[static_cast<std::size_t>(ch)]->text(), -Limit, Limit, target)) {
                ShowStatusText(InputErrorText);
                return;
            }
        }
    }
    ShowStatusText(NoErrorText);
}

void TFormPrepocetAIN::ZapisOkno(::ConfigImage image)
{
    // The four-input model hides the rows of inputs 4..7. Nothing shows them
    // again: a dialog serves one module.
    if (IsFourInputModel(Data))
        HideUpperInputRows(ui_->Panel1, ui_->Panel2, Panel2DesignTop, {DesignWidth, DesignHeight});
    for (int ch = 0; ch < InputCount; ++ch) {
        const UserScalingEntry& entry = image.UserScaling[static_cast<std::size_t>(ch)];
        qEdits_[static_cast<std::size_t>(ch)]->setText(FixedText(entry.Q, Decimals));
        kEdits_[static_cast<std::size_t>(ch)]->setText(FixedText(entry.K, Decimals));
    }
}
