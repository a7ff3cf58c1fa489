// Locks of the host system: a recursive mutex that spins briefly before it
// blocks (the kernel's critical section), and a two-state event.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <mutex>

namespace tessel::platform {

class RecursiveMutex {
public:
    explicit RecursiveMutex(int spinCount = 200);
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex &) = delete;
    RecursiveMutex &operator=(const RecursiveMutex &) = delete;

    void lock();
    bool tryLock();
    void unlock();

private:
    pthread_mutex_t m_;
    int spin_;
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
