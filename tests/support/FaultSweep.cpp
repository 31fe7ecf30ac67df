/*
 * Runs a procedure once cleanly to count its exchanges from the simulator's request log. It then
 * reruns the procedure from prepare once for each k = 1..exchanges, with exchange k failing with
 * sweep.code; 9 exchanges give 9 faulty runs.
 */
#include "FaultSweep.h"

#include <gtest/gtest.h>

int RunFaultSweep(const FaultSweep& sweep)
{
    sweep.prepare();
    sweep.run();
    const int exchanges = SimRequestCount();
    for (int k = 1; k <= exchanges; ++k) {
        SCOPED_TRACE(testing::Message() << "failure at exchange " << k << " of " << exchanges);
        sweep.prepare();
        EXPECT_EQ(SimRequestCount(), 0) << "prepare must leave the request log empty";
        // The same code is given for both result arguments of the failing exchange.
        SimFailSend(k, sweep.code, sweep.code);
        sweep.run();
        // Exactly k logged requests means nothing was sent after the failed exchange.
        EXPECT_EQ(SimRequestCount(), k) << "requests went on after the failed one";
        if (sweep.check)
            sweep.check(k);
    }
    return exchanges;
}
