// trigger, unpack and pack: messages fanned out right to left with the
// declared conversions, lists split over outlets and joined from inlets.
#include <gtest/gtest.h>

#include "builtins_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using tessel::test::BuiltinRig;
using tessel::test::Lines;
using tessel::test::RigCase;

namespace {

// In the trigger rows the rightmost outlet speaks first: t b i sends int 5 from outlet 1, then
// bang from outlet 0. The outlet's kind sets the conversion, so float 3.7 leaves an integer outlet
// as 3 and the symbol foo leaves it as 0. Constants such as 1 foo 2.5 are sent whatever message
// comes in.
class Fanout : public tessel::test::RigTable {};

TEST_P(Fanout, SendsEachOutletItsKindRightToLeft) { runCase(); }

// A row names the box, then its steps: inlet, message, and the lines expected in order of arrival.
// The steps share one box, so stored values carry over. In the first pack row int 5 on inlet 1 is
// stored silently, int 3 on inlet 0 sends list 3 5, and 2.7 is stored as 2 for the bang that
// follows. nth counts from 1: once list 4 5 has filled elements 2 and 3, nth 3 gives 5, and nth 0
// gives nothing.
const RigCase kFanoutCases[] = {
    {"t b i", {{0, "int 5", {"1: int 5", "0: bang"}}, {0, "foo", {"1: int 0", "0: bang"}}}},
    {"t", {{0, "float 3.7", {"1: int 3", "0: int 3"}}, {0, "list 2.5 1", {"1: int 2", "0: int 2"}}}},
    {"trigger l s", {{0, "list 1 2", {"1:  1 2", "0: list 1 2"}}, {0, "int 4", {"1: ", "0: int 4"}},
                     {0, "bang", {"1: bang", "0: bang"}}, {0, "foo 3", {"1: foo 3", "0: foo 3"}}}},
    {"t 1 foo 2.5", {{0, "bang", {"2: float 2.5", "1: foo", "0: int 1"}}, {0, "list 7 8", {"2: float 2.5", "1: foo", "0: int 1"}}}},
    {"t f l", {{0, "int 2", {"1: int 2", "0: float 2.0"}}, {0, "list foo 1", {"1: list foo 1", "0: float 0.0"}}}},
    {"t i", {{0, "list", {}}}},
    // An argument left unreplaced passes messages through.
    {"t #1", {{0, "int 3", {"0: int 3"}}, {0, "float 1.5", {"0: float 1.5"}}, {0, "bang", {"0: bang"}},
              {0, "foo 1", {"0: foo 1"}}, {0, "list 4 5", {"0: int 4"}}}},
    {"unpack 0 0", {{0, "list 1 2 3", {"1: int 2", "0: int 1"}}, {0, "bang", {"1: int 2", "0: int 1"}}}},
    {"unpack i f", {{0, "list 2.9 7", {"1: float 7.0", "0: int 2"}}, {0, "bang", {"1: float 7.0", "0: int 2"}}}},
    {"unpack s 0", {{0, "foo 3 4", {"1: int 3", "0: foo"}}, {0, "int 9", {"0: int 9"}}}},
    {"unpack s", {{0, "list 5", {"0: int 5"}}, {0, "list bar", {"0: bar"}}}},
    {"unpack", {{0, "list 1", {"0: int 1"}}, {0, "float 2.5", {"0: int 2"}}, {0, "bang", {"1: int 0", "0: int 2"}}}},
    {"pack 0 0", {{1, "int 5", {}}, {0, "int 3", {"0: list 3 5"}}, {1, "float 2.7", {}}, {0, "bang", {"0: list 3 2"}}}},
    {"pack foo 0", {{0, "bang", {"0: foo 0"}}, {1, "int 4", {}}, {0, "bar", {"0: bar 4"}}}},
    {"pack i f", {{0, "list 1.5 2", {"0: list 1 2.0"}}, {0, "set 7 8", {}}, {0, "bang", {"0: list 7 8.0"}}}},
    {"list 0 bar", {{1, "int 3", {}}, {0, "bang", {"0: list 0 "}}, {1, "baz", {}}, {0, "int 1", {"0: list 1 baz"}}}},
    {"pack 0 0 0", {{0, "nth 2", {"0: int 0"}}, {1, "list 4 5", {}}, {0, "nth 3", {"0: int 5"}}, {0, "nth 0", {}},
                    {0, "nth 4", {}}, {0, "list 9", {"0: list 9 4 5"}}}},
    {"pack 0 0", {{0, "list 1 2", {"0: list 1 2"}}, {0, "symbol x", {"0: list 0 2"}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Fanout, ::testing::ValuesIn(kFanoutCases));

class Pack : public BuiltinRig {};

TEST_F(Pack, ASingleElementPackHasOneInletAndTheDefaultTwo) {
    t_object *one = box("pack 5"), *two = box("pack");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(inlet_count(objectOf(one)), 1);
    EXPECT_EQ(inlet_count(objectOf(two)), 2);
}

TEST_F(Pack, AnythingNamedListActsAsAList) {
    ASSERT_TRUE(rig("pack 0 0"));
    tessel::test::sendTo(objectOf(tested), "list 3 4");
    EXPECT_EQ(out(), (Lines{"0: list 3 4"}));
}

TEST_F(Pack, SendNeedsANameAndGivesTheBoundObjectTheList) {
    ASSERT_TRUE(rig("pack 1 2"));
    t_object *other = box("bprobe other 1 1");
    // send reaches its receiver through the object bound to the symbol, so the probe is bound by
    // hand.
    gensym("fanout_test_pack")->s_thing = objectOf(other);
    tessel::test::ConsoleCapture console;
    tessel::test::sendTo(objectOf(tested), "send fanout_test_pack");
    tessel::test::sendTo(objectOf(tested), "send");
    // Unbound while the probe still exists, so the symbol isn't left pointing at a freed object.
    gensym("fanout_test_pack")->s_thing = nullptr;
    // The single line shows that the named object got the list without pack's own outlet sending
    // it, and that send without a name sent nothing.
    EXPECT_EQ(tessel::test::probeLog(), (Lines{"other0: list 1 2"}));
    EXPECT_TRUE(console.contains("missing or incorrect arguments to send"));
}

TEST_F(Pack, AssistNamesTheElementTypes) {
    t_object *b = box("pack 1 2.5 foo");
    ASSERT_NE(b, nullptr);
    char text[512] = "";
    // assist takes a side (1 for inlets, 2 for outlets), an index from 0 and a buffer to fill, the
    // numbers cast to pointers. Index 2 is therefore Element 3.
    object_method(objectOf(b), gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, "int to be Element 1 In List, Causes Output");
    object_method(objectOf(b), gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(2), text);
    EXPECT_STREQ(text, "symbol to be Element 3 In List");
}

class Trigger : public BuiltinRig {};

TEST_F(Trigger, AssistGivesEachOutletItsOrderAndKind) {
    t_object *b = box("t b 5 1.5 foo l");
    ASSERT_NE(b, nullptr);
    const char *expected[] = {"Output Order 5 (bang)", "Output Order 4 (5)", "Output Order 3 (1.500000)",
                              "Output Order 2 (foo)", "Output Order 1 (list)", "Output Order 0 (bang)"};
    // The box has five outlets, and index 5 asks for one past the last, which answers with order 0
    // and bang. The order is 5 - i because outlets send right to left: outlet 4, the list, goes
    // first.
    for (long i = 0; i < 6; ++i) {
        char text[512] = "";
        object_method(objectOf(b), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(i),
                      text);
        EXPECT_STREQ(text, expected[i]) << i;
    }
}

} // namespace
