// The list holder "draglist" serving a box of the test's own in a patcher
// window: each view gets a list of the owner's rows as the owner's
// contained component, "size" changes the rows' height only when it
// differs, and "refresh" lists the owner's rows again.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/gui_support.h"
#include "inspector/toolbar/draglist.h"
#include "support/patcher_json.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/jpatcher.h"
#include "uikit/playlist_component.h"

namespace {

// Registers a small box class that does little but own a draglist, and checks the list which that
// draglist makes for it. The draglist receives the owner as its creation argument, and the owner
// passes "newpatcherview" and "freepatcherview" on to it, so showing the patcher is what brings
// the list into being. The number of rows comes from the owner's items field through its
// "getnumitems" method, and a change to it is followed by "refresh". The t_jbox has to stay the
// first member, since the owner is used as a box and as an object through the same pointer.
struct ListOwner {
    t_jbox box;
    t_object *draglist;
    long items;
};

t_class *ownerClass = nullptr;

void *listOwnerNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<ListOwner *>(object_alloc(ownerClass));
    if (!x) return nullptr;
    x->items = 3;
    if (jbox_new(&x->box, JBOX_NOBORDER, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // Attributes given at creation, such as the patching_rect in the test, arrive in this
    // dictionary and are applied before the box is made ready.
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
    // Made before jbox_ready, so the draglist is there by the time a view is announced to the box.
    x->draglist = static_cast<t_object *>(object_new(gensym("nobox"), gensym("draglist"), x, nullptr));
    jbox_ready(&x->box);
    return x;
}
void listOwnerFree(ListOwner *x) {
    // The draglist goes first, while the box it serves is still whole.
    if (x->draglist) object_free(x->draglist);
    jbox_free(&x->box);
}
void *listOwnerNewView(ListOwner *x, t_object *view) { return object_method(x->draglist, gensym("newpatcherview"), view); }
void *listOwnerFreeView(ListOwner *x, t_object *view) {
    return object_method(x->draglist, gensym("freepatcherview"), view);
}
// An untyped method returns a pointer, so the count travels inside one; going through intptr_t
// keeps its value.
void *listOwnerCount(ListOwner *x) { return reinterpret_cast<void *>(intptr_t(x->items)); }

void registerOwner() {
    // A class is registered once per process, so later calls return here.
    if (ownerClass) return;
    t_class *c = class_new("dltest_owner", reinterpret_cast<method>(listOwnerNew), reinterpret_cast<method>(listOwnerFree),
                           int32_t(sizeof(ListOwner)), nullptr, ATOMTYPE_GIMME, 0);
    // The box class is set up first and the owner's own view methods are added after it.
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<method>(listOwnerNewView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(listOwnerFreeView), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(listOwnerCount), "getnumitems", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    ownerClass = c;
}

TEST(DragList, EachViewShowsTheOwnersRowsAndSizeAndRefreshReachTheLastOne) {
    TESSEL_REQUIRE_DISPLAY();
    registerOwner();
    t_object *p = tessel::test::patcherOfJsonText(
        R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 300.0, 240.0], "boxes": [], "lines": []}})");
    ASSERT_NE(p, nullptr);
    auto *owner = reinterpret_cast<ListOwner *>(
        newobject_sprintf(p, "@tesselclass dltest_owner @patching_rect 10 10 200 150"));
    ASSERT_NE(owner, nullptr);
    // Opening the window creates the view, and the message loop run after it gives the list time
    // to appear.
    object_method(p, gensym("vis"));
    tessel::test::runFor(60);
    auto *x = reinterpret_cast<tessel::inspector::t_draglist *>(owner->draglist);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->list, nullptr) << "the view made its list";
    EXPECT_EQ(x->list->getOwner(), &owner->box.b_ob);
    EXPECT_EQ(x->list->getRootItem()->getNumSubItems(), 3);
    EXPECT_EQ(x->list->rowHeight(), 30.0);

    t_atom a;
    // 30 is the height already in force, so this call must change nothing; the 18 that follows
    // differs and must take effect.
    atom_setfloat(&a, 30.0);
    object_method_typed(x, gensym("size"), 1, &a, nullptr);
    EXPECT_EQ(x->list->rowHeight(), 30.0);
    atom_setfloat(&a, 18.0);
    object_method_typed(x, gensym("size"), 1, &a, nullptr);
    EXPECT_EQ(x->list->rowHeight(), 18.0);

    // The field is changed directly, without telling the draglist; "refresh" makes it ask for the
    // count again, and the list goes from 3 rows to 5.
    owner->items = 5;
    object_method(x, gensym("refresh"));
    EXPECT_EQ(x->list->getRootItem()->getNumSubItems(), 5);
    object_free(p);
    // Lets whatever the closing window left to the message loop finish within this test.
    tessel::test::runFor(20);
}

} // namespace
