// Recursive mutexes on one word the waiters sleep on (the C++ library's
// atomic wait), and event pairs over the C++ library.
#include "platform/mutex.h"

namespace tessel::platform {

RecursiveMutex::RecursiveMutex(int spinCount) : spin_(spinCount) {}

// The holder's id is stored after the word is taken and cleared before it
// is let go, and only the holder stores its own id: a thread that reads its
// own id there holds the lock.
void RecursiveMutex::lock() {
    const pthread_t me = pthread_self();
    if (pthread_equal(owner_.load(std::memory_order_relaxed), me)) {
        ++depth_;
        return;
    }
    uint32_t c = 0;
    if (!state_.compare_exchange_strong(c, 1, std::memory_order_acquire, std::memory_order_relaxed)) lockContended();
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
}

void RecursiveMutex::lockContended() {
    // Spin a little first: most kernel sections are a few instructions long.
    for (int i = 0; i < spin_; ++i) {
        uint32_t c = 0;
        if (state_.load(std::memory_order_relaxed) == 0 &&
            state_.compare_exchange_weak(c, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    // Marked as waited for; the holder's unlock then wakes one sleeper.
    uint32_t c = state_.exchange(2, std::memory_order_acquire);
    while (c != 0) {
        state_.wait(2, std::memory_order_relaxed);
        c = state_.exchange(2, std::memory_order_acquire);
    }
}

bool RecursiveMutex::tryLock() {
    const pthread_t me = pthread_self();
    if (pthread_equal(owner_.load(std::memory_order_relaxed), me)) {
        ++depth_;
        return true;
    }
    uint32_t c = 0;
    if (!state_.compare_exchange_strong(c, 1, std::memory_order_acquire, std::memory_order_relaxed)) return false;
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
    return true;
}

void RecursiveMutex::unlock() {
    // A thread that does not hold the lock lets nothing go (as a pthread
    // recursive mutex refuses it).
    if (!pthread_equal(owner_.load(std::memory_order_relaxed), pthread_self())) return;
    if (--depth_ > 0) return;
    owner_.store(pthread_t{}, std::memory_order_relaxed);
    if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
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
