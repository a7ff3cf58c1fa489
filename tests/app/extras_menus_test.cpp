/*
 * Builds the extras and examples menus from a folder tree on disk and checks what they list and
 * what their items open. The suite makes one tree, two commands and two menus that its tests
 * share; listing goes through messages to the tessel object, and items are opened by id or by file
 * name. An opened patcher is recognised by the global name written in its file. Because the state
 * is shared, a test that opens a patcher or adds a file has to undo that before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/extras_menus.h"
#include "files/files_support.h"
#include "app/menu_support.h"
#include "support/console_capture.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/sysmenu.h"
#include "app/tessel_support.h"

using tessel::test::ConsoleCapture;
using tessel::test::ScopedAppFolders;
using tessel::test::Tree;

namespace {

using tessel::test::tesselOb;
using tessel::test::sendToTessel;

const char *kPatcher = R"({"patcher": {"fileversion": 1, "boxes": [], "lines": []}})";

// The name goes into the file's "globalpatchername", the key under which openedAs finds the
// patcher once it is open.
std::string patcherNamed(const char *name) {
    return std::string(R"({"patcher": {"fileversion": 1, "globalpatchername": ")") + name +
           R"(", "boxes": [], "lines": []}})";
}

// Labels are compared as symbols: gensym gives one pointer per text, so pointer equality is
// enough. The result is null when no item carries a submenu with that label, which the test for
// the lib folder relies on.
t_jmenu *submenuNamed(t_jmenu *menu, const char *label) {
    for (long i = 0; i < linklist_getsize(menu->items); ++i) {
        auto *item = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, i));
        if (item && item->submenu && item->submenu->label == gensym(label)) return item->submenu;
    }
    return nullptr;
}

// Takes the atoms by value because the call needs a mutable array; the answer in rv is dropped,
// since the tests look at the effects.
void ask(const char *selector, std::vector<t_atom> atoms) {
    t_atom rv;
    object_method_typed(tesselOb(), gensym(selector), t_atom_long(atoms.size()), atoms.data(), &rv);
}
t_atom sym(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}
t_atom num(long n) {
    t_atom a;
    atom_setlong(&a, n);
    return a;
}

// One tree for the whole suite: the extras folder is found once per run.
class ExtrasMenus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tree = new Tree("extras_test");
        tree->put("app/extras/Intro.tesselpat", patcherNamed("ex_intro"));
        // Not valid JSON, yet expected in the menu: listing goes by the file's name and does not
        // depend on its contents.
        tree->put("app/extras/Broken.tesselpat", "{not a patcher");
        tree->put("app/extras/notes.txt", "not listed");
        tree->put("app/extras/.hidden.tesselpat", kPatcher);
        tree->put("app/extras/more/Deep.tesselpat", kPatcher);
        tree->put("shared/Examples/Basics.tesselpat", patcherNamed("ex_basics"));
        tree->put("shared/Examples/Broken.tesselpat", "{not a patcher");
        tree->put("shared/Examples/Guide.tesselhelp", kPatcher);
        tree->put("shared/Examples/Device.atsd", "device");
        tree->put("shared/Examples/readme.txt", "text");
        tree->put("shared/Examples/lib/Helper.tesselpat", kPatcher);
        tree->put("shared/Examples/synths/Pad.tesselpat", kPatcher);
        // Lives to the end of this function, so the listings made below happen while these folders
        // are in force.
        ScopedAppFolders folders(tree->id("app"), tree->id("app/resources"));
        extras = tessel::test::makeCommand("extra", "extra", "tessel", "tessel", "listextras");
        examples = tessel::test::makeCommand("example", "example", "tessel", "tessel", "listexamples");
        extrasMenu = tessel::test::makeMenu("ex_extras");
        examplesMenu = tessel::test::makeMenu("ex_examples");
        // Has to come before the listexamples message below, which fills the menu from this
        // folder.
        tessel::app::examplesSetFolder(tree->id("shared/Examples"));
        // Shown by its menu, as the interface file's menus do: the menu then
        // follows the command's rebuilds.
        jmenu_addcommand(extrasMenu, extras);
        object_method(tesselOb(), gensym("listexamples"), examplesMenu, examples);
    }
    static void TearDownTestSuite() { delete tree; }
    // Reads the text the native menu shows and returns the id of the item behind it. Items with
    // position 0 are passed over, and 0 stands for "not found", so callers that need a real id
    // check for it.
    static long idOf(t_jmenu *menu, const char *text) {
        for (long i = 0; i < linklist_getsize(menu->items); ++i) {
            auto *item = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, i));
            char shown[1536] = "";
            if (item && item->position) sysmenu_gettext(menu->native, item->position, shown);
            if (item && shown == std::string(text)) return item->id;
        }
        return 0;
    }
    static Tree *tree;
    static t_jcommand *extras, *examples;
    static t_jmenu *extrasMenu, *examplesMenu;
};
Tree *ExtrasMenus::tree = nullptr;
t_jcommand *ExtrasMenus::extras = nullptr;
t_jcommand *ExtrasMenus::examples = nullptr;
t_jmenu *ExtrasMenus::extrasMenu = nullptr;
t_jmenu *ExtrasMenus::examplesMenu = nullptr;

TEST_F(ExtrasMenus, ExtrasListPatchersAndEverySubfolder) {
    // The .tesselpat suffix is dropped and the subfolder becomes an item of its own. The text file
    // and the name starting with a dot are left out.
    EXPECT_EQ(tessel::test::menuItemTexts(extrasMenu), (std::vector<std::string>{"Broken", "Intro", "more"}));
    t_jmenu *more = submenuNamed(extrasMenu, "more");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(tessel::test::menuItemTexts(more), (std::vector<std::string>{"Deep"}));
}

TEST_F(ExtrasMenus, ExamplesListPatchersHelpAndDevicesButNotTheLibFolder) {
    // "Guide.tesselhelp" keeps its suffix, while the patchers and the .atsd device lose theirs.
    EXPECT_EQ(tessel::test::menuItemTexts(examplesMenu),
              (std::vector<std::string>{"Basics", "Broken", "Device", "Guide.tesselhelp", "synths"}));
    EXPECT_EQ(submenuNamed(examplesMenu, "lib"), nullptr);
    ASSERT_NE(submenuNamed(examplesMenu, "synths"), nullptr);
}

// Each patcher file names itself globally, so an opened one can be found.
t_object *openedAs(const char *globalName) {
    auto *table = static_cast<t_hashtab *>(object_findregistered(gensym("nobox"), gensym("__pattr_marker_tab")));
    t_object *p = nullptr;
    if (!table || hashtab_lookup(table, gensym(globalName), &p) != KERNEL_ERR_NONE) return nullptr;
    return p;
}

TEST_F(ExtrasMenus, ItemsOpenByIdAndFilesByTheirExactName) {
    sendToTessel("extrabyname", {sym("Intro")}); // without its suffix: nothing
    EXPECT_EQ(openedAs("ex_intro"), nullptr);
    sendToTessel("extrabyname", {sym("Intro.tesselpat")});
    t_object *intro = openedAs("ex_intro");
    ASSERT_NE(intro, nullptr);
    // Later tests expect this name to be absent, so the patcher must not stay open.
    object_free(intro);
    long basics = idOf(examplesMenu, "Basics");
    ASSERT_NE(basics, 0);
    // The id picks the item, so it is read from the live menu; ids change whenever the list is
    // built again.
    ask("example", {sym("Basics"), num(basics), num(0)});
    t_object *opened = openedAs("ex_basics");
    ASSERT_NE(opened, nullptr);
    object_free(opened);
}

TEST_F(ExtrasMenus, UnknownIdsNamesAndBadArgumentsOpenNothing) {
    ConsoleCapture console;
    ask("extra", {sym("x"), num(1)});
    ask("example", {sym("x"), num(idOf(extrasMenu, "Broken"))}); // an id of the other list
    ask("extra", {sym("only one")});
    sendToTessel("examplebyname", {});
    sendToTessel("examplebyname", {num(3)});
    // "Basics" is a real item's text, so this also shows that the text alone opens nothing when
    // the id is not a number.
    ask("example", {sym("Basics"), sym("not a number")});
    EXPECT_TRUE(console.mentions("examplebyname: needs a file name"));
    EXPECT_TRUE(console.mentions("example: the item id must be a number"));
    EXPECT_EQ(openedAs("ex_basics"), nullptr);
}

TEST_F(ExtrasMenus, ListingAgainReplacesTheItemsAndTheirIds) {
    long before = idOf(extrasMenu, "Intro");
    // Sent by hand to rebuild the same menu: the texts come out equal, but "Intro" gets a new id
    // and the old one no longer opens it.
    object_method(tesselOb(), gensym("listextras"), extrasMenu, extras);
    EXPECT_EQ(tessel::test::menuItemTexts(extrasMenu), (std::vector<std::string>{"Broken", "Intro", "more"}));
    long after = idOf(extrasMenu, "Intro");
    EXPECT_NE(before, after);
    ask("extra", {sym("Intro"), num(before)});
    EXPECT_EQ(openedAs("ex_intro"), nullptr);
}

TEST_F(ExtrasMenus, ARefreshAfterThePackagesChangedListsTheExtrasAgain) {
    tree->put("app/extras/Later.tesselpat", kPatcher);
    // Nothing is sent to the menu itself; it picks up "Later" because jmenu_addcommand tied it to
    // the command in the suite's set-up.
    extras_menu_refresh();
    EXPECT_EQ(tessel::test::menuItemTexts(extrasMenu), (std::vector<std::string>{"Broken", "Intro", "Later", "more"}));
    // The folder is the suite's: the other tests expect it as it was made.
    std::filesystem::remove(tree->path() / "app/extras/Later.tesselpat");
    // Without this second refresh the shared menu would still list the removed file.
    extras_menu_refresh();
}

} // namespace
