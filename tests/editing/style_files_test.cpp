// Style files: read from style folders into their tables, written when a
// style is saved to the library, and copied from the older shared folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/alert.h"
#include "editing/style_files.h"
#include "editing/style_library.h"
#include "patcher/style.h"
#include "style_editing_support.h"
#include "support/console_capture.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"

using namespace tessel::test;
using namespace tessel::patcher;

namespace {

// A failed conversion is reported with its path but does not stop the test: the fatal ASSERT form
// cannot be used in a function that returns a value. The caller then goes on with whatever id
// holds, which is 0 unless the call wrote to it.
t_pathid folderId(const std::filesystem::path &p) {
    t_pathid id = 0;
    char name[MAX_PATH_CHARS] = {};
    EXPECT_EQ(path_frompathname(p.string().c_str(), &id, name), 0) << p;
    return id;
}

class StyleFiles : public StyleEditingTest {
protected:
    void TearDown() override {
        // The three tables outlive a test, and style_readfolder stores into them without the base
        // fixture recording the names. A name that a new test loads from a folder must be added
        // here, or it stays visible to the tests that follow. Not every name is in every table, so
        // the results are ignored.
        for (const char *name : {"ocean", "harbour", "hidden", "found", "lake"}) {
            hashtab_delete(style_factorytable(), gensym(name));
            hashtab_delete(style_vestibuletable(), gensym(name));
            hashtab_delete(style_librarytable(), gensym(name));
        }
        StyleEditingTest::TearDown();
    }
};

TEST_F(StyleFiles, FoldersAreReadIntoTheirTablesByName) {
    TempFolder root("stylefiles");
    // Both levels must exist before the streams below open their files, since std::ofstream does
    // not create folders.
    std::filesystem::create_directories(root.path() / "vestibule" / "inner");
    // The style's name is its "name", not the file's.
    root.write("ocean.tesselstyle.bak", defaultsStyleJson("harbour", R"("bgcolor": [0, 0, 1, 1])"));
    // The text is a valid style, so only the file's name can keep "lake" out of the tables.
    root.write("notastyle.json", defaultsStyleJson("lake", R"("bgcolor": [0, 1, 1, 1])"));
    // Text that does not parse must not stop the read: the styles in the other files are still
    // expected below.
    root.write("broken.tesselstyle", "{ this is not json");
    std::ofstream(root.path() / "vestibule" / "h.tesselstyle") << defaultsStyleJson("hidden", R"("color": [1, 0, 0, 1])");
    std::ofstream(root.path() / "vestibule" / "inner" / "f.tesselstyle")
        << defaultsStyleJson("found", R"("color": [0, 1, 0, 1])");
    style_readfolder(folderId(root.path()), 1, 0);
    // The vector type is spelled out because a single braced string would also fit the overload
    // that takes JSON text.
    t_object *p = patcher(std::vector<std::string>{styledBoxJson("a", "newobj", 0)});
    EXPECT_NE(style_findbyname(box(p, "a"), gensym("harbour")), nullptr);
    EXPECT_EQ(style_findbyname(box(p, "a"), gensym("lake")), nullptr) << "only .tesselstyle files";
    EXPECT_EQ(style_findbyname(box(p, "a"), gensym("ocean")), nullptr);
    // The vestibule's styles are found by name; its subfolders are factory
    // folders again.
    EXPECT_NE(style_findbyname(box(p, "a"), gensym("hidden")), nullptr);
    // A vestibule style counts as a factory style, although the next lookup finds it in a table of
    // its own.
    EXPECT_EQ(style_isfactorystyle(gensym("hidden")), 1);
    t_object *found = nullptr;
    EXPECT_EQ(hashtab_lookup(style_vestibuletable(), gensym("hidden"), &found), KERNEL_ERR_NONE);
    EXPECT_EQ(hashtab_lookup(style_factorytable(), gensym("found"), &found), KERNEL_ERR_NONE);
    // A later folder's file of the same name wins.
    TempFolder later("stylefiles-later");
    later.write("h.tesselstyle", defaultsStyleJson("harbour", R"("bgcolor": [1, 1, 0, 1])"));
    style_readfolder(folderId(later.path()), 1, 0);
    // Red tells the two files apart: the first "harbour" has 0 there and the later one 1. A
    // missing attribute would read as -1.
    EXPECT_NEAR(styledColourOf(&style_findbyname(nullptr, gensym("harbour"))->ob, "bgcolor")[0], 1, 1e-9);
}

TEST_F(StyleFiles, OlderSharedStylesAreCopiedAndTheSharedFolderStays) {
    TempFolder shared("stylefiles-shared"), mine("stylefiles-mine");
    shared.write("a.tesselstyle", defaultsStyleJson("a", R"("color": [1, 0, 0, 1])"));
    shared.write("b.tesselstyle", defaultsStyleJson("b", R"("color": [0, 1, 0, 1])"));
    // This is deliberately not style text, so any overwriting shows, and the file must be kept for
    // its name alone.
    mine.write("b.tesselstyle", "mine");
    // The source folder comes first, then the destination. "a" is missing from the destination and
    // gets copied, while "b" exists in both.
    style_copyoldstyles(folderId(shared.path()), folderId(mine.path()));
    EXPECT_EQ(mine.read("a.tesselstyle"), shared.read("a.tesselstyle"));
    EXPECT_EQ(mine.read("b.tesselstyle"), "mine") << "a style the user has is left";
    EXPECT_TRUE(std::filesystem::exists(shared.path() / "a.tesselstyle")) << "other users keep theirs";
    EXPECT_TRUE(std::filesystem::exists(shared.path() / "b.tesselstyle"));
}

// Runs each test with HOME pointing at a temporary folder, so that saved styles land there. The
// folder is declared before the variable's guard and therefore outlives it.
class StyleLibrary : public StyleEditingTest {
protected:
    void SetUp() override {
        home_.emplace("HOME", home.path().string());
        // "Styles" itself is not made here, so the first save has to create it.
        std::filesystem::create_directories(home.path() / "Documents" / "Tessel 7");
    }
    void TearDown() override {
        for (const char *name : {"warm", "warm-1", "../evil", "a/b"}) hashtab_delete(style_librarytable(), gensym(name));
        // The answerer set by a test may hold a reference to a local of that test, which is gone
        // by now, so it must be replaced before anything else can raise an alert.
        tessel::app::setAlertAnswerer(tessel::app::logAlert);
        StyleEditingTest::TearDown();
        // HOME is released last, so the base clean-up still runs with the temporary folder in
        // place.
        home_.reset();
    }
    std::filesystem::path styles() const { return home.path() / "Documents" / "Tessel 7" / "Styles"; }
    TempFolder home{"stylelibrary"};
    std::optional<ScopedEnv> home_;
};

TEST_F(StyleLibrary, SavingUnderATakenNameAsksAndANewStyleTakesTheNextName) {
    t_object *p = patcher({styledBoxJson("a", "newobj", 0, R"("style": "warm")")},
                          {defaultsStyleJson("warm", R"("bgcolor": [1, 0, 0, 1])")});
    // No library style has this name yet, so the save goes through without needing an answer.
    style_savetolibrary(nullptr, box(p, "a"), gensym("warm"));
    EXPECT_TRUE(std::filesystem::exists(styles() / "warm.tesselstyle"));
    std::string asked;
    tessel::app::setAlertAnswerer([&](const tessel::app::AlertRecord &r) {
        asked = r.message;
        return 2; // "New Style"
    });
    style_savetolibrary(nullptr, box(p, "a"), gensym("warm"));
    EXPECT_EQ(asked, "Replace existing style 'warm'?");
    EXPECT_TRUE(std::filesystem::exists(styles() / "warm-1.tesselstyle"));
    EXPECT_NE(style_findbyname(nullptr, gensym("warm-1")), nullptr);
    // "Cancel" leaves the library as it is.
    tessel::app::setAlertAnswerer([](const tessel::app::AlertRecord &) { return 3; });
    // With "warm" and "warm-1" taken, a save that went ahead as a new style would write "warm-2".
    style_savetolibrary(nullptr, box(p, "a"), gensym("warm"));
    EXPECT_FALSE(std::filesystem::exists(styles() / "warm-2.tesselstyle"));
}

TEST_F(StyleLibrary, ANameThatCouldLeaveTheFolderIsNeverWritten) {
    t_object *p = patcher({styledBoxJson("a", "newobj", 0, R"("style": "../evil")")},
                          {defaultsStyleJson("../evil", R"("bgcolor": [1, 0, 0, 1])"),
                           defaultsStyleJson("a/b", R"("bgcolor": [0, 1, 0, 1])")});
    // The capture has to start before the saves, as their message is checked at the end.
    ConsoleCapture console;
    style_savetolibrary(nullptr, box(p, "a"), gensym("../evil"));
    style_savetolibrary(nullptr, box(p, "a"), gensym("a/b"));
    // This is where "../evil" would end up when joined to the Styles folder: one level above it.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Documents" / "Tessel 7" / "evil.tesselstyle"));
    EXPECT_FALSE(std::filesystem::exists(styles() / "a"));
    t_object *held = nullptr;
    // The refusal covers the table in memory as well as the disk.
    EXPECT_NE(hashtab_lookup(style_librarytable(), gensym("../evil"), &held), KERNEL_ERR_NONE);
    EXPECT_TRUE(console.mentions("not a name a style file can have"));
}

} // namespace
