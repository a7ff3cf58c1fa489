// The pump in the toolkit's message loop, run here in the test process.
// Where real time is the point the waits are generous.
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "kernel/main_thread_pump.h"
#include "kernel/qelem.h"
#include "kernel/scheduler.h"
#include "kernel/systimer_state.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/systimer.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/object.h"

using tessel::kernel::MainThreadEventHandler;

namespace {

// The toolkit is started once for the whole suite, while each test gets a pump of its own. The
// message loop turns only inside runFor, so a request raised in a test body stays raised until the
// test next calls runFor or runUntil.
class Pump : public ::testing::Test {
protected:
    static void SetUpTestSuite() { juce_ = new juce::ScopedJuceInitialiser_GUI; }
    static void TearDownTestSuite() {
        delete juce_;
        juce_ = nullptr;
    }
    void SetUp() override {
        systimer_start();
        pump = std::make_unique<MainThreadEventHandler>();
        runFor(40); // whatever was waiting is served
    }
    void TearDown() override {
        // The pump goes while the toolkit is still up. Overdrive is switched off here too, because
        // a failed ASSERT leaves a test before its own reset.
        pump.reset();
        tessel::kernel::setOverdrive(false);
    }
    static void runFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
    // Asks before each 5 ms slice, so a condition that already holds costs no wait; the default
    // 5000 allows 1000 slices. The condition is asked once more at the end and so has to bear
    // repeated calls.
    static bool runUntil(const std::function<bool()> &done, int ms = 5000) {
        for (int waited = 0; waited < ms && !done(); waited += 5) runFor(5);
        return done();
    }
    std::unique_ptr<MainThreadEventHandler> pump;
    static juce::ScopedJuceInitialiser_GUI *juce_;
};
juce::ScopedJuceInitialiser_GUI *Pump::juce_ = nullptr;

TEST_F(Pump, TwoQueueRequestsBeforeTheServiceMakeOneService) {
    uint64_t before = tessel::kernel::queuePassCount();
    pump->raiseQueueRequest();
    pump->raiseQueueRequest();
    EXPECT_TRUE(runUntil([&] { return tessel::kernel::queuePassCount() > before; }));
    // Leaves time for a second pass to show up, which would make the count before + 2.
    runFor(30);
    EXPECT_EQ(tessel::kernel::queuePassCount(), before + 1);
}

TEST_F(Pump, TheWaitIsTheSmallestRemainingIntervalOfTheRaisedRequests) {
    pump->startupRequest();
    ASSERT_TRUE(runUntil([&] { return pump->raisedRequests() == 0; }));
    double queueEnd = pump->lastServiceEnd(0), redrawEnd = pump->lastServiceEnd(1);
    // The service runs only inside the message loop, so the flags stay
    // raised while they are looked at here.
    pump->raiseQueueRequest();
    // The queue's interval is 2 ms: 0.5 ms after its last service 1.5 are left, and after 3 ms the
    // wait is 0, not -1.
    EXPECT_NEAR(pump->pendingWait(queueEnd + 0.5), 1.5, 1e-9);
    EXPECT_EQ(pump->pendingWait(queueEnd + 3), 0.0);
    ASSERT_TRUE(runUntil([&] { return pump->raisedRequests() == 0; }));

    redrawEnd = pump->lastServiceEnd(1);
    pump->raiseRedrawRequest();
    // For the redraw it is 33.3333 ms, of which 10 have passed.
    EXPECT_NEAR(pump->pendingWait(redrawEnd + 10), 23.3333, 1e-9);
    pump->raiseQueueRequest();
    double end = std::max(redrawEnd, pump->lastServiceEnd(0));
    EXPECT_EQ(pump->pendingWait(end + 10), 0.0); // the queue may run now
    ASSERT_TRUE(runUntil([&] { return pump->raisedRequests() == 0; }));
}

TEST_F(Pump, DestroyingThePumpWithAWakeUpPendingIsSafe) {
    pump->raiseRedrawRequest();
    ASSERT_TRUE(runUntil([&] { return pump->raisedRequests() == 0; }));
    pump->raiseRedrawRequest(); // armed for most of a refresh interval
    uint64_t before = tessel::kernel::queuePassCount();
    pump.reset();
    EXPECT_FALSE(tessel::kernel::pumpExists());
    // Longer than two redraw intervals, so a wake-up that outlived the pump would have fired by
    // now.
    runFor(80);
    EXPECT_EQ(tessel::kernel::queuePassCount(), before);
}

struct RunRecord {
    std::atomic<int> runs{0};
    // Stays -1 until the function has run, which keeps "not yet" apart from 0 for another thread.
    std::atomic<int> onMain{-1};
};

void *recordRun(RunRecord *r) {
    // Stored before the count goes up: a test that sees runs above 0 can then rely on onMain.
    r->onMain = systhread_ismainthread();
    ++r->runs;
    return nullptr;
}

TEST_F(Pump, ADueClockRunsOnTheMainThreadThroughTheSchedulerRequest) {
    RunRecord r;
    t_clock *c = clock_new(&r, (method)recordRun);
    clock_fdelay(c, 5);
    EXPECT_TRUE(runUntil([&] { return r.runs > 0; }));
    EXPECT_EQ(r.onMain, 1);
    freeobject(reinterpret_cast<t_object *>(c));
}

TEST_F(Pump, WithOverdriveTheSchedulerRequestIsNeverServedByThePump) {
    tessel::kernel::setOverdrive(true);
    RunRecord r;
    t_clock *c = clock_new(&r, (method)recordRun);
    clock_fdelay(c, 2);
    pump->raiseSchedulerRequest();
    EXPECT_TRUE(runUntil([&] { return r.runs > 0; }));
    EXPECT_EQ(r.onMain, 0); // the timer thread ran it
    runFor(20);
    EXPECT_EQ(pump->raisedRequests() & 4, 0);
    tessel::kernel::setOverdrive(false);
    freeobject(reinterpret_cast<t_object *>(c));
}

// The call's owner is null, so the record is reached through this global instead.
RunRecord *deferTarget = nullptr;
void *deferredRun(void *, t_symbol *, int16_t, t_atom *) { return recordRun(deferTarget); }

TEST_F(Pump, ADeferredCallFromAWorkerRunsOnTheMainThread) {
    RunRecord r;
    deferTarget = &r; // an owner must be null or an object
    // Joined before the loop turns, so the call is made on the worker while the main thread serves
    // nothing.
    std::thread([] { defer_low(nullptr, (method)deferredRun, nullptr, 0, nullptr); }).join();
    EXPECT_TRUE(runUntil([&] { return r.runs >= 1; }));
    EXPECT_EQ(r.onMain, 1);
}

} // namespace
