// The allocation-failure sweep over one scenario.
#include "allocation_sweep.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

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

// How long frees on other threads are waited for after a run that is
// judged, and after the first run of a point, which is run again when it
// leaves blocks (so that a wait spent on a table kept once costs little).
constexpr int kSettleMs = 2000;
constexpr int kFirstSettleMs = 50;

// A strided sweep compares the whole result of the clean run after every
// this many of its points.
constexpr uint64_t kWholeCheckEvery = 10;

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

// settleMs: how long to wait for frees on other threads (0 for the warm-up
// run, whose blocks the caches keep).
Run runWatched(const Scenario &s, FailureMode mode, uint64_t failAt, int settleMs = kSettleMs,
               Check check = Check::Whole) {
    Run r;
    if (s.prepare) s.prepare();
    int32_t regions = object::regionLiveCount();
    ConsoleCapture console;
    kernel::watchAllocations(mode, failAt);
    r.outcome = s.run(check);
    // A block the run handed to another thread is freed there, a moment
    // later on a loaded machine: give such frees a bounded time before the
    // balance is taken. A block that is never freed still counts.
    for (int waited = 0; waited < settleMs && kernel::watchedBlockBalance() > 0; waited += 10)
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

// The points this process tries: from the first, every stride-th.
struct PointRange {
    uint64_t first, last, stride;
};

std::string describe(const Scenario &s, uint64_t point, const char *what, const Run &r, const PointRange &range) {
    std::ostringstream out;
    out << s.name << ", allocation " << point << " failing: " << what;
    if (!r.outcome.detail.empty()) out << " (" << r.outcome.detail << ")";
    out << "; rerun with TESSEL_FAIL_AT=" << point;
    if (point != range.first)
        out << " (or TESSEL_FAIL_AT=" << range.first << "-" << point << "/" << range.stride
            << " for the points this sweep tried before it)";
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
    Run r = runWatched(s, FailureMode::None, 0, warmingUp ? 0 : kSettleMs);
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

namespace {

// A sweep of more points than this shares them with other processes.
constexpr uint64_t kPointsWorthSharing = 500;
// Processes that share a long sweep, unless TESSEL_SWEEP_PROCESSES says
// otherwise: the sweep runs alone (no other suite beside it), so a second
// processor would otherwise stand idle.
constexpr int kSweepProcesses = 2;
constexpr const char *kPartVariable = "TESSEL_SWEEP_PART";

// This process's part of the sweep: part k of n takes the k-th point of
// every n (n is 1 when nothing is shared).
struct SweepPart {
    int index = 0, count = 1;
    bool child = false; // started by another process of the sweep
};

SweepPart partOfThisProcess() {
    SweepPart p;
    if (const char *v = std::getenv(kPartVariable)) {
        int k = 0, n = 0;
        if (std::sscanf(v, "%d/%d", &k, &n) == 2 && n > 0 && k >= 0 && k < n) {
            p.index = k;
            p.count = n;
            p.child = true;
        }
        return p;
    }
    if (const char *v = std::getenv("TESSEL_SWEEP_PROCESSES")) p.count = std::max(1, std::atoi(v));
    else p.count = int(std::min<unsigned>(kSweepProcesses, std::max(1u, std::thread::hardware_concurrency())));
    return p;
}

// Another process of this program sweeping part k of n of the current
// test, its output kept in a file. It gets a temporary folder of its own,
// where the containers' shared temporary folder lies (a load in one
// process would otherwise clear the plug-ins another is loading), and a
// configuration folder of its own in it, so that neither process reads
// the preferences the other writes.
class PartProcess {
public:
    PartProcess(int k, int n) {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessel-sweep-part-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        folder_ = pattern;
        output_ = folder_ + "/output.txt";
        int fd = open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return;
        const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
        std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = std::string("--gtest_filter=") + t->test_suite_name() + "." + t->name();
        std::string part = std::string(kPartVariable) + "=" + std::to_string(k) + "/" + std::to_string(n);
        std::string tmpdir = "TMPDIR=" + folder_;
        std::string config = "XDG_CONFIG_HOME=" + folder_ + "/config";
        std::vector<char *> env;
        for (char **e = environ; *e; ++e)
            if (std::strncmp(*e, "TMPDIR=", 7) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
                env.push_back(*e);
        env.push_back(part.data());
        env.push_back(tmpdir.data());
        env.push_back(config.data());
        env.push_back(nullptr);
        char *argv[] = {exe.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fd, 1);
        posix_spawn_file_actions_adddup2(&actions, fd, 2);
        // Nothing else of this process's: its display connection shared
        // with another process would break for both.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, env.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fd);
    }
    ~PartProcess() {
        if (pid_ > 0) wait();
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    PartProcess(const PartProcess &) = delete;
    PartProcess &operator=(const PartProcess &) = delete;

    bool started() const { return pid_ > 0; }
    // Waits for it to end: true when its test passed.
    bool wait() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string output() const {
        std::ifstream in(output_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string folder_, output_;
    pid_t pid_ = -1;
};

// The lines of the text that begin with the prefix.
std::string linesBeginningWith(const std::string &text, const std::string &prefix) {
    std::istringstream in(text);
    std::string line, found;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) found += line + "\n";
    return found;
}

} // namespace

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
    PointRange range{options.only ? options.only : 1,
                     options.only ? (options.onlyTo ? options.onlyTo : options.only) : total, options.stride};
    // A long sweep (not a rerun of chosen points) is shared: other
    // processes take their parts while this one takes its own.
    SweepPart part = partOfThisProcess();
    if (!part.child && (options.only || (range.last - range.first) / range.stride < kPointsWorthSharing))
        part.count = 1;
    std::vector<std::unique_ptr<PartProcess>> others;
    if (!part.child)
        for (int k = 1; k < part.count; ++k) {
            others.push_back(std::make_unique<PartProcess>(k, part.count));
            EXPECT_TRUE(others.back()->started()) << s.name << ": part " << k << " of the sweep could not be started";
        }
    range.first += uint64_t(part.index) * range.stride;
    range.stride *= uint64_t(part.count);
    for (uint64_t point = range.first; point <= range.last && bad < kReportedPoints; point += range.stride) {
        Run r = runWatched(s, options.mode, point, kFirstSettleMs);
        if (r.failed == 0) break; // this run took fewer allocations: nothing left to fail
        if (r.blocksLeft > 0) {
            // A table that only an error path reaches keeps the slot its
            // first entry made; which slot a key falls in follows the
            // addresses of this process. Such blocks are kept once, a leak
            // is left again: the same point is run a second time to tell,
            // with the whole wait for frees on other threads.
            Run second = runWatched(s, options.mode, point);
            if (second.failed != 0) r = second;
        }
        ++tried;
        if (toldAnError(r, cleanErrors)) r.outcome.errorTold = true;
        std::string fault = faultOf(r, true, errorRequired);
        if (!fault.empty()) {
            ADD_FAILURE() << describe(s, point, fault.c_str(), r, range);
            ++bad;
        }
        // The clean run after a point shows the runtime still works. Its
        // result is compared whole after every point of a sweep that tries
        // them all, and after every tenth point of a strided sweep (those
        // a sweep at ten times the stride would try); after the others,
        // what the load made is compared, which is much cheaper than the
        // saved form.
        bool whole = options.stride == 1 || ((point - 1) / options.stride) % kWholeCheckEvery == 0;
        Run again = runWatched(s, FailureMode::None, 0, kSettleMs, whole ? Check::Whole : Check::Structure);
        fault = faultOf(again, false, false);
        if (!fault.empty()) {
            ADD_FAILURE() << describe(s, point, ("then a clean run: " + fault).c_str(), again, range);
            ++bad;
        }
    }
    if (part.count > 1)
        std::printf("%s: %llu allocations, %llu points tried (part %d of %d)\n", s.name, (unsigned long long)total,
                    (unsigned long long)tried, part.index + 1, part.count);
    else
        std::printf("%s: %llu allocations, %llu points tried\n", s.name, (unsigned long long)total,
                    (unsigned long long)tried);
    leakCheck(s);
    for (size_t k = 0; k < others.size(); ++k) {
        PartProcess &other = *others[k];
        if (!other.started()) continue;
        bool passed = other.wait();
        std::string out = other.output();
        if (passed) std::printf("%s", linesBeginningWith(out, s.name).c_str());
        else ADD_FAILURE() << s.name << ": part " << k + 2 << " of " << part.count << " of the sweep failed:\n" << out;
    }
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
