#pragma once
// The digital-output mode dialog: the mode and the negation of DOUT0..DOUT3.

#include "windows/SettingsDialog.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;

namespace Ui {
class TFormNastavRezimDOUT;
}

class TFormNastavRezimDOUT : public SettingsDialog {
    Q_OBJECT

public:
    explicit TFormNastavRezimDOUT(QWidget* owner = nullptr);
    ~TFormNastavRezimDOUT() override;

    void PrectiData(::ConfigImage& image) override;
    void ZapisData(::ConfigImage image) override;
    // An output whose mode list shows no selection (a mode the list does not
    // know, read from the module) keeps the mode the image holds, so that
    // "Zapsat" puts back what the module had instead of an invalid code.
    void PrectiOkno(::ConfigImage& image) override;
    void ZapisOkno(::ConfigImage image) override;

private:
    std::unique_ptr<Ui::TFormNastavRezimDOUT> ui_;
    std::array<QComboBox*, 4> modes_{};
    std::array<QCheckBox*, 4> negations_{};
};
