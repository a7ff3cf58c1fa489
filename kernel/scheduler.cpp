// Schedulers and their passes: the global scheduler and private ones, the
// current time between and inside passes, chaining, stopping, suspension,
// the takeover by an outside driver, MIDI packets through the scheduler and
// the hidden hooks published at kernel start.
#include "kernel/scheduler.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "kernel/diagnostics.h"
#include "kernel/posting.h"
#include "kernel/scheduler_services.h"
#include "kernel/systimer_state.h"
#include "kernel/thread_state.h"
#include "kernel/user_alert.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/obex.h"
#include "object/object_services.h"
#include "object/patcher_place.h"
#include "platform/hot_thread_local.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

using tessel::platform::RecursiveMutex;

namespace tessel::kernel {

void advanceEventNumber() {
    SchedulerServices &svc = schedulerServices();
    if (svc.advanceEventNumber) svc.advanceEventNumber();
    else gensym("")->s_thing = nullptr;
}

SchedulerServices &schedulerServices() {
    static SchedulerServices services;
    return services;
}

} // namespace tessel::kernel

using namespace tessel::kernel;

namespace {

t_class *schedulerClass = nullptr;
Scheduler *global = nullptr;
// Read by every clock and scheduler call of the thread.
constinit TESSEL_HOT_THREAD_LOCAL Scheduler *threadScheduler = nullptr;

std::atomic<int32_t> stopCounter{0};
std::atomic<int32_t> pollThrottle{30};
std::atomic<double> slopMs{25.0};
std::atomic<bool> mainInPoll{false};
// Runs of private schedulers in progress on this thread (main thread only:
// other threads are marked as scheduler threads by their first run).
constinit thread_local int32_t mainRunDepth = 0;
std::atomic<bool> suspendedFlag{false};
uint8_t overdriveFlag = 0; // one byte, published in the takeover record
std::atomic<bool> takenOverFlag{false};
int32_t driverValue = 0;

// Schedulers other than the global one, for their owners and the counts
// that decide whether passes may run off the main thread.
std::mutex registryLock;
std::vector<Scheduler *> &privateSchedulers() {
    static auto *v = new std::vector<Scheduler *>; // lives until exit
    return *v;
}
std::atomic<int32_t> privateCount{0};
// Private schedulers that have an owner, so that freeing an object looks
// for schedulers it owns only while there are any. Changed under the
// registry lock with each owner.
std::atomic<int32_t> ownedCount{0};
// One bit of 64 for each owner's address, set before the owner is and
// never cleared: a free whose bit is clear owns no scheduler and skips the
// lock and the walk (nearly every free while a private scheduler has an
// owner); a stale bit only sends a free the long way. The owner is set
// before its free in any program that does not free it while it is being
// made an owner, so the free sees the bit.
std::atomic<uint64_t> ownerMarks{0};
uint64_t ownerMark(const void *owner) {
    return uint64_t(1) << ((uint64_t(uintptr_t(owner)) >> 4) * 0x9E3779B97F4A7C15ull >> 58);
}
std::atomic<int32_t> chainedCount{0};

t_sched_takeover takeover;
void *suspendOutlet = nullptr; // the "##suspend##" slot

double loadRecordTime() { return loadTime(takeover.time); }
void storeRecordTime(double t) { storeTime(takeover.time, t); }

bool isOverdrive() { return __atomic_load_n(&overdriveFlag, __ATOMIC_RELAXED) != 0; }

Scheduler *homeOf(Scheduler *s) {
    return __atomic_load_n(&s->chaintoglobal, __ATOMIC_ACQUIRE) && global ? global : s;
}

void setTimes(Scheduler *s, double t) {
    storeTime(s->current, t);
    if (systhread_isaudiothread()) storeTime(s->audio, t);
}

void emptyList(Scheduler *s) {
    Scheduler *home = lockHomeList(s);
    if (home == s) clockListClear(&s->list);
    else
        for (t_clock *c = home->list.head; c;) {
            t_clock *next = c->next;
            if (c->scheduler == s) clockListUnlink(c);
            c = next;
        }
    unlockList(home);
}

// Takes the head clock when it is due, under the list lock; the caller runs
// it after the lock is left.
struct Taken {
    void *owner;
    method fn;
    t_qelem *qelem;
    void *purgeOwner;
    double logical, due;
};

bool takeDue(Scheduler *s, double until, bool byLogical, Taken *out) {
    Scheduler *home = lockHomeList(s);
    t_clock *c = home->list.head;
    // In a list it shares, a chained scheduler's head is its first clock.
    if (home != s)
        while (c && c->scheduler != s) c = c->next;
    bool due = c && (byLogical ? c->logical : c->due) <= until;
    if (due) {
        // A scheduled call checks its own owner, and must run to be freed.
        *out = Taken{c->owner, c->fn, c->qelem, c->schedule_call ? nullptr : c->purge_owner, c->logical, c->due};
        clockListUnlink(c);
    }
    unlockList(home);
    return due;
}

void schedulerFree(Scheduler *s) {
    if (s == global) return;
    emptyList(s);
    if (threadScheduler == s) threadScheduler = nullptr;
    {
        std::lock_guard<std::mutex> g(registryLock);
        auto &v = privateSchedulers();
        for (auto it = v.begin(); it != v.end(); ++it)
            if (*it == s) {
                v.erase(it);
                break;
            }
        privateCount.fetch_sub(1, std::memory_order_relaxed);
        if (s->owner) ownedCount.fetch_sub(1, std::memory_order_release);
        if (__atomic_load_n(&s->chaintoglobal, __ATOMIC_ACQUIRE)) chainedCount.fetch_sub(1, std::memory_order_relaxed);
    }
    delete s->list_lock;
    delete s->poll_lock;
    s->list_lock = s->poll_lock = nullptr;
}

Scheduler *allocScheduler() {
    auto *s = static_cast<Scheduler *>(object_alloc(schedulerClass));
    if (!s) return nullptr;
    s->list_lock = new RecursiveMutex(200);
    return s;
}

// The attributes' setters: chaining moves the clocks, and the owner is read
// by freeing under the registry lock.
t_max_err chainSetter(t_object *s, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_INVALID_PTR;
    schedulerSetChainToGlobal(s, atom_getlong(av) ? 1 : 0);
    return KERNEL_ERR_NONE;
}

t_max_err ownerSetter(t_object *s, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_INVALID_PTR;
    schedulerSetOwner(s, static_cast<t_object *>(atom_getobj(av)));
    return KERNEL_ERR_NONE;
}

// ---- hidden hooks ----

void takeoverTick() {
    if (!isOverdrive()) return;
    double t = loadRecordTime();
    systimerStepTo(t, 100.0);
    schedPoll(systhread_ismainthread() != 0, t);
}

void clockSetOwner(t_clock *c, t_object *owner) {
    if (c && tessel::object::isLiveObject(c)) c->purge_owner = owner;
}

void midiPacketHook(void *port, const uint8_t *bytes, double time, int32_t count, t_object *scheduler) {
    deliverMidiPacket(port, bytes, time, count, scheduler);
}

void sendSuspendState(void *, t_symbol *, int16_t argc, t_atom *argv) {
    void *outlet = __atomic_load_n(&suspendOutlet, __ATOMIC_ACQUIRE);
    if (outlet && argc > 0) outlet_int(static_cast<t_outlet *>(outlet), atom_getlong(argv));
}

void announceSuspension(bool on) {
    if (diagnosticsOn()) postMessage(on ? "sched_suspend" : "sched_resume");
    if (!__atomic_load_n(&suspendOutlet, __ATOMIC_ACQUIRE)) return;
    t_atom a;
    atom_setlong(&a, on ? 0 : 1);
    defer_low(nullptr, (method)sendSuspendState, nullptr, 1, &a);
}

// ---- what freeing objects asks of the scheduler ----

void *teardownScheduler(t_object *x) {
    Scheduler *s = schedulerOf(scheduler_fromobject(x));
    return s ? homeOf(s) : nullptr;
}
void lockPoll(void *s) { static_cast<Scheduler *>(s)->poll_lock->lock(); }
void unlockPoll(void *s) { static_cast<Scheduler *>(s)->poll_lock->unlock(); }

// Unlinks x's clocks from the list that holds s's clocks, collecting the
// scheduled calls among them for the caller to free after every lock is left.
void unlinkOwnedClocks(Scheduler *s, t_object *x, std::vector<void *> &calls) {
    Scheduler *home = lockHomeList(s);
    for (t_clock *c = home->list.head; c;) {
        t_clock *next = c->next;
        if (c->purge_owner == x) {
            clockListUnlink(c);
            if (c->schedule_call) calls.push_back(c->schedule_call);
        }
        c = next;
    }
    unlockList(home);
}

void freeScheduledCalls(const std::vector<void *> &calls) {
    for (void *call : calls)
        if (tessel::object::isLiveObject(call)) object_free(call);
}

// A clock may wait on any scheduler (clock_new_withscheduler), not only on
// the owner's: every list is searched. The registry lock keeps the private
// schedulers from being freed meanwhile; no list lock ever waits for it.
void purgeClocks(void *, t_object *x) {
    std::vector<void *> calls;
    {
        std::lock_guard<std::mutex> g(registryLock);
        if (global) unlinkOwnedClocks(global, x, calls);
        for (Scheduler *s : privateSchedulers()) unlinkOwnedClocks(s, x, calls);
    }
    freeScheduledCalls(calls);
}

void freeOwnedSchedulers(void *, t_object *x) {
    if (ownedCount.load(std::memory_order_acquire) == 0) return;
    if (!(ownerMarks.load(std::memory_order_acquire) & ownerMark(x))) return;
    std::vector<Scheduler *> owned;
    {
        std::lock_guard<std::mutex> g(registryLock);
        for (Scheduler *s : privateSchedulers())
            if (s->owner == x) owned.push_back(s);
    }
    for (Scheduler *s : owned) object_free(s);
}

} // namespace

namespace tessel::kernel {

Scheduler *schedulerOf(const void *candidate) {
    if (!candidate || !schedulerClass || !tessel::object::isLiveObject(candidate)) return nullptr;
    auto *x = static_cast<const t_object *>(candidate);
    if (tessel::object::classOf(x) != schedulerClass) return nullptr;
    return const_cast<Scheduler *>(reinterpret_cast<const Scheduler *>(x));
}

Scheduler *lockHomeList(Scheduler *s) {
    for (;;) {
        Scheduler *home = homeOf(s);
        home->list_lock->lock();
        // Chaining may have moved the clocks meanwhile: lock the list in force.
        if (homeOf(s) == home) return home;
        home->list_lock->unlock();
    }
}

void unlockList(Scheduler *home) { home->list_lock->unlock(); }

double schedulerNow(Scheduler *s, bool audioCase) {
    if (!s) s = global;
    if (!s) return loadRecordTime();
    Scheduler *g = homeOf(s);
    if (audioCase && systhread_isaudiothread()) return loadTime(g->audio);
    if (sched_isinpoll()) {
        if (s != global && loadTime(s->current) == 0.0 && global) storeTime(s->current, loadTime(global->current));
        return loadTime(g->current);
    }
    // Between passes the time advances with the system clock in steps of
    // more than 2 ms, so reads close together agree. The running time is
    // that of the list's scheduler (a chained scheduler's times are the
    // global one's) and starts again from the time of each pass, so a time
    // set back by a driver does not hold reads back.
    double e = systimer_gettime() - loadTime(g->pass_start) + loadTime(g->current);
    double r = loadTime(g->running);
    if (e - r > 2.0) {
        storeTime(g->running, e);
        r = e;
    }
    return r;
}

Scheduler *globalScheduler() { return global; }

void markPurgeOwner(void *owner, uint32_t flag) {
    if (!owner || !tessel::object::isLiveObject(owner)) return;
    if (t_obex_record *r = object_obex_getreginfo(owner)) __atomic_fetch_or(&r->flags, flag, __ATOMIC_RELAXED);
    else tessel::object::obexMarkFlags(static_cast<t_object *>(owner), flag);
}

void schedulerInit() {
    if (global) return;
    t_class *c = class_new("scheduler", nullptr, (method)schedulerFree, int32_t(sizeof(Scheduler)), nullptr, 0, 0);
    class_addattr(c, attr_offset_new("chaintoglobal", gensym("int32"), 0, nullptr, (method)chainSetter,
                                     int32_t(offsetof(Scheduler, chaintoglobal))));
    class_addattr(c, attr_offset_new("owner", gensym("object"), 0, nullptr, (method)ownerSetter,
                                     int32_t(offsetof(Scheduler, owner))));
    class_register(gensym("nobox"), c);
    schedulerClass = c;

    global = allocScheduler();
    global->poll_lock = &globalLock();
    global->chaintoglobal = 1;

    takeover.tick = takeoverTick;
    takeover.set_takeover = sched_set_takeover;
    takeover.time = 0;
    takeover.samplerate_khz = takeover.samplerate_khz_2 = 44.1;
    takeover.ms_per_sample = takeover.ms_per_sample_2 = 1.0 / 44.1;
    takeover.driver_value = &driverValue;
    takeover.spare = 0;
    takeover.overdrive = &overdriveFlag;

    gensym("__takeover")->s_thing = &takeover;
    gensym("##suspend##")->s_thing = &suspendOutlet;
    gensym("##_initialenable_##")->s_thing = reinterpret_cast<void *>(1);
    gensym("sched_start")->s_thing = reinterpret_cast<void *>(systimer_start);
    gensym("sched_midipacket_scheduler")->s_thing = reinterpret_cast<void *>(midiPacketHook);
    gensym("clock_setowner")->s_thing = reinterpret_cast<void *>(clockSetOwner);

    auto &os = tessel::object::objectServices();
    os.teardownScheduler = teardownScheduler;
    os.lockScheduler = lockPoll;
    os.unlockScheduler = unlockPoll;
    os.purgeClocks = purgeClocks;
    os.freeOwnedScheduler = freeOwnedSchedulers;
}

bool globalHeadDue(double *due) {
    if (!global) return false;
    global->list_lock->lock();
    t_clock *c = global->list.head;
    if (c) *due = c->due;
    global->list_lock->unlock();
    return c != nullptr;
}

// One global pass: up to the poll throttle steps, each delivering a waiting
// MIDI packet and running the head clock when it is due at T. The poll lock
// is only tried: whoever holds the global lock keeps passes from starting.
void schedPoll(bool isMainThread, double T) {
    Scheduler *g = global;
    if (!g) return;
    if (stopCounter.load(std::memory_order_acquire)) {
        emptyList(g);
        return;
    }
    if (!isMainThread) markSchedulerThread();
    if (!g->poll_lock->tryLock()) return;
    setTimes(g, T);
    storeTime(g->pass_start, systimer_gettime());
    advanceEventNumber();
    if (isMainThread) mainInPoll.store(true, std::memory_order_release);

    SchedulerServices &svc = schedulerServices();
    int32_t steps = pollThrottle.load(std::memory_order_relaxed);
    double slopNow = slopMs.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < steps; ++i) {
        setTimes(g, T);
        bool delivered = false;
        if (svc.midiHasInputPorts && svc.midiTakePacket && svc.midiHasInputPorts()) {
            void *port = nullptr;
            const uint8_t *bytes = nullptr;
            double pt = T;
            int32_t count = 0;
            if (svc.midiTakePacket(&port, &bytes, &pt, &count)) {
                if (pt < T - 1000.0) pt = T;
                deliverMidiPacket(port, bytes, pt, count, nullptr);
                setTimes(g, T);
                delivered = true;
            }
        }
        Taken t;
        bool ran = takeDue(g, T, false, &t);
        if (ran) {
            setTimes(g, T - t.due < slopNow ? t.logical : T);
            runClock(t.owner, t.fn, t.qelem, t.purgeOwner);
        }
        if (!ran && !delivered) break;
    }
    setTimes(g, T);
    storeTime(g->running, T);
    if (isMainThread) mainInPoll.store(false, std::memory_order_release);
    g->poll_lock->unlock();
}

bool overdrive() { return isOverdrive(); }
void setOverdrive(bool on) { __atomic_store_n(&overdriveFlag, uint8_t(on ? 1 : 0), __ATOMIC_RELAXED); }

void overdriveCommand(bool on) {
    if (takenOverFlag.load(std::memory_order_acquire) && on != isOverdrive()) {
        if (on) {
            systimer_stop();
            storeRecordTime(systimer_gettime());
        } else {
            systimer_settime(loadRecordTime());
            systimer_start();
        }
    }
    setOverdrive(on);
}

bool passesOffMainThread() {
    return isOverdrive() || chainedCount.load(std::memory_order_relaxed) != privateCount.load(std::memory_order_relaxed);
}
double slop() { return slopMs.load(std::memory_order_relaxed); }
void setSlop(double ms) { slopMs.store(ms, std::memory_order_relaxed); }
bool suspended() { return suspendedFlag.load(std::memory_order_relaxed); }

void schedulerStop() {
    if (stopCounter.fetch_add(1, std::memory_order_acq_rel) != 0) return;
    if (global) emptyList(global);
    tessel::kernel::alertUser("Choose Resume to restart the scheduler.");
}

void schedulerResume() { stopCounter.store(0, std::memory_order_release); }
int32_t stopCount() { return stopCounter.load(std::memory_order_acquire); }

t_sched_takeover *takeoverRecord() { return &takeover; }
bool takenOver() { return takenOverFlag.load(std::memory_order_acquire); }

void clockListDump() {
    if (!global) return;
    postMessage("time %.4f", loadTime(global->current));
    struct Line {
        double due, logical;
    };
    std::vector<Line> lines;
    global->list_lock->lock();
    for (t_clock *c = global->list.head; c; c = c->next) lines.push_back({c->due, c->logical});
    global->list_lock->unlock();
    long n = 0;
    for (const Line &l : lines) postMessage("%3ld: t %8.2f %8.2f", ++n, l.due, l.logical);
}

void schedulerSetChainToGlobal(t_object *so, int32_t on) {
    Scheduler *s = schedulerOf(so);
    if (!s || s == global) return;
    int32_t want = on ? 1 : 0;
    // Both lists, the global one first: the clocks move between them.
    global->list_lock->lock();
    s->list_lock->lock();
    if (s->chaintoglobal != want) {
        ClockList *from = want ? &s->list : &global->list;
        ClockList *to = want ? &global->list : &s->list;
        std::vector<t_clock *> moving;
        for (t_clock *c = from->head; c; c = c->next)
            if (c->scheduler == s) moving.push_back(c);
        for (t_clock *c : moving) {
            double logical = c->logical;
            clockListUnlink(c);
            clockListInsert(to, c, logical, logical);
        }
        __atomic_store_n(&s->chaintoglobal, want, __ATOMIC_RELEASE);
        chainedCount.fetch_add(want ? 1 : -1, std::memory_order_relaxed);
    }
    s->list_lock->unlock();
    global->list_lock->unlock();
}

void schedulerSetOwner(t_object *so, t_object *owner) {
    if (Scheduler *s = schedulerOf(so)) {
        std::lock_guard<std::mutex> g(registryLock);
        if (owner) ownerMarks.fetch_or(ownerMark(owner), std::memory_order_release);
        ownedCount.fetch_add(int32_t(owner != nullptr) - int32_t(s->owner != nullptr), std::memory_order_release);
        s->owner = owner;
    }
}

void deliverMidiPacket(void *port, const uint8_t *bytes, double time, int32_t count, t_object *so) {
    SchedulerServices &svc = schedulerServices();
    Scheduler *s = schedulerOf(so);
    if (!s) s = global;
    advanceEventNumber();
    MidiPortState *st = svc.midiPortState ? svc.midiPortState(port) : nullptr;
    if (st) {
        st->bytes = bytes;
        st->count = count;
    }
    if (s) storeTime(s->current, time);
    if (!svc.midiDeliver || !bytes || count <= 0) return;
    if (bytes[0] >= 0xF8) {
        svc.midiDeliver(kMidiRealtimeByte, s, port, bytes, 1);
        return;
    }
    svc.midiDeliver(kMidiPacket, s, port, bytes, count);
    if (!st) return;
    const uint8_t *rest = bytes;
    if (bytes[0] & 0x80) {
        st->status = (bytes[0] >> 4) & 0x7;
        st->channel = (bytes[0] & 0x0F) + st->channelOffset;
        if (bytes[0] == 0xF0 || bytes[0] == 0xF7) st->inSysex = 1;
        ++rest;
    }
    if (svc.midiParseChannel) svc.midiParseChannel(s, st, port, rest);
    if (st->inSysex) {
        svc.midiDeliver(kMidiSysex, s, port, bytes, count);
        for (int32_t i = 0; i < count; ++i)
            if (bytes[i] == 0xF7) {
                st->inSysex = 0;
                break;
            }
    }
}

} // namespace tessel::kernel

// ---- the interface ----

t_object *scheduler_new(void) {
    if (!schedulerClass) return nullptr;
    Scheduler *s = allocScheduler();
    if (!s) return nullptr;
    s->poll_lock = new RecursiveMutex(200);
    std::lock_guard<std::mutex> g(registryLock);
    privateSchedulers().push_back(s);
    privateCount.fetch_add(1, std::memory_order_relaxed);
    return &s->ob;
}

t_object *scheduler_set(t_object *so) {
    Scheduler *prev = threadScheduler ? threadScheduler : global;
    threadScheduler = schedulerOf(so);
    return prev ? &prev->ob : nullptr;
}

t_object *scheduler_get(void) {
    Scheduler *s = schedulerOf(threadScheduler);
    if (!s) s = global;
    return s ? &s->ob : nullptr;
}

t_object *scheduler_fromobject(t_object *x) {
    t_object *fallback = global ? &global->ob : nullptr;
    if (!x || !tessel::object::isLiveObject(x)) return fallback;
    if (schedulerOf(x)) return x;
    t_symbol *key = gensym("#S");
    void *s = nullptr;
    if (object_obex_lookup(x, key, &s) == 0 && schedulerOf(s)) return static_cast<t_object *>(s);
    if (t_object *patcher = tessel::object::obexPatcher(x)) {
        void *ps = nullptr;
        if (object_obex_lookup(patcher, key, &ps) == 0 && schedulerOf(ps)) {
            object_obex_storeflags(x, key, ps, COLLFLAG_DATA);
            return static_cast<t_object *>(ps);
        }
    }
    return fallback;
}

t_atom_long scheduler_run(t_object *so, double until) {
    Scheduler *s = schedulerOf(so);
    if (!s) return 0;
    if (s == global) {
        schedPoll(systhread_ismainthread() != 0, until);
        return 1;
    }
    storeTime(s->pass_start, systimer_gettime());
    if (int32_t stopped = stopCounter.load(std::memory_order_acquire)) {
        emptyList(s);
        return stopped;
    }
    markSchedulerThread();
    if (!s->poll_lock->tryLock()) return 0;
    // A chained scheduler's clocks are in the global list, whose poll lock
    // (the global lock) is what keeps passes away from objects being freed.
    RecursiveMutex *shared = homeOf(s) != s ? global->poll_lock : nullptr;
    if (shared && !shared->tryLock()) {
        s->poll_lock->unlock();
        return 0;
    }
    advanceEventNumber();
    bool onMain = systhread_ismainthread() != 0;
    if (onMain) ++mainRunDepth;
    Scheduler *previous = threadScheduler;
    threadScheduler = s;
    bool audio = systhread_isaudiothread() != 0;
    double audioOnEntry = loadTime(s->audio);
    int32_t steps = pollThrottle.load(std::memory_order_relaxed);
    double slopNow = slopMs.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < steps; ++i) {
        Taken t;
        if (!takeDue(s, until, true, &t)) break;
        double ct = loadTime(s->current) - t.due < slopNow ? t.logical : until;
        storeTime(s->current, ct);
        if (audio) storeTime(s->audio, ct);
        runClock(t.owner, t.fn, t.qelem, t.purgeOwner);
    }
    storeTime(s->current, until);
    storeTime(s->running, until);
    if (audio) storeTime(s->audio, audioOnEntry);
    if (shared) shared->unlock();
    s->poll_lock->unlock();
    threadScheduler = previous;
    if (onMain) --mainRunDepth;
    return 1;
}

void scheduler_gettime(t_object *so, double *time) {
    if (!time) return;
    Scheduler *s = schedulerOf(so);
    *time = schedulerNow(s ? s : global, true);
}

void scheduler_settime(t_object *so, double time) {
    Scheduler *s = schedulerOf(so);
    if (!so) {
        s = global;
        storeRecordTime(time);
    }
    if (!s) return;
    storeTime(s->current, time);
    // Between passes time is handed out from here on.
    storeTime(s->running, time);
    storeTime(s->pass_start, systimer_gettime());
}

void scheduler_getaudioschedulertime(t_object *so, double *time) {
    Scheduler *s = schedulerOf(so);
    if (!s || !time) return;
    double a = loadTime(homeOf(s)->audio);
    if (a != 0.0) *time = a;
    else scheduler_gettime(so, time);
}

void scheduler_setaudioschedulertime(t_object *so, double time) {
    if (Scheduler *s = schedulerOf(so)) storeTime(s->audio, time);
}

void scheduler_shift(t_object *so, double ms) {
    Scheduler *s = schedulerOf(so);
    if (!s) return;
    Scheduler *home = lockHomeList(s);
    storeTime(s->current, loadTime(s->current) + ms);
    storeTime(s->running, loadTime(s->running) + ms);
    if (home == s) {
        // Every clock of this list keeps the time of its scheduler (chained
        // schedulers take the global one's), so all move and the order holds.
        for (t_clock *c = home->list.head; c; c = c->next) {
            c->due += ms;
            c->logical += ms;
        }
    } else {
        // A chained scheduler's clocks share the global list with others:
        // they move, in their order, to their new places.
        std::vector<t_clock *> moving;
        for (t_clock *c = home->list.head; c; c = c->next)
            if (c->scheduler == s) moving.push_back(c);
        for (t_clock *c : moving) {
            double logical = c->logical + ms, due = c->due + ms;
            clockListUnlink(c);
            clockListInsert(&home->list, c, logical, due);
        }
    }
    unlockList(home);
}

// Unlinks the object's clocks; those of scheduled calls free their call
// (after the list lock is left), so the call never runs.
void scheduler_purgeowner(t_object *so, t_object *x) {
    Scheduler *s = schedulerOf(so);
    if (!s || !x) return;
    std::vector<void *> calls;
    unlinkOwnedClocks(s, x, calls);
    freeScheduledCalls(calls);
}

int32_t sched_setpollthrottle(int32_t n, int32_t *old) {
    int32_t previous = pollThrottle.load(std::memory_order_relaxed);
    if (old) *old = previous;
    if (n != -1) pollThrottle.store(n, std::memory_order_relaxed);
    return pollThrottle.load(std::memory_order_relaxed);
}

int32_t sched_isinpoll(void) {
    // The main thread's global pass is a pass whether or not other threads
    // may run passes too: its clocks must read their logical time, not the
    // stepped time between passes (which may lag by up to 2 ms).
    bool mainPass = systhread_ismainthread() && (mainRunDepth > 0 || mainInPoll.load(std::memory_order_acquire));
    if (mainPass) return 1;
    if (!passesOffMainThread()) return 0;
    return isr();
}

void sched_suspend(void) {
    suspendedFlag.store(true, std::memory_order_relaxed);
    announceSuspension(true);
}

void sched_resume(void) {
    suspendedFlag.store(false, std::memory_order_relaxed);
    announceSuspension(false);
}

void sched_set_takeover(int32_t on) {
    if (on && !takenOverFlag.load(std::memory_order_acquire)) {
        if (isOverdrive()) systimer_stop();
        takenOverFlag.store(true, std::memory_order_release);
        storeRecordTime(systimer_gettime());
    } else if (!on && takenOverFlag.load(std::memory_order_acquire)) {
        if (isOverdrive()) {
            systimer_settime(loadRecordTime());
            systimer_start();
        }
        takenOverFlag.store(false, std::memory_order_release);
    }
}
