#pragma once
// The live digital inputs window: DIN0 and DIN1, polled every 10 ms.

#include "windows/LiveWindow.h"

#include <memory>

namespace Ui {
class TFormOkamDIN;
}

class TFormOkamDIN : public LiveWindow {
    Q_OBJECT
public:
    explicit TFormOkamDIN(QWidget* owner = nullptr);
    ~TFormOkamDIN() override;

    void Timer1Timer() override;
    void Button1Click(); // "Cancel"

private:
    std::unique_ptr<Ui::TFormOkamDIN> ui_;
};
