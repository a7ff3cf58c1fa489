// Recursive mutexes and event pairs over pthreads and the C++ library.
#include "platform/mutex.h"

namespace tessel::platform {

RecursiveMutex::RecursiveMutex(int spinCount) : spin_(spinCount) {
#if defined(PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP)
    // A lock is made for every list: the static form of the same mutex
    // spares the attribute calls.
    m_ = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
    return;
#endif
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_, &attr);
    pthread_mutexattr_destroy(&attr);
}

RecursiveMutex::~RecursiveMutex() { pthread_mutex_destroy(&m_); }

void RecursiveMutex::noteAcquired() {
    if (depth_++ == 0) owner_.store(pthread_self(), std::memory_order_relaxed);
}

void RecursiveMutex::lock() {
    // Spin a little first: most kernel sections are a few instructions long.
    for (int i = 0; i < spin_; ++i)
        if (pthread_mutex_trylock(&m_) == 0) return noteAcquired();
    pthread_mutex_lock(&m_);
    noteAcquired();
}

bool RecursiveMutex::tryLock() {
    if (pthread_mutex_trylock(&m_) != 0) return false;
    noteAcquired();
    return true;
}

void RecursiveMutex::unlock() {
    if (--depth_ == 0) owner_.store(pthread_t{}, std::memory_order_relaxed);
    pthread_mutex_unlock(&m_);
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
