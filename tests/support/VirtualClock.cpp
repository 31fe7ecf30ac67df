/*
 * Replaces the platform clock while it lives and restores the previous one when destroyed. Virtual
 * time starts at 1000 and moves only through Sleep and Advance.
 */
#include "VirtualClock.h"

#include <QCoreApplication>

VirtualClock::VirtualClock() { previous_ = platform::SetClock(this); }

VirtualClock::~VirtualClock() { platform::SetClock(previous_); }

void VirtualClock::Sleep(int milliseconds)
{
    sleeps_.push_back(milliseconds);
    // Sleeps of zero or less are recorded but leave the time unchanged.
    if (milliseconds > 0)
        now_ += static_cast<std::uint32_t>(milliseconds);
    if (sleepHook_) {
        auto hook = sleepHook_; // the hook may replace itself
        hook();
    }
}

void VirtualClock::ProcessMessages()
{
    ++processed_;
    // One pass of Qt's event loop runs before the hook, so the hook sees what those events
    // changed.
    QCoreApplication::processEvents();
    if (hook_) {
        auto hook = hook_; // the hook may replace itself
        hook();
    }
}
