/*
 * Checks the background task calls using functions that block until the test lets them go, so the
 * test decides which tasks are running, waiting or finished. Tasks are queued through run, which
 * passes a Gate as the owner and an int tag as the argument. gatedTask logs the tag, raises
 * started and sleeps until open is set; gatedDone then records its thread and the completion. The
 * start log is shared by the tests and guarded by logLock. The gates live on a test's stack and
 * must outlive their tasks, so they are opened and the tasks joined before the test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/backgroundtask.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

// A task that waits until it is released, and logs what ran.
struct Gate {
    // Set by the test and polled by a worker, while the other flags go the opposite way; they are
    // atomic because both threads touch them without a lock.
    std::atomic<bool> open{false};
    std::atomic<bool> started{false};
    std::atomic<bool> completed{false};
    std::atomic<bool> completionOnWorker{false};
    int order = -1;
};

std::mutex logLock;
// Holds the tags in the order the tasks began. Only the first test clears it, so the others use
// tags of their own, such as 51, to find their entries.
std::vector<int> startOrder;

void *gatedTask(Gate *g, void *tag, t_backgroundtask *) {
    {
        // The inner scope releases the lock before the wait below. Held any longer, one blocked
        // task would keep the others from logging and raising started.
        std::lock_guard<std::mutex> l(logLock);
        startOrder.push_back(int(reinterpret_cast<intptr_t>(tag)));
    }
    // Raised after the tag is logged, so a test that has seen started also finds the tag in
    // startOrder.
    g->started = true;
    while (!g->open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return nullptr;
}

void *gatedDone(Gate *g, void *, t_backgroundtask *) {
    // Stored before completed, so whoever sees completed also sees the final value of this flag.
    g->completionOnWorker = systhread_ismainthread() == 0;
    g->completed = true;
    return nullptr;
}

// Polls about once a millisecond for at most ms rounds. The condition is asked once more at the
// end, so one that turns true during the last sleep still counts.
template <class F> bool waitFor(F done, int ms = 5000) {
    for (int i = 0; i < ms && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// The tag travels as the pointer's value and points at nothing. The gate's address is the owner,
// which is what lets tasks be purged or joined by owner later.
t_max_err run(Gate &g, int tag, t_backgroundtask **out = nullptr) {
    return backgroundtask_execute(&g, reinterpret_cast<void *>(intptr_t(tag)), (method)gatedTask, (method)gatedDone, out,
                                  0);
}

TEST(BackgroundTask, FourRunAtOnceAndTheFifthStartsWhenOneFinishesInQueueOrder) {
    startOrder.clear();
    Gate g[5];
    t_backgroundtask *t[5];
    for (int i = 0; i < 5; ++i) ASSERT_EQ(run(g[i], i, &t[i]), 0);
    ASSERT_TRUE(waitFor([&] { return g[0].started && g[1].started && g[2].started && g[3].started; }));
    // That something does not start can only be shown by allowing it time: four gated tasks hold
    // the workers, and the fifth gets 30 ms in which it must stay queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(g[4].started);
    g[2].open = true;
    // The join returns after the completion function has run, so completed can be checked at once
    // without polling.
    EXPECT_EQ(backgroundtask_join(t[2]), 0);
    EXPECT_TRUE(g[2].completed);
    EXPECT_TRUE(g[2].completionOnWorker);
    ASSERT_TRUE(waitFor([&] { return g[4].started.load(); }));
    for (Gate &x : g) x.open = true;
    for (t_backgroundtask *x : t) backgroundtask_join(x);
    // The first four start on different workers and may log in any order, so they are compared
    // sorted. Only the fifth has a fixed place, at index 4.
    std::vector<int> firstFour(startOrder.begin(), startOrder.begin() + 4);
    std::sort(firstFour.begin(), firstFour.end());
    EXPECT_EQ(firstFour, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(startOrder[4], 4);
}

// The result of a cancel tells the two cases apart: 0 when a waiting task was taken out and
// neither of its functions runs, 1 when the task had already started and the call waited for its
// end.
TEST(BackgroundTask, CancelRemovesAWaitingTaskAndWaitsForARunningOne) {
    Gate busy[4], queued, other;
    t_backgroundtask *running[4], *waitingTask, *otherTask;
    for (int i = 0; i < 4; ++i) run(busy[i], 10 + i, &running[i]);
    ASSERT_TRUE(waitFor([&] { return busy[0].started && busy[1].started && busy[2].started && busy[3].started; }));
    run(queued, 20, &waitingTask);
    EXPECT_EQ(backgroundtask_cancel(waitingTask), 0);
    EXPECT_FALSE(queued.started);
    EXPECT_FALSE(queued.completed);
    // Cancelling a running task blocks this thread, so another thread has to open the gate or
    // neither would ever go on.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        busy[0].open = true;
    });
    EXPECT_EQ(backgroundtask_cancel(running[0]), 1);
    EXPECT_TRUE(busy[0].completed); // its completion had run
    opener.join();
    for (Gate &b : busy) b.open = true;
    for (t_backgroundtask *r : running) backgroundtask_join(r);
    other.open = true;
    run(other, 30, &otherTask);
    backgroundtask_join(otherTask);
    // Finished tasks are known no more, whatever reuses their memory.
    EXPECT_EQ(backgroundtask_join(running[1]), -1);
    // A task that is no longer known also gives 1, so 1 does not by itself mean that a running
    // task was waited for.
    EXPECT_EQ(backgroundtask_cancel(waitingTask), 1);
    EXPECT_EQ(backgroundtask_join(nullptr), -1);
}

TEST(BackgroundTask, PurgingAnObjectRemovesItsWaitingTasksAndWaitsForTheRunningOne) {
    Gate owner; // the owner handed to the functions
    Gate busy[3];
    t_backgroundtask *b[3];
    for (int i = 0; i < 3; ++i) run(busy[i], 40 + i, &b[i]);
    ASSERT_TRUE(waitFor([&] { return busy[0].started && busy[1].started && busy[2].started; }));
    t_backgroundtask *mine[3];
    run(owner, 50, &mine[0]); // takes the fourth worker
    ASSERT_TRUE(waitFor([&] { return owner.started.load(); }));
    run(owner, 51, &mine[1]);
    run(owner, 52, &mine[2]);
    // The running task is let go only once the purge has taken the waiting
    // ones away (every worker is busy, so they cannot have run): a join of
    // each returns then. Opened after a fixed time instead, a test
    // descheduled before the purge would let 51 start on the freed worker.
    std::thread opener([&] {
        backgroundtask_join(mine[1]);
        backgroundtask_join(mine[2]);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        owner.open = true;
    });
    // A Gate is no t_object; the cast only passes the same address that run gave as the owner. The
    // call returns once task 50 has ended.
    EXPECT_EQ(backgroundtask_purge_object(reinterpret_cast<t_object *>(&owner)), 0);
    opener.join();
    EXPECT_EQ(backgroundtask_join(mine[0]), -1);
    EXPECT_EQ(backgroundtask_join(mine[1]), -1); // removed, never ran
    {
        std::lock_guard<std::mutex> l(logLock);
        EXPECT_EQ(std::count(startOrder.begin(), startOrder.end(), 51), 0);
    }
    for (Gate &x : busy) x.open = true;
    // Joins by owner instead of by task. The three tasks have different gates as owners, so the
    // others still need the joins that follow.
    backgroundtask_join_object(reinterpret_cast<t_object *>(&busy[0]));
    for (t_backgroundtask *x : b) backgroundtask_join(x);
}

// Starts at a value other than the expected -1, so the check proves that the inner join was called
// and returned.
std::atomic<int> selfJoin{99};
void *joinsItself(void *, void *, t_backgroundtask *self) {
    selfJoin = int(backgroundtask_join(self));
    return nullptr;
}

TEST(BackgroundTask, ATaskJoiningItselfGetsAnErrorInsteadOfWaitingForever) {
    t_backgroundtask *t;
    ASSERT_EQ(backgroundtask_execute(nullptr, nullptr, (method)joinsItself, nullptr, &t, 0), 0);
    backgroundtask_join(t);
    EXPECT_EQ(selfJoin, -1);
}

// The message variant sends the selectors with copies of the atoms.
struct Receiver {
    // Comes first so that a Receiver pointer and a pointer to its object are the same address,
    // which the casts and method calls rely on.
    t_object ob;
    std::atomic<int> got;
    std::atomic<t_atom_long> value;
    std::atomic<int> done;
};

void *receiverWork(Receiver *x, t_symbol *, int64_t argc, t_atom *argv) {
    x->value = argc ? atom_getlong(argv) : -1;
    ++x->got;
    return nullptr;
}
void *receiverDone(Receiver *x, t_symbol *, int64_t, t_atom *) {
    ++x->done;
    return nullptr;
}

TEST(BackgroundTask, TheMessageVariantSendsBothMessages) {
    // A static initialiser runs once per process, so the class is not registered again if the test
    // is repeated.
    static t_class *c = [] {
        t_class *k = class_new("backgroundtask_test_receiver", nullptr, nullptr, int32_t(sizeof(Receiver)), nullptr, 0);
        class_addmethod(k, (method)receiverWork, "work", ATOMTYPE_GIMME, 0);
        class_addmethod(k, (method)receiverDone, "done", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<Receiver *>(object_alloc(c));
    t_atom a;
    atom_setlong(&a, 42);
    t_backgroundtask *t;
    ASSERT_EQ(backgroundtask_execute_method(&x->ob, gensym("work"), 1, &a, &x->ob, gensym("done"), 0, nullptr, &t, 7),
              0);
    // Overwrites the caller's atom straight after queueing. The receiver must still get 42, which
    // holds only if the task works from a copy.
    atom_setlong(&a, 0);
    backgroundtask_join_object(&x->ob);
    EXPECT_EQ(x->got, 1);
    EXPECT_EQ(x->value, 42);
    EXPECT_EQ(x->done, 1);
    freeobject(&x->ob);
}

TEST(BackgroundTaskDeathTest, AfterShutdownBeganNothingMoreIsQueued) {
    // This style starts the test program afresh for the child instead of just forking a process in
    // which worker threads may already exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Shutdown affects the whole process, so it is confined to a child. The child exits with 0
    // only if queueing after backgroundtask_joinall gives -1.
    EXPECT_EXIT(
        {
            Gate g;
            g.open = true;
            run(g, 1);
            backgroundtask_joinall();
            std::exit(run(g, 2) == -1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
