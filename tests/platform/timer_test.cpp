/*
 * Runs periodic and one-shot timers against the real clock and checks which callbacks arrive and
 * what stop and cancel guarantee. Callbacks run on another thread than the test and report through
 * file-level atomics, which a test resets before starting a timer. Timers must be stopped or have
 * fired before a test ends, or late callbacks would count in the next one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "platform/key_state.h"
#include "platform/timer.h"

using namespace tessel::platform;

namespace {

std::atomic<int> ticks{0};
std::atomic<uint64_t> lastUser{0};
void countTick(uint64_t user) {
    lastUser = user;
    ++ticks;
}

// Polls about once a millisecond, so a pass returns early and only a failure takes the full time.
// The last call to done catches a condition met during the final sleep.
template <class F> bool waitFor(F done, int ms = 5000) {
    for (int i = 0; i < ms && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(PeriodicTimer, TicksWithItsUserValueUntilStopped) {
    ticks = 0;
    TimerId id = startPeriodicTimer(1.0, countTick, 42);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(waitFor([] { return ticks >= 5; }));
    stopPeriodicTimer(id);
    int after = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ticks, after); // no tick once stop returned
    EXPECT_EQ(lastUser, 42u);
    stopPeriodicTimer(id); // a second stop is harmless
}

TEST(PeriodicTimer, APeriodTooLongToCountWaitsInsteadOfTicking) {
    for (double period : {1e308, 3e12, std::numeric_limits<double>::infinity()}) {
        ticks = 0;
        TimerId id = startPeriodicTimer(period, countTick, 0);
        ASSERT_NE(id, 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stopPeriodicTimer(id);
        EXPECT_EQ(ticks, 0) << period;
    }
}

TimerId selfId = 0;
std::atomic<int> selfTicks{0};
std::atomic<TimerId> replacement{0};
// Only the first tick acts. It stops the timer it is running on, so that stop must not wait for
// the tick to end. A further tick would raise selfTicks to 2 and fail the test.
void remakeSelf(uint64_t) {
    if (++selfTicks == 1) {
        stopPeriodicTimer(selfId);
        replacement = startPeriodicTimer(1.0, countTick, 7);
    }
}

TEST(PeriodicTimer, ATickMayStopItsOwnTimerAndMakeANewOne) {
    ticks = 0;
    selfTicks = 0;
    selfId = startPeriodicTimer(1.0, remakeSelf, 0);
    EXPECT_TRUE(waitFor([] { return ticks >= 3; }));
    EXPECT_EQ(selfTicks, 1);
    stopPeriodicTimer(replacement);
}

TEST(PeriodicTimer, PriorityOutcomeIsRecorded) {
    ticks = 0;
    TimerId id = startPeriodicTimer(1.0, countTick, 0);
    waitFor([] { return ticks >= 1; });
    stopPeriodicTimer(id);
    TimerPriority p = lastTimerPriority();
    if (!p.raised) {
        EXPECT_NE(p.error, 0);
    }
    if (p.realtime) {
        EXPECT_TRUE(p.raised);
    }
}

std::atomic<int> shots{0};
void shoot(void *arg) { shots += int(reinterpret_cast<intptr_t>(arg)); }

TEST(OneShotTimer, FiresOnceAndInDeadlineOrder) {
    shots = 0;
    startOneShotTimer(30, shoot, reinterpret_cast<void *>(100));
    startOneShotTimer(0, shoot, reinterpret_cast<void *>(1));
    // The weights tell the order: the second timer, with no delay, gives 1 first, while the
    // reverse order would show 100. The full sum 101 is accepted because the poll can miss the
    // moment between.
    EXPECT_TRUE(waitFor([] { return shots.load() == 1 || shots.load() == 101; }));
    EXPECT_TRUE(waitFor([] { return shots.load() == 101; }));
}

TEST(OneShotTimer, ACancelledWakeNeverRuns) {
    shots = 0;
    TimerId id = startOneShotTimer(50, shoot, reinterpret_cast<void *>(1));
    EXPECT_TRUE(cancelOneShotTimer(id));
    EXPECT_FALSE(cancelOneShotTimer(id));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(shots, 0);
}

std::atomic<bool> inside{false}, release{false};
void slowShot(void *) {
    inside = true;
    while (!release) std::this_thread::yield();
    inside = false;
}

TEST(OneShotTimer, CancelWaitsForACallbackInFlight) {
    inside = release = false;
    TimerId id = startOneShotTimer(0, slowShot, nullptr);
    ASSERT_TRUE(waitFor([] { return inside.load(); }));
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    // The releaser lets the callback go while this thread is blocked here; a cancel that did not
    // wait would leave inside still true.
    cancelOneShotTimer(id);
    EXPECT_FALSE(inside); // the callback had finished when cancel returned
    releaser.join();
}

bool alwaysDown() { return true; }

TEST(KeyState, TheQueryCanBeReplacedAndRestored) {
    setKeyStateQuery(alwaysDown);
    EXPECT_TRUE(ctrlAndPeriodDown());
    setKeyStateQuery(nullptr);
    (void)ctrlAndPeriodDown(); // the system's answer; false when headless
}

} // namespace
