/*
 * Moves one terminal compensation value per analog input between the module's terminal
 * compensation block, the eight edits and the image. The module holds each value as a signed
 * 32-bit count of tenths in one double word. A write sends it as two words, each with a step
 * number out of twice the input count. It then checks the whole double word of each input, with
 * step numbers out of the input count.
 */
#include "windows/NastavKompSvorek.h"

#include "platform/Numbers.h"
#include "ui_NastavKompSvorek.h"
#include "windows/ParseRoutines.h"

#include <vector>

namespace {

constexpr int Inputs = TFormKompSvorek::InputCount;
constexpr int Decimals = 1;
constexpr int TenthsPerUnit = 10;

std::uint16_t AddressOf(int ch) { return rz::TerminalCompensationLayout::Address(ch); }

// The count of tenths the module holds for a value. The dialog only writes
// values within the limits; anything else still converts without overflow.
std::int32_t Tenths(double value)
{
    // Example: -12.3 gives -123, which ZapisData passes on as the unsigned 0xFFFFFF85.
    return platform::Saturated<std::int32_t>(platform::RoundedProduct(value, TenthsPerUnit));
}

} // namespace

TFormKompSvorek::TFormKompSvorek(QWidget* owner)
    : SettingsDialog(owner, {VerifyCompare::LowByte, StepMessages::WrittenOut}),
      ui_(std::make_unique<Ui::TFormKompSvorek>())
{
    ui_->setupUi(this);
    SetupFrame(ui_->Button1, ui_->Button2, ui_->Button3, ui_->Button4, ui_->StatusBar1);
    edits_ = {ui_->Edit1, ui_->Edit2, ui_->Edit3, ui_->Edit4,
              ui_->Edit5, ui_->Edit6, ui_->Edit7, ui_->Edit8};
}

TFormKompSvorek::~TFormKompSvorek() = default;

void TFormKompSvorek::PrectiData(::ConfigImage& image)
{
    std::vector<ReadStep> steps;
    for (int ch = 0; ch < Inputs; ++ch) {
        double& value = image.TerminalCompensation[static_cast<std::size_t>(ch)];
        // Signed tenths, taken as the module holds them, without a range test.
        steps.push_back({AddressOf(ch), StepNumber(ch + 1, Inputs), [&value](const DWordBytes& d) {
                             // The cast back to a signed value restores the sign: 0xFFFFFF85 reads
                             // as -123, shown as -12.3.
                             value = static_cast<std::int32_t>(DWordOf(d))
                                     / static_cast<double>(TenthsPerUnit);
                         }});
    }
    ReadProcedure(TerminalCompensationBlock, steps);
}

void TFormKompSvorek::ZapisData(::ConfigImage image)
{
    std::vector<WordStep> words;
    std::vector<CheckStep> checks;
    for (int ch = 0; ch < Inputs; ++ch) {
        const auto x = static_cast<std::uint32_t>(Tenths(image.TerminalCompensation[static_cast<std::size_t>(ch)]));
        // For ch = 3 the two words are steps 7 and 8 of 16, and the check is step 4 of 8.
        AddDWordWords(words, AddressOf(ch), x, StepNumber(2 * ch + 1, 2 * Inputs), StepNumber(2 * ch + 2, 2 * Inputs));
        checks.push_back(DWordCheck(AddressOf(ch), x, StepNumber(ch + 1, Inputs)));
    }
    WriteProcedure(
        {.Block = TerminalCompensationBlock, .KeepReads = {}, .Words = [&words] { return words; }, .Checks = checks});
}

void TFormKompSvorek::PrectiOkno(::ConfigImage& image)
{
    for (int ch = 0; ch < Inputs; ++ch) {
        const auto n = static_cast<std::size_t>(ch);
        // The first edit outside -Limit..Limit shows the error and stops the method; the earlier
        // inputs are already stored.
        if (!ParseFloatInRange(edits_[n]->text(), -Limit, Limit, image.TerminalCompensation[n])) {
            ShowStatusText(InputErrorText);
            return;
        }
    }
    ShowStatusText(NoErrorText);
}

void TFormKompSvorek::ZapisOkno(::ConfigImage image)
{
    for (int ch = 0; ch < Inputs; ++ch) {
        const auto n = static_cast<std::size_t>(ch);
        edits_[n]->setText(FixedText(image.TerminalCompensation[n], Decimals));
    }
}
