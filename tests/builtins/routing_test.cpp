// route, routepass, messfilt and select: messages passed to the outlet of
// their match.
#include <gtest/gtest.h>

#include <cstring>

#include "builtins_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using tessel::test::BuiltinRig;
using tessel::test::Lines;
using tessel::test::RigCase;

namespace {

// Sends messages to the routing objects and checks which outlet answers, with what, and in which
// order. The table covers route, routepass, messfilt and select by box text; the Route test below
// calls the helpname and assist methods of two made boxes. Several objects can change their match
// values through extra inlets, so the steps of one entry build on each other.
class Routing : public tessel::test::RigTable {};

// Number types count differently from object to object. For route, a lone float 1.0 misses an int
// 1, while a list starting with 1.0 hits it; "sel 3" cuts 3.7 to a match but lets 4.1 pass to the
// last outlet.
TEST_P(Routing, SendsEachMessageToItsMatch) { runCase(); }

// Route takes the matched atom off and sends the rest: "foo 7" leaves int 7, "foo" alone leaves a
// bang, and routepass keeps the message whole. Unmatched messages go out of the last outlet. With
// the same match given twice, "route 1 1" answers from outlet 0 first, "messfilt foo foo list"
// from outlet 1 first. In "route 1 2", int 5 at inlet 2 replaces the 2, so the next int 5 leaves
// by outlet 1.
const RigCase kRoutingCases[] = {
    {"route 1 1", {{0, "int 1", {"0: bang", "1: bang"}}, {0, "int 2", {"2: int 2"}}, {0, "float 1.0", {"2: float 1.0"}}}},
    {"routepass 1", {{0, "int 1", {"0: int 1"}}, {0, "list 1 2", {"0: list 1 2"}}}},
    {"route", {{0, "int 0", {"0: bang"}}, {0, "int 5", {"1: int 5"}}}},
    {"route int float", {{0, "int 3", {"0: int 3"}}, {0, "float 2.5", {"1: float 2.5"}}, {0, "bang", {"2: bang"}}}},
    {"route foo", {{0, "foo 1 2", {"0: list 1 2"}}, {0, "foo bar 3", {"0: bar 3"}}, {0, "foo", {"0: bang"}},
                   {0, "foo 7", {"0: int 7"}}, {0, "baz 1", {"1: baz 1"}}}},
    {"routepass foo", {{0, "foo 1 2", {"0: foo 1 2"}}}},
    {"route list", {{0, "list 1 2 3", {"0: list 1 2 3"}}, {0, "list a b", {"1: list a b"}}}},
    {"route 1", {{0, "list 1 2 3", {"0: list 2 3"}}, {0, "list 1.0 2", {"0: int 2"}}, {0, "list 1 foo 4", {"0: foo 4"}},
                 {0, "list 1", {"0: bang"}}, {0, "list 2 3", {"1: list 2 3"}}}},
    {"route 2.5", {{0, "list 2.5 1", {"0: int 1"}}, {0, "float 2.5", {"0: bang"}}, {0, "int 2", {"1: int 2"}}}},
    {"route bang", {{0, "bang", {"0: bang"}}}},
    // The extra inlets change the match values.
    {"route 1 2", {{2, "int 5", {}}, {0, "int 5", {"1: bang"}}, {1, "foo", {}}, {0, "foo 3", {"0: int 3"}}}},
    {"messfilt int bang", {{0, "bang", {"1: bang"}}, {0, "int 4", {"0: int 4"}}, {0, "foo", {"2: foo"}},
                           {0, "float 1.5", {"2: float 1.5"}}}},
    {"messfilt foo foo list", {{0, "foo 1 2", {"1: list 1 2", "0: list 1 2"}}, {0, "list 1 2", {"2: list 1 2"}},
                               {0, "foo bar", {"1: bar", "0: bar"}}}},
    {"messfilt 1", {{0, "int 1", {"1: int 1"}}}},
    {"select 1 2", {{0, "int 2", {"1: bang"}}, {0, "int 3", {"2: int 3"}}, {0, "float 1.5", {"0: bang"}}}},
    {"sel 3", {{0, "float 3.7", {"0: bang"}}, {0, "float 4.1", {"1: float 4.1"}}}},
    {"select 3.5 7", {{0, "int 3", {"2: int 3"}}, {2, "int 8", {}}, {0, "int 3", {"0: bang"}}, {0, "int 8", {"1: bang"}}}},
    {"select foo", {{0, "bang", {"1: symbol bang"}}, {0, "foo", {"0: bang"}}, {0, "symbol foo", {"0: bang"}},
                    {0, "symbol bar", {"1: symbol bar"}}, {0, "bar 1", {"1: bar 1"}}, {0, "list foo 1", {"0: bang"}},
                    {0, "list zap", {"1: zap"}}}},
    {"sel bang 4", {{0, "bang", {"0: bang"}}, {0, "list 4 5", {"1: bang"}}}},
    // Without arguments select matches 0 loosely, and a list's second atom
    // becomes the match value first.
    {"select", {{0, "int 0", {"0: bang"}}, {0, "float 0.5", {"0: bang"}}, {0, "list 6 6", {"0: bang"}}}},
};

// A failing case is reported by its position in kRoutingCases, counted from 0.
INSTANTIATE_TEST_SUITE_P(Cases, Routing, ::testing::ValuesIn(kRoutingCases));

class Route : public BuiltinRig {};

TEST_F(Route, HelpnameAndAssistSayWhichKindOfRouteAndWhichMatch) {
    // Both boxes are of one class, so the two texts show that an object remembers the name it was
    // made under.
    t_object *plain = box("route foo 2"), *pass = box("routepass foo");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(pass, nullptr);
    char name[64] = "";
    object_method(objectOf(plain), gensym("helpname"), name);
    EXPECT_STREQ(name, "route");
    object_method(objectOf(pass), gensym("helpname"), name);
    EXPECT_STREQ(name, "routepass");
    EXPECT_EQ(object_classname(objectOf(pass)), gensym("route")) << "made under the alias, of the class itself";
    char text[512] = "";
    // Direction 1 asks about inlets and 2 about outlets. The method takes both numbers as pointer
    // arguments, hence the casts, and writes into the shared buffer, which is copied before the
    // next call overwrites it.
    auto assist = [&](long direction, long index) {
        object_method(objectOf(plain), gensym("assist"), nullptr, reinterpret_cast<void *>(direction),
                      reinterpret_cast<void *>(index), text);
        return std::string(text);
    };
    EXPECT_EQ(assist(1, 0), "Number or list to be Routed");
    // Inlet 0 takes the input, so inlet 2 belongs to the second match, the 2 of "foo 2".
    EXPECT_EQ(assist(1, 2), "Change Selector for Match 2");
    EXPECT_EQ(assist(2, 0), "Outputs if Input Matches foo");
    // Two matches use outlets 0 and 1; outlet 2 is the one for input that matches neither.
    EXPECT_EQ(assist(2, 2), "Input if Input Doesn't Match");
}

} // namespace
