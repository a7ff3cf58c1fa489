// Parallel tasks: a worker function run on several workers at once. Pool
// threads are started on first use and kept, each waiting on its slot, so a
// task can run every frame without creating threads; the caller runs the
// last worker itself and then waits for the others.
//
// The pool is claimed under its lock before any worker is signalled.
#include "tessel/kernel/parallel.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#include "kernel/posting.h"
#include "platform/thread.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using tessel::kernel::debugPost;
using tessel::kernel::postMessage;

namespace {

// An execution moves a slot from kIdle to kRunRequested, and the slot's thread puts it back to
// kIdle once the worker has returned. The state stays kRunRequested while the worker runs. kQuit,
// set when a pool is freed, ends the thread.
enum SlotState { kIdle = 0, kRunRequested = 1, kQuit = 3 };

struct Pool;

// The hand-over point between an execution and one pool thread: the execution fills in worker and
// state and signals cond, and the thread empties the slot again when it is done.
struct Slot {
    // Zero until the first execution that needs this slot starts its thread, and zero again once
    // the thread is joined.
    t_systhread thread = 0;
    std::mutex lock;
    std::condition_variable cond;
    t_sysparallel_worker *worker = nullptr;
    int state = kIdle;
    Pool *pool = nullptr;
};

// The running count and the busy mark change only under the pool lock; a
// slot's state and worker only under its slot lock.
struct Pool {
    Slot slots[SYSPARALLEL_MAX_WORKERS];
    // Workers handed to pool threads and not yet finished. The caller's own worker is not counted:
    // an execution with 4 workers starts this at 3.
    int32_t running = 0;
    bool busy = false; // an execution owns the pool from its claim to its end
    std::mutex lock;
    std::condition_variable cond;
    Pool() {
        // Each slot points back at its pool, because a pool thread is given only its slot and must
        // still reach the running count.
        for (Slot &s : slots) s.pool = this;
    }
};

t_class *taskClass = nullptr;
t_class *workerClass = nullptr;
std::once_flag parallelClassesOnce;

Pool &defaultPool() {
    static auto *p = new Pool; // lives until the program ends, like its threads
    return *p;
}

// Body of a pool thread. The thread is created while the creator holds the slot lock, so this
// first lock waits until the worker and the state are in place.
void *slotThread(Slot *slot) {
    std::unique_lock<std::mutex> g(slot->lock);
    // The first task served fixes the thread's priority.
    if (slot->worker && slot->worker->task) {
        uint8_t p = slot->worker->task->priority;
        if (p & SYSPARALLEL_PRIORITY_TIMECRITICAL) {
            if (!tessel::platform::setThreadPriority(systhread_self(), 15))
                debugPost("sysparallel: the system refused the time-critical priority for a pool thread\n");
        } else if (p & SYSPARALLEL_PRIORITY_HIGH) {
            systhread_setpriority(systhread_self(), 15);
        }
    }
    for (;;) {
        // The state is tested before waiting, so a request or a quit signalled while the thread
        // was not yet waiting is not lost, and a spurious wakeup just waits again.
        while (slot->state != kRunRequested) {
            if (slot->state == kQuit) return nullptr;
            slot->cond.wait(g);
        }
        // The worker is copied out under the lock, which is then dropped so that the task's own
        // code does not run while holding it.
        t_sysparallel_worker *w = slot->worker;
        g.unlock();
        sysparallel_worker_execute(w);
        g.lock();
        // The slot is idle before the count drops, and both happen within one hold of the slot
        // lock. An execution that claims the pool once the count is 0 therefore finds the slot
        // free to take.
        slot->state = kIdle;
        slot->worker = nullptr;
        {
            // Here the pool lock is taken inside a slot lock. Code that holds the pool lock must
            // therefore not go on to take a slot lock, or the two could deadlock;
            // sysparallel_task_execute releases each before taking the other.
            std::lock_guard<std::mutex> pg(slot->pool->lock);
            if (--slot->pool->running == 0) slot->pool->cond.notify_all();
        }
    }
}

// The first two tests look at one bit each and the last two at the whole byte: 4 asks for a
// private pool, 5 does not.
bool wantsPrivatePool(uint8_t p) { return (p & 0x80) || (p & 0x20) || p == 4 || p == 8; }

// The shared pool is not stored in the task, so a non-null x->pool is a private one that the task
// owns and frees. Null is returned only when a private pool cannot be allocated.
Pool *selectPool(t_sysparallel_task *x) {
    if (!wantsPrivatePool(x->priority)) return &defaultPool();
    void *current = __atomic_load_n(&x->pool, __ATOMIC_ACQUIRE);
    if (current) return static_cast<Pool *>(current);
    auto *fresh = new (std::nothrow) Pool;
    if (!fresh) return nullptr;
    void *expected = nullptr;
    // Two executions racing to make the pool: one wins, the other's goes.
    if (!__atomic_compare_exchange_n(&x->pool, &expected, fresh, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
        // The losing pool has started no threads, so a plain delete is enough. The failed exchange
        // has put the winner's pointer in expected.
        delete fresh;
        return static_cast<Pool *>(expected);
    }
    return fresh;
}

// Ends and joins each started thread, then deletes the pool. The order matters, since the threads
// use the mutexes and conditions inside it.
void freePool(Pool *pool) {
    for (Slot &s : pool->slots) {
        if (!s.thread) continue;
        {
            std::lock_guard<std::mutex> g(s.lock);
            s.state = kQuit;
            s.cond.notify_one();
        }
        // Joined outside the slot lock, because the thread has to take that lock again to see
        // kQuit and return.
        systhread_join(s.thread, nullptr);
        s.thread = 0;
    }
    delete pool;
}

int32_t processorCount() {
    // The standard library returns 0 when it cannot tell the number, which counts here as one
    // processor.
    unsigned n = std::thread::hardware_concurrency();
    return n ? int32_t(n) : 1;
}

// These wrappers give the API functions the pointer-sized result of a class method; the error code
// travels inside the pointer value.
void *taskExecuteMethod(t_sysparallel_task *x) { return reinterpret_cast<void *>(sysparallel_task_execute(x)); }
void *taskCancelMethod(t_sysparallel_task *x) { return reinterpret_cast<void *>(sysparallel_task_cancel(x)); }
void *taskWorkerprocMethod(t_sysparallel_task *x, method m) {
    return reinterpret_cast<void *>(sysparallel_task_workerproc(x, m));
}
void *taskDataMethod(t_sysparallel_task *x, void *d) { return reinterpret_cast<void *>(sysparallel_task_data(x, d)); }
void *workerExecuteMethod(t_sysparallel_worker *x) { return reinterpret_cast<void *>(sysparallel_worker_execute(x)); }

// No accessor functions are given, so the type name and the offset must match the field's real
// type and place in the struct.
void addOffsetAttr(t_class *c, const char *name, const char *type, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, int32_t(offset)));
}

// Runs once, through parallelClassesOnce, before the first task or worker is allocated, whichever
// of the two constructors is called first.
void registerClasses() {
    t_class *c = class_new("sysparallel_task", nullptr, (method)sysparallel_task_free,
                           int32_t(sizeof(t_sysparallel_task)), nullptr, 0, 0);
    class_addmethod(c, (method)taskExecuteMethod, "execute", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)taskCancelMethod, "cancel", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)taskWorkerprocMethod, "workerproc", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)taskDataMethod, "data", ATOMTYPE_CANT, 0);
    addOffsetAttr(c, "priority", "char", offsetof(t_sysparallel_task, priority));
    addOffsetAttr(c, "benchmark", "char", offsetof(t_sysparallel_task, benchmark));
    addOffsetAttr(c, "iteration", "long", offsetof(t_sysparallel_task, iteration));
    addOffsetAttr(c, "begintime", "float64", offsetof(t_sysparallel_task, begintime));
    addOffsetAttr(c, "endtime", "float64", offsetof(t_sysparallel_task, endtime));
    class_register(gensym("nobox"), c);
    taskClass = c;

    t_class *w = class_new("sysparallel_worker", nullptr, (method)sysparallel_worker_free,
                           int32_t(sizeof(t_sysparallel_worker)), nullptr, 0, 0);
    class_addmethod(w, (method)workerExecuteMethod, "execute", ATOMTYPE_CANT, 0);
    addOffsetAttr(w, "id", "long", offsetof(t_sysparallel_worker, id));
    addOffsetAttr(w, "begintime", "float64", offsetof(t_sysparallel_worker, begintime));
    addOffsetAttr(w, "endtime", "float64", offsetof(t_sysparallel_worker, endtime));
    class_register(gensym("nobox"), w);
    workerClass = w;
}

void runOnCaller(t_sysparallel_worker *w) {
    if (w) sysparallel_worker_execute(w);
}

} // namespace

int32_t sysparallel_processorcount(void) { return processorCount(); }

// Creates all the workers up front. maxworkercount is a lasting ceiling: zero or less means one
// per processor, and the result is capped at SYSPARALLEL_MAX_WORKERS.
t_sysparallel_task *sysparallel_task_new(void *data, method workerproc, int32_t maxworkercount) {
    if (!workerproc) return nullptr;
    std::call_once(parallelClassesOnce, registerClasses);
    if (maxworkercount <= 0) maxworkercount = processorCount();
    if (maxworkercount > SYSPARALLEL_MAX_WORKERS) maxworkercount = SYSPARALLEL_MAX_WORKERS;
    auto *x = static_cast<t_sysparallel_task *>(object_alloc(taskClass));
    if (!x) return nullptr;
    x->data = data;
    x->workerproc = workerproc;
    x->workercount = maxworkercount;
    x->maxworkercount = maxworkercount;
    // The table has its full size and starts cleared, whatever the worker count, so
    // sysparallel_task_free can walk all of it and skip the empty places, also after a creation
    // that failed halfway.
    x->workers = reinterpret_cast<t_sysparallel_worker **>(
        sysmem_newptrclear(sizeof(t_sysparallel_worker *) * SYSPARALLEL_MAX_WORKERS));
    if (!x->workers) {
        object_free(x);
        return nullptr;
    }
    for (int32_t i = 0; i < maxworkercount; ++i) {
        t_sysparallel_worker *w = sysparallel_worker_new(data, workerproc, x);
        if (!w) {
            object_free(x);
            return nullptr;
        }
        // The id equals the worker's index and stays the same over all executions, so a worker
        // function can use it to pick its share of the data.
        w->id = i;
        x->workers[i] = w;
    }
    return x;
}

void sysparallel_task_free(t_sysparallel_task *x) {
    if (!x) return;
    // The private pool's threads are joined before the workers they run are freed.
    if (x->pool) {
        freePool(static_cast<Pool *>(x->pool));
        x->pool = nullptr;
    }
    if (x->workers) {
        for (int i = 0; i < SYSPARALLEL_MAX_WORKERS; ++i)
            if (x->workers[i]) object_free(x->workers[i]);
        sysmem_freeptr(x->workers);
        x->workers = nullptr;
    }
}

// Sets how many workers the next execution uses. The sign is dropped and zero means one per
// processor, both limited by the ceiling: with a ceiling of 8, -3 gives 3 and 20 gives 8.
t_max_err sysparallel_task_workercount(t_sysparallel_task *x, int32_t workercount) {
    if (!x) return -1;
    // Widened to 64 bits first, because the lowest int32_t value has no positive counterpart in 32
    // bits.
    int64_t n = workercount < 0 ? -int64_t(workercount) : int64_t(workercount);
    if (n == 0) n = processorCount();
    if (n > x->maxworkercount) n = x->maxworkercount;
    x->workercount = int32_t(n);
    return 0;
}

t_max_err sysparallel_task_data(t_sysparallel_task *x, void *data) {
    if (!x) return -1;
    x->data = data;
    // Each worker holds its own copy of the pointer. All created workers are updated, not just the
    // active ones, so raising the worker count later brings in none with old data.
    if (x->workers)
        for (int32_t i = 0; i < x->maxworkercount; ++i)
            if (x->workers[i]) x->workers[i]->data = data;
    return 0;
}

// Unlike at creation, null is accepted here; sysparallel_worker_execute then returns -1 without
// calling anything.
t_max_err sysparallel_task_workerproc(t_sysparallel_task *x, method workerproc) {
    if (!x) return -1;
    x->workerproc = workerproc;
    if (x->workers)
        for (int32_t i = 0; i < x->maxworkercount; ++i)
            if (x->workers[i]) x->workers[i]->workerproc = workerproc;
    return 0;
}

// The pool is claimed, and its running count set, under the pool lock
// before any worker is signalled, so two executions can never share it and
// the count never lags behind a worker that already finished. A worker that
// no pool thread can take runs on the caller: no work is skipped.
t_max_err sysparallel_task_execute(t_sysparallel_task *x) {
    if (!x || !x->workers) return -1;
    int32_t n = x->workercount;
    if (n < 1) n = 1;
    if (n > x->maxworkercount) n = x->maxworkercount;
    Pool *pool = selectPool(x);
    if (!pool) return -1;
    {
        std::lock_guard<std::mutex> g(pool->lock);
        // A pool in use is refused at once, not waited for, and no worker has run when this
        // returns -1. A worker on the shared pool that executes another shared-pool task gets this
        // error instead of a deadlock.
        if (pool->busy || pool->running != 0) return -1;
        pool->busy = true;
        // With n = 4, slots 0 to 2 take workers 0 to 2 and the caller keeps worker 3.
        pool->running = n - 1;
    }
    if (x->benchmark) x->begintime = systimer_gettime();

    t_sysparallel_worker *local[SYSPARALLEL_MAX_WORKERS];
    int nLocal = 0;
    for (int32_t i = 0; i < n - 1; ++i) {
        Slot &s = pool->slots[i];
        bool handed = false;
        {
            std::lock_guard<std::mutex> g(s.lock);
            if (s.state == kIdle) {
                // Set before the thread is created, since a new thread reads its priority from the
                // first worker it finds.
                s.worker = x->workers[i];
                s.state = kRunRequested;
                if (!s.thread) {
                    t_systhread t = 0;
                    if (systhread_create((method)slotThread, &s, 0, 0, 0, &t) == 0) s.thread = t;
                }
                if (s.thread) {
                    handed = true;
                    s.cond.notify_one();
                } else {
                    // The slot is emptied again, so a later execution can retry creating the
                    // thread.
                    s.state = kIdle;
                    s.worker = nullptr;
                }
            }
        }
        if (!handed) local[nLocal++] = x->workers[i];
    }
    if (nLocal) {
        std::lock_guard<std::mutex> g(pool->lock);
        // Workers kept by the caller will not be counted down by a pool thread, so they are taken
        // off here; otherwise the wait below would not end. No signal is needed, as the only
        // waiter is this same caller.
        pool->running -= nLocal;
    }
    runOnCaller(x->workers[n - 1]);
    for (int i = 0; i < nLocal; ++i) runOnCaller(local[i]);
    {
        std::unique_lock<std::mutex> g(pool->lock);
        // The count may already be 0, as with a single worker, and the wait then returns at once.
        // The pool is given up only after the caller's own work is done as well.
        pool->cond.wait(g, [&] { return pool->running == 0; });
        pool->busy = false;
    }
    if (x->benchmark) x->endtime = systimer_gettime();
    return 0;
}

// Only raises a flag. Neither the execution nor the pool threads look at it, so a worker function
// that should stop early has to poll sysparallel_task_cancelled and return.
t_max_err sysparallel_task_cancel(t_sysparallel_task *x) {
    if (!x) return -1;
    __atomic_store_n(&x->cancel, 1, __ATOMIC_RELEASE);
    return 0;
}

int32_t sysparallel_task_cancelled(t_sysparallel_task *x) {
    return x ? __atomic_load_n(&x->cancel, __ATOMIC_ACQUIRE) : 0;
}

// Prints the times left by the last execution, which mean something only if benchmark was on. The
// average is over workers: times of 2 and 4 give 3, whatever the total task time.
void sysparallel_task_benchprint(t_sysparallel_task *x) {
    if (!x) return;
    postMessage("SYSPARALLEL BENCH");
    postMessage("PROCESSOR COUNT: %d", processorCount());
    postMessage("WORKER COUNT: %d", x->workercount);
    postMessage("TOTAL TASK TIME:  %f", x->endtime - x->begintime);
    double sum = 0;
    for (int32_t i = 0; i < x->workercount; ++i) {
        t_sysparallel_worker *w = x->workers ? x->workers[i] : nullptr;
        if (!w) {
            postMessage("error trying to print worker[%d]", i);
            continue;
        }
        double t = w->endtime - w->begintime;
        sum += t;
        postMessage("WORKER[%d] TIME:  %f", i, t);
    }
    postMessage("AVERAGE WORKER TIME: %f", x->workercount ? sum / x->workercount : 0.0);
}

t_sysparallel_worker *sysparallel_worker_new(void *data, method workerproc, t_sysparallel_task *task) {
    if (!workerproc || !task) return nullptr;
    std::call_once(parallelClassesOnce, registerClasses);
    auto *w = static_cast<t_sysparallel_worker *>(object_alloc(workerClass));
    if (!w) return nullptr;
    w->data = data;
    w->workerproc = workerproc;
    w->task = task;
    return w;
}

// Runs one worker on the calling thread, be it a pool thread or the caller of the execution.
// Without benchmarking both times are reset to 0, so old measurements do not linger.
t_max_err sysparallel_worker_execute(t_sysparallel_worker *x) {
    if (!x || !x->workerproc) return -1;
    bool bench = x->task && x->task->benchmark;
    if (bench) x->begintime = systimer_gettime();
    x->workerproc(x);
    if (bench) x->endtime = systimer_gettime();
    else x->begintime = x->endtime = 0;
    return 0;
}

// Nothing to release: data and task are borrowed pointers, and the task frees its workers, not the
// other way round.
void sysparallel_worker_free(t_sysparallel_worker *) {}
