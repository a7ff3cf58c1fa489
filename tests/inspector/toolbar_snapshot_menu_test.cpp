// The snapshot menu box over a snapshot object of the test's own: its
// entries, restoring a listed snapshot, adding one through "New..." inside
// the snapshot list's event context, and following the list's changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspector/toolbar/toolbar_snapshot_menu.h"
#include "support/patcher_json.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"

namespace {

using tessel::inspector::t_toolbarsnapshotmenu;
using tessel::inspector::ToolbarSnapshotMenuComponent;

// The t_object must stay the first member: newSnapshotsStandIn hands out &x->ob as the object, and
// AChangedListIsListedAgain casts that pointer back to reach count and current.
struct SnapshotsStandIn {
    t_object ob;
    long count, current;
};

std::vector<std::string> &snapshotCalls() {
    static std::vector<std::string> c;
    return c;
}

// Untyped methods answer in a pointer-sized value, so the number is widened through intptr_t
// first; a count of 0 therefore comes back as a null pointer.
void *numSnapshots(SnapshotsStandIn *x) { return reinterpret_cast<void *>(intptr_t(x->count)); }
void *currentSnapshot(SnapshotsStandIn *x) { return reinterpret_cast<void *>(intptr_t(x->current)); }
// The name depends on the index alone: with count 3 the menu reads take 0, take 1 and take 2.
void *snapshotName(SnapshotsStandIn *, t_atom_long i) { return gensym(("take " + std::to_string(i)).c_str()); }
// Uses the count as the number, which is one past the last listed index, so an empty list proposes
// take 0.
void *proposeName(SnapshotsStandIn *x, t_atom_long) {
    return gensym(("take " + std::to_string(x->count)).c_str());
}
void *updateSnapshots(SnapshotsStandIn *) {
    snapshotCalls().push_back("updatefilesnapshots");
    return nullptr;
}
// Serves both restore and addsnapshot, telling them apart by the selector. Symbol atoms are
// written by name and other atoms as integers, so restoring item 2 is logged as "restore 2".
void *recordSnapshotCall(SnapshotsStandIn *, t_symbol *s, long argc, t_atom *argv) {
    std::string t = s->s_name;
    for (long i = 0; i < argc; ++i)
        t += " " + (atom_gettype(argv + i) == ATOMTYPE_SYM ? std::string(atom_getsym(argv + i)->s_name)
                                                            : std::to_string(atom_getlong(argv + i)));
    // The bracketed part appears only while an event context is current. An entry with it proves
    // the call was made inside one, and an entry without it, such as "restore 2", proves the
    // opposite.
    if (t_eventcontext *ec = eventcontext_get())
        t += " [" + std::to_string(ec->kind) + "/" + std::to_string(ec->variant) + "]";
    snapshotCalls().push_back(t);
    return nullptr;
}

t_object *newSnapshotsStandIn(long count, long current) {
    // The class is made and registered on the first call only; later calls just allocate from it.
    static t_class *c = [] {
        t_class *k = class_new("snapmenutest_snapshots", nullptr, nullptr, int32_t(sizeof(SnapshotsStandIn)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(numSnapshots), "getnumsnapshots", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(currentSnapshot), "getcurrentsnapshot", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(snapshotName), "getsnapshotname", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(proposeName), "proposename", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(updateSnapshots), "updatefilesnapshots", ATOMTYPE_CANT, 0);
        // These two take the selector and an atom list, which recordSnapshotCall needs; the
        // methods above get their arguments as plain C values.
        class_addmethod(k, reinterpret_cast<method>(recordSnapshotCall), "restore", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(recordSnapshotCall), "addsnapshot", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<SnapshotsStandIn *>(object_alloc(c));
    x->count = count;
    x->current = current;
    return &x->ob;
}

class SnapshotMenu : public ::testing::Test {
protected:
    void SetUp() override {
        patcher_ = tessel::test::patcherOfJsonText(R"({"patcher": {"fileversion": 1, "boxes": [], "lines": []}})");
        ASSERT_NE(patcher_, nullptr);
        box_ = reinterpret_cast<t_toolbarsnapshotmenu *>(
            newobject_sprintf(patcher_, "@tesselclass toolbarsnapshotmenu @patching_rect 0 0 120 20"));
        ASSERT_NE(box_, nullptr);
        menu_ = std::make_unique<ToolbarSnapshotMenuComponent>(&box_->box.b_ob, nullptr);
        // The box only borrows the component, which menu_ owns, so TearDown has to clear this
        // pointer again.
        box_->component = menu_.get();
        snapshotCalls().clear();
    }
    void TearDown() override {
        // The box lets go of the snapshot object while both still exist; only then is the patcher
        // freed, and the snapshot object last.
        if (box_) object_attr_setobj(box_, gensym("snapshotobject"), nullptr);
        if (box_) box_->component = nullptr;
        if (patcher_) object_free(patcher_);
        if (snapshots_) object_free(snapshots_);
    }
    // The count and current index are filled in before the attribute is set, so whatever the box
    // asks on attaching gets the final values.
    void use(long count, long current) {
        snapshots_ = newSnapshotsStandIn(count, current);
        object_attr_setobj(box_, gensym("snapshotobject"), snapshots_);
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto &e : menu_->entries()) out.push_back(e.label.toStdString());
        return out;
    }
    t_object *patcher_ = nullptr, *snapshots_ = nullptr;
    t_toolbarsnapshotmenu *box_ = nullptr;
    std::unique_ptr<ToolbarSnapshotMenuComponent> menu_;
};

TEST_F(SnapshotMenu, WithoutSnapshotsOnlyNewIsOfferedAndItAddsOneAsAnUndoableEdit) {
    use(0, 0);
    EXPECT_EQ(labels(), std::vector<std::string>{"New..."});
    EXPECT_EQ(menu_->selected(), -1);
    object_method(box_, gensym("itemselected"), reinterpret_cast<void *>(intptr_t(-99)));
    ASSERT_FALSE(snapshotCalls().empty());
    // Only the last entry is compared, since updatefilesnapshots writes to the same log. "take 0"
    // is the name proposeName makes from count 0, and the bracket holds kind 2 and variant 772 of
    // the event context.
    EXPECT_EQ(snapshotCalls().back(), "addsnapshot 0 take 0 [2/772]");
}

TEST_F(SnapshotMenu, TheSnapshotsAreListedWithTheCurrentOneSelectedAndAChoiceRestoresIt) {
    use(3, 1);
    EXPECT_EQ(labels(), (std::vector<std::string>{"take 0", "take 1", "take 2", "New..."}));
    EXPECT_EQ(menu_->selected(), 1);
    object_method(box_, gensym("itemselected"), reinterpret_cast<void *>(intptr_t(2)));
    EXPECT_EQ(snapshotCalls().back(), "restore 2");
    // Emptied so that the restore above cannot hide whether the next choice sends anything.
    snapshotCalls().clear();
    object_method(box_, gensym("itemselected"), reinterpret_cast<void *>(intptr_t(10000)));
    EXPECT_TRUE(snapshotCalls().empty()) << "past the listed range nothing is sent";
}

TEST_F(SnapshotMenu, AChangedListIsListedAgain) {
    use(1, 0);
    box_->view = patcher_; // a view announced itself
    // Writing the fields tells nobody; the menu learns of the second snapshot through the
    // notification sent after both are set.
    reinterpret_cast<SnapshotsStandIn *>(snapshots_)->count = 2;
    reinterpret_cast<SnapshotsStandIn *>(snapshots_)->current = 1;
    object_notify(snapshots_, gensym("snapshotlistchanged"), nullptr);
    // The patcher merely stood in as a view, so the pointer is taken back before TearDown.
    box_->view = nullptr;
    EXPECT_EQ(labels(), (std::vector<std::string>{"take 0", "take 1", "New..."}));
    EXPECT_EQ(menu_->selected(), 1);
}

} // namespace
