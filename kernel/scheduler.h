// Inside view of clocks and schedulers, shared by the clock and scheduler
// code, the system timer, the main-thread pump and scheduled calls.
//
// Lock order: a scheduler's poll lock, then a clock-list lock; of two list
// locks, the global scheduler's first. The queue lock may be taken inside a
// list lock. No lock is held while a clock's function runs.
#pragma once

#include "platform/mutex.h"
#include "tessel/kernel/clock.h"

namespace tessel::kernel {
struct Scheduler;
}

// A scheduler's clock list, ascending by due time (clocks with equal due
// times in the order they were set).
struct ClockList {
    t_clock *head;
    t_clock *tail;
};

// A clock is a header-only object: the two header words, then its fields.
struct _clock {
    t_messlist *o_messlist;
    uint64_t o_magic;
    t_clock *next;
    void *owner;
    method fn;
    ClockList *slot; // the list the clock is in; null while unset
    double due;
    double logical;
    tessel::kernel::Scheduler *scheduler;
    void *purge_owner;
    t_qelem *qelem;      // when set, a due clock only sets this element
    t_clock *prev;
    void *schedule_call; // the scheduled call this clock runs, if any
};

namespace tessel::kernel {

struct Scheduler {
    t_object ob;
    t_object *owner; // freeing it frees the scheduler
    ClockList list;
    // Times in milliseconds, read and written atomically from any thread.
    double current;
    double audio;
    double pass_start;
    double running;
    platform::RecursiveMutex *list_lock;
    platform::RecursiveMutex *poll_lock; // the global lock for the global scheduler
    int32_t chaintoglobal;
};

// Start-up (the scheduler's slot of the object system's start-up): the
// scheduler class and the global scheduler, whose poll lock is the kernel's
// global lock; then the hidden hooks and the takeover record. Once.
void schedulerInit();
Scheduler *globalScheduler();

// The global pass, from the pump, the timer thread or a takeover tick.
void schedPoll(bool isMainThread, double now);
// The due time of the head clock of the global list; false when empty.
bool globalHeadDue(double *due);

bool overdrive();
void setOverdrive(bool on);
// The application's "overdrive" command: while an outside driver has taken
// the scheduler over, switching overdrive on stops the system timer (its
// time kept in the takeover record) and switching it off restarts it at the
// record's time; then the flag is set.
void overdriveCommand(bool on);
// Whether scheduler passes can run off the main thread at all: overdrive is
// on, or some scheduler is not chained to the global one.
bool passesOffMainThread();
// Advances the event counters once per scheduler or queue pass.
void advanceEventNumber();
double slop();
void setSlop(double ms);
bool suspended();

// Stopping (Ctrl and period, the application's stop command) and Resume.
void schedulerStop();
void schedulerResume();
int32_t stopCount();

t_sched_takeover *takeoverRecord();
bool takenOver();

// Posts the global clock list ("takedump").
void clockListDump();

// Scheduler attributes.
void schedulerSetChainToGlobal(t_object *s, int32_t on);
void schedulerSetOwner(t_object *s, t_object *owner);

// Gives a clock a queue element, so that its function runs on the main
// thread; freeing the clock frees the element.
void clockAttachQueueElement(t_clock *c);
// The clock belongs to a scheduled call: purging the owner frees the call.
void clockSetScheduleCall(t_clock *c, void *call);
bool clockIsSet(t_clock *c);

// Marks a live owner's obex with 0x10 (clocks to purge) or 0x20 (queued
// calls to purge), so that freeing it removes them. The flag is set with an
// atomic or, as deferred calls come from any thread.
void markPurgeOwner(void *owner, uint32_t flag);

// Runs a MIDI packet through a scheduler (null: the global one).
void deliverMidiPacket(void *port, const uint8_t *bytes, double time, int32_t count, t_object *scheduler);

// The live scheduler a pointer names, or null (never reads freed memory).
Scheduler *schedulerOf(const void *candidate);
// The scheduler whose list holds s's clocks (the global one when chained),
// with that list's lock taken; the caller leaves it with unlockList.
Scheduler *lockHomeList(Scheduler *s);
void unlockList(Scheduler *home);
// The current time of a scheduler; with audioCase, an audio thread reads
// the audio time.
double schedulerNow(Scheduler *s, bool audioCase);

// List operations; the caller holds the list's lock.
void clockListInsert(ClockList *list, t_clock *c, double logical, double due);
void clockListUnlink(t_clock *c);
// Empties a list (its clocks stay allocated, unset).
void clockListClear(ClockList *list);

// Runs one clock that the caller has unlinked: sets its queue element, or
// calls its function inside a scheduler event context. Clocks whose purge
// owner is gone are dropped.
void runClock(void *owner, method fn, t_qelem *qelem, void *purgeOwner);

// Atomic access to the time fields.
inline double loadTime(const double &d) {
    double v;
    __atomic_load(&d, &v, __ATOMIC_RELAXED);
    return v;
}
inline void storeTime(double &d, double v) { __atomic_store(&d, &v, __ATOMIC_RELAXED); }

} // namespace tessel::kernel
