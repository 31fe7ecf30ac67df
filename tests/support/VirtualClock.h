#pragma once
// A clock for tests: sleeps advance virtual time at once and are recorded;
// processing messages runs Qt's event loop once and then an optional hook, so
// that a test can act "while" a sequence runs (press a button, close a window).
// Another optional hook runs after every sleep, at its end in virtual time, so
// that a simulated instrument can act while the program waits.

#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <vector>

class VirtualClock : public platform::Clock {
public:
    VirtualClock();  // puts itself in place
    ~VirtualClock() override; // restores the clock it replaced

    void Sleep(int milliseconds) override;
    std::uint32_t TickCount() override { return now_; }
    void ProcessMessages() override;

    void Advance(int milliseconds) { now_ += static_cast<std::uint32_t>(milliseconds); }
    const std::vector<int>& Sleeps() const { return sleeps_; }
    int ProcessCount() const { return processed_; }
    void OnProcessMessages(std::function<void()> hook) { hook_ = std::move(hook); }
    void OnSleep(std::function<void()> hook) { sleepHook_ = std::move(hook); }

private:
    platform::Clock* previous_ = nullptr;
    std::uint32_t now_ = 1000;
    std::vector<int> sleeps_;
    int processed_ = 0;
    std::function<void()> hook_;
    std::function<void()> sleepHook_;
};
