#pragma once
// Every wait of the program goes through these calls: a sleep in milliseconds,
// a millisecond tick count and the processing of pending window messages.
// Tests put a virtual clock in place, so that long waits run at once while
// every step, count and text stays as it is in the real program.

#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual void Sleep(int milliseconds) = 0;
    virtual std::uint32_t TickCount() = 0;
    virtual void ProcessMessages() = 0;
};

// A plain sleep: no window messages are processed meanwhile.
void SleepMs(int milliseconds);
// Milliseconds since an arbitrary start; wraps around like the Windows count.
std::uint32_t TickCount();
// Lets the window system deliver what is pending (paint, input, timers).
void ProcessMessages();

// Puts a clock in place of the real one; nullptr restores the real clock.
// Returns the clock that was in place before (nullptr for the real one).
Clock* SetClock(Clock* clock);

} // namespace platform
