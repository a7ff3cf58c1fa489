// setclock: a named time base. Its time moves with the numbers it is sent
// (passed through, added, interpolated between, or at a multiple of real
// time) or follows an outside time; clocks set on it wait in its chain,
// ordered by due time on its timeline, and fire when its time reaches them.
// The class is declared through the older interface when the first object
// is made by name. A second object of a name forwards to the first and
// takes the name over when the first goes.
//
// Clients wait in a kernel ClockList: a client's list pointer names the chain
// and its due time is on the setclock's timeline, so clock_unset and a new
// clock_fdelay take it off the chain under the same list lock as any other
// clock. The object maker's "setclock" entry and the name-table entry are
// entered by setclock_initclass (public; a second call does nothing). A
// followed setclock that is freed is followed no more (asked of the live-
// object registry). In "ext" and "smpte" modes a jump of the outside time of
// more than 500 ms shifts every pending client by the jump, so each keeps its
// distance (setting the due times to the jump size would fire them all at
// once or never). The outside and SMPTE times are two doubles of the kernel
// (kernel/systime.h), 0 for the whole run, since no source of either exists
// here.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "builtins/time/setclock_record.h"
#include "kernel/dispatch.h"
#include "kernel/systime.h"
#include "object/liveness.h"
#include "tessel/files/nametable.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/legacy_class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::builtins::time;
using tessel::kernel::Scheduler;
using tessel::object::isLiveObject;

namespace {

constexpr double kDefaultInterval = 5.0;
constexpr double kMinInterval = 0.001;
constexpr double kMaxInterval = 50000.0;
// Fractions of a millisecond in the interpolation accumulator.
constexpr double kInterpScale = 1024.0;
// An outside time that jumps by more than this moves the pending clients.
constexpr double kJumpMs = 500.0;

t_messlist *setclockHandle = nullptr;
t_class *setclockClass = nullptr;
t_setclock *allSetclocks = nullptr;

t_setclock *asSetclock(void *p) {
    auto *o = static_cast<t_object *>(p);
    if (!o || !setclockClass || !isLiveObject(o) || object_class(o) != setclockClass) return nullptr;
    return reinterpret_cast<t_setclock *>(o);
}

// The kernel's clock-list lock for a client clock: the one clock_unset
// takes, so a chain and the scheduler lists change under the same lock.
class SetclockClientLock {
  public:
    explicit SetclockClientLock(t_clock *c) {
        Scheduler *s = tessel::kernel::schedulerOf(c->scheduler);
        home_ = tessel::kernel::lockHomeList(s ? s : tessel::kernel::globalScheduler());
    }
    ~SetclockClientLock() { tessel::kernel::unlockList(home_); }
    SetclockClientLock(const SetclockClientLock &) = delete;
    SetclockClientLock &operator=(const SetclockClientLock &) = delete;

  private:
    Scheduler *home_;
};

bool liveClientClock(t_clock *c) { return c && isLiveObject(c); }

bool tickingMode(int32_t mode) {
    return mode == kSetclockExt || mode == kSetclockInterp || mode == kSetclockMul || mode == kSetclockSmpte;
}

int32_t setclockModeOf(t_symbol *s) {
    if (!s || s == gensym("") || s == gensym("pass")) return kSetclockPass;
    if (s == gensym("add")) return kSetclockAdd;
    if (s == gensym("ext")) return kSetclockExt;
    if (s == gensym("interp")) return kSetclockInterp;
    if (s == gensym("mul")) return kSetclockMul;
    if (s == gensym("smpte")) return kSetclockSmpte;
    error("setclock: no mode %s", s->s_name);
    return kSetclockNone;
}

double setclockSchedulerTime() { return tessel_clock_gettime(); }

// The tick again `delay` ahead, on the followed setclock or the scheduler.
void armTick(t_setclock *x, double delay) {
    if (!x->clock) return;
    if (x->following) setclock_fdelay(x->following, x->clock, delay);
    else clock_fdelay(x->clock, delay);
}

// The chain's first client when it is due at or before t, taken off.
t_clock *takeDueClient(t_setclock *x, double t) {
    t_clock *head = x->chain.head;
    if (!head) return nullptr;
    SetclockClientLock lock(head);
    head = x->chain.head; // as it is under the lock
    if (!head || head->due > t) return nullptr;
    tessel::kernel::clockListUnlink(head);
    return head;
}

void fireDueClients(t_setclock *x, double t) {
    while (t_clock *c = takeDueClient(x, t)) {
        x->time = c->due;
        tessel::kernel::runClock(c->owner, c->fn, c->qelem, c->purge_owner);
    }
    x->time = t;
}

// Every client's due time moves by the jump, so each keeps its distance.
void shiftSetclockClients(t_setclock *x, double d) {
    for (t_clock *c = x->chain.head; c;) {
        SetclockClientLock lock(c);
        t_clock *next = c->next;
        c->due += d;
        c->logical += d;
        c = next;
    }
}

void advanceSetclock(t_setclock *x) {
    double now = setclock_fgettime(x);
    switch (x->mode) {
    case kSetclockPass: x->time = now; break;
    case kSetclockExt:
    case kSetclockSmpte: {
        double d = now - x->time;
        if (d < -kJumpMs || d > kJumpMs) shiftSetclockClients(x, d);
        x->time = now;
        break;
    }
    case kSetclockInterp: {
        x->accumulator += x->increment;
        double t = x->accumulator / kInterpScale;
        double ceiling = x->lastdelta + x->base - 1;
        x->time = t < ceiling ? t : ceiling;
        break;
    }
    case kSetclockMul:
        x->lastupdate = now;
        x->time += x->increment;
        break;
    default: break;
    }
}

void setclockTick(t_setclock *x) {
    advanceSetclock(x);
    fireDueClients(x, x->time);
    if (tickingMode(x->mode)) armTick(x, x->interval);
}

void activateSetclock(t_setclock *x) {
    x->primary = nullptr;
    if (!x->clock)
        x->clock = clock_new_withscheduler(x, reinterpret_cast<method>(setclockTick), scheduler_fromobject(&x->ob));
    x->name->s_thing = &x->ob;
    x->mode = setclockModeOf(x->modesym);
    switch (x->mode) {
    case kSetclockMul:
        x->time = x->lastupdate = setclockSchedulerTime();
        if (x->factor == 0) x->factor = 1.0;
        x->accumulator = 0;
        x->increment = x->interval / x->factor;
        armTick(x, 0);
        break;
    case kSetclockExt:
    case kSetclockSmpte:
        x->time = x->lastupdate = 0;
        armTick(x, 0);
        break;
    default: break;
    }
}

// Numbers, "set" and "reset" are the name's holder's.
t_setclock *nameHolder(t_setclock *x) {
    for (int hops = 0; x->primary && hops < 64; ++hops) {
        t_setclock *p = asSetclock(x->primary);
        if (!p) break;
        x = p;
    }
    return x;
}

void *setclockFloat(t_setclock *x, double v) {
    x = nameHolder(x);
    switch (x->mode) {
    case kSetclockPass:
        x->time = v;
        advanceSetclock(x);
        fireDueClients(x, x->time);
        break;
    case kSetclockAdd:
        x->time += v;
        advanceSetclock(x);
        fireDueClients(x, x->time);
        break;
    case kSetclockInterp: {
        fireDueClients(x, x->lastdelta + x->base - 1);
        x->time = x->lastdelta + x->base;
        x->lastdelta = v;
        double n = setclockSchedulerTime();
        double stretch = n - x->lastupdate;
        x->increment = v * x->interval * kInterpScale / (stretch > 0 ? stretch : 1);
        x->lastupdate = n;
        x->accumulator = x->time * kInterpScale;
        x->base = x->time;
        armTick(x, 0);
        break;
    }
    case kSetclockMul:
        if (v != 0) {
            x->factor = v;
            x->accumulator = 0;
            x->increment = x->interval / v;
        }
        armTick(x, 0);
        break;
    default: break;
    }
    return nullptr;
}

void *setclockInt(t_setclock *x, t_atom_long n) { return setclockFloat(x, double(int32_t(n))); }

void *setclockInterval(t_setclock *x, double v) {
    x = nameHolder(x);
    x->interval = v < kMinInterval ? kMinInterval : v > kMaxInterval ? kMaxInterval : v;
    if (x->mode == kSetclockMul) {
        if (x->factor == 0) x->factor = 1.0;
        x->accumulator = 0;
        x->increment = x->interval / x->factor;
    }
    return nullptr;
}

void *setclockSet(t_setclock *x, double v) {
    x = nameHolder(x);
    if (x->mode == kSetclockPass || x->mode == kSetclockAdd) x->time = v;
    else x->time += v;
    advanceSetclock(x);
    fireDueClients(x, x->time);
    if (tickingMode(x->mode)) armTick(x, x->interval);
    return nullptr;
}

void *setclockBang(t_setclock *x) {
    t_setclock *source = x->primary ? nameHolder(x) : x;
    if (source->mode != kSetclockNone && x->out) outlet_float(x->out, source->time);
    return nullptr;
}

void *setclockFollow(t_setclock *x, t_symbol *s) {
    if (x->mode == kSetclockNone) return nullptr;
    t_setclock *followed = nullptr;
    if (s && s != gensym("")) {
        followed = asSetclock(s->s_thing);
        if (!followed) {
            object_error(&x->ob, "%s not a setclock", s->s_name);
            return nullptr;
        }
    }
    x->following = followed;
    if (tickingMode(x->mode) && x->clock) {
        clock_unset(x->clock);
        armTick(x, 0);
    }
    return nullptr;
}

void *setclockReset(t_setclock *x, double v) {
    x = nameHolder(x);
    if (x->mode != kSetclockInterp) return nullptr;
    x->time = x->base = x->accumulator = x->lastupdate = v;
    return nullptr;
}

void setclockDump(t_setclock *x) {
    if (!x) {
        post("system clock");
        return;
    }
    object_post(&x->ob, "setclock %s at %.4f:", x->name->s_name, x->time);
    long index = 0;
    for (t_clock *c = x->chain.head; c; c = c->next, ++index) {
        t_symbol *owner = c->owner && isLiveObject(c->owner) ? object_classname(c->owner) : gensym("");
        object_post(&x->ob, " %ld time %.4f fun %lx owner %s", index, c->due,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(c->fn)), owner->s_name);
    }
}

void setclockAssist(t_setclock *, void *, int32_t direction, int32_t index, char *text) {
    if (!text) return;
    const char *s = "";
    if (direction == 1 && index == 0) s = " Time Values or Adjustments";
    else if (direction == 1 && index == 1) s = " Time Update Interval";
    else if (direction == 2 && index == 0) s = " Current Time of Clock (bang Message)";
    std::snprintf(text, 512, "%s", s);
}

void unlistSetclock(t_setclock *x) {
    for (t_setclock **at = &allSetclocks; *at; at = &(*at)->next) {
        if (*at == x) {
            *at = x->next;
            break;
        }
    }
    x->next = nullptr;
    x->listed = 0;
}

void setclockFree(t_setclock *x) {
    // The clients count as unset: they will not fire.
    if (x->chain.head) {
        SetclockClientLock lock(x->chain.head);
        tessel::kernel::clockListClear(&x->chain);
    }
    if (x->clock) freeobject(reinterpret_cast<t_object *>(x->clock));
    x->clock = nullptr;
    for (t_setclock *s = allSetclocks; s; s = s->next)
        if (s->following == x) s->following = nullptr;
    if (x->listed) {
        t_setclock *heir = nullptr;
        for (t_setclock *s = allSetclocks; s; s = s->next) {
            if (s == x || s->primary != x) continue;
            if (!heir) heir = s;
            else s->primary = heir;
        }
        if (heir) activateSetclock(heir);
        else if (!x->primary && x->name->s_thing == &x->ob) x->name->s_thing = nullptr;
        unlistSetclock(x);
    }
}

void buildSetclockClass() {
    static t_messlist constructor{};
    t_symbol *name = gensym("setclock");
    constructor.m_sym = name;
    class_build_begin(&constructor, name, 0, nullptr);
    class_build_setup(name, reinterpret_cast<method>(setclockFree), int32_t(sizeof(t_setclock)), 0);
    auto add = [](method f, const char *sel, int type) { class_build_addmess(f, gensym(sel), type, 0); };
    add(reinterpret_cast<method>(setclockInt), "int", ATOMTYPE_LONG);
    add(reinterpret_cast<method>(setclockFloat), "float", ATOMTYPE_FLOAT);
    add(reinterpret_cast<method>(setclockInterval), "ft1", ATOMTYPE_FLOAT);
    add(reinterpret_cast<method>(setclockSet), "set", ATOMTYPE_FLOAT);
    class_build_addmess(reinterpret_cast<method>(setclockBang), gensym("bang"), 0);
    add(reinterpret_cast<method>(setclockFollow), "clock", ATOMTYPE_DEFSYM);
    add(reinterpret_cast<method>(setclockReset), "reset", ATOMTYPE_DEFFLOAT);
    add(reinterpret_cast<method>(setclock_delay), "delay", ATOMTYPE_CANT);
    add(reinterpret_cast<method>(setclock_fdelay), "fdelay", ATOMTYPE_CANT);
    add(reinterpret_cast<method>(setclock_unset), "unset", ATOMTYPE_CANT);
    add(reinterpret_cast<method>(setclockDump), "dblclick", ATOMTYPE_CANT);
    add(reinterpret_cast<method>(setclockAssist), "assist", ATOMTYPE_CANT);
    class_build_end(&setclockHandle);
    if (setclockHandle) setclockClass = reinterpret_cast<t_class *>(setclockHandle[0].m_sym);
}

t_object *boxUnderConstruction() {
    auto *box = static_cast<t_object *>(gensym("#B")->s_thing);
    return box && isLiveObject(box) ? box : nullptr;
}

void *setclockNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_SYM || !argv[0].a_w.w_sym) {
        object_error(boxUnderConstruction(), "setclock: bad arguments");
        return nullptr;
    }
    if (!setclockClass) buildSetclockClass();
    if (!setclockClass) return nullptr;
    auto *x = static_cast<t_setclock *>(object_alloc(setclockClass));
    if (!x) return nullptr;
    x->name = argv[0].a_w.w_sym;
    x->modesym = argc > 1 && argv[1].a_type == ATOMTYPE_SYM ? argv[1].a_w.w_sym : gensym("");
    x->factor = argc > 2 ? atom_getfloat(argv + 2) : 1.0;
    if (x->factor == 0) x->factor = 1.0;
    x->interval = kDefaultInterval;
    inlet_new_sym(x, x, gensym("float"), gensym("ft1"));
    x->out = outlet_new_sym(x, nullptr);

    void *bound = x->name->s_thing;
    if (t_setclock *first = asSetclock(bound)) {
        x->primary = first;
    } else if (bound && isLiveObject(bound)) {
        object_error(&x->ob, "%s in use", x->name->s_name);
        return x;
    } else {
        activateSetclock(x);
    }
    x->next = allSetclocks;
    allSetclocks = x;
    x->listed = 1;
    return x;
}

} // namespace

namespace tessel::builtins::time {

t_setclock *setclockBoundTo(t_symbol *name) { return name ? asSetclock(name->s_thing) : nullptr; }

bool setclockHolds(t_setclock *s, t_clock *c) {
    if (!s || !liveClientClock(c)) return false;
    SetclockClientLock lock(c);
    return c->slot == &s->chain;
}

bool clockDueTime(t_clock *c, double *due) {
    if (!liveClientClock(c)) return false;
    SetclockClientLock lock(c);
    if (!c->slot) return false;
    if (due) *due = c->due;
    return true;
}

double setclockTimeField(t_setclock *s) { return s ? s->time : 0; }

} // namespace tessel::builtins::time

void setclock_initclass(void) {
    t_class *maker = tessel::kernel::objectMakerClass();
    if (!maker || class_messlist_lookup(maker, gensym("setclock"))) return;
    class_addmethod(maker, reinterpret_cast<method>(setclockNew), "setclock", ATOMTYPE_GIMME, 0);
    tessel::kernel::objectMakerMessagesChanged();
    nametab_add(gensym("setclock"), gensym("setclock"), gensym(""));
}

void setclock_fdelay(t_setclock *s, t_clock *c, double ms) {
    s = asSetclock(s);
    if (!s) {
        clock_fdelay(c, ms);
        return;
    }
    if (!liveClientClock(c) || !std::isfinite(ms)) return;
    SetclockClientLock lock(c);
    if (c->slot) tessel::kernel::clockListUnlink(c);
    double due = s->time + ms;
    tessel::kernel::clockListInsert(&s->chain, c, due, due);
}

void setclock_delay(t_setclock *s, t_clock *c, t_atom_long ms) { setclock_fdelay(s, c, double(ms)); }

void setclock_unset(t_setclock *, t_clock *c) { clock_unset(c); }

double setclock_fgettime(t_setclock *s) {
    s = asSetclock(s);
    if (!s) return setclockSchedulerTime();
    switch (s->mode) {
    case kSetclockPass:
    case kSetclockAdd:
    case kSetclockMul: return s->time;
    case kSetclockExt: return tessel::kernel::externalTimeMs();
    case kSetclockSmpte: return tessel::kernel::smpteTimeMs();
    default: return setclockSchedulerTime();
    }
}

void setclock_getftime(t_setclock *s, double *time) {
    double t = setclock_fgettime(s);
    if (time) *time = t;
}

int32_t setclock_gettime(t_setclock *s) {
    double t = setclock_fgettime(s);
    if (std::isnan(t)) return 0;
    if (t >= double(INT32_MAX)) return INT32_MAX;
    if (t <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(t);
}
