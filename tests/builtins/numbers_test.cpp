// The number-holding objects: int, float, accum, abs and change, made from
// box text and driven through their inlets.
#include <gtest/gtest.h>

#include "builtins_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/symbol.h"

using tessel::test::BuiltinRig;
using tessel::test::Lines;
using tessel::test::RigCase;

namespace {

// Drives the number objects mostly from a table: each row gives a box text and a series of steps,
// and runCase() plays them on one box. A plain fixture below covers what a row cannot express,
// such as console errors and a second object.
class Numbers : public tessel::test::RigTable {};

TEST_P(Numbers, AnswerEachMessageAsTheirConversionsSay) { runCase(); }

// A step holds the inlet, the message and the expected lines, each starting with its outlet
// number; an empty list demands silence. State carries over between the steps of a row. In the
// first accum row 0 + 3 = 3, then 3 * 1.5 = 4.5, which the bang reports as 5; accum 2.5 keeps
// fractions, so (2.5 + 0.25) * 2 gives 5.5. In abs 1. the integer 16777217 is one above 2^24,
// which a 32-bit float cannot hold, so 16777216 comes out.
const RigCase kNumberCases[] = {
    {"i 5", {{0, "bang", {"0: int 5"}}, {0, "float 2.9", {"0: int 2"}}, {0, "float -2.9", {"0: int -2"}}}},
    {"int", {{1, "int 3", {}}, {0, "bang", {"0: int 3"}}, {0, "list 5 7", {"0: int 5"}}, {0, "bang", {"0: int 5"}}}},
    {"int", {{0, "list 5 3", {"0: int 5"}}, {1, "int 9", {}}, {0, "set 4", {}}, {0, "bang", {"0: int 4"}}}},
    {"f 2.5", {{0, "bang", {"0: float 2.5"}}, {0, "int 4", {"0: float 4.0"}}, {1, "int 2", {}}, {0, "bang", {"0: float 2.0"}}}},
    // An integer outside 32 bits keeps its low 32 bits, read with a sign.
    {"float", {{0, "int 4294967297", {"0: float 1.0"}}, {0, "int 2147483648", {"0: float -2147483648.0"}}}},
    {"accum", {{0, "bang", {"0: int 0"}}, {1, "int 3", {}}, {2, "float 1.5", {}}, {0, "bang", {"0: int 5"}}}},
    // Halves round away from zero in integer mode.
    {"accum", {{0, "float 2.5", {"0: int 3"}}, {0, "float -2.5", {"0: int -3"}}, {0, "float 2.4", {"0: int 2"}}}},
    {"accum 2.5", {{0, "bang", {"0: float 2.5"}}, {1, "float 0.25", {}}, {2, "int 2", {}}, {0, "bang", {"0: float 5.5"}}}},
    {"accum 3", {{0, "set 7.9", {}}, {0, "bang", {"0: int 7"}}}},
    {"abs", {{0, "int -4", {"0: int 4"}}, {0, "float -2.7", {"0: int 2"}}}},
    {"abs 1.", {{0, "float -0.", {"0: float 0.0"}}, {0, "int 16777217", {"0: float 16777216.0"}}, {0, "float -1.5", {"0: float 1.5"}}}},
    {"abs foo", {{0, "float -3.5", {"0: int 3"}}}},
    {"change", {{0, "int 0", {}}, {0, "int 0", {}}, {0, "int 3", {"1: int 1", "0: int 3"}}, {0, "int 3", {}},
                {0, "int 0", {"2: int 1", "0: int 0"}}}},
    {"change 0 +", {{0, "int 1", {"1: int 1", "0: int 1"}}, {0, "int 2", {"0: int 1"}}, {0, "int 1", {}}}},
    {"change 0 -", {{0, "int 1", {"1: int 1"}}, {0, "int 2", {}}, {0, "int 1", {"0: int -1"}}}},
    {"change 2.5", {{0, "float 2.75", {"0: float 2.75"}}, {0, "float 2.75", {}}}},
    {"change", {{0, "float 2.75", {"1: int 1", "0: int 2"}}, {0, "set 5", {}}, {0, "int 5", {}}, {0, "int 6", {"0: int 6"}}}},
};

// Each row becomes a test named by its index, so a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, Numbers, ::testing::ValuesIn(kNumberCases));

class NumberObjects : public BuiltinRig {};

TEST_F(NumberObjects, AccumWithASymbolArgumentIsRefusedWithItsError) {
    tessel::test::ConsoleCapture console;
    // Unlike abs, which takes the symbol foo and works in integers, accum refuses to be made.
    EXPECT_EQ(box("accum foo"), nullptr);
    EXPECT_TRUE(console.contains("accum: bad input arg"));
}

TEST_F(NumberObjects, SendGoesToTheBoundObjectAndComplainsWithoutAName) {
    ASSERT_TRUE(rig("int 4"));
    t_object *other = box("int 1");
    t_object *otherSink = box("bprobe other 1 1");
    connect(other, 0, otherSink, 0);
    // Bound by hand, as no box here claims the name. It is unbound before the checks because the
    // symbol outlives the box.
    gensym("numbers_test_target")->s_thing = objectOf(other);
    tessel::test::ConsoleCapture console;
    tessel::test::sendTo(objectOf(tested), "send numbers_test_target 9");
    tessel::test::sendTo(objectOf(tested), "send nothing_bound_here");
    // A number stands where the name belongs, which calls for the complaint.
    tessel::test::sendTo(objectOf(tested), "send 3");
    gensym("numbers_test_target")->s_thing = nullptr;
    EXPECT_EQ(tessel::test::probeLog(), (Lines{"other0: int 9"}));
    EXPECT_TRUE(console.contains("missing or incorrect arguments to send"));
    in(0, "bang");
    EXPECT_EQ(out(), (Lines{"0: int 9"})) << "the sender took the value, and sent nothing itself";
}

} // namespace
