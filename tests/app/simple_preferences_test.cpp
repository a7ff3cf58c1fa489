/*
 * Stores made in the shared preferences dictionary are checked to reach a JSON file later, when
 * the queue is serviced, and that file is checked to be read back properly. The fixture tests work
 * on the one live dictionary and its file in the preferences folder, so each must leave both empty
 * for the next. The SimplePreferencesFile tests call the reader directly on a temporary folder and
 * free the dictionary it returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/simple_preferences.h"
#include "object/dictionary_internal.h"
#include "support/temp_folder.h"
#include "tessel/app/preferences.h"
#include "tessel/app/simpleprefs.h"
#include "tessel/files/path.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace {

std::string prefsFile() {
    t_pathid folder = 0;
    char text[MAX_PATH_CHARS] = "";
    // A failed lookup gives an empty path, for which fileExists() is false and readFile() returns
    // an empty string.
    if (preferences_path(nullptr, 1, &folder) != 0) return {};
    path_toabsolutesystempath(folder, "tesselsimplepreferences.json", text);
    return text;
}

std::string readFile() {
    std::ifstream in(prefsFile());
    std::stringstream ss;
    // A missing file inserts nothing, so callers get an empty string and their find() fails
    // instead of throwing.
    ss << in.rdbuf();
    return ss.str();
}

bool fileExists() { return std::filesystem::exists(prefsFile()); }

// Servicing the queue by hand lets a test choose when a pending write happens, and look at the
// disk before and after it.
void runQueue() {
    for (int i = 0; i < 3; ++i) sched_queue_service();
}

// The write that follows a burst of stores: the file is removed first, so
// whether it is there again tells whether a write happened.
class SimplePreferences : public ::testing::Test {
protected:
    void SetUp() override {
        // Draining comes before the removal: a write still pending from earlier would otherwise
        // bring the file back in the middle of the test.
        runQueue();
        std::filesystem::remove(prefsFile());
    }
    // The stores leave nothing behind: the start-up test sees only what
    // start-up read, whatever runs before it.
    void TearDown() override {
        // Cleared before the queue runs, so that anything still pending finds an empty dictionary
        // and is done before the file goes.
        dictionary_clear(d);
        runQueue();
        std::filesystem::remove(prefsFile());
    }
    // Borrowed, not owned: the same dictionary serves every test of the fixture and must not be
    // freed here.
    t_dictionary *d = simpleprefs_dictionary();
};

TEST_F(SimplePreferences, WithoutAFileAtStartUpTheDictionaryIsEmptyAndTheFirstStoreWritesIt) {
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    dictionary_appendlong(d, gensym("sp_first"), 1);
    EXPECT_FALSE(fileExists()); // written later, from the queue
    runQueue();
    EXPECT_NE(readFile().find("\"sp_first\""), std::string::npos);
}

TEST_F(SimplePreferences, SeveralStoresGiveOneWriteHoldingThemAll) {
    dictionary_appendlong(d, gensym("sp_a"), 1);
    dictionary_appendsym(d, gensym("sp_b"), gensym("two"));
    dictionary_appendfloat(d, gensym("sp_c"), 3.5);
    runQueue();
    std::string text = readFile();
    for (const char *key : {"\"sp_a\"", "\"sp_b\"", "\"two\"", "\"sp_c\""})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    std::filesystem::remove(prefsFile());
    runQueue();
    EXPECT_FALSE(fileExists()); // nothing stored since: no second write
}

TEST_F(SimplePreferences, ReplacingAValueWritesButRemovingOneDoesNot) {
    dictionary_appendlong(d, gensym("sp_replace"), 1);
    runQueue();
    std::filesystem::remove(prefsFile());
    // The key exists already, so this changes a value without adding an entry; the file must come
    // back holding 2, not 1.
    dictionary_appendlong(d, gensym("sp_replace"), 2);
    runQueue();
    EXPECT_NE(readFile().find("\"sp_replace\" : 2"), std::string::npos) << readFile();
    std::filesystem::remove(prefsFile());
    dictionary_deleteentry(d, gensym("sp_replace"));
    runQueue();
    EXPECT_FALSE(fileExists());
}

TEST_F(SimplePreferences, AStoreOnAnotherThreadIsWrittenOnTheMainThread) {
    // Joining first means the store is complete when the file is looked for, so its absence shows
    // the storing thread did not write it.
    std::thread([this] { dictionary_appendlong(d, gensym("sp_thread"), 7); }).join();
    EXPECT_FALSE(fileExists());
    runQueue();
    EXPECT_NE(readFile().find("\"sp_thread\""), std::string::npos);
}

TEST_F(SimplePreferences, AnotherWatcherCanBeMadeByItsClass) {
    t_object *w = static_cast<t_object *>(object_new(gensym("nobox"), gensym("simpleprefs_watcher")));
    ASSERT_NE(w, nullptr);
    dictionary_appendlong(d, gensym("sp_second"), 1);
    runQueue();
    EXPECT_NE(readFile().find("\"sp_second\""), std::string::npos);
    object_free(w);
}

TEST(SimplePreferencesFile, WhatIsReadAtStartUp) {
    struct Case {
        const char *contents; // null: no file
        t_atom_long entries;
        // True where the contents cannot become a dictionary: an array is valid JSON but has no
        // keys, and the cut text does not parse. Both give 0 entries and a .bak copy.
        bool keptBeside;
    } cases[] = {{nullptr, 0, false},
                 {R"({"sp_read": 5, "sp_name": "x"})", 2, false},
                 {"[1, 2, 3]", 0, true},
                 {"{\"sp_cut\": ", 0, true}};
    for (const Case &c : cases) {
        tessel::test::TempFolder dir("simpleprefs_read");
        if (c.contents) dir.write("tesselsimplepreferences.json", c.contents);
        t_pathentry e;
        ASSERT_EQ(pathentry_fromfolder(&e, dir.path().c_str()), 0);
        // The reader takes the folder's id, not a file path, and must return a dictionary even
        // when the file is absent or unusable.
        t_dictionary *d = tessel::app::simplePreferencesRead(path_id_ensure(&e));
        ASSERT_NE(d, nullptr) << (c.contents ? c.contents : "none");
        EXPECT_EQ(dictionary_getentrycount(d), c.entries) << (c.contents ? c.contents : "none");
        EXPECT_EQ(std::filesystem::exists(dir.path() / "tesselsimplepreferences.json.bak"), c.keptBeside)
            << (c.contents ? c.contents : "none");
        if (c.keptBeside) {
            EXPECT_EQ(dir.read("tesselsimplepreferences.json.bak"), c.contents);
        }
        object_free(d);
    }
}


// Plug-ins store into the preferences from any thread: what was read from the
// file must take its lock like a new dictionary, or concurrent stores race.
TEST(SimplePreferencesFile, ADictionaryReadFromTheFileTakesStoresFromSeveralThreads) {
    tessel::test::TempFolder dir("simpleprefs_threads");
    dir.write("tesselsimplepreferences.json", R"({"sp_kept": 1})");
    t_pathentry e;
    ASSERT_EQ(pathentry_fromfolder(&e, dir.path().c_str()), 0);
    t_dictionary *d = tessel::app::simplePreferencesRead(path_id_ensure(&e));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(tessel::object::isReadOnly(d));
    constexpr int kThreads = 4, kEach = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([d, t] {
            // Thread and index make each key distinct, from sp_t0_0 to sp_t3_299, so no store
            // replaces another and the final count is exact.
            for (int i = 0; i < kEach; ++i)
                dictionary_appendlong(d, gensym(("sp_t" + std::to_string(t) + "_" + std::to_string(i)).c_str()), i);
        });
    for (std::thread &th : threads) th.join();
    // The entry read from the file plus 4 * 300 stores gives 1201; a smaller count would mean
    // stores were lost.
    EXPECT_EQ(dictionary_getentrycount(d), 1 + kThreads * kEach);
    object_free(d);
}

} // namespace
