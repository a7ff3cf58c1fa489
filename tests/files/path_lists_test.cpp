/*
 * Checks the linked lists of search folders: how they are built from disk, stepped through,
 * searched, pruned and rescanned. path_build turns a folder into nodes that carry the folder's
 * identifier, the root the walk began at and the parent directly above. Some tests build into the
 * fixture's own list, others into the search, startup and help lists that the whole program
 * shares. Those shared lists outlive a test, so a test that adds to them also takes its folders
 * out again. Comparisons go through view, which shows only the nodes inside the test's own tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/path_lists_internal.h"
#include "files_support.h"
#include "platform/executable.h"
#include "support/console_capture.h"
#include "tessel/files/path_cache.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel;

namespace {

// A node reduced to what the tests compare. The folder is text, so that expected lists read like
// paths, while root and parent stay identifiers. The defaulted comparison lets whole vectors be
// checked at once, order included.
struct NodeView {
    std::string folder; // relative to the tree
    t_pathid root, parent;
    int16_t recursive;
    bool operator==(const NodeView &) const = default;
};

// Keeps list order and cuts the tree's path off the front, with its slash: for a tree at /t/p, the
// folder /t/p/top/b becomes top/b. The tree's own folder has nothing left after the cut and is
// shown as a dot.
std::vector<NodeView> view(t_pathnode *list, const test::Tree &tree) {
    std::vector<NodeView> out;
    std::string base = tree.path().string();
    for (t_pathnode *n = list; n; n = n->next) {
        std::string folder = test::folderOf(n->id);
        if (folder.rfind(base, 0) != 0) continue; // folders of other tests and of start-up
        folder = folder.size() == base.size() ? "." : folder.substr(base.size() + 1);
        out.push_back({folder, n->root, n->parent, n->recursive});
    }
    return out;
}

// The next pointer is read before the node is freed, since it lives inside that node. The list
// ends up null, so freeing it a second time does nothing.
void freeList(t_pathnode **list) {
    while (*list) {
        t_pathnode *next = (*list)->next;
        sysmem_freeptr(*list);
        *list = next;
    }
}

// A folder tree with subfolders at several depths, a hidden one, a plug-in
// bundle and a plain file.
class PathLists : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *f : {"top/b/x", "top/A", "top/.hidden/y", "top/c.tso/z", "top/b/x/deep"}) tree.mkdir(f);
        tree.put("top/file.txt", "t");
        top = tree.id("top");
    }
    // Frees the fixture's own list only; nodes in the shared lists are the business of the test
    // that put them there.
    void TearDown() override { freeList(&list); }
    test::Tree tree{"path-lists"};
    t_pathid top = 0;
    t_pathnode *list = nullptr;
};

} // namespace

TEST_F(PathLists, ARecursiveBuildAddsEverySubfolderSortedAndDepthFirst) {
    path_build(&list, top, 1);
    t_pathid b = tree.id("top/b"), x = tree.id("top/b/x");
    // The root is top throughout, while the parent is the folder directly above, or 0 for the root
    // itself. x and deep come right after b because a folder's subfolders are walked before its
    // next sibling. The hidden folder, the bundle and the plain file get no node.
    std::vector<NodeView> expected = {
        {"top", top, 0, 1},
        {"top/A", top, top, 1},
        {"top/b", top, top, 1},
        {"top/b/x", top, b, 1},
        {"top/b/x/deep", top, x, 1},
    };
    EXPECT_EQ(view(list, tree), expected);
    // The same folder again adds nothing, not even its subfolders.
    path_build(&list, top, 1);
    EXPECT_EQ(view(list, tree), expected);
    // A folder already in the list keeps its node.
    t_pathnode *node = reinterpret_cast<t_pathnode *>(sysmem_newptrclear(sizeof(t_pathnode)));
    node->id = b;
    t_pathnode *existing = nullptr;
    // A refused node is not taken over by the list, so the caller must free it. The node already
    // there is handed back, and its parent shows that it is the one from the walk.
    EXPECT_FALSE(pathlist_addnode(&list, node, &existing));
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->parent, top);
    sysmem_freeptr(node);
    // Identifier 0 builds nothing.
    path_build(&list, 0, 1);
    EXPECT_EQ(view(list, tree).size(), expected.size());
}

TEST_F(PathLists, AFlatBuildAddsTheFolderAlone) {
    path_build(&list, top, 0);
    EXPECT_EQ(view(list, tree), (std::vector<NodeView>{{"top", top, 0, 0}}));
}

TEST_F(PathLists, ALinkBackToAnAncestorIsNotWalkedForEver) {
    // The link makes top reachable again below b. The identifier is already in the list, so the
    // walk stops there and the five folders stay five nodes.
    std::filesystem::create_directory_symlink(tree.path() / "top", tree.path() / "top/b/loop");
    path_build(&list, top, 1);
    size_t count = 0;
    // Counts the raw list instead of using view, so that a node listed under any other path would
    // show up too.
    for (t_pathnode *n = list; n; n = n->next) ++count;
    EXPECT_EQ(count, 5u);
}

TEST_F(PathLists, RemovingByRootTakesTheWholeWalk) {
    t_pathid other = tree.id("other");
    path_build(&list, top, 1);
    path_build(&list, other, 0);
    // A walked subfolder is no root: nothing goes.
    EXPECT_NE(path_removefromlist(&list, tree.id("top/b")), 0);
    // Five nodes from the walk of top and one for other.
    EXPECT_EQ(view(list, tree).size(), 6u);
    EXPECT_EQ(path_removefromlist(&list, top), 0);
    EXPECT_EQ(view(list, tree), (std::vector<NodeView>{{"other", other, 0, 0}}));
}

TEST_F(PathLists, StepsThroughAList) {
    path_build(&list, top, 1);
    std::vector<t_pathid> seen;
    // Identifier 0 asks for the first node; after that each call replaces the identifier with the
    // one that follows it. A nonzero result ends the loop.
    t_pathid id = 0;
    while (path_getnext(list, &id) == 0) seen.push_back(id);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], top);
    EXPECT_EQ(seen[4], tree.id("top/b/x/deep"));
    t_pathid stranger = tree.id("elsewhere");
    // An identifier that is not in the list has no successor, so stepping from it fails instead of
    // starting over.
    EXPECT_EQ(path_getnext(list, &stranger), -1);
    t_pathid first = 0;
    EXPECT_EQ(path_getnext(nullptr, &first), -1);
}

TEST_F(PathLists, NamedFoldersJoinTheirListsByKind) {
    std::string text = (tree.path() / "top/b").string();
    EXPECT_EQ(path_addnamed(2, text.c_str(), 1), -1); // no list of that kind
    EXPECT_EQ(path_addnamed(PATHLIST_STARTUP, (tree.path() / "missing").string().c_str(), 0), -1);
    ASSERT_EQ(path_addnamed(PATHLIST_STARTUP, text.c_str(), 1), 0);
    // A file names the folder that holds it.
    ASSERT_EQ(path_addnamed(PATHLIST_HELP, (tree.path() / "top/file.txt").string().c_str(), 0), 0);
    // The folder b was added with its walk, which gives b, x and deep.
    EXPECT_EQ(view(*path_startuplist(), tree).size(), 3u);
    EXPECT_EQ(view(*path_helplist(), tree), (std::vector<NodeView>{{"top", top, 0, 0}}));
    // Here b is the root of its own walk, so removing it by root takes x and deep along.
    path_removefromlist(path_startuplist(), tree.id("top/b"));
    path_removefromlist(path_helplist(), top);
    EXPECT_TRUE(view(*path_startuplist(), tree).empty());
}

TEST_F(PathLists, SearchFoldersAreFoundByTheirOwnNameExactly) {
    // A second folder named A, so that the name alone is ambiguous and list order has to decide.
    tree.mkdir("second/A");
    t_pathid second = tree.id("second");
    path_build(path_searchlist(), top, 1);
    path_build(path_searchlist(), second, 1);
    t_pathid found = 0;
    ASSERT_EQ(nameinpath("A", &found), 0);
    EXPECT_EQ(found, tree.id("top/A")); // the first in list order
    EXPECT_EQ(nameinpath("a", &found), -1);
    EXPECT_EQ(nameinpath("deep", &found), 0);
    // Among the folder and its walk's first level only.
    ASSERT_EQ(path_nameinpath("A", second, &found), 0);
    EXPECT_EQ(found, tree.id("second/A"));
    // deep lies three levels below top, so the limited search misses it although nameinpath finds
    // it.
    EXPECT_EQ(path_nameinpath("deep", top, &found), -1);
    EXPECT_EQ(path_nameinpath("x", tree.id("top/b"), &found), 0);
    path_removepath(top);
    path_removepath(second);
    EXPECT_EQ(nameinpath("deep", &found), -1);
}

TEST_F(PathLists, SystemFoldersComeFromTheSupportFolderThenTheApplicationFolder) {
    tree.mkdir("app/resources/interfaces");
    tree.mkdir("app/interfaces");
    tree.mkdir("app/patchers");
    tree.mkdir("app/resources/support/lists-test-tools");
    // interfaces exists under both folders and patchers only under the application folder, which
    // shows which of the two is asked first.
    test::ScopedAppFolders folders(tree.id("app"), tree.id("app/resources"));
    t_pathid found = 0;
    ASSERT_EQ(path_sysnameinpath("interfaces", &found), 0);
    EXPECT_EQ(found, tree.id("app/resources/interfaces"));
    ASSERT_EQ(path_sysnameinpath("patchers", &found), 0);
    EXPECT_EQ(found, tree.id("app/patchers"));
    // The "support" folder's subfolders count once they are search folders.
    EXPECT_EQ(path_sysnameinpath("lists-test-tools", &found), -1);
    path_build(path_searchlist(), tree.id("app/resources/support"), 1);
    ASSERT_EQ(path_sysnameinpath("lists-test-tools", &found), 0);
    EXPECT_EQ(found, tree.id("app/resources/support/lists-test-tools"));
    path_removepath(tree.id("app/resources/support"));
}

TEST_F(PathLists, TheSearchListRemovesAFolderWithOrWithoutItsWalk) {
    path_build(path_searchlist(), top, 1);
    // With 1 the folder goes together with what was walked below it, even though b is not a root.
    // path_removefromlist would refuse it.
    searchpath_remove(nullptr, tree.id("top/b"), 1);
    EXPECT_EQ(view(*path_searchlist(), tree),
              (std::vector<NodeView>{{"top", top, 0, 1}, {"top/A", top, top, 1}}));
    // With 0 only the node itself goes. top/A stays and still names top as its root and parent,
    // although top has left the list.
    searchpath_remove(nullptr, top, 0);
    EXPECT_EQ(view(*path_searchlist(), tree), (std::vector<NodeView>{{"top/A", top, top, 1}}));
    searchpath_remove(nullptr, tree.id("top/A"), 0);
    EXPECT_TRUE(view(*path_searchlist(), tree).empty());
}

TEST_F(PathLists, ARescanFollowsTheFoldersOnDisk) {
    path_build(path_searchlist(), top, 1);
    std::filesystem::remove_all(tree.path() / "top/b");
    tree.mkdir("top/new/inner");
    // One rescan has to do both jobs: drop b with x and deep, and add new with inner below it in
    // sorted place.
    files::searchpath_folderchanged(nullptr, top);
    t_pathid made = tree.id("top/new");
    EXPECT_EQ(view(*path_searchlist(), tree), (std::vector<NodeView>{{"top", top, 0, 1},
                                                                       {"top/A", top, top, 1},
                                                                       {"top/new", top, top, 1},
                                                                       {"top/new/inner", top, made, 1}}));
    // No node may keep its mark once the rescan is over. The loop covers the whole shared list,
    // other folders' nodes included.
    for (t_pathnode *n = *path_searchlist(); n; n = n->next) EXPECT_EQ(n->mark, 0);
    // A folder that went away leaves with its walk.
    std::filesystem::remove_all(tree.path() / "top");
    files::searchpath_folderchanged(nullptr, top);
    EXPECT_TRUE(view(*path_searchlist(), tree).empty());
}

TEST_F(PathLists, TheSearchListIsListedLineByLine) {
    path_build(path_searchlist(), top, 0);
    t_handle h = pathlist_text();
    ASSERT_NE(h, nullptr);
    // The length is taken from the handle's size, not from a terminator. The caller frees the
    // handle.
    std::string text(*h, sysmem_handlesize(h));
    sysmem_freehandle(h);
    EXPECT_NE(text.find(test::folderOf(top) + "\n"), std::string::npos);
    // The capture has to exist before the list is posted, or the lines would be missed.
    test::ConsoleCapture console;
    t_pathnode *mine = nullptr;
    path_build(&mine, top, 0);
    pathlist_post(mine);
    EXPECT_TRUE(console.contains(" " + test::folderOf(top)));
    freeList(&mine);
    path_removepath(top);
}

TEST(PathInit, StartUpRegisteredTheApplicationsFoldersAndPublishedTheLists) {
    std::string exe = platform::executablePath();
    std::string appFolder = exe.substr(0, exe.rfind('/'));
    EXPECT_EQ(test::folderOf(path_getapppath()), appFolder);
    EXPECT_EQ(path_getdefault(), path_getapppath());
    // Test programs have no "resources" folder: the application folder serves.
    EXPECT_EQ(path_getsupportpath(), path_getapppath());
    ASSERT_NE(*path_searchlist(), nullptr);
    EXPECT_EQ((*path_searchlist())->id, path_getsupportpath());
    // The symbol holds the address of the list's head pointer, not the first node, so it stays
    // right when the list changes.
    EXPECT_EQ(gensym("__pathlist_search__")->s_thing, path_searchlist());
    EXPECT_EQ(gensym("__pathlist_default__")->s_thing, path_defaultlist());
    EXPECT_EQ(gensym("##temppath##")->s_thing, reinterpret_cast<void *>(&path_tempfolder));
    EXPECT_EQ(*static_cast<int16_t *>(gensym("__pref_resfile__")->s_thing), -1);
    EXPECT_EQ(tesselversion(), 0x735);
    // The search path is cached.
    ASSERT_NE(pathcache_fast_application(), nullptr);
    EXPECT_TRUE(pathcache_fast_hasfolder(path_getsupportpath()));
}

TEST(PathAddFolders, OnlyFoldersThatMayBeCachedAreSent) {
    test::Tree tree{"path-add-folders"};
    tree.mkdir("free");
    t_atom av[4];
    // Of the four entries only the first counts: the second does not exist, the third is reserved
    // and the fourth is a number instead of a path. That gives the result 1.
    atom_setsym(&av[0], gensym((tree.path() / "free").string().c_str()));
    atom_setsym(&av[1], gensym((tree.path() / "missing").string().c_str()));
    atom_setsym(&av[2], gensym(test::folderOf(path_getapppath()).c_str())); // reserved, and cached already
    atom_setlong(&av[3], 3);
    t_atomarray *paths = atomarray_new(4, av);
    EXPECT_EQ(path_addfolders(paths), 1);
    EXPECT_EQ(path_addfolders(nullptr), 0);
    object_free(paths);
}

TEST(PathLists_Listing, TheStartupFolderIsPostedOrItsAbsence) {
    test::ConsoleCapture console;
    // No startup folder is named at this point, so the line posted tells of its absence.
    path_poststartuppath();
    EXPECT_TRUE(console.contains(" <no named path>"));
}
