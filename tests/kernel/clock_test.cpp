#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "kernel/qelem.h"
#include "kernel/scheduler.h"
#include "kernel/scheduler_services.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/systimer.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/event_context.h"
#include "tessel/object/obex.h"
#include "timing_support.h"

using namespace tessel;
using tessel::test::TakeoverFixture;

namespace {

// What clocks saw when they ran: their tag and the current time.
struct Seen {
    int tag;
    double time;
};
std::vector<Seen> seen;

struct Tagged {
    int tag;
    t_clock *clock;
};

void *recordRun(Tagged *t) {
    seen.push_back({t->tag, tessel_clock_gettime()});
    return nullptr;
}

class Clocks : public TakeoverFixture {
protected:
    void SetUp() override {
        TakeoverFixture::SetUp();
        seen.clear();
    }
    Tagged *make(int tag) {
        tags.push_back(new Tagged{tag, nullptr});
        tags.back()->clock = clock_new(tags.back(), (method)recordRun);
        return tags.back();
    }
    void TearDown() override {
        for (Tagged *t : tags) {
            freeobject(reinterpret_cast<t_object *>(t->clock));
            delete t;
        }
        TakeoverFixture::TearDown();
    }
    std::vector<Tagged *> tags;
};

TEST_F(Clocks, EqualDueTimesRunInTheOrderTheyWereSet) {
    for (int i = 0; i < 5; ++i) clock_fset(make(i)->clock, 20);
    clock_fset(make(9)->clock, 10);
    tick(20);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].tag, 9);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(seen[i + 1].tag, i);
}

TEST_F(Clocks, AClockOnTimeWithinTheSlopRunsAtItsLogicalTime) {
    struct Case {
        double passTime, seenTime;
    } cases[] = {{110, 100}, {124.9, 100}, {130, 130}};
    for (const Case &c : cases) {
        seen.clear();
        Tagged *t = make(1);
        clock_fset(t->clock, 100);
        tick(c.passTime);
        ASSERT_EQ(seen.size(), 1u) << c.passTime;
        EXPECT_DOUBLE_EQ(seen[0].time, c.seenTime) << c.passTime;
    }
}

TEST_F(Clocks, AClockIsNotRunBeforeItsDueTime) {
    Tagged *t = make(1);
    clock_fset2(t->clock, 10, 5);
    tick(14);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(kernel::clockIsSet(t->clock));
    tick(15);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen[0].time, 10);
    EXPECT_FALSE(kernel::clockIsSet(t->clock));
}

// A clock set from inside a pass counts from that pass's logical time.
Tagged *later = nullptr;
void *setLater(Tagged *t) {
    if (t->tag == 100) clock_fdelay2(later->clock, 10, 5);
    if (t->tag == 101) clock_delay(later->clock, -5);
    return nullptr;
}

TEST_F(Clocks, DelaysCountFromTheLogicalTimeOfThePass) {
    later = make(7);
    auto *starter = new Tagged{100, clock_new(nullptr, (method)setLater)};
    starter->clock->owner = starter;
    clock_fset(starter->clock, 0);
    tick(0);
    tick(12);
    EXPECT_TRUE(seen.empty());
    tick(15);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen[0].time, 10);

    // A negative delay counts as 0: the clock runs in the same pass, at 50.
    seen.clear();
    starter->tag = 101;
    clock_fset(starter->clock, 50);
    tick(50);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen[0].time, 50);
    freeobject(reinterpret_cast<t_object *>(starter->clock));
    delete starter;
}

// A time that is not a finite number would sit at the head of the list
// for ever (no pass time is at or after it) and hold back every clock
// behind it.
TEST_F(Clocks, ATimeThatIsNotAFiniteNumberIsRefusedAndLeavesTheClockUnset) {
    test::ConsoleCapture cap;
    Tagged *bad = make(1);
    clock_fset(make(2)->clock, 5);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    clock_fset(bad->clock, 3); // set, then moved to a bad time: unset
    clock_fset(bad->clock, nan);
    EXPECT_FALSE(kernel::clockIsSet(bad->clock));
    clock_fset(bad->clock, inf);
    clock_fset2(bad->clock, 1, nan);
    clock_fdelay(bad->clock, -inf);
    clock_fdelay2(bad->clock, 1, inf);
    EXPECT_FALSE(kernel::clockIsSet(bad->clock));
    EXPECT_EQ(cap.texts().size(), 5u);
    EXPECT_TRUE(cap.mentions("not a finite number"));
    tick(5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, 2);
}

TEST_F(Clocks, APassRunsAtMostThePollThrottle) {
    int32_t old = 0;
    EXPECT_EQ(sched_setpollthrottle(-1, &old), old);
    for (int i = 0; i < 40; ++i) clock_fset(make(i)->clock, 5);
    tick(5);
    EXPECT_EQ(seen.size(), 30u);
    tick(6);
    EXPECT_EQ(seen.size(), 40u);
}

TEST_F(Clocks, StoppingDropsPendingClocksAndThoseSetUntilResume) {
    test::ConsoleCapture cap;
    clock_fset(make(1)->clock, 10);
    kernel::schedulerStop();
    kernel::schedulerStop(); // the alert comes with the first raise only
    EXPECT_EQ(cap.texts(), std::vector<std::string>{"Choose Resume to restart the scheduler."});
    clock_fset(make(2)->clock, 12);
    tick(20);
    kernel::schedulerResume();
    tick(30);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(kernel::clockIsSet(tags[1]->clock));
}

TEST_F(Clocks, ChainingMovesPendingClocksToTheGlobalList) {
    t_object *s = scheduler_new();
    Tagged *t = make(3);
    t_clock *c = clock_new_withscheduler(t, (method)recordRun, s);
    freeobject(reinterpret_cast<t_object *>(t->clock));
    t->clock = c;
    clock_fset(c, 40);
    tick(50);
    EXPECT_TRUE(seen.empty()); // on its own scheduler, not run by global passes
    t_atom on;
    atom_setlong(&on, 1);
    object_method_typed(s, gensym("chaintoglobal"), 1, &on, nullptr);
    tick(60);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, 3);
    kernel::schedulerSetChainToGlobal(s, 0);
    freeobject(s);
}

TEST_F(Clocks, APrivateSchedulerRunsItsClocksUpToTheGivenTime) {
    t_object *s = scheduler_new();
    std::vector<Tagged *> mine;
    for (int i = 0; i < 3; ++i) {
        Tagged *t = make(i);
        freeobject(reinterpret_cast<t_object *>(t->clock));
        t->clock = clock_new_withscheduler(t, (method)recordRun, s);
        clock_fset(t->clock, 10.0 * (i + 1));
        mine.push_back(t);
    }
    t_object *before = scheduler_get();
    onDriver([&] { EXPECT_NE(scheduler_run(s, 20), 0); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_DOUBLE_EQ(seen[0].time, 10);
    EXPECT_DOUBLE_EQ(seen[1].time, 20);
    double now = 0;
    scheduler_gettime(s, &now); // between its passes: from 20 on, with the system clock
    EXPECT_GE(now, 20);
    EXPECT_LT(now, 1020);
    EXPECT_EQ(scheduler_get(), before);
    scheduler_shift(s, 100);
    onDriver([&] { scheduler_run(s, 50); });
    EXPECT_EQ(seen.size(), 2u); // the third moved to 130
    onDriver([&] { scheduler_run(s, 130); });
    EXPECT_EQ(seen.size(), 3u);
    freeobject(s);
    EXPECT_EQ(scheduler_fromobject(nullptr), scheduler_get());
}

// A chained scheduler's clocks share the global list: a shift keeps that
// list in due order, and shifting the global scheduler moves them too.
TEST_F(Clocks, ShiftingKeepsTheSharedListInDueOrder) {
    t_object *s = scheduler_new();
    kernel::schedulerSetChainToGlobal(s, 1);
    Tagged *chained = make(1);
    freeobject(reinterpret_cast<t_object *>(chained->clock));
    chained->clock = clock_new_withscheduler(chained, (method)recordRun, s);
    clock_fset(chained->clock, 10);
    clock_fset(make(2)->clock, 20);

    scheduler_shift(s, 100); // the chained clock now due at 110
    tick(20);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, 2);
    scheduler_shift(scheduler_get(), 100); // the global scheduler's shift takes it to 210
    tick(110);
    EXPECT_EQ(seen.size(), 1u);
    tick(210);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].tag, 1);
    kernel::schedulerSetChainToGlobal(s, 0);
    freeobject(s);
}

// A chained scheduler's clocks are in the global list, whose passes the
// global lock keeps exclusive: its run takes only its own clocks, and only
// when that lock is free.
TEST_F(Clocks, AChainedSchedulerRunsOnlyItsOwnClocksUnderTheGlobalLock) {
    t_object *s = scheduler_new();
    kernel::schedulerSetChainToGlobal(s, 1);
    Tagged *global = make(1);
    clock_fset(global->clock, 5);
    Tagged *chained = make(2);
    freeobject(reinterpret_cast<t_object *>(chained->clock));
    chained->clock = clock_new_withscheduler(chained, (method)recordRun, s);
    clock_fset(chained->clock, 10);

    kernel::globalScheduler()->poll_lock->lock();
    onDriver([&] { EXPECT_EQ(scheduler_run(s, 20), 0); });
    kernel::globalScheduler()->poll_lock->unlock();
    EXPECT_TRUE(seen.empty());

    onDriver([&] { EXPECT_NE(scheduler_run(s, 20), 0); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, 2);
    EXPECT_TRUE(kernel::clockIsSet(global->clock));
    kernel::schedulerSetChainToGlobal(s, 0);
    freeobject(s);
}

TEST_F(Clocks, ABusyPollLockMakesARunReturnAtOnce) {
    t_object *s = scheduler_new();
    auto *sched = kernel::schedulerOf(s);
    sched->poll_lock->lock();
    onDriver([&] { EXPECT_EQ(scheduler_run(s, 10), 0); });
    sched->poll_lock->unlock();
    freeobject(s);
}

TEST_F(Clocks, FreeingTheOwnerUnlinksItsClocks) {
    auto *owner = test::newTestOwner();
    t_clock *c = clock_new(owner, (method)recordRun);
    EXPECT_TRUE(object_obex_getregflags(owner) & OBEX_FLAG_OWNS_CLOCKS);
    clock_fset(c, 5);
    freeobject(&owner->ob);
    EXPECT_FALSE(kernel::clockIsSet(c));
    tick(10);
    EXPECT_TRUE(seen.empty());
    freeobject(reinterpret_cast<t_object *>(c));
}

// The owner's own scheduler is the global one; the clock waits on a
// private scheduler it has no other tie to.
TEST_F(Clocks, FreeingTheOwnerUnlinksItsClocksOnEveryScheduler) {
    t_object *other = scheduler_new();
    auto *owner = test::newTestOwner();
    t_clock *c = clock_new_withscheduler(owner, (method)recordRun, other);
    clock_fset(c, 5);
    freeobject(&owner->ob);
    EXPECT_FALSE(kernel::clockIsSet(c));
    freeobject(reinterpret_cast<t_object *>(c));
    freeobject(other);
}

TEST_F(Clocks, AClockWhosePurgeOwnerIsGoneIsDroppedNotRun) {
    auto *owner = test::newTestOwner();
    t_clock *c = clock_new(owner, (method)recordRun);
    clock_fset(c, 5);
    auto setOwner = reinterpret_cast<void (*)(t_clock *, t_object *)>(gensym("clock_setowner")->s_thing);
    ASSERT_NE(setOwner, nullptr);
    auto *other = test::newTestOwner();
    setOwner(c, &other->ob); // freeing the first no longer unlinks the clock
    freeobject(&owner->ob);
    freeobject(&other->ob); // no obex flag on it: nothing unlinked, but it is not live
    tick(10);
    EXPECT_TRUE(seen.empty());
    freeobject(reinterpret_cast<t_object *>(c));
}

TEST_F(Clocks, InsideAPassTheTimeIsThePassTimeAndPassesRunOffTheMainThread) {
    std::atomic<int> inPoll{-1}, onMain{-1};
    static std::atomic<int> *p, *m;
    p = &inPoll;
    m = &onMain;
    t_clock *c = clock_new(nullptr, (method) + [](void *) -> void * {
        *p = sched_isinpoll();
        *m = systhread_ismainthread();
        return nullptr;
    });
    clock_fset(c, 1);
    tick(1);
    EXPECT_EQ(inPoll, 1);
    EXPECT_EQ(onMain, 0);
    EXPECT_EQ(sched_isinpoll(), 0);
    freeobject(reinterpret_cast<t_object *>(c));
}

TEST_F(Clocks, AClockRunsInsideASchedulerContextOfItsOwner) {
    static int32_t kind;
    static void *object;
    kind = -1;
    object = nullptr;
    int owner = 0;
    t_clock *c = clock_new(&owner, (method) + [](void *) -> void * {
        t_eventcontext *ec = eventcontext_get();
        kind = ec ? ec->kind : -1;
        object = ec ? ec->object : nullptr;
        return nullptr;
    });
    clock_fset(c, 1);
    tick(1);
    EXPECT_EQ(kind, EVENTCONTEXT_CLASS_SCHEDULER);
    EXPECT_EQ(object, &owner);
    freeobject(reinterpret_cast<t_object *>(c));
}

TEST_F(Clocks, AMainThreadClockOnlySetsItsQueueElement) {
    Tagged *t = make(5);
    kernel::clockAttachQueueElement(t->clock);
    clock_fset(t->clock, 3);
    tick(3);
    EXPECT_TRUE(seen.empty()); // queued for the main thread
    sched_queue_service();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tag, 5);
}

TEST_F(Clocks, TakeoverRecordAndSetTime) {
    EXPECT_EQ(gensym("__takeover")->s_thing, record);
    EXPECT_EQ(record->set_takeover, sched_set_takeover);
    EXPECT_DOUBLE_EQ(record->samplerate_khz, 44.1);
    EXPECT_EQ(*record->overdrive, 1);
    scheduler_settime(nullptr, 1234.5);
    EXPECT_DOUBLE_EQ(record->time, 1234.5);
    EXPECT_EQ(gensym("##_initialenable_##")->s_thing, reinterpret_cast<void *>(1));
}

size_t pendingGlobalClocks() {
    kernel::Scheduler *g = kernel::globalScheduler();
    g->list_lock->lock();
    size_t n = 0;
    for (t_clock *c = g->list.head; c; c = c->next) ++n;
    g->list_lock->unlock();
    return n;
}

// The runtime's own clocks may wait in the list too: a change in the test
// program's folder (other programs write there) arms a file watcher's clock
// from the watcher thread, a second after the change, so after these two.
// The dump must list every pending clock: it is compared with a count taken
// before and after it, and taken again if a clock came or went meanwhile.
TEST_F(Clocks, TheDumpPostsTheTimeAndEachPendingClock) {
    clock_fset2(make(1)->clock, 20, 2.5);
    clock_fset(make(2)->clock, 30);
    tick(10);
    std::vector<std::string> texts;
    size_t pending = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        pending = pendingGlobalClocks();
        test::ConsoleCapture cap;
        kernel::clockListDump();
        texts = cap.texts();
        if (pendingGlobalClocks() == pending) break;
    }
    ASSERT_GE(pending, 2u);
    ASSERT_EQ(texts.size(), 1 + pending);
    EXPECT_EQ(texts[0], "time 10.0000");
    EXPECT_EQ(texts[1], "  1: t    22.50    20.00");
    EXPECT_EQ(texts[2], "  2: t    30.00    30.00");
}

TEST_F(Clocks, SchedulerOfAnObjectComesFromItsObexOrItsPatcher) {
    t_object *s = scheduler_new();
    auto *a = test::newTestOwner();
    auto *patcher = test::newTestOwner();
    auto *b = test::newTestOwner();
    object_obex_storeflags(a, gensym("#S"), s, COLLFLAG_DATA);
    object_obex_storeflags(patcher, gensym("#S"), s, COLLFLAG_DATA);
    object_obex_storeflags(b, gensym("#P"), patcher, COLLFLAG_DATA);
    EXPECT_EQ(scheduler_fromobject(&a->ob), s);
    EXPECT_EQ(scheduler_fromobject(&b->ob), s);
    void *cached = nullptr;
    object_obex_lookup(b, gensym("#S"), &cached);
    EXPECT_EQ(cached, s);
    freeobject(s); // a dead scheduler is not handed out
    EXPECT_EQ(scheduler_fromobject(&a->ob), scheduler_get());
    freeobject(&a->ob);
    freeobject(&b->ob);
    freeobject(&patcher->ob);
}

TEST_F(Clocks, FreeingTheOwnerOfASchedulerFreesTheScheduler) {
    auto *owner = test::newTestOwner();
    t_object *s = scheduler_new();
    kernel::schedulerSetOwner(s, &owner->ob);
    freeobject(&owner->ob);
    EXPECT_EQ(kernel::schedulerOf(s), nullptr);
}

// Frees of objects that own nothing skip the search for owned schedulers
// by a mark per owner: the owner named last must still take its scheduler
// with it, among many frees that do not.
TEST_F(Clocks, AReplacedOwnerLeavesTheSchedulerToTheNewOwner) {
    auto *first = test::newTestOwner();
    auto *second = test::newTestOwner();
    t_object *s = scheduler_new();
    kernel::schedulerSetOwner(s, &first->ob);
    kernel::schedulerSetOwner(s, &second->ob);
    freeobject(&first->ob);
    ASSERT_NE(kernel::schedulerOf(s), nullptr);
    for (int i = 0; i < 200; ++i) freeobject(&test::newTestOwner()->ob);
    ASSERT_NE(kernel::schedulerOf(s), nullptr);
    freeobject(&second->ob);
    EXPECT_EQ(kernel::schedulerOf(s), nullptr);
}

TEST_F(Clocks, ASchedulersOwnerAndChainingAreAttributes) {
    t_object *s = scheduler_new();
    Tagged *t = make(4);
    freeobject(reinterpret_cast<t_object *>(t->clock));
    t->clock = clock_new_withscheduler(t, (method)recordRun, s);
    clock_fset(t->clock, 40);
    EXPECT_EQ(object_attr_getlong(s, gensym("chaintoglobal")), 0);
    EXPECT_EQ(object_attr_setlong(s, gensym("chaintoglobal"), 1), 0);
    EXPECT_EQ(object_attr_getlong(s, gensym("chaintoglobal")), 1);
    tick(40); // moved to the global list
    ASSERT_EQ(seen.size(), 1u);
    object_attr_setlong(s, gensym("chaintoglobal"), 0);

    auto *owner = test::newTestOwner();
    EXPECT_EQ(object_attr_setobj(s, gensym("owner"), owner), 0);
    EXPECT_EQ(object_attr_getobj(s, gensym("owner")), owner);
    freeobject(&owner->ob);
    EXPECT_EQ(kernel::schedulerOf(s), nullptr);
}

// MIDI input through the scheduler, with a stand-in MIDI system.
struct Delivery {
    int kind;
    int count;
    double time;
};
std::vector<Delivery> deliveries;
kernel::MidiPortState port{3, 0, 0, 0, 0, nullptr};
std::vector<std::vector<uint8_t>> packets;
double packetTime = 0;

TEST_F(Clocks, MidiPacketsAreDeliveredInThePassWithTheirTime) {
    auto &svc = kernel::schedulerServices();
    auto saved = svc;
    deliveries.clear();
    packets = {{0x92, 60, 100}};
    packetTime = 100 - 1500;
    svc.midiHasInputPorts = [] { return true; };
    svc.midiTakePacket = [](void **p, const uint8_t **bytes, double *time, int32_t *count) {
        if (packets.empty()) return false;
        static std::vector<uint8_t> current;
        current = packets.front();
        packets.erase(packets.begin());
        *p = &port;
        *bytes = current.data();
        *count = int32_t(current.size());
        *time = packetTime;
        return true;
    };
    svc.midiPortState = [](void *p) { return static_cast<kernel::MidiPortState *>(p); };
    svc.midiDeliver = [](int32_t kind, void *, void *, const uint8_t *, int32_t count) {
        deliveries.push_back({kind, count, kernel::loadTime(kernel::globalScheduler()->current)});
    };
    tick(100);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].kind, 2);
    EXPECT_DOUBLE_EQ(deliveries[0].time, 100); // stamped too early: delivered at the pass time
    EXPECT_EQ(port.status, 1);
    EXPECT_EQ(port.channel, 2 + 3);

    deliveries.clear();
    packets = {{0xF8}, {0xF0, 1, 2}, {3, 0xF7}};
    packetTime = 195;
    tick(200);
    ASSERT_EQ(deliveries.size(), 5u);
    EXPECT_EQ(deliveries[0].kind, 1);
    EXPECT_EQ(deliveries[0].count, 1);
    EXPECT_DOUBLE_EQ(deliveries[0].time, 195);
    EXPECT_EQ(deliveries[1].kind, 2);
    EXPECT_EQ(deliveries[2].kind, 3); // system exclusive continues
    EXPECT_EQ(deliveries[4].kind, 3);
    EXPECT_EQ(port.inSysex, 0); // ended by 0xF7
    svc = saved;
}

struct Listener {
    t_object ob;
    std::vector<t_atom_long> *got;
};
void *listenerInt(Listener *x, t_atom_long v) {
    x->got->push_back(v);
    return nullptr;
}

TEST_F(Clocks, SuspendAndResumeTellTheSuspendOutlet) {
    static t_class *c = [] {
        t_class *k = class_new("clock_test_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        class_addmethod(k, (method)listenerInt, "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    std::vector<t_atom_long> got;
    auto *listener = static_cast<Listener *>(object_alloc(c));
    listener->got = &got;
    auto *owner = test::newTestOwner();
    t_outlet *out = outlet_new_sym(owner, nullptr);
    ASSERT_EQ(outlet_add(out, listener), 0);
    auto **slot = static_cast<void **>(gensym("##suspend##")->s_thing);
    ASSERT_NE(slot, nullptr);
    *slot = out;
    sched_suspend();
    EXPECT_TRUE(kernel::suspended());
    sched_resume();
    sched_queue_service();
    EXPECT_EQ(got, (std::vector<t_atom_long>{0, 1}));
    *slot = nullptr;
    freeobject(&owner->ob);
    freeobject(&listener->ob);
}

// Outside a pass the time advances with the system clock in steps of more
// than 2 ms (real time is the point here, with generous bounds).
// Two reads agree unless a step fell between them, which a descheduled
// test or an unlucky moment can bring: a differing pair must differ by
// more than the step, and some pair of the tries must agree.
TEST(ClockTime, ReadsBetweenPassesAdvanceInSteps) {
    double a = 0, b = 0;
    bool agreed = false;
    for (int attempt = 0; attempt < 100 && !agreed; ++attempt) {
        a = tessel_clock_gettime();
        b = tessel_clock_gettime();
        if (a == b) agreed = true;
        else EXPECT_GT(b - a, 2.0);
    }
    EXPECT_TRUE(agreed);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    double c = tessel_clock_gettime();
    EXPECT_GT(c, a);
    double f = 0;
    clock_getftime(&f);
    EXPECT_GE(f, c);
}

// A global pass on the main thread hands its clocks their logical time,
// also while another scheduler keeps a time of its own (so passes may run
// elsewhere as well): a clock that sets itself again keeps exact spacing.
TEST(ClockTime, AMainThreadPassGivesItsClocksTheirLogicalTimeWhateverOtherSchedulersExist) {
    ASSERT_TRUE(systhread_ismainthread());
    // Just ahead of the scheduler's time: a pass far in the future would
    // leave the global time there, and the clocks of the tests after would
    // wait until the real time caught up.
    double base = std::floor(tessel_clock_gettime());
    for (bool unchained : {false, true}) {
        SCOPED_TRACE(unchained ? "with an unchained scheduler" : "every scheduler chained");
        t_object *own = unchained ? scheduler_new() : nullptr;
        seen.clear();
        Tagged t{1, nullptr};
        t.clock = clock_new(&t, (method)recordRun);
        base += 100;
        clock_fset(t.clock, base);
        kernel::schedPoll(true, base + 10);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_DOUBLE_EQ(seen[0].time, base);
        freeobject(reinterpret_cast<t_object *>(t.clock));
        if (own) freeobject(own);
    }
}

// The same for a private scheduler's run on the main thread.
TEST(ClockTime, AMainThreadRunOfAPrivateSchedulerGivesItsClocksTheirLogicalTime) {
    ASSERT_TRUE(systhread_ismainthread());
    t_object *own = scheduler_new();
    seen.clear();
    Tagged t{1, nullptr};
    t.clock = clock_new_withscheduler(&t, (method)recordRun, own);
    clock_fset(t.clock, 5000);
    EXPECT_NE(scheduler_run(own, 5010), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen[0].time, 5000);
    EXPECT_EQ(sched_isinpoll(), 0);
    freeobject(reinterpret_cast<t_object *>(t.clock));
    freeobject(own);
}

TEST(ClockTime, NullClocksAreIgnored) {
    clock_fdelay(nullptr, 1);
    clock_unset(nullptr);
    clock_fset2(nullptr, 1, 2);
    clock_getftime(nullptr);
    scheduler_gettime(nullptr, nullptr);
    EXPECT_EQ(scheduler_run(nullptr, 1), 0);
}

} // namespace

namespace {

TEST(SchedulerControl, OverdriveWhileTakenOverStopsAndRestartsTheSystemTimer) {
    tessel::kernel::setOverdrive(false);
    sched_set_takeover(1); // overdrive off: the timer keeps running
    EXPECT_TRUE(tessel::kernel::takenOver());
    EXPECT_FALSE(tessel::kernel::passesOffMainThread());
    tessel::kernel::overdriveCommand(true);
    EXPECT_TRUE(tessel::kernel::passesOffMainThread());
    double kept = tessel::kernel::takeoverRecord()->time;
    EXPECT_GT(kept, 0.0);
    tessel::kernel::takeoverRecord()->time = kept + 500;
    // The timer takes the record's time: it reads that time plus no more
    // than the real time the switch and the read took.
    double before = systimer_hirestime();
    tessel::kernel::overdriveCommand(false);
    double now = systimer_gettime();
    double took = systimer_hirestime() - before;
    EXPECT_GE(now, kept + 500);
    EXPECT_LE(now, kept + 500 + took + 0.001);
    sched_set_takeover(0);
    EXPECT_FALSE(tessel::kernel::takenOver());
    t_object *s = scheduler_new(); // not chained: passes may run elsewhere
    EXPECT_TRUE(tessel::kernel::passesOffMainThread());
    freeobject(s);
    EXPECT_FALSE(tessel::kernel::passesOffMainThread());
}

} // namespace
