// The system timer. Where real time is the point the waits are generous;
// nothing here measures speed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kernel/main_thread_pump.h"
#include "kernel/scheduler.h"
#include "kernel/systimer_state.h"
#include "support/console_capture.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/object.h"

using namespace tessel::kernel;

namespace {

template <class F> bool waitFor(F done, int ms = 5000) {
    for (int i = 0; i < ms && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// The smallest step seen over several tries: one try alone may be stretched
// by the test being descheduled between its two reads.
TEST(SystemTimer, ReadsGrowWithSubMillisecondResolution) {
    double smallest = 1e9;
    for (int attempt = 0; attempt < 20; ++attempt) {
        double a = systimer_gettime();
        double b;
        while ((b = systimer_gettime()) == a) {
        }
        EXPECT_GT(b, a);
        if (b - a < smallest) smallest = b - a;
    }
    EXPECT_LT(smallest, 0.5);
    EXPECT_GT(systimer_hirestime(), 0.0);
}

TEST(SystemTimer, SetTimeMovesTheOrigin) {
    // Bounds are the real time the calls took, read from the counter that
    // setting the time does not move.
    double before = systimer_gettime();
    double start = systimer_hirestime();
    systimer_settime(5000);
    double now = systimer_gettime();
    double took = systimer_hirestime() - start;
    EXPECT_GE(now, 5000);
    EXPECT_LE(now, 5000 + took + 0.001);
    EXPECT_NEAR(systimerSchedulerTime(), 5000, 100 + took);
    systimer_settime(before);
}

struct Ran {
    std::atomic<int> runs{0};
};
void *countRun(Ran *r) {
    ++r->runs;
    return nullptr;
}

TEST(SystemTimer, ATickOfAnOlderGenerationDoesNothing) {
    setOverdrive(true); // ticks run the pass themselves
    systimer_stop();
    uint64_t current = systimerGeneration();
    Ran r;
    t_clock *c = clock_new(&r, (method)countRun);
    clock_fset(c, -1e9); // due long ago
    std::thread([&] { systimer_callback(current - 1); }).join();
    EXPECT_EQ(r.runs, 0);
    std::thread([&] { systimer_callback(current); }).join();
    EXPECT_EQ(r.runs, 1);
    setOverdrive(false);
    systimer_start();
    freeobject(reinterpret_cast<t_object *>(c));
}

TEST(SystemTimer, TicksWakeThePumpOnlyForDueClocks) {
    systimer_stop();
    uint64_t current = systimerGeneration();
    MainThreadEventHandler pump; // no message loop runs: raised flags stay raised
    systimer_callback(current);
    EXPECT_EQ(pump.raisedRequests() & 4, 0);
    Ran r;
    t_clock *c = clock_new(&r, (method)countRun);
    clock_fset(c, -1e9);
    systimer_callback(current);
    EXPECT_EQ(pump.raisedRequests() & 4, 4);
    EXPECT_EQ(r.runs, 0); // the pump's service would run it on the main thread
    freeobject(reinterpret_cast<t_object *>(c));
    systimer_start();
}

TEST(SystemTimer, TheIntervalMessageAcceptsOneToTwentyTheSettingAnyValue) {
    ASSERT_TRUE(systimerStarted());
    systimerIntervalMessage(25);
    EXPECT_EQ(systimerPeriod(), 1.0);
    systimerIntervalPreference(25);
    EXPECT_EQ(systimerPeriod(), 25.0);
    EXPECT_TRUE(waitFor([] { return systimerArmedPeriod() == 25.0; })); // remade by a tick
    systimerIntervalPreference(0.2);
    EXPECT_EQ(systimerPeriod(), 1.0);
    EXPECT_TRUE(waitFor([] { return systimerArmedPeriod() == 1.0; }));
    systimerIntervalMessage(1);
}

TEST(SystemTimer, StoppingAndRestartingContinuesTheSchedulerTime) {
    ASSERT_TRUE(waitFor([] { return systimerSchedulerTime() != 0; }));
    systimer_stop();
    double stoppedAt = systimerSchedulerTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    double restarted = systimer_hirestime();
    systimer_start();
    double t0 = systimerSchedulerTime();
    ASSERT_TRUE(waitFor([&] { return systimerSchedulerTime() != t0; }));
    double latest = systimerSchedulerTime();
    double sinceRestart = systimer_hirestime() - restarted;
    // The 60 ms stop is not counted: the time has moved on from where it
    // stopped by no more than the real time since the restart (however
    // long a loaded machine made the first tick wait).
    EXPECT_LE(latest - stoppedAt, sinceRestart + 0.001);
    EXPECT_GE(latest, stoppedAt);
}

TEST(SystemTimer, StartBindsTheStartHooks) {
    EXPECT_NE(gensym("systimer_notifystartiovector")->s_thing, nullptr);
    EXPECT_EQ(gensym("sched_start")->s_thing, reinterpret_cast<void *>(systimer_start));
    systimer_start(); // a running timer is left alone
    EXPECT_TRUE(systimerStarted());
}

TEST(SystemTimer, TheStepToAReferenceTimeHasATolerance) {
    // Bounds are the real time the calls took, read from the counter that
    // stepping does not move.
    double start = systimer_hirestime();
    double now = systimer_gettime();
    systimerStepTo(now + 0.5, 1.0);
    double after = systimer_gettime();
    double took = systimer_hirestime() - start;
    EXPECT_GE(after, now);
    EXPECT_LE(after, now + 0.5 + took + 0.001);
    start = systimer_hirestime();
    systimerStepTo(now + 10000, 1.0);
    after = systimer_gettime();
    took = systimer_hirestime() - start;
    EXPECT_GE(after, now + 10000);
    EXPECT_LE(after, now + 10000 + took + 0.001);
    systimer_settime(now);
}

TEST(SystemTimer, IsrSetIsNotSupported) {
    tessel::test::ConsoleCapture cap;
    EXPECT_EQ(isr_set(1), 0);
    EXPECT_EQ(inisr_set(1), 0);
    EXPECT_TRUE(cap.contains("isr_set: not supported!"));
    EXPECT_TRUE(cap.contains("inisr_set: not supported!"));
}

} // namespace
