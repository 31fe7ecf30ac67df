#pragma once
// The counters window: the live values of CNT0 and CNT1, with start/stop,
// reset and preset of each. The buttons only set requests; the next tick
// carries them out in a fixed order before it reads both counters.

#include "windows/LiveWindow.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace Ui {
class TFormOkamCNT;
}

class TFormOkamCNT : public LiveWindow {
    Q_OBJECT
public:
    explicit TFormOkamCNT(QWidget* owner = nullptr);
    ~TFormOkamCNT() override;

    void Timer1Timer() override;
    void Button1Click(); // Start/Stop CNT0
    void Button2Click(); // Start/Stop CNT1
    void Button3Click(); // "Vynulovat" CNT0
    void Button4Click(); // "Vynulovat" CNT1
    void Button6Click(); // "Nastavit" CNT0
    void Button7Click(); // "Nastavit" CNT1
    void Button5Click(); // "Cancel"

private:
    void ToggleStartStop(int counter);
    bool RunStateStep(LiveTick& tick);
    bool StartStopStep(LiveTick& tick);
    bool ResetStep(LiveTick& tick);
    bool PresetStep(LiveTick& tick, int counter);
    bool ReadCounterStep(LiveTick& tick, int counter);

    std::unique_ptr<Ui::TFormOkamCNT> ui_;
    std::array<QPushButton*, 2> startStopButtons_{};
    std::array<QLineEdit*, 2> presetEdits_{};

    std::array<std::uint32_t, 2> CounterValue{};
    std::array<bool, 2> StartStopRequest{};
    std::array<bool, 2> RunBit{};
    std::array<bool, 2> ResetRequest{};
    std::array<bool, 2> PresetRequest{};
    bool RunStateKnown = false;
};
