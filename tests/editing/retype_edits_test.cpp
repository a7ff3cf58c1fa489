// Changing what a box is: boxes replaced by another box in their places,
// a box's text retyped without a new object, and boxes reset to their
// defaults (by hand, and as a patcher saved with every value is read while
// the user imports patches with default values); each one step that undo
// takes back whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "editing_support.h"
#include "tessel/app/preferences.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcher/styles.h"

using namespace tessel::test;

namespace {

// A patcher with the local style "warm" and a box of that style whose own
// colour is blue.
const std::string kStyled =
    "{\"patcher\": {%IMPRINT%\"styles\": [{\"name\": \"warm\", \"default\": {\"color\": [1.0, 0.0, 0.0, 1.0]}}], "
    "\"boxes\": [{\"box\": {\"id\": \"a\", \"tesselclass\": \"newobj\", \"text\": \"t b\", \"style\": \"warm\", "
    "\"color\": [0.0, 0.0, 1.0, 1.0], \"patching_rect\": [10, 10, 60, 22]}}], \"lines\": []}}";

class Retyping : public EditingTest {
protected:
    void TearDown() override {
        preferences_setlong("imprint_setdefaults", 0);
        EditingTest::TearDown();
    }
    t_object *styled(bool imprint) {
        std::string json = kStyled;
        json.replace(json.find("%IMPRINT%"), 9, imprint ? "\"imprint\": 1, " : "");
        return make(json);
    }
    std::vector<double> colour(t_object *box) { return numbersOf(box, "color"); }
    t_symbol *styleOf(t_object *box) { return object_attr_getsym(box, gensym("style")); }
    int cords(t_object *p) { return cordCount(p); }
};

} // namespace

TEST_F(Retyping, AResetBoxLosesItsStyleAndOwnValuesAndOneUndoBringsThemBack) {
    t_object *p = styled(false);
    ASSERT_NE(p, nullptr);
    t_object *a = box(p, "a");
    ASSERT_EQ(styleOf(a), gensym("warm"));
    ASSERT_EQ(colour(a), (std::vector<double>{0, 0, 1, 1})) << "its own colour";
    t_atom target;
    atom_setsym(&target, gensym("a"));
    EXPECT_EQ(jpatchercontroller_setdefaults(controllerOf(p), 1, &target), nullptr);
    EXPECT_EQ(styleOf(a), gensym(""));
    EXPECT_EQ(object_attr_getsym(a, gensym("parentstyle")), gensym(""));
    EXPECT_EQ(object_attr_getinherited(a, gensym("color")), 1) << "the colour is the style chain's again";
    EXPECT_NE(colour(a), (std::vector<double>{0, 0, 1, 1}));
    ASSERT_EQ(tessel::editing::undoSteps(controllerOf(p)).size(), 1u) << "one step";
    undo(p);
    EXPECT_EQ(styleOf(a), gensym("warm"));
    EXPECT_EQ(object_attr_getinherited(a, gensym("color")), 0);
    EXPECT_EQ(colour(a), (std::vector<double>{0, 0, 1, 1}));
}

// "Import Patches Using Default Values": a patcher saved with every value
// it holds is read back to the defaults, only while the preference is on.
TEST_F(Retyping, APatcherSavedWithItsValuesReadsBackToTheDefaultsWhenAsked) {
    t_object *kept = styled(true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(styleOf(box(kept, "a")), gensym("warm")) << "the preference is off";
    preferences_setlong("imprint_setdefaults", 1);
    t_object *plain = styled(false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(styleOf(box(plain, "a")), gensym("warm")) << "saved without its values";
    t_object *reset = styled(true);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(styleOf(box(reset, "a")), gensym(""));
    EXPECT_EQ(object_attr_getinherited(box(reset, "a"), gensym("color")), 1);
    undo(reset);
    EXPECT_EQ(styleOf(box(reset, "a")), gensym("warm")) << "the reset is a step of its own";
}

// Paste in place of boxes: both boxes replaced in their places, under
// their ids and with their cords; the new ones selected; one undo brings
// the old ones back, and the step's redo is one "replace".
TEST_F(Retyping, ReplacingTwoBoxesIsOneStepThatUndoesToTheOldBoxes) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 10, 10), objectBox("b", "t b", 10, 80),
                                    objectBox("c", "print", 10, 150)},
                                   {cordBetween("a", 0, "b", 0), cordBetween("b", 0, "c", 0)}));
    ASSERT_NE(p, nullptr);
    t_object *view = editView(p);
    t_dictionary *replacement =
        dictionaryOf("{\"box\": {\"tesselclass\": \"newobj\", \"text\": \"t b b\", \"patching_rect\": [0, 0, 60, 22]}}");
    ASSERT_NE(replacement, nullptr);
    t_object *c = controllerOf(p);
    jpatchercontroller_begintransaction(c, "replace");
    std::vector<t_atom> atoms = atomsOf("18");
    t_atom d;
    atom_setobj(&d, replacement);
    atoms.push_back(d);
    for (const char *id : {"a", "b"}) {
        t_atom a;
        atom_setsym(&a, gensym(id));
        atoms.push_back(a);
    }
    send(p, "replace", atoms);
    jpatchercontroller_endtransaction(c);
    object_free(replacement);
    for (const char *id : {"a", "b"}) {
        ASSERT_NE(box(p, id), nullptr) << id;
        EXPECT_EQ(jbox_countoutlets(box(p, id)), 2) << id << ": the new box under the old id";
    }
    EXPECT_EQ(cords(p), 2) << "the cords stay";
    t_atom_long n = 0;
    t_atom *selected = nullptr;
    object_attr_getvalueof(view, gensym("selectedboxes"), &n, &selected);
    EXPECT_EQ(n, 2) << "the new boxes are selected";
    sysmem_freeptr(selected);
    auto steps = tessel::editing::undoSteps(c);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps.back().changes, 1) << "one replace to redo";
    undo(p);
    for (const char *id : {"a", "b"}) EXPECT_EQ(jbox_countoutlets(box(p, id)), 1) << id << ": the old box again";
    EXPECT_EQ(cords(p), 2);
    redo(p);
    for (const char *id : {"a", "b"}) EXPECT_EQ(jbox_countoutlets(box(p, id)), 2) << id;
    EXPECT_EQ(cords(p), 2);
}
