/*
 * Sends every sleep, tick read and message pass to the clock set through SetClock, or to one real
 * clock made on first use when none is set.
 */
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace platform {
namespace {

class RealClock final : public Clock {
public:
    RealClock() { started_.start(); }
    void Sleep(int milliseconds) override
    {
        if (milliseconds > 0)
            QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
    std::uint32_t TickCount() override
    {
        // Counts from the real clock's creation; the cast keeps the low 32 bits, so the count
        // wraps after about 49.7 days.
        return static_cast<std::uint32_t>(started_.elapsed());
    }
    void ProcessMessages() override
    {
        // Without an application object there are no events to process, so the call does nothing.
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::processEvents();
    }

private:
    QElapsedTimer started_;
};

RealClock& realClock()
{
    static RealClock clock;
    return clock;
}

Clock* current = nullptr;

Clock& active() { return current != nullptr ? *current : realClock(); }

} // namespace

void SleepMs(int milliseconds) { active().Sleep(milliseconds); }
std::uint32_t TickCount() { return active().TickCount(); }
void ProcessMessages() { active().ProcessMessages(); }

Clock* SetClock(Clock* clock)
{
    Clock* previous = current;
    current = clock;
    return previous;
}

} // namespace platform
