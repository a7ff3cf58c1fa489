// The registration of the built-in classes: every name and alias makes its
// object from box text, the argument-type codes of their messages, and the
// old-form creator table behind "#N".
#include <gtest/gtest.h>

#include "builtins_support.h"
#include "support/console_capture.h"
#include "tessel/files/nametable.h"
#include "tessel/files/object_byname.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/accessors.h"
#include "object/class_record.h"

using tessel::test::BuiltinRig;
using tessel::test::ConsoleCapture;
using tessel::test::Lines;

namespace {

// Makes each built-in object by the ways a patch can ask for it and checks what comes out: from
// box text, by name through newobj_create_byname, and by a message to the creator object bound to
// "#N". The first two tests compare class names, and kEveryBuiltInBox then feeds a check of inlets
// and cords. The remaining tests send messages with fitting and unfitting arguments to see how
// type codes convert or refuse them, and call the assistance methods directly. A name added to the
// registration belongs in the case tables and, if it gets a box, in the list of texts too.
class Registration : public BuiltinRig {};

TEST_F(Registration, EveryBuiltInNameMakesItsObject) {
    // The class name is that of the class itself and not of the alias typed: "b" gives "bangbang",
    // "list" gives "pack" and "routepass" gives "route".
    struct Case {
        const char *text, *classname;
    } const cases[] = {
        {"menubar", "menubar"},   {"loadbang", "loadbang"},     {"send x_reg", "send"},      {"s x_reg", "send"},
        {"receive x_reg", "receive"}, {"r x_reg", "receive"},   {"value x_reg", "value"},    {"v x_reg", "value"},
        {"print", "print"},       {"abs", "abs"},               {"accum", "accum"},          {"active", "active"},
        {"bag", "bag"},           {"bangbang", "bangbang"},     {"b", "bangbang"},           {"change", "change"},
        {"closebang", "closebang"}, {"error", "error"},         {"freebang", "freebang"},    {"gate", "gate"},
        {"grab", "grab"},         {"int", "int"},               {"i", "int"},                {"key", "key"},
        {"keyup", "keyup"},       {"pack", "pack"},             {"list", "pack"},            {"pcontrol", "pcontrol"},
        {"pvar", "pvar"},         {"unpack", "unpack"},         {"trigger", "trigger"},      {"t", "trigger"},
        {"thispatcher", "thispatcher"}, {"route", "route"},     {"routepass", "route"},      {"messfilt", "messfilt"},
        {"switch", "switch"},     {"stripnote", "stripnote"},   {"random", "random"},        {"float", "float"},
        {"f", "float"},           {"select", "select"},         {"sel", "select"},           {"swap", "swap"},
        {"fswap", "swap"},        {"opened", "opened"},
    };
    ConsoleCapture console;
    for (const Case &c : cases) {
        t_object *b = box(c.text);
        ASSERT_NE(b, nullptr) << c.text;
        // Symbols with the same text are one symbol, so comparing the pointers compares the names.
        EXPECT_EQ(object_classname(objectOf(b)), gensym(c.classname)) << c.text;
    }
    // An object could be made and still leave a complaint, so the console is checked after the
    // whole table.
    EXPECT_FALSE(console.mentions("No such object"));
}

TEST_F(Registration, TheExpressionOperatorTimingAndMidiNamesMakeTheirObjects) {
    // An argument isn't required, as "*" shows, and its number type doesn't change the class: "-
    // 1.5" is still "-".
    struct Case {
        const char *text, *classname;
    } const cases[] = {
        {"expr 1 + 2", "expr"}, {"if $i1 then bang", "if"}, {"seq", "seq"},
        {"follow", "follow"},   {"setclock reg_c", "setclock"}, {"+ 1", "+"},   {"- 1.5", "-"},
        {"*", "*"},             {"/ 2", "/"},           {"% 3.0", "%"},         {"> 1", ">"},
        {">= 1", ">="},         {"< 1", "<"},           {"<= 1", "<="},         {"== 1", "=="},
        {"!= 1", "!="},         {"&& 1", "&&"},         {"& 1", "&"},           {">> 1", ">>"},
        {"<< 1", "<<"},         {"|| 1", "||"},         {"| 1", "|"},           {"bendin", "bendin"},
        {"bendout", "bendout"}, {"ctlin", "ctlin"},     {"ctlout", "ctlout"},   {"midiformat", "midiformat"},
        {"midiin", "midiin"},   {"notein", "notein"},   {"noteout", "noteout"}, {"midiparse", "midiparse"},
        {"midiout", "midiout"}, {"pgmin", "pgmin"},     {"pgmout", "pgmout"},   {"polyin", "polyin"},
        {"polyout", "polyout"}, {"rtin", "rtin"},       {"sysexin", "sysexin"}, {"touchin", "touchin"},
        {"touchout", "touchout"},
    };
    ConsoleCapture console;
    for (const Case &c : cases) {
        t_object *b = box(c.text);
        ASSERT_NE(b, nullptr) << c.text;
        EXPECT_EQ(object_classname(objectOf(b)), gensym(c.classname)) << c.text;
    }
    // Checked once for the whole table, as the capture spans all the boxes made above.
    EXPECT_FALSE(console.mentions("No such object"));
}

// Every built-in class the registration gives a box, by one of its texts.
const char *const kEveryBuiltInBox[] = {
    "menubar", "loadbang", "send x_reg", "receive x_reg", "value x_reg", "print", "abs", "accum", "active",
    "bag", "bangbang", "change", "closebang", "error", "freebang", "gate", "grab", "int", "key", "keyup",
    "pack", "pcontrol", "pvar", "unpack", "trigger", "thispatcher", "route", "messfilt", "switch",
    "stripnote", "random", "float", "select", "swap", "opened", "expr 1 + 2", "if $i1 then bang", "seq",
    "follow", "setclock reg_c", "+ 1", "- 1.5", "== 1", "bendin", "bendout", "ctlin", "ctlout", "midiformat",
    "midiin", "notein", "noteout", "midiparse", "midiout", "pgmin", "pgmout", "polyin", "polyout", "rtin",
    "sysexin", "touchin", "touchout",
};

// What the canvas shows: a box's inlets are its object's, the object itself
// the leftmost unless its class has none, and a cord reaches inlet 0.
TEST_F(Registration, EveryBuiltInBoxShowsItsLeftInletAndTakesACordThere) {
    t_object *sender = box("bprobe src 1 1"); // an outlet of no type: any inlet takes it
    ASSERT_NE(sender, nullptr);
    for (const char *text : kEveryBuiltInBox) {
        t_object *b = box(text);
        ASSERT_NE(b, nullptr) << text;
        t_object *x = objectOf(b);
        // The flag is read from the class record, so a class without a left inlet is let off the
        // check for at least one inlet and gets no cord.
        const bool hasLeftInlet = !tessel::object::classOf(x)->no_inlet;
        EXPECT_GE(jbox_countinlets(b), hasLeftInlet ? 1 : 0) << text;
        // The box and its object keep separate counts. They must agree, or the canvas would draw
        // inlets that a cord can't reach.
        EXPECT_EQ(jbox_countinlets(b), inlet_count(x)) << text;
        if (!hasLeftInlet) continue;
        // The one sender collects a cord to every box in turn; outlet_connectsto then asks about
        // this object alone.
        connect(sender, 0, b, 0);
        EXPECT_EQ(outlet_connectsto(outlet_nth(objectOf(sender), 0), x), 1) << text;
    }
    // For these four the exact count matters: one inlet, where the loop above would accept any
    // number that box and object agree on.
    for (const char *text : {"seq", "follow", "midiparse", "midiout"}) {
        t_object *b = box(text);
        ASSERT_NE(b, nullptr) << text;
        EXPECT_EQ(jbox_countinlets(b), 1) << text;
    }
}

TEST_F(Registration, TheOlderClassesAreFoundByNameOnceMade) {
    for (const char *name : {"f", "float", "sel", "select", "swap", "fswap", "opened"}) {
        char file[512] = "";
        EXPECT_EQ(nametab_filename(file, gensym(name)), 1) << name;
        // Here the file name equals the name asked for, aliases included: "sel" stays "sel" and
        // isn't turned into "select".
        EXPECT_STREQ(file, name);
        // No arguments are given, so each of these classes has to manage with its defaults.
        t_object *x = newobj_create_byname(gensym(name), 0, nullptr, nullptr);
        ASSERT_NE(x, nullptr) << name;
        object_free(x);
    }
}

TEST_F(Registration, TypeCodesConvertTheAtomsOrRefuseTheCall) {
    ASSERT_TRUE(rig("accum"));
    t_object *x = objectOf(tested);
    ConsoleCapture console;
    // Six calls to one method that takes a single int. 4 is taken as it is, 2.7 becomes 2 and "#1"
    // becomes 0; "foo" and the empty call are refused and add nothing; "1 2" is reported but still
    // made with the 1. The sum is 4 + 2 + 0 + 1 = 7.
    tessel::test::sendTo(x, "in1 4");
    tessel::test::sendTo(x, "in1 2.7");
    tessel::test::sendTo(x, "in1 #1");
    tessel::test::sendTo(x, "in1 foo");
    tessel::test::sendTo(x, "in1");
    tessel::test::sendTo(x, "in1 1 2");
    // The amounts sent to in1 are silent, so a bang is needed to bring the total out.
    in(0, "bang");
    EXPECT_EQ(out(), (Lines{"0: int 7"})) << "4, then 2.7 truncated, then 0, then the first of two";
    EXPECT_TRUE(console.contains("bad arguments for message \"in1\""));
    EXPECT_TRUE(console.contains("missing arguments for message \"in1\""));
    EXPECT_TRUE(console.contains("accum: extra arguments for message \"in1\""));
    // A second capture, so that this refusal is looked for in what "assist" itself posted.
    ConsoleCapture assist;
    tessel::test::sendTo(x, "assist");
    EXPECT_TRUE(assist.contains("missing arguments for message \"assist\"")) << "a direct call refuses a message";
}

TEST_F(Registration, AssistanceTextsFollowTheBoxPrefix) {
    t_object *b = box("abs");
    ASSERT_NE(b, nullptr);
    // The prefix is six characters long and the method is handed the address just after it, so it
    // adds to the text and leaves "mine: " alone. The second space in the result is the first
    // character of what the method writes.
    char text[512] = "mine: ";
    object_method(objectOf(b), gensym("assist"), nullptr, reinterpret_cast<void *>(1), nullptr, text + 6);
    EXPECT_STREQ(text, "mine:  Input for Absolute Value");
    // Starts at 0, so the 1 read afterwards must have come from the method. The index passed is 1,
    // the right inlet of "int".
    char cold = 0;
    t_object *i = box("int");
    object_method(objectOf(i), gensym("inletinfo"), nullptr, reinterpret_cast<void *>(1), &cold);
    EXPECT_EQ(cold, 1);
}

TEST_F(Registration, TheCreatorTableMakesTheOldFormsObjects) {
    // The creator is reached through the symbol "#N", to which it is bound; each old form is a
    // message whose selector names the object to make.
    auto *maker = static_cast<t_object *>(gensym("#N")->s_thing);
    ASSERT_NE(maker, nullptr);
    t_atom r[4];
    // Fills the atoms with 10, 20, 110 and 220 by indexing an array made on the spot.
    for (int k = 0; k < 4; ++k) atom_setlong(r + k, (t_atom_long[]){10, 20, 110, 220}[k]);
    // The selector "vpatcher" yields an object of class "jpatcher": the old name and the class
    // name differ.
    auto *p = static_cast<t_object *>(typedmess(maker, gensym("vpatcher"), 4, r));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_classname(p), gensym("jpatcher"));
    object_free(p);
    // This form returns null for the same four atoms, so a caller can't take null alone as a sign
    // of failure.
    EXPECT_EQ(typedmess(maker, gensym("comlet"), 4, r), nullptr);
    auto *shared = static_cast<t_object *>(gensym("g_inout_binlet")->s_thing);
    EXPECT_NE(shared, nullptr);
    for (const char *name : {"unpack", "swap", "fswap", "select", "sel", "stripnote", "f", "float"}) {
        auto *x = static_cast<t_object *>(typedmess(maker, gensym(name), 0, nullptr));
        // The caller owns what the creator returns, so each object is freed here before the next
        // is made.
        ASSERT_NE(x, nullptr) << name;
        object_free(x);
    }
    EXPECT_EQ(typedmess(maker, gensym("picture"), 0, nullptr), nullptr) << "no picture class in this runtime";
}

} // namespace
