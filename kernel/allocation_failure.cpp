// The allocation-failure switch. Its own bookkeeping uses the C++ heap,
// never the kernel blocks it watches, so it cannot count or fail itself.
#include "kernel/allocation_failure.h"

#include <mutex>
#include <unordered_set>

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
    return fails;
}

void noteWatchedBlock(void *p) {
    if (!p || !onWatchingThread()) return;
    Watch &w = watch();
    std::lock_guard<std::mutex> g(w.lock);
    w.live.insert(p);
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
