// bag, bangbang, gate and grab: objects that keep, repeat, steer and catch
// messages, made from box text and driven through their inlets.
#include <gtest/gtest.h>

#include "builtins_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"

using tessel::test::BuiltinRig;
using tessel::test::Lines;
using tessel::test::RigCase;
using tessel::test::probeLog;

namespace {

// Checks how bag, bangbang, gate and grab behave, partly from a table and partly with rigs
// extended by hand. Table rows need only the box and its two probes, and run through runCase().
// The other tests patch further boxes and a third probe around the rig, and often read the shared
// log directly, because the order between different probes matters or because out() would drop
// lines that are not the sink's.
class Collections : public tessel::test::RigTable {};

TEST_P(Collections, KeepRepeatAndSteerMessages) { runCase(); }

// Each row gets a fresh box, but the exchanges in it build on each other. In the "gate 3" row, 7
// is cut to 3, so foo leaves outlet 2; -2 counts as 1, and 0 closes the gate. In the second "bag"
// row, bang gives the newest item first while cut takes the oldest, so length answers 2 after 1 is
// cut.
const RigCase kCollectionCases[] = {
    // bag starts in mode 0, which removes; a list sets the mode first.
    {"bag", {{0, "int 5", {}}, {0, "list 5 1", {}}, {0, "list 5 1", {}}, {0, "bang", {"0: int 5"}},
             {0, "list 5 0", {}}, {0, "bang", {}}}},
    {"bag dupes", {{0, "list 5 1", {}}, {0, "list 5 1", {}}, {0, "bang", {"0: int 5", "0: int 5"}}}},
    {"bag", {{1, "int 1", {}}, {0, "int 1", {}}, {0, "int 2", {}}, {0, "int 3", {}},
             {0, "bang", {"0: int 3", "0: int 2", "0: int 1"}}, {0, "cut", {"0: int 1"}}, {0, "length", {"0: int 2"}},
             {0, "float 2.9", {}}, {0, "clear", {}}, {0, "length", {"0: int 0"}}, {0, "cut", {}}}},
    {"b", {{0, "bang", {"1: bang", "0: bang"}}, {0, "foo 1", {"1: bang", "0: bang"}}}},
    {"bangbang 3", {{0, "int 7", {"2: bang", "1: bang", "0: bang"}}, {0, "float 1.5", {"2: bang", "1: bang", "0: bang"}},
                    {0, "list 1 2", {"2: bang", "1: bang", "0: bang"}}, {0, "list foo 2", {}}}},
    {"gate 3", {{0, "int 7", {}}, {1, "foo", {"2: foo"}}, {0, "bang", {"0: int 3"}}, {0, "int -2", {}},
                {1, "int 5", {"0: int 5"}}, {0, "bang", {"0: int 1"}}, {0, "int 0", {}}, {1, "int 5", {}},
                {0, "bang", {"0: int 0"}}}},
    {"gate 2 1", {{1, "bang", {"0: bang"}}, {0, "float 2.7", {}}, {1, "list 1 2", {"1: list 1 2"}}}},
    {"gate", {{1, "bang", {}}, {0, "int 1", {}}, {1, "bang", {"0: bang"}}}},
};

// The suite is made from the array itself, so a new row becomes a new test without any other
// change.
INSTANTIATE_TEST_SUITE_P(Cases, Collections, ::testing::ValuesIn(kCollectionCases));

class Grab : public BuiltinRig {};

TEST_F(Grab, CatchesTheTargetsOutputAndLeavesItsCordsAlone) {
    ASSERT_TRUE(rig("grab"));
    t_object *target = box("int 3");
    t_object *usual = box("bprobe usual 1 1");
    // Outlet 1 of a plain grab is the one that points at its target; what it catches comes out of
    // outlet 0.
    connect(tested, 1, target, 0);
    connect(target, 0, usual, 0);
    in(0, "int 5");
    EXPECT_EQ(out(), (Lines{"0: int 5"})) << "the target's output leaves through grab";
    // The target still holds the 5 it was sent, so a bang makes it send 5, this time along its own
    // cord.
    tessel::test::sendTo(objectOf(target), "bang");
    EXPECT_EQ(probeLog(), (Lines{"usual0: int 5"})) << "afterwards the target sends to its own cords again";
}

// With one catching outlet, only the target's outlet 0 is taken over. "t i i" sends from right to
// left, so the uncaught outlet 1 reaches the usual probe before outlet 0 arrives through grab,
// which is the order the log must show.
TEST_F(Grab, CatchesOnlyAsManyOutletsAsItHas) {
    ASSERT_TRUE(rig("grab 1"));
    t_object *target = box("t i i");
    t_object *usual = box("bprobe usual 2 1");
    connect(tested, 1, target, 0);
    connect(target, 0, usual, 0);
    connect(target, 1, usual, 1);
    in(0, "int 4");
    EXPECT_EQ(probeLog(), (Lines{"usual1: int 4", "sink0: int 4"}));
}

TEST_F(Grab, RefusesACordToAnInletOtherThanTheLeftmost) {
    ASSERT_TRUE(rig("grab"));
    t_object *target = box("pack 0 0");
    connect(tested, 1, target, 1);
    // Created after the cord is made, so the message it hears is posted when grab is used and not
    // when it is connected.
    tessel::test::ConsoleCapture console;
    in(0, "int 5");
    EXPECT_TRUE(console.contains("grab: can only connect to leftmost inlet"));
    EXPECT_TRUE(out().empty());
}

TEST_F(Grab, WithANameCatchesWhatTheReceivesOfTheNameArePatchedTo) {
    ASSERT_TRUE(rig("grab 1 collections_test_bus"));
    t_object *receive = box("r collections_test_bus");
    t_object *target = box("int 8");
    t_object *usual = box("bprobe usual 1 1");
    connect(receive, 0, target, 0);
    connect(target, 0, usual, 0);
    // No cord runs from grab to the target here; it is found through the receive of the same name,
    // and the bang makes it send its 8.
    in(0, "bang");
    EXPECT_EQ(out(), (Lines{"0: int 8"}));
    EXPECT_EQ(outlet_count(objectOf(tested)), 1) << "a named grab has no connect outlet";
}

class Bag : public BuiltinRig {};

TEST_F(Bag, SendGivesTheBoundObjectEveryItemOrTheCount) {
    ASSERT_TRUE(rig("bag"));
    t_object *other = box("bprobe other 1 1");
    // Binds the probe to the name that send looks up. Symbols outlive the test, so the binding is
    // cleared further down, before the patcher and the probe go away.
    gensym("collections_test_bag")->s_thing = objectOf(other);
    // The bag starts out removing, so the right inlet must be set to 1 before the items are sent.
    in(1, "int 1");
    in(0, "int 4");
    in(0, "int 6");
    tessel::test::sendTo(objectOf(tested), "send collections_test_bag");
    tessel::test::sendTo(objectOf(tested), "send collections_test_bag length");
    // A word other than length sends nothing: the expected lines are the two items, newest first,
    // and then the count of 2.
    tessel::test::sendTo(objectOf(tested), "send collections_test_bag other");
    gensym("collections_test_bag")->s_thing = nullptr;
    EXPECT_EQ(probeLog(), (Lines{"other0: int 6", "other0: int 4", "other0: int 2"}));
}

TEST_F(Bag, BangbangMakesAtMostFortyOutletsAndAtLeastOne) {
    // 50 is cut to 40 and 1 is kept, but -3 gives the default of 2 rather than the minimum of 1.
    for (auto [text, count] : {std::pair{"b 50", 40}, {"b", 2}, {"b 1", 1}, {"bangbang -3", 2}}) {
        t_object *b = box(text);
        ASSERT_NE(b, nullptr) << text;
        EXPECT_EQ(outlet_count(objectOf(b)), count) << text;
    }
}

} // namespace
