// The "script" message: boxes made, named, connected, moved and deleted by
// varname, with exact argument types, the posted refusals users must see,
// and silence for everything else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "app/trace_mode.h"
#include "support/console_capture.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;

namespace {

// Sends "script" commands written as text to a patcher of three boxes and checks what changed in
// it. The text is parsed into atoms, so "5" arrives as a long and "5.5" as a float, which is how
// the tests probe exact argument types. Results are read back through the box and cord lists, the
// console and the log the test objects write to. Many tables run on a single patcher, so their
// rows build on each other and must keep their order.
class Script : public PatcherTest {
protected:
    t_object *patcher() {
        return make(patcherJson({objectBoxJson("b1", "ptest_obj A", 0, 0), objectBoxJson("b2", "ptest_obj B", 100, 100),
                                 objectBoxJson("b3", "ptest_obj C", 200, 200)},
                                {}));
    }
    // Names the three boxes a, b, c through "script" itself.
    t_object *namedPatcher() {
        t_object *p = patcher();
        // Each pair is a one-letter varname, a space and the id: "a b1" splits into "a" at 0 and
        // "b1" from 2 on.
        for (const char *pair : {"a b1", "b b2", "c b3"}) {
            std::string s(pair);
            jbox_set_varname(jpatcher_getboxbyid(p, gensym(s.substr(2).c_str())), gensym(s.substr(0, 1).c_str()));
        }
        return p;
    }
    // Sends "script" with atoms parsed from text.
    void script(t_object *p, const std::string &text) {
        // Zero and null make atom_setparse allocate the atoms, which is why they are freed after
        // the call.
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with the command unsent.
        ASSERT_EQ(atom_setparse(&ac, &av, text.c_str()), KERNEL_ERR_NONE);
        object_method_typed(p, gensym("script"), ac, av, nullptr);
        sysmem_freeptr(av);
    }
    t_object *named(t_object *p, const char *name) { return jpatcher_getnamedbox(p, gensym(name)); }
    int boxCount(t_object *p) {
        int n = 0;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) ++n;
        return n;
    }
    int cordCount(t_object *p) {
        int n = 0;
        // Follows the patcher's list of cords, so hidden ones count as well.
        for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++n;
        return n;
    }
    t_rect rect(t_object *b) {
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        return r;
    }
};

} // namespace

TEST_F(Script, NewdefaultBuildsAnObjectBoxAtThePositionWithTheName) {
    t_object *p = patcher();
    script(p, "newdefault k 10 20 ptest_obj K");
    t_object *k = named(p, "k");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(k)), gensym("ptest_obj"));
    EXPECT_DOUBLE_EQ(rect(k).x, 10);
    EXPECT_DOUBLE_EQ(rect(k).y, 20);
    EXPECT_EQ(jbox_get_hidden(k), 0);
    // "hidden" is a prefix to the command proper, and the rest reads as it would without it.
    script(p, "hidden newdefault h 5 5 ptest_obj H");
    ASSERT_NE(named(p, "h"), nullptr);
    EXPECT_EQ(jbox_get_hidden(named(p, "h")), 1);
    int before = boxCount(p);
    // The long 10 and the float 20.5 are the point here: either type for both would not test the
    // mix.
    script(p, "newdefault m 10 20.5 ptest_obj M");
    EXPECT_EQ(boxCount(p), before) << "mixed long and float positions make nothing";
}

TEST_F(Script, NewMakesAndNamesTakingTheNameFromItsHolder) {
    t_object *p = namedPatcher();
    // Sets a known starting value, so that the check after the command shows the "hidden" prefix
    // did not leave the flag raised.
    tessel::patcher::asPatcher(p)->createhidden = 0;
    // The name comes first, then the class and its arguments. As "a" already belongs to b1, the
    // new box has to take it over.
    script(p, "hidden new a newex 30 40 50 0 ptest_obj X");
    t_object *a = named(p, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, jpatcher_getboxbyid(p, gensym("b1")));
    EXPECT_EQ(jbox_get_varname(jpatcher_getboxbyid(p, gensym("b1"))), gensym("")) << "the old holder lost the name";
    EXPECT_EQ(jbox_get_hidden(a), 1);
    EXPECT_EQ(tessel::patcher::asPatcher(p)->createhidden, 0) << "restored after the command";
    int before = boxCount(p);
    // A name with nothing to make after it is ignored, so the count stays the same.
    script(p, "new z");
    EXPECT_EQ(boxCount(p), before);
}

TEST_F(Script, ConnectRefusalsSayWhatCouldNotBeConnected) {
    struct Case {
        const char *command;
        // The number of cords after the command, counted over the whole run and not for this row
        // alone.
        int cords;
        const char *posted; // null: nothing posted
    };
    // The count goes to 1 with the first row, stays there through the refusals, rises to 3 with
    // the hidden and the coloured cord, and ends at 2. An out-of-range inlet or outlet and an
    // unknown name are posted, but a wrong type is not.
    const Case cases[] = {
        {"connect a 0 b 0", 1, nullptr},
        {"connect a 0 b 0", 1, nullptr}, // exists: silent
        {"connect a -1 b 0", 1, "script connect: can't make connection (a -1 -> b 0)"},
        {"connect a 7 c 0", 1, "script connect: can't make connection (a 7 -> c 0)"},
        {"connect a 0.5 c 0", 1, nullptr}, // a float is no long
        {"connect a 1 nobody 0", 1, "script connect: can't make connection (a 1 -> nobody 0)"},
        {"hidden connect a 1 c 1", 2, nullptr},
        {"connectcolor b 0 c 0 5", 3, nullptr},
        {"disconnect b 1 c 0", 3, "script disconnect: connection not found"},
        {"disconnect b 0 c 0", 2, nullptr},
    };
    t_object *p = namedPatcher();
    for (const Case &c : cases) {
        // Made anew for each row, so a message from an earlier command cannot satisfy or spoil
        // this check.
        ConsoleCapture console;
        script(p, c.command);
        EXPECT_EQ(cordCount(p), c.cords) << c.command;
        if (c.posted) EXPECT_TRUE(console.contains(c.posted)) << c.command;
        else EXPECT_TRUE(console.entries().empty()) << c.command;
    }
    // The cord from the "hidden connect" row is one of the two left at the end, so it can still be
    // looked up.
    t_object *hidden = jpatcher_findline(p, named(p, "a"), 1, named(p, "c"), 1);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(jpatchline_get_hidden(hidden), 1);
}

TEST_F(Script, BoxCommandsMoveHideAndDeleteByName) {
    struct Case {
        const char *command;
        // A negative value stands for a place that depends on the size of box b and is worked out
        // in the loop.
        double x, y;
    };
    // Each row starts where the last one left the box: 15, 25 offset by 5, -5 gives 20, 20. With 1
    // after the names, "offsetfrom" measures from b's lower right corner; with 0 it measures from
    // the upper left, so 0, 10 from 100, 100 gives 100, 110.
    const Case cases[] = {
        {"move a 15 25", 15, 25},
        {"offset a 5 -5", 20, 20},
        {"offset a 5.5 0", 20, 20}, // wrong type: nothing
        {"offsetfrom a b 1 5 5", -1, -1},
        {"offsetfrom a b 0 0 10", 100, 110},
    };
    t_object *p = namedPatcher();
    // Read once before the loop, since only box a is moved by the rows.
    t_rect b = rect(named(p, "b"));
    for (const Case &c : cases) {
        script(p, c.command);
        double x = c.x < 0 ? b.x + b.width + 5 : c.x, y = c.y < 0 ? b.y + b.height + 5 : c.y;
        EXPECT_DOUBLE_EQ(rect(named(p, "a")).x, x) << c.command;
        EXPECT_DOUBLE_EQ(rect(named(p, "a")).y, y) << c.command;
    }
    script(p, "size a 70 30");
    EXPECT_DOUBLE_EQ(rect(named(p, "a")).width, 70);
    script(p, "hide b");
    EXPECT_EQ(jbox_get_hidden(named(p, "b")), 1);
    script(p, "show b");
    EXPECT_EQ(jbox_get_hidden(named(p, "b")), 0);
    script(p, "ignoreclick b");
    EXPECT_EQ(jbox_get_ignoreclick(named(p, "b")), 1);
    // Clears what the objects logged earlier, so the comparison sees only the two sends; the
    // second has no message and must add nothing.
    clearPatcherLog();
    script(p, "send c 7");
    script(p, "send c");
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"C:int 7"}));
    script(p, "delete c");
    EXPECT_EQ(named(p, "c"), nullptr);
    EXPECT_EQ(boxCount(p), 2);
}

TEST_F(Script, ClassAndNthNameBoxesInListOrder) {
    t_object *p = patcher();
    script(p, "class found ptest_obj B");
    EXPECT_EQ(named(p, "found"), jpatcher_getboxbyid(p, gensym("b2")));
    script(p, "class none ptest_obj");
    EXPECT_EQ(named(p, "none"), nullptr) << "the arguments must match too";
    // The list starts with the box made last, so the second of three is b2, which "nth" then
    // renames from "found" to "two".
    t_object *second = jbox_get_nextobject(jpatcher_get_firstobject(p));
    script(p, "nth two ptest_obj 2");
    EXPECT_EQ(named(p, "two"), second);
    // "nth" counts from 1, so this is the first box in the list.
    script(p, "nth found ptest_obj 1");
    EXPECT_EQ(named(p, "found"), jpatcher_get_firstobject(p));
    EXPECT_NE(jbox_get_varname(jpatcher_getboxbyid(p, gensym("b2"))), gensym("found"));
}

TEST_F(Script, ReplaceSwapsTheNamedBoxForTheNewOneUnderTheSameName) {
    t_object *p = namedPatcher();
    int before = boxCount(p);
    // An equal count shows that the old box went, and the logged "Z" below shows that the name now
    // leads to the new object.
    script(p, "replace b newex 100 100 50 0 ptest_obj Z");
    ASSERT_NE(named(p, "b"), nullptr);
    EXPECT_EQ(boxCount(p), before);
    clearPatcherLog();
    script(p, "send b 7");
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"Z:int 7"}));
}

TEST_F(Script, WhileTheDebuggerHoldsExecutionCordsAreNeitherFreedNorSent) {
    t_object *p = namedPatcher();
    script(p, "connect a 0 b 0");
    ASSERT_EQ(cordCount(p), 1);
    auto &trace = tessel::app::traceState();
    // A copy by value, because trace refers to the state shared by the whole program. Only EXPECT
    // checks stand between the change and the restore, as a failed ASSERT would return with the
    // state still paused.
    const tessel::app::TraceState saved = trace;
    trace.on = 1;
    trace.paused = 1;
    {
        ConsoleCapture console;
        script(p, "disconnect a 0 b 0");
        // The cord does exist; while paused, the command reports it as not found and leaves it in
        // place.
        EXPECT_TRUE(console.contains("script disconnect: connection not found"));
        script(p, "sendpatchline a 0 b 0 hidden 1");
    }
    trace = saved;
    EXPECT_EQ(cordCount(p), 1);
    t_object *cord = jpatcher_findline(p, named(p, "a"), 0, named(p, "b"), 0);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_hidden(cord), 0);
    script(p, "sendpatchline a 0 b 0 hidden 1");
    EXPECT_EQ(jpatchline_get_hidden(cord), 1) << "sent once the debugger lets go";
}

TEST_F(Script, NewdefaultRefusesANameTooLongForItsBuffer) {
    struct Case {
        size_t length;
        bool made;
    };
    // 245 characters is the longest name accepted. From 246 on no box is made at all, rather than
    // one with a shortened name.
    const Case cases[] = {{245, true}, {246, false}, {600, false}};
    for (const Case &c : cases) {
        // A fresh patcher for each length keeps the boxes of one case out of the count of the
        // next.
        t_object *p = patcher();
        const std::string name(c.length, 'n');
        int before = boxCount(p);
        script(p, "newdefault " + name + " 10 20 ptest_obj N");
        EXPECT_EQ(boxCount(p), before + (c.made ? 1 : 0)) << c.length;
        EXPECT_EQ(named(p, name.c_str()) != nullptr, c.made) << c.length;
    }
}

TEST_F(Script, StackingBackgroundAndClickCommandsActOnTheNamedBox) {
    t_object *p = namedPatcher();
    // Spells the list as the one-letter varnames in a row, so a whole stacking order compares as
    // one string.
    auto order = [&] {
        std::string s;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) s += jbox_get_varname(b)->s_name;
        return s;
    };
    ASSERT_EQ(order(), "cba"); // from the back to the front
    struct Case {
        const char *command;
        const char *order;
    };
    // Starting from "cba", sending a to the back gives "acb" and bringing c to the front gives
    // "abc". A missing or unknown name changes nothing, and the background flag puts c ahead of
    // the others, "cab".
    const Case cases[] = {
        {"sendtoback a", "acb"}, {"bringtofront c", "abc"}, {"bringtofront", "abc"}, {"sendtoback nobody", "abc"},
        {"background c 1", "cab"},
    };
    for (const Case &c : cases) {
        script(p, c.command);
        EXPECT_EQ(order(), c.order) << c.command;
    }
    EXPECT_EQ(jbox_get_background(named(p, "c")), 1);
    script(p, "background c 0.5");
    EXPECT_EQ(jbox_get_background(named(p, "c")), 1) << "a float is no long";
    script(p, "ignoreclick b");
    script(p, "respondtoclick b");
    EXPECT_EQ(jbox_get_ignoreclick(named(p, "b")), 0);
    int before = boxCount(p);
    // Unlike "new", this takes no varname: the class follows the command directly, so only the
    // count can show the box.
    script(p, "newobject newex 10 300 50 0 ptest_obj Made");
    EXPECT_EQ(boxCount(p), before + 1);
}
