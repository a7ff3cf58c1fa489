/*
 * Checks when menu items are enabled or greyed and when enumerated items are listed again, by
 * sending messages to the application object. A recorder plays the active window and another the
 * named receiver; both answer from one shared value, which a test sets before it asks for an
 * update. Enumerations go to a small filler object that counts its calls, so a test can tell a
 * real refill from a menu that was left alone. The fixture puts the previous active window back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/tessel_object.h"
#include "menu_support.h"
#include "patcherview/window_list.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysmenu.h"
#include "app/tessel_support.h"

using namespace tessel::test;

namespace {

using tessel::test::tesselOb;
void updatemenu(t_sysmenu *native) { object_method(tesselOb(), gensym("updatemenu"), native); }

// An enumeration target that counts its fills and lists one clipping.
struct Filler {
    t_object ob;
};
// Shared by the tests, so each one that checks the count sets it to 0 first.
int fills = 0;
void *fill(Filler *, t_jmenu *menu, t_jcommand *c) {
    ++fills;
    // Clearing before adding keeps repeated fills at one item instead of piling up copies.
    jmenu_clearenums(menu, c);
    jmenu_addenum(menu, c, "clip");
    return nullptr;
}
// The binding outlasts the test, since the object is never freed. A test that needs the name
// unbound must clear it.
void fillerBoundTo(const char *name) {
    static t_class *k = [] {
        t_class *c = class_new("menu_test_filler", nullptr, nullptr, int32_t(sizeof(Filler)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(fill), "mu_fill", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    static t_object *x = static_cast<t_object *>(object_alloc(k));
    gensym(name)->s_thing = x;
}

// The active window of `tessel` is a recording receiver for each test.
class MenuUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        window = menuRecorder("mu_window");
        menuRecorder("mu_recv");
        previousActive = tessel::app::tesselObject()->activewindow;
        tessel::app::tesselObject()->activewindow = window;
        // The answer belongs to the whole process, so a value from another test could otherwise
        // decide an outcome here.
        menuUpdateAnswer() = -1;
    }
    void TearDown() override {
        tessel::app::tesselObject()->activewindow = previousActive;
        menuUpdateAnswer() = -1;
    }
    t_object *window = nullptr;
    t_object *previousActive = nullptr;
};

TEST_F(MenuUpdate, ItemsFollowTheActiveWindowAndTheirReceiversAnswers) {
    t_jcommand *win = makeCommand("mu_win", "Win", "window");
    t_jcommand *own = makeCommand("mu_own", "Own", "owner");
    t_jcommand *plain = makeCommand("mu_plain", "Plain", "mu_recv");
    t_jmenu *menu = makeMenu("mu_menu");
    for (t_jcommand *c : {win, own, plain}) jmenu_addcommand(menu, c);
    // Reads the item anew on each call, so it shows the state after the latest update.
    auto enabled = [&](long i) { return menuItem(menu, i)->enabled; };

    // Not a patcher window: its commands are greyed; the receivers answer.
    menuUpdateAnswer() = 0;
    updatemenu(menu->native);
    EXPECT_EQ(enabled(0), 0);
    EXPECT_EQ(enabled(1), 0);
    EXPECT_EQ(enabled(2), 0);
    menuUpdateAnswer() = 1;
    updatemenu(menu->native);
    EXPECT_EQ(enabled(0), 0); // nothing answers for "window"
    EXPECT_EQ(enabled(1), 1); // the window's associated object does
    EXPECT_EQ(enabled(2), 1);

    // A native menu no menu owns, or a window setting its title: no change.
    menuUpdateAnswer() = 0;
    t_sysmenu *stray = sysmenu_new(9999, "stray");
    updatemenu(stray);
    EXPECT_EQ(enabled(2), 1);
    sysmenu_dispose(stray);
    {
        // Updates are ignored while this object lives. The answer is already 0, so an item still
        // at 1 proves it; the same update after the block takes effect.
        tessel::patcherview::TitleChange retitling;
        updatemenu(menu->native);
        EXPECT_EQ(enabled(2), 1);
    }
    updatemenu(menu->native);
    EXPECT_EQ(enabled(2), 0);

    // Without an active window the window and owner commands are greyed.
    menuUpdateAnswer() = 1;
    tessel::app::tesselObject()->activewindow = nullptr;
    // The item is greyed from before, so it is enabled by hand first. Otherwise the 0 below would
    // prove nothing.
    jmenu_command_enable(gensym("mu_win"), 1);
    // No particular native menu is named here, and the items must follow all the same.
    updatemenu(nullptr);
    EXPECT_EQ(enabled(0), 0);
    EXPECT_EQ(enabled(1), 0);
}

TEST_F(MenuUpdate, ASubmenuOfTheOwnerIsEnabledByTheWindowsObject) {
    makeCommand("mu_childenabler", "Child", "owner");
    // The third argument names the command that decides whether the submenu is enabled. That
    // command has the target "owner", so the question goes to the active window's associated
    // object, which is the recorder itself.
    t_jmenu *child = jmenu_new(gensym("mu_child"), gensym("Child"), gensym("mu_childenabler"), nullptr, nullptr, nullptr,
                               nullptr, nullptr, 0, 0, 0, nullptr);
    t_atom entry;
    atom_setsym(&entry, gensym("mu_child"));
    // The parent takes its entries as symbols and finds the child by name, so the child has to be
    // made first.
    t_jmenu *parent = jmenu_new(gensym("mu_parent"), gensym("Parent"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, 0, 0, 1, &entry);
    ASSERT_EQ(menuSize(parent), 1);
    t_jmenuitem *holder = menuItem(parent, 0);
    ASSERT_EQ(holder->submenu, child);
    menuUpdateAnswer() = 0;
    updatemenu(parent->native);
    EXPECT_EQ(holder->enabled, 0);
    menuUpdateAnswer() = 1;
    updatemenu(parent->native);
    EXPECT_EQ(holder->enabled, 1);
}

TEST_F(MenuUpdate, RefreshmenuRebuildsAnEnumerationWithoutAddingStandins) {
    // No object is bound to mu_nobody yet, so the menu shows a placeholder item instead of a list.
    t_jcommand *c = makeCommand("mu_enum", "Enum", "mu_recv", "mu_nobody", "mu_fill");
    t_jmenu *menu = makeMenu("mu_enummenu");
    jmenu_addcommand(menu, c);
    ASSERT_EQ(menuSize(menu), 1);
    EXPECT_EQ(menuItemText(menu, 1), "standin");
    // Two refreshes in a row must replace the placeholder each time; adding instead would leave
    // three items.
    object_method(tesselOb(), gensym("refreshmenu"), gensym("mu_enum"));
    object_method(tesselOb(), gensym("refreshmenu"), gensym("mu_enum"));
    EXPECT_EQ(menuSize(menu), 1);
    // Once the name leads to a filler, the same refresh swaps the placeholder for the real entry.
    fillerBoundTo("mu_nobody");
    object_method(tesselOb(), gensym("refreshmenu"), gensym("mu_enum"));
    ASSERT_EQ(menuSize(menu), 1);
    EXPECT_EQ(menuItemText(menu, 1), "clip");
    // A refresh for a command that does not exist has to pass quietly.
    object_method(tesselOb(), gensym("refreshmenu"), gensym("mu_unknown"));
    gensym("mu_nobody")->s_thing = nullptr;
}

TEST_F(MenuUpdate, AnEnumerationObjectMayLetItsOwnerFillTheMenu) {
    fillerBoundTo("mu_fillerowner");
    // Any object with an "owner" attribute will do: a command has its own
    // attribute store.
    t_jcommand *standing = makeCommand("mu_standing", "Standing");
    t_atom owner;
    atom_setobj(&owner, gensym("mu_fillerowner")->s_thing);
    // This object has no mu_fill method of its own. The enumeration must therefore follow its
    // "owner" attribute to the filler, and the fill count of 1 below shows that it did.
    ASSERT_EQ(object_addattr_atoms(standing, "owner", gensym("object"), 0, 1, &owner), 0);
    gensym("mu_proxyfor")->s_thing = standing;
    t_jcommand *c = makeCommand("mu_byowner", "By Owner", "mu_recv", "mu_proxyfor", "mu_fill");
    t_jmenu *menu = makeMenu("mu_ownermenu");
    fills = 0;
    jmenu_addcommand(menu, c);
    EXPECT_EQ(fills, 1);
    ASSERT_EQ(menuSize(menu), 1);
    EXPECT_EQ(menuItemText(menu, 1), "clip");
    // The symbol is cleared so that later lookups of the name do not reach this command.
    gensym("mu_proxyfor")->s_thing = nullptr;
}

TEST_F(MenuUpdate, AContextMenuListsItsClippingsAgainOnceAfterTheDatabaseChanged) {
    fillerBoundTo("mu_clippings");
    t_jcommand *paste = makeCommand("pastefrom_box", "Paste From", "mu_recv", "mu_clippings", "mu_fill");
    t_jmenu *menu = makeMenu("patchercontextmenu_box");
    fills = 0;
    jmenu_addcommand(menu, paste);
    EXPECT_EQ(fills, 1);
    // Nothing has changed since the menu was filled, so this update must not fill it again.
    updatemenu(menu->native);
    EXPECT_EQ(fills, 1);
    // The change is used up by one refill: the count goes from 1 to 2 by the next update and stays
    // at 2 after another.
    object_method(tesselOb(), gensym("dbupdated"));
    updatemenu(menu->native);
    EXPECT_EQ(fills, 2);
    updatemenu(menu->native);
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(menuSize(menu), 1);
}

} // namespace
