#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kernel/scheduler.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/schedule.h"
#include "tessel/kernel/thread.h"
#include "timing_support.h"

using namespace tessel;

namespace {

struct Call {
    void *owner;
    double time;
    std::vector<t_atom_long> values;
    bool onMain;
};
std::vector<Call> calls;

void *recordCall(void *owner, t_symbol *, int16_t argc, t_atom *argv) {
    Call c{owner, tessel_clock_gettime(), {}, systhread_ismainthread() != 0};
    for (int i = 0; i < argc; ++i) c.values.push_back(atom_getlong(argv + i));
    calls.push_back(c);
    return nullptr;
}

class Scheduled : public test::TakeoverFixture {
protected:
    void SetUp() override {
        TakeoverFixture::SetUp();
        calls.clear();
        tick(100); // passes and calls start from logical time 100
    }
    // Schedules on the driver thread, as an audio callback would, so the
    // current time is the pass time.
    template <class F> void atPass(double t, F f) {
        record->time = t;
        onDriver([&] {
            record->tick();
            f();
        });
    }
};

TEST_F(Scheduled, DelayedCallsRunOnceWithCopiedAtomsNegativeDelaysAtOnce) {
    t_atom a[2];
    atom_setlong(a, 1);
    atom_setlong(a + 1, 2);
    atPass(100, [&] {
        EXPECT_EQ(schedule_delay(nullptr, (method)recordCall, 20, gensym("x"), 2, a), 0);
        EXPECT_EQ(schedule_fdelay(nullptr, (method)recordCall, -10, gensym("x"), 0, nullptr), 0);
    });
    atom_setlong(a, 50);
    tick(101);
    ASSERT_EQ(calls.size(), 1u); // the negative delay: the next pass
    EXPECT_DOUBLE_EQ(calls[0].time, 100);
    tick(120);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_DOUBLE_EQ(calls[1].time, 120);
    EXPECT_EQ(calls[1].values, (std::vector<t_atom_long>{1, 2}));
    tick(200);
    EXPECT_EQ(calls.size(), 2u); // once only
}

// A time that is not a finite number could never fall due: the call is
// refused at once, not accepted and then kept for ever.
TEST_F(Scheduled, ATimeThatIsNotAFiniteNumberIsRefused) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    using Schedule = t_max_err (*)(void *, method, double, t_symbol *, int16_t, t_atom *);
    struct Case {
        const char *name;
        Schedule schedule;
        double time;
    } cases[] = {
        {"fdelay NaN", schedule_fdelay, kNan},
        {"fdelay infinity", schedule_fdelay, kInf},
        {"fdefer NaN", schedule_fdefer, kNan},
        {"schedulef infinity", schedulef, kInf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ConsoleCapture console;
        atPass(100, [&] { EXPECT_EQ(c.schedule(nullptr, (method)recordCall, c.time, nullptr, 0, nullptr), -1); });
        EXPECT_TRUE(console.mentions("is not a finite number"));
    }
    tick(1.0e9);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Scheduled, AbsoluteTimesInThePastRunAtOnce) {
    atPass(100, [&] {
        schedule(nullptr, (method)recordCall, 50, nullptr, 0, nullptr);
        schedulef(nullptr, (method)recordCall, 130.0, nullptr, 0, nullptr);
    });
    tick(100.5);
    ASSERT_EQ(calls.size(), 1u);
    tick(130);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_DOUBLE_EQ(calls[1].time, 130);
}

TEST_F(Scheduled, FreeingTheOwnerFirstMeansTheCallNeverRuns) {
    auto *owner = test::newTestOwner();
    atPass(100, [&] { schedule_delay(owner, (method)recordCall, 10, nullptr, 0, nullptr); });
    freeobject(&owner->ob);
    tick(200);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Scheduled, ALiveOwnerGetsItsCall) {
    auto *owner = test::newTestOwner();
    atPass(100, [&] { schedule_fdelay(owner, (method)recordCall, 5, nullptr, 0, nullptr); });
    tick(110);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, owner);
    freeobject(&owner->ob);
}

TEST_F(Scheduled, DeferFormsRunOnTheMainThread) {
    atPass(100, [&] { schedule_defer(nullptr, (method)recordCall, 5, nullptr, 0, nullptr); });
    tick(110);
    EXPECT_TRUE(calls.empty()); // queued for the main thread
    sched_queue_service();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].onMain);
}

std::vector<t_atom_long> values;
void *takeValue(void *, t_atom_long v) {
    values.push_back(v);
    return nullptr;
}

TEST_F(Scheduled, AQueueHandsOverAtMost32ValuesPerRunAndRefusesWhenFull) {
    values.clear();
    t_object *q = schedule_queue_new(nullptr, (method)takeValue);
    ASSERT_NE(q, nullptr);
    // Values are queued on the driver thread, as an audio callback would:
    // there the time is the pass time. From the main thread it would be the
    // pass time plus the real time since, and a descheduled test would see
    // its value due after the next pass.
    int refused = 0;
    onDriver([&] {
        for (t_atom_long i = 0; i < 40; ++i)
            if (schedule_queue(q, i) != 0) ++refused;
    });
    EXPECT_EQ(refused, 8); // 32 slots
    tick(200);
    ASSERT_EQ(values.size(), 32u);
    for (t_atom_long i = 0; i < 32; ++i) EXPECT_EQ(values[size_t(i)], i);
    onDriver([&] { EXPECT_EQ(schedule_queue(q, 100), 0); });
    tick(201);
    EXPECT_EQ(values.size(), 33u);
    schedule_queue(q, 101);
    freeobject(q); // what is pending is handed over as the queue goes
    EXPECT_EQ(values.back(), 101);
    EXPECT_EQ(schedule_queue(q, 1), -1);
    EXPECT_EQ(schedule_queue(nullptr, 1), -1);
}

TEST_F(Scheduled, AQueueWhoseOwnerIsGoneHandsNothingOver) {
    values.clear();
    auto *owner = test::newTestOwner();
    t_object *q = schedule_queue_new(owner, (method)takeValue);
    schedule_queue(q, 5);
    freeobject(&owner->ob);
    tick(300);
    EXPECT_TRUE(values.empty());
    freeobject(q);
}

} // namespace
