#pragma once
// The digital outputs window: the state of DOUT0..DOUT3, polled every 100 ms,
// and "Zapsat", which asks the next tick to write the checked outputs.

#include "windows/LiveWindow.h"

#include <array>
#include <memory>

class QCheckBox;

namespace Ui {
class TFormOkamDOUT;
}

class TFormOkamDOUT : public LiveWindow {
    Q_OBJECT
public:
    explicit TFormOkamDOUT(QWidget* owner = nullptr);
    ~TFormOkamDOUT() override;

    void Timer1Timer() override;
    void Button1Click(); // "Zapsat"
    void Button2Click(); // "Cancel"

    bool WritePending = false;                // a write waits for the next tick
    std::array<std::uint8_t, 4> OutputBytes{}; // B1..B4 of that write; bits 0..3 of the first are DOUT0..DOUT3

private:
    std::unique_ptr<Ui::TFormOkamDOUT> ui_;
    std::array<QLabel*, 4> stateLabels_{};  // Label7..Label10
    std::array<QCheckBox*, 4> checkBoxes_{}; // CheckBox1..CheckBox4
};
