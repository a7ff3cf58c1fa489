// Recursive mutexes over a futex word and event pairs over the C++ library.
#include "platform/mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessel::platform {

RecursiveMutex::RecursiveMutex(int spinCount) : spin_(spinCount) {}

namespace {

// The futex calls behind a sleeping waiter: wait while the word still holds
// the value, and wake one sleeper.
void futexWait(std::atomic<uint32_t> *word, uint32_t value) {
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}
void futexWakeOne(std::atomic<uint32_t> *word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// A spinning thread lets its sibling hardware thread run meanwhile.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

bool RecursiveMutex::tryAcquire() {
    uint32_t expected = kFree;
    return state_.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
}

// Spin a little first: most kernel sections are a few instructions long.
// Then sleep: the word says "held with waiters" from then on, so the
// holder's release wakes a sleeper.
void RecursiveMutex::acquireSlow() {
    for (int i = 0; i < spin_; ++i) {
        if (state_.load(std::memory_order_relaxed) == kFree && tryAcquire()) return;
        cpuRelax();
    }
    uint32_t seen = state_.exchange(kHeldWithWaiters, std::memory_order_acquire);
    while (seen != kFree) {
        futexWait(&state_, kHeldWithWaiters);
        seen = state_.exchange(kHeldWithWaiters, std::memory_order_acquire);
    }
}

void RecursiveMutex::lock() {
    const pthread_t self = pthread_self();
    // Only this thread stores its own id here, and it clears it before it
    // lets go: seeing it means this thread holds the lock.
    if (pthread_equal(owner_.load(std::memory_order_relaxed), self)) {
        ++depth_;
        return;
    }
    if (!tryAcquire()) acquireSlow();
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
}

bool RecursiveMutex::tryLock() {
    const pthread_t self = pthread_self();
    if (pthread_equal(owner_.load(std::memory_order_relaxed), self)) {
        ++depth_;
        return true;
    }
    if (!tryAcquire()) return false;
    owner_.store(self, std::memory_order_relaxed);
    depth_ = 1;
    return true;
}

void RecursiveMutex::unlock() {
    if (--depth_ > 0) return;
    owner_.store(pthread_t{}, std::memory_order_relaxed);
    if (state_.exchange(kFree, std::memory_order_release) == kHeldWithWaiters) futexWakeOne(&state_);
}

bool RecursiveMutex::heldByCurrentThread() const {
    // Only this thread can store its own id here, so a relaxed read that
    // sees it is exact; any other value means another thread or nobody.
    return pthread_equal(owner_.load(std::memory_order_relaxed), pthread_self());
}

void EventPair::set(Which w) {
    {
        std::lock_guard<std::mutex> g(m_);
        if (w == Signal) signal_ = true;
        else broadcast_ = true;
    }
    if (w == Signal) cv_.notify_one();
    else cv_.notify_all();
}

void EventPair::resetBroadcast() {
    std::lock_guard<std::mutex> g(m_);
    broadcast_ = false;
}

EventPair::Which EventPair::wait() {
    std::unique_lock<std::mutex> g(m_);
    cv_.wait(g, [this] { return signal_ || broadcast_; });
    if (broadcast_) return Broadcast;
    signal_ = false;
    return Signal;
}

} // namespace tessel::platform
