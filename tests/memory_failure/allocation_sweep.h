// The sweep that runs a scenario once clean to count its allocations, then
// again with allocation 1, 2, 3 ... failing, and checks each run: no crash,
// a complete result or a refusal with an error (never a result with parts
// missing), every block made during the run freed, and a clean run that
// still succeeds afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "kernel/allocation_failure.h"

namespace tessel::test {

// What one run of a scenario gave.
struct RunOutcome {
    bool complete = false; // the whole result, equal to the clean run's
    bool refused = false;  // no result at all
    bool errorTold = false; // an error was posted or returned
    std::string detail;     // what was wrong, for the failure message
};

// How a run's result is compared with the clean run's.
enum class Check {
    Whole,    // all of it (a patcher's saved form, a dictionary's text)
    Structure // what a load makes (a patcher's boxes and cords), for a clean
              // run whose result only shows the runtime still works
};

struct Scenario {
    Scenario(const char *n, std::function<RunOutcome(Check)> r, std::function<void()> p = {})
        : name(n), run(std::move(r)), prepare(std::move(p)) {}

    const char *name;
    // Runs the scenario once, frees what it made and says how it went.
    // Its allocations after the load (checks, cleanup) run with failures
    // off: call allocationsPause() before them.
    std::function<RunOutcome(Check)> run;
    // Puts the files the run needs in place, before the watch begins.
    std::function<void()> prepare;
};

// Turns failures off for the rest of the run while blocks are still
// tracked, so that checking and freeing the result cannot fail.
inline void allocationsPause() { tessel::kernel::stopFailingAllocations(); }

struct SweepOptions {
    kernel::FailureMode mode = kernel::FailureMode::Once;
    // Every stride-th point is tried (1: all of them).
    uint64_t stride = 1;
    // Only this point, or the points from it to onlyTo, when nonzero
    // (TESSEL_FAIL_AT=N, N-M, or N-M/S for every S-th of them, in the
    // environment).
    uint64_t only = 0;
    uint64_t onlyTo = 0;
};

// Runs the sweep and records a test failure for every point that went wrong.
void sweepAllocationFailures(const Scenario &s, const SweepOptions &options);

// The options for this run: the mode and stride given, unless
// TESSEL_FAIL_AT asks for one point only.
SweepOptions sweepOptions(kernel::FailureMode mode, uint64_t stride = 1);

} // namespace tessel::test
