// Inside view of transports and transport clocks, shared by the transport,
// its task lists, the unit arithmetic and the time values.
//
// A transport's task lists are intrusive, doubly linked and ordered by
// target (equal targets in the order they were placed), so placing a clock
// later than the others and taking the head are constant. Each transport's
// list lock guards its lists and every clock's list links while the clock is
// in one of them; it is never held while a task runs. A clock's transport
// field is read only while the clock is in a list: a regular clock that ran
// keeps naming a transport that may be gone since.
#pragma once

#include <vector>

#include "object/event_context.h"
#include "platform/mutex.h"
#include "tessel/builtins/time.h"

namespace tessel::builtins::time {

using object::kTransportTaskContext;
// The most regular tasks one service runs.
constexpr int32_t kRegularTaskLimit = 300;
// Regular tasks due this many ticks ahead run in the current service.
constexpr double kRegularWindowTicks = 3.0;
// A permanent service that fires this many ticks late plays the tasks it
// was armed for.
constexpr double kPermanentLateTicks = 5.0;
// Read for a clock source's tempo or sample rate of 0 or less.
constexpr double kDefaultTempo = 120.0;
constexpr double kDefaultSampleRate = 44100.0;
// Millisecond conversions count this many ticks per quarter note whatever
// the resolution.
constexpr double kMsTicksPerQuarter = 480.0;

struct TaskList {
    t_itmclock *head = nullptr;
    t_itmclock *tail = nullptr;
};

struct EventList {
    t_symbol *name;
    TaskList *list;
};

// The transports of one name, one per scheduler; every one of them holds
// this record.
struct SameNameList {
    std::vector<t_itm *> members;
};

struct BarReference {
    double ticks;
    int32_t bar;
    int32_t beat;
    double units;
};

} // namespace tessel::builtins::time

struct _itmclock {
    t_object ob;
    double target;
    method fn;
    t_object *owner;
    int32_t permanent;
    int32_t quantum;     // ticks; 0 for none
    t_symbol *eventlist; // null: the default permanent list
    t_itm *transport;    // null while unplaced
    t_object *timeobj;   // the time value it belongs to, or null
    int32_t setwhilerunning;
    void *userdata;                         // kept for the owner, never passed
    tessel::builtins::time::TaskList *list; // the list it is in, or null
    t_itmclock *prev;
    t_itmclock *next;
};

struct _itm {
    t_object ob;
    t_symbol *name;
    tessel::builtins::time::TaskList regular;
    tessel::builtins::time::TaskList permanent;
    tessel::builtins::time::SameNameList *samename;
    t_object *scheduler;
    double refsystime;      // ms of scheduler time at the last reference point
    double refticks;        // the position then
    double currenttasktime; // ticks of the task running now; 0 when none
    t_clock *regularclock;
    t_clock *permanentclock;
    int32_t running;
    int32_t tasklimit;
    t_itmclock *lastpermanent;
    double tempo;
    double ticksperms;
    double msperticks;
    int32_t numerator;
    int32_t denominator;
    std::vector<tessel::builtins::time::EventList> *eventlists;
    tessel::builtins::time::TaskList *currenteventlist;
    char eventlistseek;
    char seekflag;
    t_itm_syncinfo *sync;
    int32_t refcount;
    double permanenttarget;
    t_itm_clocksource *source;
    t_symbol *sourcename;
    tessel::builtins::time::BarReference barref;
    char resetbarcount;
    double lastsettempo;
    char timesigchanged;

    tessel::platform::RecursiveMutex *listlock;
    // The permanent run's next clock: unlinking it moves this on, so a task
    // may unset the clock after its own.
    t_itmclock *permanentcursor;
    int32_t regularservicing; // a regular service is running its tasks
    char regularrearm;        // the regular clock is to be armed when it ends
    int32_t servicing;        // either service is running tasks
    char freewhenidle;        // the last reference went while a service ran
};

namespace tessel::builtins::time {

// Process-wide values and start-up.
double resolution();
void ensureTimingClasses();
void clockSourcesInit();
t_itm_clocksource *internalSource();
t_itm_clocksource *defaultClockSource();

// Reading the clock source, with the defaults applied.
double sourceTempo(t_itm *x);
double sourceSampleRate(t_itm *x);
bool sourceRunning(t_itm *x);
bool isInternal(t_itm *x);
// The scheduler time of the transport's scheduler.
double transportNow(t_itm *x);
// Milliseconds of scheduler time at which the timeline reaches the ticks.
double ticksToSystemTime(t_itm *x, double ticks);
void recomputeTickRate(t_itm *x);
// A signature change; a reference position other than -1 (or a bar other
// than -1) becomes the bar reference, else the count goes on from now.
void setTimeSignature(t_itm *x, int32_t numerator, int32_t denominator, double position, int32_t bar);

// The classes made by itm_initclass.
void itmclockInitClass();
void timeValueInitClasses();

// Task lists (task_list.cpp).
void taskListsInit(t_itm *x);
void taskListsFree(t_itm *x);
void armRegularForHead(t_itm *x);
void armRegularAt(t_itm *x, double ticks);
void armPermanentFrom(t_itm *x, double ticks);
void rearmBoth(t_itm *x);
void moveRegularClocks(t_itm *x, double from, double to);
void replacePermanentClocks(t_itm *x);
bool permanentListEmpty(t_itm *x);
void regularService(t_itm *x);
void permanentService(t_itm *x);
// True while the calling thread runs one of x's tasks.
bool insideTaskOf(t_itm *x);

// The bar grid (time_units.cpp).
void ticksToPosition(t_itm *x, double ticks, int32_t *bars, int32_t *beats, double *units);
double positionToTicks(t_itm *x, int32_t bars, int32_t beats, double units);
void itm_updatebarref(t_itm *x, double from, double to);
// 32-bit truncation toward zero that saturates (and gives 0 for NaN).
int32_t truncate32(double v);
void buildNoteValues();
double noteValueTicks(t_symbol *name, bool *found);
t_symbol *noteValueName(int32_t ticks);

// Time values (time_value.cpp): a time signature change reaching a
// permanent clock's value.
void timeValueSignatureChanged(t_object *timeobj);

// The transport of a transport clock while it is placed, else null.
t_itm *placedTransport(t_itmclock *c);

} // namespace tessel::builtins::time
