/*
 * Exercises the main-thread queue: elements that are set, moved, unset and freed, and calls
 * deferred through it or through the redraw list. Nothing runs by itself here; a test queues its
 * work, calls the service function and then looks at what the callbacks left in the globals `ran`,
 * `calls` and `seenContext`. The queue belongs to the process, so the fixtures empty it around
 * each test. Several tests also start a worker thread, and join it before they serve the queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kernel/qelem.h"
#include "kernel/scheduler.h"
#include "platform/key_state.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/systimer.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/event_context.h"
#include "tessel/object/obex.h"
#include "timing_support.h"

using namespace tessel;

namespace {

// Has no lock: the workers only set elements, and the callbacks that append here run in passes
// made on the test's own thread.
std::vector<std::string> ran;

// An element's first argument is handed to its function, so the tests pass the name to be noted in
// place of an owner.
void *note(const char *name) {
    ran.push_back(name);
    return nullptr;
}

// Runs queue passes until the queue is empty (each pass runs at most the
// throttle's worth).
void drainQueue() {
    // sched_idledequeue gives 0 while at least a full pass is waiting. With 25 elements and a
    // throttle of 10, two passes leave 5, the loop ends, and the extra pass runs those. The limit
    // of 100 ends the loop even if elements keep setting themselves again.
    for (int i = 0; i < 100 && sched_idledequeue() == 0; ++i) sched_queue_service();
    sched_queue_service();
}

class Queue : public ::testing::Test {
protected:
    void SetUp() override {
        // Drained before the clear, since leftovers may still write to `ran`.
        drainQueue();
        ran.clear();
    }
    void TearDown() override {
        // Frees each element in `made`, so a test that frees one itself must keep it out of that
        // list. Freeing comes before draining, so that what the test left queued does not run.
        for (t_qelem *q : made) qelem_free(q);
        drainQueue();
    }
    t_qelem *make(const char *name) {
        made.push_back(qelem_new(const_cast<char *>(name), (method)note));
        return made.back();
    }
    std::vector<t_qelem *> made;
};

TEST_F(Queue, AnElementSetManyTimesFromTwoThreadsRunsOnce) {
    t_qelem *q = make("once");
    qelem_set(q);
    std::thread other([q] {
        qelem_set(q);
        qelem_set(q);
    });
    other.join();
    sched_queue_service();
    // A second entry for the same element would run here, if not in the first pass.
    sched_queue_service();
    EXPECT_EQ(ran, std::vector<std::string>{"once"});
}

TEST_F(Queue, FrontMovesAQueuedElementToTheHead) {
    t_qelem *a = make("a"), *b = make("b"), *c = make("c");
    qelem_set(a);
    qelem_set(b);
    qelem_set(c);
    // The queue goes from a, b, c to c, a, b, and the unset then leaves c, a.
    qelem_front(c);
    qelem_unset(b);
    sched_queue_service();
    EXPECT_EQ(ran, (std::vector<std::string>{"c", "a"}));
}

TEST_F(Queue, APassRunsAtMostTheThrottleAndCountsAtItsStart) {
    static const char *names[25];
    for (int i = 0; i < 25; ++i) {
        names[i] = "x";
        qelem_set(make(names[i]));
    }
    int32_t old = -2;
    // Passing -1 serves to read the throttle. `old` starts at -2, so a value that was never
    // written would show.
    EXPECT_EQ(sched_setqueuethrottle(-1, &old), 10);
    EXPECT_EQ(old, 10);
    EXPECT_EQ(sched_idledequeue(), 0); // at least the throttle's worth waits
    sched_queue_service();
    EXPECT_EQ(ran.size(), 10u);
    sched_queue_service();
    sched_queue_service();
    EXPECT_EQ(ran.size(), 25u);
    EXPECT_EQ(sched_idledequeue(), 1);
}

t_qelem *requeued = nullptr;
void *setsItselfAgain(void *) {
    ran.push_back("again");
    // This set counts for the next pass: the first pass ends with one run and the second with two.
    qelem_set(requeued);
    return nullptr;
}

TEST_F(Queue, AnElementThatSetsItselfRunsOncePerPass) {
    requeued = qelem_new(nullptr, (method)setsItselfAgain);
    made.push_back(requeued);
    qelem_set(requeued);
    sched_queue_service();
    EXPECT_EQ(ran.size(), 1u);
    sched_queue_service();
    EXPECT_EQ(ran.size(), 2u);
    qelem_unset(requeued);
}

TEST_F(Queue, TheLockoutHookStopsPasses) {
    // The hook is a function pointer kept in a symbol's s_thing, so it has to be checked for null
    // before the call.
    auto disable = reinterpret_cast<int32_t (*)(int32_t)>(gensym("sched_disablequeue")->s_thing);
    ASSERT_NE(disable, nullptr);
    qelem_set(make("later"));
    // The hook returns the earlier state: 0 when it locks, 1 when it unlocks.
    EXPECT_EQ(disable(1), 0);
    sched_queue_service();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(disable(0), 1);
    sched_queue_service();
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(Queue, FreeingAQueuedElementAsAnObjectTakesItOffTheQueue) {
    // Made without make(), because TearDown would otherwise free it a second time.
    t_qelem *q = qelem_new(const_cast<char *>("freed"), (method)note);
    t_qelem *after = make("after");
    qelem_set(q);
    qelem_set(after);
    freeobject(reinterpret_cast<t_object *>(q));
    sched_queue_service();
    EXPECT_EQ(ran, std::vector<std::string>{"after"});
}

std::atomic<int> inQueueSeen{-1};
void *lookAtQueueMark(void *) {
    inQueueSeen = sched_isinqueue();
    return nullptr;
}

TEST_F(Queue, TheInQueueMarkIsSetWhileAPassRuns) {
    made.push_back(qelem_new(nullptr, (method)lookAtQueueMark));
    qelem_set(made.back());
    EXPECT_EQ(sched_isinqueue(), 0);
    sched_queue_service();
    EXPECT_EQ(inQueueSeen, 1);
}

bool ctrlPeriod() { return true; }

TEST_F(Queue, CtrlAndPeriodStopTheScheduler) {
    // The replaced query reports the keys as held down, so a queue pass raises the stop count.
    platform::setKeyStateQuery(ctrlPeriod);
    sched_queue_service();
    EXPECT_GT(kernel::stopCount(), 0);
    kernel::schedulerResume();
    // Not while the scheduler is suspended.
    sched_suspend();
    sched_queue_service();
    EXPECT_EQ(kernel::stopCount(), 0);
    sched_resume();
    // Has to come before the drain and the later tests, whose passes would otherwise find the keys
    // still held.
    platform::setKeyStateQuery(nullptr);
    drainQueue();
}

// What a running element or call finds as its event context.
struct SeenContext {
    int32_t kind = -1;
    void *object = nullptr;
};
SeenContext seenContext;
void *lookAtContext(void *) {
    t_eventcontext *ec = eventcontext_get();
    // With no context the record goes back to -1 and null, so an older result can't pass for a new
    // one.
    seenContext = ec ? SeenContext{ec->kind, ec->object} : SeenContext{};
    return nullptr;
}

TEST_F(Queue, AnElementRunsInsideAQueueContextOfItsOwner) {
    int owner = 0;
    made.push_back(qelem_new(&owner, (method)lookAtContext));
    qelem_set(made.back());
    t_eventcontext *before = eventcontext_get();
    sched_queue_service();
    EXPECT_EQ(seenContext.kind, EVENTCONTEXT_CLASS_QUEUE);
    EXPECT_EQ(seenContext.object, &owner);
    // The pass has to put back the context that was current before it, whether that was null or
    // not.
    EXPECT_EQ(eventcontext_get(), before);
}

// ---- deferred calls ----

struct Call {
    void *owner;
    std::string selector;
    std::vector<t_atom_long> values;
    bool onMain;
};
std::vector<Call> calls;

// Copies the atoms' values out during the call, so the tests don't depend on how long argv lives.
// A null selector becomes empty text, and a count of zero or less gives no values.
void *recordCall(void *owner, t_symbol *s, int16_t argc, t_atom *argv) {
    Call c{owner, s ? s->s_name : "", {}, systhread_ismainthread() != 0};
    for (int i = 0; i < argc; ++i) c.values.push_back(atom_getlong(argv + i));
    calls.push_back(c);
    return nullptr;
}

class Deferred : public Queue {
protected:
    void SetUp() override {
        // The base drains first, and that may still add to `calls`; the clear has to follow it.
        Queue::SetUp();
        calls.clear();
    }
};

TEST_F(Deferred, DeferOnTheMainThreadCallsAtOnce) {
    t_atom a[2];
    atom_setlong(a, 4);
    atom_setlong(a + 1, 5);
    // No pass is made in this test: on the main thread the call has happened by the time defer
    // returns, and there is no handle to give back.
    EXPECT_EQ(defer(nullptr, (method)recordCall, gensym("now"), 2, a), nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].values, (std::vector<t_atom_long>{4, 5}));
    EXPECT_EQ(defer_medium(nullptr, (method)recordCall, gensym("now"), 0, nullptr), nullptr);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(Deferred, DeferFromAnotherThreadRunsLaterOnTheMainThreadWithCopiedAtoms) {
    void *handle = nullptr;
    std::thread worker([&] {
        t_atom a;
        atom_setlong(&a, 7);
        // The atom is a local of the worker and is gone before the pass runs, so the call can't
        // rely on its address. The handle is read only after the join.
        handle = defer(nullptr, (method)recordCall, gensym("later"), 1, &a);
        atom_setlong(&a, 99); // the call keeps its own copy
    });
    worker.join();
    EXPECT_NE(handle, nullptr);
    EXPECT_TRUE(calls.empty());
    sched_queue_service();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].onMain);
    EXPECT_EQ(calls[0].selector, "later");
    EXPECT_EQ(calls[0].values, std::vector<t_atom_long>{7});
}

TEST_F(Deferred, DeferFrontRunsBeforeTheQueuedCalls) {
    defer_low(nullptr, (method)recordCall, gensym("low"), 0, nullptr);
    defer_front(nullptr, (method)recordCall, gensym("front"), 0, nullptr);
    sched_queue_service();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].selector, "front");
}

TEST_F(Deferred, FreeingTheOwnerDropsItsPendingCalls) {
    auto *owner = test::newTestOwner();
    defer_low(owner, (method)recordCall, gensym("dropped"), 0, nullptr);
    defer_front(owner, (method)recordCall, gensym("dropped"), 0, nullptr);
    EXPECT_TRUE(object_obex_getregflags(owner) & OBEX_FLAG_DEFERRED_CALLS);
    // Two calls wait, fewer than the throttle's 10, which is why this gives 1 although the queue
    // is not empty.
    EXPECT_EQ(sched_idledequeue(), 1);
    freeobject(&owner->ob);
    sched_queue_service();
    EXPECT_TRUE(calls.empty());
}

void *lookAtDeferredContext(void *, t_symbol *, int16_t, t_atom *) { return lookAtContext(nullptr); }

// The queue pass's context names the deferred call; the call puts its owner
// in its place before it calls.
TEST_F(Deferred, ADeferredCallRunsInsideAQueueContextOfItsOwner) {
    auto *owner = test::newTestOwner();
    seenContext = {};
    defer_low(owner, (method)lookAtDeferredContext, gensym("look"), 0, nullptr);
    sched_queue_service();
    EXPECT_EQ(seenContext.kind, EVENTCONTEXT_CLASS_QUEUE);
    EXPECT_EQ(seenContext.object, owner);
    freeobject(&owner->ob);
}

TEST_F(Deferred, AnIdlePriorityCallOfAFreedOwnerIsFreedWithoutBeingCalled) {
    auto *owner = test::newTestOwner();
    defer_low(owner, (method)recordCall, gensym("idlepriority"), 0, nullptr);
    freeobject(&owner->ob); // not purged: the call stays queued
    sched_queue_service();
    EXPECT_TRUE(calls.empty());
}

TEST_F(Deferred, ALiveOwnerGetsItsCall) {
    auto *owner = test::newTestOwner();
    defer_low(owner, (method)recordCall, gensym("kept"), 0, nullptr);
    sched_queue_service();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, owner);
    freeobject(&owner->ob);
}

TEST_F(Deferred, ElementsGivenAPurgeOwnerAreRemovedWithIt) {
    auto setOwner = reinterpret_cast<void (*)(t_qelem *, void *)>(gensym("qelem_setowner")->s_thing);
    ASSERT_NE(setOwner, nullptr);
    auto *owner = test::newTestOwner();
    // The name stays the function's argument; the purge owner is set apart from it. Freeing that
    // owner takes the element off the queue but does not free it, which is left to TearDown.
    t_qelem *q = make("owned");
    setOwner(q, owner);
    qelem_set(q);
    freeobject(&owner->ob);
    sched_queue_service();
    EXPECT_TRUE(ran.empty());
}

// The redraw list is served at most once per refresh interval (33.3 ms):
// real time is the point, so the waits below are generous.
TEST_F(Deferred, RedrawListCallsRunOncePerIntervalAndDropFreedOwners) {
    auto *gone = test::newTestOwner();
    auto *kept = test::newTestOwner();
    // Longer than the interval, so that the service below is not held back by one made in an
    // earlier test.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // Read before the service, so the time measured is never shorter than the real time since the
    // interval began, and the check below errs towards being skipped.
    double started = systimer_gettime();
    sysqelem_service(); // starts an interval
    defer_sys_low(gone, (method)recordCall, gensym("gone"), 0, nullptr);
    defer_sys_low(kept, (method)recordCall, gensym("kept"), 0, nullptr);
    freeobject(&gone->ob);
    sysqelem_service();
    // Within the interval nothing runs; a test descheduled for longer than
    // the interval between the two services cannot tell, and the pass that
    // ran then is the one the check below looks at.
    if (systimer_gettime() - started < 33.0) {
        EXPECT_TRUE(calls.empty());
    }
    // Past the interval the kept call runs and the freed owner's never does;
    // a loaded machine may need more than one interval to get there.
    for (int i = 0; i < 50 && calls.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        sysqelem_service();
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].selector, "kept");
    freeobject(&kept->ob);
}

void *redrawn(void *owner, void *) {
    ++*static_cast<int *>(owner);
    return nullptr;
}

TEST_F(Deferred, ASysqelemSetTwiceRunsOnce) {
    int count = 0;
    // The owner is the local `count`, so the element has to be freed before the test returns.
    void *e = object_new(gensym("nobox"), gensym("sysqelem"), &count, (method)redrawn);
    ASSERT_NE(e, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    object_method(e, gensym("set"));
    object_method(e, gensym("set"));
    sysqelem_service();
    EXPECT_EQ(count, 1);
    // Set once more and freed while waiting: a run after the next 40 ms would make the count 2.
    object_method(e, gensym("set"));
    freeobject(static_cast<t_object *>(e)); // "unset" as it goes
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    sysqelem_service();
    EXPECT_EQ(count, 1);
}

TEST(QueueBadInput, NullElementsAndCallsAreIgnored) {
    qelem_set(nullptr);
    qelem_front(nullptr);
    qelem_unset(nullptr);
    qelem_free(nullptr);
    qelem_purgeowner(nullptr);
    EXPECT_EQ(defer(nullptr, nullptr, nullptr, 0, nullptr), nullptr);
    // Neither the negative count nor the null atoms may be read as something to copy. The call
    // still gets a handle, and the pass below has to get past it.
    void *d = defer_low(nullptr, nullptr, nullptr, -3, nullptr); // no function: freed when it comes up
    EXPECT_NE(d, nullptr);
    sched_queue_service();
}

} // namespace
