// Threads and thread-local state of the kernel: thread creation and joining,
// priorities, the main-thread, scheduler-thread and audio-thread marks, the
// per-thread stack limit and thread-local keys.
//
// Priorities are halved toward zero on the way to the system's range and
// doubled on the way back, in integers; only threads of this process are
// touched (/proc/self/task tells them), any other number is an unknown
// thread.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "kernel/main_thread.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/thread_state.h"

namespace platform = tessel::platform;
using tessel::kernel::postError;

namespace {

std::atomic<platform::ThreadId> mainId{0};
void *mainStackLimit = nullptr;
std::atomic<tessel::kernel::ThreadEndHook> schedulerEndHook{nullptr};

// Per-thread marks. A scheduler thread's value is its stack limit, nonzero
// once it ran a scheduler pass; the audio mark is a nesting count.
thread_local void *schedulerMark = nullptr;
thread_local int audioMark = 0;

struct StartRecord {
    method entry;
    void *arg;
    int32_t priority;
};

uint32_t threadStart(void *p) {
    StartRecord rec = *static_cast<StartRecord *>(p);
    sysmem_freeptr(p);
    if (rec.priority) systhread_setpriority(systhread_self(), rec.priority);
    void *result = rec.entry(rec.arg);
    if (schedulerMark)
        if (auto hook = schedulerEndHook.load(std::memory_order_acquire)) hook();
    return uint32_t(uintptr_t(result));
}

// Sends are guarded to at most this depth below the stack's top, whatever
// the system reports: under an unlimited stack size the main thread's
// reported base lies far below anything the stack can really grow to.
constexpr size_t kMaxGuardedDepth = size_t(8) << 20;

void *computeStackLimit() {
    char *base = nullptr, *top = nullptr;
    if (!platform::currentStackBounds(&base, &top)) {
        postError("Error querying stack base.");
        // Fall back to a fixed depth below the current frame.
        return static_cast<char *>(__builtin_frame_address(0)) - 250000;
    }
    char *limit = base + 0x10000;
    if (size_t(top - limit) > kMaxGuardedDepth) limit = top - kMaxGuardedDepth;
    return limit;
}

} // namespace

namespace tessel::kernel {

void threadLayerInit() {
    mainId.store(platform::currentThreadId(), std::memory_order_release);
    mainStackLimit = computeStackLimit();
    (void)globalLock();
}

platform::ThreadId mainThreadId() { return mainId.load(std::memory_order_acquire); }

bool onMainThread() {
    platform::ThreadId main = mainThreadId();
    return main == platform::ThreadId{} || platform::currentThreadId() == main;
}
void *mainThreadStackLimit() { return mainStackLimit; }

void markSchedulerThread() {
    if (!schedulerMark && platform::currentThreadId() != mainThreadId()) schedulerMark = computeStackLimit();
}

void setSchedulerThreadEndHook(ThreadEndHook hook) { schedulerEndHook.store(hook, std::memory_order_release); }

} // namespace tessel::kernel

using namespace tessel::kernel;

t_max_err systhread_create(method entryproc, void *arg, uint64_t stacksize, int32_t priority, int32_t,
                           t_systhread *thread) {
    if (thread) *thread = 0;
    if (!entryproc) return -1;
    auto *rec = reinterpret_cast<StartRecord *>(sysmem_newptr(sizeof(StartRecord)));
    if (!rec) return -1;
    *rec = StartRecord{entryproc, arg, priority};
    platform::ThreadId id = 0;
    int err = platform::createThread(threadStart, rec, size_t(stacksize), &id);
    if (err) {
        sysmem_freeptr(rec);
        return err;
    }
    if (thread) *thread = id;
    return 0;
}

t_max_err systhread_join(t_systhread thread, uint32_t *retval) {
    if (thread == 0) return -1;
    return platform::joinThread(thread, retval) ? 0 : -1;
}

// The caller will not join: the thread's stack goes back to the system when
// it ends instead of waiting for a join that never comes.
t_max_err systhread_detach(t_systhread thread) {
    platform::detachThread(thread);
    return 0;
}

// Forced termination cannot be done safely: the thread is asked to stop and
// given a bounded time to finish; one that does not is left running and the
// call fails.
t_max_err systhread_terminate(t_systhread thread) {
    if (thread == 0 || !platform::isKnownThread(thread)) return -1;
    platform::requestThreadStop(thread);
    bool timedOut = false;
    if (platform::joinThread(thread, nullptr, 2000.0, &timedOut)) return 0;
    return -1;
}

int16_t systhread_stoprequested(void) { return platform::threadStopRequested() ? 1 : 0; }

void systhread_exit(t_atom_long status) {
    if (schedulerMark)
        if (auto hook = schedulerEndHook.load(std::memory_order_acquire)) hook();
    platform::exitThread(uint32_t(status));
}

void systhread_sleep(int32_t milliseconds) { platform::sleepMs(milliseconds); }

t_systhread systhread_self(void) { return platform::currentThreadId(); }

// The kernel's priorities run -30..30, the system's -15..15, mapped linearly:
// halved toward zero on the way in, doubled on the way out, in integers (the
// linear formula through floating point misses whole numbers by rounding).
// Only threads of this process are touched: any other number is an unknown
// thread, even when it names another process.
t_max_err systhread_setpriority(t_systhread thread, int32_t priority) {
    if (!platform::isThreadOfThisProcess(thread)) return 0;
    priority = std::clamp<int32_t>(priority, -30, 30);
    int system = int(priority / 2);
    if (!platform::setThreadPriority(thread, system)) {
        debugPost("systhread_setpriority: the system refused priority %d for thread %u\n", system, thread);
        return -1;
    }
    return 0;
}

int32_t systhread_getpriority(t_systhread thread) {
    int w = 0;
    if (!platform::isThreadOfThisProcess(thread) || !platform::getThreadPriority(thread, &w)) return 0;
    return int32_t(2 * w);
}

int16_t systhread_ismainthread(void) { return platform::currentThreadId() == mainThreadId() ? 1 : 0; }
int16_t systhread_istimerthread(void) { return schedulerMark ? 1 : 0; }
int32_t isr(void) { return schedulerMark ? 1 : 0; }

void systhread_markasaudiothread_begin(void) { ++audioMark; }
void systhread_markasaudiothread_end(void) { --audioMark; }
int16_t systhread_isaudiothread(void) { return audioMark ? 1 : 0; }

void systhread_eliminatedenormals(void) { platform::eliminateDenormals(); }

void *stack_base_limit(void) {
    if (platform::currentThreadId() == mainThreadId() && mainStackLimit) return mainStackLimit;
    if (schedulerMark) return schedulerMark;
    return computeStackLimit();
}

// --- thread-local keys: a kernel block holding the system's key ---

t_max_err systhread_key_create(t_systhread_key *key, void (*destructor)(void *)) {
    if (key) *key = nullptr;
    if (destructor) {
        postError("systhread_key_create: destructor must be NULL!");
        return -1;
    }
    if (!key) return -1;
    platform::TlsKey k;
    if (!platform::createTlsKey(&k)) return -1;
    auto *block = reinterpret_cast<uint32_t *>(sysmem_newptr(sizeof(uint32_t)));
    if (!block) {
        platform::deleteTlsKey(k);
        return -1;
    }
    *block = k;
    *key = block;
    return 0;
}

t_max_err systhread_key_delete(t_systhread_key key) {
    if (!key) return -1;
    bool ok = platform::deleteTlsKey(*static_cast<uint32_t *>(key));
    sysmem_freeptr(key);
    return ok ? 0 : -1;
}

void *systhread_getspecific(t_systhread_key key) {
    return key ? platform::getTls(*static_cast<uint32_t *>(key)) : nullptr;
}

t_max_err systhread_setspecific(t_systhread_key key, const void *value) {
    if (!key) return -1;
    return platform::setTls(*static_cast<uint32_t *>(key), const_cast<void *>(value)) ? 0 : -1;
}
