// Transport task lists: regular clocks run once in placing order within a
// 3-tick window and move with seeks (onto a quantum's grid when they have
// one); permanent clocks run whenever the running timeline passes them;
// services stop after a task that seeks, run at most 300 tasks, and the
// lists can be posted and kept in named event lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/time/transport_record.h"
#include "support/console_capture.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/class.h"
#include "time_support.h"

using tessel::test::ConsoleCapture;
using tessel::test::taskRuns;
using tessel::test::TimingFixture;

namespace {

class TransportTasks : public TimingFixture {
  protected:
    void SetUp() override {
        TimingFixture::SetUp();
        x = transport("tasks_transport");
    }
    t_itm *x = nullptr;
};

TEST_F(TransportTasks, EqualTicksRunInTheOrderTheyWereSet) {
    at(0, [&] {
        itm_resume(x);
        for (int tag = 1; tag <= 4; ++tag) itmclock_set(task(tag, x), x, nullptr, 960);
        itmclock_set(task(9, x), x, nullptr, 480);
    });
    at(2000);
    EXPECT_EQ(ranTags(), (std::vector<int>{9, 1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(taskRuns()[0].ms, 500);
    EXPECT_DOUBLE_EQ(taskRuns()[1].ms, 1000);
}

TEST_F(TransportTasks, TasksUpToThreeTicksAheadRunInTheSameService) {
    at(0, [&] {
        itm_resume(x);
        itmclock_set(task(1, x), x, nullptr, 480);
        itmclock_set(task(2, x), x, nullptr, 482);
        itmclock_set(task(3, x), x, nullptr, 484);
    });
    at(501);
    ASSERT_EQ(ranTags(), (std::vector<int>{1, 2}));
    EXPECT_DOUBLE_EQ(taskRuns()[1].ms, 500);
    EXPECT_DOUBLE_EQ(taskRuns()[1].ticks, 482); // inside a task, its own tick time
    at(600);
    ASSERT_EQ(ranTags(), (std::vector<int>{1, 2, 3}));
    EXPECT_NEAR(taskRuns()[2].ms, 484 / 0.96, 1e-9);
}

TEST_F(TransportTasks, APermanentClockRunsEachTimeTheTimelinePassesIt) {
    t_itmclock *once = task(1, x);
    t_itmclock *always = task(2, x, true);
    at(0, [&] {
        itm_resume(x);
        itmclock_set(once, x, nullptr, 960);
        itmclock_set(always, x, nullptr, 960);
    });
    at(1500, [&] { itm_seek(x, itm_getticks(x), 0, 0); });
    at(3000);
    EXPECT_EQ(ranTags(), (std::vector<int>{1, 2, 2}));
    EXPECT_DOUBLE_EQ(taskRuns()[2].ms, 2500);
    EXPECT_DOUBLE_EQ(taskRuns()[2].ticks, 960);
    EXPECT_EQ(x->permanent.head, always);
}

TEST_F(TransportTasks, ASeekMovesRegularClocksAndQuantizedOnesOntoTheirGrid) {
    t_itmclock *plain = task(1, x);
    t_itmclock *quantized = task(2, x);
    at(0, [&] {
        itm_seek(x, 0, 1000, 0);
        itmclock_set(plain, x, nullptr, 1200);
        itmclock_delay(quantized, x, nullptr, 200, 480);
        itm_seek(x, 1000, 5000, 0);
    });
    EXPECT_DOUBLE_EQ(plain->target, 5200);
    EXPECT_DOUBLE_EQ(quantized->target, 5280);
    // A clock set in the past while stopped is not moved before the new spot.
    t_itmclock *past = task(3, x);
    at(1, [&] {
        itmclock_set(past, x, nullptr, 4000);
        itm_seek(x, 5000, 6000, 0);
    });
    EXPECT_DOUBLE_EQ(past->target, 6000);
    EXPECT_DOUBLE_EQ(plain->target, 6200);
    // The list stays in due order: the quantized clock (at 6240 now) runs after.
    at(2, [&] { itm_resume(x); });
    at(1000);
    EXPECT_EQ(ranTags(), (std::vector<int>{3, 1, 2}));
}

TEST_F(TransportTasks, ATaskThatSeeksEndsTheServiceAfterItself) {
    // A marker set by the seeking task runs before the next service.
    tessel::test::TaskTag markerTag{0, nullptr, {}};
    t_clock *marker =
        clock_new_withscheduler(&markerTag, reinterpret_cast<method>(tessel::test::recordTask), scheduler);
    t_itmclock *perm = task(7, x, true);
    t_itmclock *seeker = task(1, x, false, [&] {
        itm_seek(x, 480, 0, 0);
        clock_fdelay(marker, 0);
    });
    at(0, [&] {
        itm_resume(x);
        itmclock_set(seeker, x, nullptr, 480);
        itmclock_set(task(2, x), x, nullptr, 480);
        itmclock_set(task(3, x), x, nullptr, 480);
        itmclock_set(perm, x, nullptr, 600);
    });
    at(500);
    // Moved back to 0 with the seek, the others would have been due in the
    // same service; they run in the next one.
    ASSERT_EQ(ranTags(), (std::vector<int>{1, 0, 2, 3}));
    EXPECT_DOUBLE_EQ(taskRuns()[2].ticks, 0);
    EXPECT_DOUBLE_EQ(taskRuns()[2].ms, 500);
    // The permanent clock is armed from the new position.
    at(2000);
    ASSERT_EQ(ranTags(), (std::vector<int>{1, 0, 2, 3, 7}));
    EXPECT_DOUBLE_EQ(taskRuns()[4].ms, 500 + 625);
    freeobject(reinterpret_cast<t_object *>(marker));
}

TEST_F(TransportTasks, AStoppedTransportRunsNothingWhenItsPermanentClockFires) {
    t_itmclock *perm = task(1, x, true);
    t_itmclock *reg = task(2, x);
    at(0, [&] {
        itm_resume(x);
        itmclock_set(perm, x, nullptr, 960);
        itmclock_set(reg, x, nullptr, 960);
    });
    at(500, [&] { itm_pause(x); });
    at(3000);
    EXPECT_TRUE(taskRuns().empty());
    at(3000, [&] { itm_resume(x); }); // from 480 ticks on
    at(3499);
    EXPECT_TRUE(taskRuns().empty());
    at(3500);
    // Both services are armed for the same moment, the regular one first.
    EXPECT_EQ(ranTags(), (std::vector<int>{2, 1}));
}

TEST_F(TransportTasks, AServiceRunsAtMost300Tasks) {
    at(0, [&] {
        itm_resume(x);
        for (int tag = 0; tag < 301; ++tag) itmclock_set(task(tag, x), x, nullptr, 480);
    });
    at(800);
    EXPECT_EQ(taskRuns().size(), 300u);
    // The last one waits until the regular clock is armed again.
    at(900, [&] { itm_poke(x, itm_getticks(x)); });
    at(901);
    ASSERT_EQ(taskRuns().size(), 301u);
    EXPECT_EQ(taskRuns().back().tag, 300);
    EXPECT_DOUBLE_EQ(taskRuns().back().ms, 900);
}

TEST_F(TransportTasks, UnsettingAndFreeingTakeClocksOut) {
    t_itmclock *a = task(1, x);
    t_itmclock *b = task(2, x, true);
    at(0, [&] {
        itm_resume(x);
        itmclock_set(a, x, nullptr, 480);
        itmclock_set(b, x, nullptr, 480);
        itmclock_unset(a);
        itmclock_unset(a); // nothing when it is not placed
        itmclock_unset(b);
        t_itmclock *c = itmclock_new(nullptr, nullptr, nullptr, nullptr, 0);
        itmclock_set(c, x, nullptr, 480);
        freeobject(reinterpret_cast<t_object *>(c));
    });
    at(1000);
    EXPECT_TRUE(taskRuns().empty());
    EXPECT_EQ(x->regular.head, nullptr);
    EXPECT_EQ(x->permanent.head, nullptr);
}

TEST_F(TransportTasks, APermanentTaskMayUnsetTheClockAfterIt) {
    t_itmclock *second = task(2, x, true);
    t_itmclock *first = task(1, x, true, [&] { itmclock_unset(second); });
    t_itmclock *third = task(3, x, true);
    at(0, [&] {
        itm_resume(x);
        itmclock_set(first, x, nullptr, 480);
        itmclock_set(second, x, nullptr, 480);
        itmclock_set(third, x, nullptr, 480);
    });
    at(600);
    EXPECT_EQ(ranTags(), (std::vector<int>{1, 3}));
}

TEST_F(TransportTasks, ATaskMayDropTheLastReferenceOfItsTransport) {
    t_itm *own = itm_new(gensym("tasks_dropped"), scheduler, nullptr);
    itm_reference(own);
    t_itmclock *c = task(1, own, false, [&] { itm_dereference(own); });
    t_itmclock *later = task(2, own);
    at(0, [&] {
        itm_resume(own);
        itmclock_set(c, own, nullptr, 480);
        itmclock_set(later, own, nullptr, 481);
    });
    at(600);
    EXPECT_EQ(ranTags(), (std::vector<int>{1, 2}));
    EXPECT_EQ(itm_getnamed(gensym("tasks_dropped"), scheduler, nullptr, 0), nullptr);
}

// Owners of the dump test: a class whose name shows in the dump.
t_class *dumpOwnerClass() {
    static t_class *c = [] {
        t_class *k = class_new("dump_owner", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(TransportTasks, TheDumpPostsEveryList) {
    {
        ConsoleCapture console;
        itm_dump(x);
        EXPECT_EQ(console.texts(),
                  (std::vector<std::string>{"tasks_transport regular list:", "tasks_transport permanent list:",
                                            "tasks_transport current eventlist:"}));
    }
    auto *owner = static_cast<t_object *>(object_alloc(dumpOwnerClass()));
    t_itmclock *owned = itmclock_new(owner, nullptr, nullptr, nullptr, 0);
    t_itmclock *ownerless = itmclock_new(nullptr, nullptr, nullptr, nullptr, 1);
    t_itmclock *bad = task(5, x); // its owner is no object
    itmclock_set(owned, x, nullptr, 12.5);
    itmclock_set(bad, x, nullptr, 20);
    itmclock_set(ownerless, x, nullptr, 960);
    itm_switcheventlist(x, nullptr);
    ConsoleCapture console;
    itm_dump(x);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"tasks_transport regular list:", "dump_owner 12.50",
                                                         "BAD OWNER -- this is not good",
                                                         "tasks_transport permanent list:", "<no owner> 960.00",
                                                         "tasks_transport current eventlist:", "<no owner> 960.00"}));
    freeobject(reinterpret_cast<t_object *>(owned));
    freeobject(reinterpret_cast<t_object *>(ownerless));
    freeobject(owner);
}

TEST_F(TransportTasks, NamedEventListsAreKeptListedAndDeleted) {
    t_itmclock *c = task(1, x, true);
    itmclock_set(c, x, gensym("verse"), 480);
    EXPECT_EQ(x->permanent.head, nullptr);
    int32_t n = 0;
    t_symbol **names = nullptr;
    itm_geteventlistnames(x, &n, &names);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(names[0], gensym("verse"));
    sysmem_freeptr(names);

    EXPECT_EQ(itm_switcheventlist(x, gensym("chorus")), nullptr);
    EXPECT_EQ(x->eventlistseek, 0);
    void *verse = itm_switcheventlist(x, gensym("verse"));
    EXPECT_NE(verse, nullptr);
    EXPECT_EQ(x->eventlistseek, 1);
    x->eventlistseek = 0;

    itm_deleteeventlist(x, gensym("chorus")); // no such list: nothing
    itm_deleteeventlist(x, gensym("verse"));
    EXPECT_EQ(x->currenteventlist, &x->permanent);
    EXPECT_EQ(x->eventlistseek, 1);
    itm_geteventlistnames(x, &n, &names);
    EXPECT_EQ(n, 0);
    // The clock outlives its list, placed nowhere.
    itmclock_unset(c);
    itmclock_set(c, x, nullptr, 480);
    EXPECT_EQ(x->permanent.head, c);
}

} // namespace
