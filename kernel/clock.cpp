// Clocks: header-only objects that call a function at a logical time. A
// clock is set into the list of its scheduler (the global scheduler's when
// chained) and run by that scheduler's passes.
//
// Lock order: a scheduler's poll lock (the global lock for the global
// scheduler, only ever tried by passes), then a list lock (the global list's
// before a private one's), then the queue lock; the pump's lock only after a
// list lock was left; no lock while a clock, element or deferred call runs.
// An outside audio driver drives the scheduler through the record bound to
// "__takeover" (it writes the time and calls the tick); the tests use the
// same hook to run passes at chosen logical times.
#include <cmath>
#include <mutex>

#include "kernel/posting.h"
#include "kernel/scheduler.h"
#include "kernel/scheduler_services.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/obex.h"
#include "platform/assertion.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"

using namespace tessel::kernel;

namespace {

t_class *clockClass = nullptr;
std::once_flag clockClassOnce;

void clockFree(t_clock *c) {
    clock_unset(c);
    if (c->qelem) {
        qelem_free(c->qelem);
        c->qelem = nullptr;
    }
}

t_class *theClockClass() {
    std::call_once(clockClassOnce, [] {
        t_class *k = class_new("clock", nullptr, (method)clockFree, int32_t(sizeof(_clock)), nullptr, 0, 0);
        k->header_only = 1;
        class_register(gensym("nobox"), k);
        clockClass = k;
    });
    return clockClass;
}

Scheduler *schedulerFor(t_clock *c) {
    Scheduler *s = schedulerOf(c->scheduler);
    return s ? s : globalScheduler();
}

bool validClock(t_clock *c) { return c && tessel::object::isLiveObject(c); }

void setClock(t_clock *c, double logical, double offset) {
    if (!validClock(c)) return;
    double due = logical + offset;
    bool finite = std::isfinite(logical) && std::isfinite(due);
    Scheduler *home = lockHomeList(schedulerFor(c));
    if (c->slot) clockListUnlink(c);
    // No pass time is ever at or after NaN or infinity: such a clock would
    // hold back every clock behind it.
    if (finite) clockListInsert(&home->list, c, logical, due);
    unlockList(home);
    if (!finite) {
        void *owner = c->purge_owner && tessel::object::isLiveObject(c->purge_owner) ? c->purge_owner : nullptr;
        objectError(static_cast<t_object *>(owner), "clock: time %g is not a finite number", due);
    }
}

// "Now" for a clock: the audio time on an audio thread, else the current
// time of the clock's scheduler.
double clockNow(t_clock *c) { return schedulerNow(schedulerFor(c), true); }

// The function a main-thread clock's queue element runs.
void *runFromQueue(t_clock *c) {
    if (!validClock(c) || !c->fn) return nullptr;
    if (c->purge_owner && !tessel::object::isLiveObject(c->purge_owner)) return nullptr;
    c->fn(c->owner);
    return nullptr;
}

} // namespace

namespace tessel::kernel {

void clockListInsert(ClockList *list, t_clock *c, double logical, double due) {
    // From the tail: most clocks are set later than those already waiting.
    t_clock *at = list->tail;
    while (at && at->due > due) at = at->prev;
    c->prev = at;
    c->next = at ? at->next : list->head;
    if (c->next) c->next->prev = c;
    else list->tail = c;
    if (at) at->next = c;
    else list->head = c;
    c->slot = list;
    c->logical = logical;
    c->due = due;
}

void clockListUnlink(t_clock *c) {
    ClockList *list = c->slot;
    if (!list) return;
    if (c->prev) c->prev->next = c->next;
    else list->head = c->next;
    if (c->next) c->next->prev = c->prev;
    else list->tail = c->prev;
    c->next = c->prev = nullptr;
    c->slot = nullptr;
}

void clockListClear(ClockList *list) {
    for (t_clock *c = list->head; c;) {
        t_clock *next = c->next;
        c->next = c->prev = nullptr;
        c->slot = nullptr;
        c = next;
    }
    list->head = list->tail = nullptr;
}

void runClock(void *owner, method fn, t_qelem *qelem, void *purgeOwner) {
    if (qelem) {
        qelem_set(qelem);
        return;
    }
    if (!fn) return;
    if (purgeOwner && !tessel::object::isLiveObject(purgeOwner)) return;
    SchedulerServices &svc = schedulerServices();
    void *token = svc.beginEvent ? svc.beginEvent(EVENTCONTEXT_CLASS_SCHEDULER, owner) : nullptr;
    // No list lock is held while a clock's function runs: it may set clocks.
    TESSEL_ASSERT(!globalScheduler() || !globalScheduler()->list_lock->heldByCurrentThread());
    fn(owner);
    if (svc.endEvent) svc.endEvent(token);
}

void clockAttachQueueElement(t_clock *c) {
    if (!validClock(c) || c->qelem) return;
    c->qelem = qelem_new(c, (method)runFromQueue);
    // The element goes with the clock's purge owner, as the clock does.
    if (c->qelem && c->purge_owner) {
        auto setOwner = reinterpret_cast<void (*)(t_qelem *, void *)>(gensym("qelem_setowner")->s_thing);
        if (setOwner) setOwner(c->qelem, c->purge_owner);
    }
}

void clockSetScheduleCall(t_clock *c, void *call) {
    if (validClock(c)) c->schedule_call = call;
}

bool clockIsSet(t_clock *c) {
    if (!validClock(c)) return false;
    Scheduler *home = lockHomeList(schedulerFor(c));
    bool set = c->slot != nullptr;
    unlockList(home);
    return set;
}

} // namespace tessel::kernel

t_clock *clock_new(void *owner, method fn) {
    return clock_new_withscheduler(owner, fn, scheduler_fromobject(static_cast<t_object *>(owner)));
}

t_clock *clock_new_withscheduler(void *owner, method fn, t_object *scheduler) {
    auto *c = static_cast<t_clock *>(object_alloc(theClockClass()));
    if (!c) return nullptr;
    c->owner = owner;
    c->fn = fn;
    Scheduler *s = schedulerOf(scheduler);
    c->scheduler = s ? s : globalScheduler();
    if (owner && tessel::object::isLiveObject(owner)) {
        markPurgeOwner(owner, OBEX_FLAG_OWNS_CLOCKS);
        c->purge_owner = owner;
    }
    return c;
}

void clock_delay(t_clock *c, t_atom_long ms) {
    if (!validClock(c)) return;
    double d = ms < 0 ? 0.0 : double(ms);
    setClock(c, clockNow(c) + d, 0.0);
}

void clock_fdelay(t_clock *c, double ms) {
    if (!validClock(c)) return;
    setClock(c, clockNow(c) + ms, 0.0);
}

void clock_fdelay2(t_clock *c, double delay, double offset) {
    if (!validClock(c)) return;
    setClock(c, clockNow(c) + delay, offset);
}

void clock_set(t_clock *c, t_atom_long time) { setClock(c, double(time), 0.0); }
void clock_fset(t_clock *c, double time) { setClock(c, time, 0.0); }
void clock_fset2(t_clock *c, double time, double offset) { setClock(c, time, offset); }

void clock_unset(t_clock *c) {
    if (!validClock(c)) return;
    Scheduler *home = lockHomeList(schedulerFor(c));
    if (c->slot) clockListUnlink(c);
    unlockList(home);
    if (c->qelem) qelem_unset(c->qelem);
}

double tessel_clock_gettime(void) { return schedulerNow(static_cast<Scheduler *>(static_cast<void *>(scheduler_get())), true); }

void clock_getftime(double *time) {
    if (time) *time = tessel_clock_gettime();
}

void clock_getftime_nocache(double *time) {
    if (time) *time = schedulerNow(static_cast<Scheduler *>(static_cast<void *>(scheduler_get())), false);
}
