#pragma once
// The comparator settings dialog: sixteen comparators, four for each digital
// output DOUT0..DOUT3, one for each state of the digital inputs DIN0 and DIN1
// (the four tables, one per tab). The comparator of DOUTd works on AIN(2d)
// and AIN(2d+1). The module keeps them in block 19: comparator k = 4 * d + t
// (output d, table t) at A = 32 * d + 8 * t, its blocking limits at 128 + A;
// limits in tenths.

#include "windows/SettingsDialog.h"

#include <array>
#include <cstdint>
#include <memory>

class QComboBox;
class QLineEdit;

namespace Ui {
class TFormNastavKOMP;
}

// Rows DOUT0..DOUT3, tabs "Tabulka DIN01=00".."Tabulka DIN01=11"; Index is
// the index in the image's comparator arrays.
namespace ComparatorLayout = rz::ComparatorLayout;

class TFormNastavKOMP : public SettingsDialog {
    Q_OBJECT

public:
    explicit TFormNastavKOMP(QWidget* owner = nullptr);
    ~TFormNastavKOMP() override;

    void PrectiData(::ConfigImage& image) override;
    void ZapisData(::ConfigImage image) override;
    void PrectiOkno(::ConfigImage& image) override;
    void ZapisOkno(::ConfigImage image) override;

    // The change handlers ComboBox1Change..ComboBox16Change of the input
    // combos, by number: the blocking rule for the combo's row.
    void ComboBoxChange(int number);

    // The item of the input list that makes the second input the blocking
    // one; only with it are the row's blocking limits edited.
    static constexpr int BlockingChoice = 5;
    static constexpr double LimitMinimum = 0.0;
    static constexpr double LimitMaximum = 100.0;
    static constexpr int TimeMinimum = 1;
    static constexpr int TimeMaximum = 250;

private:
    // The seven controls of one comparator, left to right.
    struct Row {
        QComboBox* Input = nullptr;
        QLineEdit* RegulationLower = nullptr;
        QLineEdit* RegulationUpper = nullptr;
        QComboBox* Activation = nullptr;
        QLineEdit* MinTime = nullptr;
        QLineEdit* BlockingLower = nullptr;
        QLineEdit* BlockingUpper = nullptr;
    };

    void BuildTable(int t);
    void ApplyBlockingRule(const Row& row);

    std::unique_ptr<Ui::TFormNastavKOMP> ui_;
    std::array<Row, ComparatorLayout::Comparators> rows_{}; // by comparator index
};
