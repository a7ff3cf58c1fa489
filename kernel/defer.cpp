// Deferred calls: a method call with copied atoms, run once on the main
// thread by a queue element (or, for defer_sys_low, by a sysqelem on the
// redraw list). A call tied to its owner is removed when the owner is freed;
// every call checks that its owner is still a live object before it calls.
#include <cstring>
#include <mutex>

#include "kernel/qelem.h"
#include "kernel/scheduler.h"
#include "kernel/scheduler_services.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/obex.h"
#include "object/object_services.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::kernel;

namespace {

// The two leading fields stand in for the object header, so a call can be cast to t_object and
// freed with freeobject. A call owns its atom copy and its element: freeing the call frees both.
struct DeferCall {
    t_messlist *o_messlist;
    uint64_t o_magic;
    void *owner;
    t_symbol *selector;
    method fn; // fn(owner, selector, argc, argv)
    int16_t argc;
    t_atom *argv;
    void *element; // the t_qelem, or the sysqelem object
    bool onRedrawList;
};

t_class *deferClass = nullptr;
t_symbol *idlePriority = nullptr;

// Also runs on half-built calls from the failure paths, so it relies on object_alloc zeroing the
// fields makeCall leaves unset.
void deferFree(DeferCall *d) {
    if (d->argv) sysmem_freeptr(d->argv);
    d->argv = nullptr;
    void *e = d->element;
    // Cleared before the element is freed, so a nested pass through here finds nothing to free
    // twice.
    d->element = nullptr;
    if (!e) return;
    if (d->onRedrawList) object_free(e);
    else qelem_free(static_cast<t_qelem *>(e));
}

// Frees the call whether or not its function ran; a dead owner only skips the function. A null
// owner counts as no owner and is passed on as null.
void runCall(DeferCall *d) {
    if (d->fn && (!d->owner || tessel::object::isLiveObject(d->owner))) {
        SchedulerServices &svc = schedulerServices();
        if (svc.replaceEventObject) svc.replaceEventObject(d, d->owner);
        using Fn = void *(*)(void *, t_symbol *, int16_t, t_atom *);
        reinterpret_cast<Fn>(d->fn)(d->owner, d->selector, d->argc, d->argv);
    }
    freeobject(reinterpret_cast<t_object *>(d));
}

void *runFromQueue(DeferCall *d) {
    // runCall also frees the element whose callback this is, so d must not be touched afterwards.
    if (isDeferredCall(d)) runCall(d);
    return nullptr;
}

void *runFromRedrawList(DeferCall *d, void *) {
    if (isDeferredCall(d)) runCall(d);
    return nullptr;
}

DeferCall *makeCall(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv) {
    auto *d = static_cast<DeferCall *>(object_alloc(deferClass));
    if (!d) return nullptr;
    d->owner = owner;
    d->selector = s;
    d->fn = fn;
    // A negative count must stop here: -1 cast to uint64_t would ask for a huge block. Without
    // atoms, argc stays 0 and argv null.
    if (argc > 0 && argv) {
        d->argv = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(argc)));
        if (!d->argv) {
            freeobject(reinterpret_cast<t_object *>(d));
            return nullptr;
        }
        std::memcpy(d->argv, argv, sizeof(t_atom) * size_t(argc));
        d->argc = argc;
    }
    return d;
}

// Queues a call at the tail or the head of the main queue, tied to its
// owner unless its selector is "idlepriority".
DeferCall *queueCall(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv, bool front) {
    DeferCall *d = makeCall(owner, fn, s, argc, argv);
    if (!d) return nullptr;
    t_qelem *q = qelem_new(d, (method)runFromQueue);
    if (!q) {
        freeobject(reinterpret_cast<t_object *>(d));
        return nullptr;
    }
    // Set before queuing, because from another thread the main thread may run and free the call at
    // once, and deferFree needs the element by then.
    d->element = q;
    // Symbols are unique per name, so comparing pointers is enough. An idlepriority call outlives
    // its owner in the queue, and runCall then drops it.
    if (s != idlePriority) {
        q->purge_owner = owner;
        markPurgeOwner(owner, OBEX_FLAG_DEFERRED_CALLS);
    }
    if (front) qelem_front(q);
    else qelem_set(q);
    return d;
}

void deferToMainThread(t_object *x, void (*fn)(t_object *, t_symbol *), t_symbol *s) {
    // Queues even when already on the main thread, where defer would call at once.
    defer_low(x, (method)fn, s, 0, nullptr);
}

} // namespace

namespace tessel::kernel {

void deferInit() {
    idlePriority = gensym("idlepriority");
    t_class *k = class_new("defer_element", nullptr, (method)deferFree, int32_t(sizeof(DeferCall)), nullptr, 0, 0);
    k->header_only = 1;
    class_register(gensym("nobox"), k);
    deferClass = k;
    // Published last, once the class that makeCall allocates from exists.
    tessel::object::objectServices().deferToMainThread = deferToMainThread;
}

bool isDeferredCall(const void *p) {
    // Liveness is tested before classOf reads the object, since p may already be freed.
    return deferClass && p && tessel::object::isLiveObject(p) &&
           tessel::object::classOf(static_cast<const t_object *>(p)) == deferClass;
}

} // namespace tessel::kernel

// On the main thread the function gets the caller's own atoms, its result is dropped and null
// comes back, so null does not mean failure.
void *defer(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv) {
    if (systhread_ismainthread()) {
        if (fn) {
            using Fn = void *(*)(void *, t_symbol *, int16_t, t_atom *);
            reinterpret_cast<Fn>(fn)(owner, s, argc, argv);
        }
        return nullptr;
    }
    return defer_low(owner, fn, s, argc, argv);
}

void *defer_medium(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv) {
    return defer(owner, fn, s, argc, argv);
}

void *defer_low(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv) {
    return queueCall(owner, fn, s, argc, argv, false);
}

void *defer_front(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv) {
    return queueCall(owner, fn, s, argc, argv, true);
}

void *defer_sys_low(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv) {
    // Checked first so that no call is built when there is no class to carry it.
    if (!class_findbyname(gensym("nobox"), gensym("sysqelem"))) return nullptr;
    DeferCall *d = makeCall(owner, fn, s, argc, argv);
    if (!d) return nullptr;
    void *e = object_new(gensym("nobox"), gensym("sysqelem"), d, (method)runFromRedrawList);
    if (!e) {
        freeobject(reinterpret_cast<t_object *>(d));
        return nullptr;
    }
    d->element = e;
    // Must be set before "set" is sent: deferFree would otherwise hand the sysqelem object to
    // qelem_free. No purge owner is recorded here, so only runCall's liveness test guards against
    // a freed owner.
    d->onRedrawList = true;
    object_method(e, gensym("set"));
    return d;
}
