// The main-thread pump: connects the main queue, the redraw list and the
// global scheduler pass to the toolkit's message loop. Any thread raises a
// request; the pump posts a toolkit message at once, or arms a one-shot
// timer for the spacing that must still pass, and serves the raised
// requests on the main thread in the fixed order queue, redraw, scheduler.
#pragma once

#include <juce_events/juce_events.h>

#include "platform/mutex.h"
#include "platform/timer.h"

namespace tessel::kernel {

class MainThreadEventHandler : public juce::MessageListener, public juce::Timer {
public:
    // Made on the main thread once the kernel, the scheduler and the system
    // timer exist; it becomes the one pump that requests reach.
    MainThreadEventHandler();
    ~MainThreadEventHandler() override;

    void raiseQueueRequest();
    void raiseRedrawRequest();
    void raiseSchedulerRequest();
    // The application's first request: redraw, then queue.
    void startupRequest();
    // The minimum interval between services of one kind (the application's
    // event interval), in milliseconds.
    void setSpacing(double ms);
    double spacing() const;
    // The spacing of redraw passes in milliseconds (the refresh rate).
    void setRefresh(double ms);
    double refresh() const;

    void handleMessage(const juce::Message &) override;
    void timerCallback() override;

    // For inspection: the wait the pump would arm for at time now, the
    // raised requests (1 queue, 2 redraw, 4 scheduler) and the end of the
    // last service of a kind (0 queue, 1 redraw, 2 scheduler).
    double pendingWait(double now);
    uint8_t raisedRequests();
    double lastServiceEnd(int kind);

private:
    void raise(uint8_t &flag);
    void armLocked();
    double waitLocked(double now) const;
    void service();
    static void oneShotFired(void *self);

    platform::RecursiveMutex lock_{0};
    uint8_t queueRequest_ = 0;
    uint8_t redrawRequest_ = 0;
    uint8_t schedulerRequest_ = 0;
    uint8_t armed_ = 0;
    uint8_t serving_ = 0;
    double spacing_ = 2.0;
    double refresh_ = 33.3333;
    double queueEnd_ = 0, redrawEnd_ = 0, schedulerEnd_ = 0;
    platform::TimerId oneShot_ = 0;
};

// Requests through the one pump; before it exists (or after it went) they
// do nothing, and the elements wait for the first service.
void pumpRaiseQueue();
void pumpRaiseRedraw();
void pumpRaiseScheduler();
bool pumpExists();

} // namespace tessel::kernel
