// The sweep that runs a scenario once clean to count its allocations, then
// again with allocation 1, 2, 3 ... failing, and checks each run: no crash,
// a complete result or a refusal with an error (never a result with parts
// missing), every block made during the run freed, and a clean run that
// still succeeds afterwards.
//
// The scenarios sweep every allocation, but every tenth of the 200-box
// file's 22,000. Tables made on first use that only a load's error path
// reaches (the binbuf class, the registry's "box" namespace) are made before
// the sweeps count. The program links the whole core and exports its
// interface, so the sample container's plug-ins bind to the runtime the
// test drives rather than to a second, never-started copy in libTesselAPI.
// Two clean runs come first (the first fills the caches a load leaves:
// names, classes, path entries); the second's count sets the sweep. A
// clean run's result is compared whole after every point of a full sweep and
// after every tenth of a strided one; after the other strided points its
// boxes and cords are compared (class, id, object class, place; ends). The
// sanitizer build adds a LeakSanitizer check after each scenario.
//
// A sweep of more than 500 points is shared by two processes
// (TESSEL_SWEEP_PROCESSES=N sets how many): the program starts itself again
// with TESSEL_SWEEP_PART=k/n and a temporary folder of its own, each process
// takes every n-th point, and a part's failures come back in the test's
// output. A failing point is reported as "allocation N failing" with its
// scenario and the range its process tried before it; to run it alone:
//
//   TESSEL_FAIL_AT=N build/tests/memory_failure_tests
//       --gtest_filter='LoadersOutOfMemory.<scenario test>'   (one line)
//
// or TESSEL_FAIL_AT=M-N for the points from M to N, M-N/S for every S-th of
// them (a rerun of chosen points is never shared). A run's count can shift
// by one when an earlier run took a new block for the symbol table. With
// TESSEL_ALLOCATION_TRACE=1 the failed allocation's stack and the stacks
// that made any block left behind go to standard error. A point whose run
// leaves blocks is run a second time and judged by that run: a table only an
// error path reaches keeps what its first entry made (once, where this
// process's addresses put the key), a leak is left again. Which hash slot a
// key falls in follows the addresses, so the allocations of one scenario
// differ a little between environments (the temporary folder's path is
// enough): reproduce a point with the environment the sweep ran in (under
// ctest, its TMPDIR).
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
