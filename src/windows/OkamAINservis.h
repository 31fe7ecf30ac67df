#pragma once
// The analog-input service view: for every input its converter counts, the
// intermediate values and results in volts, ohms and degrees Celsius, the
// user result and the terminal temperature; eight readings of ground and
// reference; the count and temperature of the internal thermometer. Counts
// and user results the module flags as faulty are marked.

#include "windows/LiveWindow.h"

#include <memory>

namespace Ui {
class TFormOkamAINservis;
}

class TFormOkamAINservis : public LiveWindow {
    Q_OBJECT
public:
    explicit TFormOkamAINservis(QWidget* owner = nullptr);
    ~TFormOkamAINservis() override;

    void Timer1Timer() override;
    void Button1Click(); // "Cancel"

private:
    void FormCreate();
    bool ReadThermometer(LiveTick& tick);

    std::unique_ptr<Ui::TFormOkamAINservis> ui_;
};
