// The operator classes, "expr" and "if" made from box text: their inlets,
// their outputs and their errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "builtins_support.h"
#include "support/console_capture.h"
#include "tessel/box/jbox.h"
#include "tessel/files/nametable.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using tessel::test::BuiltinRig;
using tessel::test::ConsoleCapture;
using tessel::test::Lines;
using tessel::test::RigCase;

namespace {

// Makes boxes from text, sends them messages and compares the lines that leave their outlets. The
// cases that need just text live in kOperatorCases and go through runCase(); the OperatorBoxes
// tests below cover what a table row can't hold: a NaN atom, boxes that are refused, file names,
// assistance texts and console errors. There, rig() makes the box under test and leaves it in
// "tested", with out() giving its lines, while box() makes further boxes and answers null when the
// text is refused.
class Operators : public tessel::test::RigTable {};

// The number type of the argument picks the arithmetic: "+ 1" answers ints, "+ 1." floats, though
// "<= 2." still answers int 1. A zero divisor has its own results: int 7 / 0 gives 7 and 5 % 0
// gives 0, while float 3 / 0. gives inf and 5.5 % 0. gives 0.5. Int division cuts toward zero, so
// -7 / 2 is -3, but >> rounds down, so -5 >> 1 is -3 too.
TEST_P(Operators, ComputeFromTheLeftInletWithTheRightOperandKept) { runCase(); }

// An entry is a box text and its steps: inlet, message, and the lines expected back, {} for
// silence. Operands carry over from step to step, so the order of steps matters. In "+ 1", float
// 2.9 is cut to 2 and gives 3; int 5 at inlet 1 silently replaces the 1; bang adds the kept 2 to
// it and gives 7; set 10 changes the left operand without output, and the next bang gives 15.
const RigCase kOperatorCases[] = {
    {"+ 1", {{0, "int 2", {"0: int 3"}}, {0, "float 2.9", {"0: int 3"}}, {1, "int 5", {}}, {0, "bang", {"0: int 7"}},
             {0, "set 10", {}}, {0, "bang", {"0: int 15"}}, {0, "list 1 2", {"0: int 3"}}}},
    {"+ 1.", {{0, "int 2", {"0: float 3.0"}}, {1, "int 2", {}}, {0, "float 0.5", {"0: float 2.5"}}}},
    {"- 3", {{0, "int 1", {"0: int -2"}}}},
    {"* 2.5", {{0, "int 3", {"0: float 7.5"}}}},
    {"/ 0", {{0, "int 7", {"0: int 7"}}, {1, "int 0", {}}, {0, "int 9", {"0: int 9"}}, {1, "int 2", {}},
             {0, "int -7", {"0: int -3"}}}},
    {"/ 4.", {{0, "int 1", {"0: float 0.25"}}}},
    {"/ 0.", {{0, "int 3", {"0: float inf"}}}},
    {"% 3", {{0, "int -7", {"0: int -1"}}, {1, "int 0", {}}, {0, "int 5", {"0: int 0"}}}},
    {"% 3.", {{0, "float -7.5", {"0: float -1.5"}}}},
    {"% 0.", {{0, "float 5.5", {"0: float 0.5"}}}},
    {">> 1", {{0, "int -5", {"0: int -3"}}}},
    {">> -1", {{0, "int -5", {"0: int -1"}}}},
    {"<< 2", {{0, "int 3", {"0: int 12"}}}},
    {"> 2", {{0, "int 3", {"0: int 1"}}, {0, "int 2", {"0: int 0"}}}},
    {"<= 2.", {{0, "float 2.", {"0: int 1"}}}},
    {"&& 1", {{0, "int 5", {"0: int 1"}}, {0, "int 0", {"0: int 0"}}}},
    {"|| 0", {{0, "int 0", {"0: int 0"}}, {1, "int 3", {}}, {0, "int 0", {"0: int 1"}}}},
    {"& 6", {{0, "int 5", {"0: int 4"}}}},
    {"| 6", {{0, "int 5", {"0: int 7"}}}},
    {"+ foo", {{0, "int 4", {"0: int 4"}}}},
    {"expr $i1 + $f2", {{1, "int 3", {}}, {0, "int 2", {"0: float 5.0"}}, {0, "float 2.7", {"0: float 5.0"}}}},
    {"expr 3 + 4", {{0, "bang", {"0: int 7"}}, {0, "int 9", {"0: int 7"}}}},
    {"expr $i1 / 0", {{0, "int 5", {"0: int 5"}}}},
    {"if $i1 > 5 then bang", {{0, "int 7", {"0: bang"}}, {0, "int 3", {}}}},
    {"if $i1 > 5 then 1 else 0", {{0, "int 7", {"0: int 1"}}, {0, "int 3", {"0: int 0"}}}},
    {"if $i1 == 1 then out2 bang else bang", {{0, "int 1", {"1: bang"}}, {0, "int 2", {"0: bang"}}}},
    {"if $f1 * -1 then bang", {{0, "float 0.", {"0: bang"}}}},
    {"if $i1 then set $f2", {{1, "float 2.5", {}}, {0, "int 1", {"0: set 2.5"}}, {0, "float 2.7", {"0: set 2.5"}}}},
};

// The tests are numbered by position in the table, so an entry put in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Cases, Operators, ::testing::ValuesIn(kOperatorCases));

class OperatorBoxes : public BuiltinRig {};

TEST_F(OperatorBoxes, ANanComparesFalseExceptForNotEqual) {
    // The leading std::pair gives the list its element type; the other entries can then be bare
    // braces.
    for (auto [text, expected] : {std::pair{"== 0.", "0: int 0"}, {"!= 0.", "0: int 1"}, {"< 0.", "0: int 0"}}) {
        ASSERT_TRUE(rig(text));
        t_atom nan;
        atom_setfloat(&nan, std::nan(""));
        // The NaN goes in as an atom straight to the object, past any message text. The arguments
        // are written 0. because an int argument would cut the input to an int, as "+ 1" does with
        // 2.9.
        typedmess(objectOf(tested), gensym("float"), 1, &nan);
        EXPECT_EQ(out(), (Lines{expected})) << text;
        // Takes the box away so that the next operator starts with a rig of its own.
        remove(tested);
    }
}

TEST_F(OperatorBoxes, IntegerOnlyOperatorsRefuseAFloatArgument) {
    for (const char *text : {"&& 1.5", "& 1.5", "|| 1.5", "| 1.5", ">> 1.5", "<< 1.5"}) {
        // A new capture for each text, so that the complaint about one operator can't pass for
        // that of the next.
        ConsoleCapture console;
        EXPECT_EQ(box(text), nullptr) << text;
        EXPECT_TRUE(console.contains("int only")) << text;
    }
}

TEST_F(OperatorBoxes, EveryOperatorHasItsWordNameAsFileName) {
    const char *pairs[][2] = {{"+", "plus"},          {"-", "minus"},         {"*", "times"},       {"/", "div"},
                              {"%", "modulo"},        {">", "greaterthan"},   {">=", "greaterthaneq"},
                              {"<", "lessthan"},      {"<=", "lessthaneq"},   {"==", "equals"},     {"!=", "notequals"},
                              {"&&", "logand"},       {"&", "bitand"},        {">>", "shiftright"}, {"<<", "shiftleft"},
                              {"||", "logor"},        {"|", "bitor"}};
    for (auto &p : pairs) {
        char file[512] = "";
        // The name table translates the operator symbol to a word, as "+" to "plus"; the result 1
        // means that the name was found.
        EXPECT_EQ(nametab_filename(file, gensym(p[0])), 1) << p[0];
        EXPECT_STREQ(file, p[1]);
        t_object *b = box(std::string(p[0]) + " 1");
        ASSERT_NE(b, nullptr) << p[0];
        EXPECT_EQ(inlet_count(objectOf(b)), 2) << p[0];
        EXPECT_EQ(outlet_count(objectOf(b)), 1) << p[0];
    }
    ConsoleCapture console;
    // The translation goes one way: "plus" is a file name, and a box made from it is refused.
    EXPECT_EQ(box("plus 1"), nullptr) << "a word name is no box name";
}

TEST_F(OperatorBoxes, TheOutletAssistanceNamesTheOperatorOfTheBoxText) {
    for (const char *text : {"* 2", "+ 1.5", ">= 3", "!= 0"}) {
        t_object *b = box(text);
        ASSERT_NE(b, nullptr) << text;
        char assist[ASSIST_STRING_MAXSIZE] = "";
        box_assiststring(b, ASSIST_OUTLET, 0, assist, nullptr, objectOf(b));
        // The operator is the part of the text before the first space: for ">= 3" the difference
        // of the pointers is 2, which gives ">=". Each text in the list therefore needs a space.
        const std::string op(text, std::strchr(text, ' ') - text);
        EXPECT_NE(std::string(assist).find("Result = Left " + op + " Right"), std::string::npos) << assist;
    }
}

TEST_F(OperatorBoxes, ExprMakesInletsForItsVariables) {
    struct Case {
        const char *text;
        // The count follows the highest variable number and not how many variables there are: "$i3
        // * 2" uses one and still gets 3 inlets. An expression without variables keeps one inlet,
        // where a bang or a number sets it off.
        int inlets;
    } const cases[] = {{"expr $i1 + $f2", 2}, {"expr $i3 * 2", 3}, {"expr 3 + 4", 1}, {"expr $s2[0]", 2}};
    for (const Case &c : cases) {
        t_object *b = box(c.text);
        ASSERT_NE(b, nullptr) << c.text;
        EXPECT_EQ(inlet_count(objectOf(b)), c.inlets) << c.text;
    }
    ConsoleCapture console;
    EXPECT_EQ(box("expr"), nullptr);
    EXPECT_TRUE(console.contains("missing an expression"));
    EXPECT_EQ(box("expr 1 +"), nullptr);
    EXPECT_TRUE(console.contains("missing operand"));
}

TEST_F(OperatorBoxes, ExprReportsWhatItCannotStoreOrSend) {
    ASSERT_TRUE(rig("expr $i1"));
    ConsoleCapture console;
    // "in9" counts inlets from 0 and the report counts from 1, hence the 10.
    tessel::test::sendTo(objectOf(tested), "in9 3");
    EXPECT_TRUE(console.contains("expr_integer: inlet out of range 10"));
    // The box is made although no table has that name; the table is looked up when the bang
    // evaluates the expression, and the error comes then.
    t_object *tables = box("expr expr_ops_table[-1]");
    ASSERT_NE(tables, nullptr);
    tessel::test::sendTo(objectOf(tables), "bang");
    EXPECT_TRUE(console.mentions("no such table"));
}

TEST_F(OperatorBoxes, IfNeedsThenAndSendsToNamesAndOutlets) {
    ConsoleCapture console;
    EXPECT_EQ(box("if $i1 > 2"), nullptr);
    EXPECT_TRUE(console.contains("if: missing then"));
    EXPECT_EQ(box("if then bang"), nullptr);
    EXPECT_TRUE(console.mentions("bad expression"));
    t_object *sender = box("if $i1 then send ops_if_target hello");
    ASSERT_NE(sender, nullptr);
    // The result goes to a name, so the box has no outlet at all.
    EXPECT_EQ(outlet_count(objectOf(sender)), 0);
    t_object *r = box("r ops_if_target");
    connect(r, 0, box("bprobe heard 1 1"), 0);
    tessel::test::sendTo(objectOf(sender), "int 1");
    EXPECT_EQ(tessel::test::probeLog(), (Lines{"heard0: hello"}));
    t_object *typed = box("if $i1 then 1");
    ASSERT_NE(typed, nullptr);
    // The box is made without complaint, since the type of $i1 is checked against the message that
    // arrives: a symbol where an int is wanted gives the conflict.
    tessel::test::sendTo(objectOf(typed), "symbol x");
    EXPECT_TRUE(console.contains("type conflict, 0, if 1, in 3"));
}

} // namespace
