// The object box: what its text makes (an object, a box of a box class, a
// failed placeholder that keeps its cords), retyping in place or through
// a replacement that keeps id, name and cords, saved message lines that
// reach only the box's own targets, and the text-editing helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "box_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;

namespace tessel::box {
t_atom_long objectBoxTokenMode(const char *text, t_atom_long caret, t_atom_long *start);
char *objectBoxReplaceNameText(const char *name, const char *text, t_atom_long *length, t_atom_long *caret);
} // namespace tessel::box

namespace {

class ObjectBox : public BoxTest {
protected:
    t_object *single(const std::string &text, const std::string &extra = "") {
        p_ = patcher("{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-1\", "
                     "\"varname\": \"v\", \"text\": \"" +
                     text + "\", \"patching_rect\": [10, 10, 80, 22]" + extra + "}}], \"lines\": []}}");
        return p_ ? jpatcher_getboxbyid(p_, gensym("obj-1")) : nullptr;
    }
    void type(t_object *box, const char *text) {
        t_object *field = jbox_get_textfield(box);
        ASSERT_NE(field, nullptr);
        object_method(field, gensym("settext"), text);
        object_method(box, gensym("enter"));
    }
    t_object *p_ = nullptr;
};

} // namespace

TEST_F(ObjectBox, TheTextMakesTheObjectItNames) {
    t_object *b = single("btest_obj A");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("btest_obj"));
    EXPECT_EQ(jbox_countinlets(b), 2);
    EXPECT_EQ(jbox_countoutlets(b), 1);
    EXPECT_EQ(reinterpret_cast<t_jbox *>(b)->b_containerstate, 0);
}

TEST_F(ObjectBox, AMissingClassLeavesAFailedPlaceholderThatKeepsItsCords) {
    ConsoleCapture console;
    std::string json = "{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-1\", \"text\": "
                       "\"zzz 1 2\", \"patching_rect\": [10, 10, 80, 22]}}, {\"box\": {\"tesselclass\": \"btest_plain\", "
                       "\"id\": \"obj-2\", \"patching_rect\": [10, 100, 40, 20]}}], \"lines\": [{\"patchline\": "
                       "{\"source\": [\"obj-1\", 3], \"destination\": [\"obj-2\", 0]}}]}}";
    t_object *p = patcher(json);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(console.contains("zzz: No such object"));
    t_object *b = jpatcher_getboxbyid(p, gensym("obj-1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<t_jbox *>(b)->b_containerstate, 1);
    EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("jbogus"));
    EXPECT_EQ(jbox_countoutlets(b), 4) << "the placeholder grew the outlet the cord names";
    ASSERT_NE(jpatcher_get_firstline(p), nullptr);
    std::string written = patcherText(p);
    EXPECT_NE(written.find("\"source\" : [ \"obj-1\", 3 ]"), std::string::npos) << written;
    EXPECT_NE(written.find("\"text\" : \"zzz 1 2\""), std::string::npos) << written;
    EXPECT_EQ(patcherText(patcher(written)), written);
}

TEST_F(ObjectBox, ACommaOrSemicolonMakesNothing) {
    ConsoleCapture console;
    t_object *b = single("btest_obj A ; other");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(console.contains("object box has comma or semicolon")) << console.texts().size();
    EXPECT_EQ(reinterpret_cast<t_jbox *>(b)->b_containerstate, 1);
}

TEST_F(ObjectBox, RetypingReplacesTheBoxKeepingIdNameAndCords) {
    std::string json = "{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-1\", "
                       "\"varname\": \"v\", \"text\": \"btest_obj A\", \"patching_rect\": [10, 10, 80, 22]}}, {\"box\": "
                       "{\"tesselclass\": \"btest_plain\", \"id\": \"obj-2\", \"patching_rect\": [10, 100, 40, 20]}}], "
                       "\"lines\": [{\"patchline\": {\"source\": [\"obj-1\", 0], \"destination\": [\"obj-2\", 0]}}]}}";
    t_object *p = patcher(json);
    t_object *b = jpatcher_getboxbyid(p, gensym("obj-1"));
    type(b, "btest_obj B");
    t_object *now = jpatcher_getboxbyid(p, gensym("obj-1"));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("v")), now);
    boxLog().clear();
    t_atom a;
    atom_setlong(&a, 2);
    typedmess(jbox_get_object(now), gensym("int"), 1, &a);
    EXPECT_EQ(boxLog(), (std::vector<std::string>{"B:int 2", "obj-2:int 2"}));
}

TEST_F(ObjectBox, RetypingASubpatcherKeepsItAndItsContents) {
    t_object *b = single("p bar", ", \"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"btest_plain\", \"id\": "
                                  "\"inside\", \"patching_rect\": [0, 0, 40, 20]}}], \"lines\": []}");
    ASSERT_NE(b, nullptr);
    t_object *sub = jbox_get_object(b);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(object_classname(sub), gensym("jpatcher"));
    EXPECT_NE(jpatcher_getboxbyid(sub, gensym("inside")), nullptr);
    type(b, "p foo");
    EXPECT_EQ(jpatcher_getboxbyid(p_, gensym("obj-1")), b) << "the box stays";
    EXPECT_EQ(jbox_get_object(b), sub) << "the subpatcher stays";
    std::string written = patcherText(p_);
    EXPECT_NE(written.find("\"text\" : \"p foo\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"inside\""), std::string::npos) << "the subpatcher is saved with its box";
}

TEST_F(ObjectBox, TypingABoxClassNameMakesABoxOfThatClass) {
    t_object *b = single("btest_obj A");
    type(b, "btest_plain");
    t_object *now = jpatcher_getboxbyid(p_, gensym("obj-1"));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(object_classname(now), gensym("btest_plain"));
    EXPECT_EQ(jpatcher_getnamedbox(p_, gensym("v")), now);
    t_rect r{};
    jbox_get_patching_rect(now, &r);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 10);
}

TEST_F(ObjectBox, SavedLinesReachOnlyTheBoxsOwnTargets) {
    t_object *bystander = jpatcher_getboxbyid(patcher("{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": "
                                                      "\"btest_plain\", \"id\": \"bystander\"}}]}}"),
                                              gensym("bystander"));
    ASSERT_NE(bystander, nullptr);
    gensym("btest_bound_target")->s_thing = bystander;
    boxLog().clear();
    t_object *b = single("btest_obj", ", \"save\": [\"#N\", \"btest_obj\", \"made\", \";\", \"btest_bound_target\", "
                                      "\"int\", 9, \";\"]");
    gensym("btest_bound_target")->s_thing = nullptr;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("btest_obj"));
    for (const std::string &line : boxLog()) EXPECT_EQ(line.find("bystander"), std::string::npos) << line;
    boxLog().clear();
    t_atom a;
    atom_setlong(&a, 1);
    typedmess(jbox_get_object(b), gensym("int"), 1, &a);
    EXPECT_EQ(boxLog(), (std::vector<std::string>{"made:int 1"}));
}

TEST_F(ObjectBox, TokenModeTellsWhatTheCaretIsIn) {
    const char *text = "metro 100 @active 1";
    t_atom_long start = -1;
    EXPECT_EQ(tessel::box::objectBoxTokenMode(text, 13, &start), 2);
    EXPECT_EQ(tessel::box::objectBoxTokenMode(text, 3, &start), 0);
    EXPECT_EQ(tessel::box::objectBoxTokenMode(text, 8, &start), 1);
    EXPECT_EQ(start, 0);
}

TEST_F(ObjectBox, ReplacingTheNameKeepsTheArguments) {
    t_atom_long length = 0, caret = 0;
    char *out = tessel::box::objectBoxReplaceNameText("line", "  metro 100", &length, &caret);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "line 100");
    EXPECT_EQ(caret, 4);
    sysmem_freeptr(out);
}

TEST_F(ObjectBox, TallObjectBoxesGetTallerTextMargins) {
    t_object *b = single("btest_obj A");
    t_object *field = jbox_get_textfield(b);
    ASSERT_NE(field, nullptr);
    t_atom_long margins[4] = {};
    object_attr_getlong_array(field, gensym("textmargins"), 4, margins);
    EXPECT_EQ(margins[1], 4);
    object_attr_setlong(p_, gensym("tallnewobj"), 1);
    object_attr_getlong_array(field, gensym("textmargins"), 4, margins);
    EXPECT_EQ(margins[0], 4);
    EXPECT_EQ(margins[1], 6);
    EXPECT_EQ(margins[3], 6);
}

TEST_F(ObjectBox, PoundArgumentsTakeThePatchersArgumentsAndTheTextIsKeptAsWritten) {
    t_object *p = patcher("{\"patcher\": {\"arguments\": [1001, 7, \"seven\"], \"boxes\": [{\"box\": {\"tesselclass\": "
                          "\"newobj\", \"id\": \"a\", \"text\": \"btest_obj #2\"}}, {\"box\": {\"tesselclass\": "
                          "\"newobj\", \"id\": \"b\", \"text\": \"btest_obj plain\"}}]}}");
    ASSERT_NE(p, nullptr);
    t_object *a = jpatcher_getboxbyid(p, gensym("a")), *b = jpatcher_getboxbyid(p, gensym("b"));
    boxLog().clear();
    object_method(jbox_get_object(a), gensym("int"), reinterpret_cast<void *>(1));
    EXPECT_EQ(boxLog(), (std::vector<std::string>{"seven:int 1"}));
    t_object *frozen = static_cast<t_object *>(object_attr_getobj(a, gensym("frozen_text")));
    ASSERT_NE(frozen, nullptr);
    EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(frozen)), "btest_obj #2");
    EXPECT_EQ(object_attr_get(b, gensym("frozen_text")), nullptr) << "no pound argument, no frozen text";
    EXPECT_NE(patcherText(p).find("\"btest_obj #2\""), std::string::npos) << patcherText(p);
}
