/*
 * Runs package scanning against a throwaway folder tree and checks what it leaves behind: package
 * records, subpath lists, the file search path, the PATH variable, the settings file and captured
 * messages. The fixture builds the tree and points the scanner at its factory and local roots; a
 * test then adds files or settings of its own and scans before looking at the records. Free helper
 * functions turn records and lists into plain strings and numbers for comparison. Because PATH,
 * the settings file and the translation choice outlive a single test, the fixture puts them back
 * afterwards. Two table-driven tests at the end need no scan and call the compatibility and name
 * checks directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/packages_internal.h"
#include "files_support.h"
#include "support/console_capture.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/string_object.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

using tessel::test::Tree;

namespace {

// An id of 0 means no such package and gives an empty string, so a missing record fails a
// comparison with a real folder instead of being looked up.
std::string recordPath(const char *name) {
    t_pathid id = packages_getpackagepath(name);
    return id ? tessel::test::folderOf(id) : "";
}

// Two different failures stay apart in the result: -99 means there is no record for the package,
// while -1 is the starting value that remains if the key lookup writes nothing.
long recordLong(const char *name, const char *key) {
    t_object *o = nullptr;
    if (dictionary_getdictionary(packages_getdictionary(), gensym(name), &o) != 0) return -99;
    t_atom_long v = -1;
    dictionary_getlong(reinterpret_cast<t_dictionary *>(o), gensym(key), &v);
    return long(v);
}

// The list stores path ids directly in its pointer slots, hence the casts back through intptr_t.
// List order is kept, which the getsubpaths test relies on. The list belongs to the caller and is
// freed here once the folders are copied out.
std::vector<std::string> subpaths(const char *name, int16_t flags) {
    std::vector<std::string> out;
    t_linklist *list = packages_createsubpathlist(name, flags);
    for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
        out.push_back(tessel::test::folderOf(t_pathid(intptr_t(linklist_getindex(list, i)))));
    object_free(list);
    return out;
}

// Each folder put in place by SetUp stands for one scanning case, so changing one can alter the
// exact lists that several tests expect.
class Packages : public ::testing::Test {
protected:
    void SetUp() override {
        // The same name appears under both roots, to show which copy ends up in the record.
        tree.put("factory/shared/package-info.json", R"({"name": "shared", "version": "1.0.0"})");
        tree.put("factory/plain/help/plain.tesselhelp", "x");
        tree.put("local/shared/package-info.json", R"({"name": "shared", "version": "1.0.0"})");
        tree.put("local/shared/help/a.tesselhelp", "x");
        tree.put("local/renamed/package-info.json", R"({"name": "Declared"})");
        // The declared name contains a path step, so the scan is expected to fall back to the
        // folder name, climber.
        tree.put("local/climber/package-info.json", R"({"name": "../outside"})");
        tree.put("local/toonew/package-info.json", R"({"tessel_version_min": "7.3.6"})");
        // Of these three support subfolders, lib64 and x64 are expected on PATH and 32 is not.
        tree.put("local/withlibs/support/lib64/x.so", "x");
        tree.put("local/withlibs/support/x64/y.so", "x");
        tree.put("local/withlibs/support/32/z.so", "x");
        // The capital H matters: the lists are asked for "help" and must still find this folder.
        tree.put("local/HELPCASE/Help/h.txt", "x");
        tessel::files::packagesSetRoots(tree.id("factory"), tree.id("local"));
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        const char *path = std::getenv("PATH");
        savedPath = path ? path : "";
        t_pathid prefs = 0;
        ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
        settingsFile = tessel::test::folderOf(prefs) + "/tesselpackages.json";
        // A settings file left by an interrupted run would change which packages are enabled.
        // Removing a file that does not exist merely returns an error, which is ignored.
        std::remove(settingsFile.c_str());
    }
    // Scans change PATH for the whole process, so without this restore the entries of one test's
    // tree would still be there in the next.
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        std::remove(settingsFile.c_str());
        tessel::files::packagesResetTranslation();
    }
    // Call this before the scan or query that should see the settings. A failed ASSERT returns
    // from this helper alone, not from the calling test.
    void writeSettings(const std::string &json) const {
        FILE *f = std::fopen(settingsFile.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(json.c_str(), f);
        std::fclose(f);
    }
    Tree tree{"packages_test"};
    std::string savedPath;
    std::string settingsFile;
};

// An empty result can mean no record, no file list or no entry for the folder. Tests that need to
// tell these apart look up the keys themselves.
std::vector<std::string> fileList(const char *package, const char *folder) {
    std::vector<std::string> out;
    t_dictionary *record = tessel::files::packageRecord(package);
    t_object *lists = nullptr, *array = nullptr;
    // The order of the tests matters: lists is still null until the first lookup succeeds, and the
    // short circuit keeps the second lookup from using it before then.
    if (!record || dictionary_getdictionary(record, gensym("filelist"), &lists) != 0 ||
        dictionary_getatomarray(reinterpret_cast<t_dictionary *>(lists), gensym(folder), &array) != 0)
        return out;
    auto *files = reinterpret_cast<t_atomarray *>(array);
    for (t_atom_long i = 0; i < atomarray_getsize(files); ++i) {
        t_atom a;
        atomarray_getindex(files, i, &a);
        out.push_back(string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj)));
    }
    return out;
}

// Compares whole folder texts, so a parent or subfolder of the wanted folder does not count as a
// match.
bool onSearchPath(const std::string &folder) {
    for (t_pathnode *n = *path_searchlist(); n; n = n->next)
        if (tessel::test::folderOf(n->id) == folder) return true;
    return false;
}

TEST_F(Packages, ScanRegistersFoldersFamiliesAndDeclaredNames) {
    // Both captures must exist before the scan, since the name mismatch is looked for in the debug
    // output and the version refusal on the console.
    tessel::test::DebugOutputCapture debug;
    tessel::test::ConsoleCapture console;
    packages_scan();
    std::string lines = debug.take();
    EXPECT_EQ(recordPath("plain"), tree.path().string() + "/factory/plain");
    EXPECT_EQ(recordPath("Declared"), tree.path().string() + "/local/renamed");
    EXPECT_NE(lines.find("packages: package name (Declared) is different from folder name (renamed)"), std::string::npos);
    // A declared name that would leave its folder is not used.
    EXPECT_EQ(packages_getpackagepath("../outside"), 0);
    EXPECT_EQ(recordPath("climber"), tree.path().string() + "/local/climber");
    EXPECT_EQ(packages_getpackagepath("toonew"), 0);
    EXPECT_TRUE(console.mentions("Could not load package 'toonew', your version of Tessel is outdated. Tessel 7.3.6"));
    // The local copy replaces the factory one of the same domain.
    EXPECT_EQ(recordPath("shared"), tree.path().string() + "/local/shared");
    EXPECT_EQ(recordLong("shared", "domain"), 32);
    // No folder in the tree is called Tessel, yet a record with domain 1 is expected after the
    // scan.
    EXPECT_EQ(recordLong("Tessel", "domain"), 1);
    EXPECT_EQ(recordLong("Tessel", "needsrestart"), 1);
    EXPECT_EQ(recordLong("withlibs", "needsrestart"), 1);
}

TEST_F(Packages, SubpathListsFindPackageFoldersIgnoringCase) {
    packages_scan();
    auto help = subpaths("help", 0);
    std::vector<std::string> expected = {tree.path().string() + "/local/HELPCASE/Help",
                                         tree.path().string() + "/factory/plain/help",
                                         tree.path().string() + "/local/shared/help"};
    // Both sides are sorted because this test checks which folders are found, not their order.
    std::sort(help.begin(), help.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(help, expected);
    // Negative flags put that identifier first.
    t_linklist *withOwn = packages_createsubpathlist("help", -32000);
    ASSERT_EQ(linklist_getsize(withOwn), t_atom_long(help.size() + 1));
    EXPECT_EQ(intptr_t(linklist_getindex(withOwn, 0)), -32000);
    object_free(withOwn);
    // A dot asks for the package folders themselves, so a package without a help folder turns up
    // too.
    auto dot = subpaths(".", 0);
    EXPECT_NE(std::find(dot.begin(), dot.end(), tree.path().string() + "/local/withlibs"), dot.end());
}

TEST_F(Packages, SupportFoldersAndTheirSixtyFourSubfoldersLeadThePath) {
    packages_scan();
    std::string path = std::getenv("PATH");
    std::string support = tree.path().string() + "/local/withlibs/support";
    // The trailing colon makes the match end at an entry's end: searching for ".../support:" does
    // not stop at ".../support/lib64:".
    auto at = [&](const std::string &s) { return path.find(s + ":"); };
    // This has to come first. npos is the largest size_t, so a missing support entry would make
    // the comparisons below pass, while a missing lib64 or x64 entry makes them fail.
    ASSERT_NE(at(support), std::string::npos);
    EXPECT_LT(at(support + "/lib64"), at(support));
    EXPECT_LT(at(support + "/x64"), at(support));
    // Searched without the colon, so the folder would be found even as the last entry.
    EXPECT_EQ(path.find(support + "/32"), std::string::npos);
}

TEST_F(Packages, RescansLeaveThePathAsTheFirstScanMadeIt) {
    packages_scan();
    std::string first = std::getenv("PATH");
    // Five scans in all must give the same text as one, so entries may not pile up with each scan.
    for (int i = 0; i < 4; ++i) packages_scan();
    EXPECT_EQ(std::string(std::getenv("PATH")), first);
    // An empty PATH entry means the current directory on POSIX systems, so neither a doubled nor a
    // leading colon may appear.
    EXPECT_EQ(first.find("::"), std::string::npos);
    EXPECT_NE(first.front(), ':');
}

TEST_F(Packages, TheSummaryKeepsOnlyDescriptiveKeys) {
    packages_scan();
    // The summary is handed over to the caller, who frees it at the end of the test.
    t_dictionary *info = packages_getinfo();
    t_object *o = nullptr;
    ASSERT_EQ(dictionary_getdictionary(info, gensym("shared"), &o), 0);
    auto *record = reinterpret_cast<t_dictionary *>(o);
    EXPECT_TRUE(dictionary_hasentry(record, gensym("version")));
    EXPECT_TRUE(dictionary_hasentry(record, gensym("domain")));
    for (const char *gone : {"path", "vol", "enable", "type"}) EXPECT_FALSE(dictionary_hasentry(record, gensym(gone))) << gone;
    object_free(info);
}

TEST_F(Packages, FileListsNameEveryFileBelowTheStandardFolders) {
    // b is created before a, yet the expected list starts with a, so the result must not depend on
    // creation order. Names are relative to the standard folder, as in inner/er/c.txt.
    tree.put("local/lister/help/b.tesselhelp", "x");
    tree.put("local/lister/help/a.tesselhelp", "x");
    tree.put("local/lister/help/inner/er/c.txt", "x");
    tree.put("local/lister/snippets/s.tesselsnip", "x");
    tree.mkdir("local/lister/media");
    packages_scan();
    EXPECT_EQ(fileList("lister", "help"), (std::vector<std::string>{"a.tesselhelp", "b.tesselhelp", "inner/er/c.txt"}));
    EXPECT_TRUE(fileList("lister", "snippets").empty()); // snippets are not listed
    // Looks at the keys directly because fileList gives the same empty result for an empty array
    // and for a missing key.
    t_object *lists = nullptr;
    ASSERT_EQ(dictionary_getdictionary(tessel::files::packageRecord("lister"), gensym("filelist"), &lists), 0);
    EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(lists), gensym("media"))); // empty folder
    ASSERT_NE(tessel::files::packageRecord("Declared"), nullptr);
    EXPECT_FALSE(dictionary_hasentry(tessel::files::packageRecord("Declared"), gensym("filelist")));
}

TEST_F(Packages, LinksBackToAnEnclosingFolderAreNotWalkedAgain) {
    // Two links to the folder they are in: walked blindly, every level would
    // double the walk.
    tree.put("local/looped/help/h.tesselhelp", "x");
    tree.put("local/looped/externals/real/e.txt", "x");
    // A relative link target is resolved from the folder holding the link, so help/again is help
    // itself and help/again/h.tesselhelp is the same file as help/h.tesselhelp. Following a link
    // even once would add a second name and break the exact comparisons below.
    for (const char *folder : {"help", "externals/real"})
        for (const char *link : {"again", "more"})
            std::filesystem::create_directory_symlink(".", tree.path() / "local/looped" / folder / link);
    packages_scan();
    EXPECT_EQ(fileList("looped", "help"), (std::vector<std::string>{"h.tesselhelp"}));
    EXPECT_EQ(fileList("looped", "externals"), (std::vector<std::string>{"real/e.txt"}));
}

TEST_F(Packages, TheSettingsFileDisablesAPackageButKeepsItsRecord) {
    writeSettings(R"({"shared": {"enable": 0}, "plain": {"enable": 1, "domain": 4}, "odd": 7})");
    // The value 7 for "odd" is not a dictionary, so it gets the same defaults as a package that is
    // not mentioned: enabled, domain 0. These queries run before this test's scan, so the answers
    // must not need one.
    struct Case {
        const char *name;
        t_atom_long enabled, domain;
    } cases[] = {{"shared", 0, 0}, {"plain", 1, 4}, {"odd", 1, 0}, {"absent", 1, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(packages_isenabled(c.name), c.enabled) << c.name;
        EXPECT_EQ(packages_getsettingsdomain(c.name), c.domain) << c.name;
    }
    packages_scan();
    EXPECT_EQ(recordLong("shared", "enable"), 0);
    EXPECT_EQ(recordLong("plain", "enable"), 1);
    // Disabling the local copy does not bring the factory copy back: the record still points to
    // the local folder, while its help folder is left out of the subpath list and the search path.
    EXPECT_EQ(recordPath("shared"), tree.path().string() + "/local/shared");
    auto help = subpaths("help", 0);
    EXPECT_EQ(std::find(help.begin(), help.end(), tree.path().string() + "/local/shared/help"), help.end());
    EXPECT_FALSE(onSearchPath(tree.path().string() + "/local/shared/help"));
    EXPECT_TRUE(onSearchPath(tree.path().string() + "/factory/plain/help"));
}

TEST_F(Packages, EnablingAndDisablingMoveFoldersOnAndOffTheSearchPath) {
    tree.put("local/toggled/help/t.tesselhelp", "x");
    tree.put("local/toggled/support/lib64/l.so", "x");
    const std::string help = tree.path().string() + "/local/toggled/help";
    packages_scan();
    ASSERT_TRUE(onSearchPath(help));
    // There is no rescan between these steps, so setenabled itself must update the record and the
    // search path.
    packages_setenabled("toggled", 0);
    EXPECT_FALSE(onSearchPath(help));
    EXPECT_EQ(packages_isenabled("toggled"), 0);
    EXPECT_EQ(recordLong("toggled", "enable"), 0);
    EXPECT_NE(std::string(std::getenv("PATH")).find("/local/toggled/support"), std::string::npos); // until restart
    packages_setenabled("toggled", 1);
    EXPECT_TRUE(onSearchPath(help));
    EXPECT_EQ(recordLong("toggled", "enable"), 1);
    packages_setenabled("toggled", -1); // forgets the entry: enabled by default again
    EXPECT_EQ(packages_isenabled("toggled"), 1);
    // The two answers differ here: the package counts as enabled, but its help folder is off the
    // search path.
    EXPECT_FALSE(onSearchPath(help));
}

TEST_F(Packages, RemovedPackagesStayOutOfLaterScans) {
    packages_scan();
    ASSERT_NE(packages_getpackagepath("plain"), 0);
    tessel::files::packagesMarkRemoved(gensym("plain"));
    packages_scan();
    EXPECT_EQ(packages_getpackagepath("plain"), 0);
    // Unmarking takes effect with the next scan. It also clears state that TearDown does not
    // reset, so later tests find the package again.
    tessel::files::packagesUnmarkRemoved(gensym("plain"));
    packages_scan();
    EXPECT_NE(packages_getpackagepath("plain"), 0);
}

TEST_F(Packages, TranslationPackagesReplaceTheirNamesakes) {
    tree.put("de/packages/shared/package-info.json", R"({"name": "shared", "description": "geteilt"})");
    tree.put("de/packages/extra/help/e.tesselhelp", "x");
    // Translated packages sit in a packages folder below the given one. The second call passes the
    // same symbol with another folder and must change nothing, or the de folders would not be the
    // ones recorded below.
    packages_scansubfolder(gensym("Deutsch (de)"), tree.id("de"));
    packages_scansubfolder(gensym("Deutsch (de)"), tree.id("local")); // once per run
    packages_scan();
    EXPECT_EQ(recordPath("shared"), tree.path().string() + "/de/packages/shared");
    // The translated copy takes over the domain of the local package it replaces, 32, whereas
    // extra has no namesake and gets 0.
    EXPECT_EQ(recordLong("shared", "domain"), 32);
    EXPECT_EQ(recordPath("extra"), tree.path().string() + "/de/packages/extra");
    EXPECT_EQ(recordLong("extra", "domain"), 0);
    EXPECT_EQ(recordPath("plain"), tree.path().string() + "/factory/plain");
}

TEST_F(Packages, GetsubpathsAnswersPathTextsAndRefusesANonSymbol) {
    packages_scan();
    t_object *packagesObject = tessel::files::packagesObject();
    ASSERT_NE(packagesObject, nullptr);
    t_atom args[2], rv;
    atom_setsym(args, gensym("help"));
    atom_setlong(args + 1, -32000);
    ASSERT_EQ(object_method_typed(packagesObject, gensym("getsubpaths"), 2, args, &rv), 0);
    ASSERT_EQ(rv.a_type, ATOMTYPE_OBJ);
    auto *paths = reinterpret_cast<t_atomarray *>(rv.a_w.w_obj);
    auto help = subpaths("help", 0);
    ASSERT_EQ(atomarray_getsize(paths), t_atom_long(help.size() + 1));
    t_atom a;
    atomarray_getindex(paths, 0, &a);
    EXPECT_EQ(a.a_w.w_sym, gensym("")); // an identifier without a folder
    // The identifier passed as flags takes index 0, so the folders are shifted by one: index 1
    // here matches help[0].
    atomarray_getindex(paths, 1, &a);
    EXPECT_EQ(a.a_w.w_sym->s_name, help[0]);
    object_free(paths);
    // Overwrites the folder name with a number and passes one argument, so the call must fail
    // because of the argument's type.
    atom_setlong(args, 3);
    EXPECT_EQ(object_method_typed(packagesObject, gensym("getsubpaths"), 1, args, &rv), -1);
}

TEST_F(Packages, SubpathContentsKeepTheFirstFileOfEachBaseName) {
    // Four files end in .tesseltpl, two of them with the base name zeta, so three entries from two
    // folders are expected. notes.txt has another ending, and x.tesseltpl.bak has the text in the
    // middle instead of at the end.
    tree.put("factory/plain/templates/zeta.tesseltpl", "x");
    tree.put("factory/plain/templates/Alpha.tesseltpl", "x");
    tree.put("factory/plain/templates/notes.txt", "x");
    tree.put("local/shared/templates/zeta.tesseltpl", "x");
    tree.put("local/shared/templates/beta.tesseltpl", "x");
    tree.put("local/shared/templates/x.tesseltpl.bak", "x");
    packages_scan();
    tessel::test::ConsoleCapture console;
    t_linklist *folders = nullptr, *files = nullptr;
    ASSERT_EQ(packages_getsubpathcontents("templates", ".tesseltpl", 0, &folders, &files), 0);
    ASSERT_NE(files, nullptr);
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(linklist_getsize(folders), 2);
    std::vector<std::string> names;
    for (t_atom_long i = 0; i < linklist_getsize(files); ++i) {
        auto *entry = static_cast<t_packagefile *>(linklist_getindex(files, i));
        names.push_back(std::string(entry->basename->s_name) + "@" + tessel::test::folderOf(entry->path));
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].substr(0, 6), "Alpha@");
    EXPECT_EQ(names[1].substr(0, 5), "beta@");
    EXPECT_EQ(names[2].substr(0, 5), "zeta@");
    EXPECT_TRUE(console.mentions("multiple templates files named 'zeta', only the first one will be used"));
    // Both lists were created by the call and are freed here, after the names have been copied
    // into strings.
    object_free(files);
    object_free(folders);
}

// The minimum version rows place the boundary between 7.3.5, which loads, and 7.3.6, which does
// not; a suffix such as -beta is ignored, and v9, with no leading digit, sets no limit. Leaving
// out "os" loads, but an "os" without a windows entry refuses. A platform list of x86 alone
// refuses, while one that also names x64 and arm64 loads.
TEST(PackageCompatibility, VersionsPlatformsAndArchitectures) {
    struct Case {
        const char *json;
        int32_t loads;
    } cases[] = {
        {R"({})", 1},
        {R"({"tessel_version_min": "7.3.5"})", 1},
        {R"({"tessel_version_min": "7.3.5-beta"})", 1},
        {R"({"tessel_version_min": "7.3.6"})", 0},
        {R"({"tessel_version_min": "8"})", 0},
        {R"({"tessel_version_min": "v9"})", 1},
        {R"({"tessel_version_max": "7.0.0"})", 1},
        {R"({"os": {}})", 0},
        {R"({"os": {"windows": {"min_version": "7SP1"}}})", 1},
        {R"({"os": {"windows": {"min_version": "none"}}})", 1},
        {R"({"os": {"windows": {"min_version": "95"}}})", 0},
        {R"({"os": {"windows": {"platform": ["x86"]}}})", 0},
        {R"({"os": {"windows": {"platform": ["x86", "x64", "arm64"]}}})", 1},
    };
    Tree tree("compat_test");
    for (const Case &c : cases) {
        // The same file is overwritten for each case, so it must be read again every time, and
        // each dictionary is freed before the next one is read.
        tree.put("info.json", c.json);
        t_dictionary *d = nullptr;
        ASSERT_EQ(dictionary_read("info.json", tree.id(), &d), 0) << c.json;
        EXPECT_EQ(packages_checkcompat("p", d), c.loads) << c.json;
        object_free(d);
    }
}

// A name passes when it can stand for exactly one folder below a root. The dot names are refused
// although they contain no separator, and a backslash counts as a separator just like a slash.
TEST(PackageNames, OnlyASingleComponentNamesAFolder) {
    struct Case {
        const char *name;
        bool ok;
    } cases[] = {{"good", true}, {"with space", true}, {"", false}, {".", false}, {"..", false},
                 {"a/b", false}, {"a\\b", false}, {"/abs", false}, {"../up", false}};
    for (const Case &c : cases) EXPECT_EQ(tessel::files::packageNameIsSingleComponent(c.name), c.ok) << c.name;
}

} // namespace
