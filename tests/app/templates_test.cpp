#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/templates_internal.h"
#include "files/files_support.h"
#include "patcher/patcher_record.h"
#include "app/menu_support.h"
#include "support/console_capture.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/preferences.h"
#include "tessel/app/templates.h"
#include "tessel/files/special_folders.h"
#include "tessel/object/dictionary.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysmenu.h"
#include "app/tessel_support.h"

using tessel::test::ConsoleCapture;
using tessel::test::ScopedAppFolders;
using tessel::test::ScopedEnv;
using tessel::test::Tree;

namespace {

using tessel::test::tesselOb;

// Asks for the names as an array of symbols and copies their texts. The array belongs to the
// caller and is freed here, while the symbols are shared and are not.
std::vector<std::string> listedNames() {
    long count = 0;
    t_symbol **names = nullptr;
    templates_listnames(&count, &names);
    std::vector<std::string> out;
    for (long i = 0; i < count; ++i) out.emplace_back(names[i]->s_name);
    sysmem_freeptr(names);
    return out;
}

// The red background tells this file from the blue one in the application's folder. "count" and
// "nosuchattribute" are there to be ignored: the first is no saved attribute, the second no
// attribute at all.
const char *kUserTemplate = R"({"patcher": {"bgcolor": [1.0, 0.0, 0.0, 1.0], "default_fontsize": 18.0,
  "count": 99, "nosuchattribute": 3, "toolbaradditions": ["tb_extra"], "toolbarexclusions": ["tb_hidden"]}})";
const char *kPackageTemplate = R"({"patcher": {"bgcolor": [0.0, 0.0, 1.0, 1.0]}})";

// The user's documents folder and the application folder point into a
// fresh tree: the user's "Templates" folder and the application's
// "templates" folder are the template folders.
class Templates : public ::testing::Test {
protected:
    Templates()
        : tree("templates_test"), home(("HOME"), tree.mkdir("home")),
          folders(tree.id("app"), tree.id("app/resources")) {
        // The product folder must exist for the user's templates to count; a later test takes it
        // away and sees the listing skip it.
        tree.mkdir("home/Documents/Tessel 7");
        tree.put("home/Documents/Tessel 7/Templates/A.tesselpat", kUserTemplate);
        tree.put("app/templates/A.tesselpat", kPackageTemplate);
        tree.put("app/templates/B.tesselpat", kPackageTemplate);
        // This file, the picture and the one in "more" check what a listing leaves out or places
        // in a submenu.
        tree.put("app/templates/.hidden.tesselpat", kPackageTemplate);
        tree.put("app/templates/picture.png", "not a patcher");
        tree.put("app/templates/more/C.tesselpat", kPackageTemplate);
        command = tessel::test::makeCommand("tpl_template", "Templates", "tessel", "tessel", "listtemplates");
        menu = tessel::test::makeMenu("tpl_menu", "New From Template");
    }
    // Goes through the object's message, as the menu command would. The constructor does not call
    // it, so a test can add files first.
    void list() { object_method(tesselOb(), gensym("listtemplates"), menu, command); }

    // Declared first because members are built in this order, and both home and folders take paths
    // from the tree.
    Tree tree;
    ScopedEnv home;
    ScopedAppFolders folders;
    t_jcommand *command;
    t_jmenu *menu;
};

TEST_F(Templates, TheUsersFolderComesFirstAndEveryFolderIsListed) {
    list();
    ASSERT_EQ(tessel::app::templateFolders().size(), 2u);
    EXPECT_EQ(tessel::app::templateFolders()[0], tree.id("home/Documents/Tessel 7/Templates"));
    EXPECT_EQ(tessel::app::templateFolders()[1], tree.id("app/templates"));
    // "A" appears twice, once for each folder that has it; names are not merged. "C" is missing
    // because the subfolder is not searched for this list.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"<none>", "A", "A", "B"}));
    // Items without their suffix, the subfolder as a submenu, hidden and
    // foreign files left out.
    EXPECT_EQ(tessel::test::menuItemTexts(menu), (std::vector<std::string>{"A", "A", "B", "more"}));
    // The command watches the folder, which lets the menu follow changes in it.
    EXPECT_TRUE(jmenu_command_watchespath(command, tree.id("app/templates")));
    // Listing again replaces the items and the records.
    list();
    EXPECT_EQ(tessel::test::menuItemTexts(menu), (std::vector<std::string>{"A", "A", "B", "more"}));
    // The table is keyed by the full file name, suffix included, though the menu shows "B". The
    // lookup without suffix below therefore finds nothing.
    t_jenum *b = jenum_findbyname(tessel::app::templateMenuTable(), gensym("B.tesselpat"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->path, tree.id("app/templates"));
    EXPECT_EQ(jenum_findbyname(tessel::app::templateMenuTable(), gensym("B")), nullptr);
}

TEST_F(Templates, ApplyingTakesTheFirstFilesSavedAttributesOnly) {
    list();
    t_object *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(p, nullptr);
    // Both folders hold an "A". The user's comes first, so red is expected and no blue from the
    // other file may show through.
    templates_applytopatcher(p, gensym("A"));
    // Same object, seen as its record, so that colours and lists can be read without the attribute
    // calls.
    auto *x = reinterpret_cast<t_jpatcher *>(p);
    EXPECT_DOUBLE_EQ(x->locked_bgcolor.red, 1.0); // the user's file, "bgcolor" read as "locked_bgcolor"
    EXPECT_DOUBLE_EQ(x->locked_bgcolor.blue, 0.0);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(p, gensym("fontsize")), 18.0);
    // The file says 99, so a 0 here shows that the key was skipped.
    EXPECT_EQ(object_attr_getlong(p, gensym("count")), 0); // not a saved attribute
    ASSERT_NE(x->toolbaradditions, nullptr);
    EXPECT_EQ(linklist_getindex(x->toolbaradditions, 0), gensym("tb_extra"));
    ASSERT_NE(x->toolbarexclusions, nullptr);
    EXPECT_EQ(linklist_getindex(x->toolbarexclusions, 0), gensym("tb_hidden"));
    // With the suffix given, from the second folder; unknown names change nothing.
    templates_applytopatcher(p, gensym("B.tesselpat"));
    EXPECT_DOUBLE_EQ(x->locked_bgcolor.blue, 1.0);
    // Blue was set by "B" just before, so an unchanged 1.0 means that the unknown name did not
    // reset the patcher either.
    templates_applytopatcher(p, gensym("Nowhere"));
    EXPECT_DOUBLE_EQ(x->locked_bgcolor.blue, 1.0);
    object_free(p);
}

TEST_F(Templates, GridFlagsOfATemplateReadAsTheFileWritesThem) {
    // Files write the grid flags as 2 (on) or 1 (off).
    struct Case {
        const char *name, *json;
        // Expected attribute values after reading: a 2 in the file becomes 1 and a 1 becomes 0.
        // Copying the number straight over would turn "off" into "on".
        t_atom_long grid, snap;
    } cases[] = {
        {"GridOff", R"({"patcher": {"gridonopen": 1, "gridsnaponopen": 1}})", 0, 0},
        {"GridOn", R"({"patcher": {"gridonopen": 2, "gridsnaponopen": 2}})", 1, 1},
        {"GridMixed", R"({"patcher": {"gridonopen": 2, "gridsnaponopen": 1}})", 1, 0},
    };
    // The files go in before the listing, or the names could not be applied.
    for (const Case &c : cases) tree.put(std::string("app/templates/") + c.name + ".tesselpat", c.json);
    list();
    for (const Case &c : cases) {
        t_object *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
        ASSERT_NE(p, nullptr);
        templates_applytopatcher(p, gensym(c.name));
        EXPECT_EQ(object_attr_getlong(p, gensym("gridonopen")), c.grid) << c.name;
        EXPECT_EQ(object_attr_getlong(p, gensym("gridsnaponopen")), c.snap) << c.name;
        object_free(p);
    }
}

TEST_F(Templates, ANewSubpatcherStartsFromTheTemplateItsDictionaryNames) {
    list();
    t_object *plain = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(plain, nullptr);
    // The colour of a patcher without a template is measured, not written down, so the row with an
    // unknown template keeps working if the default colour changes.
    const double plainBlue = reinterpret_cast<t_jpatcher *>(plain)->locked_bgcolor.blue;
    object_free(plain);
    struct Case {
        const char *newTemplate, *own;
        double blue;
        const char *keeps;
    } const cases[] = {
        {"B", nullptr, 1.0, "B"},
        // One that names a template of its own keeps naming it.
        {"B", "A", 1.0, "A"},
        {"Nowhere", nullptr, plainBlue, "Nowhere"},
    };
    for (const Case &c : cases) {
        t_dictionary *d = dictionary_new();
        // This key chooses the template to apply, while "subpatcher_template" is the name the new
        // patcher remembers. In the second row "B" is applied, giving blue 1.0, although "A",
        // whose blue is 0.0, stays recorded.
        dictionary_appendsym(d, gensym("newobj_subpatcher_template"), gensym(c.newTemplate));
        if (c.own) dictionary_appendsym(d, gensym("subpatcher_template"), gensym(c.own));
        t_atom a;
        atom_setobj(&a, d);
        t_object *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
        // The dictionary is needed only during creation; the checks below read the patcher alone.
        object_free(d);
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(reinterpret_cast<t_jpatcher *>(p)->locked_bgcolor.blue, c.blue) << c.newTemplate;
        EXPECT_EQ(object_attr_getsym(p, gensym("subpatcher_template")), gensym(c.keeps)) << c.newTemplate;
        object_free(p);
    }
}

TEST_F(Templates, SavingWritesThePatcherInTheUsersFolderAndCanRecordTheDefault) {
    list();
    t_object *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    // The attribute is 1 here and the file format writes that as 2, so the later check covers both
    // directions of the conversion.
    object_attr_setlong(p, gensym("gridonopen"), 1);
    // The last argument decides whether the saved file also becomes the default: 0 here, 1 in the
    // second save.
    templates_savepatcher(p, gensym("Foo"), 0);
    EXPECT_TRUE(tree.exists("home/Documents/Tessel 7/Templates/Foo.tesselpat"));
    // No file with the ".writing" ending may stay beside the finished one.
    EXPECT_FALSE(tree.exists("home/Documents/Tessel 7/Templates/Foo.tesselpat.writing"));
    tree.put("home/Documents/Tessel 7/Templates/Foo.tesselpat", "old contents");
    // The name carries its suffix this time and must lead to the same file, not to one with the
    // suffix twice.
    templates_savepatcher(p, gensym("Foo.tesselpat"), 1);
    EXPECT_NE(tree.read("home/Documents/Tessel 7/Templates/Foo.tesselpat").find("\"patcher\""), std::string::npos);
    // The saved template applies as it was saved.
    list();
    t_object *fresh = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    templates_applytopatcher(fresh, gensym("Foo"));
    EXPECT_EQ(object_attr_getlong(fresh, gensym("gridonopen")), 1);
    object_free(fresh);
    // The default is recorded with the suffix, under "box", and is the same value as the
    // "default_template" preference.
    EXPECT_EQ(templates_getdefault(gensym("box")), gensym("Foo.tesselpat"));
    EXPECT_EQ(preferences_getsym("default_template"), gensym("Foo.tesselpat"));
    object_free(p);
    // The preference is shared by the whole process, so it is cleared for the tests that follow.
    preferences_setsym("default_template", gensym("<none>"));
}

TEST_F(Templates, ANameThatWouldLeaveTheTemplatesFolderIsRefused) {
    list();
    t_object *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    // Lies where "../Escaped" would lead from the templates folder, so a name that got through
    // would overwrite it.
    tree.put("home/Documents/Tessel 7/Escaped.tesselpat", "old contents");
    // Both kinds of slash are refused on every platform, and two dots in a row are refused even
    // inside a name such as "a..b". A single dot is allowed, as in "Foo.tesselpat".
    for (const char *name : {"../Escaped", "sub/Foo", "sub\\Foo", "..", "a..b"}) {
        ConsoleCapture console;
        templates_savepatcher(p, gensym(name), 0);
        EXPECT_TRUE(console.mentions("a template name can't hold")) << name;
    }
    EXPECT_EQ(tree.read("home/Documents/Tessel 7/Escaped.tesselpat"), "old contents");
    EXPECT_FALSE(tree.exists("home/Documents/Tessel 7/Templates/sub"));
    object_free(p);
}

TEST_F(Templates, SavingWithoutAPatcherIsRefusedAndKeepsTheOldTemplate) {
    list();
    // The file already exists, so the test can see that a refused save does not empty or replace
    // it.
    tree.put("home/Documents/Tessel 7/Templates/Keep.tesselpat", "old contents");
    ConsoleCapture console;
    templates_savepatcher(nullptr, gensym("Keep"), 0);
    EXPECT_TRUE(console.mentions("Keep: no patcher to save as a template"));
    EXPECT_EQ(tree.read("home/Documents/Tessel 7/Templates/Keep.tesselpat"), "old contents");
}

TEST_F(Templates, WithoutAUserProductFolderSavingReportsAndListingSkipsIt) {
    ScopedEnv elsewhere("HOME", tree.mkdir("nohome"));
    // HOME now names a folder that does not exist, which leaves the user without a product folder.
    std::filesystem::remove_all(tree.path() / "nohome");
    list();
    // Just the application's folder is left; the missing one is skipped without failing the
    // listing.
    ASSERT_EQ(tessel::app::templateFolders().size(), 1u);
    ConsoleCapture console;
    t_object *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    templates_savepatcher(p, gensym("Bar"), 0);
    object_free(p);
    EXPECT_TRUE(console.mentions("Bar: can't create templates folder"));
}

TEST(TemplateMove, OldSharedTemplatesMoveIntoTheUsersFolderAndEmptyFoldersGo) {
    struct Case {
        const char *extra; // another file beside "templates", or null
        // Whether "Packages/Tessel" survives the move. A visible file such as readme.txt keeps it,
        // while a folder holding just a hidden file counts as empty and is removed.
        bool productKept;
    } cases[] = {{nullptr, false}, {"Tessel/.hidden", false}, {"Tessel/readme.txt", true}};
    for (const Case &c : cases) {
        Tree tree("templates_move");
        tree.put("common/Packages/Tessel/templates/X.tesselpat", "x");
        tree.put("common/Packages/Tessel/templates/Y.tesselpat", "y");
        if (c.extra) tree.put(std::string("common/Packages/") + c.extra, "z");
        tree.mkdir("user");
        // The first folder is the root that holds "Packages/Tessel/templates"; the second is the
        // templates folder that receives the files directly.
        tessel::app::templatesMoveOld(tree.id("common"), tree.id("user"));
        EXPECT_EQ(tree.read("user/X.tesselpat"), "x");
        EXPECT_EQ(tree.read("user/Y.tesselpat"), "y");
        EXPECT_FALSE(tree.exists("common/Packages/Tessel/templates"));
        EXPECT_EQ(tree.exists("common/Packages/Tessel"), c.productKept) << (c.extra ? c.extra : "none");
        // Clearing up stops below "Packages", which stays even when nothing is left in it.
        EXPECT_TRUE(tree.exists("common/Packages"));
        // Nothing is left to move: a second run changes nothing.
        tessel::app::templatesMoveOld(tree.id("common"), tree.id("user"));
        EXPECT_EQ(tree.read("user/X.tesselpat"), "x");
    }
    // What cannot move stays, with its folder: a name the user has already
    // keeps both files, and a subfolder moves whole.
    Tree clash("templates_move_clash");
    clash.put("common/Packages/Tessel/templates/X.tesselpat", "old x");
    clash.put("common/Packages/Tessel/templates/Y.tesselpat", "y");
    clash.put("common/Packages/Tessel/templates/more/Z.tesselpat", "z");
    clash.put("user/X.tesselpat", "my x");
    tessel::app::templatesMoveOld(clash.id("common"), clash.id("user"));
    EXPECT_EQ(clash.read("user/X.tesselpat"), "my x");
    EXPECT_EQ(clash.read("common/Packages/Tessel/templates/X.tesselpat"), "old x");
    // A name clash holds back only the file concerned: "Y" and the folder "more" still move past
    // the blocked "X".
    EXPECT_EQ(clash.read("user/Y.tesselpat"), "y");
    EXPECT_FALSE(clash.exists("common/Packages/Tessel/templates/Y.tesselpat"));
    EXPECT_EQ(clash.read("user/more/Z.tesselpat"), "z");

    Tree none("templates_move_none");
    none.mkdir("common/Packages");
    none.mkdir("user");
    tessel::app::templatesMoveOld(none.id("common"), none.id("user")); // stops at the first missing folder
    EXPECT_TRUE(none.exists("common/Packages"));
}

TEST(TemplateDefaults, NoneRecordsTheEmptySymbolAndChoicesComeFromTheFolders) {
    struct Case {
        const char *stored;
        const char *read;
    } cases[] = {{"Mine", "Mine"}, {"<none>", ""}, {"Other", "Other"}};
    for (const Case &c : cases) {
        preferences_setsym("default_template", gensym(c.stored));
        EXPECT_EQ(preferences_getsym("default_template"), gensym(c.read)) << c.stored;
        EXPECT_EQ(templates_getdefault(gensym("box")), gensym(c.read)) << c.stored;
    }
    preferences_setsym("default_template", gensym("<none>"));
    EXPECT_EQ(templates_getdefault(gensym("dsp.kyt")), gensym(""));
    // The template's name comes first and the class it is for second. Each class has its own
    // default, apart from the "box" one kept in the preference.
    templates_setdefault(gensym("G"), gensym("dsp.kyt"));
    EXPECT_EQ(templates_getdefault(gensym("dsp.kyt")), gensym("G"));
    EXPECT_EQ(templates_find(gensym("box")), nullptr);
    // The preference's choices always begin with "<none>".
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(tesselOb(), gensym("default_template"), gensym("enumvals"), &ac, &av), 0);
    // Asserted before the first atom is read, since an empty answer would leave nothing to read.
    ASSERT_GE(ac, 1);
    EXPECT_EQ(atom_getsym(av), gensym("<none>"));
    // The call allocated the atoms, and the caller has to free them.
    sysmem_freeptr(av);
}

} // namespace
