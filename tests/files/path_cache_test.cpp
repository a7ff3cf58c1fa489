/*
 * Checks the file-name cache at two levels: a private cache made for one test, and the one shared
 * by the application. The private tests write real files into a temporary tree, have a folder read
 * into the cache, then look names up and compare the file, folder and type that come back. The
 * application tests change the search list or add single files, and expect the shared cache to
 * follow. One fixture also drives a real folder watcher, mixing real waiting with logical
 * scheduler time. Tests take out again what they put into the shared cache, because later tests
 * use it too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files/file_watcher_internal.h"
#include "files/fourcc.h"
#include "files/path_cache.h"
#include "files_support.h"
#include "kernel/timing_support.h"
#include "support/console_capture.h"
#include "support/queue_drain.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path_cache.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel;
using tessel::files::fourcc;

namespace {

struct CacheFound {
    bool ok;
    std::string name;
    t_pathid path;
    t_fourcc type;
};

// The cache writes the name it found over the name it was given, so the text goes through a
// writable buffer: "limiter" goes in and "Limiter.json" comes out. The name must fit in
// MAX_PATH_CHARS with its terminator. On failure the returned name is empty, so check ok before
// the other fields.
CacheFound lookup(t_pathcache_fast *cache, const char *name, std::vector<t_fourcc> types) {
    char buf[MAX_PATH_CHARS];
    strcpy(buf, name);
    t_pathid path = 0;
    t_fourcc type = 0;
    bool ok = pathcache_fast_lookup(cache, buf, &path, &type, types.data(), int16_t(types.size()), nullptr) == 0;
    return {ok, ok ? buf : "", path, type};
}

class PathCache : public ::testing::Test {
protected:
    // Runs once, before the first test of this fixture. The tests under other suite names register
    // the suffix themselves, because they can run without this one.
    static void SetUpTestSuite() {
        // Lookups by name expect JSON files to be typed by their suffix.
        fileformat_registertype(gensym(".json"), gensym("JSON"), 0, nullptr, nullptr);
    }
    void SetUp() override {
        cache = pathcache_fast_new();
        ASSERT_NE(cache, nullptr);
    }
    // Runs before the members are destroyed, so the cache goes while the folders it has read are
    // still on the disk.
    void TearDown() override { object_free(cache); }
    // The files must be written before the folder is added, because adding reads the folder as it
    // is at that moment; a file put there later stays unknown until the folder is added again. The
    // check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    t_pathid folder(const std::string &rel, std::vector<std::string> files) {
        tree.mkdir(rel);
        for (const std::string &f : files) tree.put(rel + "/" + f, "{}");
        t_pathid id = tree.id(rel);
        EXPECT_EQ(pathcache_addfolder(cache, id), 0);
        return id;
    }
    test::Tree tree{"path-cache"};
    t_pathcache_fast *cache = nullptr;
    const t_fourcc JSON = fourcc("JSON"), TS64 = fourcc("ts64");
};

} // namespace

TEST_F(PathCache, BareNamesAreCompletedAndFullNamesFoundInAnyCase) {
    // sub.tse64 puts a file of type ts64 in the folder, so "limiter" with that type has to fail on
    // its name and not for want of such files.
    t_pathid one = folder("one", {"Limiter.json", "notes.txt", "sub.tse64"});
    struct Case {
        const char *name;
        std::vector<t_fourcc> types;
        const char *found; // null: not found
    } cases[] = {
        {"limiter", {JSON}, "Limiter.json"},
        {"LIMITER", {JSON}, "Limiter.json"},
        {"LIMITER.JSON", {JSON}, "Limiter.json"},
        {"limiter.json", {}, "Limiter.json"},
        {"limiter", {TS64}, nullptr}, // no file of that type
        {"limiter", {}, nullptr},     // a bare name without types is an exact name
        {"notes", {fourcc("TEXT")}, "notes.txt"},
        {"missing", {JSON}, nullptr},
    };
    for (const Case &c : cases) {
        CacheFound f = lookup(cache, c.name, c.types);
        EXPECT_EQ(f.ok, c.found != nullptr) << c.name;
        if (!c.found) continue;
        EXPECT_EQ(f.name, c.found) << c.name;
        EXPECT_EQ(f.path, one) << c.name;
    }
    EXPECT_EQ(lookup(cache, "limiter", {JSON}).type, JSON);
}

// Folder a is read first and holds x.json, yet asking for {TS64, JSON} must give x.tse64 from
// folder b. Turning the list round gives x.json, so the order of types outranks the order of
// folders.
TEST_F(PathCache, ThePlaceInTheTypeListDecidesACompletionWhicheverFolderComesFirst) {
    folder("a", {"x.json"});
    t_pathid b = folder("b", {"x.tse64"});
    CacheFound f = lookup(cache, "x", {TS64, JSON});
    EXPECT_EQ(f.name, "x.tse64");
    EXPECT_EQ(f.path, b);
    EXPECT_EQ(f.type, TS64);
    EXPECT_EQ(lookup(cache, "x", {JSON, TS64}).name, "x.json");
}

TEST_F(PathCache, ANameInTwoFoldersWarnsOnceAndTheFirstFolderAnswers) {
    t_pathid first = folder("first", {"dup.json"});
    folder("second", {"dup.json"});
    // Capturing starts after both folders are added, so the texts counted below come from lookups.
    test::ConsoleCapture console;
    CacheFound f = lookup(cache, "dup.json", {});
    EXPECT_EQ(f.path, first);
    EXPECT_TRUE(console.contains("Warning: you have multiple files in your search path with the name dup.json"));
    EXPECT_TRUE(console.contains("  using this file: " + test::folderOf(first) + "/dup.json"));
    // The count is taken after the first warning. The next two lookups reach the same double name,
    // once in full and once by completing "dup", and must add nothing to it.
    size_t posted = console.texts().size();
    lookup(cache, "dup.json", {});
    lookup(cache, "dup", {JSON});
    EXPECT_EQ(console.texts().size(), posted);
}

// The files are removed without telling the cache, so its records are stale and the lookup itself
// must notice. a.json is asked for by full name first and b by completion first, so both kinds of
// lookup get to be the one that meets a stale record.
TEST_F(PathCache, AFileDeletedBehindTheCachesBackIsNeverReturned) {
    folder("gone", {"a.json", "b.json"});
    std::filesystem::remove(tree.path() / "gone/a.json");
    std::filesystem::remove(tree.path() / "gone/b.json");
    EXPECT_FALSE(lookup(cache, "a.json", {}).ok);
    EXPECT_FALSE(lookup(cache, "a", {JSON}).ok);
    EXPECT_FALSE(lookup(cache, "b", {JSON}).ok);
    EXPECT_FALSE(lookup(cache, "b.json", {}).ok);
    // Made again, it is found once the folder is read again.
    tree.put("gone/a.json", "{}");
    EXPECT_FALSE(lookup(cache, "a.json", {}).ok);
    pathcache_addfolder(cache, tree.id("gone"));
    EXPECT_TRUE(lookup(cache, "a.json", {}).ok);
}

// The lookup that meets the stale record fails instead of going on to the second folder. It does
// drop the record, which is why the same question asked again is answered from there.
TEST_F(PathCache, WhenTheAnsweringFileGoesTheNextOfItsNameAnswers) {
    folder("first", {"dup.json"});
    t_pathid second = folder("second", {"dup.json"});
    std::filesystem::remove(tree.path() / "first/dup.json");
    EXPECT_FALSE(lookup(cache, "dup.json", {}).ok); // this lookup meets the stale record
    CacheFound f = lookup(cache, "dup.json", {});
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.path, second);
}

TEST_F(PathCache, DotNamesAreNeverCachedAndFoldersCanBeFound) {
    t_pathid id = folder("dots", {".hidden.json"});
    tree.mkdir("dots/inner");
    // The folder was first read before "inner" existed, so it has to be read again for the
    // subfolder to get a record.
    pathcache_addfolder(cache, id);
    EXPECT_EQ(pathcache_addentry(cache, nullptr, ".x", id), nullptr);
    EXPECT_FALSE(lookup(cache, ".hidden.json", {}).ok);
    CacheFound f = lookup(cache, "inner", {fourcc("fold")});
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.type, fourcc("fold"));
    EXPECT_EQ(pathcache_addfolder(cache, -32000), -1); // names no folder
}

TEST_F(PathCache, ItListsItsFoldersAndTellsAboutChanges) {
    t_pathid a = folder("a", {"x.json"});
    t_pathid b = folder("b", {});
    t_linklist *paths = reinterpret_cast<t_linklist *>(object_method(cache, gensym("getpaths")));
    ASSERT_NE(paths, nullptr);
    std::vector<t_pathid> ids;
    for (t_atom_long i = 0; i < linklist_getsize(paths); ++i)
        ids.push_back(t_pathid(reinterpret_cast<intptr_t>(linklist_getindex(paths, i))));
    // The list belongs to the caller, and its ids have been copied out by now.
    object_free(paths);
    // Both sides are sorted because the order of the listed folders is not being tested.
    std::sort(ids.begin(), ids.end());
    std::vector<t_pathid> expected{a, b};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);

    // Static, because a lambda passed as a plain function pointer cannot capture a local. It also
    // outlives the cache, which keeps this callback until TearDown. Being static it survives a
    // repeated run of the test, hence the clear.
    static std::vector<std::pair<void *, t_pathid>> told;
    told.clear();
    pathcache_fast_setcallback(
        cache, [](void *user, t_pathid path) { told.emplace_back(user, path); }, &told);
    // The folder record hears from its watcher, and tells the cache later.
    t_object *record = files::pathCacheFolderRecord(cache, a);
    ASSERT_NE(record, nullptr);
    object_method(record, gensym("filechanged"), (void *)"", (void *)intptr_t(a));
    // Nothing may arrive during the filechanged call itself; the callback runs when the scheduler
    // queue is serviced, and then exactly once.
    EXPECT_TRUE(told.empty());
    sched_queue_service();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, &told);
    EXPECT_EQ(told[0].second, a);
}

TEST(ApplicationPathCache, KeepsStepWithTheSearchListAndTakesSingleFiles) {
    fileformat_registertype(gensym(".json"), gensym("JSON"), 0, nullptr, nullptr);
    test::Tree tree{"app-path-cache"};
    tree.put("search/in.json", "{}");
    tree.put("outside/single.json", "{}");
    t_pathid search = tree.id("search");
    t_pathcache_fast *cache = pathcache_fast_application();
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(path_cacheable(search));
    // No cache function is called here or at path_removepath: the change to the search list alone
    // must bring the folder into the cache and take it out. While the folder is cached,
    // path_cacheable answers false for it.
    path_build(path_searchlist(), search, 0);
    EXPECT_TRUE(pathcache_fast_hasfolder(search));
    EXPECT_FALSE(path_cacheable(search));
    EXPECT_TRUE(lookup(cache, "in.json", {}).ok);
    path_removepath(search);
    EXPECT_FALSE(pathcache_fast_hasfolder(search));
    EXPECT_FALSE(lookup(cache, "in.json", {}).ok);

    // The "outside" folder never joins the search list, so this file can be found only through its
    // own record.
    std::string single = (tree.path() / "outside/single.json").string();
    ASSERT_EQ(pathcache_addfile(single.c_str()), 0);
    EXPECT_TRUE(lookup(cache, "single", {fourcc("JSON")}).ok);
    EXPECT_EQ(pathcache_removefile(single.c_str()), 0);
    EXPECT_FALSE(lookup(cache, "single.json", {}).ok);
    EXPECT_EQ(pathcache_removefile(single.c_str()), -1);
    EXPECT_EQ(pathcache_addfile((tree.path() / "outside/none.json").string().c_str()), -1);

    // Atom arrays of paths, symbols or not.
    t_atom av[2];
    atom_setsym(&av[0], gensym(single.c_str()));
    atom_setlong(&av[1], 7);
    t_atomarray *paths = atomarray_new(2, av);
    // The second atom holds the number 7, not a symbol, so it is passed over and the count is 1 of
    // 2.
    EXPECT_EQ(path_addfiles(paths), 1);
    EXPECT_TRUE(lookup(cache, "single.json", {}).ok);
    path_removefiles(paths);
    EXPECT_FALSE(lookup(cache, "single.json", {}).ok);
    object_free(paths);

    // One file added twice is one record: looking it up warns of no other.
    t_atom twice[2];
    atom_setsym(&twice[0], gensym(single.c_str()));
    atom_setsym(&twice[1], gensym(single.c_str()));
    paths = atomarray_new(2, twice);
    // The count is of accepted entries, so naming one file twice gives 2 although a single record
    // results.
    EXPECT_EQ(path_addfiles(paths), 2);
    {
        test::ConsoleCapture console;
        EXPECT_TRUE(lookup(cache, "single.json", {}).ok);
        EXPECT_FALSE(console.contains("multiple files"));
    }
    path_removefiles(paths);
    EXPECT_FALSE(lookup(cache, "single.json", {}).ok);
    object_free(paths);
}

TEST(ApplicationPathCache, ASecondInitialisationReplacesTheCache) {
    test::DebugOutputCapture debug;
    t_pathcache_fast *before = pathcache_fast_application();
    pathcache_init();
    EXPECT_NE(debug.take().find("error: s_pathcache_fast is already allocated!"), std::string::npos);
    EXPECT_NE(pathcache_fast_application(), nullptr);
    (void)before; // freed: only its address is compared
    // The replacement cache must be filled again, not merely allocated: the support folder is
    // already in it.
    EXPECT_TRUE(pathcache_fast_hasfolder(path_getsupportpath()));
}

namespace {

class PathCacheWatching : public test::TakeoverFixture {
protected:
    void at(double t) {
        tick(t);
        // Whole passes: the watchers of other tests' folders, gone from the
        // disk, deliver at the same time and can fill more than one pass.
        test::drainQueue();
        test::drainQueue(); // the rescan is a deferred call made by the first pass
    }
    // Polls in real time, up to 500 waits of 10 ms or about five seconds. The condition is
    // evaluated once more at the end, so it must be harmless to repeat.
    static bool waitFor(const std::function<bool()> &condition) {
        for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    }
    test::Tree tree{"path-cache-watching"};
};

} // namespace

TEST_F(PathCacheWatching, AChangedSearchFolderIsReadAgainASecondLater) {
    fileformat_registertype(gensym(".json"), gensym("JSON"), 0, nullptr, nullptr);
    tree.put("watched/old.json", "{}");
    tree.mkdir("watched/sub");
    t_pathid id = tree.id("watched");
    path_build(path_searchlist(), id, 1);
    t_pathcache_fast *cache = pathcache_fast_application();
    ASSERT_NE(cache, nullptr);
    // The watch has to be open before the folder is touched, or the changes below could go
    // unnoticed.
    ASSERT_TRUE(waitFor([&] { return files::folderWatchIsOpen(id); }));
    double t0 = record->time + 1e5; // logical time only moves on
    tick(t0);
    int before = files::folderWatchArmings(id);
    tree.put("watched/new.json", "{}");
    std::filesystem::remove(tree.path() / "watched/old.json");
    tree.mkdir("watched/added");
    // A higher arming count shows that the watcher has reacted. That may be to the first of the
    // three changes, so the short sleep leaves real time for the others.
    ASSERT_TRUE(waitFor([&] { return files::folderWatchArmings(id) > before; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Logical time stands still while the test sleeps. This jump carries it past the delay, so the
    // rescan becomes due and runs.
    at(t0 + 3000);
    EXPECT_TRUE(lookup(cache, "new", {fourcc("JSON")}).ok);
    EXPECT_FALSE(lookup(cache, "old.json", {}).ok);
    t_pathid added = 0;
    EXPECT_EQ(path_nameinpath("added", id, &added), 0); // the rescan walked the folder again
    path_removepath(id);
}

TEST(ApplicationPathCache, TheDumpTellsTheCountsAndEveryFile) {
    fileformat_registertype(gensym(".json"), gensym("JSON"), 0, nullptr, nullptr);
    test::Tree tree{"path-cache-dump"};
    tree.put("dumped/shown.json", "{}");
    t_pathid id = tree.id("dumped");
    path_build(path_searchlist(), id, 0);
    test::DebugOutputCapture debug;
    pathcache_fast_dump();
    std::string text = debug.take();
    // Only fragments are compared, since the shared cache holds other folders too and its totals
    // vary.
    EXPECT_NE(text.find("pathcache_fast_dump: "), std::string::npos);
    EXPECT_NE(text.find(" folders, "), std::string::npos);
    EXPECT_NE(text.find(test::folderOf(id)), std::string::npos);
    // The file holds "{}", two bytes, so the size column is nine spaces and a 2.
    EXPECT_NE(text.find("         2 'JSON' "), std::string::npos); // the size in ten places, then the type
    EXPECT_NE(text.find(" shown.json"), std::string::npos);
    path_removepath(id);
}

TEST_F(PathCache, AFolderReadAgainKeepsItsPlaceBeforeLaterFolders) {
    t_pathid first = folder("first", {"same.json"});
    t_pathid second = folder("second", {"same.json"});
    // Written after the folder was first read, so finding it below proves that the second reading
    // took place and did not just return early for a known folder.
    tree.put("first/other.json", "{}");
    pathcache_addfolder(cache, first); // as a rescan does
    EXPECT_EQ(lookup(cache, "same.json", {}).path, first);
    EXPECT_EQ(lookup(cache, "same", {JSON}).path, first);
    EXPECT_TRUE(lookup(cache, "other.json", {}).ok);
    // A folder that left the cache comes after the others when it returns.
    files::pathCacheRemoveFolder(cache, first, false);
    // With first gone its same.json no longer hides the other one, and second keeps the lead even
    // after first is added back.
    EXPECT_EQ(lookup(cache, "same.json", {}).path, second);
    pathcache_addfolder(cache, first);
    EXPECT_EQ(lookup(cache, "same.json", {}).path, second);
}
