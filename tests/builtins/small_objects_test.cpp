// stripnote, swap, switch, random, thispatcher, pcontrol and pvar.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "builtins_support.h"
#include "support/console_capture.h"
#include "support/queue_drain.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

using tessel::test::BuiltinRig;
using tessel::test::ConsoleCapture;
using tessel::test::Lines;
using tessel::test::RigCase;
using tessel::test::probeLog;

namespace {

// Table-driven cases: a row holds the box text, then steps of inlet, message and the lines
// expected back, written as outlet number and message. A step with an empty list expects silence,
// so a row can load a cold inlet first and check the result at the next step. The steps of a row
// run against one object and depend on the state left by those before them.
class SmallObjects : public tessel::test::RigTable {};

TEST_P(SmallObjects, AnswerAsTheirMessagesSay) { runCase(); }

// Outputs are listed in sending order, right outlet first. In the "switch 3 2" row input 2 starts
// open; "int -1" opens input 1, since foo then passes from inlet 1; "int 7" is held to 3, the
// number of inputs, and the bang reports 3; "int 0" closes it. The seeded random rows pin exact
// draws: seed 1 in a range of 100 gives 76, 43, 38, 71, 43, and "seed 1" starts again at 76. A
// change to the generator's arithmetic therefore shows up here.
const RigCase kSmallCases[] = {
    {"stripnote", {{1, "int 100", {}}, {0, "int 60", {"1: int 100", "0: int 60"}}, {1, "int 0", {}}, {0, "int 60", {}},
                   {1, "float 64.5", {}}, {0, "float 61.9", {"1: int 64", "0: int 61"}}}},
    {"swap 5.5", {{0, "int 3", {"1: int 3", "0: float 5.5"}}, {1, "float 1.25", {}}, {0, "bang", {"1: int 3", "0: float 1.25"}}}},
    {"fswap", {{0, "int 3", {"1: float 3.0", "0: int 0"}}, {1, "int 7", {}}, {0, "float 2.5", {"1: float 2.5", "0: int 7"}}}},
    {"swap", {{0, "float 2.9", {"1: int 2", "0: int 0"}}}},
    {"switch 3 2", {{2, "int 5", {"0: int 5"}}, {1, "int 5", {}}, {0, "bang", {"0: int 2"}}, {0, "int -1", {}},
                    {1, "foo", {"0: foo"}}, {0, "int 7", {}}, {3, "list 1 2", {"0: list 1 2"}}, {0, "bang", {"0: int 3"}},
                    {0, "int 0", {}}, {3, "bang", {}}, {0, "bang", {"0: int 0"}}}},
    {"switch", {{1, "bang", {}}, {2, "bang", {}}, {0, "float 2.5", {}}, {2, "bang", {"0: bang"}}}},
    {"random 1", {{0, "bang", {"0: int 0"}}, {0, "bang", {"0: int 0"}}}},
    {"random 100 1", {{0, "bang", {"0: int 76"}}, {0, "bang", {"0: int 43"}}, {0, "bang", {"0: int 38"}},
                      {0, "bang", {"0: int 71"}}, {0, "bang", {"0: int 43"}}, {0, "seed 1", {}}, {0, "bang", {"0: int 76"}}}},
    {"random 100 -1", {{0, "bang", {"0: int 76"}}}},
    // The lowest seed negates to a state of 0, which draws as the seed 1.
    {"random 100", {{0, "seed -9223372036854775808", {}}, {0, "bang", {"0: int 76"}}}},
    {"random 7 1", {{1, "int 0", {}}, {0, "bang", {"0: int 0"}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SmallObjects, ::testing::ValuesIn(kSmallCases));

class Random : public BuiltinRig {};

// The two boxes are made back to back without a seed argument, so a seed taken from a coarse clock
// alone would give both the same sequence. Four draws out of a million values make a chance match
// of the whole sequences negligible.
TEST_F(Random, UnseededInstancesMadeTogetherDrawDifferentSequences) {
    t_object *a = box("random 1000000"), *b = box("random 1000000");
    connect(a, 0, box("bprobe a 1 1"), 0);
    connect(b, 0, box("bprobe b 1 1"), 0);
    for (int i = 0; i < 4; ++i) {
        tessel::test::sendTo(objectOf(a), "bang");
        tessel::test::sendTo(objectOf(b), "bang");
    }
    Lines fromA, fromB;
    // A log line starts with the probe's name and inlet, as in "a0: int 5". The first letter sorts
    // it, and dropping two characters leaves ": int 5", so the lists differ by drawn values and
    // not by probe names. This needs names of one letter.
    for (const std::string &line : probeLog()) (line[0] == 'a' ? fromA : fromB).push_back(line.substr(2));
    EXPECT_NE(fromA, fromB);
}

// The ranges lie just below, exactly at and well above 32767, so both ways of reducing a draw are
// covered, including the first range that uses the remainder.
TEST_F(Random, TheRemainderFormStartsAtRange32767) {
    // The scaled form keeps a draw below the range; so does the remainder.
    for (const char *text : {"random 32766 5", "random 32767 5", "random 70000 5"}) {
        ASSERT_TRUE(rig(text));
        // Skips the seven characters of "random "; stol then stops at the space before the seed,
        // so "random 32766 5" gives 32766.
        long range = std::stol(std::string(text).substr(7));
        for (int i = 0; i < 20; ++i) {
            in(0, "bang");
            Lines got = out();
            ASSERT_EQ(got.size(), 1u);
            // The line reads like "0: int 76", and the number starts after seven characters.
            long v = std::stol(got[0].substr(7));
            EXPECT_GE(v, 0);
            EXPECT_LT(v, range);
        }
        remove(tested);
    }
}

class Thispatcher : public BuiltinRig {};

// Creation binds #Q to the object, and "end" clears that binding. Messages to the patcher wait in
// the queue, so nothing can be checked before a drain.
TEST_F(Thispatcher, SendsItsMessagesToItsPatcherOnTheMainThread) {
    ASSERT_TRUE(rig("thispatcher"));
    EXPECT_EQ(gensym("#Q")->s_thing, objectOf(tested));
    t_object *b = box("int 4");
    object_attr_setsym(b, gensym("varname"), gensym("small_objects_target"));
    in(0, "script send small_objects_target bang");
    // The first send is drained before the probe is connected, so its int 4 goes nowhere. If it
    // were still waiting when the cord is made, the log would hold two lines instead of one.
    tessel::test::drainQueue();
    connect(b, 0, box("bprobe target 1 1"), 0);
    in(0, "script send small_objects_target bang");
    tessel::test::drainQueue();
    EXPECT_EQ(probeLog(), (Lines{"target0: int 4"}));
    tessel::test::sendTo(objectOf(tested), "end");
    EXPECT_EQ(gensym("#Q")->s_thing, nullptr);
}

// The patcher's answers go out of the object's outlets: window information
// on the left, path names on the right.
TEST_F(Thispatcher, AnswersThroughItsOutlets) {
    ASSERT_TRUE(rig("thispatcher"));
    in(0, "path");
    tessel::test::drainQueue();
    // Reading out() also empties it: the next check sees just the window line and not this path
    // again.
    EXPECT_EQ(out(), (Lines{"1: /"})) << "a patcher without a folder";
    in(0, "window getsize");
    tessel::test::drainQueue();
    EXPECT_EQ(out(), (Lines{"0: window size 0 0 640 480"})) << "a patcher without a window";
}

TEST_F(Thispatcher, ASelectorThePatcherDoesNotAnswerDoesNothing) {
    ASSERT_TRUE(rig("thispatcher"));
    // The capture has to outlive the drain, because the message reaches the patcher from the queue
    // and a complaint would be printed then, not inside in().
    ConsoleCapture console;
    in(0, "small_objects_nonsense 1 2");
    tessel::test::drainQueue();
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
    EXPECT_EQ(out(), (Lines{}));
}

class Pcontrol : public BuiltinRig {};

// The box is removed while five actions are still queued, so the drain would run them on a freed
// object if freeing did not cancel them. There is no output to compare; the test fails by crashing
// or under a memory checker.
TEST_F(Pcontrol, QueuesItsActionsAndDropsThemWhenFreedFirst) {
    ASSERT_TRUE(rig("pcontrol"));
    in(0, "open");
    in(0, "close");
    in(0, "enable 1");
    in(0, "load");
    in(0, "load 5");
    remove(tested);
    tessel::test::drainQueue();
    SUCCEED() << "nothing connected and the object gone: nothing happens";
}

class Pvar : public BuiltinRig {};

// Follows one name through its life: a box takes it, that box goes, and another box takes it. The
// drain after each change is needed because the pvar learns of names through the queue.
TEST_F(Pvar, StandsForTheNamedBoxOnceItExists) {
    t_object *pv = box("pvar small_objects_pv 3");
    ASSERT_NE(pv, nullptr);
    t_object *out = box("bprobe pv 3 1");
    for (int i = 0; i < 3; ++i) connect(pv, i, out, i);
    jpatcher_loadbang(patcher); // loads pass, after which names are told
    t_object *target = box("t i i");
    object_attr_setsym(target, gensym("varname"), gensym("small_objects_pv"));
    tessel::test::drainQueue();
    tessel::test::sendTo(objectOf(pv), "int 5");
    // The target "t i i" has two outlets and sends from the right one first, so outlet 1 of the
    // pvar speaks before outlet 0. The third outlet has no counterpart and stays silent.
    EXPECT_EQ(probeLog(), (Lines{"pv1: int 5", "pv0: int 5"}));
    char text[512] = "";
    // The arguments are direction 2 for outlets and index 2 counted from zero, which the text
    // shows as output 3. The target has two outlets, hence "Not In Use" although the pvar is
    // connected.
    object_method(objectOf(pv), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(2), text);
    EXPECT_STREQ(text, "Object small_objects_pv (Connected) output 3 (Not In Use)");
    probeLog().clear();
    remove(target);
    tessel::test::drainQueue();
    tessel::test::sendTo(objectOf(pv), "int 6");
    EXPECT_TRUE(probeLog().empty()) << "messages are dropped while no box has the name";
    t_object *again = box("int 9");
    object_attr_setsym(again, gensym("varname"), gensym("small_objects_pv"));
    tessel::test::drainQueue();
    tessel::test::sendTo(objectOf(pv), "bang");
    EXPECT_EQ(probeLog(), (Lines{"pv0: int 9"})) << "a box taking the name is connected";
}

TEST_F(Pvar, ACountWrittenFirstMeansNoNameAndANegativeCountNoOutlets) {
    t_object *counted = box("pvar 2");
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(outlet_count(objectOf(counted)), 2);
    tessel::test::ConsoleCapture console;
    t_object *none = box("pvar x -1");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(console.contains("pvar: bad outlet count argument"));
    EXPECT_EQ(outlet_count(objectOf(none)), 0);
    remove(none);
}

// A pvar whose name comes round to a pvar again (its own box has the name,
// or two pvars name each other's boxes) stands for nothing: what it gets
// is dropped instead of being passed round without end.
TEST_F(Pvar, ANameThatComesRoundToAPvarAgainStandsForNothing) {
    // Here the pvar looks for the name its own box is about to get. The other two form a ring: a
    // looks for b's name and b for a's. The names are given after creation, so the rings close
    // only at the drain.
    t_object *self = box("pvar small_objects_self");
    t_object *a = box("pvar small_objects_b"), *b = box("pvar small_objects_a");
    ASSERT_TRUE(self && a && b);
    object_attr_setsym(self, gensym("varname"), gensym("small_objects_self"));
    object_attr_setsym(a, gensym("varname"), gensym("small_objects_a"));
    object_attr_setsym(b, gensym("varname"), gensym("small_objects_b"));
    tessel::test::drainQueue();
    for (t_object *pv : {self, a, b}) {
        tessel::test::sendTo(objectOf(pv), "int 5");
        tessel::test::sendTo(objectOf(pv), "foo 1 2");
        char text[512] = "";
        object_method(objectOf(pv), gensym("assist"), nullptr, reinterpret_cast<void *>(1), nullptr, text);
        EXPECT_NE(std::string(text).find("(Disconnected)"), std::string::npos) << text;
    }
    // A chain that ends at an object still passes along it.
    t_object *target = box("bprobe end 1 1");
    // The old name is given up before the target takes it, so two boxes never share it. After the
    // drain, a still stands for b, and b now stands for the target, so int 7 travels a, b, target.
    object_attr_setsym(a, gensym("varname"), gensym("small_objects_other"));
    object_attr_setsym(target, gensym("varname"), gensym("small_objects_a"));
    tessel::test::drainQueue();
    tessel::test::sendTo(objectOf(a), "int 7");
    EXPECT_EQ(probeLog(), (Lines{"end0: int 7"}));
}

} // namespace

namespace {

class ClosedInputs : public BuiltinRig {};

// A closed switch input and a closed gate drop what arrives, and say
// nothing about it: neither has an object to hand the message to.
TEST_F(ClosedInputs, DropWhatArrivesWithoutAConsoleMessage) {
    // Without a second argument both boxes start closed, and inlet 1 is a data inlet in both. The
    // five messages cover the typed handlers as well as an arbitrary selector.
    for (const char *text : {"switch 2", "gate 2"}) {
        ASSERT_TRUE(rig(text)) << text;
        tessel::test::ConsoleCapture console;
        for (const char *message : {"bang", "int 5", "float 2.5", "list 1 2", "foo 1"}) {
            in(1, message);
            EXPECT_TRUE(out().empty()) << text << ": " << message;
        }
        EXPECT_TRUE(console.texts().empty()) << text << ": " << (console.texts().empty() ? "" : console.texts()[0]);
        remove(tested);
    }
}

} // namespace
