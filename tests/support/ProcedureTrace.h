#pragma once
// What a procedure shows and does while it runs, from the trace's start to
// its Stop: every text of one status panel in order, the request count at
// each processing of pending messages, and the sleeps it made.
//
//   ProcedureTrace trace(clock_, dialog->StatusPanel());
//   Press(dialog.get(), Zapsat);
//   trace.Stop();
//   EXPECT_EQ(trace.Texts(), texts);
//   EXPECT_EQ(trace.ProcessedAt(), processed);
//   EXPECT_EQ(trace.Sleeps(), std::vector<int>{20});

#include "StatusRecorder.h"
#include "VirtualClock.h"

#include <QLabel>
#include <QStringList>

#include <cstddef>
#include <vector>

class ProcedureTrace {
public:
    ProcedureTrace(VirtualClock& clock, QLabel* panel);
    ~ProcedureTrace() { Stop(); }
    ProcedureTrace(const ProcedureTrace&) = delete;
    ProcedureTrace& operator=(const ProcedureTrace&) = delete;

    // Takes the clock's processing hook off; what was recorded stays.
    void Stop();

    const QStringList& Texts() const { return recorder_.Texts(); }
    const std::vector<int>& ProcessedAt() const { return processedAt_; }
    std::vector<int> Sleeps() const;

private:
    VirtualClock& clock_;
    StatusRecorder recorder_;
    std::vector<int> processedAt_;
    std::size_t sleepsBefore_;
    bool stopped_ = false;
};
