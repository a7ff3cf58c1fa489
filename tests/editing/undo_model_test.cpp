// The undo model: stored messages that replay themselves, commands with a
// do and an undo list, and a patcher's undo manager with its two stacks and
// serial numbers, seen through the controller of a real patcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "editing_support.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// An object that logs the "note" messages sent to it.
struct Target {
    // It must stay the first member: the kernel handles a Target through a t_object pointer, and
    // the cast in newTarget relies on both having the same address.
    t_object ob;
};
// Shared by all targets, so it shows the order of messages across a whole replay. The fixture
// empties it after each test.
std::vector<std::string> notes;
// Only the first atom is recorded, and a message without atoms is recorded as an empty string, so
// that it still leaves a trace.
void *targetNote(Target *, t_symbol *, t_atom_long argc, t_atom *argv) {
    notes.push_back(argc > 0 ? std::to_string(atom_getlong(argv)) : "");
    return nullptr;
}
t_object *newTarget() {
    // The static runs the lambda once per process, so the class is registered a single time
    // however many targets are made. The caller frees the returned object.
    static t_class *c = [] {
        t_class *k = class_new("undotest_target", nullptr, nullptr, int32_t(sizeof(Target)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(targetNote), "note", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

// The atom is a local that ends with this function, so the invocation has to keep its own copy of
// it.
t_invocation *noteOf(t_object *target, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    return invocation_cast(invocation_new(target, gensym("note"), 1, &a));
}

// Notes match when they have the same value modulo 10, hashed the same way.
t_atom_long sameTens(t_invocation *a, t_invocation *b) { return atom_getlong(a->argv) % 10 == atom_getlong(b->argv) % 10; }
// Values that sameTens matches must share a key, or a hashed search would miss them: 11 and 21
// both give 2, while 2 gives 3. Adding 1 keeps the key of a non-negative value from being 0.
uint64_t tensKey(t_invocation *x) { return uint64_t(atom_getlong(x->argv) % 10) + 1; }

// Lists the values from the front of the list to its end, which is also the order of replay.
std::vector<t_atom_long> valuesOf(t_linklist *list) {
    std::vector<t_atom_long> out;
    for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
        out.push_back(atom_getlong(invocation_cast(linklist_getindex(list, i))->argv));
    return out;
}

class UndoModel : public EditingTest {
protected:
    void TearDown() override {
        notes.clear();
        EditingTest::TearDown();
    }
    // One step that hides the box (or shows it), named.
    void step(t_object *p, const char *name, t_atom_long hidden) {
        // The transaction groups the change under the given name, so one call makes one command
        // and raises the top serial by one. Begin and end must stay paired around the change.
        t_object *c = controllerOf(p);
        jpatchercontroller_begintransaction(c, name);
        t_atom target;
        atom_setsym(&target, gensym("a"));
        t_atom v;
        atom_setlong(&v, hidden);
        jpatchercontroller_setattrforobjects(c, 1, &target, gensym("hidden"), -1, 1, &v);
        jpatchercontroller_endtransaction(c);
    }
    t_undomanager *manager(t_object *p) { return jpatchercontroller_cast(controllerOf(p))->undomanager; }
};

} // namespace

TEST_F(UndoModel, AFreshHistoryHasNothingToUndoOrRedo) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 10, 10)}));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ask(p, "canundo"), 0);
    EXPECT_EQ(ask(p, "canredo"), 0);
    EXPECT_EQ(askText(p, "topundoname"), "");
    EXPECT_EQ(askText(p, "topredoname"), "");
    // Symbols are unique for their text, so comparing the pointers compares the names.
    EXPECT_EQ(object_method(controllerOf(p), gensym("topundocategory")), gensym(""));
    EXPECT_EQ(object_method(controllerOf(p), gensym("topredocategory")), gensym(""));
    EXPECT_EQ(ask(p, "topserialnumber"), 0);
    // The manager is called directly here, because its error code is what the test needs to see.
    EXPECT_EQ(undomanager_undo(manager(p)), KERNEL_ERR_GENERIC);
    EXPECT_EQ(undomanager_redo(manager(p)), KERNEL_ERR_GENERIC);
    EXPECT_EQ(ask(p, "canredo"), 0) << "an undo with nothing to undo moves nothing";
}

TEST_F(UndoModel, SerialsAndNamesFollowPushUndoRedoAndANewPush) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 10, 10)}));
    ASSERT_NE(p, nullptr);
    step(p, "P", 1);
    EXPECT_EQ(ask(p, "topserialnumber"), 1);
    step(p, "Q", 0);
    EXPECT_EQ(ask(p, "topserialnumber"), 2);
    EXPECT_EQ(askText(p, "topundoname"), "Q");
    // The newest command is at index 0. The pointer is kept only for the liveness check below; it
    // must not be followed once the new push has freed the command.
    auto *q = linklist_getindex(manager(p)->undostack, 0);
    undo(p);
    EXPECT_EQ(object_attr_getlong(box(p, "a"), gensym("hidden")), 1) << "Q's undo list ran";
    EXPECT_EQ(askText(p, "topundoname"), "P");
    EXPECT_EQ(askText(p, "topredoname"), "Q");
    EXPECT_EQ(ask(p, "topserialnumber"), 1) << "undo lowers the top serial, never the counter";
    // The box shows P's state with serial 1 at the top, but Q has already used 2, so this step
    // gets 3.
    step(p, "R", 0);
    EXPECT_EQ(ask(p, "topserialnumber"), 3) << "a serial no earlier command had";
    EXPECT_EQ(ask(p, "canredo"), 0);
    EXPECT_FALSE(tessel::object::isLiveObject(q)) << "the new push freed the undone command";

    // From R over P, the two undos leave P over R on the redo stack. The redo then brings back P,
    // the older of the two, and R stays to be redone.
    undo(p);
    undo(p);
    redo(p);
    EXPECT_EQ(askText(p, "topundoname"), "P");
    EXPECT_EQ(askText(p, "topredoname"), "R");
    EXPECT_EQ(linklist_getsize(manager(p)->undostack), 1);
    EXPECT_EQ(linklist_getsize(manager(p)->redostack), 1);
    EXPECT_EQ(object_attr_getlong(box(p, "a"), gensym("hidden")), 1) << "P's do list ran again";
}

TEST_F(UndoModel, ARecordOfTheSameChangeKeepsTheFirstUndoAndTheLastDoInPlace) {
    t_object *target = newTarget();
    struct Case {
        const char *what;
        t_atom_long flags;
        // With a null hash the match is looked for by the compare function alone, and the result
        // must be the same as with keys.
        t_invocation_hash hash;
        // The last digit decides a match, so 11, 21 and 1 are the same change and 2 is another.
        // With flags 0 a matching record is dropped: neither does it replace the first nor is it
        // added.
        std::vector<t_atom_long> undo, dos;
    } cases[] = {
        // Undo lists grow at the front: 2 (a change of its own), then 11's
        // first record; do lists at the end, 1's place taking 21.
        {"bit 0, hashed", UNDOABLE_REPLACE_IN_DO, tensKey, {2, 11}, {21, 2}},
        {"bit 0, searched", UNDOABLE_REPLACE_IN_DO, nullptr, {2, 11}, {21, 2}},
        {"bit 1 replaces in both", UNDOABLE_REPLACE_ANY, tensKey, {2, 21}, {21, 2}},
        {"no bit never replaces", 0, tensKey, {2, 11}, {1, 2}},
    };
    for (const Case &k : cases) {
        t_undoable_command *x = undoable_command_new(k.what);
        ASSERT_NE(x, nullptr);
        // The command takes over each invocation it is given; the test frees only the command and
        // the target.
        undoable_command_add(x, x->undolist, k.flags, noteOf(target, 11), sameTens, k.hash);
        undoable_command_add(x, x->undolist, k.flags, noteOf(target, 21), sameTens, k.hash);
        // For the undo list, 21 meets 11 first and is either dropped or put in its place. Then 2
        // matches nothing and goes to the front, giving {2, 11} or {2, 21}.
        undoable_command_add(x, x->undolist, k.flags, noteOf(target, 2), sameTens, k.hash);
        undoable_command_add(x, x->dolist, k.flags, noteOf(target, 1), sameTens, k.hash);
        undoable_command_add(x, x->dolist, k.flags, noteOf(target, 2), sameTens, k.hash);
        // The do list holds {1, 2} by now. A replacing 21 takes the place of 1 and is not moved to
        // the end, giving {21, 2}.
        undoable_command_add(x, x->dolist, k.flags, noteOf(target, 21), sameTens, k.hash);
        EXPECT_EQ(valuesOf(x->undolist), k.undo) << k.what;
        EXPECT_EQ(valuesOf(x->dolist), k.dos) << k.what;
        object_free(x);
    }
    // The target goes last, since the invocations in the commands point to it.
    object_free(target);
}

TEST_F(UndoModel, AnUndoListReversesItsChangesLastFirst) {
    t_object *target = newTarget();
    t_undoable_command *x = undoable_command_new("three");
    for (t_atom_long change : {1, 2, 3}) {
        // Without a compare function nothing is merged. Each undo record goes in at the front, so
        // the list grows as -1, then -2 -1, then -3 -2 -1.
        undoable_command_add(x, x->undolist, 0, noteOf(target, -change), nullptr, nullptr);
        undoable_command_add(x, x->dolist, 0, noteOf(target, change), nullptr, nullptr);
    }
    undoable_command_invokeundo(x);
    undoable_command_invokedo(x);
    EXPECT_EQ(notes, (std::vector<std::string>{"-3", "-2", "-1", "1", "2", "3"}));
    object_free(x);
    object_free(target);
}

TEST_F(UndoModel, AnInvocationOwnsTheObjectsItsAtomsNameAndClonesThemDeeply) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 10, 10)}));
    ASSERT_NE(p, nullptr);
    t_atom ref;
    // The test does not free this reference itself: it passes to the invocation made on the next
    // line.
    atom_setobj(&ref, jpatcher_makeref(p, box(p, "a")));
    t_invocation *x = invocation_cast(invocation_new(controllerOf(p), gensym("removeobjects"), 1, &ref));
    ASSERT_NE(x, nullptr);
    // The clone is made while the original still exists and must go on working after it has been
    // freed.
    auto *copy = static_cast<t_invocation *>(object_method(x, gensym("object_clone")));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->argv[0].a_w.w_obj, ref.a_w.w_obj) << "the clone has a reference of its own";
    object_free(x);
    // The atom still holds the old address, which is only looked up here and never followed.
    EXPECT_FALSE(tessel::object::isLiveObject(ref.a_w.w_obj)) << "freeing the invocation frees its reference";
    object_method(copy, gensym("invoke"));
    EXPECT_EQ(box(p, "a"), nullptr) << "the clone still names the box and replays";
    object_free(copy);
    // Null is accepted as a target, and so is a count of 0 with no atoms.
    t_invocation *nothing = invocation_cast(invocation_new(nullptr, gensym("removeobjects"), 0, nullptr));
    object_method(nothing, gensym("invoke")); // no target: nothing happens
    object_free(nothing);
}
