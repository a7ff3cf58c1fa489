// The allocation-failure sweep over one scenario.
#include "allocation_sweep.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>

#include "object/dictionary_region.h"
#include "support/console_capture.h"
#include "tessel/runtime/post.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSEL_SWEEP_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TESSEL_SWEEP_LSAN 1
#endif
#ifdef TESSEL_SWEEP_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#ifdef TESSEL_SWEEP_LSAN
// The sample's plug-ins pull in libTesselAPI beside this program's own copy
// of the core, whose exported interface they bind to. The library's few
// exported variables (constant data) are then defined twice, which is what
// the one-definition check would stop the run for.
extern "C" const char *__asan_default_options() { return "detect_odr_violation=0"; }
#endif

namespace tessel::test {

namespace {

using kernel::FailureMode;

// How long frees on other threads are waited for after a run.
constexpr int kSettleMs = 2000;

// A failing scenario stops its sweep after this many bad points: the first
// ones tell the story, the rest only flood the log.
constexpr int kReportedPoints = 5;

struct Run {
    RunOutcome outcome;
    std::set<std::string> errors; // the error texts posted
    uint64_t counted = 0;
    uint64_t failed = 0;
    int64_t blocksLeft = 0;
    int32_t regionsLeft = 0;
};

// settle: wait for frees on other threads (not for the warm-up run, whose
// blocks the caches keep).
Run runWatched(const Scenario &s, FailureMode mode, uint64_t failAt, bool settle = true) {
    Run r;
    if (s.prepare) s.prepare();
    int32_t regions = object::regionLiveCount();
    ConsoleCapture console;
    kernel::watchAllocations(mode, failAt);
    r.outcome = s.run();
    // A block the run handed to another thread is freed there, a moment
    // later on a loaded machine: give such frees a bounded time before the
    // balance is taken. A block that is never freed still counts.
    for (int waited = 0; settle && waited < kSettleMs && kernel::watchedBlockBalance() > 0; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.counted = kernel::allocationsCounted();
    r.failed = kernel::allocationsFailed();
    r.blocksLeft = kernel::watchedBlockBalance();
    if (r.blocksLeft != 0) kernel::printWatchedBlocks();
    kernel::stopWatchingAllocations();
    r.regionsLeft = object::regionLiveCount() - regions;
    for (const inspector::ConsoleEntry &e : console.entries())
        if (e.kind == POSTKIND_ERROR) r.errors.insert(e.text);
    return r;
}

std::string describe(const Scenario &s, uint64_t point, const char *what, const Run &r) {
    std::ostringstream out;
    out << s.name << ", allocation " << point << " failing: " << what;
    if (!r.outcome.detail.empty()) out << " (" << r.outcome.detail << ")";
    out << "; rerun with TESSEL_FAIL_AT=" << point;
    return out.str();
}

// What is wrong with a run, or empty.
std::string faultOf(const Run &r, bool failing, bool errorRequired) {
    if (r.blocksLeft > 0) return std::to_string(r.blocksLeft) + " blocks made during the run were not freed";
    if (r.blocksLeft < 0) return std::to_string(-r.blocksLeft) + " blocks of the runtime's state were freed and not made again";
    if (r.regionsLeft != 0) return std::to_string(r.regionsLeft) + " read regions were not freed";
    if (r.outcome.complete) return {};
    if (!failing) return "the clean run did not complete";
    if (!r.outcome.refused) return "a result with parts missing";
    if (errorRequired && !r.outcome.errorTold) return "refused without an error";
    return {};
}

void leakCheck(const Scenario &s) {
#ifdef TESSEL_SWEEP_LSAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << s.name << ": LeakSanitizer found leaks (see above)";
#else
    (void)s;
#endif
}

} // namespace

// A clean run: its count of allocations (0 when it went wrong), and the
// errors it posts anyway (a missing plug-in's, say), which tell nothing.
uint64_t cleanRun(const Scenario &s, std::set<std::string> *errors, bool warmingUp = false) {
    Run r = runWatched(s, FailureMode::None, 0, !warmingUp);
    if (warmingUp) r.blocksLeft = 0; // what it leaves is the caches'
    std::string fault = faultOf(r, false, false);
    EXPECT_EQ(fault, "") << s.name << ", clean run";
    if (errors) *errors = r.errors;
    return fault.empty() ? r.counted : 0;
}

// Whether the run posted an error the clean run does not.
bool toldAnError(const Run &r, const std::set<std::string> &clean) {
    for (const std::string &e : r.errors)
        if (!clean.count(e)) return true;
    return false;
}

void sweepAllocationFailures(const Scenario &s, const SweepOptions &options) {
    // The first clean run also fills the caches a load leaves behind (names,
    // classes, path entries), so that later runs have nothing left to keep.
    cleanRun(s, nullptr, true);
    std::set<std::string> cleanErrors;
    uint64_t total = cleanRun(s, &cleanErrors);
    ASSERT_GT(total, 0u) << s.name << " allocates nothing, or its clean run fails";
    // An error cannot be posted once every allocation fails.
    bool errorRequired = options.mode == FailureMode::Once;
    int bad = 0;
    uint64_t tried = 0;
    uint64_t first = options.only ? options.only : 1;
    uint64_t last = options.only ? (options.onlyTo ? options.onlyTo : options.only) : total;
    for (uint64_t point = first; point <= last && bad < kReportedPoints; point += options.stride) {
        Run r = runWatched(s, options.mode, point);
        if (r.failed == 0) break; // this run took fewer allocations: nothing left to fail
        if (r.blocksLeft > 0) {
            // A table that only an error path reaches keeps the slot its
            // first entry made; which slot a key falls in follows the
            // addresses of this process. Such blocks are kept once, a leak
            // is left again: the same point is run a second time to tell.
            Run second = runWatched(s, options.mode, point);
            if (second.failed != 0) r = second;
        }
        ++tried;
        if (toldAnError(r, cleanErrors)) r.outcome.errorTold = true;
        std::string fault = faultOf(r, true, errorRequired);
        if (!fault.empty()) {
            ADD_FAILURE() << describe(s, point, fault.c_str(), r);
            ++bad;
        }
        Run again = runWatched(s, FailureMode::None, 0);
        fault = faultOf(again, false, false);
        if (!fault.empty()) {
            ADD_FAILURE() << describe(s, point, ("then a clean run: " + fault).c_str(), again);
            ++bad;
        }
    }
    std::printf("%s: %llu allocations, %llu points tried\n", s.name, (unsigned long long)total,
                (unsigned long long)tried);
    leakCheck(s);
}

SweepOptions sweepOptions(FailureMode mode, uint64_t stride) {
    SweepOptions o;
    o.mode = mode;
    o.stride = stride;
    if (const char *at = std::getenv("TESSEL_FAIL_AT")) {
        char *end = nullptr;
        o.only = std::strtoull(at, &end, 10);
        if (end && *end == '-') o.onlyTo = std::strtoull(end + 1, &end, 10);
        // "N-M/S" keeps a stride, so that a fault that depends on the
        // points tried before it comes back as the sweep found it.
        o.stride = end && *end == '/' ? std::max<uint64_t>(1, std::strtoull(end + 1, nullptr, 10)) : 1;
    }
    return o;
}

} // namespace tessel::test
