// Subpatcher inlet and outlet boxes: the enclosing box's inlets and
// outlets follow their left-to-right order, messages pass through them,
// they save their comment and index, and the enclosing box's cords keep
// their inlets and outlets when two of them swap places.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "box_support.h"
#include "files/path_table.h"
#include "kernel/fourcc.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/loading.h"
#include "tessel/object/attribute_access.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;

namespace {

// Returns one box as patcher JSON. Only x varies, with y 10 and size 30 by 30, so a test sets the
// order of inlets or outlets through x alone. The extra text goes in straight after the
// rectangle's closing bracket, so it has to bring its own leading comma, as in `, "comment":
// "level"`.
std::string ioBox(const char *cls, const char *id, double x, const char *extra = "") {
    return std::string("{\"box\": {\"tesselclass\": \"") + cls + "\", \"id\": \"" + id + "\", \"patching_rect\": [" +
           std::to_string(x) + ", 10, 30, 30]" + extra + "}}";
}

class SubpatcherIo : public BoxTest {
protected:
    // An outer patcher with "p sub" (obj-1) holding the inner boxes and
    // lines, plus the outer boxes and lines.
    t_object *build(const std::string &innerBoxes, const std::string &innerLines, const std::string &outerBoxes = "",
                    const std::string &outerLines = "") {
        // The inner strings are the elements of JSON arrays, already joined by commas but without
        // brackets, so an empty string gives an empty list. The id obj-1 is what inner() looks up.
        std::string sub = "{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-1\", \"text\": \"p sub\", "
                          "\"patching_rect\": [100, 100, 60, 22], \"patcher\": {\"boxes\": [" +
                          innerBoxes + "], \"lines\": [" + innerLines + "]}}}";
        // The comma is added only when there are outer boxes, because one left hanging after the
        // subpatcher's box would not be valid JSON.
        std::string boxes = sub + (outerBoxes.empty() ? "" : ", " + outerBoxes);
        return patcher("{\"patcher\": {\"boxes\": [" + boxes + "], \"lines\": [" + outerLines + "]}}");
    }
    // Goes from the box named obj-1 to the patcher it holds. Ids such as "a" or "feed" have to be
    // looked up in that patcher, not in the outer one.
    t_object *inner(t_object *outer) { return jbox_get_object(jpatcher_getboxbyid(outer, gensym("obj-1"))); }
    // Asks the box itself through its "getindex" method, which counts from 1. An unknown id or a
    // box without that method gives -1, so the expectation fails with a readable value instead of
    // a call through null.
    t_atom_long indexOf(t_object *p, const char *id) {
        t_object *b = jpatcher_getboxbyid(p, gensym(id));
        method m = b ? zgetfn(b, gensym("getindex")) : nullptr;
        // The cast sets the signature by hand, and the compiler can't check it against the
        // handler.
        return m ? reinterpret_cast<t_atom_long (*)(t_object *)>(m)(b) : -1;
    }
    // The buffer starts zeroed, so a box without an "assist" method gives an empty string.
    std::string assist(t_object *p, const char *id) {
        t_object *b = jpatcher_getboxbyid(p, gensym(id));
        char text[512] = {};
        if (method m = zgetfn(b, gensym("assist")))
            reinterpret_cast<void *(*)(t_object *, void *, t_atom_long, t_atom_long, char *)>(m)(b, nullptr, 0, 0, text);
        return text;
    }
};

// Outlet and inlet numbers in a cord count from 0, while "getindex" counts from 1:
// cordJson("obj-1", 1, "r2", 0) leaves from the box whose index is 2.
std::string cordJson(const char *from, int outlet, const char *to, int inlet) {
    return std::string("{\"patchline\": {\"source\": [\"") + from + "\", " + std::to_string(outlet) +
           "], \"destination\": [\"" + to + "\", " + std::to_string(inlet) + "]}}";
}

} // namespace

TEST_F(SubpatcherIo, InletsAreNumberedFromLeftToRight) {
    // The boxes are listed as a, b, c but lie at 200, 20 and 100. Sorted by x that is b, c, a,
    // hence the indexes 1, 2, 3; numbering by file order would give a the 1.
    t_object *outer = build(ioBox("inlet", "a", 200) + ", " + ioBox("inlet", "b", 20) + ", " + ioBox("inlet", "c", 100),
                            "");
    ASSERT_NE(outer, nullptr);
    t_object *p = inner(outer);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(indexOf(p, "a"), 3);
    EXPECT_EQ(indexOf(p, "b"), 1);
    EXPECT_EQ(indexOf(p, "c"), 2);
    // The enclosing box takes its counts from the inner boxes: three inlet boxes give three
    // inlets, and no outlet box gives no outlets.
    EXPECT_EQ(jbox_countinlets(jpatcher_getboxbyid(outer, gensym("obj-1"))), 3);
    EXPECT_EQ(jbox_countoutlets(jpatcher_getboxbyid(outer, gensym("obj-1"))), 0);
}

TEST_F(SubpatcherIo, MessagesPassThroughInletAndOutletBoxes) {
    // Both boxes sit at x 20, which does no harm: inlets and outlets are numbered apart, so each
    // is the first of its kind and is reached by number 0.
    std::string innerBoxes = ioBox("inlet", "in", 20) + ", " + ioBox("outlet", "out", 20) +
                             ", {\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"mid\", \"patching_rect\": [20, 60, "
                             "40, 20]}}";
    std::string innerLines = cordJson("in", 0, "mid", 0) + ", " + cordJson("mid", 0, "out", 0);
    std::string outerBoxes = "{\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"src\", \"patching_rect\": [0, 0, 40, "
                             "20]}}, {\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"dst\", \"patching_rect\": [0, "
                             "200, 40, 20]}}";
    std::string outerLines = cordJson("src", 0, "obj-1", 0) + ", " + cordJson("obj-1", 0, "dst", 0);
    t_object *outer = build(innerBoxes, innerLines, outerBoxes, outerLines);
    ASSERT_NE(outer, nullptr);
    // Cleared after building, so the exact comparison below holds only what the int sets off.
    boxLog().clear();
    t_atom a;
    atom_setlong(&a, 5);
    typedmess(jpatcher_getboxbyid(outer, gensym("src")), gensym("int"), 1, &a);
    // The inlet and outlet boxes leave no entry of their own; the int reaches mid and dst
    // unchanged, in cord order.
    EXPECT_EQ(boxLog(), (std::vector<std::string>{"src:int 5", "mid:int 5", "dst:int 5"}));
}

TEST_F(SubpatcherIo, AssistanceTextsAndSavedKeys) {
    t_object *outer = build(ioBox("inlet", "in", 20) + ", " + ioBox("outlet", "out", 20, ", \"comment\": \"level\""), "");
    t_object *p = inner(outer);
    EXPECT_EQ(assist(p, "in"), "Outputs Incoming Messages to Patcher");
    // The quotation marks belong to the text: a comment is shown quoted, the general sentence is
    // not.
    EXPECT_EQ(assist(p, "out"), "\"level\"");
    // The outlet above has a comment, so a second patcher is needed to see the general text for
    // outlets.
    t_object *bare = build(ioBox("outlet", "o", 20), "");
    EXPECT_EQ(assist(inner(bare), "o"), "Sends Messages Out Patcher's Outlet");
    // The outer patcher's text includes the inner one. The inlet was given no comment and still
    // saves the key with an empty value.
    std::string text = patcherText(outer);
    EXPECT_NE(text.find("\"comment\" : \"\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"comment\" : \"level\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"index\" : 1"), std::string::npos) << text;
}

TEST_F(SubpatcherIo, TheSubpatcherAnswersForTheEnclosingBoxsInletsAndOutlets) {
    t_object *outer = build(ioBox("inlet", "in", 20, ", \"comment\": \"gain\"") + ", " + ioBox("outlet", "out", 20), "");
    t_object *p = inner(outer);
    ASSERT_NE(p, nullptr);
    // The method comes from the inner patcher here, not from one of its boxes, so the question has
    // to say which side and which position is meant.
    method m = zgetfn(p, gensym("assist"));
    ASSERT_NE(m, nullptr);
    // Direction 1 asks about inlets and 2 about outlets, with the index counting from 0. Each call
    // has its own zeroed buffer, so an unanswered question reads as empty and can't show an
    // earlier answer.
    auto ask = [&](t_atom_long direction, t_atom_long index) {
        char text[512] = {};
        reinterpret_cast<void *(*)(t_object *, void *, t_atom_long, t_atom_long, char *)>(m)(p, nullptr, direction,
                                                                                              index, text);
        return std::string(text);
    };
    EXPECT_EQ(ask(1, 0), "\"gain\"");
    EXPECT_EQ(ask(2, 0), "Sends Messages Out Patcher's Outlet");
    EXPECT_EQ(ask(1, 1), "") << "no second inlet";
}

TEST_F(SubpatcherIo, CordsOfTheEnclosingBoxFollowWhenTwoOutletBoxesSwap) {
    std::string outerBoxes = "{\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"r1\", \"patching_rect\": [0, 200, "
                             "40, 20]}}, {\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"r2\", \"patching_rect\": "
                             "[100, 200, 40, 20]}}";
    std::string outerLines = cordJson("obj-1", 0, "r1", 0) + ", " + cordJson("obj-1", 1, "r2", 0);
    std::string innerBoxes = ioBox("outlet", "o1", 20) + ", " + ioBox("outlet", "o2", 100) +
                             ", {\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"feed\", \"patching_rect\": [20, "
                             "0, 40, 20]}}";
    // Only o1 is fed, so the int sent at the end can reach r1 and nothing else if the cords
    // followed their boxes.
    t_object *outer = build(innerBoxes, cordJson("feed", 0, "o1", 0), outerBoxes, outerLines);
    ASSERT_NE(outer, nullptr);
    t_object *p = inner(outer);
    t_object *o1 = jpatcher_getboxbyid(p, gensym("o1"));
    t_pt right{300, 10};
    // Moving o1 from x 20 to 300 carries it past o2 at 100. The indexes are read straight
    // afterwards, so the move alone has to bring about the new order.
    jbox_set_patching_position(o1, &right);
    EXPECT_EQ(indexOf(p, "o1"), 2);
    EXPECT_EQ(indexOf(p, "o2"), 1);
    // The cord to r1 keeps its outlet, now the enclosing box's second.
    t_atom_long toR1 = -1, toR2 = -1;
    // The cords have no ids, so each is told by the box it ends at. A cord that was lost would
    // leave its number at -1.
    for (t_object *l = jpatcher_get_firstline(outer); l; l = jpatchline_get_nextline(l)) {
        t_object *dest = jpatchline_get_box2(l);
        if (dest == jpatcher_getboxbyid(outer, gensym("r1"))) toR1 = jpatchline_get_outletnum(l);
        if (dest == jpatcher_getboxbyid(outer, gensym("r2"))) toR2 = jpatchline_get_outletnum(l);
    }
    EXPECT_EQ(toR1, 1);
    EXPECT_EQ(toR2, 0);
    boxLog().clear();
    t_atom a;
    atom_setlong(&a, 3);
    typedmess(jpatcher_getboxbyid(p, gensym("feed")), gensym("int"), 1, &a);
    // If the cords had kept their old numbers, o1, now second, would have sent the 3 to r2.
    EXPECT_EQ(boxLog(), (std::vector<std::string>{"feed:int 3", "r1:int 3"}));
}

// The older text form makes both boxes from their lines: a square at the
// line's position, and the comment a "comlet" line left for the box after it.
TEST_F(SubpatcherIo, TheOlderTextFormMakesBothBoxes) {
    TempFolder dir("tessel-io-older");
    ASSERT_TRUE(dir.made());
    // Each box line gives left, top and one side length: "inlet 20 30 15" becomes the rectangle
    // 20, 30, 15, 15. The "comlet" line stands directly before the inlet, so the outlet after it
    // has no comment.
    dir.write("older_io.txt", "#N vpatcher 10 10 300 300;\n#N comlet from the older form;\n#P inlet 20 30 15;\n"
                              "#P outlet 60 30 25;\n#P pop;\n");
    const t_pathid folder = tessel::files::pathTableAdd(dir.path().string());
    // Has to exist before the load, so that its messages can be printed if no patcher comes back.
    ConsoleCapture console;
    t_object *p = lowload_jpatcher_fromfile("older_io.txt", folder, tessel::kernel::fourcc("TEXT"), 0, nullptr, 0);
    ASSERT_NE(p, nullptr) << ::testing::PrintToString(console.texts());
    patchers_.push_back(p);
    struct Seen {
        std::string cls, comment;
        t_rect rect;
    };
    std::vector<Seen> seen;
    for (t_object *b : boxesBackToFront(p)) {
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        t_symbol *comment = object_attr_getsym(b, gensym("comment"));
        seen.push_back({object_classname(b)->s_name, comment ? comment->s_name : "", r});
    }
    ASSERT_EQ(seen.size(), 2u);
    // The expected values are chosen by class name, so the test doesn't depend on the order in
    // which the two boxes are listed.
    for (const Seen &s : seen) {
        const bool inlet = s.cls == "inlet";
        EXPECT_TRUE(inlet || s.cls == "outlet") << s.cls;
        EXPECT_EQ(s.rect.x, inlet ? 20 : 60) << s.cls;
        EXPECT_EQ(s.rect.y, 30) << s.cls;
        EXPECT_EQ(s.rect.width, inlet ? 15 : 25) << s.cls;
        EXPECT_EQ(s.rect.height, s.rect.width) << s.cls;
        // The comment goes to the inlet alone; an outlet that also had it would mean the text was
        // not used up by the first box.
        EXPECT_EQ(s.comment, inlet ? "from the older form" : "") << s.cls;
    }
    // A symbol is shared by everything that asks for its name, so a list still bound here would be
    // found by a later load.
    EXPECT_EQ(gensym("g_inout_binlet")->s_thing, nullptr) << "the shared list is used once";
}
