// Reader/writer locks that spin instead of sleeping, for short sections on
// real-time threads. A waiting reader takes its count back while a writer is
// active, so a reader and a writer never wait on each other without end.
#include <atomic>
#include <thread>

#include "kernel/memory.h"
#include "kernel/thread_state.h"
#include "platform/clock.h"

namespace {

// Builds a reader/writer lock from two atomic counts and a mutex. A reader counts itself in and
// then looks for a writer; a writer takes the mutex, announces itself and then waits for the
// reader count to reach zero. The public functions turn a null handle into -1 and pass others
// through the operations table stored in the lock. Each successful lock needs the unlock of the
// same kind.
struct RwLock;

// The operations every lock goes through, in their fixed order.
struct RwOps {
    t_max_err (*rdlock)(RwLock *);
    t_max_err (*tryrdlock)(RwLock *);
    t_max_err (*rdunlock)(RwLock *);
    t_max_err (*wrlock)(RwLock *);
    t_max_err (*trywrlock)(RwLock *);
    t_max_err (*wrunlock)(RwLock *);
    t_max_err (*free)(RwLock *);
    t_max_err (*setspintime)(RwLock *, double);
    t_max_err (*getspintime)(RwLock *, double *);
};

struct RwLock {
    const RwOps *ops;
    double spinMs; // 0: no limit
    // Includes attempts that may yet be taken back, so a non-zero count does not prove that
    // someone holds the lock.
    std::atomic<int32_t> readers;
    // Raised and lowered with writersMutex held.
    std::atomic<int32_t> writers;
    t_systhread_mutex writersMutex;
};

void pause() { std::this_thread::yield(); }

// With a limit of 5 ms and a start at 100, 105 is still in time and 105.5 is not.
bool expired(const RwLock *l, double started) {
    return l->spinMs > 0 && tessel::platform::monotonicMs() - started > l->spinMs;
}

t_max_err rdlock(RwLock *l) {
    double started = tessel::platform::monotonicMs();
    for (;;) {
        l->readers.fetch_add(1, std::memory_order_acq_rel);
        if (l->writers.load(std::memory_order_acquire) == 0) return 0;
        l->readers.fetch_sub(1, std::memory_order_acq_rel);
        // The count is already withdrawn here, so giving up needs no cleanup. Once the writer
        // leaves, the outer loop counts in again and looks again, as another writer may have come.
        while (l->writers.load(std::memory_order_acquire) != 0) {
            if (expired(l, started)) return -1;
            pause();
        }
    }
}

// Even a failed attempt raises the count for a moment, which can make a simultaneous trywrlock
// fail.
t_max_err tryrdlock(RwLock *l) {
    l->readers.fetch_add(1, std::memory_order_acq_rel);
    if (l->writers.load(std::memory_order_acquire) == 0) return 0;
    l->readers.fetch_sub(1, std::memory_order_acq_rel);
    return -1;
}

t_max_err rdunlock(RwLock *l) {
    l->readers.fetch_sub(1, std::memory_order_acq_rel);
    return 0;
}

// Time spent getting the mutex counts towards the limit, but the limit is tested only while
// readers remain. With a limit of 5 ms and 8 ms spent on the mutex, the call still succeeds if no
// reader is counted.
t_max_err wrlock(RwLock *l) {
    double started = tessel::platform::monotonicMs();
    systhread_mutex_lock(l->writersMutex);
    // Announced before the wait so that arriving readers back off; otherwise a steady stream of
    // them could keep the count above zero.
    l->writers.fetch_add(1, std::memory_order_acq_rel);
    while (l->readers.load(std::memory_order_acquire) != 0) {
        if (expired(l, started)) {
            l->writers.fetch_sub(1, std::memory_order_acq_rel);
            systhread_mutex_unlock(l->writersMutex);
            return -1;
        }
        pause();
    }
    // Returns with the mutex still locked; wrunlock releases it.
    return 0;
}

t_max_err trywrlock(RwLock *l) {
    if (systhread_mutex_trylock(l->writersMutex) != 0) return -1;
    l->writers.fetch_add(1, std::memory_order_acq_rel);
    if (l->readers.load(std::memory_order_acquire) != 0) {
        l->writers.fetch_sub(1, std::memory_order_acq_rel);
        systhread_mutex_unlock(l->writersMutex);
        return -1;
    }
    return 0;
}

t_max_err wrunlock(RwLock *l) {
    l->writers.fetch_sub(1, std::memory_order_acq_rel);
    systhread_mutex_unlock(l->writersMutex);
    return 0;
}

// The lock was built by placement new, so its destructor is called by hand before the memory goes
// back.
t_max_err freeLock(RwLock *l) {
    systhread_mutex_free(l->writersMutex);
    l->~RwLock();
    sysmem_freeptr(l);
    return 0;
}

t_max_err setspin(RwLock *l, double ms) {
    l->spinMs = ms;
    return 0;
}

t_max_err getspin(RwLock *l, double *ms) {
    if (ms) *ms = l->spinMs;
    return 0;
}

// Filled by position: the order must match RwOps, and as most entries share one signature, a swap
// would still compile.
const RwOps ops = {rdlock, tryrdlock, rdunlock, wrlock, trywrlock, wrunlock, freeLock, setspin, getspin};

RwLock *cast(t_systhread_rwlock l) { return static_cast<RwLock *>(l); }

} // namespace

t_max_err systhread_rwlock_new(t_systhread_rwlock *out, int32_t kind) {
    if (out) *out = nullptr;
    if (!out || (kind != 0 && kind != 1)) return -1;
    void *mem = sysmem_newptrclear(sizeof(RwLock));
    if (!mem) return -1;
    auto *l = new (mem) RwLock{&ops, 0.0, {0}, {0}, nullptr};
    if (systhread_mutex_new(&l->writersMutex, 0) != 0) {
        l->~RwLock();
        sysmem_freeptr(mem);
        return -1;
    }
    *out = l;
    return 0;
}

t_max_err systhread_rwlock_free(t_systhread_rwlock l) { return l ? cast(l)->ops->free(cast(l)) : -1; }
t_max_err systhread_rwlock_rdlock(t_systhread_rwlock l) { return l ? cast(l)->ops->rdlock(cast(l)) : -1; }
t_max_err systhread_rwlock_tryrdlock(t_systhread_rwlock l) { return l ? cast(l)->ops->tryrdlock(cast(l)) : -1; }
t_max_err systhread_rwlock_rdunlock(t_systhread_rwlock l) { return l ? cast(l)->ops->rdunlock(cast(l)) : -1; }
t_max_err systhread_rwlock_wrlock(t_systhread_rwlock l) { return l ? cast(l)->ops->wrlock(cast(l)) : -1; }
t_max_err systhread_rwlock_trywrlock(t_systhread_rwlock l) { return l ? cast(l)->ops->trywrlock(cast(l)) : -1; }
t_max_err systhread_rwlock_wrunlock(t_systhread_rwlock l) { return l ? cast(l)->ops->wrunlock(cast(l)) : -1; }
t_max_err systhread_rwlock_setspintime(t_systhread_rwlock l, double ms) {
    return l ? cast(l)->ops->setspintime(cast(l), ms) : -1;
}
t_max_err systhread_rwlock_getspintime(t_systhread_rwlock l, double *ms) {
    return l ? cast(l)->ops->getspintime(cast(l), ms) : -1;
}
