/*
 * Runs the folder functions against real directories on disk and checks both their return codes
 * and what they leave there. A test fills a temporary tree, turns its folders into path
 * identifiers and passes those on. Walks follow one order: open, step until the step returns 0,
 * then close, which the listing helper wraps up. The copy and emptiness tests also build the
 * awkward layouts, such as a target inside its own source or a link back up, where a plain
 * recursion would not end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "files/fourcc.h"
#include "files_support.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/string_object.h"
#include "tessel/object/object.h"

using namespace tessel;
using tessel::files::fourcc;

namespace {

// An unreadable folder and an empty one both give an empty list, so tests that care about the
// difference call path_openfolder themselves. Types are appended in step with the names and are
// not cleared first, so an index matches between the two only if the caller passes an empty
// vector.
std::vector<std::string> listing(t_pathid id, int16_t flags = 0, std::vector<t_fourcc> *types = nullptr) {
    std::vector<std::string> names;
    t_pathfolder *folder = path_openfolder(id);
    if (!folder) return names;
    t_fourcc type;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(folder, &type, name, flags)) {
        names.push_back(name);
        if (types) types->push_back(type);
    }
    EXPECT_EQ(path_foldernextfile(folder, &type, name, flags), 0); // still the end
    path_closefolder(folder);
    return names;
}

} // namespace

TEST(PathFolders, EntriesComeSortedWithoutCaseAndWithoutTheSystemsExtras) {
    test::Tree tree("path-folders-list");
    // A.txt and a.txt must be two files, which needs a file system that tells case apart.
    for (const char *n : {"b.txt", "A.txt", "a.txt", ".gitignore", ".DS_Store"}) tree.put(n, "x");
    tree.mkdir("c");
    tree.mkdir("bundle.tso");
    // A link whose target does not exist. It is left out of the expected names, as .DS_Store is,
    // while .gitignore stays in.
    symlink("/nowhere/at/all", (tree.path() / "broken").c_str());
    std::vector<t_fourcc> types;
    EXPECT_EQ(listing(tree.id(), 0, &types),
              (std::vector<std::string>{".gitignore", "A.txt", "a.txt", "b.txt", "bundle.tso", "c"}));
    ASSERT_EQ(types.size(), 6u);
    // The indexes follow the sorted names: 1 is A.txt, 4 is bundle.tso and 5 is the folder c.
    EXPECT_EQ(types[1], fourcc("TEXT"));
    EXPECT_EQ(types[4], fourcc("iLaX"));
    EXPECT_EQ(types[5], fourcc("fold"));
    // Without this the second walk would append after the first six types, and index 4 would still
    // show the first walk's value.
    types.clear();
    listing(tree.id(), PATH_NEXT_BUNDLEASFOLDER, &types);
    EXPECT_EQ(types[4], fourcc("fold"));
}

TEST(PathFolders, AFolderThatCannotBeReadOpensNothing) {
    EXPECT_EQ(path_openfolder(10), nullptr);
    EXPECT_EQ(path_openfolder(-32000), nullptr);
    test::Tree tree("path-folders-gone");
    t_pathid id = tree.id("gone");
    std::filesystem::remove(tree.path() / "gone");
    EXPECT_EQ(path_openfolder(id), nullptr); // the identifier stays, the folder is gone
    // A null walk counts as finished, so the null outputs are accepted too, and closing it does
    // nothing harmful.
    EXPECT_EQ(path_foldernextfile(nullptr, nullptr, nullptr, 0), 0);
    path_closefolder(nullptr);
}

TEST(PathFolders, AClosedWalkFreesTheRest) {
    test::Tree tree("path-folders-partial");
    // Twenty entries with one step taken leave nineteen unread when the walk is closed.
    for (int i = 0; i < 20; ++i) tree.put("f" + std::to_string(i), "");
    t_pathfolder *folder = path_openfolder(tree.id());
    ASSERT_NE(folder, nullptr);
    char name[MAX_PATH_CHARS];
    t_fourcc type;
    EXPECT_EQ(path_foldernextfile(folder, &type, name, 0), 1);
    EXPECT_STREQ(name, "f0");
    path_closefolder(folder); // the sanitizer build sees that nothing leaks
}

TEST(PathFolders, MakingAndFindingSubfolders) {
    test::Tree tree("path-folders-make");
    tree.put("full/keep.txt", "x");
    t_pathid root = tree.id();
    t_pathid made = 0, again = 0, found = 0;
    EXPECT_EQ(path_createfolder(root, "new", &made), 0);
    EXPECT_TRUE(std::filesystem::is_directory(tree.path() / "new"));
    // Making a folder that already exists succeeds and hands back the same identifier, so callers
    // need not test for it first.
    EXPECT_EQ(path_createfolder(root, "new", &again), 0);
    EXPECT_EQ(again, made);
    EXPECT_EQ(path_getsubfolder(root, "new", &found), 0);
    EXPECT_EQ(found, made);
    EXPECT_EQ(path_getpath(root, "new", &found), 0);
    EXPECT_EQ(path_getsubfolder(root, "none", &found), -1);

    t_pathid full = 0;
    // The final 1 empties a folder that already exists: keep.txt goes, but the folder keeps its
    // identifier.
    EXPECT_EQ(path_createsubfolder(root, "full", &full, 1), 0);
    EXPECT_TRUE(std::filesystem::is_empty(tree.path() / "full"));
    EXPECT_EQ(full, tree.id("full"));

    // A name must be one real component below the parent. These would climb out, reach deeper, or
    // name the parent itself.
    for (const char *bad : {"..", "a/b", "", "."}) EXPECT_EQ(path_createfolder(root, bad, &made), -1) << bad;
    EXPECT_EQ(path_createfolder(10, "x", &made), -1);
}

TEST(PathFolders, FolderTestsAndExistence) {
    test::Tree tree("path-folders-tests");
    tree.put("f.txt", "x");
    tree.mkdir("d");
    tree.mkdir("p.tso");
    t_pathid id = tree.id();
    EXPECT_TRUE(path_isfolder(id, "d", 0));
    EXPECT_FALSE(path_isfolder(id, "f.txt", 0));
    EXPECT_TRUE(path_isfolder(id, "p.tso", 0));
    // With the last argument at 1 a bundle folder counts as a file; with 0, as above, it is an
    // ordinary folder.
    EXPECT_FALSE(path_isfolder(id, "p.tso", 1));
    EXPECT_FALSE(path_isfolder(id, "none", 0));
    EXPECT_TRUE(path_fileexists(id, "f.txt"));
    EXPECT_TRUE(path_fileexists(id, "d"));
    EXPECT_FALSE(path_fileexists(id, "none"));
    // Identifier 0 with a full path looks the file up by that path.
    EXPECT_TRUE(path_fileexists(0, (tree.path() / "f.txt").c_str()));
}

TEST(PathFolders, NamesAndParents) {
    test::Tree tree("path-folders-names");
    t_pathid sub = tree.id("one/two");
    char name[MAX_PATH_CHARS];
    t_pathid parent = 0;
    EXPECT_EQ(path_getname(sub, name, &parent), 0);
    EXPECT_STREQ(name, "two");
    EXPECT_EQ(parent, tree.id("one"));
    t_pathid top = test::folderId("/tmp");
    EXPECT_EQ(path_getname(top, name, &parent), 0);
    EXPECT_STREQ(name, "tmp");
    EXPECT_EQ(parent, test::folderId("/"));
    // The root has neither a name of its own nor a parent, so the call fails, as it does for an
    // unknown identifier.
    EXPECT_EQ(path_getname(test::folderId("/"), name, &parent), -1);
    EXPECT_EQ(path_getname(-32000, name, &parent), -1);
}

TEST(PathFolders, CopyingFoldersWithExclusions) {
    test::Tree tree("path-folders-copy");
    tree.put("src/a.txt", "a");
    tree.put("src/skip.txt", "s");
    tree.put("src/sub/b.txt", "b");
    tree.put("src/sub/skip.txt", "s");
    tree.put("src/p.tso/bin", "p");
    tree.put("dst/copy/stale.txt", "old");
    t_pathid src = tree.id("src"), dst = tree.id("dst");
    t_pathid made = 0;
    // With 0 as the fourth argument only the files at the top are copied, so sub is absent from
    // the result.
    EXPECT_EQ(path_copyfolder(src, dst, "copy", 0, &made), 0);
    EXPECT_EQ(made, tree.id("dst/copy"));
    EXPECT_TRUE(tree.exists("dst/copy/a.txt"));
    EXPECT_FALSE(tree.exists("dst/copy/stale.txt")); // made anew
    EXPECT_FALSE(tree.exists("dst/copy/sub"));

    t_atom skip;
    atom_setobj(&skip, string_new("skip.txt"));
    t_atomarray *excluded = atomarray_new(1, &skip);
    atomarray_flags(excluded, 1);
    // The exclusion list is matched by name at each level, so skip.txt is dropped from sub as well
    // as from the top. Bundles are copied with their contents.
    EXPECT_EQ(path_copyfolder_recursive(src, dst, "deep", 1, &made, 0, excluded), 0);
    EXPECT_EQ(tree.read("dst/deep/sub/b.txt"), "b");
    EXPECT_EQ(tree.read("dst/deep/p.tso/bin"), "p");
    EXPECT_FALSE(tree.exists("dst/deep/skip.txt"));
    EXPECT_FALSE(tree.exists("dst/deep/sub/skip.txt"));
    // The copy does not take over the exclusion list; the caller still frees it.
    freeobject(reinterpret_cast<t_object *>(excluded));

    tree.put("dst/keep/old.txt", "old");
    // The 1 before the list keeps an existing target and copies into it, so old.txt survives
    // beside the new a.txt.
    EXPECT_EQ(path_copyfolder_recursive(src, dst, "keep", 0, &made, 1, nullptr), 0);
    EXPECT_TRUE(tree.exists("dst/keep/old.txt"));
    EXPECT_TRUE(tree.exists("dst/keep/a.txt"));
}

TEST(PathFolders, AFolderIsNeverCopiedOverItselfOrIntoItselfForEver) {
    test::Tree tree("path-folders-self");
    tree.put("src/a.txt", "a");
    t_pathid root = tree.id(), src = tree.id("src");
    t_pathid made = 0;
    EXPECT_EQ(path_copyfolder(src, root, "src", 1, &made), -1); // would delete the source first
    EXPECT_EQ(tree.read("src/a.txt"), "a");
    // The target lies within the source, so a walk that took in its own output would nest without
    // end. src is copied into inner, but inner is left out of that copy.
    EXPECT_EQ(path_copyfolder(root, src, "inner", 1, &made), 0); // into a folder inside the source
    EXPECT_TRUE(tree.exists("src/inner/src/a.txt"));
    EXPECT_FALSE(tree.exists("src/inner/src/inner"));
}

TEST(PathFolders, AFolderIsEmptyWhenItAndItsSubfoldersHoldOnlyHiddenFiles) {
    // A file whose folder's path passes 511 characters.
    std::string deep;
    // Eleven folder names, a to k, of 50 letters and a slash each make 561 characters, past 511
    // even before the tree's own path is added. The string must outlive the case table, which
    // keeps only a pointer to it.
    for (char c = 'a'; c < 'a' + 11; ++c) deep += std::string(50, c) + "/";
    deep += "x.json";
    struct Case {
        const char *what;
        std::vector<const char *> files, folders;
        int16_t empty;
    } cases[] = {
        {"nothing at all", {}, {}, 1},
        {"only the system's extras and an empty subfolder", {".DS_Store"}, {"sub"}, 1},
        {"hidden files deep down", {".a", "sub/.b", "sub/deeper/.c"}, {}, 1},
        {"a file at the top", {".a", "readme.txt"}, {}, 0},
        {"a file deep down", {"sub/deeper/x.json"}, {}, 0},
        {"a plain file inside a hidden folder", {".hidden/config"}, {}, 0},
        {"a file deep down a long path", {deep.c_str()}, {}, 0},
    };
    for (const Case &c : cases) {
        // A new tree for each case, so that files of one case cannot make the next one non-empty.
        test::Tree tree("path-folders-empty");
        for (const char *f : c.folders) tree.mkdir(f);
        for (const char *f : c.files) tree.put(f, "x");
        EXPECT_EQ(path_folderisempty(tree.id()), c.empty) << c.what;
    }
}

TEST(PathFolders, AFolderThatCannotBeReadOrLinksBackUpCountsAsEmpty) {
    EXPECT_EQ(path_folderisempty(-32000), 1);
    test::Tree tree("path-folders-empty-loop");
    tree.put("sub/.only", "x");
    // sub/up points at the top of the tree, which closes a loop: top, sub, up, top.
    symlink(tree.path().c_str(), (tree.path() / "sub" / "up").c_str());
    EXPECT_EQ(path_folderisempty(tree.id()), 1) << "the link back up is not walked again";
    tree.put("late.txt", "x");
    // The walk starts in sub, where .only is hidden, follows up to the top and finds late.txt
    // there.
    EXPECT_EQ(path_folderisempty(tree.id("sub")), 0) << "reached through the link, the file counts";
}
