// Scheduled calls and scheduled queues. An element is complete before its
// clock is set, so calls may be scheduled from any thread; a queue is
// drained on the scheduler's thread only.
#include "tessel/kernel/schedule.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "kernel/posting.h"
#include "kernel/scheduler.h"
#include "kernel/scheduler_services.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/obex.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

using namespace tessel::kernel;

namespace {

// Runs functions later on a scheduler, either as single calls or as queues of values. The public
// call functions turn their time into a delay and meet in scheduleCall, which fills an element,
// copies the arguments and sets a clock; runCall then calls or defers the function and frees the
// element. A queue keeps its values in a ring, and each push sets the queue's clock so that drain
// hands them to the owner's function. Both check that a non-null owner is still a live object
// before calling.
struct ScheduleCall {
    t_object ob;
    t_obex *obex; // holds "#S", the owner's scheduler
    void *owner;
    t_symbol *selector;
    method fn;
    int16_t argc;
    t_atom *argv;
    t_clock *clock;
    bool viaDefer;
};

struct ScheduleQueue {
    t_object ob;
    void *owner;
    void *values; // a ring of the scheduler services
    t_clock *clock;
    method fn; // fn(owner, value)
};

// Bounds one pass, so a function that pushes new values while it is being called cannot keep the
// loop going without end.
constexpr int kDrainLimit = 32;
constexpr int32_t kQueueCapacity = 32;

// The ring functions are hooks that may be unset. Without newRing the result is null, and
// schedule_queue_new then fails.
void *newValueRing() {
    auto make = schedulerServices().newRing;
    return make ? make(kQueueCapacity, int32_t(sizeof(t_atom_long))) : nullptr;
}

// False stands for an empty ring as well as for a missing hook.
bool popValue(void *ring, t_atom_long *v) {
    auto pop = schedulerServices().ringPop;
    return pop && pop(ring, v) == 0;
}

bool pushValue(void *ring, const t_atom_long *v) {
    auto push = schedulerServices().ringPush;
    return push && push(ring, v) == 0;
}

void freeValueRing(void *ring) {
    auto release = schedulerServices().freeRing;
    if (ring && release) release(ring);
}

t_class *callClass = nullptr;
t_class *queueClass = nullptr;
std::once_flag scheduleClassesOnce;

// Also cleans up elements that scheduleCall gave up on halfway, so arguments or clock may be
// absent.
void callFree(ScheduleCall *e) {
    if (e->argv) sysmem_freeptr(e->argv);
    e->argv = nullptr;
    if (e->clock) freeobject(reinterpret_cast<t_object *>(e->clock));
    e->clock = nullptr;
}

// Up to 32 values, in the order they were pushed; an owner that is no
// longer a live object gets none of them.
void drain(ScheduleQueue *q) {
    if (!q->values) return;
    // Checked once for the whole pass. A null owner does not count as gone: the function is then
    // called with null.
    bool ownerGone = q->owner && !tessel::object::isLiveObject(q->owner);
    using Fn = void *(*)(void *, t_atom_long);
    for (int i = 0; i < kDrainLimit; ++i) {
        t_atom_long v;
        if (!popValue(q->values, &v)) break;
        // The value has left the ring by now, so without a function or a live owner it is
        // discarded.
        if (q->fn && !ownerGone) reinterpret_cast<Fn>(q->fn)(q->owner, v);
    }
}

// The clock goes first so that it cannot start another pass, and the ring last because drain still
// reads it.
void queueFree(ScheduleQueue *q) {
    if (q->clock) freeobject(reinterpret_cast<t_object *>(q->clock));
    q->clock = nullptr;
    drain(q); // what is still pending is handed over once more
    freeValueRing(q->values);
    q->values = nullptr;
}

void initClasses() {
    callClass = class_new("schedule_element", nullptr, (method)callFree, int32_t(sizeof(ScheduleCall)), nullptr, 0, 0);
    class_obexoffset_set(callClass, int32_t(offsetof(ScheduleCall, obex)));
    class_register(gensym("nobox"), callClass);
    queueClass = class_new("schedule_queue", nullptr, (method)queueFree, int32_t(sizeof(ScheduleQueue)), nullptr, 0, 0);
    class_register(gensym("nobox"), queueClass);
}

// The element's clock function: a call whose owner is gone is freed
// without being called.
void *runCall(ScheduleCall *e) {
    void *owner = e->owner;
    if (!owner || tessel::object::isLiveObject(owner)) {
        if (e->viaDefer) {
            defer(owner, e->fn, e->selector, e->argc, e->argv);
        } else if (e->fn) {
            using Fn = void *(*)(void *, t_symbol *, int16_t, t_atom *);
            reinterpret_cast<Fn>(e->fn)(owner, e->selector, e->argc, e->argv);
        }
    }
    // Runs callFree, which releases the arguments and the clock too, so nothing in e may be used
    // afterwards.
    freeobject(&e->ob);
    return nullptr;
}

t_max_err scheduleCall(void *owner, method fn, double delay, t_symbol *s, int16_t argc, t_atom *argv, bool viaDefer) {
    std::call_once(scheduleClassesOnce, initClasses);
    // Such a call could never fall due: refused, rather than accepted and
    // kept unrun (and allocated) for ever.
    if (!std::isfinite(delay)) {
        // A dead owner must not be handed on as the object that reports the error.
        bool liveOwner = owner && tessel::object::isLiveObject(owner);
        objectError(liveOwner ? static_cast<t_object *>(owner) : nullptr, "schedule: time %g is not a finite number",
                    delay);
        return KERNEL_ERR_GENERIC;
    }
    // A delay of -5 becomes 0, so the call is due at once.
    if (delay < 0) delay = 0;
    auto *e = static_cast<ScheduleCall *>(object_alloc(callClass));
    if (!e) return -1;
    // A null or dead owner gets the global scheduler. The call is accepted in both cases, but for
    // a dead owner runCall frees it without calling the function.
    bool liveOwner = owner && tessel::object::isLiveObject(owner);
    t_object *scheduler = scheduler_fromobject(liveOwner ? static_cast<t_object *>(owner) : nullptr);
    // Stored before the clock is made, so that scheduler_fromobject finds the owner's scheduler
    // when asked about the element. The scheduler is only borrowed, hence the data flag.
    object_obex_storeflags(e, gensym("#S"), scheduler, COLLFLAG_DATA);
    e->owner = owner;
    e->selector = s;
    e->fn = fn;
    e->viaDefer = viaDefer;
    if (argc > 0 && argv) {
        e->argv = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(argc)));
        if (!e->argv) {
            freeobject(&e->ob);
            return -1;
        }
        std::memcpy(e->argv, argv, sizeof(t_atom) * size_t(argc));
        // Set only after the copy, so a non-zero count comes with a filled array.
        e->argc = argc;
    }
    if (liveOwner) markPurgeOwner(owner, OBEX_FLAG_OWNS_CLOCKS);
    e->clock = clock_new(e, (method)runCall);
    if (!e->clock) {
        freeobject(&e->ob);
        return -1;
    }
    // The clock goes with the call's owner, not with the element.
    e->clock->purge_owner = liveOwner ? owner : nullptr;
    // No clock is to be purged in the element's own name, so its flag is cleared.
    if (t_obex_record *r = object_obex_getreginfo(e)) r->flags &= ~uint32_t(OBEX_FLAG_OWNS_CLOCKS);
    // Lets a purge of the owner's clocks find this element and free it, as a call unlinked from
    // the list would never run to free itself.
    clockSetScheduleCall(e->clock, e);
    // Must stay last: once the clock is set, another thread may run the call and free e.
    clock_fdelay2(e->clock, delay, 0);
    return 0;
}

// At time 1000, a target of 1250 gives 250 and a target of 900 gives 0. A NaN passes through and
// is refused by scheduleCall.
double delayUntil(double time) {
    double d = time - tessel_clock_gettime();
    return d < 0 ? 0 : d;
}

} // namespace

t_max_err schedule(void *owner, method fn, int32_t time, t_symbol *s, int16_t argc, t_atom *argv) {
    return scheduleCall(owner, fn, delayUntil(double(time)), s, argc, argv, false);
}

t_max_err schedulef(void *owner, method fn, double time, t_symbol *s, int16_t argc, t_atom *argv) {
    return scheduleCall(owner, fn, delayUntil(time), s, argc, argv, false);
}

t_max_err schedule_delay(void *owner, method fn, int32_t delay, t_symbol *s, int16_t argc, t_atom *argv) {
    return scheduleCall(owner, fn, double(delay), s, argc, argv, false);
}

t_max_err schedule_fdelay(void *owner, method fn, double delay, t_symbol *s, int16_t argc, t_atom *argv) {
    return scheduleCall(owner, fn, delay, s, argc, argv, false);
}

// Takes a delay, not an absolute time as schedule does. The wait happens on the scheduler, and the
// function goes to defer when the clock falls due.
t_max_err schedule_defer(void *owner, method fn, int32_t delay, t_symbol *s, int16_t argc, t_atom *argv) {
    return scheduleCall(owner, fn, double(delay), s, argc, argv, true);
}

t_max_err schedule_fdefer(void *owner, method fn, double delay, t_symbol *s, int16_t argc, t_atom *argv) {
    return scheduleCall(owner, fn, delay, s, argc, argv, true);
}

t_object *schedule_queue_new(void *owner, method fn) {
    std::call_once(scheduleClassesOnce, initClasses);
    auto *q = static_cast<ScheduleQueue *>(object_alloc(queueClass));
    if (!q) return nullptr;
    q->owner = owner;
    q->fn = fn;
    q->values = newValueRing();
    Scheduler *g = globalScheduler();
    // The queue's clock goes on the global scheduler, whichever scheduler the owner uses.
    q->clock = clock_new_withscheduler(q, (method)drain, g ? &g->ob : nullptr);
    // freeobject runs queueFree, which copes with a missing ring or clock.
    if (!q->values || !q->clock) {
        freeobject(&q->ob);
        return nullptr;
    }
    return &q->ob;
}

t_max_err schedule_queue(t_object *queue, t_atom_long value) {
    // The order matters: the queue must be known to be live before its class is read. A null
    // queueClass means that no queue can exist yet.
    if (!queueClass || !queue || !tessel::object::isLiveObject(queue) || tessel::object::classOf(queue) != queueClass)
        return -1;
    auto *q = reinterpret_cast<ScheduleQueue *>(queue);
    // When the push fails the value is not queued, and the clock is left alone.
    if (!pushValue(q->values, &value)) return -1;
    // Set after the push; the other way round, the pass could find the ring empty and leave the
    // value waiting for a later push.
    clock_fdelay2(q->clock, 0, 0);
    return 0;
}
