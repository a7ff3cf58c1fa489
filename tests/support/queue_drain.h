// Runs the low-priority queue until what waits in it has run. One pass takes
// at most the queue throttle's count of elements, so after a backlog a single
// pass need not reach the element a test has just queued.
#pragma once

#include "tessel/kernel/qelem.h"

namespace tessel::test {

inline void drainQueue() {
    // Bounded: an element that queues itself again keeps the queue full.
    for (int pass = 0; pass < 1000; ++pass) {
        bool fitsOnePass = sched_idledequeue() != 0;
        sched_queue_service();
        if (fitsOnePass) return;
    }
}

} // namespace tessel::test
