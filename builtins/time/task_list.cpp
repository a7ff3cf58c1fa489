// Transport task lists and transport clocks. Regular clocks wait in the
// regular list and run once when the timeline reaches them; permanent
// clocks stay in the permanent list and run every time the running
// timeline passes them. Each list is served by one of the transport's two
// kernel clocks, armed in scheduler milliseconds for the next due task. A
// task runs inside an event context of the transport, so every read of the
// transport's ticks inside it gives the task's own tick time.
//
// The lists are intrusive doubly linked lists ordered by target, equal
// targets in placing order, inserted from the tail; one lock per transport
// guards them and is never held while a task runs. While a regular service
// runs its tasks, placements and seeks do not arm the regular clock; the
// service arms it once for the head when it ends, so 300 self-placing tasks
// cost one kernel clock set per tick. The event context is of kind 11
// (kTransportTaskContext). A permanent run keeps a cursor that unlinking
// moves on, so a task may unset the clock after its own; a transport whose
// last reference goes while one of its services runs is freed when the
// service ends. A seek re-sorts the regular list (clocks with a quantum may
// move past others). Named event lists are kept and listed, not played.
// Whether a task's owner is still there (in the dump) is asked of the
// live-object registry.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "builtins/time/transport_record.h"
#include "object/liveness.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::builtins::time;

namespace {

t_class *itmclockClass = nullptr;

using ListGuard = std::lock_guard<tessel::platform::RecursiveMutex>;

// Inserts after every clock whose target is not greater (first placed,
// first run); from the tail, as most clocks are placed after the others.
void insertTaskOrdered(TaskList *list, t_itmclock *c) {
    t_itmclock *at = list->tail;
    while (at && at->target > c->target) at = at->prev;
    c->prev = at;
    c->next = at ? at->next : list->head;
    if (c->next) c->next->prev = c;
    else list->tail = c;
    if (at) at->next = c;
    else list->head = c;
    c->list = list;
}

// The caller holds the lock of the transport whose list holds c.
void unlinkClock(t_itm *x, t_itmclock *c) {
    TaskList *list = c->list;
    if (!list) return;
    if (x->permanentcursor == c) x->permanentcursor = c->next;
    if (x->lastpermanent == c) x->lastpermanent = nullptr;
    if (c->prev) c->prev->next = c->next;
    else list->head = c->next;
    if (c->next) c->next->prev = c->prev;
    else list->tail = c->prev;
    c->prev = c->next = nullptr;
    c->list = nullptr;
}

void takeClockOut(t_itmclock *c) {
    if (!c->list || !c->transport) return;
    t_itm *x = c->transport;
    ListGuard g(*x->listlock);
    unlinkClock(x, c);
}

TaskList *namedList(t_itm *x, t_symbol *name, bool create) {
    for (EventList &e : *x->eventlists)
        if (e.name == name) return e.list;
    if (!create) return nullptr;
    auto *list = new TaskList;
    x->eventlists->push_back(EventList{name, list});
    return list;
}

// Every clock of the list is let go: it stays valid, in no list.
void releaseTaskClocks(TaskList *list) {
    for (t_itmclock *c = list->head; c;) {
        t_itmclock *next = c->next;
        c->prev = c->next = nullptr;
        c->list = nullptr;
        c->transport = nullptr;
        c = next;
    }
    list->head = list->tail = nullptr;
}

t_itmclock *firstAtOrAfter(TaskList *list, double ticks) {
    for (t_itmclock *c = list->head; c; c = c->next)
        if (ticks <= c->target) return c;
    return nullptr;
}

double delayFromNow(t_itm *x, double ticks) {
    double ms = ticksToSystemTime(x, ticks) - transportNow(x);
    return ms < 0 ? 0 : ms;
}

void armPermanentFor(t_itm *x, double target) {
    x->permanenttarget = target;
    clock_fdelay(x->permanentclock, delayFromNow(x, target));
}

void placePermanent(t_itmclock *c, t_itm *x, t_symbol *eventlist) {
    takeClockOut(c);
    bool armed = false;
    double armFor = 0;
    double now = itm_getticks(x);
    {
        ListGuard g(*x->listlock);
        TaskList *list = eventlist ? namedList(x, eventlist, true) : &x->permanent;
        insertTaskOrdered(list, c);
        c->eventlist = eventlist;
        c->transport = x;
        if (t_itmclock *first = firstAtOrAfter(list, now)) {
            armed = true;
            armFor = first->target;
        }
    }
    if (armed) armPermanentFor(x, armFor);
}

void placeRegular(t_itmclock *c, t_itm *x) {
    takeClockOut(c);
    {
        ListGuard g(*x->listlock);
        insertTaskOrdered(&x->regular, c);
    }
    c->setwhilerunning = itm_getstate(x) > 0 ? 1 : 0;
    c->transport = x;
    // The head arms the regular clock whether or not the transport runs.
    armRegularForHead(x);
}

void placeClock(t_itmclock *c, t_itm *x, t_symbol *eventlist) {
    if (c->permanent) placePermanent(c, x, eventlist);
    else placeRegular(c, x);
}

// Runs one task inside the transport's task context.
void runTransportTask(t_itm *x, method fn, t_object *owner, double target) {
    t_eventcontext *ec = eventcontext_begin(kTransportTaskContext, EVENTCONTEXT_VARIANT_NONE, 0, &x->ob);
    x->currenttasktime = target;
    if (fn) fn(owner);
    x->currenttasktime = 0;
    if (ec) eventcontext_end();
}

void itmclockFree(t_itmclock *c) { itmclock_unset(c); }

// One line per clock, made under the list lock and posted after it.
void dumpTaskList(TaskList *list, std::vector<std::string> &lines) {
    char line[256];
    for (t_itmclock *c = list->head; c; c = c->next) {
        if (!c->owner) std::snprintf(line, sizeof line, "<no owner> %.2f", c->target);
        else if (!tessel::object::isLiveObject(c->owner))
            std::snprintf(line, sizeof line, "BAD OWNER -- this is not good");
        else std::snprintf(line, sizeof line, "%s %.2f", object_classname(c->owner)->s_name, c->target);
        lines.push_back(line);
    }
}

// The next permanent clock at or after a, run from the head; false when
// the run reached the end of the list or a task sought.
struct PermanentRun {
    bool next = false;
    double nextTarget = 0;
    bool sought = false;
};

PermanentRun permanentRun(t_itm *x, double a) {
    PermanentRun result;
    x->seekflag = 0;
    t_itmclock *t;
    {
        ListGuard g(*x->listlock);
        t = x->permanent.head;
    }
    while (t) {
        double b;
        method fn;
        t_object *owner;
        {
            ListGuard g(*x->listlock);
            b = t->target;
            if (b > a + 1) {
                result.next = true;
                result.nextTarget = b;
                return result;
            }
            if (b < a - 1) {
                t = t->next;
                continue;
            }
            fn = t->fn;
            owner = t->owner;
            x->permanentcursor = t->next;
        }
        runTransportTask(x, fn, owner, b);
        x->lastpermanent = t;
        if (x->seekflag) {
            result.sought = true;
            return result;
        }
        ListGuard g(*x->listlock);
        t = x->permanentcursor;
        x->permanentcursor = nullptr;
    }
    return result;
}

// A transport whose last reference a task dropped goes when no service of
// it runs any more.
void leaveService(t_itm *x) {
    if (--x->servicing == 0 && x->freewhenidle) freeobject(&x->ob);
}

void endOfRegularService(t_itm *x) {
    if (--x->regularservicing == 0 && x->regularrearm) {
        x->regularrearm = 0;
        armRegularForHead(x);
    }
    leaveService(x);
}

} // namespace

namespace tessel::builtins::time {

void itmclockInitClass() {
    if (itmclockClass) return;
    itmclockClass =
        class_new("itmclock", nullptr, reinterpret_cast<method>(itmclockFree), int32_t(sizeof(t_itmclock)), nullptr, 0);
    class_register(gensym("nobox"), itmclockClass);
}

void taskListsInit(t_itm *x) {
    x->listlock = new tessel::platform::RecursiveMutex;
    x->eventlists = new std::vector<EventList>;
    x->regularclock = clock_new_withscheduler(x, reinterpret_cast<method>(regularService), x->scheduler);
    x->permanentclock = clock_new_withscheduler(x, reinterpret_cast<method>(permanentService), x->scheduler);
}

void taskListsFree(t_itm *x) {
    if (x->listlock) {
        ListGuard g(*x->listlock);
        releaseTaskClocks(&x->regular);
        releaseTaskClocks(&x->permanent);
        if (x->eventlists) {
            for (EventList &e : *x->eventlists) {
                releaseTaskClocks(e.list);
                delete e.list;
            }
        }
    }
    delete x->eventlists;
    x->eventlists = nullptr;
    x->currenteventlist = nullptr;
    delete x->listlock;
    x->listlock = nullptr;
}

t_itm *placedTransport(t_itmclock *c) { return c && c->list ? c->transport : nullptr; }

bool insideTaskOf(t_itm *x) {
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous)
        if (ec->kind == kTransportTaskContext && ec->object == &x->ob) return true;
    return false;
}

void armRegularAt(t_itm *x, double ticks) { clock_fdelay(x->regularclock, delayFromNow(x, ticks)); }

void armRegularForHead(t_itm *x) {
    // While the service runs its tasks the clock is armed once when it
    // ends, for whatever is the head then.
    if (x->regularservicing) {
        x->regularrearm = 1;
        return;
    }
    bool any;
    double target = 0;
    {
        ListGuard g(*x->listlock);
        any = x->regular.head != nullptr;
        if (any) target = x->regular.head->target;
    }
    if (any) armRegularAt(x, target);
}

void armPermanentFrom(t_itm *x, double ticks) {
    bool any;
    double target = 0;
    {
        ListGuard g(*x->listlock);
        t_itmclock *c = firstAtOrAfter(&x->permanent, ticks);
        any = c != nullptr;
        if (any) target = c->target;
    }
    if (any) armPermanentFor(x, target);
}

void rearmBoth(t_itm *x) {
    armRegularForHead(x);
    armPermanentFrom(x, itm_getticks(x));
}

bool permanentListEmpty(t_itm *x) {
    ListGuard g(*x->listlock);
    return x->permanent.head == nullptr;
}

void moveRegularClocks(t_itm *x, double from, double to) {
    ListGuard g(*x->listlock);
    std::vector<t_itmclock *> moved;
    for (t_itmclock *e = x->regular.head; e; e = e->next) {
        double offset = e->target - from;
        if (!e->setwhilerunning && offset < 0) offset = 0;
        if (e->quantum <= 0) {
            e->target = offset + to;
        } else if (to - e->target > kRegularWindowTicks || to - e->target < 0) {
            // The next multiple of the quantum at or after the new position.
            int32_t q = e->quantum;
            double grid = double(q) * double(truncate32(to / q));
            if (to > grid) grid += q;
            e->target = grid;
        }
        moved.push_back(e);
    }
    // Quantized clocks may now lie out of order: the list is ordered again,
    // keeping the placing order among equal targets.
    std::stable_sort(moved.begin(), moved.end(),
                     [](const t_itmclock *a, const t_itmclock *b) { return a->target < b->target; });
    x->regular.head = x->regular.tail = nullptr;
    for (t_itmclock *e : moved) {
        e->prev = x->regular.tail;
        e->next = nullptr;
        if (x->regular.tail) x->regular.tail->next = e;
        else x->regular.head = e;
        x->regular.tail = e;
    }
}

void replacePermanentClocks(t_itm *x) {
    std::vector<t_object *> values;
    {
        ListGuard g(*x->listlock);
        for (t_itmclock *c = x->permanent.head; c; c = c->next)
            if (c->timeobj) values.push_back(c->timeobj);
    }
    for (t_object *t : values)
        if (tessel::object::isLiveObject(t)) timeValueSignatureChanged(t);
    bool any;
    double target = 0;
    {
        ListGuard g(*x->listlock);
        t_itmclock *c = firstAtOrAfter(&x->permanent, itm_getticks(x));
        any = c && c != x->lastpermanent;
        if (any) target = c->target;
    }
    if (any) armPermanentFor(x, target);
}

void regularService(t_itm *x) {
    if (!sourceRunning(x)) return;
    ++x->servicing;
    ++x->regularservicing;
    x->seekflag = 0;
    double now = itm_getticks(x);
    for (int32_t i = 0; i < x->tasklimit; ++i) {
        method fn;
        t_object *owner;
        double due;
        {
            ListGuard g(*x->listlock);
            t_itmclock *h = x->regular.head;
            if (!h) break;
            due = h->target;
            if (due - now > kRegularWindowTicks) {
                // The clock is armed for the head below, as the service ends.
                x->regularrearm = 1;
                break;
            }
            // Its transport field stays set: unsetting it later finds nothing.
            unlinkClock(x, h);
            fn = h->fn;
            owner = h->owner;
        }
        runTransportTask(x, fn, owner, due);
        if (x->seekflag) break;
    }
    endOfRegularService(x);
}

void permanentService(t_itm *x) {
    if (!sourceRunning(x)) return;
    ++x->servicing;
    x->lastpermanent = nullptr;
    double cur = itm_getticks(x);
    double s = x->permanenttarget;
    double a = (0 <= s && s <= cur && cur <= s + kPermanentLateTicks) ? s : cur;
    PermanentRun run = permanentRun(x, a);
    if (sourceRunning(x)) {
        if (run.next) armPermanentFor(x, run.nextTarget);
        else if (run.sought) armPermanentFrom(x, itm_getticks(x));
    }
    leaveService(x);
}

} // namespace tessel::builtins::time

t_itmclock *itmclock_new(t_object *owner, t_object *timeobj, method fn, void *userdata, t_atom_long permanent) {
    ensureTimingClasses();
    auto *c = static_cast<t_itmclock *>(object_alloc(itmclockClass));
    if (!c) return nullptr;
    c->owner = owner;
    c->timeobj = timeobj;
    c->fn = fn;
    c->userdata = userdata;
    c->permanent = permanent ? 1 : 0;
    return c;
}

void itmclock_set(t_itmclock *c, t_itm *x, t_symbol *eventlist, double ticks) {
    if (!c || !x) return;
    c->target = ticks;
    placeClock(c, x, eventlist);
}

void itmclock_delay(t_itmclock *c, t_itm *x, t_symbol *eventlist, double delta, t_atom_long quantum) {
    if (!c || !x) return;
    c->target = itm_getticks(x) + delta;
    c->quantum = truncate32(double(quantum));
    placeClock(c, x, eventlist);
}

void itmclock_unset(t_itmclock *c) {
    if (!c) return;
    takeClockOut(c);
    c->transport = nullptr;
}

void itm_poke(t_itm *x, double ticks) {
    if (x) armRegularAt(x, ticks);
}

void itm_dump(t_itm *x) {
    if (!x) return;
    std::string name = x->name ? x->name->s_name : "";
    std::vector<std::string> lines;
    {
        ListGuard g(*x->listlock);
        lines.push_back(name + " regular list:");
        dumpTaskList(&x->regular, lines);
        lines.push_back(name + " permanent list:");
        dumpTaskList(&x->permanent, lines);
        lines.push_back(name + " current eventlist:");
        if (x->currenteventlist) dumpTaskList(x->currenteventlist, lines);
    }
    for (const std::string &line : lines) post("%s", line.c_str());
}

void itm_geteventlistnames(t_itm *x, int32_t *count, t_symbol ***names) {
    if (count) *count = 0;
    if (names) *names = nullptr;
    if (!x || !count || !names) return;
    ListGuard g(*x->listlock);
    size_t n = x->eventlists->size();
    if (n == 0) return;
    auto **out = reinterpret_cast<t_symbol **>(sysmem_newptr(t_atom_long(sizeof(t_symbol *) * n)));
    if (!out) return;
    for (size_t i = 0; i < n; ++i) out[i] = (*x->eventlists)[i].name;
    *count = int32_t(n);
    *names = out;
}

void *itm_switcheventlist(t_itm *x, t_symbol *name) {
    if (!x) return nullptr;
    ListGuard g(*x->listlock);
    x->currenteventlist = name ? namedList(x, name, false) : &x->permanent;
    if (x->currenteventlist) x->eventlistseek = 1;
    return x->currenteventlist;
}

void itm_eventlistseek(t_itm *x) {
    if (x) x->eventlistseek = 1;
}

void itm_deleteeventlist(t_itm *x, t_symbol *name) {
    if (!x || !name) return;
    ListGuard g(*x->listlock);
    auto &lists = *x->eventlists;
    auto it = std::find_if(lists.begin(), lists.end(), [name](const EventList &e) { return e.name == name; });
    if (it == lists.end()) return;
    if (x->currenteventlist == it->list) {
        x->currenteventlist = &x->permanent;
        x->eventlistseek = 1;
    }
    releaseTaskClocks(it->list);
    delete it->list;
    lists.erase(it);
}
