// Whether a patcher has unsaved changes: never for a patcher that cannot be
// saved or came from a container; its own edits and those of subpatchers
// without a file of their own count.
#include <gtest/gtest.h>

#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// An object that holds an empty subpatcher of its own.
struct SubHolder {
    t_object ob;
    t_object *patcher;
};
t_class *subHolderClass = nullptr;

void *subHolderNew(t_symbol *, t_atom_long, t_atom *) {
    auto *h = static_cast<SubHolder *>(object_alloc(subHolderClass));
    if (!h) return nullptr;
    h->patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    return h;
}
void subHolderFree(SubHolder *h) {
    if (h->patcher) object_free(h->patcher);
}
void *subHolderSubpatcher(SubHolder *h, t_atom_long index, void *) { return index == 0 ? h->patcher : nullptr; }

class DirtyState : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        if (!subHolderClass) {
            subHolderClass = class_new("ptest_subholder", reinterpret_cast<method>(subHolderNew),
                                       reinterpret_cast<method>(subHolderFree), int32_t(sizeof(SubHolder)), nullptr,
                                       ATOMTYPE_GIMME, 0);
            class_addmethod(subHolderClass, reinterpret_cast<method>(subHolderSubpatcher), "subpatcher", ATOMTYPE_CANT,
                            0);
            class_register(gensym("box"), subHolderClass);
        }
    }
};

} // namespace

TEST_F(DirtyState, WhatCountsAsUnsavedChanges) {
    struct Case {
        const char *what;
        bool ownEdit, subEdit, cannotSave, fromContainer, subHasFile;
        char dirty;
    } cases[] = {
        {"untouched", false, false, false, false, false, 0},
        {"edited", true, false, false, false, false, 1},
        {"a subpatcher edited", false, true, false, false, false, 1},
        {"an abstraction below edited", false, true, false, false, true, 0},
        {"edited but cannot be saved", true, true, true, false, false, 0},
        {"edited but from a container", true, true, false, true, false, 0},
    };
    for (const Case &c : cases) {
        t_object *p = make(patcherJson({objectBoxJson("h", "ptest_subholder", 0, 0)}, {}));
        ASSERT_NE(p, nullptr) << c.what;
        t_object *box = jpatcher_getboxbyid(p, gensym("h"));
        ASSERT_NE(box, nullptr) << c.what;
        t_jpatcher *sub = tessel::patcher::asPatcher(reinterpret_cast<SubHolder *>(jbox_get_object(box))->patcher);
        ASSERT_NE(sub, nullptr) << c.what;
        t_jpatcher *x = tessel::patcher::asPatcher(p);
        x->dirty = c.ownEdit;
        sub->dirty = c.subEdit;
        sub->vol = c.subHasFile ? -5 : 0;
        x->cansave = c.cannotSave ? 0 : 1;
        t_object *collective = x->collective;
        if (c.fromContainer) x->collective = p; // any object marks it
        EXPECT_EQ(jpatcher_get_dirty(p), c.dirty) << c.what;
        EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), c.dirty) << c.what;
        x->collective = collective;
        sub->vol = 0;
    }
}

// The patcher's changes are its undo history's: the newest step against the
// one the last save saw. Undoing back to the saved state leaves nothing to
// save; a save makes the present state the saved one.
TEST_F(DirtyState, TheUndoHistoryDecidesWhetherThereIsAnythingToSave) {
    t_object *p = make(patcherJson({objectBoxJson("a", "t b", 0, 0)}, {}));
    ASSERT_NE(p, nullptr);
    t_object *controller = jpatcher_get_controller(p);
    auto hide = [&](int value) {
        t_atom av[5];
        atom_setsym(av, gensym("hidden"));
        atom_setlong(av + 1, -1);
        atom_setlong(av + 2, 1);
        atom_setlong(av + 3, value);
        atom_setsym(av + 4, gensym("a"));
        t_atom rv;
        object_method_typed(controller, gensym("setattr"), 5, av, &rv);
    };
    auto dirty = [&] { return object_attr_getlong(p, gensym("dirty")); };
    EXPECT_EQ(dirty(), 0);
    hide(1);
    EXPECT_EQ(dirty(), 1) << "an edit";
    object_method(controller, gensym("undo"));
    EXPECT_EQ(dirty(), 0) << "undone back to the saved state";
    object_method(controller, gensym("redo"));
    EXPECT_EQ(dirty(), 1);
    object_attr_setlong(p, gensym("dirty"), 0); // as a save does
    EXPECT_EQ(dirty(), 0);
    object_method(controller, gensym("undo"));
    EXPECT_EQ(dirty(), 1) << "undone past the save";
    object_method(controller, gensym("redo"));
    EXPECT_EQ(dirty(), 0) << "back at the saved state";
    object_method(p, gensym("dirty")); // a change outside the history
    EXPECT_EQ(dirty(), 1);
    object_method(p, gensym("clean"));
    EXPECT_EQ(dirty(), 0);
}
