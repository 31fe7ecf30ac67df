/*
 * Records from construction until Stop. The recorder collects the panel's texts, the clock hook
 * notes the request count at each message processing, and sleepsBefore_ marks where this trace's
 * sleeps start in the clock's list.
 */
#include "ProcedureTrace.h"

#include "SimControl.h"

ProcedureTrace::ProcedureTrace(VirtualClock& clock, QLabel* panel)
    : clock_(clock), recorder_(panel), sleepsBefore_(clock.Sleeps().size())
{
    clock_.OnProcessMessages([this] { processedAt_.push_back(SimRequestCount()); });
}

void ProcedureTrace::Stop()
{
    // A second call does nothing, so Stop from the destructor does not clear a hook that someone
    // installed after the first Stop.
    if (stopped_)
        return;
    stopped_ = true;
    clock_.OnProcessMessages({});
}

std::vector<int> ProcedureTrace::Sleeps() const
{
    const std::vector<int>& all = clock_.Sleeps();
    // Returns only the sleeps made since construction; with 3 sleeps before and 5 now, it returns
    // the last 2.
    return {all.begin() + static_cast<std::ptrdiff_t>(sleepsBefore_), all.end()};
}
