// Recursive mutexes on one word the waiters sleep on (the C++ library's
// atomic wait), and event pairs over the C++ library.
#include "platform/mutex.h"

namespace tessel::platform {

RecursiveMutex::RecursiveMutex(int spinCount) : spin_(spinCount) {}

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

void RecursiveMutex::wakeWaiter() { state_.notify_one(); }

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
