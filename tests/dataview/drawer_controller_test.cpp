// The sidebar drawer controller of a patcher view: its six tabs or the ones
// the patcher's associated object names, the associated object taking tab
// clicks for itself after the name is set, names that are no tab, the
// Lessons tab with flag 0, the sidebar width shared by every window that
// imposes none (and its preference), and the controller's end with its
// view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataview/sidebar/drawer_controller.h"
#include "object/liveness.h"
#include "support/patcher_json.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

using namespace tessel::dataview;

// An associated object of a patcher: takes every tab click while `take` is
// set and may name tabs of its own.
struct Assoc {
    // The object header has to stay the first member, because the object functions are given a
    // pointer to the whole struct and find the header at its start.
    t_object ob;
    t_atom_long take;
    t_atom_long clicks;
    // The number of tabs in use and their storage are read directly by the "drawertabs" attribute
    // through their offsets, so a test only fills the fields. At most four names fit.
    t_atom_long ntabs;
    t_atom tabs[4];
};
t_class *assocClass = nullptr;
// Counts the click and reports take as the answer: nonzero tells the controller that the click has
// been dealt with. The result goes through the handled pointer, not through the return value.
void *assocTabClicked(Assoc *x, t_object *, t_symbol *, t_atom_long *handled) {
    ++x->clicks;
    if (handled) *handled = x->take;
    return nullptr;
}
Assoc *newAssoc() {
    // The class is registered once in the process and kept in assocClass; later tests only
    // allocate another object of it.
    if (!assocClass) {
        assocClass = class_new("drawertest_assoc", nullptr, nullptr, int32_t(sizeof(Assoc)), nullptr, 0);
        class_addmethod(assocClass, reinterpret_cast<method>(assocTabClicked), "drawertabclicked", ATOMTYPE_CANT, 0);
        // The 4 is the capacity of tabs, and the two offsets give the place of the count and of
        // the first atom. They must follow the struct if it changes.
        class_addattr(assocClass, attr_offset_array_new("drawertabs", gensym("atom"), 4, 0, nullptr, nullptr,
                                                        int32_t(offsetof(Assoc, ntabs)), int32_t(offsetof(Assoc, tabs))));
        class_register(gensym("nobox"), assocClass);
    }
    return static_cast<Assoc *>(object_alloc(assocClass));
}

// Reads the names as the attribute gives them. The atoms are allocated by the call and freed here,
// after their names have been copied into strings. An error leaves the list empty.
std::vector<std::string> tabsOf(t_object *controller) {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    std::vector<std::string> out;
    if (object_attr_getvalueof(controller, gensym("tabs"), &n, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < n; ++i) out.emplace_back(atom_getsym(av + i)->s_name);
    sysmem_freeptr(av);
    return out;
}

// An empty patcher, a view of it and a controller for that view, made in this order because each
// needs the one before.
class DrawerController : public ::testing::Test {
protected:
    void SetUp() override {
        drawercontroller_initclass();
        patcher_ = tessel::test::patcherOfJsonText(R"({"patcher": {"rect": [0, 0, 300, 200], "boxes": [], "lines": []}})");
        ASSERT_NE(patcher_, nullptr);
        t_atom args[2];
        atom_setobj(args, patcher_);
        atom_setsym(args + 1, gensym(""));
        view_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, args));
        ASSERT_NE(view_, nullptr);
        controller_ = drawercontroller_new(view_);
        ASSERT_NE(controller_, nullptr);
    }
    // The associated object is detached before it is freed, so the patcher never holds a pointer
    // to a freed object. View and controller are not freed here, since they end with the patcher.
    void TearDown() override {
        if (assoc_) {
            object_method(patcher_, gensym("setassoc"), nullptr);
            object_free(assoc_);
        }
        if (patcher_) object_free(patcher_);
    }
    t_symbol *active() { return object_attr_getsym(controller_, gensym("activeviewname")); }
    t_object *patcher_ = nullptr, *view_ = nullptr, *controller_ = nullptr;
    Assoc *assoc_ = nullptr;
};

TEST_F(DrawerController, HasSixTabsUnlessThePatchersAssociatedObjectNamesItsOwn) {
    EXPECT_EQ(tabsOf(controller_),
              (std::vector<std::string>{"Explorer", "Inspector", "Reference", "Tessel", "Lessons", "Snapshots"}));
    assoc_ = newAssoc();
    atom_setsym(assoc_->tabs, gensym("Mine"));
    atom_setsym(assoc_->tabs + 1, gensym("Yours"));
    // Only two of the four slots are filled, and the attribute returns as many names as this count
    // says. The two names then replace the six built-in ones; they are not added to them.
    assoc_->ntabs = 2;
    object_method(patcher_, gensym("setassoc"), assoc_);
    EXPECT_EQ(tabsOf(controller_), (std::vector<std::string>{"Mine", "Yours"})) << "unchanged, whatever its names";
}

TEST_F(DrawerController, AnAssociatedObjectTakesTabClicksAfterTheNameIsSet) {
    assoc_ = newAssoc();
    // With take at 1 the owner claims the click. The controller has already stored the name
    // "Snapshots" but shows no view of its own, so the two attributes differ on purpose.
    assoc_->take = 1;
    object_method(patcher_, gensym("setassoc"), assoc_);
    drawercontroller_tabclicked(controller_, gensym("Snapshots"));
    EXPECT_EQ(assoc_->clicks, 1);
    EXPECT_EQ(active(), gensym("Snapshots")) << "the name is set before the owner is asked";
    EXPECT_EQ(object_attr_getobj(controller_, gensym("activeview")), nullptr) << "nothing shown by the controller";

    assoc_->take = 0;
    // A known name is put in place first, so that the change to "Nothing" can be seen. This time
    // the owner is asked and declines, which makes clicks 2, yet the name stays set.
    object_attr_setsym(controller_, gensym("activeviewname"), gensym("Reference"));
    drawercontroller_tabclicked(controller_, gensym("Nothing"));
    EXPECT_EQ(assoc_->clicks, 2);
    EXPECT_EQ(active(), gensym("Nothing")) << "named by the owner's turn, and no tab's handling follows";
}

// The counterpart of the test before: with no associated object an unknown name leaves the active
// name as it was, while with one it is stored.
TEST_F(DrawerController, LessonsWithFlagZeroAndUnknownNamesChangeNothing) {
    object_attr_setsym(controller_, gensym("activeviewname"), gensym("Tessel"));
    drawercontroller_showlessons(controller_, 0);
    EXPECT_EQ(active(), gensym("Tessel"));
    drawercontroller_tabclicked(controller_, gensym("Nothing"));
    EXPECT_EQ(active(), gensym("Tessel")) << "without an owner a name that is no tab does nothing";
    drawercontroller_showlessons(controller_, 1);
    EXPECT_EQ(active(), gensym("Lessons"));
}

TEST_F(DrawerController, ASidebarWidthChosenInOneWindowIsEveryWindowsDefault) {
    // The default is shared by the whole process, so the old value is kept and put back at the
    // end; otherwise 321 would carry over into later tests.
    const t_atom_long before = drawercontroller_defaultwidth();
    object_attr_setlong(controller_, gensym("drawerwidth"), 321);
    EXPECT_EQ(drawercontroller_defaultwidth(), 321);
    // This controller is made after the change and is never given a width, so the 321 it reports
    // can only come from the shared default.
    t_object *other = drawercontroller_new(view_);
    EXPECT_EQ(object_attr_getlong(other, gensym("drawerwidth")), 321);
    // The application object that carries the preference is found through the symbol's s_thing.
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(object_attr_getlong(app, gensym("drawerwidth")), 321) << "the preference reads the default";
    // This restores the width and also tests the other direction: a value written to the
    // preference reaches a controller that already exists, even the one whose own width was set
    // above.
    object_attr_setlong(app, gensym("drawerwidth"), before);
    EXPECT_EQ(object_attr_getlong(controller_, gensym("drawerwidth")), before);
}

TEST_F(DrawerController, EndsWithItsView) {
    object_free(patcher_); // and with it its view
    patcher_ = nullptr;
    // The controller's pointer is only looked up here and not used as an object, since it is
    // expected to be gone.
    EXPECT_FALSE(tessel::object::isLiveObject(controller_));
}

} // namespace
