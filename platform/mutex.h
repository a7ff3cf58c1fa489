// Locks of the host system: a recursive mutex that spins briefly before it
// blocks (the kernel's critical section), and a two-state event.
#pragma once

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <mutex>

#include "platform/hot_thread_local.h"

namespace tessel::platform {

namespace mutex_detail {
// A thread's identity for the lock word: the address of a thread-local
// byte, unique among running threads and had without a call. A lock is
// taken and let go hundreds of thousands of times while a large patcher
// loads; asking the C library for the thread each time was a call apiece.
inline constinit TESSEL_HOT_THREAD_LOCAL char threadMark = 0;
inline uintptr_t thisThread() { return reinterpret_cast<uintptr_t>(&threadMark); }
} // namespace mutex_detail

class RecursiveMutex {
public:
    explicit RecursiveMutex(int spinCount = 200);
    ~RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex &) = delete;
    RecursiveMutex &operator=(const RecursiveMutex &) = delete;

    // The holder's id is stored after the word is taken and cleared before
    // it is let go, and only the holder stores its own id: a thread that
    // reads its own id there holds the lock.
    bool tryLock() {
        const uintptr_t me = mutex_detail::thisThread();
        if (owner_.load(std::memory_order_relaxed) == me) {
            ++depth_;
            return true;
        }
        uint32_t c = 0;
        if (!state_.compare_exchange_strong(c, 1, std::memory_order_acquire, std::memory_order_relaxed)) return false;
        owner_.store(me, std::memory_order_relaxed);
        depth_ = 1;
        return true;
    }
    void lock() {
        if (tryLock()) return;
        lockContended();
        owner_.store(mutex_detail::thisThread(), std::memory_order_relaxed);
        depth_ = 1;
    }
    void unlock() {
        // A thread that does not hold the lock lets nothing go (as a pthread
        // recursive mutex refuses it).
        if (owner_.load(std::memory_order_relaxed) != mutex_detail::thisThread()) return;
        if (--depth_ > 0) return;
        owner_.store(0, std::memory_order_relaxed);
        if (state_.exchange(0, std::memory_order_release) == 2) wakeWaiter();
    }

    // Whether the calling thread holds the lock: code that may wait for
    // another thread must not do so while holding a lock that thread needs.
    // Only this thread can store its own id there, so a relaxed read that
    // sees it is exact; any other value means another thread or nobody.
    bool heldByCurrentThread() const { return owner_.load(std::memory_order_relaxed) == mutex_detail::thisThread(); }

private:
    void lockContended();
    void wakeWaiter();

    // 0 free, 1 held, 2 held with waiters, who sleep on the word. Every
    // list and table has one of these and takes it for a few instructions,
    // so the uncontended paths are one atomic operation each.
    std::atomic<uint32_t> state_{0};
    int spin_;
    // Written only by the holder; read by anyone asking whether they hold it.
    std::atomic<uintptr_t> owner_{0};
    int depth_ = 0; // touched by the holder only
};

// The two events behind a kernel condition variable: an auto-reset signal
// event (releases one waiter, then clears itself) and a manual-reset
// broadcast event (stays set until reset).
class EventPair {
public:
    enum Which { Signal = 0, Broadcast = 1 };
    void set(Which w);
    void resetBroadcast();
    // Blocks until either event is set; consumes the signal event.
    Which wait();

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool signal_ = false;
    bool broadcast_ = false;
};

} // namespace tessel::platform
