// The editing controller's transactions, as the canvas, the menus and the
// other layers drive them: nesting, what a finished, an empty and a
// cancelled transaction leave behind, the notices the views hear, the
// names a transaction takes, and the answers to refused arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "editing_support.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// Each test builds a small patcher, takes its controller and drives it two ways: through the
// jpatchercontroller functions, and through messages sent to the patcher. Results are then read
// from three places that must agree: the attributes on the boxes, the undo and redo stacks, and
// the notices counted once watch has been called. Flipping a box's hidden attribute serves as the
// usual small undoable edit. Edits made while a transaction is open join it, and an edit made with
// none open becomes a step of its own.
class Controller : public EditingTest {
protected:
    t_object *twoBoxes() { return make(patcherWith({objectBox("a", "t b", 10, 10), objectBox("b", "t b", 10, 80)})); }
    // Reads the attribute from the box itself rather than through the controller, so a check sees
    // the real state and not what the stacks claim.
    t_atom_long hidden(t_object *p, const char *id) { return object_attr_getlong(box(p, id), gensym("hidden")); }
    void setHidden(t_object *p, const char *id, int value) {
        // The atoms are the attribute name, -1, the number of values, the values and then the
        // target's id: "hidden -1 1 1 a" gives box a the single value 1.
        send(p, "setattr", atomsOf(std::string("hidden -1 1 ") + std::to_string(value) + " " + id));
    }
    int depth(t_object *p) { return tessel::editing::transactionDepth(controllerOf(p)); }
};

} // namespace

TEST_F(Controller, NestedBeginsMakeOneCommandAndOneNoticeOfEachKind) {
    t_object *p = twoBoxes();
    ASSERT_NE(p, nullptr);
    // Must come before the first begin, or the outer begin's notice would not be counted.
    watch(p);
    t_object *c = controllerOf(p);
    EXPECT_EQ(jpatchercontroller_begintransaction(c, "P"), KERNEL_ERR_NONE);
    EXPECT_EQ(jpatchercontroller_begintransaction(c, "Q"), KERNEL_ERR_NONE);
    setHidden(p, "a", 1);
    setHidden(p, "b", 1);
    EXPECT_EQ(jpatchercontroller_endtransaction(c), KERNEL_ERR_NONE);
    EXPECT_EQ(ask(p, "canundo"), 0) << "the inner end pushes nothing";
    EXPECT_EQ(jpatchercontroller_endtransaction(c), KERNEL_ERR_NONE);
    EXPECT_EQ(askText(p, "topundoname"), "P");
    EXPECT_EQ(tessel::editing::undoSteps(c).size(), 1u);
    EXPECT_EQ(heardCount("begintransaction"), 1);
    EXPECT_EQ(heardCount("endtransaction"), 1);
    EXPECT_GE(heardCount("dirty"), 1) << "the pushed step marks the patcher dirty";
    undo(p);
    EXPECT_EQ(hidden(p, "a"), 0) << "one undo reverses both changes";
    EXPECT_EQ(hidden(p, "b"), 0);
}

TEST_F(Controller, AnEmptyTransactionPushesNothingAndKeepsTheRedoStack) {
    t_object *p = twoBoxes();
    ASSERT_NE(p, nullptr);
    setHidden(p, "a", 1);
    // Moves the only step to the redo stack, which is why canundo is expected to be 0 further down
    // even though an edit was made.
    undo(p);
    ASSERT_EQ(ask(p, "canredo"), 1);
    watch(p);
    t_object *c = controllerOf(p);
    jpatchercontroller_begintransaction(c, "nothing");
    jpatchercontroller_endtransaction(c);
    EXPECT_EQ(ask(p, "canredo"), 1);
    EXPECT_EQ(ask(p, "canundo"), 0);
    EXPECT_EQ(heardCount("begintransaction"), 1);
    // The begin notice has already gone out by the time the transaction proves empty, so a
    // listener cannot count on an end notice for every begin.
    EXPECT_EQ(heardCount("endtransaction"), 0);
    EXPECT_EQ(heardCount("dirty"), 0);
    EXPECT_EQ(jpatchercontroller_endtransaction(c), KERNEL_ERR_GENERIC) << "nothing open";
    EXPECT_EQ(jpatchercontroller_canceltransaction(c, 1), KERNEL_ERR_GENERIC);
    EXPECT_EQ(jpatchercontroller_renametransaction_tr(c, "typing"), KERNEL_ERR_GENERIC);
}

TEST_F(Controller, ACancelAtDepthTwoLeavesTheOuterTransactionGoing) {
    t_object *p = twoBoxes();
    ASSERT_NE(p, nullptr);
    t_object *c = controllerOf(p);
    jpatchercontroller_begintransaction(c, "outer");
    jpatchercontroller_begintransaction(c, "inner");
    setHidden(p, "a", 1);
    // The restore flag is 1 here too, yet with two transactions open the call only lowers the
    // depth from 2 to 1.
    EXPECT_EQ(jpatchercontroller_canceltransaction(c, 1), KERNEL_ERR_NONE);
    EXPECT_EQ(depth(p), 1);
    EXPECT_EQ(hidden(p, "a"), 1) << "nothing is rolled back at depth 2";
    // An edit after the cancel shows that the outer transaction is still recording; the single
    // undo below must reverse it together with the one made before the cancel.
    setHidden(p, "b", 1);
    jpatchercontroller_endtransaction(c);
    EXPECT_EQ(askText(p, "topundoname"), "outer");
    undo(p);
    EXPECT_EQ(hidden(p, "a"), 0) << "the outer end pushed the whole command";
    EXPECT_EQ(hidden(p, "b"), 0);
}

// A cancelled transaction's rollback replays edits that open transactions
// of their own ("hide" always does): they must not find the cancelled one
// open and push it, emptying the redo stack.
TEST_F(Controller, ACancelWithRestoreRollsBackAndLeavesBothStacksAsTheyWere) {
    t_object *p = twoBoxes();
    ASSERT_NE(p, nullptr);
    setHidden(p, "b", 1);
    // Two steps on b, 0 to 1 and 1 to 0. The undo that follows leaves b at 1 with one step on each
    // stack, so a cancel that disturbed either would show.
    setHidden(p, "b", 0);
    undo(p);
    ASSERT_EQ(ask(p, "canredo"), 1);
    ASSERT_EQ(ask(p, "canundo"), 1);
    t_object *c = controllerOf(p);
    const std::string undoName = askText(p, "topundoname"), redoName = askText(p, "topredoname");
    jpatchercontroller_begintransaction(c, "dragged");
    send(p, "hide", atomsOf("a"));
    ASSERT_EQ(hidden(p, "a"), 1);
    EXPECT_EQ(jpatchercontroller_canceltransaction(c, 1), KERNEL_ERR_NONE);
    EXPECT_EQ(hidden(p, "a"), 0) << "the undo list ran";
    EXPECT_EQ(depth(p), 0);
    EXPECT_EQ(tessel::editing::undoSteps(c).size(), 1u);
    EXPECT_EQ(askText(p, "topundoname"), undoName);
    EXPECT_EQ(askText(p, "topredoname"), redoName);
    redo(p);
    EXPECT_EQ(hidden(p, "b"), 0) << "the redo stack still holds its command";
}

TEST_F(Controller, TwoSetattrOfOneAttributeInOneTransactionUndoAndRedoAsOne) {
    t_object *p = twoBoxes();
    ASSERT_NE(p, nullptr);
    t_object *c = controllerOf(p);
    jpatchercontroller_begintransaction(c, "twice");
    send(p, "setattr", atomsOf("patching_rect -1 4 10 10 60 22 a"));
    send(p, "setattr", atomsOf("patching_rect -1 4 30 40 60 22 a"));
    send(p, "setattr", atomsOf("patching_rect -1 4 50 70 60 22 a"));
    jpatchercontroller_endtransaction(c);
    const auto steps = tessel::editing::undoSteps(c);
    ASSERT_EQ(steps.size(), 1u);
    // The three writes collapse into one change: redo must give the last value (50, 70), while
    // undo must go back to the value held before the first write.
    EXPECT_EQ(steps[0].changes, 1) << "one do record, the last value";
    undo(p);
    EXPECT_EQ(object_attr_getfloat(box(p, "a"), gensym("patching_rect")), 10);
    redo(p);
    // The zero count and null pointer let the getter supply the array, which the test then owns
    // and has to free below.
    t_atom_long n = 0;
    t_atom *r = nullptr;
    ASSERT_EQ(object_attr_getvalueof(box(p, "a"), gensym("patching_rect"), &n, &r), KERNEL_ERR_NONE);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(atom_getfloat(r), 50);
    EXPECT_EQ(atom_getfloat(r + 1), 70);
    sysmem_freeptr(r);
}

TEST_F(Controller, RefusedArgumentsAnswerMinusOneAndChangeNothing) {
    t_object *p = twoBoxes();
    ASSERT_NE(p, nullptr);
    // Each row is a message whose arguments cannot be used. In "hidden -1 2 1 a" the count of 2
    // takes both "1" and "a" as values, so no box is left to change.
    struct Case {
        const char *selector, *atoms;
    } cases[] = {
        {"setattr", "hidden -1 1"},          // three atoms
        {"setattr", "hidden -1 2 1 a"},      // the count leaves no target
        {"setattr", "hidden -1 -1 a"},       // a negative count
        {"setpatcherattr", "title"},         // no count
        {"setglobalattr", "nothing_bound title 1 x"},
        {"setglobalattr", "tessel title -1"},
        {"setparameterattr", "gain"},
        {"newobjects", ""},
        {"removeobjects", ""},
        {"removeobjects", "0"},              // a refresh flag, no boxes
        {"setboxrect", "patching_rect 1 a 0 0 10"},
        {"moveboxes", "patching_rect 10"},
        {"completeconnection", "a b 0"},     // not a cord, not an object
        {"setzorder", "a b c"},              // an odd count
        {"sizeboxes", "patching_rect 10 10 a"},
        {"entertext", "a"},
        {"replace", "a b"},                  // no dictionary
        {"adddependency", "x"},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(call(p, k.selector, atomsOf(k.atoms)), KERNEL_ERR_GENERIC) << k.selector << " " << k.atoms;
        // Checked after every row, because a refusal that left its transaction open would draw the
        // following rows into it.
        EXPECT_EQ(depth(p), 0) << k.selector;
    }
    EXPECT_EQ(ask(p, "canundo"), 0);
    EXPECT_EQ(hidden(p, "a"), 0);
    EXPECT_NE(box(p, "a"), nullptr);
}

TEST_F(Controller, TransactionsAreNamedByKeyCommandAndMenu) {
    t_object *p = twoBoxes();
    ASSERT_NE(p, nullptr);
    t_object *c = controllerOf(p);
    // Runs one way of beginning, makes a change, ends, and returns the name the step got. The
    // value is toggled so that each call really changes something; an empty transaction would push
    // nothing and the name read would be an earlier step's.
    auto named = [&](auto begin) {
        begin();
        setHidden(p, "a", hidden(p, "a") ? 0 : 1);
        jpatchercontroller_endtransaction(c);
        return askText(p, "topundoname");
    };
    // A key with no translation serves as the name itself, whereas an unknown command gives an
    // empty name.
    EXPECT_EQ(named([&] { jpatchercontroller_begintransaction_tr(c, "no_such_key_anywhere"); }), "no_such_key_anywhere");
    EXPECT_EQ(named([&] { jpatchercontroller_begintransaction_command(c, gensym("no_such_command")); }), "");
    t_jcommand *undoCommand = jcommand_lookup(gensym("undo"));
    t_jmenu *edit = jmenu_lookup(gensym("editmenu"));
    // The label checks run only when both the command and the menu are registered; otherwise they
    // are skipped without failing.
    if (undoCommand && edit) {
        EXPECT_EQ(named([&] { jpatchercontroller_begintransaction_command(c, gensym("undo")); }),
                  undoCommand->label->s_name);
        EXPECT_EQ(named([&] { jpatchercontroller_begintransaction_menucommand(c, gensym("editmenu"), gensym("undo")); }),
                  std::string(edit->label->s_name) + " " + undoCommand->label->s_name);
        EXPECT_EQ(named([&] {
                      jpatchercontroller_begintransaction_menucommand(c, gensym("editmenu"), gensym("no_such_command"));
                  }),
                  edit->label->s_name)
            << "the menu's label alone, without a trailing blank";
    }
    // The rename happens while the transaction is still open, since it is refused when none is.
    // The later name replaces the first.
    EXPECT_EQ(named([&] {
                  jpatchercontroller_begintransaction(c, "first");
                  jpatchercontroller_renametransaction_tr(c, "renamed_key");
              }),
              "renamed_key");
    // The answer is the previous setting, not the new one: setting 1 returns 0, then setting 0
    // returns 1 and leaves the controller as it began.
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(c, gensym("disableoffset"), t_atom_long(1))), 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(c, gensym("disableoffset"), t_atom_long(0))), 1);
}

TEST_F(Controller, UndoWithNothingToUndoStillMarksThePatcherDirty) {
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    watch(p);
    undo(p);
    redo(p);
    // One notice from the undo and one from the redo, though both stacks are empty. The notice and
    // the patcher's dirty attribute are separate: the attribute stays 0.
    EXPECT_EQ(heardCount("dirty"), 2);
    EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 0) << "nothing changed";
}

TEST_F(Controller, AGlobalAttributeChangesWithoutAStepAndKeepsTheRedoStack) {
    t_object *p = twoBoxes();
    ASSERT_NE(p, nullptr);
    setHidden(p, "a", 1);
    undo(p);
    // The object bound to this symbol is not part of the patcher, so its value would outlast the
    // test; it is kept here to be put back at the end.
    const t_atom_long before = object_attr_getlong(gensym("tessel")->s_thing, gensym("wiggletime"));
    send(p, "setglobalattr", atomsOf("tessel wiggletime 1 " + std::to_string(before + 1)));
    EXPECT_EQ(object_attr_getlong(gensym("tessel")->s_thing, gensym("wiggletime")), before + 1);
    EXPECT_EQ(ask(p, "canundo"), 0);
    EXPECT_EQ(ask(p, "canredo"), 1);
    // Set directly on the object. The checks above are EXPECTs, which do not leave the test on
    // failure, so this line is still reached when one of them fails.
    object_attr_setlong(gensym("tessel")->s_thing, gensym("wiggletime"), before);
}
