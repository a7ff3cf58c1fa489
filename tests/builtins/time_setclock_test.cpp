// setclock: clocks set on a named time base fire when its time reaches
// them, in each mode; the right inlet's clamp; a second object of a name
// forwards to the first and takes over when it goes; following another
// setclock; outside times that jump; time values moved onto a setclock;
// and setclock boxes in a patcher.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "builtins/time/setclock_record.h"
#include "builtins/time/time_value_record.h"
#include "kernel/systime.h"
#include "kernel/timing_support.h"
#include "support/console_capture.h"
#include "tessel/box/jbox.h"
#include "tessel/files/object_byname.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/json.h"

using tessel::builtins::time::setclockBoundTo;
using tessel::test::ConsoleCapture;

namespace {

// What fired, by tag, with the time of its setclock then.
struct Fired {
    int tag;
    double time;
};
// Shared by the tests in this file and appended to by clientRun. Whoever fires clients must leave
// it empty, or the next test's tag comparison sees old entries.
std::vector<Fired> fired;

// Carries the clock name as well as the clock, because the callback gets nothing but this record
// and needs the name to find the setclock whose time it reports.
struct Client {
    int tag;
    t_symbol *clockname;
    t_clock *clock;
};

// Runs with the clock's owner as its argument, which is why the owner must be set to the Client
// before the clock can fire. The time is read during the callback, so it shows what the setclock
// reports at that very moment, not after the whole update.
void *clientRun(Client *c) {
    fired.push_back({c->tag, setclock_fgettime(setclockBoundTo(c->clockname))});
    return nullptr;
}

// A word that strtod consumes completely becomes a float atom, so "2" arrives as 2.0, while "mul"
// and an empty word become symbols. strtod also accepts words such as "inf" and "nan", so those
// cannot be used as names here.
std::vector<t_atom> setclockArgs(const std::vector<std::string> &words) {
    std::vector<t_atom> av(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        char *end = nullptr;
        double v = std::strtod(words[i].c_str(), &end);
        if (*end == 0 && !words[i].empty()) atom_setfloat(&av[i], v);
        else atom_setsym(&av[i], gensym(words[i].c_str()));
    }
    return av;
}

// Just the "int" selector gets an integer atom, cut towards zero. Other selectors, such as "set",
// "ft1" and "reset", carry a float.
void sendNumber(t_object *x, const char *selector, double v) {
    t_atom a;
    if (std::string(selector) == "int") atom_setlong(&a, t_atom_long(v));
    else atom_setfloat(&a, v);
    typedmess(x, gensym(selector), 1, &a);
}

// The cast is unchecked, so pass it nothing but setclock objects. It gives the tests direct access
// to the record's fields, such as interval and chain.
t_setclock *sc(t_object *x) { return reinterpret_cast<t_setclock *>(x); }

// Receives a setclock's output.
struct Listener {
    t_object ob;
    // Belongs to the test. The vector must outlive the listener's time on the outlet.
    std::vector<double> *heard;
};
void *listenerFloat(Listener *l, double v) {
    l->heard->push_back(v);
    return nullptr;
}
// The static is filled on the first call, so the class is registered once however many tests ask
// for it. It has no constructor; tests allocate the object themselves and then set heard.
t_class *listenerClass() {
    static t_class *c = [] {
        t_class *k = class_new("setclock_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(listenerFloat), "float", ATOMTYPE_FLOAT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Setclocks and clients made by a test, freed after it (newest first).
class SetclockObjects {
  public:
    // Clocks go before the setclocks, since a pending clock may still be linked into a setclock's
    // chain. A Client is deleted after its clock, whose owner points at it. Clearing the log last
    // leaves it empty for the next test.
    ~SetclockObjects() {
        for (Client *c : clients_) {
            freeobject(reinterpret_cast<t_object *>(c->clock));
            delete c;
        }
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) freeobject(*it);
        fired.clear();
    }
    t_object *setclock(const std::vector<std::string> &words) {
        std::vector<t_atom> av = setclockArgs(words);
        // Creation can fail, for example with no arguments, and then gives null. Null is returned
        // to the caller but not recorded, so the destructor does not try to free it.
        t_object *x = newobj_create_byname(gensym("setclock"), int16_t(av.size()), av.data(), nullptr);
        if (x) made_.push_back(x);
        return x;
    }
    // Call this for a setclock that the test frees itself; otherwise the destructor frees it a
    // second time.
    void forget(t_object *x) { std::erase(made_, x); }
    Client *client(int tag, const char *clockname) {
        auto *c = new Client{tag, gensym(clockname), nullptr};
        c->clock = clock_new(nullptr, reinterpret_cast<method>(clientRun));
        // The clock is made without an owner, and the Client is put in here, so that clientRun
        // receives it.
        c->clock->owner = c;
        clients_.push_back(c);
        return c;
    }
    // The delay counts from the present time of whichever setclock holds the name, not from zero.
    // At time 3 a delay of 4.5 is due at 7.5.
    void setOn(const char *name, Client *c, double ms) { setclock_fdelay(setclockBoundTo(gensym(name)), c->clock, ms); }

  private:
    std::vector<t_object *> made_;
    std::vector<Client *> clients_;
};

std::vector<int> firedTags() {
    std::vector<int> tags;
    for (const Fired &f : fired) tags.push_back(f.tag);
    return tags;
}

// With no mode word the setclock is in pass mode. At 50 the client due at 100 waits; at exactly
// 100 it fires, so a due time is reached by equality and need not be passed.
TEST(Setclock, InPassModeNumbersAreTheTime) {
    SetclockObjects objects;
    t_object *x = objects.setclock({"sc_pass"});
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("setclock"));
    EXPECT_EQ(gensym("sc_pass")->s_thing, x);
    objects.setOn("sc_pass", objects.client(1, "sc_pass"), 100);
    sendNumber(x, "int", 50);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(setclock_gettime(sc(x)), 50);
    sendNumber(x, "float", 100);
    ASSERT_EQ(firedTags(), (std::vector<int>{1}));
    EXPECT_DOUBLE_EQ(fired[0].time, 100);
}

// The due times are 100, 100 and 30. The first 60 brings the time to 60 and fires tag 3; the
// second brings it to 120 and fires 1 and 2 in the order they were set, since equal times keep
// that order.
TEST(Setclock, InAddModeNumbersAreIncrements) {
    SetclockObjects objects;
    t_object *x = objects.setclock({"sc_add", "add"});
    objects.setOn("sc_add", objects.client(1, "sc_add"), 100);
    objects.setOn("sc_add", objects.client(2, "sc_add"), 100); // the same time, set later
    objects.setOn("sc_add", objects.client(3, "sc_add"), 30);
    sendNumber(x, "int", 60);
    EXPECT_EQ(firedTags(), (std::vector<int>{3}));
    sendNumber(x, "int", 60);
    EXPECT_EQ(firedTags(), (std::vector<int>{3, 1, 2}));
    EXPECT_DOUBLE_EQ(fired[1].time, 100); // each fires at its own due time

    std::vector<double> heard;
    auto *l = static_cast<Listener *>(object_alloc(listenerClass()));
    l->heard = &heard;
    outlet_add(static_cast<t_outlet *>(x->o_outlet), l);
    typedmess(x, gensym("bang"), 0, nullptr);
    // The bang reports the full 120, although the clients fired on the way there saw the time as
    // 100.
    EXPECT_EQ(heard, (std::vector<double>{120}));
    // "set" puts the time in pass and add modes.
    sendNumber(x, "set", 10);
    EXPECT_DOUBLE_EQ(setclock_fgettime(sc(x)), 10);
    // The listener leaves the outlet before it is freed, because the setclock lives on until the
    // helper's destructor and its outlet would otherwise keep a pointer to freed memory.
    outlet_rm(static_cast<t_outlet *>(x->o_outlet), l);
    freeobject(&l->ob);
}

TEST(Setclock, UnsettingAClientTakesItOffTheChain) {
    SetclockObjects objects;
    t_object *x = objects.setclock({"sc_unset", "add"});
    Client *c = objects.client(1, "sc_unset");
    objects.setOn("sc_unset", c, 10);
    // Unset before its due time of 10, so the step to 20 passes it without firing.
    setclock_unset(sc(x), c->clock);
    sendNumber(x, "int", 20);
    EXPECT_TRUE(fired.empty());
    // Set there, then on the scheduler: off the chain again.
    objects.setOn("sc_unset", c, 10);
    // The client was due at 30 on the setclock, so going to 40 would fire it if it were still on
    // that chain. The long delay keeps it from firing on the scheduler during the test.
    clock_fdelay(c->clock, 100000);
    sendNumber(x, "int", 20);
    EXPECT_TRUE(fired.empty());
    // Without a setclock the scheduler takes it.
    setclock_delay(nullptr, c->clock, 100000);
    EXPECT_TRUE(tessel::kernel::clockIsSet(c->clock));
    setclock_unset(nullptr, c->clock);
    EXPECT_FALSE(tessel::kernel::clockIsSet(c->clock));
    // A null setclock stands for the scheduler, so the two times must be the same. Both are read
    // one after the other, and the comparison relies on the scheduler's time not moving between
    // them.
    EXPECT_DOUBLE_EQ(setclock_fgettime(nullptr), tessel_clock_gettime());
}

// The interval is kept between 0.001 and 50000 ms. Zero and negative numbers land on the lower
// limit, so the interval can never be zero; 7.5 passes through unchanged.
TEST(Setclock, TheRightInletClampsTheInterval) {
    SetclockObjects objects;
    t_object *x = objects.setclock({"sc_clamp", "add"});
    struct Case {
        double in, interval;
    } cases[] = {{0, 0.001}, {100000, 50000}, {7.5, 7.5}, {-3, 0.001}};
    for (const Case &c : cases) {
        sendNumber(x, "ft1", c.in);
        EXPECT_DOUBLE_EQ(sc(x)->interval, c.interval) << c.in;
    }
    // An integer arriving at the right inlet is taken as a float.
    t_inlet *right = static_cast<t_inlet *>(x->o_inlet);
    ASSERT_NE(right, nullptr);
    t_atom a;
    atom_setlong(&a, 12);
    typedmess(reinterpret_cast<t_object *>(right), gensym("int"), 1, &a);
    EXPECT_DOUBLE_EQ(sc(x)->interval, 12);
}

TEST(Setclock, ASecondOfANameForwardsAndTakesOverWhenTheFirstGoes) {
    SetclockObjects objects;
    t_object *first = objects.setclock({"sc_shared", "add"});
    t_object *second = objects.setclock({"sc_shared", "add"});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gensym("sc_shared")->s_thing, first);
    // The number moves the holder of the name to 40, and the second's own time stays 0. A bang to
    // the second reads the holder's 40 but sends it from the second's outlet, where the listener
    // sits.
    sendNumber(second, "int", 40);
    EXPECT_DOUBLE_EQ(sc(first)->time, 40);
    EXPECT_DOUBLE_EQ(sc(second)->time, 0);
    std::vector<double> heard;
    auto *l = static_cast<Listener *>(object_alloc(listenerClass()));
    l->heard = &heard;
    outlet_add(static_cast<t_outlet *>(second->o_outlet), l);
    typedmess(second, gensym("bang"), 0, nullptr);
    EXPECT_EQ(heard, (std::vector<double>{40}));

    // Freeing the holder passes the name to the second object, which goes on from its own time of
    // 0 and not from 40. A delay of 5 is therefore reached by adding 5.
    objects.forget(first);
    freeobject(first);
    EXPECT_EQ(gensym("sc_shared")->s_thing, second);
    Client *c = objects.client(1, "sc_shared");
    objects.setOn("sc_shared", c, 5);
    // The slot shows which list holds the clock. It points at the second's chain, so the name
    // lookup found the new holder and not the freed one.
    EXPECT_EQ(c->clock->slot, &sc(second)->chain);
    sendNumber(second, "int", 5);
    EXPECT_EQ(firedTags(), (std::vector<int>{1}));
    outlet_rm(static_cast<t_outlet *>(second->o_outlet), l);
    freeobject(&l->ob);
    objects.forget(second);
    freeobject(second);
    EXPECT_EQ(gensym("sc_shared")->s_thing, nullptr);
}

// A reset writes the given number into time, base, accumulator and lastupdate together, so that
// the glide starts again from one consistent point. In pass mode it is ignored: the time set to 30
// stays 30 after a reset to 50.
TEST(Setclock, ResetRestartsOnlyAnInterpolation) {
    SetclockObjects objects;
    t_object *x = objects.setclock({"sc_reset", "interp"});
    t_object *second = objects.setclock({"sc_reset"});
    t_object *passing = objects.setclock({"sc_reset_pass"});
    ASSERT_NE(x, nullptr);
    ASSERT_NE(second, nullptr);
    sendNumber(second, "reset", 50); // forwarded to the holder of the name
    EXPECT_DOUBLE_EQ(sc(x)->time, 50);
    EXPECT_DOUBLE_EQ(sc(x)->base, 50);
    EXPECT_DOUBLE_EQ(sc(x)->accumulator, 50);
    EXPECT_DOUBLE_EQ(sc(x)->lastupdate, 50);
    typedmess(x, gensym("reset"), 0, nullptr); // no number: 0
    EXPECT_DOUBLE_EQ(sc(x)->time, 0);
    EXPECT_DOUBLE_EQ(sc(x)->base, 0);
    EXPECT_DOUBLE_EQ(sc(x)->accumulator, 0);
    EXPECT_DOUBLE_EQ(sc(x)->lastupdate, 0);
    sendNumber(passing, "float", 30);
    sendNumber(passing, "reset", 50);
    EXPECT_DOUBLE_EQ(sc(passing)->time, 30);
}

// A missing name, or a number in its place, makes no object. An unknown mode word is reported, but
// the object is still made.
TEST(Setclock, CreationErrorsAreReported) {
    SetclockObjects objects;
    struct Case {
        std::vector<std::string> args;
        const char *message;
        bool made;
    } cases[] = {{{}, "setclock: bad arguments", false},
                 {{"12"}, "setclock: bad arguments", false},
                 {{"sc_errors", "sideways"}, "setclock: no mode sideways", true}};
    for (const Case &c : cases) {
        ConsoleCapture console;
        t_object *x = objects.setclock(c.args);
        EXPECT_EQ(x != nullptr, c.made) << c.message;
        EXPECT_TRUE(console.mentions(c.message)) << c.message;
    }
    // A name bound to something else is in use.
    auto *l = static_cast<Listener *>(object_alloc(listenerClass()));
    // Binds the name by hand to an object that is not a setclock. The new setclock must report
    // this, leave the binding as it was, and still exist with mode 0.
    gensym("sc_taken")->s_thing = &l->ob;
    {
        ConsoleCapture console;
        t_object *x = objects.setclock({"sc_taken"});
        ASSERT_NE(x, nullptr);
        EXPECT_TRUE(console.mentions("sc_taken in use"));
        EXPECT_EQ(gensym("sc_taken")->s_thing, &l->ob);
        EXPECT_EQ(sc(x)->mode, 0);
    }
    // The binding is cleared before the listener is freed, because a symbol outlives the test and
    // must not point at a freed object.
    gensym("sc_taken")->s_thing = nullptr;
    freeobject(&l->ob);
}

TEST(Setclock, FollowingNeedsASetclock) {
    SetclockObjects objects;
    t_object *x = objects.setclock({"sc_follower", "add"});
    t_object *leader = objects.setclock({"sc_leader", "add"});
    t_atom a;
    atom_setsym(&a, gensym("sc_leader"));
    typedmess(x, gensym("clock"), 1, &a);
    EXPECT_EQ(sc(x)->following, sc(leader));
    auto *l = static_cast<Listener *>(object_alloc(listenerClass()));
    gensym("sc_not_a_clock")->s_thing = &l->ob;
    {
        ConsoleCapture console;
        atom_setsym(&a, gensym("sc_not_a_clock"));
        typedmess(x, gensym("clock"), 1, &a);
        EXPECT_TRUE(console.mentions("sc_not_a_clock not a setclock"));
        // A name that is not a setclock is reported, and the earlier leader is kept; a failed
        // request does not stop the following. The message without an argument does stop it.
        EXPECT_EQ(sc(x)->following, sc(leader));
    }
    gensym("sc_not_a_clock")->s_thing = nullptr;
    freeobject(&l->ob);
    typedmess(x, gensym("clock"), 0, nullptr);
    EXPECT_EQ(sc(x)->following, nullptr);
    // A followed setclock that goes is followed no more.
    atom_setsym(&a, gensym("sc_leader"));
    typedmess(x, gensym("clock"), 1, &a);
    // The leader is freed while the follower still points at it, so the freeing has to reset the
    // follower's pointer. Otherwise the follower would read freed memory.
    objects.forget(leader);
    freeobject(leader);
    EXPECT_EQ(sc(x)->following, nullptr);
}

// The dump prints a heading with the present time, then a line for the pending client. The time is
// 3 and the delay 4.5, so the line shows 7.5000, the due time and not the time left.
TEST(Setclock, TheDumpAndAssistanceTexts) {
    SetclockObjects objects;
    t_object *x = objects.setclock({"sc_dump", "add"});
    sendNumber(x, "int", 3);
    Client *c = objects.client(1, "sc_dump");
    objects.setOn("sc_dump", c, 4.5);
    ConsoleCapture console;
    object_method(x, gensym("dblclick"));
    auto texts = console.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("setclock sc_dump at 3.0000:"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find(" 0 time 7.5000 fun "), std::string::npos) << texts[1];
    char text[512];
    struct {
        int32_t direction, index;
        const char *text;
    } cases[] = {{1, 0, " Time Values or Adjustments"},
                 {1, 1, " Time Update Interval"},
                 {2, 0, " Current Time of Clock (bang Message)"}};
    for (auto &a : cases) {
        // Emptied before each call so that a case cannot pass on the text left by the one before
        // it.
        text[0] = 0;
        object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(intptr_t(a.direction)),
                      reinterpret_cast<void *>(intptr_t(a.index)), text);
        EXPECT_STREQ(text, a.text);
    }
}

// Modes that tick run on the scheduler's passes: these are driven at
// chosen logical times through the takeover hook.
class TickingSetclock : public tessel::test::TakeoverFixture {
  protected:
    void SetUp() override {
        TakeoverFixture::SetUp();
        fired.clear();
    }
    // The passes start just ahead of the scheduler's time, so later tests'
    // clocks do not wait for the real time to catch up with them. Taken once
    // the setclocks are made: their first ticks are armed at the time they
    // were made, and a slow machine must not put that past the first passes.
    void startPasses() { base = std::ceil(tessel_clock_gettime()) + 5; }
    // The outside time is global, so it goes back to 0 here, which also happens when a failed
    // assertion has left the test early.
    void TearDown() override {
        tessel::kernel::setExternalTimeMs(0);
        TakeoverFixture::TearDown();
    }
    double base = 0;
};

TEST_F(TickingSetclock, InMulModeTheTimeRunsAtAFractionOfTheInterval) {
    SetclockObjects objects;
    t_object *x = objects.setclock({"sc_mul", "mul", "2"});
    ASSERT_NE(x, nullptr);
    startPasses();
    tick(base);
    // The starting value is read after the first pass, because what that pass adds depends on how
    // long ago the setclock was made. Later checks compare differences from it. With a factor of
    // 2, a 5 ms tick adds 2.5.
    double t0 = sc(x)->time;
    tick(base + 5);
    EXPECT_DOUBLE_EQ(sc(x)->time - t0, 2.5);
    tick(base + 10);
    EXPECT_DOUBLE_EQ(sc(x)->time - t0, 5);
    // The tick due at base + 15 is already armed and still comes on time, but it adds half of the
    // new interval, 5, taking the difference from 5 to 10. The one after it is armed 10 ms later,
    // at base + 25, so the pass at base + 20 changes nothing.
    sendNumber(x, "ft1", 10);
    tick(base + 15);
    EXPECT_DOUBLE_EQ(sc(x)->time - t0, 10);
    tick(base + 20);
    EXPECT_DOUBLE_EQ(sc(x)->time - t0, 10); // the next tick is 10 ms on
    tick(base + 25);
    EXPECT_DOUBLE_EQ(sc(x)->time - t0, 15);
}

TEST_F(TickingSetclock, InInterpModeTheTimeGlidesTowardsTheNextIncrement) {
    SetclockObjects objects;
    t_object *x = objects.setclock({"sc_interp", "interp"});
    startPasses();
    // The numbers arrive inside passes, at their logical times.
    struct Number {
        t_object *to;
        t_clock *clock;
    } first{x, nullptr}, second{x, nullptr};
    // The leading plus turns the lambda into a plain function pointer, which is what the cast to
    // method needs. It can do so since the lambda captures nothing.
    auto deliver = +[](Number *n) -> void * {
        sendNumber(n->to, "float", 100);
        return nullptr;
    };
    first.clock = clock_new(nullptr, reinterpret_cast<method>(deliver));
    first.clock->owner = &first;
    second.clock = clock_new(nullptr, reinterpret_cast<method>(deliver));
    second.clock->owner = &second;
    // Absolute times, not delays: the two numbers arrive exactly 100 ms apart, and the speed of
    // the second stretch depends on that distance.
    clock_fset(first.clock, base);
    clock_fset(second.clock, base + 100);
    tick(base);
    EXPECT_LT(sc(x)->time, 99); // the first stretch counts from the start of the run
    // The second stretch took 100 ms for 100: the time moves 5 per 5 ms
    // tick, from the tick the number arms at once.
    tick(base + 100);
    EXPECT_DOUBLE_EQ(sc(x)->time, 105);
    // Nine more ticks of 5 take 105 to 150. The next 21 would reach 255, but the time stops at
    // 199, one below the 200 that the two increments add up to.
    for (int i = 1; i <= 9; ++i) tick(base + 100 + 5 * i);
    EXPECT_DOUBLE_EQ(sc(x)->time, 150);
    for (int i = 10; i <= 30; ++i) tick(base + 100 + 5 * i);
    EXPECT_DOUBLE_EQ(sc(x)->time, 199); // short of where the next number would take it
    // These clocks were not made through the helper, so they are freed by hand, before the two
    // local records they point at go out of scope.
    freeobject(reinterpret_cast<t_object *>(first.clock));
    freeobject(reinterpret_cast<t_object *>(second.clock));
}

// The client is due at 100. At 50 the outside time leaps to 10050, so the 10000 of the jump is
// added to the due time, which becomes 10100. The client fires there, not at the leap, and sees
// 10100 as the time.
TEST_F(TickingSetclock, AnOutsideTimeThatJumpsMovesPendingClientsByTheJump) {
    for (const char *mode : {"ext", "smpte"}) {
        SCOPED_TRACE(mode);
        // Made anew for each mode, so its destructor empties the log and the second mode does not
        // see the first one's entry.
        SetclockObjects objects;
        std::string name = std::string("sc_") + mode;
        t_object *x = objects.setclock({name, mode});
        ASSERT_NE(x, nullptr);
        startPasses();
        auto setOutside = [&](double ms) {
            if (std::string(mode) == "ext") tessel::kernel::setExternalTimeMs(ms);
            else tessel::kernel::setSmpteTimeMs(ms);
        };
        setOutside(0);
        // A pass has to run after the outside time is set, since the setclock takes that time over
        // in its tick. Here it starts at 0, which puts the client's due time at 100.
        tick(base);
        objects.setOn(name.c_str(), objects.client(1, name.c_str()), 100);
        setOutside(50);
        tick(base + 5);
        EXPECT_DOUBLE_EQ(setclock_fgettime(sc(x)), 50);
        EXPECT_TRUE(fired.empty());
        // The outside time jumps 10 s: the client keeps its 50 ms to go.
        setOutside(10050);
        tick(base + 10);
        EXPECT_TRUE(fired.empty());
        setOutside(10100);
        tick(base + 15);
        ASSERT_EQ(firedTags(), (std::vector<int>{1}));
        EXPECT_DOUBLE_EQ(fired[0].time, 10100);
        setOutside(0);
    }
    tessel::kernel::setSmpteTimeMs(0);
}

// An object with a fixed-unit time value.
struct Delayer {
    t_object ob;
    t_time *delay;
    // Counts this object's own firings, separately from the shared log. No test sets it, so the
    // check for 0 relies on object_alloc handing out zeroed memory.
    int fired;
};
void *delayerFired(Delayer *d) {
    ++d->fired;
    return nullptr;
}
t_class *delayerClass() {
    static t_class *c = [] {
        t_class *k = class_new("setclock_delayer", nullptr, nullptr, int32_t(sizeof(Delayer)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST(SetclockTimeValues, AFixedValueRunsOnTheSetclockOfItsClockName) {
    SetclockObjects objects;
    t_object *x = objects.setclock({"sc_values", "add"});
    auto *d = static_cast<Delayer *>(object_alloc(delayerClass()));
    // The object given here is what delayerFired gets when the value runs out. The time value is
    // freed separately, before its owner.
    d->delay = time_new(&d->ob, gensym("delay"), reinterpret_cast<method>(delayerFired), TIME_OPT_SCHEDULE);
    t_atom a[2];
    atom_setlong(a, 100);
    atom_setsym(a + 1, gensym("ms"));
    // The value is a number followed by its unit, 100 and ms, in two atoms.
    time_setvalue(d->delay, nullptr, 2, a);

    time_setclock(d->delay, gensym("sc_values"));
    // Scheduled while the setclock stands at 0, so it is due at 100: the step to 60 leaves it
    // pending and the step to 120 fires it.
    time_schedule(d->delay, nullptr);
    sendNumber(x, "int", 60);
    EXPECT_EQ(d->fired, 0);
    sendNumber(x, "int", 60);
    EXPECT_EQ(d->fired, 1);

    // Pending on the scheduler, the clock moves over with what remains.
    time_setclock(d->delay, gensym(""));
    time_schedule(d->delay, nullptr);
    auto *clock = d->delay->clock;
    EXPECT_NE(clock->slot, &sc(x)->chain);
    time_setclock(d->delay, gensym("sc_values"));
    EXPECT_EQ(clock->slot, &sc(x)->chain);
    // The setclock stands at 120 and at most 100 ms remain, so the due time cannot pass 220. The
    // lower limit of 210 allows for less than 10 ms of scheduler time going by between scheduling
    // and moving. Stepping to 170 must then not fire it, while stepping to 230 must.
    EXPECT_GT(clock->due, 120 + 90);
    EXPECT_LE(clock->due, 220);
    sendNumber(x, "int", 50);
    EXPECT_EQ(d->fired, 1);
    sendNumber(x, "int", 60);
    EXPECT_EQ(d->fired, 2);

    // And back to the scheduler: off the chain, 100 ms ahead there.
    time_schedule(d->delay, nullptr);
    time_setclock(d->delay, gensym(""));
    EXPECT_NE(clock->slot, &sc(x)->chain);
    EXPECT_TRUE(tessel::kernel::clockIsSet(clock));
    time_stop(d->delay);
    EXPECT_FALSE(tessel::kernel::clockIsSet(clock));
    // The time value goes first, because it was made with this object as its owner.
    freeobject(reinterpret_cast<t_object *>(d->delay));
    freeobject(&d->ob);
}

// A box class for the patcher test that keeps what reaches it.
std::vector<double> boxHeard;
struct HeardBox {
    t_object ob;
};
// Declared ahead because the two need each other: the class is built with a pointer to this
// constructor, and the constructor allocates from the class.
void *heardNew(t_symbol *, t_atom_long, t_atom *);
void *heardFloat(HeardBox *, double v) {
    boxHeard.push_back(v);
    return nullptr;
}
t_class *heardClass() {
    static t_class *c = [] {
        t_class *k = class_new("setclock_heard", reinterpret_cast<method>(heardNew), nullptr, int32_t(sizeof(HeardBox)),
                               nullptr, ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(heardFloat), "float", ATOMTYPE_FLOAT, 0);
        // Registered among the boxes, unlike the listener class, so that a patcher can find it by
        // the text of a box.
        class_register(gensym("box"), k);
        return k;
    }();
    return c;
}
void *heardNew(t_symbol *, t_atom_long, t_atom *) { return object_alloc(heardClass()); }

// Builds a patcher from JSON text, or returns null when the text does not parse or is not a
// dictionary at the top. The caller owns the patcher and frees it; the dictionary is released here
// as soon as the patcher has been made from it.
t_object *patcherFrom(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    // Set beforehand so that a parse which leaves the result untouched is not mistaken for a
    // dictionary.
    result.a_type = ATOMTYPE_NOTHING;
    t_max_err err = jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    object_free(r);
    if (err != KERNEL_ERR_NONE || !atomisdictionary(&result)) return nullptr;
    auto *d = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(d);
    return p;
}

// Gives the object inside the box, not the box itself; messages and the name binding concern that
// inner object.
t_object *boxObject(t_object *patcher, const char *id) {
    return jbox_get_object(jpatcher_getboxbyid(patcher, gensym(id)));
}

TEST(SetclockInAPatcher, BoxesMakeRunAndReportTheirClock) {
    // The built-in set-up enters the box maker's entry again at start-up.
    setclock_initclass();
    // The class must be registered before the JSON is turned into a patcher, since the third box
    // is found by this name.
    heardClass();
    boxHeard.clear();
    fired.clear();
    // The order of the boxes matters: the one with id "clock" comes first and so holds the name
    // sc_patch, and "second" forwards to it. The single cord runs from the holder to the listening
    // box.
    t_object *p = patcherFrom(R"({"patcher": {"boxes": [
        {"box": {"id": "clock", "tesselclass": "newobj", "text": "setclock sc_patch add", "patching_rect": [10, 10, 120, 22]}},
        {"box": {"id": "second", "tesselclass": "newobj", "text": "setclock sc_patch", "patching_rect": [10, 50, 120, 22]}},
        {"box": {"id": "heard", "tesselclass": "newobj", "text": "setclock_heard", "patching_rect": [10, 90, 120, 22]}}],
        "lines": [{"patchline": {"source": ["clock", 0], "destination": ["heard", 0]}}]}})");
    ASSERT_NE(p, nullptr);
    t_object *clock = boxObject(p, "clock");
    t_object *second = boxObject(p, "second");
    ASSERT_NE(clock, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(object_classname(clock), gensym("setclock"));
    EXPECT_EQ(gensym("sc_patch")->s_thing, clock);

    // This client lives on the stack, outside the helper class, so its clock has to be freed by
    // hand before the test returns.
    Client c{1, gensym("sc_patch"), clock_new(nullptr, reinterpret_cast<method>(clientRun))};
    c.clock->owner = &c;
    setclock_fdelay(setclockBoundTo(gensym("sc_patch")), c.clock, 100);
    sendNumber(second, "int", 60); // forwarded to the first
    // One number goes through the second box and one straight to the first, and both add to the
    // same time: 60, then 120, which passes the client's 100.
    sendNumber(clock, "int", 60);
    EXPECT_EQ(firedTags(), (std::vector<int>{1}));
    typedmess(clock, gensym("bang"), 0, nullptr);
    EXPECT_EQ(boxHeard, (std::vector<double>{120}));

    // Freeing the patcher frees both setclocks. Whichever goes first, the name must end up
    // unbound, even if it passes to the other in between. The client has already fired and is off
    // the chain, so its clock can be freed afterwards.
    freeobject(p);
    EXPECT_EQ(gensym("sc_patch")->s_thing, nullptr);
    freeobject(reinterpret_cast<t_object *>(c.clock));
    fired.clear();
}

} // namespace
