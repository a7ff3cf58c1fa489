// The data clock and data queue element: a callback that gets its owner and
// the data word of the last arming call, on the scheduler given or, without
// one, on the global scheduler; a clock without a callback does nothing.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kernel/scheduler.h"
#include "params/param_object.h"
#include "support/queue_drain.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::params;

namespace {

// Records what the clocks and queue elements under test fire. Each test arms an element, advances
// its source of time itself (runSoon for a private scheduler, schedPoll for the global one,
// drainQueue for the queue) and then reads this vector. The fixture empties it before every test,
// so a count covers one test only, but within a test it adds up across runs.
std::vector<std::pair<void *, t_atom_long>> dataClockCalls;

void recordDataClockCall(void *owner, t_atom_long data) { dataClockCalls.emplace_back(owner, data); }

class DataClock : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before every test, so the class setup is repeated within one process.
        dataclock_initclass();
        dataClockCalls.clear();
    }
    // Runs a private scheduler to a little after its present time.
    static void runSoon(t_object *s) {
        double now = 0;
        scheduler_gettime(s, &now);
        // The target is relative to the scheduler's own time, so a second call in one test still
        // moves forward. The margin of 50 exceeds the longest delay used here, 20.
        scheduler_run(s, now + 50);
    }
    // Only its address counts: it is passed as the owner and compared with the recorded pointer.
    int owner_ = 0;
};

} // namespace

TEST_F(DataClock, TheCallbackGetsTheDataOfTheLastDelay) {
    t_object *s = scheduler_new();
    t_object *c = dataclock_new_withscheduler(&owner_, reinterpret_cast<method>(recordDataClockCall), s);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(object_classname(c), gensym("dataclock"));
    dataclock_delay(c, 10, 1);
    dataclock_delay(c, 20, 2);
    runSoon(s);
    ASSERT_EQ(dataClockCalls.size(), 1u) << "the second delay re-armed the one clock";
    EXPECT_EQ(dataClockCalls[0].first, &owner_);
    EXPECT_EQ(dataClockCalls[0].second, 2);
    // The earlier call stays in the vector, so a count still at 1 after this run proves that the
    // delay of 3 was cancelled.
    dataclock_delay(c, 10, 3);
    dataclock_unset(c);
    runSoon(s);
    EXPECT_EQ(dataClockCalls.size(), 1u) << "an unset clock stays silent";
    object_free(c);
    object_free(s);
}

TEST_F(DataClock, WithoutASchedulerTheClockRunsOnTheGlobalOne) {
    ASSERT_TRUE(systhread_ismainthread());
    t_object *s = scheduler_new();
    t_object *c = dataclock_new_withscheduler(&owner_, reinterpret_cast<method>(recordDataClockCall), nullptr);
    ASSERT_NE(c, nullptr);
    dataclock_delay(c, 0, 7);
    // The private scheduler was never given to the clock; running it first shows that the clock
    // did not end up there.
    runSoon(s);
    EXPECT_TRUE(dataClockCalls.empty()) << "not the private scheduler's clock";
    // The time passed is 1 past the present reading, beyond the due time of a clock armed with
    // delay 0.
    tessel::kernel::schedPoll(true, tessel_clock_gettime() + 1);
    ASSERT_EQ(dataClockCalls.size(), 1u);
    EXPECT_EQ(dataClockCalls[0].second, 7);
    object_free(c);
    object_free(s);
}

TEST_F(DataClock, WithoutACallbackArmingAndFiringDoNothing) {
    t_object *s = scheduler_new();
    t_object *c = dataclock_new_withscheduler(&owner_, nullptr, s);
    ASSERT_NE(c, nullptr);
    dataclock_delay(c, 5, 1);
    runSoon(s);
    t_object *q = dataqelem_new(&owner_, nullptr);
    ASSERT_NE(q, nullptr);
    dataqelem_set(q, 1);
    tessel::test::drainQueue();
    EXPECT_TRUE(dataClockCalls.empty());
    object_free(q);
    object_free(c);
    object_free(s);
}

TEST_F(DataClock, TheQueueElementRunsOnceWithTheDataOfTheLastSet) {
    t_object *q = dataqelem_new(&owner_, reinterpret_cast<method>(recordDataClockCall));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(object_classname(q), gensym("dataqelem"));
    dataqelem_set(q, 4);
    // Set again before the queue is drained, so the 4 is replaced and a single call with 5
    // remains.
    dataqelem_set(q, 5);
    EXPECT_TRUE(dataClockCalls.empty()) << "it waits for the main thread's queue";
    tessel::test::drainQueue();
    ASSERT_EQ(dataClockCalls.size(), 1u);
    EXPECT_EQ(dataClockCalls[0].first, &owner_);
    EXPECT_EQ(dataClockCalls[0].second, 5);
    object_free(q);
}
