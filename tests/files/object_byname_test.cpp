/*
 * Follows an object name through the ways it can become an object: a loaded class matched without
 * regard to case, a preset file location, a file on the path lists, and finally the report that
 * there is no such object, with a hint at a package. The name table tests cover the link between
 * class names and the files that hold them. The tests leave their name table entries and the
 * ByNameMade class in place, so a new test needs names of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/translations.h"
#include "files/fourcc.h"
#include "files/locatefile_support.h"
#include "files/packages_internal.h"
#include "files_support.h"
#include "files/plugin_loading.h"
#include "support/console_capture.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/nametable.h"
#include "tessel/files/path.h"
#include "tessel/files/object_byname.h"
#include "tessel/files/packages.h"
#include "tessel/files/plugin.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

struct Made {
    t_object ob;
};

// Registers the class on the first call and returns the same one afterwards. The constructor
// lambda calls madeClass() again, which works because it runs when an object is made, after the
// static has been set; a call during the set-up itself would enter the unfinished static a second
// time.
t_class *madeClass() {
    static t_class *c = [] {
        t_class *k = class_new("ByNameMade", reinterpret_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
                                   return object_alloc(madeClass());
                               }),
                               nullptr, int32_t(sizeof(Made)), nullptr, ATOMTYPE_GIMME, 0);
        class_register(gensym("box"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST(ObjectByName, ARegisteredClassIsFoundWithoutRegardToCaseAndMadeUnderItsOwnName) {
    // The class has to be registered before its name is looked up, and the test cannot count on
    // another one having done it.
    madeClass();
    t_object *x = newobj_create_byname(gensym("bynamemade"), 0, nullptr, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(object_classname(x)->s_name, "ByNameMade");
    object_free(x);
}

TEST(ObjectByName, WhatFitsNothingIsNoSuchObjectAndThePatcherBindingStays) {
    // Creation may bind "#P" while it runs, so the test compares the binding before and after an
    // attempt that fails.
    void *before = gensym("#P")->s_thing;
    ConsoleCapture console;
    EXPECT_EQ(newobj_create_byname(gensym("by_name_nowhere"), 0, nullptr, nullptr), nullptr);
    EXPECT_TRUE(console.contains("by_name_nowhere: No such object"));
    EXPECT_EQ(gensym("#P")->s_thing, before);
}

TEST(ObjectByName, APresetLocationIsUsedOnceInsteadOfASearch) {
    TempFolder folder("byname-preset");
    loader_setpath(0x4A534F4E /* JSON */, tessel::files::pathTableAdd(folder.path().string()));
    ConsoleCapture console;
    // Nothing of that name is in the preset folder: the creation fails
    // there, and the preset is gone for the next one.
    EXPECT_EQ(newobj_create_byname(gensym("by_name_preset"), 0, nullptr, nullptr), nullptr);
    EXPECT_TRUE(console.contains("by_name_preset: No such object"));
}

TEST(NameTable, ClassNamesMapToFilesAndAliases) {
    nametab_add(gensym("+"), gensym("plus"), gensym(""));
    nametab_add(gensym("multi_a"), gensym("multi"), gensym("Multi A"));
    // Without an alias the file name serves as the alias, so multi_b answers "multi" where multi_a
    // answers "Multi A".
    nametab_add(gensym("multi_b"), gensym("multi"), nullptr);
    char text[512];
    struct Case {
        const char *classname;
        int16_t known;
        const char *file;
        const char *alias;
    } cases[] = {
        {"+", 1, "plus", "plus"},
        {"multi_a", 1, "multi", "Multi A"},
        {"multi_b", 1, "multi", "multi"},
        {"never_registered", 0, "never_registered", ""},
    };
    for (const Case &c : cases) {
        // For an unknown class the call returns 0 but still writes the class name itself as the
        // file name, so text can be used either way.
        EXPECT_EQ(nametab_filename(text, gensym(c.classname)), c.known) << c.classname;
        EXPECT_STREQ(text, c.file) << c.classname;
        EXPECT_EQ(nametab_getalias(text, gensym(c.classname)), c.known) << c.classname;
        EXPECT_STREQ(text, c.alias) << c.classname;
    }
    t_symbol *found = nullptr;
    // Two classes share the file "multi"; the one registered first is returned, and the plug-in
    // suffix makes no difference.
    for (const char *file : {"multi", "multi.tse64"}) {
        EXPECT_EQ(nametab_findexternal(file, &found), 1) << file;
        EXPECT_STREQ(found->s_name, "multi_a") << file;
    }
    // With no entry the result is 0, and found still receives the file name without its suffix.
    EXPECT_EQ(nametab_findexternal("single.tse64", &found), 0);
    EXPECT_STREQ(found->s_name, "single");
    t_symbol *stripped = nullptr;
    // Unlike nametab_findexternal, this gives all the classes of a file, here multi_a and multi_b.
    t_linklist *list = nametab_findbyfilename("multi", &stripped);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(linklist_getsize(list), 2);
    // The plug-in suffix is not one the file-name lookup takes off.
    EXPECT_EQ(nametab_findbyfilename("multi.tse64", &stripped), nullptr);
    EXPECT_STREQ(stripped->s_name, "multi.tse64");
}

// The context's object is a dictionary that describes the load, and eventcontext_getpatcherload
// hands that same dictionary back while the context lasts.
TEST(NameTable, TheFirstPatcherMadeDuringADeviceLoadClaimsIt) {
    EXPECT_EQ(eventcontext_setloadingpatcher(nullptr), 0); // no device load
    t_dictionary *info = dictionary_new();
    t_object *first = static_cast<t_object *>(object_alloc(madeClass()));
    t_object *second = static_cast<t_object *>(object_alloc(madeClass()));
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_ATSD, 0, reinterpret_cast<t_object *>(info));
    EXPECT_EQ(eventcontext_getpatcherload(), info);
    EXPECT_EQ(eventcontext_setloadingpatcher(first), 1);
    // The claim stays with the first patcher: another one gets 0, while the first may ask again
    // and still gets 1.
    EXPECT_EQ(eventcontext_setloadingpatcher(second), 0);
    EXPECT_EQ(eventcontext_setloadingpatcher(first), 1);
    // During a load null returns 1, where it gave 0 before the load began, and afterwards the
    // dictionary has no "patcher" entry.
    EXPECT_EQ(eventcontext_setloadingpatcher(nullptr), 1);
    EXPECT_EQ(dictionary_hasentry(info, gensym("patcher")), 0);
    // The context ends before its dictionary is freed below.
    eventcontext_end();
    EXPECT_EQ(eventcontext_getpatcherload(), nullptr);
    object_free(first);
    object_free(second);
    object_free(info);
}

TEST(ObjectByName, APatcherFileOfTheNameBecomesAnAbstraction) {
    TempFolder folder("byname-abs");
    folder.write("byname_abs.tesselpat", "{\"patcher\": {\"boxes\": [], \"lines\": []}}");
    // The file is written before the folder is listed, since the path cache reads a folder as it
    // joins and this test does not refresh the cache.
    ListedFolder listed(tessel::files::PathList::Search, folder);
    t_object *x = newobj_create_byname(gensym("byname_abs"), 0, nullptr, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(object_classname(x)->s_name, "jpatcher");
    object_free(x);
}

TEST(ObjectByName, AReferencePageOfTheNameIsNoObject) {
    // The suffix is registered both as a TEXT file type and as a file kind, so the lookup can find
    // the page and the creation can tell what it is.
    fileformat_registertype(gensym(".tref"), gensym("TEXT"), 0, nullptr, nullptr);
    filekind_register(gensym("reffile"), gensym(".tref"), gensym("TEXT"));
    TempFolder folder("byname-ref");
    folder.write("byname_ref.tref", "a reference page");
    ListedFolder listed(tessel::files::PathList::Search, folder);
    char name[MAX_PATH_CHARS] = "byname_ref";
    t_pathid path = 0;
    t_fourcc type = 0;
    // Proves that the page can be found, so the failure below is a refusal and not a missing file.
    ASSERT_EQ(tessel::files::locateClassFile(name, &path, &type), 0); // the file is found ...
    EXPECT_EQ(type, tessel::files::fourcc("TEXT"));
    ConsoleCapture console;
    EXPECT_EQ(newobj_create_byname(gensym("byname_ref"), 0, nullptr, nullptr), nullptr); // ... and refused
    EXPECT_TRUE(console.contains("byname_ref: No such object"));
}

TEST(ObjectByName, APresetLocationGivesTheFileWithoutASearch) {
    TempFolder folder("byname-preset-abs");
    // Not on any list: only the preset can find it.
    folder.write("by_name_preset_abs", "{\"patcher\": {\"boxes\": [], \"lines\": []}}");
    // The preset carries both the type and the folder; the file has no suffix and is taken by the
    // exact object name.
    loader_setpath(tessel::files::fourcc("JSON"), tessel::files::pathTableAdd(folder.path().string()));
    t_object *x = newobj_create_byname(gensym("by_name_preset_abs"), 0, nullptr, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(object_classname(x)->s_name, "jpatcher");
    object_free(x);
    ConsoleCapture console;
    EXPECT_EQ(newobj_create_byname(gensym("by_name_preset_abs"), 0, nullptr, nullptr), nullptr); // used up
}

TEST(NameTable, TheGlobalObjectsObjectfileMessageRegistersAClass) {
    // The message takes the class name first and the file name second. No alias is sent, so the
    // alias asked for below is the file name.
    t_atom args[2];
    atom_setsym(args, gensym("by_name_msg_class"));
    atom_setsym(args + 1, gensym("by_name_msg_file"));
    object_method_typed(gensym("tessel")->s_thing, gensym("objectfile"), 2, args, nullptr);
    char text[512];
    EXPECT_EQ(nametab_filename(text, gensym("by_name_msg_class")), 1);
    EXPECT_STREQ(text, "by_name_msg_file");
    EXPECT_EQ(nametab_getalias(text, gensym("by_name_msg_class")), 1);
    EXPECT_STREQ(text, "by_name_msg_file");
}

TEST(ObjectByName, LoadedClassesAreFoundByAnyCaseOfTheirName) {
    madeClass();
    // The answer is the symbol in its registered spelling, not the one that was asked for.
    EXPECT_EQ(auxtable_checksym(gensym("BYNAMEMADE")), gensym("ByNameMade"));
    EXPECT_EQ(auxtable_checksym(gensym("by_name_never_loaded")), nullptr);
    int16_t found = 0;
    t_object *x = newobj_ifclassloaded(&found, gensym("bynameMADE"), 0, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(found, 1);
    object_free(x);
    // found still holds 1 from the call before, so the 0 checked next shows that a miss writes it
    // too.
    EXPECT_EQ(newobj_ifclassloaded(&found, gensym("by_name_never_loaded"), 0, nullptr), nullptr);
    EXPECT_EQ(found, 0);
    ConsoleCapture console;
    EXPECT_EQ(force_install(), 0);
    EXPECT_TRUE(console.contains("force_install: no longer supported"));
}

TEST(ObjectByName, NoSuchObjectIsTranslatedAndNamesTheFirstPackageHoldingThePlugIn) {
    // The early package, under the factory root, and the later one, under the local root, both
    // hold byname_pkg.dat, and the hint must name the early one. From byname_pkg_dotted.v2.dat
    // only ".dat" is cut, which leaves a class name that itself contains a dot.
    tessel::test::Tree tree("byname-packages");
    tree.put("factory/early/externals/byname_pkg.dat", "x");
    tree.put("factory/early/externals/byname_pkg_other.dat", "x");
    tree.put("local/later/externals/byname_pkg.dat", "x");
    tree.put("local/dotted/externals/byname_pkg_dotted.v2.dat", "x");
    tessel::files::packagesSetRoots(tree.id("factory"), tree.id("local"));
    packages_scan();
    // Only this text gets a translation, so the report appears in French while the package hint
    // stays in English.
    tessel::app::translationStore(gensym("No such object"), gensym("Objet introuvable"));
    tessel::app::translationSetActive(true);
    struct Case {
        const char *classname;
        const char *hint; // null: no package holds it
    } cases[] = {
        {"byname_pkg", "byname_pkg: object is available in the early package"},
        {"byname_pkg_dotted.v2", "byname_pkg_dotted.v2: object is available in the dotted package"},
        {"byname_pkg_dotted", nullptr}, // only the last suffix is cut
        {"byname_pkg_nowhere", nullptr},
    };
    for (const Case &c : cases) {
        // A new capture for each row keeps the reports of one name from counting for the next.
        ConsoleCapture console;
        EXPECT_EQ(newobj_create_byname(gensym(c.classname), 0, nullptr, nullptr), nullptr) << c.classname;
        EXPECT_TRUE(console.contains(std::string(c.classname) + ": Objet introuvable")) << c.classname;
        EXPECT_FALSE(console.contains("No such object")) << c.classname;
        if (c.hint) {
            EXPECT_TRUE(console.contains(c.hint)) << c.classname;
        } else {
            EXPECT_FALSE(console.contains("object is available")) << c.classname;
        }
        EXPECT_FALSE(console.contains("the later package")) << c.classname; // the first holder only
    }
    tessel::app::translationClear();
    // The roots are cleared and scanned again so that later tests do not see packages from this
    // tree.
    tessel::files::packagesSetRoots(0, 0);
    packages_scan();
}
