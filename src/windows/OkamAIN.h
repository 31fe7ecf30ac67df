#pragma once
// The live analog inputs window: the value of each of the eight inputs and,
// for an input set to a thermocouple range, whether its circuit is broken.

#include "windows/LiveWindow.h"

#include <memory>

namespace Ui {
class TFormOkamAIN;
}

class TFormOkamAIN : public LiveWindow {
    Q_OBJECT
public:
    explicit TFormOkamAIN(QWidget* owner = nullptr);
    ~TFormOkamAIN() override;

    void Timer1Timer() override;
    void Button1Click(); // "Cancel"

protected:
    void FormShow() override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TFormOkamAIN> ui_;
};
