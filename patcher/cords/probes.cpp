// Probes, watchpoints and animation of patch cords. A probe asks the
// object that really produces a cord's value (looking through subpatcher
// inlets) by messages named after the outlet's type ("signal_probevalue").
// A watchpoint is a monitor object of the watchpoint layer, made by class
// name, owned by the cord and re-made after each connection. Animations
// move a loose end and wiggle a completed one; the cord animator morphs
// every cord when the curved-cords preference changes.
#include "patcher/cords/probes.h"

#include <cstdio>

#include "kernel/inlet.h"
#include "kernel/outlet.h"
#include "object/liveness.h"
#include "patcher/cords/cord_geometry.h"
#include "patcher/patcher_internal.h"
#include "patcher/upper_services.h"
#include "tessel/app/preferences.h"
#include "tessel/graphics/desktop.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcher/probes.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/accessors.h"
#include "object/method_cast.h"

using tessel::object::isLiveObject;

namespace tessel::patcher {

namespace {

// --- source candidates ---

struct Candidate {
    t_object *object;
    t_symbol *type;
    t_atom_long index; // among its owner's outlets
};

// Counts through the owner's outlets until outlet_nth answers null, so the third outlet gives 2
// and an outlet its owner does not list gives -1. The outlet's owner must not be null.
t_atom_long outletIndex(t_outlet *o) {
    for (t_atom_long i = 0;; ++i) {
        t_outlet *n = outlet_nth(o->owner, i);
        if (!n) return -1;
        if (n == o) return i;
    }
}

// The k-th ordinary outlet feeding a relaying outlet's inlet, followed
// through further relays by their first one.
t_outlet *feeding(t_outlet *o, int k, int depth) {
    using namespace tessel::kernel;
    // The depth limit ends a chain of relays that leads back to itself, which would otherwise
    // recurse without end.
    if (!o || depth > 64) return nullptr;
    if (!(o->flags & kOutletForwarding)) return k == 0 ? o : nullptr;
    t_inlet *in = o->forwardSource;
    if (!in || !isInlet(in)) return nullptr;
    int seen = 0;
    for (InletLink *l = in->connected; l; l = l->next) {
        // Links from anything but an object of class "outlet" are passed over without using up a
        // number: with links monitor, A, B, k 0 is A and k 1 is B.
        if (!isOutlet(l->outlet) || object_classname(l->outlet) != gensym("outlet")) continue;
        if (seen++ == k) return feeding(l->outlet, 0, depth + 1);
    }
    return nullptr;
}

// Callers raise k from 0 until this answers false, so false means the end of the sources and not
// an error. A plain outlet has one candidate, the object of the cord's source box; for a relaying
// one the candidates are the owners of the outlets that feeding returns.
bool candidate(t_cord *c, int k, Candidate *out) {
    t_outlet *o = c->outlet;
    if (!o) return false;
    if (!(o->flags & tessel::kernel::kOutletForwarding)) {
        if (k > 0 || !c->box1) return false;
        *out = {jbox_get_object(c->box1), o->type, outletIndex(o)};
        return true;
    }
    t_outlet *src = feeding(o, k, 0);
    if (!src || !src->owner) return false;
    *out = {src->owner, src->type, outletIndex(src)};
    return true;
}

// The first candidate answering the type-named message; its method. The
// lookup answers the kernel's "false" method for a name an object lacks:
// that one counts as absent, so the next candidate is asked.
method probeMethod(t_cord *c, const char *suffix, Candidate *found) {
    const method absent = reinterpret_cast<method>(method_false);
    Candidate cand{};
    for (int k = 0; candidate(c, k, &cand); ++k) {
        if (!cand.type) continue;
        char name[256];
        // Type "signal" with suffix "startprobe" asks for "signal_startprobe"; a name past 255
        // characters is cut.
        std::snprintf(name, sizeof name, "%s_%s", cand.type->s_name, suffix);
        if (method m = object_getmethod(cand.object, gensym(name)); m && m != absent) {
            *found = cand;
            return m;
        }
    }
    return nullptr;
}

void *startprobeMethod(t_cord *c, int32_t *result) {
    // Set even when no source answers, so a later endprobe still looks for one. The outcome goes
    // out through *result, 0 or -1; the return value is null either way.
    c->probing = 1;
    Candidate cand{};
    method m = probeMethod(c, "startprobe", &cand);
    if (m) m(cand.object);
    if (result) *result = m ? 0 : -1;
    return nullptr;
}

void *endprobeMethod(t_cord *c) {
    if (!c->probing) return nullptr;
    Candidate cand{};
    if (method m = probeMethod(c, "endprobe", &cand)) m(cand.object);
    c->probing = 0;
    return nullptr;
}

using ValueFn = void *(*)(t_object *, t_atom_long, t_atom_long, t_atom_long *, t_atom_long *, t_atom **);

void *getprobevalueMethod(t_cord *c, void *, t_atom_long *count, t_atom **atoms) {
    if (!count || !atoms) return nullptr;
    Candidate cand{};
    method m = probeMethod(c, "probevalue", &cand);
    // Starts as a failure, so a source that leaves the status untouched yields no value. On
    // failure *count becomes 0 and *atoms is not cleared, so the count has to be read first.
    t_atom_long status = -1;
    if (m) reinterpret_cast<ValueFn>(m)(cand.object, -1, cand.index, &status, count, atoms);
    if (!m || status != 0) *count = 0;
    return nullptr;
}

// The null check matters: with no painter registered for "signal", paintRecordFor answers null and
// a cord without a paint record would compare equal to it.
bool paintsAsSignal(t_cord *c) { return c->paintrecord && c->paintrecord == paintRecordFor(gensym("signal")); }

// A nonzero value steps the counter and sets *show; a zero value sets it just while the counter is
// 0. Otherwise *show is left alone, so the caller has to set it beforehand. From 0, one nonzero
// value gives 1 and following zeros write nothing; at 31 the next nonzero value wraps to 0, and
// zeros write 1 again.
void *showprobeMethod(t_cord *c, double value, char *show) {
    if (!paintsAsSignal(c) || !show) return nullptr;
    if (value != 0) {
        c->probecounter = uint8_t(c->probecounter + 1 >= 32 ? 0 : c->probecounter + 1);
        *show = 1;
    } else if (c->probecounter == 0) {
        *show = 1;
    }
    return nullptr;
}

void *exitprobeMethod(t_cord *c, char *show) {
    if (!paintsAsSignal(c) || !show) return nullptr;
    c->probecounter = 0;
    *show = 1;
    return nullptr;
}

// --- watchpoints ---

t_object *endObject(t_object *box) { return box ? jbox_get_object(box) : nullptr; }

void *addwiretapMethod(t_cord *c, t_atom_long id, t_atom_long flags) {
    // Stored before anything can fail: a cord not yet connected keeps the request,
    // reattachWatchpoint repeats it after the connection, and a save writes it.
    c->watchid = int32_t(id);
    c->watchflags = int32_t(flags);
    if (c->wiretap) {
        object_attr_setlong(c->wiretap, gensym("flags"), flags);
        jpatcher_notifyviews(c->patcher, &c->ob, gensym("linechanged"));
        return nullptr;
    }
    if (!c->outlet || !c->box1 || !c->box2) return nullptr;
    // The watchpoint layer's class, found by name; without it the cord
    // keeps the id and flags only.
    auto *tap = static_cast<t_object *>(object_new(gensym("nobox"), gensym("wiretap"), c->outlet, endObject(c->box1),
                                                   endObject(c->box2), c->inlet, c->patcher, &c->ob,
                                                   reinterpret_cast<void *>(id), reinterpret_cast<void *>(flags)));
    if (!tap) return nullptr;
    c->wiretap = tap;
    c->watchid = int32_t(object_attr_getlong(tap, gensym("id")));
    // Attaching brings the monitor's attribute changes to notifyMethod; dropWiretap undoes it.
    object_attach_byptr_register(&c->ob, tap, gensym("nobox"));
    jpatcher_notifyviews(c->patcher, &c->ob, gensym("addwiretap"));
    return nullptr;
}

void dropWiretap(t_cord *c) {
    t_object *tap = c->wiretap;
    // Cleared first, so that a notification sent during the teardown fails notifyMethod's sender
    // test. watchid and watchflags stay, so the watchpoint can be made again.
    c->wiretap = nullptr;
    if (!tap || !isLiveObject(tap)) return;
    object_detach_byptr(&c->ob, tap);
    // Must precede object_free, because the flags to unhook with are read from the monitor itself.
    if (c->outlet) outlet_removemonitor(c->outlet, tap, gensym("monitor"), int32_t(object_attr_getlong(tap, gensym("flags"))));
    object_free(tap);
}

void *removewiretapMethod(t_cord *c) {
    c->watchflags = 0;
    c->watchid = 0;
    dropWiretap(c);
    jpatcher_notifyviews(c->patcher, &c->ob, gensym("removewiretap"));
    return nullptr;
}

void *disablewiretapMethod(t_cord *c) {
    if (c->wiretap) {
        // The monitor and its id stay, with no flags set, and addwiretap can switch it on again
        // through the same object. With watchflags 0, reattachWatchpoint does nothing.
        object_attr_setlong(c->wiretap, gensym("flags"), 0);
        c->watchflags = 0;
    }
    jpatcher_notifyviews(c->patcher, &c->ob, gensym("linechanged"));
    return nullptr;
}

void *notifyMethod(t_cord *c, t_symbol *, t_symbol *msg, t_object *sender, t_object *data) {
    // c->wiretap may be null, so a null sender is turned away before the two are compared. data is
    // the changed attribute, asked for its name below.
    if (msg != gensym("attr_modified") || !data || !sender || sender != c->wiretap) return nullptr;
    if (object_method(data, gensym("getname")) == gensym("lastmessage"))
        jpatcher_notifyviews(c->patcher, &c->ob, gensym("watchpoint_gotmessage"));
    return nullptr;
}

void *pulsateMethod(t_cord *c, t_atom_long on) {
    c->pulsate = on != 0;
    jpatcher_notifyviews(c->patcher, &c->ob, gensym("pulsate"));
    return nullptr;
}

// --- the animations of one cord ---

void freeAnimation(t_cord *c) {
    sysmem_freeptr(c->animation);
    c->animation = nullptr;
}

void *animateMethod(t_cord *c, CordAnimation *record, double progress, int32_t done) {
    // A step for an animation that was cancelled or replaced carries another record than the
    // cord's and is dropped before the record is touched.
    if (!record || record != c->animation) return nullptr;
    record->progress = progress;
    if (done) {
        const bool retract = record->retract;
        freeAnimation(c);
        if (retract) {
            // The record is already gone, so releaseCordAids finds no animation to stop. c is
            // invalid after this call, hence the return before the redraw.
            object_free(&c->ob);
            return nullptr;
        }
    }
    jpatchline_invalidate(&c->ob);
    return nullptr;
}

// --- the cord animator behind "patchline_curved" ---

struct CordAnimator {
    t_object ob;
    t_clock *clock;
    t_qelem *redraw;
    double start, duration, progress;
};

t_class *animatorClass = nullptr;
CordAnimator *theAnimator = nullptr;
t_atom_long curvedFlag = 0;

void redrawEveryCord(t_object *patcher, void *) {
    if (t_jpatcher *p = asPatcher(patcher))
        for (t_object *l : linesOf(p)) jpatchline_invalidate(l);
}

void *animatorRedraw(CordAnimator *) {
    patcher_eachdo(reinterpret_cast<t_patcher_eachfn>(redrawEveryCord), nullptr);
    return nullptr;
}

// With duration 1000, a tick at 250 ms sets progress 0.25 and asks for another in 33 ms; one at
// 1000 ms or later sets start 0 and progress 1, the idle state cordAnimatorRunning tests, and asks
// for none. The redraw is queued in both cases, so that the last one draws the cords in their
// final shape.
void *animatorTick(CordAnimator *a) {
    const double elapsed = systimer_gettime() - a->start;
    if (a->duration > elapsed) {
        a->progress = elapsed / a->duration;
        clock_fdelay(a->clock, 33);
    } else {
        a->start = 0;
        a->progress = 1;
    }
    qelem_set(a->redraw);
    return nullptr;
}

CordAnimator *cordAnimator() {
    if (theAnimator) return theAnimator;
    if (!animatorClass) {
        t_class *k = class_new("jpatchlineanimator", nullptr, nullptr, int32_t(sizeof(CordAnimator)), nullptr, 0);
        if (!k) return nullptr;
        class_register(gensym("nobox"), k);
        animatorClass = k;
    }
    auto *a = static_cast<CordAnimator *>(object_alloc(animatorClass));
    if (!a) return nullptr;
    // Its own scheduler, chained to the global one so that it runs.
    t_object *s = scheduler_new();
    if (s) object_attr_setlong(s, gensym("chaintoglobal"), 1);
    a->clock = s ? clock_new_withscheduler(a, M(animatorTick), s) : clock_new(a, M(animatorTick));
    a->redraw = qelem_new(a, M(animatorRedraw));
    a->progress = 1;
    theAnimator = a;
    return a;
}

t_max_err curvedGet(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    if (!*ac || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) {
            *ac = 0;
            return KERNEL_ERR_OUT_OF_MEM;
        }
    }
    *ac = 1;
    atom_setlong(*av, curvedFlag);
    return KERNEL_ERR_NONE;
}

// Switches the setting at once and then animates toward it: 1000 ms when turned on, 500 when
// turned off, 2500 while modifier bit 2 is held.
t_max_err curvedSet(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    const t_atom_long v = ac > 0 && av ? atom_getlong(av) : 0;
    const double duration = (jkeyboard_getcurrentmodifiers() & 2) ? 2500 : v ? 1000 : 500;
    CordAnimator *a = cordAnimator();
    curvedFlag = v != 0;
    setCurvedCords(curvedFlag != 0);
    t_eventcontext *ec = eventcontext_get();
    if (!a || (ec && ec->kind == EVENTCONTEXT_CLASS_STARTUP)) return KERNEL_ERR_NONE;
    a->start = systimer_gettime();
    a->duration = duration;
    a->progress = 0;
    clock_fdelay(a->clock, 0);
    return KERNEL_ERR_NONE;
}

} // namespace

bool cordAnimatorRunning(double *progress) {
    if (!theAnimator || theAnimator->start == 0 || theAnimator->progress >= 1) return false;
    if (progress) *progress = theAnimator->progress;
    return true;
}

// Makes a new monitor when the cord holds none; with c->wiretap still set, addwiretapMethod would
// just refresh its flags, so the old monitor has to be dropped before a new one can be made.
void reattachWatchpoint(t_cord *c) {
    if (c && c->watchflags) addwiretapMethod(c, c->watchid, c->watchflags);
}

void releaseCordAids(t_cord *c) {
    if (!c) return;
    // Has to run while the cord still holds its outlet and patcher: endprobe finds its source
    // through the outlet, the animator is found through the patcher, and the monitor is removed
    // from the outlet.
    if (c->probing) endprobeMethod(c);
    jpatchline_stopanimation(&c->ob);
    dropWiretap(c);
}

void addCordProbeMessages(t_class *k) {
    constexpr int kCant = ATOMTYPE_CANT;
    class_addmethod(k, M(startprobeMethod), "startprobe", kCant, 0);
    class_addmethod(k, M(endprobeMethod), "endprobe", kCant, 0);
    class_addmethod(k, M(getprobevalueMethod), "getprobevalue", kCant, 0);
    class_addmethod(k, M(showprobeMethod), "showprobe", kCant, 0);
    class_addmethod(k, M(exitprobeMethod), "exitprobe", kCant, 0);
    class_addmethod(k, M(addwiretapMethod), "addwiretap", kCant, 0);
    class_addmethod(k, M(removewiretapMethod), "removewiretap", kCant, 0);
    class_addmethod(k, M(disablewiretapMethod), "disablewiretap", kCant, 0);
    class_addmethod(k, M(notifyMethod), "notify", kCant, 0);
    class_addmethod(k, M(pulsateMethod), "pulsate", ATOMTYPE_LONG, 0);
    class_addmethod(k, M(animateMethod), "animate", kCant, 0);
    preferences_define("patchline_curved", "long", "Curved Patch Cords", "onoff", "Patching", 0, M(curvedGet),
                       M(curvedSet), 0);
}

} // namespace tessel::patcher

using namespace tessel::patcher;

t_atom_long jpatchline_carriestype(t_object *l, t_symbol *type) {
    t_cord *c = asCord(l);
    if (!c || !type) return 0;
    if (!c->outlet) {
        auto *in = static_cast<t_inlet *>(c->inlet);
        return in && tessel::kernel::isInlet(in) && in->type == type;
    }
    Candidate cand{};
    for (int k = 0; candidate(c, k, &cand); ++k)
        if (cand.type == type) return 1;
    return 0;
}

namespace tessel::patcher {

CordAnimation *startCordAnimation(t_object *l, double duration) {
    t_cord *c = asCord(l);
    if (!c || !c->patcher) return nullptr;
    const UpperServices &upper = upperServices();
    t_object *animator = upper.animator ? upper.animator(c->patcher) : nullptr;
    if (!animator) return nullptr;
    if (c->animation) {
        // Cancelled before its record is freed, or the animator would go on with a freed pointer.
        if (upper.cancelAnimation) upper.cancelAnimation(animator, l);
        freeAnimation(c);
    }
    auto *record = reinterpret_cast<CordAnimation *>(sysmem_newptrclear(sizeof(CordAnimation)));
    if (!record) return nullptr;
    // Stored before the start, as animateMethod accepts no record but the cord's own.
    c->animation = record;
    if (upper.animate) upper.animate(animator, l, record, duration);
    return record;
}

} // namespace tessel::patcher

void jpatchline_startanimation(t_object *l, double duration) { startCordAnimation(l, duration); }

void jpatchline_stopanimation(t_object *l) {
    t_cord *c = asCord(l);
    if (!c || !c->animation) return;
    const UpperServices &upper = upperServices();
    if (t_object *animator = c->patcher && upper.animator ? upper.animator(c->patcher) : nullptr)
        if (upper.cancelAnimation) upper.cancelAnimation(animator, l);
    freeAnimation(c);
}

void jpatchline_retract(t_object *l, double duration) {
    t_cord *c = asCord(l);
    if (!c) return;
    CordAnimation *record = startCordAnimation(l, duration);
    if (!record) return;
    double x = 0, y = 0;
    t_atom last;
    if (c->box1) {
        // The loose end is the destination here. Its place is read before removesegment, which
        // takes the last segment away and so would move it.
        jpatchline_endpoint(l, &x, &y);
        atom_setlong(&last, -1);
        object_method_typed(l, gensym("removesegment"), 1, &last, nullptr);
        record->endmoved = 1;
    } else {
        jpatchline_startpoint(l, &x, &y);
        atom_setlong(&last, 0);
        object_method_typed(l, gensym("removesegment"), 1, &last, nullptr);
        record->startmoved = 1;
    }
    record->oldx = x;
    record->oldy = y;
    // The whole duration goes to the moving end and none to the wiggle; retract then makes the
    // final step free the cord.
    record->split = 1.0;
    record->retract = 1;
}
