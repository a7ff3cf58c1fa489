#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/packages_internal.h"
#include "files_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

using tessel::test::Tree;

namespace {

std::string recordPath(const char *name) {
    t_pathid id = packages_getpackagepath(name);
    return id ? tessel::test::folderOf(id) : "";
}

long recordLong(const char *name, const char *key) {
    t_object *o = nullptr;
    if (dictionary_getdictionary(packages_getdictionary(), gensym(name), &o) != 0) return -99;
    t_atom_long v = -1;
    dictionary_getlong(reinterpret_cast<t_dictionary *>(o), gensym(key), &v);
    return long(v);
}

std::vector<std::string> subpaths(const char *name, int16_t flags) {
    std::vector<std::string> out;
    t_linklist *list = packages_createsubpathlist(name, flags);
    for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
        out.push_back(tessel::test::folderOf(t_pathid(intptr_t(linklist_getindex(list, i)))));
    object_free(list);
    return out;
}

class Packages : public ::testing::Test {
protected:
    void SetUp() override {
        tree.put("factory/shared/package-info.json", R"({"name": "shared", "version": "1.0.0"})");
        tree.put("factory/plain/help/plain.tesselhelp", "x");
        tree.put("local/shared/package-info.json", R"({"name": "shared", "version": "1.0.0"})");
        tree.put("local/shared/help/a.tesselhelp", "x");
        tree.put("local/renamed/package-info.json", R"({"name": "Declared"})");
        tree.put("local/climber/package-info.json", R"({"name": "../outside"})");
        tree.put("local/toonew/package-info.json", R"({"tessel_version_min": "7.3.6"})");
        tree.put("local/withlibs/support/lib64/x.so", "x");
        tree.put("local/withlibs/support/x64/y.so", "x");
        tree.put("local/withlibs/support/32/z.so", "x");
        tree.put("local/HELPCASE/Help/h.txt", "x");
        tessel::files::packagesSetRoots(tree.id("factory"), tree.id("local"));
        const char *path = std::getenv("PATH");
        savedPath = path ? path : "";
    }
    void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }
    Tree tree{"packages_test"};
    std::string savedPath;
};

TEST_F(Packages, ScanRegistersFoldersFamiliesAndDeclaredNames) {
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
    std::sort(help.begin(), help.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(help, expected);
    // Negative flags put that identifier first.
    t_linklist *withOwn = packages_createsubpathlist("help", -77);
    ASSERT_EQ(linklist_getsize(withOwn), t_atom_long(help.size() + 1));
    EXPECT_EQ(intptr_t(linklist_getindex(withOwn, 0)), -77);
    object_free(withOwn);
    auto dot = subpaths(".", 0);
    EXPECT_NE(std::find(dot.begin(), dot.end(), tree.path().string() + "/local/withlibs"), dot.end());
}

TEST_F(Packages, SupportFoldersAndTheirSixtyFourSubfoldersLeadThePath) {
    packages_scan();
    std::string path = std::getenv("PATH");
    std::string support = tree.path().string() + "/local/withlibs/support";
    auto at = [&](const std::string &s) { return path.find(s + ":"); };
    ASSERT_NE(at(support), std::string::npos);
    EXPECT_LT(at(support + "/lib64"), at(support));
    EXPECT_LT(at(support + "/x64"), at(support));
    EXPECT_EQ(path.find(support + "/32"), std::string::npos);
}

TEST_F(Packages, TheSummaryKeepsOnlyDescriptiveKeys) {
    packages_scan();
    t_dictionary *info = packages_getinfo();
    t_object *o = nullptr;
    ASSERT_EQ(dictionary_getdictionary(info, gensym("shared"), &o), 0);
    auto *record = reinterpret_cast<t_dictionary *>(o);
    EXPECT_TRUE(dictionary_hasentry(record, gensym("version")));
    EXPECT_TRUE(dictionary_hasentry(record, gensym("domain")));
    for (const char *gone : {"path", "vol", "enable", "type"}) EXPECT_FALSE(dictionary_hasentry(record, gensym(gone))) << gone;
    object_free(info);
}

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
        tree.put("info.json", c.json);
        t_dictionary *d = nullptr;
        ASSERT_EQ(dictionary_read("info.json", tree.id(), &d), 0) << c.json;
        EXPECT_EQ(packages_checkcompat("p", d), c.loads) << c.json;
        object_free(d);
    }
}

TEST(PackageNames, OnlyASingleComponentNamesAFolder) {
    struct Case {
        const char *name;
        bool ok;
    } cases[] = {{"good", true}, {"with space", true}, {"", false}, {".", false}, {"..", false},
                 {"a/b", false}, {"a\\b", false}, {"/abs", false}, {"../up", false}};
    for (const Case &c : cases) EXPECT_EQ(tessel::files::packageNameIsSingleComponent(c.name), c.ok) << c.name;
}

} // namespace
