// The boxes users type most, in a patcher read from its file text as the
// loader reads it: the box under test between a source probe patched to each
// of its inlets and a sink probe patched from each of its outlets, every
// box and cord made by the patcher from the dictionary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins_support.h"
#include "support/console_capture.h"
#include "tessel/files/loading.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using tessel::test::BuiltinRig;
using tessel::test::ConsoleCapture;
using tessel::test::Exchange;
using tessel::test::Lines;
using tessel::test::probeLog;

namespace {

// Builds patcher files as JSON text, loads them and plays messages through the boxes that result.
// boxJson() and cordJson() make the entries, join() strings them together, and load() swaps the
// result in for the rig's patcher. The pointers the rig uses for sending are then looked up again
// by name, and each exchange goes in through the source probe and is read back with out(). The
// parameterized fixture runs one box text per case, while LoadedNames reuses its loader for boxes
// linked by name.
std::string boxJson(const std::string &id, const std::string &text) {
    return "{\"box\": {\"id\": \"" + id + "\", \"tesselclass\": \"newobj\", \"varname\": \"" + id +
           "\", \"patching_rect\": [0.0, 0.0, 80.0, 22.0], \"text\": \"" + text + "\"}}";
}

// The ids must match those given to boxJson(), and both indexes count from 0. The first cord of a
// case runs from outlet 0 of "src" to inlet 0 of "tested".
std::string cordJson(const std::string &from, int outlet, const std::string &to, int inlet) {
    return "{\"patchline\": {\"source\": [\"" + from + "\", " + std::to_string(outlet) + "], \"destination\": [\"" +
           to + "\", " + std::to_string(inlet) + "]}}";
}

std::string join(const std::vector<std::string> &parts) {
    std::string s;
    // The separator goes before every part but the first, so an empty list gives an empty string
    // and the JSON array around it stays valid.
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? ", " : "") + parts[i];
    return s;
}

// The exchanges of a case run in order on one box, so what an earlier message stored still counts
// in a later one.
struct LoadedCase {
    const char *box;
    int inlets, outlets; // as the box's text makes them
    std::vector<Exchange> exchanges;
};

class LoadedPatch : public BuiltinRig, public ::testing::WithParamInterface<LoadedCase> {
protected:
    // Replaces the rig's patcher by one loaded from its file text.
    void load(const std::vector<std::string> &boxes, const std::vector<std::string> &cords) {
        // The old patcher goes first, since the pointer to it is overwritten below. Box pointers
        // taken from it are stale from here on.
        object_free(patcher);
        std::string text = "{\"patcher\": {\"fileversion\": 1, \"boxes\": [" + join(boxes) + "], \"lines\": [" +
                           join(cords) + "]}}";
        patcher = lowload_jpatcher_frombuffer(text.c_str(), t_atom_long(text.size()));
        ASSERT_NE(patcher, nullptr);
    }
    // Finds a box by its varname, which boxJson() sets to the same string as the id.
    t_object *named(const char *id) { return jpatcher_getnamedbox(patcher, gensym(id)); }
};

TEST_P(LoadedPatch, TheTypedBoxWorksBetweenItsCords) {
    const LoadedCase &c = GetParam();
    // The probes are sized from the case: "+ 1" has 2 inlets and 1 outlet, so its source gets 2
    // outlets and its sink 1 inlet.
    std::vector<std::string> boxes{boxJson("src", "bprobe src 1 " + std::to_string(c.inlets)), boxJson("tested", c.box),
                                   boxJson("sink", "bprobe sink " + std::to_string(c.outlets) + " 1")};
    std::vector<std::string> cords;
    for (int i = 0; i < c.inlets; ++i) cords.push_back(cordJson("src", i, "tested", i));
    for (int i = 0; i < c.outlets; ++i) cords.push_back(cordJson("tested", i, "sink", i));
    // Capturing starts before the load, so that complaints made while the boxes are created are
    // seen too.
    ConsoleCapture console;
    load(boxes, cords);
    tested = named("tested");
    source = named("src");
    sink = named("sink");
    ASSERT_NE(tested, nullptr);
    t_object *x = objectOf(tested);
    ASSERT_NE(x, nullptr);
    // The box can exist without holding the object its text asks for, so the class is checked as
    // well. Symbols are unique per name, which lets a pointer comparison stand for a name
    // comparison.
    ASSERT_NE(object_classname(x), gensym("jbogus")) << c.box;
    EXPECT_FALSE(console.mentions("No such object")) << c.box;
    EXPECT_EQ(inlet_count(x), c.inlets) << c.box;
    EXPECT_EQ(outlet_count(x), c.outlets) << c.box;
    // Whatever the probes logged during loading must not count as the answer to the first
    // exchange.
    probeLog().clear();
    for (const Exchange &e : c.exchanges) {
        in(e.inlet, e.message);
        EXPECT_EQ(out(), e.expected) << c.box << " <- inlet " << e.inlet << ": " << e.message;
    }
}

// An empty expected list means the message is only stored. In "+ 1", int 10 at inlet 1 replaces
// the 1 silently, and float 2.9 is then cut to 2 and gives 12. The type of an argument sets the
// type of the result: "+ 1.0" turns int 2 into float 3.0. The remainder keeps the sign of the left
// operand, so -7 % 3 is -1. Where several outlets speak, the rightmost comes first.
const LoadedCase kLoadedCases[] = {
    {"t b i", 1, 2, {{0, "int 5", {"1: int 5", "0: bang"}}}},
    {"trigger l s", 1, 2, {{0, "list 1 2", {"1:  1 2", "0: list 1 2"}}}},
    {"route foo", 2, 2,
     {{0, "foo 1 2", {"0: list 1 2"}}, {0, "foo bar 3", {"0: bar 3"}}, {0, "foo", {"0: bang"}},
      {0, "baz 1", {"1: baz 1"}}}},
    {"routepass foo", 2, 2, {{0, "foo 1 2", {"0: foo 1 2"}}}},
    {"sel 1 2", 3, 3, {{0, "int 2", {"1: bang"}}, {0, "int 9", {"2: int 9"}}}},
    {"+ 1", 2, 1, {{0, "int 5", {"0: int 6"}}, {1, "int 10", {}}, {0, "float 2.9", {"0: int 12"}}}},
    {"+ 1.0", 2, 1, {{0, "int 2", {"0: float 3.0"}}}},
    {"- 3", 2, 1, {{0, "int 1", {"0: int -2"}}}},
    {"* 2", 2, 1, {{0, "list 3 4", {"0: int 12"}}}},
    {"/ 4.0", 2, 1, {{0, "int 1", {"0: float 0.25"}}}},
    {"% 3", 2, 1, {{0, "int -7", {"0: int -1"}}}},
    {"> 5", 2, 1, {{0, "int 7", {"0: int 1"}}, {0, "int 3", {"0: int 0"}}}},
    {"expr $i1*2", 1, 1, {{0, "int 4", {"0: int 8"}}, {0, "float 2.7", {"0: int 4"}}}},
    {"expr $i1 + $f2", 2, 1, {{1, "float 3", {}}, {0, "int 2", {"0: float 5.0"}}}},
    {"if $i1 > 5 then 1 else 0", 1, 1, {{0, "int 7", {"0: int 1"}}, {0, "int 3", {"0: int 0"}}}},
    {"pack", 2, 1, {{1, "int 5", {}}, {0, "int 3", {"0: list 3 5"}}}},
    {"pack i f", 2, 1, {{0, "list 1.5 2", {"0: list 1 2.0"}}}},
    {"unpack", 1, 2, {{0, "list 1 2 3", {"1: int 2", "0: int 1"}}}},
    {"unpack i f", 1, 2, {{0, "list 2.9 7", {"1: float 7.0", "0: int 2"}}}},
    {"i 5", 2, 1, {{0, "bang", {"0: int 5"}}, {0, "list 5 7", {"0: int 5"}}, {0, "bang", {"0: int 5"}}}},
    {"f 2.5", 2, 1, {{0, "bang", {"0: float 2.5"}}}},
    {"change", 1, 3, {{0, "int 3", {"1: int 1", "0: int 3"}}, {0, "int 3", {}}}},
    {"gate 2", 2, 2, {{0, "int 2", {}}, {1, "int 9", {"1: int 9"}}}},
    {"swap", 2, 2, {{1, "int 2", {}}, {0, "int 1", {"1: int 1", "0: int 2"}}}},
    {"b 2", 1, 2, {{0, "int 1", {"1: bang", "0: bang"}}}},
    {"accum", 3, 1, {{1, "int 2", {}}, {0, "bang", {"0: int 2"}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LoadedPatch, ::testing::ValuesIn(kLoadedCases));

// Its tests are plain TEST_F tests without a parameter, so they may use load() and named() but
// must not call GetParam().
class LoadedNames : public LoadedPatch {};

TEST_F(LoadedNames, ASendReachesItsReceiveAndAPrintShowsItsMessage) {
    // No cord joins "s" and "r"; the shared name loaded_x is the only path from the source to the
    // sink and the print.
    load({boxJson("src", "bprobe src 1 1"), boxJson("s", "s loaded_x"), boxJson("r", "r loaded_x"),
          boxJson("p", "print loaded"), boxJson("sink", "bprobe sink 1 1")},
         {cordJson("src", 0, "s", 0), cordJson("r", 0, "sink", 0), cordJson("r", 0, "p", 0)});
    source = named("src");
    ASSERT_NE(source, nullptr);
    probeLog().clear();
    ConsoleCapture console;
    in(0, "hello world");
    EXPECT_EQ(out(), (Lines{"0: hello world"}));
    t_object *p = objectOf(named("p"));
    bool shown = false;
    // Both the object and the text have to match, so a line posted by another object does not pass
    // for the print's.
    for (const auto &e : console.entries()) shown = shown || (e.object == p && e.text == "hello world");
    EXPECT_TRUE(shown) << "the print shows the message under its name";
}

} // namespace
