// The main-thread pump. Its lock guards only the request flags and the end
// times, and is never held while a pass runs; services run on the main
// thread inside the toolkit's message loop and never nest.
//
// It is a JUCE MessageListener serving three requests in a fixed order
// (queue, redraws, scheduler), each spaced by its interval: a request either
// posts a toolkit message at once or arms a one-shot wake (platform/timer.h)
// for the time still to pass. The application makes the pump after
// runtime_startup.
#include "kernel/main_thread_pump.h"

#include <cmath>
#include <mutex>

#include "kernel/scheduler.h"
#include "kernel/systimer_state.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/systimer.h"

namespace tessel::kernel {

namespace {

// The one pump. Requests from other threads hold this lock while they use
// it, so the pump cannot go away under them.
std::mutex pumpLock;
MainThreadEventHandler *thePump = nullptr;

template <class F> void withPump(F f) {
    std::lock_guard<std::mutex> g(pumpLock);
    if (thePump) f(*thePump);
}

} // namespace

MainThreadEventHandler::MainThreadEventHandler() {
    std::lock_guard<std::mutex> g(pumpLock);
    thePump = this;
}

MainThreadEventHandler::~MainThreadEventHandler() {
    {
        std::lock_guard<std::mutex> g(pumpLock);
        if (thePump == this) thePump = nullptr;
    }
    platform::TimerId pending;
    {
        std::lock_guard<platform::RecursiveMutex> g(lock_);
        pending = oneShot_;
        oneShot_ = 0;
    }
    // Returns once no wake-up is pending or running: none reaches the pump
    // after this (a message already posted finds its listener gone).
    platform::cancelOneShotTimer(pending);
}

void MainThreadEventHandler::raise(uint8_t &flag) {
    std::lock_guard<platform::RecursiveMutex> g(lock_);
    if (flag) return;
    flag = 1;
    armLocked();
}

void MainThreadEventHandler::raiseQueueRequest() { raise(queueRequest_); }
void MainThreadEventHandler::raiseRedrawRequest() { raise(redrawRequest_); }
void MainThreadEventHandler::raiseSchedulerRequest() { raise(schedulerRequest_); }

// The queue first: raised alone it is ready at once and arms an immediate
// service, which serves the redraw raised after it too. Raised the other
// way round, the first pass (where a standalone application's container
// load begins) would wait out a whole redraw interval.
void MainThreadEventHandler::startupRequest() {
    raiseQueueRequest();
    raiseRedrawRequest();
}

void MainThreadEventHandler::setSpacing(double ms) {
    std::lock_guard<platform::RecursiveMutex> g(lock_);
    spacing_ = ms;
}

double MainThreadEventHandler::spacing() const { return spacing_; }

void MainThreadEventHandler::setRefresh(double ms) {
    std::lock_guard<platform::RecursiveMutex> g(lock_);
    refresh_ = ms;
}

double MainThreadEventHandler::refresh() const { return refresh_; }

uint8_t MainThreadEventHandler::raisedRequests() {
    std::lock_guard<platform::RecursiveMutex> g(lock_);
    return uint8_t((queueRequest_ ? 1 : 0) | (redrawRequest_ ? 2 : 0) | (schedulerRequest_ ? 4 : 0));
}

double MainThreadEventHandler::lastServiceEnd(int kind) {
    std::lock_guard<platform::RecursiveMutex> g(lock_);
    return kind == 0 ? queueEnd_ : kind == 1 ? redrawEnd_ : schedulerEnd_;
}

// The smallest interval that must still pass before one of the raised
// requests may be served; 0 when one of them may be served now (a request
// that is ready is never held back by another kind's longer interval).
double MainThreadEventHandler::waitLocked(double now) const {
    bool any = false;
    double w = 0;
    auto consider = [&](uint8_t raised, double end, double interval) {
        if (!raised) return;
        double e = now - end > 0 ? now - end : 0.0;
        double remaining = interval > e ? interval - e : 0.0;
        if (!any || remaining < w) w = remaining;
        any = true;
    };
    consider(queueRequest_, queueEnd_, spacing_);
    consider(redrawRequest_, redrawEnd_, refresh_);
    consider(schedulerRequest_, schedulerEnd_, spacing_);
    return w;
}

double MainThreadEventHandler::pendingWait(double now) {
    std::lock_guard<platform::RecursiveMutex> g(lock_);
    return waitLocked(now);
}

void MainThreadEventHandler::armLocked() {
    if (armed_ || serving_) return;
    double w = waitLocked(systimer_gettime());
    armed_ = 1;
    if (w > 1.0) {
        oneShot_ = platform::startOneShotTimer(std::floor(w), oneShotFired, this);
        if (oneShot_) return;
    }
    postMessage(new juce::Message());
}

void MainThreadEventHandler::oneShotFired(void *self) { static_cast<MainThreadEventHandler *>(self)->timerCallback(); }

void MainThreadEventHandler::timerCallback() {
    {
        std::lock_guard<platform::RecursiveMutex> g(lock_);
        oneShot_ = 0;
    }
    postMessage(new juce::Message());
}

void MainThreadEventHandler::handleMessage(const juce::Message &) { service(); }

void MainThreadEventHandler::service() {
    std::unique_lock<platform::RecursiveMutex> g(lock_);
    if (serving_) return;
    armed_ = 0;
    serving_ = 1;
    if (queueRequest_) {
        queueRequest_ = 0;
        g.unlock();
        sched_queue_service();
        double end = systimer_gettime();
        g.lock();
        queueEnd_ = end;
    }
    if (redrawRequest_) {
        redrawRequest_ = 0;
        g.unlock();
        sysqelem_service();
        double end = systimer_gettime();
        g.lock();
        redrawEnd_ = end;
    }
    if (schedulerRequest_) {
        schedulerRequest_ = 0;
        // With overdrive on the timer or driver thread runs the scheduler;
        // the request is dropped rather than kept raised, which would
        // re-arm the pump without end.
        if (!overdrive()) {
            g.unlock();
            schedPoll(true, systimerSchedulerTime());
            double end = systimer_gettime();
            g.lock();
            schedulerEnd_ = end;
        }
    }
    serving_ = 0;
    if (queueRequest_ || redrawRequest_ || schedulerRequest_) armLocked();
}

void pumpRaiseQueue() {
    withPump([](MainThreadEventHandler &p) { p.raiseQueueRequest(); });
}
void pumpRaiseRedraw() {
    withPump([](MainThreadEventHandler &p) { p.raiseRedrawRequest(); });
}
void pumpRaiseScheduler() {
    withPump([](MainThreadEventHandler &p) { p.raiseSchedulerRequest(); });
}
bool pumpExists() {
    std::lock_guard<std::mutex> g(pumpLock);
    return thePump != nullptr;
}

} // namespace tessel::kernel
