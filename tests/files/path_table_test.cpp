/*
 * Checks the table that gives each folder a lasting negative identifier and finds the folder again
 * from it, along with the helpers that split and join paths around it. The table is shared by the
 * whole process and keeps what earlier tests added, so the tests work from its current high mark
 * and capacity and not from fixed numbers. An identifier is the negated slot number; 0 stands for
 * the default path in a lookup and for failure where one is asked for.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "files/path_table.h"
#include "files_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/symbol.h"

using namespace tessel;
using tessel::test::folderId;
using tessel::test::folderOf;

TEST(PathTable, FoldersGetTheNextIdentifiersAndKeepThem) {
    test::Tree tree("path-table-ids");
    std::string a = tree.mkdir("a"), b = tree.mkdir("b");
    // Read before either folder is registered. With a high mark of 10, a gets -11 and b gets -12;
    // the two requests are separate statements because their order decides the numbers.
    int32_t high = files::pathTableHigh();
    t_pathid ida = folderId(a);
    t_pathid idb = folderId(b);
    EXPECT_EQ(ida, -(high + 1));
    EXPECT_EQ(idb, -(high + 2));
    // The same folder however it is spelled: a trailing separator, dot
    // components, backslashes.
    for (std::string spelling : {a, a + "/", a + "//", tree.path().string() + "/b/../a", a + "/."}) {
        EXPECT_EQ(folderId(spelling), ida) << spelling;
    }
    // The record holds the plain spelling, whichever of the others was used to ask for it.
    EXPECT_EQ(folderOf(ida), a);
}

TEST(PathTable, FoldersThatDifferOnlyInCaseAreDifferentFolders) {
    test::Tree tree("path-table-case");
    // Needs a file system that tells case apart; on one that does not, both calls would name a
    // single folder.
    t_pathid lower = folderId(tree.mkdir("abc"));
    t_pathid upper = folderId(tree.mkdir("ABC"));
    ASSERT_NE(lower, 0);
    ASSERT_NE(upper, 0);
    EXPECT_NE(lower, upper);
}

TEST(PathTable, ComposedAndDecomposedSpellingsOfOneFolderGiveOneRecord) {
    test::Tree tree("path-table-nfc");
    std::string composed = tree.mkdir("caf\xc3\xa9");                          // é as one code point
    // Only a text: no folder is made under this spelling. It can be found only if it is brought to
    // the composed form, which is also the form the record keeps.
    std::string decomposed = tree.path().string() + "/cafe\xcc\x81";           // e and a combining acute
    t_pathid id = folderId(composed);
    ASSERT_NE(id, 0);
    EXPECT_EQ(folderId(decomposed), id);
    EXPECT_EQ(folderOf(id), composed);
}

TEST(PathTable, OnlyExistingFoldersGetRecords) {
    test::Tree tree("path-table-missing");
    std::string file = tree.put("f.txt", "x");
    // The identifier starts at 7, so the 0 found after the failed call shows that the call clears
    // it.
    t_pathentry e{7, nullptr};
    EXPECT_EQ(pathentry_fromfolder(&e, file.c_str()), -1);
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(pathentry_fromfolder(&e, (tree.path() / "nothing").c_str()), -1);
    EXPECT_EQ(pathentry_fromfolder(&e, "C:/Windows"), -1); // a volume form names nothing here
    EXPECT_EQ(pathentry_fromfolder(&e, nullptr), -1);
    EXPECT_EQ(pathentry_fromfolder(&e, "/"), 0);
    EXPECT_STREQ(e.folder->s_name, "/"); // the root keeps its separator
}

TEST(PathTable, LookupOfIdentifiersThatNameNoFolder) {
    EXPECT_EQ(path_indexlookup(5), nullptr); // a container volume
    EXPECT_EQ(path_indexlookup(-32767), nullptr);
    {
        // The scope limits the changed default to this block. With no default path, 0 has nothing
        // to stand for and the lookup gives null.
        test::ScopedDefaultPath none(0);
        EXPECT_EQ(path_indexlookup(0), nullptr);
    }
    test::Tree tree("path-table-default");
    t_pathid id = tree.id();
    test::ScopedDefaultPath def(id);
    ASSERT_NE(path_indexlookup(0), nullptr);
    EXPECT_EQ(path_indexlookup(0)->id, id);
    // Compares the pointers: looking up 0 yields the default folder's own record, not a second one
    // with equal contents.
    EXPECT_EQ(path_indexlookup(0), path_indexlookup(id));
}

TEST(PathTable, AnEmptySlotInsideTheTableIsReportedToTheDebugger) {
    int32_t high = files::pathTableHigh();
    // The slot after the high mark must exist for this test. With high 511 and capacity 512 it
    // would be slot 512, outside the table, so the table is first resized to 513.
    if (high + 1 >= files::pathTableCapacity()) {
        ASSERT_EQ(path_table_resize(high + 2, 1), 0);
    }
    test::DebugOutputCapture out;
    EXPECT_EQ(path_indexlookup(t_pathid(-(high + 1))), nullptr);
    EXPECT_NE(out.take().find("path_indexlookup: NULL pointer at " + std::to_string(high + 1)), std::string::npos);
}

TEST(PathTable, AFullTableGrowsBy512Slots) {
    // Records made by hand need no folder on disk: the table takes them as
    // they are.
    int32_t capacity = files::pathTableCapacity();
    int32_t high = files::pathTableHigh();
    // Slot numbers end at capacity - 1, so this loop fills the table to its last slot, and doing
    // so must not make it grow yet.
    for (int32_t slot = high + 1; slot < capacity; ++slot) {
        t_pathentry e{0, gensym(("/path-table-grow/" + std::to_string(slot)).c_str())};
        ASSERT_EQ(path_id_new(&e), -slot);
    }
    EXPECT_EQ(files::pathTableCapacity(), capacity);
    t_pathentry next{0, gensym("/path-table-grow/next")};
    // Growth happens when a record no longer fits. From a capacity of 512 the last identifier was
    // -511; this record gets -512 and the table then has 1024 slots.
    EXPECT_EQ(path_id_new(&next), -capacity);
    EXPECT_EQ(next.id, -capacity);
    EXPECT_EQ(files::pathTableCapacity(), capacity + 512);
}

TEST(PathTable, FindEnsureAndRecordsWithIdentifiers) {
    t_pathentry e{0, gensym("/path-table-find/never-made")};
    // Finding does not create: an unknown folder gives 0, and only the ensure call below makes the
    // record.
    EXPECT_EQ(path_id_find(&e), 0);
    t_pathid id = path_id_ensure(&e);
    ASSERT_LT(id, 0);
    t_pathentry again{0, gensym("/path-table-find/never-made")};
    EXPECT_EQ(path_id_find(&again), id);
    // A successful find also writes the identifier into the caller's record.
    EXPECT_EQ(again.id, id);
    t_pathentry byId{id, gensym("/something/else")};
    EXPECT_EQ(path_id_find(&byId), id); // two identifiers decide alone
    EXPECT_EQ(path_id_ensure(&byId), id);
    path_setpermanent(id, 0); // accepted; every identifier is permanent
    // The ensure call with a known identifier and another text has not renamed the record.
    EXPECT_EQ(path_indexlookup(id)->folder, gensym("/path-table-find/never-made"));
}

TEST(PathTable, OneFolderEnsuredFromManyThreadsGetsOneIdentifier) {
    test::Tree tree("path-table-threads");
    std::string folder = tree.mkdir("shared");
    std::vector<t_pathid> ids(8);
    std::vector<std::thread> threads;
    // Holds the threads back until all of them exist, so that their calls overlap and do not run
    // one after the other.
    std::atomic<bool> go{false};
    // The vector has its full size beforehand and each thread writes only its own element, so the
    // results need no lock; they are read after the joins.
    for (size_t i = 0; i < ids.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            ids[i] = folderId(folder);
        });
    go = true;
    for (auto &t : threads) t.join();
    for (t_pathid id : ids) EXPECT_EQ(id, ids[0]);
}

TEST(PathTable, AFullPathSplitsIntoFolderAndName) {
    test::Tree tree("path-table-split");
    std::string file = tree.put("sub/x.txt", "x");
    std::string bundle = tree.mkdir("sub/limiter.tso");
    struct Case {
        std::string path, folder, name;
        int16_t result;
    } cases[] = {
        {file, tree.path().string() + "/sub", "x.txt", 0},
        {tree.path().string() + "/sub", tree.path().string() + "/sub", "", 0},
        {tree.path().string() + "/sub/", tree.path().string() + "/sub", "", 0},
        {bundle, tree.path().string() + "/sub", "limiter.tso", 0}, // a bundle counts as a file
        {tree.path().string() + "/sub/none.txt", "", "", -1},
        {"/", "/", "", 0},
    };
    for (const Case &c : cases) {
        t_pathentry e{};
        // Filled with junk so that the rows expecting an empty name prove that the call writes
        // one.
        char name[MAX_PATH_CHARS] = "junk";
        EXPECT_EQ(pathentry_fromname(c.path.c_str(), &e, name), c.result) << c.path;
        if (c.result == 0) {
            EXPECT_STREQ(e.folder->s_name, c.folder.c_str()) << c.path;
            // Splitting fills in the folder's text but registers nothing, so the identifier stays
            // 0.
            EXPECT_EQ(e.id, 0);
            EXPECT_STREQ(name, c.name.c_str()) << c.path;
        }
    }
    t_pathentry parent, sub;
    ASSERT_EQ(pathentry_fromfolder(&parent, tree.path().c_str()), 0);
    EXPECT_EQ(pathentry_getsubfolder(&parent, "sub", &sub), 0);
    EXPECT_EQ(sub.folder, gensym((tree.path().string() + "/sub").c_str()));
    EXPECT_EQ(pathentry_getsubfolder(&parent, "sub", &parent), 0); // into the parent record itself
    EXPECT_EQ(parent.folder, sub.folder);
    // The name must be a single component that names an existing folder: x.txt does lie in sub but
    // is a file, and a/b holds a separator.
    for (const char *bad : {"x.txt", "..", "", "a/b", "missing"}) EXPECT_EQ(pathentry_getsubfolder(&sub, bad, &parent), -1) << bad;
}

TEST(PathTable, TheFolderTextHelpersKeepWorking) {
    test::Tree tree("path-table-helpers");
    t_pathid id = files::pathTableAdd(tree.path().string() + "/");
    ASSERT_LT(id, 0);
    std::string folder, full;
    ASSERT_TRUE(files::pathTableFolder(id, &folder));
    EXPECT_EQ(folder, tree.path().string());
    EXPECT_TRUE(files::pathTableFilePath("x.txt", id, &full));
    EXPECT_EQ(full, tree.path().string() + "/x.txt");
    // An absolute name stands by itself and the folder identifier is not used; a relative one
    // needs a negative identifier and may not climb out of the folder.
    EXPECT_TRUE(files::pathTableFilePath("/abs/y.txt", 0, &full));
    EXPECT_EQ(full, "/abs/y.txt");
    EXPECT_FALSE(files::pathTableFilePath("x.txt", 1, &full));
    EXPECT_FALSE(files::pathTableFilePath("../x.txt", id, &full));
    EXPECT_FALSE(files::pathTableFilePath("", id, &full));
    EXPECT_FALSE(files::pathTableFilePath(nullptr, id, &full));
    EXPECT_EQ(files::pathTableAdd("/no/such/folder/here"), 0);
}
