#pragma once
// The live comparator outputs window: the eight input values beside the
// states of DOUT0..DOUT3, each output on the row of the first input its
// comparator watches (DOUTn on AIN2n).

#include "windows/LiveWindow.h"

#include <memory>

namespace Ui {
class TFormOkamKOMP;
}

class TFormOkamKOMP : public LiveWindow {
    Q_OBJECT
public:
    explicit TFormOkamKOMP(QWidget* owner = nullptr);
    ~TFormOkamKOMP() override;

    void Timer1Timer() override;
    void Button1Click(); // "Cancel"

protected:
    void FormShow() override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TFormOkamKOMP> ui_;
};
