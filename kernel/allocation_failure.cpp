// The allocation-failure switch. Its own bookkeeping uses the C++ heap,
// never the kernel blocks it watches, so it cannot count or fail itself.
#include "kernel/allocation_failure.h"

#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessel::kernel {

namespace allocation_watch_detail {
std::atomic<bool> watching{false};
}

namespace {

struct Watch {
    std::mutex lock; // guards live; the counters are the watching thread's
    FailureMode mode = FailureMode::None;
    uint64_t failAt = 0;
    uint64_t counted = 0;
    uint64_t failed = 0;
    std::unordered_set<void *> live;
    // Blocks made before the watch that its thread freed: state a run
    // replaced (a list rebuilt), which balances the blocks it made anew.
    int64_t olderFreed = 0;
    std::unordered_set<void *> lasting; // made during the watch, kept by their structure
    // With TESSEL_ALLOCATION_TRACE set: where each tracked block was made,
    // and the failed allocation's stack on the standard error.
    bool trace = false;
    std::unordered_map<void *, std::vector<void *>> madeAt;
};

Watch &watch() {
    static Watch *w = new Watch; // never freed: frees on other threads may ask it at exit
    return *w;
}

// Set on the thread that started the watch, for that watch only.
thread_local bool watchingThread = false;

bool onWatchingThread() { return watchingThread; }

} // namespace

void watchAllocations(FailureMode mode, uint64_t failAt) {
    Watch &w = watch();
    {
        std::lock_guard<std::mutex> g(w.lock);
        w.live.clear();
        w.olderFreed = 0;
        w.lasting.clear();
        w.madeAt.clear();
        w.trace = std::getenv("TESSEL_ALLOCATION_TRACE") != nullptr;
    }
    watchingThread = true;
    w.mode = mode;
    w.failAt = failAt;
    w.counted = 0;
    w.failed = 0;
    allocation_watch_detail::watching.store(true, std::memory_order_seq_cst);
}

void stopFailingAllocations() { watch().mode = FailureMode::None; }

void stopWatchingAllocations() {
    allocation_watch_detail::watching.store(false, std::memory_order_seq_cst);
    watchingThread = false;
}

uint64_t allocationsCounted() { return watch().counted; }
uint64_t allocationsFailed() { return watch().failed; }

size_t watchedBlocksLive() {
    Watch &w = watch();
    std::lock_guard<std::mutex> g(w.lock);
    return w.live.size();
}

bool watchedAllocationFails() {
    if (!onWatchingThread()) return false;
    Watch &w = watch();
    uint64_t n = ++w.counted;
    bool fails = (w.mode == FailureMode::Once && n == w.failAt) || (w.mode == FailureMode::FromThenOn && n >= w.failAt);
    if (fails) ++w.failed;
    if (fails && w.trace) {
        void *frames[32];
        int depth = backtrace(frames, 32);
        std::fprintf(stderr, "allocation %llu fails here:\n", static_cast<unsigned long long>(n));
        backtrace_symbols_fd(frames, depth, 2);
    }
    return fails;
}

void noteWatchedBlock(void *p) {
    if (!p || !onWatchingThread()) return;
    Watch &w = watch();
    std::lock_guard<std::mutex> g(w.lock);
    w.live.insert(p);
    if (w.trace) {
        std::vector<void *> frames(32);
        frames.resize(size_t(backtrace(frames.data(), 32)));
        w.madeAt[p] = std::move(frames);
    }
}

void noteWatchedFree(void *p) {
    if (!p) return;
    Watch &w = watch();
    std::lock_guard<std::mutex> g(w.lock);
    if (!w.live.erase(p) && !w.lasting.erase(p) && onWatchingThread()) ++w.olderFreed;
}

void noteLastingBlock(void *p) {
    Watch &w = watch();
    std::lock_guard<std::mutex> g(w.lock);
    if (w.live.erase(p)) w.lasting.insert(p);
}

void printWatchedBlocks() {
    Watch &w = watch();
    std::lock_guard<std::mutex> g(w.lock);
    for (void *p : w.live) {
        std::fprintf(stderr, "block %p still live, made here:\n", p);
        auto at = w.madeAt.find(p);
        if (at != w.madeAt.end()) backtrace_symbols_fd(at->second.data(), int(at->second.size()), 2);
    }
}

int64_t watchedBlockBalance() {
    Watch &w = watch();
    std::lock_guard<std::mutex> g(w.lock);
    return int64_t(w.live.size()) - w.olderFreed;
}

void noteWatchedMove(void *from, void *to) {
    Watch &w = watch();
    std::lock_guard<std::mutex> g(w.lock);
    // A block made before the watch stays untracked when it moves.
    if (w.live.erase(from) && to) w.live.insert(to);
    else if (w.lasting.erase(from) && to) w.lasting.insert(to);
}

} // namespace tessel::kernel
