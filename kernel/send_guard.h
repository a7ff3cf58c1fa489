// Inside view of the send guard: the per-thread send state that every
// outlet send passes (depth, stack limit, overflow), and the announcement
// of list walks that the deferred freeing of connections waits for.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/hot_thread_local.h"
#include "platform/process_barrier.h"
#include "platform/stack_position.h"
#include "tessel/kernel/types.h"

namespace tessel::kernel {

// t_outletstate: one per thread that ever sent, a kernel memory block made
// on the thread's first send and released when the thread ends.
struct SendState {
    int32_t depth;       // outlet sends in progress on this thread
    int32_t walkNesting; // sends and list readings in progress
    char *stackLimit;    // the lowest stack address at which a send may still start
    t_object *overflowOwner;
    int32_t overflowFlag; // set while this thread unwinds from an overflow
    // While walkNesting > 0: the walk epoch read when the outermost walk
    // began; 0 otherwise. Read by the deferred freeing on other threads.
    uint64_t walkEpoch;
    SendState *registryNext, *registryPrev;
};

namespace detail {
// constinit: no dynamic initialisation, so reads need no init check.
extern constinit TESSEL_HOT_THREAD_LOCAL SendState *currentSendState;
extern std::atomic<uint64_t> walkEpochCounter;
// Overflows being unwound plus patchers currently disabled.
extern std::atomic<int32_t> overflowCount;

SendState *makeSendState();
bool sendBlockedSlow(SendState *st, t_object *owner);
void raiseOverflow(SendState *st, t_object *owner);
void finishOverflow(SendState *st);
} // namespace detail

// The calling thread's send state, made on first use (null only when memory
// ran out).
inline SendState *sendState() {
    SendState *st = detail::currentSendState;
    return st ? st : detail::makeSendState();
}

// Walk announcement. The store of the epoch is ordered before the walk's
// first read of a list by the reader barrier; its partner is the process
// barrier the deferred freeing passes after it took the records to free.
// Either the freeing sees the announcement, or the walk sees the removal.
inline void walkBegin(SendState *st) {
    if (st->walkNesting++ == 0) {
        std::atomic_ref<uint64_t>(st->walkEpoch)
            .store(detail::walkEpochCounter.load(std::memory_order_acquire), std::memory_order_relaxed);
        platform::readerBarrier();
    }
}
inline void walkEnd(SendState *st) {
    // Release: every read of the walk is done before the freeing may see 0.
    if (--st->walkNesting == 0) std::atomic_ref<uint64_t>(st->walkEpoch).store(0, std::memory_order_release);
}

// Reads connection or inlet link lists outside a send (connecting,
// disconnecting, queries): the records it sees stay allocated until it ends.
class WalkSection {
public:
    WalkSection() : st_(sendState()) {
        if (st_) walkBegin(st_);
    }
    ~WalkSection() {
        if (st_) walkEnd(st_);
    }
    WalkSection(const WalkSection &) = delete;
    WalkSection &operator=(const WalkSection &) = delete;

private:
    SendState *st_;
};

// Whether sends of the owner must stop: only while an overflow is
// outstanding somewhere is more than one global read spent on it.
inline bool sendBlocked(SendState *st, t_object *owner) {
    return detail::overflowCount.load(std::memory_order_relaxed) != 0 && detail::sendBlockedSlow(st, owner);
}

// The calling thread's state once it is known to exist (inside a send).
inline SendState *knownSendState() { return detail::currentSendState; }

inline void sendExit(SendState *st) {
    if (--st->depth == 0 && st->overflowFlag) detail::finishOverflow(st);
    walkEnd(st);
}

// Entering a send: false when nothing may be sent (blocked, or the stack is
// at its limit, which raises the overflow). On true the caller walks and
// then calls sendExit.
[[gnu::always_inline]] inline bool sendEnter(SendState *st, t_object *owner) {
    if (sendBlocked(st, owner)) return false;
    walkBegin(st);
    ++st->depth;
    if (platform::stackPosition() <= st->stackLimit) [[unlikely]] {
        detail::raiseOverflow(st, owner);
        sendExit(st);
        return false;
    }
    return true;
}

// The oldest walk epoch announced by any thread (UINT64_MAX when none walks),
// read after the process barrier.
uint64_t oldestWalkEpoch();
// Frees the calling thread's send state (thread end).
void releaseSendState();
// Start-up: the process barrier and the scheduler threads' end hook.
void sendGuardInit();

// The top patcher of an object (null when it has none).
t_object *topPatcherOf(t_object *x);
// The owner of the last overflow, for diagnostics.
t_object *lastOverflowOwner();
// The overflow count and the number of live send states, for tests and
// diagnostics.
int32_t overflowCount();
size_t sendStateCount();

} // namespace tessel::kernel
