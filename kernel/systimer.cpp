// The system timer: the kernel's high-resolution clock, and the periodic
// tick that computes the scheduler time, looks at the head of the global
// clock list and wakes the main-thread pump when a clock is due (or, with
// overdrive on, runs the scheduler pass on its own thread).
//
// The tick is a periodic 1 ms thread on the monotonic clock
// (platform/timer.h: absolute-deadline sleeps, real-time scheduling when the
// system grants it).
#include "tessel/kernel/systimer.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "kernel/crash_dump.h"
#include "kernel/main_thread_pump.h"
#include "kernel/posting.h"
#include "kernel/scheduler.h"
#include "kernel/scheduler_services.h"
#include "kernel/systimer_state.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "tessel/kernel/symbol.h"

using tessel::kernel::debugPost;
using tessel::kernel::postMessage;

namespace {

// Milliseconds per counter count, computed once; the origin is the reading
// that counts as time 0, set by the first reader that finds it unset.
std::atomic<double> msPerCount{0.0};
std::atomic<double> origin{0.0};
std::atomic<double> schedulerTime{0.0};

double countFactor() {
    double f = msPerCount.load(std::memory_order_relaxed);
    if (f == 0.0) {
        int64_t freq = tessel::platform::highResFrequency();
        f = freq > 0 ? 1000.0 / double(freq) : 0.0;
        msPerCount.store(f, std::memory_order_relaxed);
    }
    return f;
}

} // namespace

double systimer_hirestime(void) {
    double f = countFactor();
    if (f == 0.0) return double(tessel::platform::tickCountMs());
    return double(tessel::platform::highResCounter()) * f;
}

double systimer_gettime(void) {
    double now = systimer_hirestime();
    double o = origin.load(std::memory_order_acquire);
    if (o == 0.0) {
        double expected = 0.0;
        // Only the first reader sets the origin; the others take its value.
        if (origin.compare_exchange_strong(expected, now, std::memory_order_acq_rel)) o = now;
        else o = expected;
    }
    return now - o;
}

void systimer_settime(double time) {
    origin.store(systimer_hirestime() - time, std::memory_order_release);
    schedulerTime.store(time, std::memory_order_relaxed);
}

// ---- the periodic tick ----
//
// The start and stop paths change the timer state under timerMutex; the
// tick reads it without the lock and relies on the generation to ignore
// ticks of a timer that was stopped. A timer is never stopped while
// timerMutex is held: stopping joins the tick thread, which may want it.

namespace {

using tessel::platform::TimerId;

std::mutex timerMutex;
TimerId timerId = 0;
std::atomic<uint64_t> generation{1};
std::atomic<double> period{1.0};
std::atomic<double> armedPeriod{0.0};
std::atomic<bool> started{false};
std::atomic<double> offset{0.0};
std::atomic<bool> priorityReported{false};

void tickThunk(uint64_t user) { systimer_callback(user); }

// Makes the timer for the current period; returns the timer it replaces,
// which the caller stops once timerMutex is left.
TimerId makeTimerLocked() {
    double p = period.load(std::memory_order_relaxed);
    if (p == armedPeriod.load(std::memory_order_relaxed) && timerId) return 0;
    TimerId old = timerId;
    armedPeriod.store(p, std::memory_order_relaxed);
    double whole = std::trunc(p);
    timerId = tessel::platform::startPeriodicTimer(whole < 1.0 ? 1.0 : whole, tickThunk,
                                                   generation.load(std::memory_order_acquire));
    return old;
}

void notifyStartIoVector() {
    tessel::kernel::systimerStepTo(tessel::kernel::takeoverRecord()->time, 1.0);
}

void reportPriorityOnce() {
    if (priorityReported.exchange(true, std::memory_order_relaxed)) return;
    tessel::platform::TimerPriority p = tessel::platform::lastTimerPriority();
    if (!p.realtime)
        debugPost("systimer: real-time scheduling of the timer thread was refused (error %d); %s\n", p.error,
                  p.raised ? "running at a raised ordinary priority" : "running at normal priority");
}

} // namespace

namespace tessel::kernel {

double systimerSchedulerTime() { return schedulerTime.load(std::memory_order_relaxed); }
bool systimerStarted() { return started.load(std::memory_order_acquire); }

void systimerIntervalMessage(double ms) {
    if (ms >= 1.0 && ms <= 20.0) period.store(ms, std::memory_order_relaxed);
}

void systimerIntervalPreference(double ms) { period.store(ms < 1.0 ? 1.0 : ms, std::memory_order_relaxed); }
double systimerPeriod() { return period.load(std::memory_order_relaxed); }
double systimerArmedPeriod() { return armedPeriod.load(std::memory_order_relaxed); }
uint64_t systimerGeneration() { return generation.load(std::memory_order_acquire); }

void systimerStepTo(double reference, double tolerance) {
    double d = systimer_gettime() - reference;
    if (d > tolerance || d < -tolerance) systimer_settime(reference);
}

} // namespace tessel::kernel

void systimer_start(void) {
    gensym("systimer_notifystartiovector")->s_thing = reinterpret_cast<void *>(notifyStartIoVector);
    {
        std::lock_guard<std::mutex> g(timerMutex);
        if (timerId) return;
        if (period.load(std::memory_order_relaxed) == 0.0) period.store(1.0, std::memory_order_relaxed);
        makeTimerLocked(); // no timer ran before, so none is handed back to stop
        // The scheduler time continues from where it was.
        offset.store(schedulerTime.load(std::memory_order_relaxed) - systimer_gettime(), std::memory_order_relaxed);
        started.store(true, std::memory_order_release);
    }
}

void systimer_setperiod(void) {
    TimerId old = 0;
    {
        std::lock_guard<std::mutex> g(timerMutex);
        if (!started.load(std::memory_order_acquire)) return;
        old = makeTimerLocked();
    }
    if (old) tessel::platform::stopPeriodicTimer(old);
}

void systimer_stop(void) {
    TimerId old = 0;
    {
        std::lock_guard<std::mutex> g(timerMutex);
        if (!started.load(std::memory_order_acquire)) return;
        old = timerId;
        timerId = 0;
        armedPeriod.store(0.0, std::memory_order_relaxed);
        generation.fetch_add(1, std::memory_order_acq_rel);
        started.store(false, std::memory_order_release);
    }
    if (old) tessel::platform::stopPeriodicTimer(old);
}

void systimer_callback(uint64_t g) {
    tessel::kernel::SchedulerServices &svc = tessel::kernel::schedulerServices();
    bool midiWaiting = svc.midiInputWaiting && svc.midiInputWaiting();
    if (g != generation.load(std::memory_order_acquire)) return;
    reportPriorityOnce();
    double t = offset.load(std::memory_order_relaxed) + systimer_gettime();
    double due = 0;
    double r = tessel::kernel::globalHeadDue(&due) ? due - t : 1000.0;
    schedulerTime.store(t, std::memory_order_relaxed);
    if (tessel::kernel::overdrive()) tessel::kernel::schedPoll(false, t);
    else if (midiWaiting || r <= 0) tessel::kernel::pumpRaiseScheduler();
    if (period.load(std::memory_order_relaxed) != armedPeriod.load(std::memory_order_relaxed)) systimer_setperiod();
    tessel::kernel::crashDumpRefreshLocalTime(); // a clock read, unless a time change is due
}

int32_t isr_set(int32_t) {
    postMessage("isr_set: not supported!");
    return 0;
}

int32_t inisr_set(int32_t) {
    postMessage("inisr_set: not supported!");
    return 0;
}
