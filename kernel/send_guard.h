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
//
// Sends and walks nest on a thread's stack, so only the outermost of each
// marks the state and clears its mark on the way out; the ones inside read
// the marks and write nothing, and a long chain of sends keeps no counter
// in memory that every hop would have to wait for.
struct SendState {
    int32_t sending;     // 1 while an outlet send runs on this thread (kept by the outermost)
    int32_t reserved;
    char *stackLimit;    // the lowest stack address at which a send may still start
    t_object *overflowOwner;
    int32_t overflowFlag; // set while this thread unwinds from an overflow
    // While a send or a list reading runs: the walk epoch read when the
    // outermost began (never 0); 0 otherwise. Read by the deferred freeing
    // on other threads.
    uint64_t walkEpoch;
    SendState *registryNext, *registryPrev;
};

namespace detail {
// What a thread that has not sent yet points at: a state that is never
// sending, so a send's first test (is one running?) needs no test for
// null before it. Never written.
extern constinit SendState noSendState;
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
    return st != &detail::noSendState ? st : detail::makeSendState();
}

// Walk announcement. The store of the epoch is ordered before the walk's
// first read of a list by the reader barrier; its partner is the process
// barrier the deferred freeing passes after it took the records to free.
// Either the freeing sees the announcement, or the walk sees the removal.
// True for the outermost walk, which alone announces and ends.
inline bool walkBegin(SendState *st) {
    std::atomic_ref<uint64_t> epoch(st->walkEpoch);
    if (epoch.load(std::memory_order_relaxed) != 0) return false; // inside a walk: announced already
    epoch.store(detail::walkEpochCounter.load(std::memory_order_acquire), std::memory_order_relaxed);
    platform::readerBarrier();
    return true;
}
inline void walkEnd(SendState *st, bool outermost) {
    // Release: every read of the walk is done before the freeing may see 0.
    if (outermost) std::atomic_ref<uint64_t>(st->walkEpoch).store(0, std::memory_order_release);
}

// Reads connection or inlet link lists outside a send (connecting,
// disconnecting, queries): the records it sees stay allocated until it ends.
class WalkSection {
public:
    WalkSection() : st_(sendState()), outermost_(st_ && walkBegin(st_)) {}
    ~WalkSection() {
        if (st_) walkEnd(st_, outermost_);
    }
    WalkSection(const WalkSection &) = delete;
    WalkSection &operator=(const WalkSection &) = delete;

private:
    SendState *st_;
    bool outermost_;
};

// Whether sends of the owner must stop: only while an overflow is
// outstanding somewhere is more than one global read spent on it.
inline bool sendBlocked(SendState *st, t_object *owner) {
    return detail::overflowCount.load(std::memory_order_relaxed) != 0 && detail::sendBlockedSlow(st, owner);
}

// The calling thread's state once it is known to exist (inside a send);
// outside one, possibly the state that is never sending.
inline SendState *knownSendState() { return detail::currentSendState; }

// Whether a send runs on the calling thread: some object up its stack may
// be inside a method that sends.
inline bool sendRunning() { return detail::currentSendState->sending != 0; }

// What entering a send did: whether it may send, and whether it is the
// outermost send or walk of its thread (which sendExit then ends).
struct SendEntry {
    enum : uint8_t { kEntered = 1, kOuterWalk = 2, kOuterSend = 4 };
    uint8_t bits = 0;
    explicit operator bool() const { return bits != 0; }
};

// Only the outermost send has anything to end: sends inside it are walks
// inside its walk.
inline void sendExit(SendState *st, SendEntry entry) {
    if (entry.bits & SendEntry::kOuterSend) [[unlikely]] {
        st->sending = 0;
        if (st->overflowFlag) detail::finishOverflow(st);
        walkEnd(st, entry.bits & SendEntry::kOuterWalk);
    }
}

// Entering a send: false when nothing may be sent (blocked, or the stack is
// at its limit, which raises the overflow). On true the caller walks and
// then calls sendExit with the entry.
[[gnu::always_inline]] inline SendEntry sendEnter(SendState *st, t_object *owner) {
    if (sendBlocked(st, owner)) return {};
    SendEntry entry{SendEntry::kEntered};
    // A send inside another is inside its walk too: one read tells both.
    if (st->sending == 0) [[unlikely]] {
        st->sending = 1;
        entry.bits |= SendEntry::kOuterSend;
        if (walkBegin(st)) entry.bits |= SendEntry::kOuterWalk;
    }
    if (platform::stackPosition() <= st->stackLimit) [[unlikely]] {
        detail::raiseOverflow(st, owner);
        sendExit(st, entry);
        return {};
    }
    return entry;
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
