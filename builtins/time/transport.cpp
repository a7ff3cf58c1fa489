// Transports: the class "itm", the registry of transports by name (one per
// scheduler under each name), their references, tempo, time signature,
// start, stop and seek, and the notifications of their clock sources. The
// task lists that run at tick positions are in task_list.cpp, the bar grid
// in time_units.cpp.
//
// itm_initclass (start-up step 36) makes the classes "itmclock", "time",
// "itm_interface", "itm" and "itm_clocksource", the clock source "internal"
// and the global transport "internal" (two references, never freed), whose
// sync record is bound to "##plugsync_host##" (nothing inside the runtime
// reads it); it calls setclock_initclass too. Transports of one name on
// different schedulers share a same-name list; the first made holds the name.
// "Now" for a transport is its scheduler's time. It acts on its source's
// notifications ("updatestate", "tempo", "seek", "timesigchanged") only on
// its own scheduler's thread and only from its own source, and tells its
// observers "start", "stop", "timesigchanged" and the tempo's attribute
// change. itm_getfromarg gives an object the transport of its own scheduler
// only when that scheduler's owner is a plug-in host context
// ("##pluginterface##" with "plugcontext" 1), else the main scheduler's; a
// hosted patcher's default transport is the one named after its host's clock
// source. A transport named "__masterclock__" reads "<default>" in the
// "transport" attribute, a harmless leftover name for the global transport.
#include <cmath>
#include <cstddef>
#include <unordered_map>

#include "builtins/objects/builtin_class.h"
#include "builtins/time/setclock_record.h"
#include "builtins/time/transport_record.h"
#include "kernel/scheduler.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

using namespace tessel::builtins::time;

namespace {

constexpr int32_t kTransportObexDataFlags = 2; // COLLFLAG_DATA: a stored value that is no owned object
constexpr int32_t kAttrReadOnly = 0x202;
constexpr int32_t kNoBarReference = -1;

t_class *itmClass = nullptr;
t_itm *globalTransport = nullptr;
double ticksPerQuarter = 480.0;
bool timingStarted = false;

// The first transport made with each name; the others of that name are in
// its same-name list.
std::unordered_map<t_symbol *, t_itm *> &transportsByName() {
    static auto *byName = new std::unordered_map<t_symbol *, t_itm *>;
    return *byName;
}

t_symbol *internalName() { return gensym("internal"); }
t_object *mainScheduler() { return scheduler_fromobject(nullptr); }

void notifyTransportClients(t_itm *x, const char *what) { object_notify(x, gensym(what), nullptr); }

bool attachedToSource(t_itm_clocksource *s) { return s && s != internalSource(); }

// The sync record's fill: every field from the transport.
void fillSyncInfo(t_itm_syncinfo *info) {
    t_itm *x = info ? info->transport : nullptr;
    if (!x) return;
    info->flags = 0;
    info->reserved[1] = info->reserved[2] = 0;
    info->running = int32_t(itm_getstate(x));
    int32_t n = 4, d = 4;
    itm_gettimesignature(x, &n, &d);
    if (d == 0) d = 1;
    info->numerator = n;
    info->denominator = d;
    info->beatlength = 4.0f / float(d);
    double ticks = itm_getticks(x);
    int32_t bars = 0, beats = 0;
    double units = 0;
    ticksToPosition(x, ticks, &bars, &beats, &units);
    double r = resolution();
    info->position = ticks / r;
    info->bar = bars;
    info->beat = beats;
    info->units = units / r;
    info->flags = 0x1E;
    double tempo = sourceTempo(x);
    info->tempo = tempo;
    info->samplesperquarter = sourceSampleRate(x) * 60.0 / tempo;
}

t_itm_syncinfo *newSyncInfo(t_itm *x) {
    auto *info = reinterpret_cast<t_itm_syncinfo *>(sysmem_newptrclear(sizeof(t_itm_syncinfo)));
    if (!info) return nullptr;
    info->numerator = info->denominator = 4;
    info->beatlength = 1.0f;
    info->fill = fillSyncInfo;
    info->transport = x;
    return info;
}

// The same-name list and the registry entry of the name lose x; the next
// transport of the name takes its place there.
void leaveTransportName(t_itm *x) {
    SameNameList *list = x->samename;
    if (list) {
        std::erase(list->members, x);
        x->samename = nullptr;
    }
    auto &byName = transportsByName();
    auto it = byName.find(x->name);
    if (it != byName.end() && it->second == x) {
        if (list && !list->members.empty()) it->second = list->members.front();
        else byName.erase(it);
    }
    if (list && list->members.empty()) delete list;
}

void itmFree(t_itm *x) {
    leaveTransportName(x);
    if (attachedToSource(x->source) && tessel::object::isLiveObject(x->source)) object_detach_byptr(x, x->source);
    if (x->regularclock) freeobject(reinterpret_cast<t_object *>(x->regularclock));
    if (x->permanentclock) freeobject(reinterpret_cast<t_object *>(x->permanentclock));
    x->regularclock = x->permanentclock = nullptr;
    taskListsFree(x);
    if (x->sync) {
        if (gensym("##plugsync_host##")->s_thing == reinterpret_cast<t_object *>(x->sync))
            gensym("##plugsync_host##")->s_thing = nullptr;
        sysmem_freeptr(x->sync);
        x->sync = nullptr;
    }
}

void *itmNewFromClass(t_symbol *name) { return itm_new(name, nullptr, nullptr); }

// Clock-source notifications count only on the transport's own scheduler.
t_max_err itmNotify(t_itm *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (scheduler_get() != x->scheduler || !msg) return KERNEL_ERR_NONE;
    if (sender != x->source) return KERNEL_ERR_NONE;
    if (msg == gensym("updatestate")) {
        double now = transportNow(x);
        x->refticks = itm_getticks(x);
        x->refsystime = now;
        if (data) {
            recomputeTickRate(x);
            x->running = 1;
            itm_seek(x, x->refticks, x->refticks, 0);
            notifyTransportClients(x, "start");
        } else {
            x->running = 0;
            clock_unset(x->regularclock);
            notifyTransportClients(x, "stop");
        }
    } else if (msg == gensym("tempo")) {
        if (data) object_attr_setfloat(x, gensym("tempo"), *static_cast<double *>(data));
    } else if (msg == gensym("seek")) {
        if (data) {
            auto *fromTo = static_cast<double *>(data);
            itm_seek(x, fromTo[0], fromTo[1], 0);
        }
    } else if (msg == gensym("timesigchanged")) {
        if (!data) return KERNEL_ERR_NONE;
        struct SignatureChange {
            int32_t numerator, denominator;
            double position;
            int32_t bar;
        };
        auto *change = static_cast<SignatureChange *>(data);
        setTimeSignature(x, change->numerator, change->denominator, change->position, change->bar);
    }
    return KERNEL_ERR_NONE;
}

t_max_err transportFloatOut(double v, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc_array(1, ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    atom_setfloat(*av, v);
    return KERNEL_ERR_NONE;
}

t_max_err srGet(t_itm *x, t_object *, t_atom_long *ac, t_atom **av) {
    return transportFloatOut(sourceSampleRate(x), ac, av);
}
t_max_err srSet(t_itm *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }

t_max_err tempoGet(t_itm *x, t_object *, t_atom_long *ac, t_atom **av) {
    return transportFloatOut(sourceTempo(x), ac, av);
}

t_max_err tempoSet(t_itm *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    double a = atom_getfloat(av);
    if (!(a > 0)) {
        error("cannot set master clock tempo negative or zero");
        return KERNEL_ERR_GENERIC;
    }
    if (a == x->lastsettempo) return KERNEL_ERR_NONE;
    if (isInternal(x)) x->tempo = a;
    itm_sync(x);
    recomputeTickRate(x);
    // Pending tasks keep their tick positions at the new speed.
    if (sourceRunning(x)) rearmBoth(x);
    x->lastsettempo = a;
    return KERNEL_ERR_NONE;
}

t_symbol *clockSourceNameOf(const t_atom *a) {
    if (!a) return gensym("");
    if (a->a_type == ATOMTYPE_SYM && a->a_w.w_sym) return a->a_w.w_sym;
    if (atomisstring(const_cast<t_atom *>(a))) return atom_getsym(const_cast<t_atom *>(a));
    return gensym("");
}

t_max_err clocksourceSet(t_itm *x, t_object *, t_atom_long ac, t_atom *av) {
    return itm_setclocksource(x, clockSourceNameOf(ac > 0 ? av : nullptr));
}

t_max_err externalsyncGet(t_itm *x, t_object *, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc_array(1, ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(*av, isInternal(x) ? 0 : 1);
    return KERNEL_ERR_NONE;
}

void itmClassInit() {
    t_class *c = class_new("itm", reinterpret_cast<method>(itmNewFromClass), reinterpret_cast<method>(itmFree),
                           int32_t(sizeof(t_itm)), nullptr, ATOMTYPE_SYM, 0);
    class_addmethod(c, reinterpret_cast<method>(itmNotify), "notify", ATOMTYPE_CANT, 0);
    class_addattr(
        c, attribute_new("sr", gensym("float64"), 0, reinterpret_cast<method>(srGet), reinterpret_cast<method>(srSet)));
    class_addattr(c, attr_offset_new("tempo", gensym("float64"), 0, reinterpret_cast<method>(tempoGet),
                                     reinterpret_cast<method>(tempoSet), int32_t(offsetof(t_itm, tempo))));
    class_addattr(c, attr_offset_new("clocksource", gensym("symbol"), 0, nullptr,
                                     reinterpret_cast<method>(clocksourceSet), int32_t(offsetof(t_itm, sourcename))));
    class_addattr(c, attr_offset_new("resetbarcount", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_itm, resetbarcount))));
    class_addattr(c, attr_offset_new("externalsync", gensym("char"), kAttrReadOnly,
                                     reinterpret_cast<method>(externalsyncGet), nullptr,
                                     int32_t(offsetof(t_itm, resetbarcount))));
    class_register(gensym("nobox"), c);
    itmClass = c;
}

t_itm *lookupTransport(t_symbol *name, t_object *scheduler) {
    auto &byName = transportsByName();
    auto it = byName.find(name);
    if (it == byName.end()) return nullptr;
    t_itm *first = it->second;
    if (first->scheduler == scheduler) return first;
    if (first->samename)
        for (t_itm *t : first->samename->members)
            if (t->scheduler == scheduler) return t;
    return nullptr;
}

// The default clock source name of the object's patcher, or null.
t_symbol *patcherDefaultSource(t_object *o) {
    t_object *patcher = tessel::builtins::obexPatcher(o);
    if (!patcher) return nullptr;
    t_symbol *name = nullptr;
    if (object_obex_lookup(patcher, gensym("##defaultclocksourcename##"), &name) != KERNEL_ERR_NONE) return nullptr;
    return name;
}

// An object's own scheduler counts only inside a plug-in host: the
// scheduler's owner holds a plug-in interface whose "plugcontext" is 1.
t_object *hostedScheduler(t_object *o) {
    t_object *s = scheduler_fromobject(o);
    if (!s || s == mainScheduler()) return nullptr;
    auto *owner = static_cast<t_object *>(object_attr_getobj(s, gensym("owner")));
    if (!owner || !tessel::object::isLiveObject(owner)) return nullptr;
    t_object *iface = nullptr;
    if (object_obex_lookup(owner, gensym("##pluginterface##"), &iface) != KERNEL_ERR_NONE || !iface) return nullptr;
    if (!tessel::object::isLiveObject(iface) || object_attr_getlong(iface, gensym("plugcontext")) != 1) return nullptr;
    return s;
}

} // namespace

namespace tessel::builtins::time {

double resolution() { return ticksPerQuarter; }

void ensureTimingClasses() {
    if (!timingStarted) itm_initclass();
}

bool isInternal(t_itm *x) { return x->source == internalSource(); }

double sourceTempo(t_itm *x) {
    double t = 0;
    if (x->source && x->source->gettempo) x->source->gettempo(x->source, x, &t);
    return t > 0 ? t : kDefaultTempo;
}

double sourceSampleRate(t_itm *x) {
    double sr = 0;
    if (x->source && x->source->getsamplerate) x->source->getsamplerate(x->source, x, &sr);
    return sr > 0 ? sr : kDefaultSampleRate;
}

bool sourceRunning(t_itm *x) { return x->source && x->source->getstate && x->source->getstate(x->source, x) != 0; }

double transportNow(t_itm *x) {
    double now = 0;
    scheduler_gettime(x->scheduler, &now);
    return now;
}

double ticksToSystemTime(t_itm *x, double ticks) {
    if (isInternal(x)) return (ticks - x->refticks) * x->msperticks + x->refsystime;
    return (ticks - itm_getticks(x)) * x->msperticks + transportNow(x);
}

void recomputeTickRate(t_itm *x) {
    double t = sourceTempo(x);
    double r = resolution();
    x->ticksperms = r * t / 60000.0;
    x->msperticks = 60000.0 / (r * t);
}

void setTimeSignature(t_itm *x, int32_t n, int32_t d, double position, int32_t bar) {
    if (position != kNoBarReference || bar != kNoBarReference) {
        x->barref = BarReference{position, bar, 1, 0};
    } else {
        // The bar count goes on from where the change happens, under the
        // signature that held until now.
        itm_updatebarref(x, 0, itm_getticks(x));
    }
    if (d == 0) d = 1;
    bool changed = n != x->numerator || d != x->denominator;
    x->numerator = n;
    x->denominator = d;
    if (!changed) return;
    notifyTransportClients(x, "timesigchanged");
    if (!permanentListEmpty(x)) replacePermanentClocks(x);
    x->timesigchanged = 1;
}

} // namespace tessel::builtins::time

void itm_initclass(void) {
    if (timingStarted) return;
    timingStarted = true;
    itmclockInitClass();
    timeValueInitClasses();
    itmClassInit();
    clockSourcesInit();
    ticksPerQuarter = 480.0;
    globalTransport = itm_new(internalName(), nullptr, nullptr);
    if (!globalTransport) return;
    globalTransport->refcount = 2;
    gensym("##plugsync_host##")->s_thing = reinterpret_cast<t_object *>(globalTransport->sync);
    // "setclock" boxes are made through the object maker; its entry goes in
    // with the timing system, and the built-in set-up may enter it again.
    setclock_initclass();
}

t_itm *itm_new(t_symbol *name, t_object *scheduler, t_symbol *clocksourcename) {
    ensureTimingClasses();
    if (!itmClass) return nullptr;
    if (!name) name = gensym("");
    auto *x = static_cast<t_itm *>(object_alloc(itmClass));
    if (!x) return nullptr;
    x->name = name;
    x->scheduler = scheduler && tessel::kernel::schedulerOf(scheduler) ? scheduler : mainScheduler();
    object_obex_storeflags(x, gensym("#S"), x->scheduler, kTransportObexDataFlags);
    x->tasklimit = kRegularTaskLimit;
    x->tempo = x->lastsettempo = kDefaultTempo;
    x->numerator = x->denominator = 4;
    x->permanenttarget = -1.0;
    x->barref = BarReference{0, 1, 1, 0};
    taskListsInit(x);
    x->sync = newSyncInfo(x);
    t_itm_clocksource *source = nullptr;
    if (clocksourcename && clocksourcename != gensym("")) source = itm_clocksource_getnamed(clocksourcename, 1);
    if (!source) source = defaultClockSource();
    x->source = source;
    x->sourcename = source ? source->name : internalName();
    recomputeTickRate(x);

    auto &byName = transportsByName();
    auto it = byName.find(name);
    if (it == byName.end()) {
        x->samename = new SameNameList;
        byName.emplace(name, x);
    } else {
        x->samename = it->second->samename;
    }
    x->samename->members.push_back(x);
    object_register(gensym("nobox"), symbol_unique(), x);
    if (attachedToSource(source)) object_attach_byptr(x, source);
    buildNoteValues();
    return x;
}

t_itm *itm_getnamed(t_symbol *name, t_object *scheduler, t_symbol *clocksourcename, t_atom_long create) {
    ensureTimingClasses();
    if (!name || name == gensym("") || name == gensym("<default>")) name = internalName();
    if (!scheduler || !tessel::kernel::schedulerOf(scheduler)) scheduler = mainScheduler();
    if (t_itm *x = lookupTransport(name, scheduler)) return x;
    return create ? itm_new(name, scheduler, clocksourcename) : nullptr;
}

t_itm *itm_getfromarg(t_object *o, t_symbol *name) {
    ensureTimingClasses();
    bool live = o && tessel::object::isLiveObject(o);
    t_object *scheduler = live ? hostedScheduler(o) : nullptr;
    t_symbol *sourceName = live ? patcherDefaultSource(o) : nullptr;
    // The default transport of a hosted patcher is named after its host's
    // clock source. It is looked up by that name alone: making the default
    // one first would leave a transport nobody references behind.
    bool isDefault = !name || name == gensym("") || name == gensym("<default>") || name == internalName();
    if (sourceName && sourceName != gensym("") && isDefault) return itm_getnamed(sourceName, scheduler, sourceName, 1);
    return itm_getnamed(name, scheduler, sourceName, 1);
}

t_itm *itm_getglobal(void) {
    ensureTimingClasses();
    return globalTransport;
}

void itm_reference(t_itm *x) {
    if (x) ++x->refcount;
}

void itm_dereference(t_itm *x) {
    if (!x || x == globalTransport) return;
    if (--x->refcount > 0) return;
    x->refcount = 0;
    // A task may drop the last reference of its own transport: the service
    // frees it when it is done.
    if (x->servicing) {
        x->freewhenidle = 1;
        return;
    }
    freeobject(&x->ob);
}

t_symbol *itm_getname(t_itm *x) { return x ? x->name : nullptr; }

t_atom_long itm_getstate(t_itm *x) {
    if (!x || !x->source || !x->source->getstate) return 0;
    return x->source->getstate(x->source, x);
}

double itm_gettempo(t_itm *x) { return x ? sourceTempo(x) : kDefaultTempo; }
double itm_getsr(t_itm *x) { return x ? sourceSampleRate(x) : kDefaultSampleRate; }

void itm_gettimesignature(t_itm *x, int32_t *numerator, int32_t *denominator) {
    if (!x || !x->source || !x->source->gettimesignature) return;
    x->source->gettimesignature(x->source, x, numerator, denominator);
}

void itm_settimesignature(t_itm *x, int32_t numerator, int32_t denominator) {
    if (x) setTimeSignature(x, numerator, denominator, kNoBarReference, kNoBarReference);
}

double itm_getcontexttime(t_itm *x) {
    if (!x) return 0;
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous)
        if (ec->kind == kTransportTaskContext && ec->object == &x->ob) return x->currenttasktime;
    return 0;
}

double itm_getticks(t_itm *x) {
    if (!x) return 0;
    if (double t = itm_getcontexttime(x); t != 0) return t;
    double ticks = 0;
    if (x->source && x->source->getticks) x->source->getticks(x->source, x, &ticks);
    return ticks;
}

double itm_gettime(void) { return tessel_clock_gettime(); }

double itm_sync(t_itm *x) {
    if (!x) return 0;
    double now = transportNow(x);
    x->refticks = itm_getticks(x);
    x->refsystime = now;
    return now;
}

void itm_seek(t_itm *x, double from, double to, t_atom_long) {
    if (!x) return;
    x->refsystime = transportNow(x);
    x->refticks = to;
    if (insideTaskOf(x)) x->currenttasktime = to;
    if (x->timesigchanged) {
        itm_updatebarref(x, from, to);
        if (to < from && !permanentListEmpty(x)) replacePermanentClocks(x);
        x->timesigchanged = 0;
    }
    moveRegularClocks(x, from, to);
    if (sourceRunning(x)) {
        rearmBoth(x);
        // A task run in progress ends after the task that sought.
        x->seekflag = 1;
    }
}

void itm_pause(t_itm *x) {
    if (!x || !isInternal(x)) return;
    x->refticks = itm_getticks(x);
    x->refsystime = transportNow(x);
    x->running = 0;
    // The permanent clock stays armed; it finds the transport stopped.
    clock_unset(x->regularclock);
    notifyTransportClients(x, "stop");
}

void itm_resume(t_itm *x) {
    if (!x || !isInternal(x)) return;
    double ticks = itm_getticks(x);
    x->refticks = ticks;
    x->refsystime = transportNow(x);
    x->running = 1;
    itm_seek(x, ticks, ticks, 0);
    notifyTransportClients(x, "start");
}

t_max_err itm_setclocksource(t_itm *x, t_symbol *name) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    t_itm_clocksource *source = nullptr;
    if (!name || name == gensym("") || name == gensym("default")) source = defaultClockSource();
    else source = itm_clocksource_getnamed(name, 1);
    if (!source || source == x->source) return KERNEL_ERR_NONE;
    double oldTicks = itm_getticks(x);
    if (attachedToSource(x->source) && tessel::object::isLiveObject(x->source)) object_detach_byptr(x, x->source);
    if (attachedToSource(source)) object_attach_byptr(x, source);
    x->source = source;
    x->sourcename = source->name;
    double tempo = 0;
    if (source->gettempo) source->gettempo(source, x, &tempo);
    object_attr_setfloat(x, gensym("tempo"), tempo > 0 ? tempo : kDefaultTempo);
    double newTicks = itm_getticks(x);
    itm_seek(x, oldTicks, newTicks, 0);
    recomputeTickRate(x);
    return KERNEL_ERR_NONE;
}

double itm_getresolution(void) { return ticksPerQuarter; }

double itm_setresolution(double ticksperquarter) {
    // Every tick rate divides by the resolution: a value that is not a
    // positive number would stop all transports, so it is not taken.
    if (std::isfinite(ticksperquarter) && ticksperquarter > 0) ticksPerQuarter = ticksperquarter;
    return ticksPerQuarter;
}
