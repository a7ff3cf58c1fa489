// The older-interface shims: outlets, inlets, objects, clocks and event
// numbers as plug-ins written against the older interface call them, each
// passed on to the current call.
//
// They keep the event counters every scheduler and queue pass advances (one
// for the main thread, one shared by the others).
#include "kernel/legacy_shims.h"
#include "kernel/systime.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "kernel/dispatch.h"
#include "kernel/posting.h"
#include "kernel/scheduler_services.h"
#include "kernel/static_symbols.h"
#include "object/class_build.h"
#include "object/liveness.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/object.h"

using tessel::kernel::postError;

namespace {

// Main-thread numbers start at 0 and the others at 100000, so the two ranges stay apart until the
// main thread has advanced 100000 times.
constexpr int32_t kOtherThreadsFirstEvent = 100000;

// The main thread's counter is only touched there; the other threads share
// one, each increment an atomic step (relaxed: it orders nothing).
std::atomic<int32_t> mainEvents{0};
std::atomic<int32_t> otherEvents{kOtherThreadsFirstEvent};

std::atomic<int16_t> versionWord{0};

// Picks by the calling thread, so evnum_get and evnum_incr on one thread work on the same counter;
// numbers read on the main thread and on another thread say nothing about each other's order.
std::atomic<int32_t> &eventCounter() { return systhread_ismainthread() ? mainEvents : otherEvents; }

t_symbol *symbolOrNull(const char *s) { return s ? gensym(s) : nullptr; }

// A 32-bit time from a double, saturating.
int32_t truncated(double t) {
    // NaN and both range ends are settled before the cast, because converting a double that does
    // not fit an int32_t is undefined. What remains loses its fraction toward zero: 12.9 gives 12,
    // -12.9 gives -12.
    if (std::isnan(t)) return 0;
    if (t >= 2147483647.0) return INT32_MAX;
    if (t <= -2147483648.0) return INT32_MIN;
    return int32_t(t);
}

// Owner and receiver are both x, and the selector is the prefix plus the digit: "in" with n = 3
// gives "in3". The method is looked up once, when the inlet is made, so x's class must already
// have it.
t_inlet *numberedInlet(void *x, int16_t n, t_symbol *type, const char *prefix) {
    // The selector has room for one digit, and '0' + 10 would give ':'.
    if (n < 1 || n > 9) {
        postError("- external object error:");
        postError("inlet %ld out of range", long(n));
        return nullptr;
    }
    char sel[4] = {prefix[0], prefix[1], char('0' + n), 0};
    // The new inlet goes to the head of the owner's list, so making 3, then 2, then 1 leaves them
    // in the order 1, 2, 3.
    return inlet_new_sym(x, x, type, gensym(sel));
}

} // namespace

namespace tessel::kernel {

void legacyShimsInit(int16_t version) {
    versionWord.store(version, std::memory_order_relaxed);
    schedulerServices().advanceEventNumber = evnum_incr;
}

void setVersionWord(int16_t version) { versionWord.store(version, std::memory_order_relaxed); }

} // namespace tessel::kernel

t_outlet *outlet_new(void *x, const char *s) { return outlet_new_sym(x, symbolOrNull(s)); }
t_outlet *bangout(void *x) { return outlet_new_sym(x, ps_bang); }
t_outlet *intout(void *x) { return outlet_new_sym(x, ps_int); }
t_outlet *floatout(void *x) { return outlet_new_sym(x, ps_float); }
t_outlet *listout(void *x) { return outlet_new_sym(x, ps_list); }

// A leading symbol becomes the message and the rest its arguments: set 1 2 goes out as "set" with
// two atoms. A leading number sends a list, or a plain int or float when it is alone.
void *outlet_atoms(t_outlet *x, int16_t argc, t_atom *argv) {
    if (argc < 1 || !argv) return nullptr;
    const t_atom &first = argv[0];
    if (argc == 1) {
        switch (first.a_type) {
        case ATOMTYPE_LONG: return outlet_int(x, first.a_w.w_long);
        case ATOMTYPE_FLOAT: return outlet_float(x, first.a_w.w_float);
        case ATOMTYPE_SYM: return outlet_anything(x, first.a_w.w_sym, 0, nullptr);
        // Other atom types send nothing; the returned pointer only carries a number derived from
        // the type.
        default: return reinterpret_cast<void *>(intptr_t(first.a_type));
        }
    }
    switch (first.a_type) {
    case ATOMTYPE_LONG:
    case ATOMTYPE_FLOAT: return outlet_list(x, ps_list, argc, argv);
    case ATOMTYPE_SYM: return outlet_anything(x, first.a_w.w_sym, int16_t(argc - 1), argv + 1);
    default: return reinterpret_cast<void *>(intptr_t(first.a_type - 1));
    }
}

// With a null name the inlet is untyped: it accepts every message and looks the method up in x at
// each delivery.
t_inlet *inlet_new(void *x, const char *s) {
    t_symbol *sym = symbolOrNull(s);
    return inlet_new_sym(x, x, sym, sym);
}

t_inlet *inlet4(void *x, void *receiver, const char *msg, const char *sel) {
    return inlet_new_sym(x, receiver, symbolOrNull(msg), symbolOrNull(sel));
}

t_inlet *intin(void *x, int16_t n) { return numberedInlet(x, n, ps_int, "in"); }
t_inlet *floatin(void *x, int16_t n) { return numberedInlet(x, n, ps_float, "ft"); }

// A handle is read as a message list whose first entry keeps the class pointer in its symbol
// field; a null handle means the pending class, and null comes back when there is none.
void *newobject(void *handle) {
    if (!handle) {
        t_class *pending = tessel::object::pendingClassForInstances();
        return pending ? object_alloc(pending) : nullptr;
    }
    return object_alloc(reinterpret_cast<t_class *>(static_cast<t_messlist *>(handle)[0].m_sym));
}

void *newinstance(t_symbol *s, int16_t argc, t_atom *argv) {
    t_object *maker = tessel::kernel::objectMaker();
    return maker && s ? typedmess(maker, s, argc, argv) : nullptr;
}

void clock_xunset(t_clock *c) { clock_unset(c); }
void clock_xset(t_clock *c, int32_t time) { clock_fset2(c, double(time), 0.0); }
// A negative delay counts as zero.
void clock_xdelay(t_clock *c, int32_t delay) { clock_fdelay2(c, delay < 0 ? 0.0 : double(delay), 0.0); }
int32_t gettime(void) { return truncated(tessel_clock_gettime()); }
int32_t getschedtime(void) { return truncated(tessel_clock_gettime()); }
// The external time: a value nothing in this runtime sets.
int32_t getexttime(void) { return truncated(tessel::kernel::externalTimeMs()); }

double gettime_forobject(t_object *x) {
    double t = 0.0;
    scheduler_gettime(scheduler_fromobject(x), &t);
    return t;
}

int32_t clock_getextfmt(void) { return 0; }

int32_t evnum_get(void) { return eventCounter().load(std::memory_order_relaxed); }

void evnum_incr(void) {
    // Whatever was bound to the empty symbol lasts at most until the next advance, on whichever
    // thread that happens.
    ps_emptysymbol->s_thing = nullptr;
    eventCounter().fetch_add(1, std::memory_order_relaxed);
}

int16_t tesselversion(void) { return versionWord.load(std::memory_order_relaxed); }

int32_t lockout_set(int32_t) { return 0; }
