// Condition variables in the two-event scheme: an auto-reset signal event
// wakes one waiter, a manual-reset broadcast event wakes all, and the last
// waiter woken by a broadcast resets it.
#include <mutex>
#include <new>

#include "kernel/thread_state.h"

namespace {

struct Condition {
    tessel::platform::EventPair events;
    int32_t waiters = 0;
    tessel::platform::RecursiveMutex lock{200};
};

} // namespace

t_max_err systhread_cond_new(t_systhread_cond *c, int32_t) {
    if (!c) return 0;
    *c = new (std::nothrow) Condition;
    return 0;
}

t_max_err systhread_cond_free(t_systhread_cond c) {
    delete static_cast<Condition *>(c);
    return 0;
}

t_max_err systhread_cond_wait(t_systhread_cond c, t_systhread_mutex m) {
    auto *cond = static_cast<Condition *>(c);
    if (!cond) return 0;
    {
        std::lock_guard<tessel::platform::RecursiveMutex> g(cond->lock);
        ++cond->waiters;
    }
    systhread_mutex_unlock(m);
    auto which = cond->events.wait();
    bool lastBroadcastWaiter;
    {
        std::lock_guard<tessel::platform::RecursiveMutex> g(cond->lock);
        lastBroadcastWaiter = which == tessel::platform::EventPair::Broadcast && cond->waiters == 1;
        --cond->waiters;
    }
    if (lastBroadcastWaiter) cond->events.resetBroadcast();
    systhread_mutex_lock(m);
    return 0;
}

namespace {

// Sets the event only when someone waits, read under the condition's lock.
void setIfWaiting(t_systhread_cond c, tessel::platform::EventPair::Which which) {
    auto *cond = static_cast<Condition *>(c);
    if (!cond) return;
    bool any;
    {
        std::lock_guard<tessel::platform::RecursiveMutex> g(cond->lock);
        any = cond->waiters != 0;
    }
    if (any) cond->events.set(which);
}

} // namespace

t_max_err systhread_cond_signal(t_systhread_cond c) {
    setIfWaiting(c, tessel::platform::EventPair::Signal);
    return 0;
}

t_max_err systhread_cond_broadcast(t_systhread_cond c) {
    setIfWaiting(c, tessel::platform::EventPair::Broadcast);
    return 0;
}
