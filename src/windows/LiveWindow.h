#pragma once
// The live-value windows poll the connected module from a window timer and
// show what it reports. They share one pattern, the tick: nothing without
// TData; the link-ready test with its text and the timer left running; the
// timer off while the tick runs (where the window says so); the driver handle
// taken once; the window's exchanges in a fixed order, the first failure ending
// the tick with the driver's text; after a good tick the driver's text for
// status 0; the timer on again.
//
// A live window derives from LiveWindow, states its settings, calls StartLive
// once its components exist, and writes its Timer1Timer as
//
//   void TFormX::Timer1Timer() {
//       LiveTick tick(*this);
//       if (!tick) return;
//       ModuleReply reply;
//       if (!tick.Exchange(ReadRegister(Register::DigitalInputs), reply)) return;
//       ... show the values ...
//       tick.Done();
//   }

#include "core/Dekl.h"
#include "core/Nxxx639.h"
#include "core/MenuWindow.h"
#include "core/SequenceGuard.h"

#include <QLabel>
#include <QStatusBar>
#include <QString>
#include <QTimer>
#include <cstdint>

// "1" when bit `bit` (0 = least significant) of value is set, "0" when it is
// clear; a bit outside 0..7 gives "0".
QString BitText(std::uint8_t value, std::uint8_t bit);

// Where a tick lets pending window messages be processed.
enum class TickMessages {
    Never,          // the tick keeps the thread to itself
    BeforeMarked,   // before the exchanges the window marks ProcessMessagesFirst
    BeforeEvery,    // before every exchange of the tick
};

// A window states its settings by name:
//   LiveSettings{.IntervalMs = 100, .TimerOffDuringTick = true, .Messages = TickMessages::BeforeEvery}
struct LiveSettings {
    int IntervalMs = 100;
    // Off while the tick runs, so that the next tick comes one interval after
    // this one ends; a window whose tick processes messages must say true.
    bool TimerOffDuringTick = true;
    TickMessages Messages = TickMessages::Never;
    // BusAddress := TData's Address at the start of every tick, not only when shown.
    bool BusAddressEachTick = false;
};

class LiveTick;

class LiveWindow : public MenuWindow {
    Q_OBJECT
public:
    std::uint8_t BusAddress = 0;
    QTimer* Timer1 = nullptr; // the polling timer

    const LiveSettings& Settings() const { return settings_; }

    // One tick; the timer calls it, and tests call it directly.
    virtual void Timer1Timer() = 0;

protected:
    LiveWindow(QWidget* owner, const LiveSettings& settings);

    // Once the form's components exist: the one status panel (width 50) in
    // statusBar, and the timer switched on.
    void StartLive(QStatusBar* statusBar);

    // OnShow: BusAddress := TData's Address when there is a TData.
    void FormShow() override;

    // Into the status panel, repainted at once.
    void ShowText(const QString& text);

    // The test of a button that would send: false without TData (nothing
    // shown) and when the link is not ready (its text shown).
    bool ReadyForCommand();

    // A closed window polls no more.
    void WindowClosing() override;

private:
    friend class LiveTick;
    LiveSettings settings_;
    QLabel* panel_ = nullptr;
};

// One tick of a live window, from the start of Timer1Timer to its return.
class LiveTick {
public:
    enum Mark { Plain, ProcessMessagesFirst };

    // The common start of the tick: nothing without TData; the link-ready test
    // (its text shown, the timer left running); the timer off where the window
    // says so; the link taken from TData once. A tick asked for while one runs
    // does nothing.
    explicit LiveTick(LiveWindow& window);
    // The timer on again where the start switched it off; then a close that
    // was asked for during the tick.
    ~LiveTick();
    LiveTick(const LiveTick&) = delete;
    LiveTick& operator=(const LiveTick&) = delete;

    // True when the tick may make its exchanges.
    explicit operator bool() const { return running_; }

    // One exchange with the window's BusAddress; the driver's text for its
    // status is kept. False when it failed: " " + that text is shown and the
    // tick is over.
    bool Exchange(const ModuleRequest& request, ModuleReply& reply, Mark mark = Plain);

    // A text of the window's own during the tick, repainted at once.
    void Show(const QString& text);

    // The end of a good tick: " " + the driver's text of the last exchange.
    void Done();

private:
    LiveWindow& window_;
    SequenceGuard::Scope scope_;
    bool running_ = false;
    bool timerStopped_ = false;
    std::uint8_t interfaceType_ = 0;
    std::int32_t driverHandle_ = 0;
    QString lastText_;
};
