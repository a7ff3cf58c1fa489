// Locks of the host system: a recursive mutex that spins briefly before it
// blocks (the kernel's critical section), and a two-state event.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <mutex>

namespace tessel::platform {

class RecursiveMutex {
public:
    explicit RecursiveMutex(int spinCount = 200);
    ~RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex &) = delete;
    RecursiveMutex &operator=(const RecursiveMutex &) = delete;

    void lock();
    bool tryLock();
    void unlock();

    // Whether the calling thread holds the lock: code that may wait for
    // another thread must not do so while holding a lock that thread needs.
    bool heldByCurrentThread() const;

private:
    void lockContended();

    // 0 free, 1 held, 2 held with waiters, who sleep on the word. Every
    // list and table has one of these and takes it for a few instructions,
    // so the uncontended paths are one atomic operation each.
    std::atomic<uint32_t> state_{0};
    int spin_;
    // Written only by the holder; read by anyone asking whether they hold it.
    std::atomic<pthread_t> owner_{};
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
