// The prototype registry as the program builds it at start-up, from the
// user's "Prototypes" folder: which prototypes a class has, under which
// names, and what dictionary a prototype gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editing_support.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/editing/prototypes.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

const char *const kProto = "{\"boxes\": [{\"box\": {\"tesselclass\": \"slider\", \"size\": 300}}]}";

void put(const std::filesystem::path &file, const std::string &text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The checks run in the fresh process, whose start-up built the registry;
// each failed check sets its bit, which the exit code reports.
int checkRegistry() {
    int failed = 0;
    auto check = [&](int bit, bool ok) {
        if (!ok) failed |= 1 << bit;
    };
    t_symbol *slider = gensym("slider"), *dial = gensym("dial");
    t_prototype_entry *wide = prototypes_find(slider, gensym("wide.tesselproto"));
    check(0, wide && wide->filename == gensym("wide.tesselproto"));
    // In a subfolder of the class folder: still the class's.
    check(1, prototypes_find(slider, gensym("narrow.tesselproto")) != nullptr);
    // A class folder inside "tessel" is named by the inner folder.
    check(2, prototypes_find(dial, gensym("big.tesselproto")) != nullptr);
    check(3, prototypes_find(gensym("tessel"), gensym("big.tesselproto")) == nullptr);
    // A registered suffix is not part of the name; a file of another type
    // is no prototype; a file beside the class folders belongs to none.
    check(4, prototypes_find(slider, gensym("legacy")) != nullptr);
    check(5, prototypes_find(slider, gensym("picture")) == nullptr &&
                 prototypes_find(slider, gensym("picture.png")) == nullptr);
    check(6, prototypes_find(gensym("loose.tesselproto"), gensym("loose.tesselproto")) == nullptr);
    check(7, prototypes_find(dial, gensym("wide.tesselproto")) == nullptr);

    t_dictionary *d = nullptr;
    check(8, prototypes_getdictionary(slider, gensym("wide.tesselproto"), &d) == 0 && d &&
                 dictionary_hasentry(d, gensym("boxes")));
    if (d) object_free(d);
    // An older prototype is read by the caller: no dictionary here.
    d = reinterpret_cast<t_dictionary *>(1);
    check(9, prototypes_getdictionary(slider, gensym("legacy"), &d) != 0 && d == nullptr);
    // Without a class: whichever class has the name.
    d = nullptr;
    check(10, prototypes_getdictionary(nullptr, gensym("big.tesselproto"), &d) == 0 && d);
    if (d) object_free(d);
    // A file removed after start-up is found but gives nothing.
    t_prototype_entry *gone = prototypes_find(slider, gensym("gone.tesselproto"));
    check(11, gone && path_deletefile(gone->filename->s_name, gone->path) == 0);
    d = nullptr;
    check(12, gone && prototypes_getdictionary(slider, gensym("gone.tesselproto"), &d) != 0 && d == nullptr);
    check(13, prototypes_getdictionary(slider, gensym("nothing"), &d) != 0);
    // Messages to "#XXX" are swallowed.
    t_object *sink = static_cast<t_object *>(gensym("#XXX")->s_thing);
    check(14, sink != nullptr);
    if (sink) typedmess(sink, gensym("whatever"), 0, nullptr);
    return failed;
}

} // namespace

TEST(PrototypesDeathTest, TheUsersPrototypesAreFoundByClassAndName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fresh process runs this test again from the start, with the home
    // the first one made: it only checks, and its exit code is the result.
    if (std::getenv("TESSEL_PROTOTYPES_TEST")) std::_Exit(tessel::test::exitCodeOfChecks(checkRegistry()));
    TempFolder home("tessel-prototypes");
    ASSERT_TRUE(home.made());
    const std::filesystem::path prototypes = home.path() / "Documents" / "Tessel 7" / "Prototypes";
    put(prototypes / "slider" / "wide.tesselproto", kProto);
    put(prototypes / "slider" / "gone.tesselproto", kProto);
    put(prototypes / "slider" / "more" / "narrow.tesselproto", kProto);
    put(prototypes / "slider" / "legacy.json", "{\"patcher\": {\"boxes\": []}}");
    put(prototypes / "slider" / "picture.png", std::string("\x89PNG\r\n\x1a\n", 8));
    put(prototypes / "tessel" / "dial" / "big.tesselproto", kProto);
    put(prototypes / "loose.tesselproto", kProto);
    // A fresh process: the registry is built once, at start-up, from the
    // home it finds then.
    ScopedEnv env("HOME", home.path().string());
    ScopedEnv docs("XDG_DOCUMENTS_DIR", (home.path() / "Documents").string());
    ScopedEnv marker("TESSEL_PROTOTYPES_TEST", "1");
    EXPECT_EXIT(std::_Exit(tessel::test::exitCodeOfChecks(checkRegistry())), ::testing::ExitedWithCode(0), "");
}

namespace {

// The folders of the migration as the fresh process sees them.
std::filesystem::path userPrototypes() {
    return std::filesystem::path(std::getenv("HOME")) / "Documents" / "Tessel 7" / "Prototypes";
}
std::filesystem::path oldProduct() {
    return std::filesystem::path(std::getenv("XDG_DATA_DIRS")) / "Tessel 7" / "Packages" / "Tessel";
}

// Scenario 1: the older prototypes all move and the old folders go.
// Scenario 2: the user has a prototype of the same name already: the
// user's stays, the older one is left where it was, and so are its folders.
int checkMigration(int scenario) {
    int failed = 0;
    auto check = [&](int bit, bool ok) {
        if (!ok) failed |= 1 << bit;
    };
    namespace fs = std::filesystem;
    t_symbol *slider = gensym("slider");
    check(0, fs::exists(userPrototypes() / "slider" / "old.tesselproto"));
    check(1, prototypes_find(slider, gensym("old.tesselproto")) != nullptr);
    check(2, fs::exists(userPrototypes() / "dial" / "round.tesselproto"));
    if (scenario == 1) {
        check(3, !fs::exists(oldProduct()));
    } else {
        std::ifstream mine(userPrototypes() / "slider" / "mine.tesselproto");
        std::string text((std::istreambuf_iterator<char>(mine)), std::istreambuf_iterator<char>());
        check(3, text == "{\"boxes\": []}");
        check(4, fs::exists(oldProduct() / "object-prototypes" / "slider" / "mine.tesselproto"));
        check(5, !fs::exists(oldProduct() / "object-prototypes" / "slider" / "old.tesselproto"));
    }
    return failed;
}

} // namespace

TEST(PrototypesDeathTest, OlderPrototypesMoveIntoTheUsersFolderWithoutReplacingAny) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (const char *scenario = std::getenv("TESSEL_PROTOTYPES_MIGRATE_TEST"))
        std::_Exit(tessel::test::exitCodeOfChecks(checkMigration(std::atoi(scenario))));
    for (int scenario : {1, 2}) {
        SCOPED_TRACE(scenario);
        TempFolder home("tessel-prototypes-home"), common("tessel-prototypes-common");
        ASSERT_TRUE(home.made());
        ASSERT_TRUE(common.made());
        const std::filesystem::path old = common.path() / "Tessel 7" / "Packages" / "Tessel";
        put(old / "object-prototypes" / "slider" / "old.tesselproto", kProto);
        put(old / "object-prototypes" / "dial" / "round.tesselproto", kProto);
        put(old / ".index", "hidden");
        const std::filesystem::path user = home.path() / "Documents" / "Tessel 7" / "Prototypes";
        std::filesystem::create_directories(user.parent_path());
        if (scenario == 2) {
            put(old / "object-prototypes" / "slider" / "mine.tesselproto", kProto);
            put(user / "slider" / "mine.tesselproto", "{\"boxes\": []}");
        }
        ScopedEnv env("HOME", home.path().string());
        ScopedEnv docs("XDG_DOCUMENTS_DIR", (home.path() / "Documents").string());
        ScopedEnv data("XDG_DATA_DIRS", common.path().string());
        ScopedEnv marker("TESSEL_PROTOTYPES_MIGRATE_TEST", std::to_string(scenario));
        EXPECT_EXIT(std::_Exit(tessel::test::exitCodeOfChecks(checkMigration(scenario))), ::testing::ExitedWithCode(0), "");
    }
}
