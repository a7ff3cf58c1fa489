// The allocation-failure switch. Its own bookkeeping uses the C++ heap,
// never the kernel blocks it watches, so it cannot count or fail itself.
#include "kernel/allocation_failure.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tessel::kernel {

namespace allocation_watch_detail {
std::atomic<bool> watching{false};
}

namespace {

// Block addresses in one open-addressed table (linear probing, deletion by
// shifting the rest of the run back): a sweep tracks tens of thousands of
// blocks a run, and a node set's own allocation per entry doubled what the
// allocator did, more so under the address sanitizer.
class PointerSet {
public:
    // False when it was already in.
    bool insert(void *p) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        size_t i = find(slots_, p);
        if (slots_[i]) return false;
        slots_[i] = p;
        ++used_;
        return true;
    }
    // False when it was not in.
    bool erase(void *p) {
        if (!used_) return false;
        const size_t mask = slots_.size() - 1;
        size_t i = find(slots_, p);
        if (!slots_[i]) return false;
        // Entries after the hole that belong at or before it move into it,
        // so every run stays unbroken and lookups need no markers.
        for (size_t j = (i + 1) & mask; slots_[j]; j = (j + 1) & mask) {
            size_t home = homeOf(slots_[j], mask);
            if (((j - home) & mask) >= ((j - i) & mask)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = nullptr;
        --used_;
        return true;
    }
    size_t size() const { return used_; }
    void clear() {
        if (used_) std::fill(slots_.begin(), slots_.end(), nullptr);
        used_ = 0;
    }
    template <class F> void forEach(F f) const {
        for (void *p : slots_)
            if (p) f(p);
    }

private:
    static size_t homeOf(void *p, size_t mask) {
        // Blocks are 16-byte aligned: the low bits say nothing, and the rest
        // are mixed so that neighbouring blocks spread.
        uint64_t h = uint64_t(uintptr_t(p)) >> 4;
        h *= 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 32)) & mask;
    }
    static size_t find(const std::vector<void *> &slots, void *p) {
        const size_t mask = slots.size() - 1;
        size_t i = homeOf(p, mask);
        while (slots[i] && slots[i] != p) i = (i + 1) & mask;
        return i;
    }
    void grow() {
        std::vector<void *> bigger(slots_.empty() ? 4096 : slots_.size() * 2, nullptr);
        for (void *p : slots_)
            if (p) bigger[find(bigger, p)] = p;
        slots_.swap(bigger);
    }
    std::vector<void *> slots_;
    size_t used_ = 0;
};

struct Watch {
    std::mutex lock; // guards live; the counters are the watching thread's
    FailureMode mode = FailureMode::None;
    uint64_t failAt = 0;
    uint64_t counted = 0;
    uint64_t failed = 0;
    PointerSet live;
    // Blocks made before the watch that its thread freed: state a run
    // replaced (a list rebuilt), which balances the blocks it made anew.
    int64_t olderFreed = 0;
    PointerSet lasting; // made during the watch, kept by their structure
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
    w.live.forEach([&w](void *p) {
        std::fprintf(stderr, "block %p still live, made here:\n", p);
        auto at = w.madeAt.find(p);
        if (at != w.madeAt.end()) backtrace_symbols_fd(at->second.data(), int(at->second.size()), 2);
    });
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
