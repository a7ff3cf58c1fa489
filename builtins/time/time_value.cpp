// Time values (class "time") and the interface of their owner (class
// "itm_interface"): making, setting, scheduling, quantizing and stopping a
// value, limited calls, phase, following the transport's tempo and time
// signature, and the move of a fixed-unit clock to a named setclock.
//
// Values live in their owner's interface (obex "time", freed with the owner's
// obex, dropping its transport reference); the owner frees its values in its
// own free function. Fixed units run on a kernel clock of the owner's
// scheduler, or on the setclock bound to the value's clock name; tempo-
// relative units on a transport clock. time_setvalue copies the selector and
// atoms to the heap when they do not fit 64 atoms, rather than cutting the
// list. Whether the owner is still there is asked of the live-object
// registry.
#include <algorithm>
#include <cmath>
#include <vector>

#include "builtins/time/setclock_record.h"
#include "builtins/time/time_value_record.h"
#include "builtins/time/transport_record.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using namespace tessel::builtins::time;
using tessel::object::isLiveObject;

namespace {

constexpr int32_t kTimeObexDataFlags = 2; // COLLFLAG_DATA: not an owned object
// A selector and the atoms after it fit here without a heap copy.
constexpr t_atom_long kInlineAtoms = 64;

// Both class pointers stay null until timeValueInitClasses runs, so code that allocates from them
// calls ensureTimingClasses first.
t_class *timeClass = nullptr;
t_class *interfaceClass = nullptr;

t_symbol *timeKey() { return gensym("time"); }

using Callback = void *(*)(void *, t_atom_long);

// The callback is stored as a plain method, so every tick function has to accept this signature:
// the target first, then the defer flag.
void callTimeCallback(t_time *t) {
    if (t->callback) reinterpret_cast<Callback>(t->callback)(t->target, t->defer);
}

// This flag, not the unit symbol, decides which clock a value uses; setValueFromAtoms keeps it in
// step with the unit after each successful parse.
bool isFixedValue(const t_time *t) { return (t->flags & TIME_OPT_ISFIXED) != 0; }
bool valueInSamples(const t_time *t) { return t->unit == gensym("samples"); }

// For "samples" the milliseconds follow the sample count at the current rate.
double fixedValueMs(t_time *t) {
    // Worked out again on each read, so a change of sample rate is picked up: 44100 samples are
    // 1000 ms at 44100 Hz but 918.75 ms at 48000 Hz.
    if (valueInSamples(t)) t->ms = itm_sampstoms(time_getitm(t), t->samples);
    return t->ms;
}

double valueSchedulerTime(t_object *o) {
    double now = 0;
    scheduler_gettime(scheduler_fromobject(o), &now);
    return now;
}

// Sets the fixed-unit clock that far ahead on the value's setclock, or on
// its scheduler when none is bound to the clock name.
void setFixedClock(t_time *t, double ms) {
    // The clocks exist only when the value was made with TIME_OPT_SCHEDULE.
    if (!t->clock) return;
    // The binding is looked up by name at each arming, so a setclock bound to the name later is
    // used from the next call on.
    if (t_setclock *s = setclockBoundTo(t->clockname)) setclock_fdelay(s, t->clock, ms);
    else clock_fdelay(t->clock, ms);
}

// A missing quantum counts as zero, which time_calcquantize takes as "do not quantize" and so
// never divides by it.
double quantumTicks(t_time *q) { return q ? q->ticks : 0; }

void interfaceFree(TimeInterface *iface) {
    // The values belong to their owner, which frees them itself.
    delete iface->table;
    // Cleared because timeFree tests the table before it erases from it.
    iface->table = nullptr;
    if (iface->transport) itm_dereference(iface->transport);
    iface->transport = nullptr;
}

void timeFree(t_time *t) {
    // The interface goes with its owner, so once the owner is gone only the value's own clocks are
    // left to release.
    if (isLiveObject(t->owner)) {
        t_object *found = nullptr;
        object_obex_lookup(t->owner, timeKey(), &found);
        auto *iface = reinterpret_cast<TimeInterface *>(found);
        // Entries are matched by value pointer, not by name: time_new may have put a newer value
        // under the same name, and that entry must survive.
        if (iface && isLiveObject(iface) && iface->table)
            std::erase_if(*iface->table, [t](const auto &e) { return e.second == t; });
        if (t->listening && iface && iface->transport) object_detach_byptr(t, iface->transport);
    }
    // An armed clock must not outlive the value, since deferred clocks carry the value itself as
    // their argument.
    if (t->clock) freeobject(reinterpret_cast<t_object *>(t->clock));
    if (t->tclock) freeobject(reinterpret_cast<t_object *>(t->tclock));
    t->clock = nullptr;
    t->tclock = nullptr;
}

// The attribute receives milliseconds whatever the unit is; a tempo-relative value is converted at
// the tempo of the moment.
void updateTimeListener(t_time *t) {
    if (t->listenattr && isLiveObject(t->owner)) object_attr_setfloat(t->owner, t->listenattr, time_getms(t));
}

void scheduleAfterSet(t_time *t) {
    // The owner is asked with the value's name; a zero answer leaves the new value stored but not
    // armed.
    if (t->flags & TIME_OPT_ASKSCHEDULE) {
        if (!object_method(t->owner, gensym("canschedule"), t->name)) return;
    }
    time_schedule(t, nullptr);
}

// Whether the triple lies before the position (by bars, then beats, then units).
bool tripleBefore(const t_itm_bbu &v, int32_t bars, int32_t beats, double units) {
    // The first differing field decides. Against the position 2.2.240, the triple 2.3.0 is not
    // before it, because beat 3 is already later and the units are not looked at.
    if (v.bars != bars) return v.bars < bars;
    if (v.beats != beats) return v.beats < beats;
    return double(v.units) < units;
}

// Messages arrive once time_listen has attached the value to its transport. A tempo change alters
// only the milliseconds of a tempo-relative value, while a new signature can alter its ticks.
t_max_err timeNotify(t_time *t, t_symbol *, t_symbol *msg, void *, void *data) {
    if (msg == gensym("attr_modified")) {
        auto *attr = static_cast<t_object *>(data);
        if (attr && isLiveObject(attr) && object_method(attr, gensym("getname")) == gensym("tempo"))
            updateTimeListener(t);
    } else if (msg == gensym("timesigchanged")) {
        timeValueSignatureChanged(&t->ob);
    }
    return KERNEL_ERR_NONE;
}

} // namespace

namespace tessel::builtins::time {

void timeValueInitClasses() {
    if (timeClass) return;
    timeClass = class_new("time", nullptr, reinterpret_cast<method>(timeFree), int32_t(sizeof(t_time)), nullptr, 0);
    class_addmethod(timeClass, reinterpret_cast<method>(timeNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), timeClass);
    interfaceClass = class_new("itm_interface", nullptr, reinterpret_cast<method>(interfaceFree),
                               int32_t(sizeof(TimeInterface)), nullptr, 0);
    class_register(gensym("nobox"), interfaceClass);
}

// An interface that already exists is returned with the transport it has; the transport name
// counts only when a new one is made.
TimeInterface *interfaceOf(t_object *owner, bool create, t_symbol *transportName) {
    if (!owner || !isLiveObject(owner)) return nullptr;
    t_object *found = nullptr;
    object_obex_lookup(owner, timeKey(), &found);
    // The class is compared too, so that another object stored under the same key is not read as
    // an interface.
    if (found && isLiveObject(found) && object_class(found) == interfaceClass)
        return reinterpret_cast<TimeInterface *>(found);
    if (!create) return nullptr;
    ensureTimingClasses();
    auto *iface = static_cast<TimeInterface *>(object_alloc(interfaceClass));
    if (!iface) return nullptr;
    iface->table = new std::vector<std::pair<t_symbol *, t_time *>>;
    iface->transport = itm_getfromarg(owner, transportName ? transportName : gensym(""));
    // Taken before the store below, so that interfaceFree gives back exactly one reference, also
    // when the store fails.
    itm_reference(iface->transport);
    // Flags of 0 hand the interface to the owner's obex, unlike the scheduler entry in time_new,
    // which is stored as plain data.
    if (object_obex_storeflags(owner, timeKey(), iface, 0) != KERNEL_ERR_NONE) {
        object_free(iface); // the owner could not take it
        return nullptr;
    }
    return iface;
}

// Parsing goes into locals, so a list that itm_parse refuses leaves the value unchanged. Unit and
// triple start from the current ones, and what the parser does not write stays as it was.
void setValueFromAtoms(t_time *t, t_atom_long argc, t_atom *argv) {
    double ticks = 0, ms = 0;
    t_symbol *unit = t->unit;
    int32_t hasTriple = 0;
    t_itm_bbu triple = t->triple;
    if (itm_parse(time_getitm(t), argc, argv, t->flags, &ticks, &ms, &unit, &triple, &hasTriple) != KERNEL_ERR_NONE)
        return;
    t->ticks = ticks;
    t->ms = ms;
    t->unit = unit;
    t->triple = triple;
    if (itm_isunitfixed(unit)) {
        t->flags |= TIME_OPT_ISFIXED;
        // From here on the sample count is the reference, and fixedValueMs derives the
        // milliseconds from it.
        if (valueInSamples(t)) t->samples = itm_mstosamps(time_getitm(t), ms);
    } else {
        t->flags &= ~TIME_OPT_ISFIXED;
    }
    if (hasTriple) t->flags |= TIME_OPT_HASBBU;
    else t->flags &= ~TIME_OPT_HASBBU;
    // Comes after the flags are updated, because time_schedule picks the clock by
    // TIME_OPT_ISFIXED.
    if (t->flags & TIME_OPT_PERMANENT) scheduleAfterSet(t);
    updateTimeListener(t);
}

// Only values given as bars.beats.units depend on the signature. A length of one bar goes from
// 1440 to 1920 ticks when 3/4 becomes 4/4 at 480 ticks per quarter.
void timeValueSignatureChanged(t_object *timeobj) {
    if (!timeobj || object_class(timeobj) != timeClass) return;
    auto *t = reinterpret_cast<t_time *>(timeobj);
    if (!(t->flags & TIME_OPT_HASBBU)) return;
    t_itm *x = time_getitm(t);
    if (!x) return;
    bool position = (t->flags & TIME_OPT_POSITION) != 0;
    if (position) {
        int32_t bars = 0, beats = 0;
        double units = 0;
        itm_tickstobarbeatunits(x, itm_getticks(x), &bars, &beats, &units, 1);
        // A position already passed keeps its ticks: with the transport at bar 5, one in bar 3
        // stays and one in bar 7 is computed again.
        if (tripleBefore(t->triple, bars, beats, units)) return;
    }
    // The last argument tells a position on the timeline from a length.
    itm_barbeatunitstoticks(x, t->triple.bars, t->triple.beats, t->triple.units, &t->ticks, position ? 1 : 0);
    t->ms = itm_tickstoms(x, t->ticks);
    if (isFixedValue(t)) updateTimeListener(t);
    else if (t->flags & TIME_OPT_PERMANENT) scheduleAfterSet(t);
}

} // namespace tessel::builtins::time

// Needs a live owner and a name. A second value under the same name takes over the table entry;
// the earlier one is not freed here and is no longer found by time_getnamed.
t_time *time_new(t_object *owner, t_symbol *attrname, method tick, int32_t flags) {
    ensureTimingClasses();
    TimeInterface *iface = interfaceOf(owner, true, nullptr);
    if (!iface || !attrname) return nullptr;
    auto *t = static_cast<t_time *>(object_alloc(timeClass));
    if (!t) return nullptr;
    auto &table = *iface->table;
    auto it = std::find_if(table.begin(), table.end(), [attrname](const auto &e) { return e.first == attrname; });
    if (it != table.end()) it->second = t;
    else table.emplace_back(attrname, t);
    t_object *scheduler = nullptr;
    // Gives the value its owner's scheduler, which scheduler_fromobject(&t->ob) then finds. This
    // has to precede the making of the clocks, and the data flag keeps the scheduler from being
    // freed with the value.
    if (object_obex_lookup(owner, gensym("#S"), &scheduler) == KERNEL_ERR_NONE && scheduler)
        object_obex_storeflags(t, gensym("#S"), scheduler, kTimeObexDataFlags);
    t->owner = t->target = owner;
    t->callback = tick;
    t->unit = gensym((flags & TIME_OPT_TICKUNITS) ? "ticks" : "ms");
    t->flags = flags;
    t->name = attrname;
    t->eventlist = t->clockname = gensym("");
    if (flags & TIME_OPT_SCHEDULE) {
        // With TIME_OPT_DEFER both clocks call time_tick with the value, which does the
        // bookkeeping for limited calls and then reaches the target. Without it they call tick
        // directly with the owner.
        bool deferred = (flags & TIME_OPT_DEFER) != 0;
        t_object *clockOwner = deferred ? &t->ob : owner;
        method fn = deferred ? reinterpret_cast<method>(time_tick) : tick;
        t->clock = clock_new_withscheduler(clockOwner, fn, scheduler_fromobject(clockOwner));
        t->tclock = itmclock_new(clockOwner, &t->ob, fn, nullptr, flags & TIME_OPT_PERMANENT);
    }
    return t;
}

// Only the argument used by callTimeCallback changes; the interface, transport and attributes
// still go through the owner.
t_time *time_new_custom(t_object *owner, t_symbol *attrname, method tick, int32_t flags, t_object *target) {
    t_time *t = time_new(owner, attrname, tick, flags);
    if (t) t->target = target;
    return t;
}

// Looks up without creating anything. Names are compared as pointers, which works because gensym
// returns one symbol per string.
t_time *time_getnamed(t_object *owner, t_symbol *attrname) {
    TimeInterface *iface = interfaceOf(owner, false, nullptr);
    if (!iface || !attrname) return nullptr;
    for (const auto &e : *iface->table)
        if (e.first == attrname) return e.second;
    return nullptr;
}

void time_setvalue(t_time *t, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (!t) return;
    // Checked before the count is used as a size or the atoms are read.
    if (argc < 0 || (argc > 0 && !argv)) return;
    // A null or "list" selector carries no data. Any other is part of the value: "4n" alone
    // arrives as a selector with no atoms and is parsed as a list of one.
    if (!s || s == gensym("list")) {
        setValueFromAtoms(t, argc, argv);
        return;
    }
    // The selector goes first; a long list is copied to the heap rather
    // than cut, so the unit at its end is still read.
    t_atom inline_[kInlineAtoms];
    std::vector<t_atom> heap;
    t_atom *copy = inline_;
    // The selector takes one place, so 63 atoms still fit inline and 64 go to the heap.
    if (argc + 1 > kInlineAtoms) {
        heap.resize(size_t(argc) + 1);
        copy = heap.data();
    }
    atom_setsym(copy, s);
    for (t_atom_long i = 0; i < argc; ++i) copy[i + 1] = argv[i];
    setValueFromAtoms(t, argc + 1, copy);
}

// The value keeps no transport pointer of its own but asks the interface each time. The result is
// null once the owner is gone, so callers have to check it.
t_itm *time_getitm(t_time *t) {
    if (!t) return nullptr;
    TimeInterface *iface = interfaceOf(t->owner, false, nullptr);
    return iface ? iface->transport : nullptr;
}

double time_getticks(t_time *t) { return t ? t->ticks : 0; }

double time_getms(t_time *t) {
    if (!t) return 0;
    if (isFixedValue(t)) return fixedValueMs(t);
    t_itm *x = time_getitm(t);
    double tempo = x ? itm_gettempo(x) : kDefaultTempo;
    // At tempo 120 a quarter note gives 60000 / 120 = 500 ms. The result is not stored in t->ms,
    // which can therefore be older than the current tempo.
    return 60000.0 / tempo * (t->ticks / kMsTicksPerQuarter);
}

// Returns the flag bit itself, so test for non-zero rather than for 1.
t_atom_long time_isfixedunit(t_time *t) { return t ? (t->flags & TIME_OPT_ISFIXED) : 0; }

// Quantizing and the choice of transport matter only to tempo-relative values. The unit is read at
// the moment of the call, so a later change of unit needs another call.
void time_enable_attributes(t_time *t) {
    if (!t || !isLiveObject(t->owner)) return;
    int32_t disabled = isFixedValue(t) ? 1 : 0;
    object_attr_setdisabled(t->owner, gensym("quantize"), disabled);
    object_attr_setdisabled(t->owner, gensym("transport"), disabled);
}

// Each output pointer may be null. With a fixed unit or no transport only the phase is written,
// and slope and ticks keep what the caller put there.
void time_getphase(t_time *t, double *phase, double *slope, double *ticks) {
    if (!t) return;
    if (isFixedValue(t)) {
        if (phase) *phase = 0;
        return;
    }
    t_itm *x = time_getitm(t);
    if (!x) {
        if (phase) *phase = 0;
        return;
    }
    double n = itm_getticks(x);
    if (ticks) *ticks = n;
    double b = t->ticks;
    // At tick 1200 a value of 480 ticks gives 240 / 480 = 0.5; a zero value gives phase 0 instead
    // of a division by zero.
    if (phase) *phase = b != 0 ? std::fmod(n, b) / b : 0;
    if (!slope) return;
    *slope = 0;
    if (itm_getstate(x) && b != 0) {
        double tempo = itm_gettempo(x);
        double sr = double(truncate32(itm_getsr(x)));
        // With 480 ticks per quarter at tempo 120 there are 0.96 ticks per ms, so 480 ticks last
        // 500 ms. At 48000 Hz the slope is then 1/24000 per sample.
        double msPerValue = b / (resolution() * tempo / 60000.0);
        *slope = 1.0 / (sr * (msPerValue / 1000.0));
    }
}

// The quantum q applies only to tempo-relative values and may be null.
void time_schedule(t_time *t, t_time *q) {
    if (!t) return;
    if (isFixedValue(t)) {
        setFixedClock(t, fixedValueMs(t));
        return;
    }
    t_itm *x = time_getitm(t);
    if (!x || !t->tclock) return;
    // A permanent position is armed at its absolute tick; everything else is armed at a distance
    // from now.
    if ((t->flags & TIME_OPT_PERMANENT) && (t->flags & TIME_OPT_POSITION)) {
        itmclock_set(t->tclock, x, nullptr, t->ticks);
        return;
    }
    double delta = t->ticks;
    int32_t quantum = 0;
    if (q) {
        delta = time_calcquantize(t, x, q);
        quantum = truncate32(q->ticks);
    }
    itmclock_delay(t->tclock, x, nullptr, delta, quantum);
}

void time_now(t_time *t, t_time *q) {
    if (!t) return;
    if (isFixedValue(t)) {
        setFixedClock(t, 0);
        return;
    }
    t_itm *x = time_getitm(t);
    if (!x || !t->tclock) return;
    if ((t->flags & TIME_OPT_PERMANENT) && (t->flags & TIME_OPT_POSITION)) {
        itmclock_set(t->tclock, x, nullptr, 0);
        return;
    }
    double delta = 0;
    int32_t quantum = 0;
    if (q) {
        // The distance to the next multiple of the quantum.
        double saved = t->ticks;
        // time_calcquantize reads the length from the value, so it is set to zero for this call
        // and must be restored before anything else uses it. At tick 1000 with a quantum of 480
        // the result is 440, which leads to tick 1440.
        t->ticks = 0;
        delta = time_calcquantize(t, x, q);
        t->ticks = saved;
        quantum = truncate32(q->ticks);
    }
    itmclock_delay(t->tclock, x, nullptr, delta, quantum);
}

void time_schedule_limit(t_time *t, t_time *q) {
    // While one call is waiting, further calls are dropped rather than queued.
    if (!t || t->pending) return;
    if (isFixedValue(t)) {
        double n = valueSchedulerTime(&t->ob);
        if (n >= t->nextallowed) {
            // With a value of 100 ms, a call at 1000 runs at once and sets the limit to 1100. One
            // at 1040 is put off by 60 ms.
            t->nextallowed = n + fixedValueMs(t);
            callTimeCallback(t);
            t->pending = 0;
        } else if (t->clock) {
            clock_fdelay(t->clock, t->nextallowed - n);
            t->pending = 1;
        }
        return;
    }
    t_itm *x = time_getitm(t);
    if (!x) return;
    double a = t->ticks;
    double n = itm_getticks(x);
    if (q) a = time_calcquantize(t, x, q);
    // Kept so that time_tick can work out the next step with the same quantum; q therefore has to
    // stay alive while a call is pending.
    t->limitquantum = q;
    // The timeline went back: calls are allowed from there on.
    if (n < t->nextallowed - a) t->nextallowed = n;
    if (n >= t->nextallowed) {
        callTimeCallback(t);
        t->pending = 0;
        t->nextallowed = n + a;
    } else if (t->tclock) {
        itmclock_delay(t->tclock, x, nullptr, t->nextallowed - n, q ? truncate32(q->ticks) : 0);
        t->pending = 1;
    }
}

// Disarms the clock that matches the current unit; the clocks themselves are kept, so
// time_schedule can arm them again.
void time_stop(t_time *t) {
    if (!t) return;
    if (isFixedValue(t)) {
        if (t->clock) clock_unset(t->clock);
    } else if (t->tclock) {
        itmclock_unset(t->tclock);
    }
}

void time_tick(t_time *t) {
    if (!t) return;
    // Pending stays set during the callback, so a time_schedule_limit call made from inside it
    // returns at once.
    bool wasPending = t->pending != 0;
    callTimeCallback(t);
    t->pending = 0;
    if (!wasPending) return;
    if (isFixedValue(t)) {
        // The next interval counts from when the delayed call has finished, not from when it was
        // asked for.
        t->nextallowed = valueSchedulerTime(&t->ob) + fixedValueMs(t);
    } else if (t_itm *x = time_getitm(t)) {
        double step = t->limitquantum ? time_calcquantize(t, x, t->limitquantum) : t->ticks;
        t->nextallowed = itm_getticks(x) + step;
    }
}

// Moves the end of the value, counted from now, to a multiple of the quantum and returns the
// distance from now. At tick 1000 with length 480 and quantum 240 the end 1480 goes back to 1440,
// giving 440.
double time_calcquantize(t_time *t, t_itm *x, t_time *q) {
    if (!t) return 0;
    double v = quantumTicks(q);
    if (v == 0 || !x) return t->ticks;
    double b = t->ticks;
    double s = itm_getticks(x) + b;
    int32_t e = truncate32(s / v);
    double frac = s / v - double(e);
    // Rounds up from about half a quantum, and for any remainder when the quantum is longer than
    // the value, where rounding down could land before now. At tick 1000 with length 240 and
    // quantum 960 the end 1240 moves to 1920, giving 920.
    if (frac > 0.49 || (frac > 0 && v > b)) e += 1;
    double f = double(e) * v - s;
    return f + b >= 0 ? f + b : b - f;
}

void time_listen(t_time *t, t_symbol *attrname, t_atom_long flags) {
    if (!t || !attrname) return;
    t_itm *x = time_getitm(t);
    if (!x) return;
    t->listenattr = attrname;
    if (!t->listening) {
        // The attribute name is already stored, so the attribute still follows later settings of
        // the value, though not the transport.
        if ((flags & TIME_OPT_LISTENTICKSONLY) && isFixedValue(t)) return;
        // Attached once only; a second call just changes which attribute follows. timeFree uses
        // the listening mark to detach again.
        object_attach_byptr(t, x);
        t->listening = 1;
    }
    updateTimeListener(t);
}

void time_setclock(t_time *t, t_symbol *name) {
    if (!t) return;
    // Must be read before the name changes, since the binding is found by name.
    t_setclock *old = setclockBoundTo(t->clockname);
    t->clockname = name ? name : gensym("");
    if (!t->clock) return;
    double due = 0;
    bool remaining = false;
    double delay = 0;
    if (old && setclockHolds(old, t->clock) && clockDueTime(t->clock, &due)) {
        // Due time and setclock time are on the same scale, so their difference is what remains:
        // due at 1500 with the setclock at 1200 leaves 300, which is then armed on the new time
        // base.
        delay = due - double(truncate32(setclockTimeField(old)));
        remaining = true;
        // Takes the clock out of the old setclock before it is armed elsewhere.
        clock_unset(t->clock);
    } else if (clockDueTime(t->clock, &due)) {
        delay = due - valueSchedulerTime(&t->ob);
        remaining = true;
    }
    // A clock that reported no due time, or whose time has already passed, is not armed again.
    if (remaining && delay >= 0) setFixedClock(t, delay);
}
