#pragma once
// The analog-input settings dialog: range or sensor, sensor connection,
// averaging, input kind and lead compensation of AIN0..AIN7, and the number
// of measured inputs; configuration block 5 (layout in core/AinLayout.h).
//
// The four-input model (RZ-204) hides the rows AIN4..AIN7 and shrinks the
// window; their values stay in the controls and are written and verified with
// the others.

#include "windows/SettingsDialog.h"

#include <array>
#include <memory>

class QComboBox;
class QLineEdit;

namespace Ui {
class TFormNastavAIN;
}

// True for the connection list index of a two-wire connection.
bool IsTwoWire(int connectionIndex);
// Refills a connection combo: all three connections on the four-input model
// ("RZ-204", the first six characters of the identity), two-wire alone on the
// other; then selects item 0.
void FillConnectionList(const QString& modelText, QComboBox* combo);

class TFormNastavAIN : public SettingsDialog {
    Q_OBJECT

public:
    explicit TFormNastavAIN(QWidget* owner = nullptr);
    ~TFormNastavAIN() override;

    void PrectiData(::ConfigImage& image) override;
    void ZapisData(::ConfigImage image) override;
    void PrectiOkno(::ConfigImage& image) override;
    void ZapisOkno(::ConfigImage image) override;

    // The range and connection combos' change handler: the controls go into
    // ConfigCopy and come back, so that the rules for each input take effect.
    void InputChange();

    // The designed client area; the four-input model takes Panel1's height off.
    static constexpr int DesignWidth = 588;
    static constexpr int DesignHeight = 356;
    static constexpr int Panel2DesignTop = 288;

private:
    // The controls of one input.
    struct InputRow {
        QComboBox* Range = nullptr;
        QComboBox* Averaging = nullptr;
        QComboBox* Connection = nullptr;
        QComboBox* Kind = nullptr;
        QLineEdit* Lead = nullptr;
    };

    void ShowInputRules(const InputRow& row, int connection, bool fourInputs);
    // Codes the module can hold in every field written; false shows why.
    bool CodesFitTheModule(const ::ConfigImage& image);

    std::unique_ptr<Ui::TFormNastavAIN> ui_;
    std::array<InputRow, 8> rows_{};
};
