#pragma once
// The status register window: the 32 bits of the module's status register,
// polled every 10 ms, and "Vynulovat" to clear the register.

#include "windows/LiveWindow.h"

#include <array>
#include <memory>

namespace Ui {
class TFormStatusReg;
}

class TFormStatusReg : public LiveWindow {
    Q_OBJECT
public:
    explicit TFormStatusReg(QWidget* owner = nullptr);
    ~TFormStatusReg() override;

    void Timer1Timer() override;
    void Button1Click(); // "Cancel"
    void Button2Click(); // "Vynulovat"

private:
    std::unique_ptr<Ui::TFormStatusReg> ui_;
    std::array<QLabel*, 32> bitLabels_{}; // Label33..Label64: byte b bit n at 8b + n
};
