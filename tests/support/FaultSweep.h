#pragma once
// A failure injected at each exchange of a procedure in turn. The procedure
// runs once without a fault to count its exchanges, then once for every
// exchange k with the k-th failing; after each run the sweep checks that the
// requests stopped at the failed one, and the test checks the rest (the text
// shown, nothing stored, the words before the failure written).
//
//   const int exchanges = RunFaultSweep({
//       .prepare = [&] { Fresh(data); dialog = Open(); },  // the same start for every run
//       .run = [&] { dialog->Button1Click(); },
//       .check = [&](int k) { EXPECT_EQ(dialog->StatusText(), FailureText(SIM_ERR_TIMEOUT)); },
//   });
//   EXPECT_EQ(exchanges, 9);

#include "SimControl.h"
#include "WindowTest.h" // FailureText, the text a window shows for the failed exchange

#include <cstdint>
#include <functional>

struct FaultSweep {
    // Before every run: the module, the log and the window as the run needs
    // them. The request log must be empty when it returns.
    std::function<void()> prepare;
    std::function<void()> run;
    // After the run whose k-th exchange failed (k = 1..exchanges).
    std::function<void(int k)> check;
    // What the failing exchange returns.
    std::int32_t code = SIM_ERR_TIMEOUT;
};

// Returns the number of exchanges of the clean run (0 when it made none, and
// then nothing is swept).
int RunFaultSweep(const FaultSweep& sweep);
