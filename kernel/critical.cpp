// Critical sections and mutexes: recursive locks from the standard heap. The
// handle values 0 and -1 both mean the kernel's global lock.
#include <cstdint>
#include <mutex>

#include "kernel/thread_state.h"

using tessel::platform::RecursiveMutex;

namespace {

RecursiveMutex *resolve(void *handle) {
    if (handle == nullptr || handle == reinterpret_cast<void *>(intptr_t(-1))) return &tessel::kernel::globalLock();
    return static_cast<RecursiveMutex *>(handle);
}

bool isGlobal(void *handle) { return handle == nullptr || handle == reinterpret_cast<void *>(intptr_t(-1)); }

RecursiveMutex &creationLock() {
    static auto *m = new RecursiveMutex;
    return *m;
}

} // namespace

namespace tessel::kernel {
RecursiveMutex &globalLock() {
    static auto *m = new RecursiveMutex; // lives for the whole process
    return *m;
}
} // namespace tessel::kernel

void critical_new(t_critical *x) {
    if (!x) return;
    *x = new (std::nothrow) RecursiveMutex(200);
}

void critical_free(t_critical x) {
    if (isGlobal(x)) return;
    delete static_cast<RecursiveMutex *>(x);
}

void critical_enter(t_critical x) { resolve(x)->lock(); }
void critical_exit(t_critical x) { resolve(x)->unlock(); }
t_max_err critical_tryenter(t_critical x) { return resolve(x)->tryLock() ? 0 : 1; }

t_max_err systhread_mutex_new(t_systhread_mutex *m, int32_t) {
    if (!m) return 1;
    *m = new (std::nothrow) RecursiveMutex(200);
    return *m ? 0 : 1;
}

t_max_err systhread_mutex_free(t_systhread_mutex m) {
    critical_free(m);
    return 0;
}

t_max_err systhread_mutex_lock(t_systhread_mutex m) {
    resolve(m)->lock();
    return 0;
}

t_max_err systhread_mutex_unlock(t_systhread_mutex m) {
    resolve(m)->unlock();
    return 0;
}

t_max_err systhread_mutex_trylock(t_systhread_mutex m) { return resolve(m)->tryLock() ? 0 : 1; }

t_max_err systhread_mutex_newlock(t_systhread_mutex *slot, int32_t flags) {
    if (!slot) return 1;
    // Several threads may race on one empty slot: test again under the
    // creation lock so exactly one mutex results.
    if (!__atomic_load_n(slot, __ATOMIC_ACQUIRE)) {
        std::lock_guard<RecursiveMutex> g(creationLock());
        if (!*slot) {
            t_systhread_mutex fresh = nullptr;
            t_max_err err = systhread_mutex_new(&fresh, flags);
            if (err) return err;
            __atomic_store_n(slot, fresh, __ATOMIC_RELEASE);
        }
    }
    return systhread_mutex_lock(*slot);
}
