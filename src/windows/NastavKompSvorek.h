#pragma once
// The terminal-temperature compensation dialog: one value per analog input,
// -100.0..100.0 with one decimal, which the module keeps in block 18 as a
// signed count of tenths at 4 * input. The module must be restarted to take
// a new setting; the dialog only says so.

#include "windows/SettingsDialog.h"

#include <array>
#include <memory>

class QLineEdit;

namespace Ui {
class TFormKompSvorek;
}

class TFormKompSvorek : public SettingsDialog {
    Q_OBJECT

public:
    explicit TFormKompSvorek(QWidget* owner = nullptr);
    ~TFormKompSvorek() override;

    void PrectiData(::ConfigImage& image) override;
    void ZapisData(::ConfigImage image) override;
    void PrectiOkno(::ConfigImage& image) override;
    void ZapisOkno(::ConfigImage image) override;

    static constexpr int InputCount = 8;
    // Every value lies within -Limit..Limit.
    static constexpr double Limit = 100.0;

private:
    std::unique_ptr<Ui::TFormKompSvorek> ui_;
    std::array<QLineEdit*, InputCount> edits_{};
};
