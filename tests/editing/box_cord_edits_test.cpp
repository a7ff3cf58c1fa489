// Boxes and cords made, removed and typed into as undoable steps: each step
// undoes to the patcher as it was and redoes to the patcher as it became,
// with the same ids, stacking order and cords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "editing_support.h"
#include "tessel/box/jbox.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;

namespace {

class BoxCordEdits : public EditingTest {
protected:
    // The ids of the patcher's boxes from the front-most to the back-most.
    std::string stacking(t_object *p) {
        // Walks from the last box backwards, so the front-most id comes first.
        std::string s;
        for (t_object *b = jpatcher_get_lastobject(p); b; b = jbox_get_prevobject(b))
            s += std::string(s.empty() ? "" : " ") + jbox_get_id(b)->s_name;
        return s;
    }
    // Sees only cords that use index 0 at both ends. A box that no longer exists counts as not
    // joined, and the check on both pointers keeps a null box out of the search.
    bool joined(t_object *p, const char *from, const char *to) {
        t_object *a = box(p, from), *b = box(p, to);
        return a && b && jpatcher_findline(p, a, 0, b, 0);
    }
    int cords(t_object *p) {
        int n = 0;
        for (t_object *c = jpatcher_get_firstline(p); c; c = jpatchline_get_nextline(c)) ++n;
        return n;
    }
    // Builds {"box": {...}} and returns an atom that points at the outer dictionary. The fixture
    // keeps that dictionary in `owned_`, so the atom stays valid until `TearDown` and the test
    // must not free it. The inner dictionary belongs to the outer one and is not listed
    // separately.
    t_atom boxDictionary(const char *id, const char *text, double y) {
        t_dictionary *inner = dictionary_new();
        dictionary_appendsym(inner, gensym("id"), gensym(id));
        dictionary_appendsym(inner, gensym("tesselclass"), gensym("newobj"));
        dictionary_appendsym(inner, gensym("text"), gensym(text));
        t_atom r[4];
        for (int i = 0; i < 4; ++i) atom_setfloat(r + i, std::vector<double>{10, y, 60, 22}[size_t(i)]);
        dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
        t_dictionary *outer = dictionary_new();
        dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(inner));
        t_atom a;
        atom_setobj(&a, outer);
        owned_.push_back(outer);
        return a;
    }
    // The dictionaries go first, before the base class takes down its own state, and the base call
    // has to stay because this override replaces it.
    void TearDown() override {
        for (t_dictionary *d : owned_) object_free(d);
        owned_.clear();
        EditingTest::TearDown();
    }
    // Outer dictionaries made by `boxDictionary`, each freed once in `TearDown`.
    std::vector<t_dictionary *> owned_;
};

// Gives null for a missing atom or one of another type, so the object member of the union is read
// only when it is the one in use.
t_object *objectOfAtom(const t_atom *a) { return a && a->a_type == ATOMTYPE_OBJ ? static_cast<t_object *>(a->a_w.w_obj) : nullptr; }

} // namespace

TEST_F(BoxCordEdits, NewBoxesAreOneStepThatUndoesAwayAndRedoesWithTheirIds) {
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    std::vector<t_atom> atoms = atomsOf("16");
    atoms.push_back(boxDictionary("first", "t b", 10));
    atoms.push_back(boxDictionary("second", "t b b", 60));
    send(p, "newobjects", atoms);
    ASSERT_NE(box(p, "first"), nullptr);
    ASSERT_NE(box(p, "second"), nullptr);
    EXPECT_EQ(askText(p, "topundoname"), tessel::editing::transactionText("insertobjects"));
    // Taken before the undo, because the redo has to rebuild this same order.
    const std::string order = stacking(p);
    undo(p);
    EXPECT_EQ(jpatcher_get_count(p), 0);
    redo(p);
    EXPECT_NE(box(p, "first"), nullptr);
    // The second box was made from "t b b", which has two outlets, so this shows that the redo
    // rebuilt the object from its text and not just an empty box with the right id.
    EXPECT_EQ(jbox_countoutlets(box(p, "second")), 2);
    EXPECT_EQ(stacking(p), order);
}

TEST_F(BoxCordEdits, DeletedBoxesComeBackWithEveryCordAndTheirPlaceInTheStack) {
    t_object *p = make(patcherWith(
        {objectBox("a", "t b", 10, 10), objectBox("b", "t b", 10, 60), objectBox("c", "t b", 10, 110),
         objectBox("d", "t b", 10, 160)},
        {cordBetween("a", 0, "d", 0), cordBetween("b", 0, "d", 0), cordBetween("a", 0, "b", 0)}));
    ASSERT_NE(p, nullptr);
    const std::string order = stacking(p);
    struct Case {
        const char *what, *boxes;
    } cases[] = {{"three boxes, two joined to the fourth", "a b c"},
                 {"the front-most box", "d"},
                 {"a box in the middle of the stack", "b"}};
    // The cases share one patcher, so each ends with an undo that restores all four boxes for the
    // next. The first removes all three cords; removing d or b takes two of them, and the third
    // must survive untouched.
    for (const Case &k : cases) {
        send(p, "removeobjects", atomsOf(k.boxes));
        undo(p);
        EXPECT_EQ(stacking(p), order) << k.what;
        EXPECT_EQ(cords(p), 3) << k.what;
        EXPECT_TRUE(joined(p, "a", "d") && joined(p, "b", "d") && joined(p, "a", "b")) << k.what;
        redo(p);
        // A box must be gone exactly when its id occurs in the case's list. The plain substring
        // search is enough because the ids are single, distinct letters.
        for (const char *id : {"a", "b", "c", "d"})
            EXPECT_EQ(box(p, id) == nullptr, std::string(k.boxes).find(id) != std::string::npos) << k.what << " " << id;
        undo(p);
    }
}

TEST_F(BoxCordEdits, ARedoAfterAnUndoOfACreationBringsTheBoxesAsTheyWereLastSeen) {
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    std::vector<t_atom> atoms = atomsOf("16");
    atoms.push_back(boxDictionary("made", "t b", 10));
    send(p, "newobjects", atoms);
    // Moved outside the history: the undo that removes the box records it
    // as it stands then.
    t_rect moved{200, 150, 60, 22};
    // Sets the rectangle on the box directly, so no step is added and the next undo is still the
    // one for the creation. The redo must then give 200 and 150, not the 10 and 10 that the
    // dictionary asked for.
    jbox_set_patching_rect(box(p, "made"), &moved);
    undo(p);
    ASSERT_EQ(box(p, "made"), nullptr);
    redo(p);
    t_rect r{};
    ASSERT_EQ(jbox_get_patching_rect(box(p, "made"), &r), KERNEL_ERR_NONE);
    EXPECT_EQ(r.x, 200);
    EXPECT_EQ(r.y, 150);
}

TEST_F(BoxCordEdits, ConnectingTwiceMakesOneCordAndOneStep) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 10, 10), objectBox("b", "t b", 10, 80)}));
    ASSERT_NE(p, nullptr);
    t_object *c = controllerOf(p);
    // The second call succeeds as well, though the cord already exists; it adds neither a cord nor
    // a step, so one undo is enough to leave none.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(jpatchercontroller_connectobjects(c, box(p, "a"), 0, box(p, "b"), 0, nullptr), KERNEL_ERR_NONE);
    EXPECT_EQ(cords(p), 1);
    EXPECT_EQ(tessel::editing::undoSteps(c).size(), 1u);
    undo(p);
    EXPECT_EQ(cords(p), 0);
    redo(p);
    EXPECT_TRUE(joined(p, "a", "b"));
    // The cord is fetched again from the patcher here, after the undo and redo, rather than kept
    // from before them.
    t_atom ref = tessel::editing::referenceAtom(jpatchercontroller_cast(c), jpatcher_get_firstline(p));
    send(p, "removelines", {ref});
    // The reference is an object that the test owns, so it is freed once the message has been
    // sent.
    object_free(ref.a_w.w_obj);
    EXPECT_EQ(cords(p), 0);
    undo(p);
    EXPECT_TRUE(joined(p, "a", "b")) << "a removed cord comes back";
}

TEST_F(BoxCordEdits, RetypingAnObjectBoxIsOneTypingStepThatBringsBackTheOldObjectAndItsCords) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 10, 10), objectBox("b", "t b b", 10, 80)},
                                   {cordBetween("a", 0, "b", 0)}));
    ASSERT_NE(p, nullptr);
    t_object *c = controllerOf(p);
    t_atom a;
    atom_setsym(&a, gensym("b"));
    // As the box component does: its state when the typing begins, then the
    // text entered when it ends.
    ASSERT_EQ(jpatchercontroller_saveboxstate(c, &a), KERNEL_ERR_NONE);
    // Has to come after the state was saved, since that state is what undo returns to. The text
    // change and the call that ends the typing together make one step.
    object_method(box(p, "b"), gensym("settext"), gensym("print here"));
    ASSERT_EQ(jpatchercontroller_entertextgesture(c, &a, 0), KERNEL_ERR_NONE);
    EXPECT_EQ(object_classname(jbox_get_object(box(p, "b"))), gensym("print"));
    EXPECT_EQ(askText(p, "topundoname"), tessel::editing::transactionText("typing"));
    EXPECT_EQ(tessel::editing::undoSteps(c).size(), 1u);
    undo(p);
    ASSERT_NE(box(p, "b"), nullptr) << "the same id";
    // Two outlets belong to the old text "t b b", so the count tells the restored object from
    // "print".
    EXPECT_EQ(jbox_countoutlets(box(p, "b")), 2) << "the old object";
    EXPECT_TRUE(joined(p, "a", "b")) << "with its cord";
    redo(p);
    EXPECT_EQ(object_classname(jbox_get_object(box(p, "b"))), gensym("print"));
    EXPECT_TRUE(joined(p, "a", "b"));
}

// A box's Messages menu choice makes its control box and cable through the
// controller: one "insertobject" step, which undo takes away with its cord.
TEST_F(BoxCordEdits, AControlBoxAndItsCordAreOneNewObjectStep) {
    t_object *p = make(patcherWith({objectBox("target", "t b", 100, 200)}));
    ASSERT_NE(p, nullptr);
    t_object *view = editView(p);
    jbox_createcontrolbox(box(p, "target"), view, gensym("int"));
    // These two counts are fatal when wrong because the lines below read both ends of the first
    // cord.
    ASSERT_EQ(jpatcher_get_count(p), 2);
    ASSERT_EQ(cords(p), 1);
    // The new box is the cord's source and the target its destination, so the made box can be
    // found through the cord without knowing its id.
    t_object *made = jpatchline_get_box1(jpatcher_get_firstline(p));
    EXPECT_EQ(object_attr_getsym(made, gensym("tesselclass")), gensym("number"));
    EXPECT_EQ(jpatchline_get_box2(jpatcher_get_firstline(p)), box(p, "target"));
    t_atom_long n = 0;
    t_atom *selected = nullptr;
    object_attr_getvalueof(view, gensym("selectedboxes"), &n, &selected);
    // The selection is read only when it holds exactly one item; with any other count the
    // comparison is against null and fails.
    EXPECT_EQ(n == 1 ? objectOfAtom(selected) : nullptr, made) << "a box not opened for typing is selected";
    // The attribute getter allocated the array, as it was given a null pointer and a zero count,
    // and the caller has to free it.
    sysmem_freeptr(selected);
    auto steps = tessel::editing::undoSteps(controllerOf(p));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps.back().name, tessel::editing::transactionText("insertobject"));
    undo(p);
    EXPECT_EQ(jpatcher_get_count(p), 1);
    EXPECT_EQ(cords(p), 0);
    redo(p);
    EXPECT_EQ(jpatcher_get_count(p), 2);
    EXPECT_EQ(cords(p), 1) << "redone with its cord";
}

// The view a box is made in: in the presentation the box joins it within
// the same step; a locked view selects nothing.
TEST_F(BoxCordEdits, ANewBoxFollowsThePresentationAndTheLockOfItsView) {
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    t_object *view = editView(p);
    object_attr_setlong(view, gensym("presentation"), 1);
    std::vector<t_atom> atoms = atomsOf("16");
    atoms.push_back(boxDictionary("shown", "t b", 10));
    send(p, "newobjects", atoms);
    ASSERT_NE(box(p, "shown"), nullptr);
    EXPECT_EQ(object_attr_getlong(box(p, "shown"), gensym("presentation")), 1);
    // Joining the presentation must not add a step of its own, or the single undo below would
    // leave the box standing.
    EXPECT_EQ(tessel::editing::undoSteps(controllerOf(p)).size(), 1u);
    undo(p);
    EXPECT_EQ(box(p, "shown"), nullptr) << "undone with the creation";

    object_attr_setlong(view, gensym("presentation"), 0);
    object_attr_setlong(view, gensym("locked"), 1);
    // Empties the selection first, so that a count of 0 at the end speaks for the locked view and
    // not for what was selected before.
    object_attr_setvalueof(view, gensym("selectedboxes"), 0, nullptr);
    atoms = atomsOf("16");
    atoms.push_back(boxDictionary("locked", "t b", 60));
    send(p, "newobjects", atoms);
    ASSERT_NE(box(p, "locked"), nullptr);
    t_atom_long n = 0;
    t_atom *selected = nullptr;
    object_attr_getvalueof(view, gensym("selectedboxes"), &n, &selected);
    EXPECT_EQ(n, 0) << "nothing selected in a locked view";
    sysmem_freeptr(selected);
}
