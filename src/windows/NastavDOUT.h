#pragma once
// The digital-output settings dialog: the initial state of DOUT0..DOUT3 and
// the validity time of the outputs.

#include "windows/SettingsDialog.h"

#include <array>
#include <memory>

class QCheckBox;

namespace Ui {
class TFormNastavDOUT;
}

class TFormNastavDOUT : public SettingsDialog {
    Q_OBJECT

public:
    explicit TFormNastavDOUT(QWidget* owner = nullptr);
    ~TFormNastavDOUT() override;

    void PrectiData(::ConfigImage& image) override;
    void ZapisData(::ConfigImage image) override;
    void PrectiOkno(::ConfigImage& image) override;
    void ZapisOkno(::ConfigImage image) override;

    // The validity-time caption and edit follow the check box. A click while
    // a procedure runs is ignored: the box returns to its state.
    void CheckBox5Click(bool checked);

    static inline const QString ValidityTimeErrorText =
        QStringLiteral(" Chyba zadané doby platnosti (1-255s)");

private:
    void EnableValidityTime(bool enabled);

    std::unique_ptr<Ui::TFormNastavDOUT> ui_;
    std::array<QCheckBox*, 4> initialStates_{};
};
