#pragma once
// The user-scaling dialog: the constants Q and K of the eight analog inputs,
// which the module applies as AIN = (AIN + Q) * K. The module keeps each
// constant in block 15 as a signed numerator over a denominator; the program
// writes the denominator 10000 and reads whatever denominator the module holds.

#include "windows/SettingsDialog.h"

#include <array>
#include <cstdint>
#include <memory>

class QLineEdit;

namespace Ui {
class TFormPrepocetAIN;
}

// Block 15: input ch at 16 * ch holds Q's numerator (int32) and denominator
// (uint32), then K's.
namespace UserScalingLayout {
using namespace rz::UserScalingLayout; // InputCount, Stride and the offsets
inline constexpr std::uint32_t WrittenDenominator = 10000;
} // namespace UserScalingLayout

class TFormPrepocetAIN : public SettingsDialog {
    Q_OBJECT

public:
    explicit TFormPrepocetAIN(QWidget* owner = nullptr);
    ~TFormPrepocetAIN() override;

    void PrectiData(::ConfigImage& image) override;
    void ZapisData(::ConfigImage image) override;
    void PrectiOkno(::ConfigImage& image) override;
    void ZapisOkno(::ConfigImage image) override;

    // Both constants of every input lie within -Limit..Limit.
    static constexpr double Limit = 10000.0;

    // The form as designed; on the four-input model Panel1 goes and what lies
    // below it moves up by Panel1's height.
    static constexpr int DesignWidth = 430;
    static constexpr int DesignHeight = 314;
    static constexpr int Panel2DesignTop = 248;

private:
    std::unique_ptr<Ui::TFormPrepocetAIN> ui_;
    std::array<QLineEdit*, UserScalingLayout::InputCount> qEdits_{};
    std::array<QLineEdit*, UserScalingLayout::InputCount> kEdits_{};
};
