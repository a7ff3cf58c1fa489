// Queue elements and the main queue, the redraw list of sysqelem objects,
// and the two passes the main-thread pump runs over them. Both lists are
// guarded by their own locks, which are never held while an element runs;
// the pump's lock is taken only after a list lock was left.
//
// Elements, deferred calls and scheduled calls tie themselves to their owner:
// the owner's obex flags 0x10 and 0x20 make freeobject purge its clocks and
// queued calls (through object/object_services.h), and every call checks the
// owner against the live-object registry before it calls. With the object
// layer's hooks installed an element runs inside an event context of kind 3
// and a clock inside one of kind 4, each naming the owner (a deferred call
// puts its owner in its own place).
#include "kernel/qelem.h"

#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

#include "kernel/main_thread.h"
#include "kernel/main_thread_pump.h"
#include "kernel/scheduler.h"
#include "kernel/scheduler_services.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/obex.h"
#include "object/object_services.h"
#include "platform/key_state.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"

using namespace tessel::kernel;

namespace {

// ---- the main queue ----

t_class *qelemClass = nullptr;
std::once_flag qelemClassOnce;

t_systhread_mutex queueLockSlot = nullptr; // made on first use
t_qelem *head = nullptr;
t_qelem *tail = nullptr;
int32_t queuedCount = 0;

std::atomic<int32_t> queueThrottle{10};
std::atomic<int32_t> lockout{0};
std::atomic<bool> inQueue{false};
std::atomic<uint64_t> passes{0};
// Starts at 1 and skips 0 when it wraps: a patcher's last load pass starts
// at 0, so its first load pass runs even before the pump has turned.
std::atomic<uint32_t> servicePasses{1};
void countServicePass() {
    if (servicePasses.fetch_add(1, std::memory_order_relaxed) == UINT32_MAX)
        servicePasses.fetch_add(1, std::memory_order_relaxed);
}

void lockQueue() { systhread_mutex_newlock(&queueLockSlot, 0); }
void unlockQueue() { systhread_mutex_unlock(queueLockSlot); }

struct QueueLock {
    QueueLock() { lockQueue(); }
    ~QueueLock() { unlockQueue(); }
};

// An element freed as an object (freeobject) must not stay linked.
void qelemFree(t_qelem *q) { qelem_unset(q); }

t_class *theQelemClass() {
    std::call_once(qelemClassOnce, [] {
        t_class *k = class_new("qelem", nullptr, (method)qelemFree, int32_t(sizeof(_qelem)), nullptr, 0, 0);
        k->header_only = 1;
        class_register(gensym("nobox"), k);
        qelemClass = k;
    });
    return qelemClass;
}

bool validElement(t_qelem *q) { return q && tessel::object::isLiveObject(q); }

void linkTail(t_qelem *q) {
    q->prev = tail;
    q->next = nullptr;
    if (tail) tail->next = q;
    else head = q;
    tail = q;
    q->queued = 1;
    ++queuedCount;
}

void linkHead(t_qelem *q) {
    q->prev = nullptr;
    q->next = head;
    if (head) head->prev = q;
    else tail = q;
    head = q;
    q->queued = 1;
    ++queuedCount;
}

void unlinkElement(t_qelem *q) {
    if (q->prev) q->prev->next = q->next;
    else head = q->next;
    if (q->next) q->next->prev = q->prev;
    else tail = q->prev;
    q->next = q->prev = nullptr;
    q->queued = 0;
    --queuedCount;
}

bool queueEmpty() {
    QueueLock g;
    return head == nullptr;
}

// The hidden hooks.
void qelemSetOwner(t_qelem *q, void *owner) {
    if (!validElement(q)) return;
    {
        QueueLock g;
        q->purge_owner = owner;
    }
    markPurgeOwner(owner, OBEX_FLAG_DEFERRED_CALLS);
}

int32_t disableQueue(int32_t value) { return lockout.exchange(value, std::memory_order_acq_rel); }

// ---- sysqelem and the redraw list ----

struct SysQelem {
    t_messlist *o_messlist;
    uint64_t o_magic;
    void *owner;
    method fn; // fn(owner, element)
    int32_t queued;
};

t_class *sysqelemClass = nullptr;
std::mutex redrawLock;
std::deque<SysQelem *> redrawList;
std::atomic<int32_t> redrawThrottleValue{1000};
double lastRedrawEnd = 0; // main thread only
constexpr double kRefreshInterval = 33.333333;

void *sysqelemSet(SysQelem *e) {
    bool raised = false;
    {
        std::lock_guard<std::mutex> g(redrawLock);
        if (!e->queued) {
            e->queued = 1;
            redrawList.push_back(e);
            raised = true;
        }
    }
    if (raised) pumpRaiseRedraw();
    return nullptr;
}

void *sysqelemUnset(SysQelem *e) {
    std::lock_guard<std::mutex> g(redrawLock);
    if (e->queued) {
        for (auto it = redrawList.begin(); it != redrawList.end(); ++it)
            if (*it == e) {
                redrawList.erase(it);
                break;
            }
        e->queued = 0;
    }
    return nullptr;
}

void *sysqelemNew(void *owner, method fn) {
    auto *e = static_cast<SysQelem *>(object_alloc(sysqelemClass));
    if (!e) return nullptr;
    e->owner = owner;
    e->fn = fn;
    return e;
}

// ---- what freeing objects asks of the queue ----

void purgeQueued(t_object *x) { qelem_purgeowner(x); }

} // namespace

namespace tessel::kernel {

void queueInit() {
    gensym("idlepriority");
    theQelemClass();
    gensym("qelem_setowner")->s_thing = reinterpret_cast<void *>(qelemSetOwner);
    gensym("sched_disablequeue")->s_thing = reinterpret_cast<void *>(disableQueue);

    t_class *k = class_new("sysqelem", (method)sysqelemNew, (method)sysqelemUnset, int32_t(sizeof(SysQelem)),
                           nullptr, ATOMTYPE_CANT, 0);
    k->header_only = 1;
    class_addmethod(k, (method)sysqelemSet, "set", ATOMTYPE_CANT, 0);
    class_addmethod(k, (method)sysqelemUnset, "unset", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), k);
    sysqelemClass = k;

    deferInit();
    tessel::object::objectServices().purgeQueued = purgeQueued;
}

int32_t redrawThrottle() { return redrawThrottleValue.load(std::memory_order_relaxed); }
void setRedrawThrottle(int32_t n) { redrawThrottleValue.store(n, std::memory_order_relaxed); }
uint64_t queuePassCount() { return passes.load(std::memory_order_relaxed); }
uint32_t servicePassCount() { return servicePasses.load(std::memory_order_relaxed); }

} // namespace tessel::kernel

t_qelem *qelem_new(void *owner, method fn) {
    auto *q = static_cast<t_qelem *>(object_alloc(theQelemClass()));
    if (!q) return nullptr;
    q->owner = owner;
    q->fn = fn;
    return q;
}

void qelem_set(t_qelem *q) {
    if (!validElement(q)) return;
    bool newly = false;
    {
        QueueLock g;
        if (!q->queued) {
            linkTail(q);
            newly = true;
        }
    }
    if (newly) pumpRaiseQueue();
}

void qelem_front(t_qelem *q) {
    if (!validElement(q)) return;
    {
        QueueLock g;
        if (q->queued) unlinkElement(q);
        linkHead(q);
    }
    pumpRaiseQueue();
}

void qelem_unset(t_qelem *q) {
    if (!validElement(q)) return;
    QueueLock g;
    if (q->queued) unlinkElement(q);
}

void qelem_free(t_qelem *q) {
    if (validElement(q)) freeobject(reinterpret_cast<t_object *>(q)); // its free routine unsets it
}

void qelem_idleset(t_qelem *q) { qelem_set(q); }
void qelem_idlefront(t_qelem *q) { qelem_front(q); }
void qelem_idleunset(t_qelem *q) { qelem_unset(q); }
void qelem_idlefree(t_qelem *q) { qelem_free(q); }

int32_t sched_setqueuethrottle(int32_t n, int32_t *old) {
    int32_t previous = queueThrottle.load(std::memory_order_relaxed);
    if (old) *old = previous;
    if (n != -1) queueThrottle.store(n, std::memory_order_relaxed);
    return queueThrottle.load(std::memory_order_relaxed);
}

int32_t sched_isinqueue(void) { return systhread_ismainthread() && inQueue.load(std::memory_order_acquire) ? 1 : 0; }

int32_t sched_idledequeue(void) {
    inQueue.store(true, std::memory_order_release);
    advanceEventNumber();
    int32_t limit = queueThrottle.load(std::memory_order_relaxed);
    int32_t n;
    {
        QueueLock g;
        n = queuedCount < limit ? queuedCount : limit;
    }
    inQueue.store(false, std::memory_order_release);
    return n < limit ? 1 : 0;
}

// Removes the object's waiting elements; the deferred calls among them are
// freed once the queue lock is left.
void qelem_purgeowner(t_object *x) {
    if (!x) return;
    std::vector<void *> calls;
    {
        QueueLock g;
        for (t_qelem *q = head; q;) {
            t_qelem *next = q->next;
            if (q->purge_owner == x) {
                unlinkElement(q);
                if (isDeferredCall(q->owner)) calls.push_back(q->owner);
            }
            q = next;
        }
    }
    for (void *call : calls) object_free(call);
}

// The queue pass. Elements are counted at its start, so a function that
// queues new elements cannot make the pass endless.
void sched_queue_service(void) {
    if (lockout.load(std::memory_order_acquire) == 0) {
        passes.fetch_add(1, std::memory_order_relaxed);
        countServicePass();
        SchedulerServices &svc = schedulerServices();
        bool testDisabled = svc.schedulerStopTestDisabled && svc.schedulerStopTestDisabled();
        if (!suspended() && !testDisabled && tessel::platform::ctrlAndPeriodDown()) schedulerStop();

        inQueue.store(true, std::memory_order_release);
        advanceEventNumber();
        lockQueue();
        int32_t limit = queueThrottle.load(std::memory_order_relaxed);
        int32_t n = queuedCount < limit ? queuedCount : limit;
        for (int32_t i = 0; i < n && head; ++i) {
            t_qelem *q = head;
            unlinkElement(q);
            void *owner = q->owner;
            method fn = q->fn;
            unlockQueue();
            if (fn) {
                void *token = svc.beginEvent ? svc.beginEvent(EVENTCONTEXT_CLASS_QUEUE, owner) : nullptr;
                fn(owner);
                if (svc.endEvent) svc.endEvent(token);
            }
            lockQueue();
        }
        unlockQueue();
        inQueue.store(false, std::memory_order_release);
    }
    if (!queueEmpty()) pumpRaiseQueue();
}

// The redraw pass: at most once per refresh interval, up to the redraw
// throttle elements, each unset before it is called.
void sysqelem_service(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    double now = systimer_gettime();
    if (std::fabs(now - lastRedrawEnd) > kRefreshInterval) {
        countServicePass();
        int32_t limit = redrawThrottleValue.load(std::memory_order_relaxed);
        for (int32_t i = 0; i < limit; ++i) {
            SysQelem *e;
            {
                std::lock_guard<std::mutex> g(redrawLock);
                if (redrawList.empty()) break;
                e = redrawList.front();
                redrawList.pop_front();
                e->queued = 0;
            }
            if (e->fn) e->fn(e->owner, e);
        }
        lastRedrawEnd = systimer_gettime();
    }
    bool more;
    {
        std::lock_guard<std::mutex> g(redrawLock);
        more = !redrawList.empty();
    }
    if (more) pumpRaiseRedraw();
}
