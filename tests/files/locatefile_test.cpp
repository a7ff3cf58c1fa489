/*
 * Checks how a name is resolved over open containers, path lists and plain paths, mostly through
 * lookup(), which refreshes the path cache, passes a writable copy of the name and gathers what
 * the call wrote back. The fixture puts an empty folder on the default list, and the tests add
 * files, listed folders and containers to it. The returned path tells the sources apart: it is a
 * container's volume number or a listed folder's id. Containers are written to a folder that is on
 * no list, so their members can be reached only through the open container.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "files/container_record.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "files/locatefile_support.h"
#include "support/console_capture.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"

using namespace tessel::test;
using tessel::files::fourcc;
using tessel::files::PathList;

namespace {

const t_fourcc kJson[] = {fourcc("JSON")};

// What one lookup gave back; path and type stay 0 when the call does not write them.
struct Found {
    int16_t result;
    std::string name;
    t_pathid path = 0;
    t_fourcc type = 0;
};

// A negative flags value picks locatefile_extended, and 0 or more goes to locatefile_pathlists as
// it is, so passing 0 still means the call that takes flags. The name has to fit into
// MAX_PATH_CHARS with its end mark.
Found lookup(const char *name, const t_fourcc *types = nullptr, int16_t count = 0, int flags = -1) {
    catchUpPathCache();
    char buf[MAX_PATH_CHARS];
    // The lookup rewrites its buffer, for instance from "limiter" to "limiter.tesselpat", so it
    // cannot be given the literal.
    std::strcpy(buf, name);
    Found f{};
    f.result = flags < 0 ? locatefile_extended(buf, &f.path, &f.type, types, count)
                         : locatefile_pathlists(buf, &f.path, &f.type, types, count, flags);
    f.name = buf;
    return f;
}

class Locatefile : public ::testing::Test {
protected:
    TempFolder appFolder{"locate-app"};
    TempFolder containerFolder{"locate-coll"};
    // Declared after appFolder because it takes that folder's path when it is built; it also
    // leaves the default list before the folder object goes.
    ListedFolder defaults{PathList::Default, appFolder};
};

} // namespace

// The same file name exists in the default folder and in the container, so only the returned path
// shows which one won.
TEST_F(Locatefile, APatcherLoadedFromAContainerFindsTheContainersFileFirst) {
    appFolder.write("limiter.tesselpat", "{}");
    OpenContainer c(containerFolder, "app.tsf", {{"limiter.tesselpat", "JSON", "{}"}});
    ASSERT_NE(c.get(), nullptr);
    {
        // The inner scope ends the load, while the container stays open for the second lookup.
        LoadingFromContainer loading(c.vol());
        Found f = lookup("limiter", kJson, 1);
        EXPECT_EQ(f.result, 0);
        EXPECT_EQ(f.path, c.vol());
        EXPECT_EQ(f.name, "limiter.tesselpat");
    }
    // Outside that load an open container still comes before the default
    // folder, by the exact name.
    Found f = lookup("limiter.tesselpat", kJson, 1);
    EXPECT_EQ(f.path, c.vol());
}

TEST_F(Locatefile, ALowPriorityEntryStandsOnlyWhenNothingLaterIsFound) {
    OpenContainer c(containerFolder, "app.tsf",
                    {{"shared.txt", "TEXT", "c", XPCENTRY_FLAG_LOWPRIORITY},
                     {"only.txt", "TEXT", "c", XPCENTRY_FLAG_LOWPRIORITY}});
    appFolder.write("shared.txt", "disk");
    // Both places hold shared.txt, so the low-priority member gives way to the disk file; only.txt
    // has no rival, and its container entry is returned with its type.
    Found shared = lookup("shared.txt");
    EXPECT_EQ(shared.result, 0);
    EXPECT_EQ(shared.path, defaults.id());
    Found only = lookup("only.txt");
    EXPECT_EQ(only.result, 0);
    EXPECT_EQ(only.path, c.vol());
    EXPECT_EQ(only.type, fourcc("TEXT"));
}

TEST_F(Locatefile, ANameWithFoldersThatIsNoPathIsLookedForInContainersOnly) {
    TempFolder searchFolder("locate-search");
    searchFolder.write("limiter.tesselpat", "{}");
    ListedFolder search(PathList::Search, searchFolder);
    ASSERT_EQ(lookup("limiter.tesselpat", kJson, 1).result, 0); // it is on the search path
    // The same file was just found by its bare name, so this miss comes from the folder part and
    // not from an unlisted or uncached file.
    Found missing = lookup("sub/limiter.tesselpat", kJson, 1);
    EXPECT_NE(missing.result, 0);
    EXPECT_EQ(missing.name, "sub/limiter.tesselpat"); // given back unchanged

    OpenContainer c(containerFolder, "app.tsf", {{"limiter.tesselpat", "JSON", "{}"}});
    // In a container the folder part is dropped and the last part is matched, so the name comes
    // back as "limiter.tesselpat".
    Found inContainer = lookup("sub/limiter.tesselpat", kJson, 1);
    EXPECT_EQ(inContainer.result, 0);
    EXPECT_EQ(inContainer.path, c.vol());
    EXPECT_EQ(inContainer.name, "limiter.tesselpat");
}

TEST_F(Locatefile, ListsAreSearchedInOrderWithSuffixCompletionOnlyForBareNames) {
    appFolder.write("limiter.tesselpat", "{}");
    // Files are in place before their folder joins the search path, as the
    // path cache reads a folder when it joins.
    TempFolder more("locate-more");
    more.write("reverb.tesselpat", "{}");
    // A decoy: if completion were tried on a name that already has its suffix, "limiter.tesselpat"
    // could end up here instead of in the default folder.
    more.write("limiter.tesselpat.tesselpat", "{}");
    ListedFolder listed(PathList::Search, more);
    // A result of 0 means found and 1 not found. On a miss the name comes back as it was passed,
    // and inDefault has no meaning.
    struct Case {
        const char *name;
        const t_fourcc *types;
        int16_t count;
        int16_t result;
        const char *found;
        bool inDefault;
    } cases[] = {
        {"limiter", kJson, 1, 0, "limiter.tesselpat", true},
        {"limiter.tesselpat", kJson, 1, 0, "limiter.tesselpat", true}, // no completion tried
        {"reverb", kJson, 1, 0, "reverb.tesselpat", false},            // through the search path
        {"REVERB.tesselpat", nullptr, 0, 0, "reverb.tesselpat", false}, // the path cache ignores case
        {"limiter", nullptr, 0, 1, "limiter", false},                   // no types, no completion
        {"nothing", kJson, 1, 1, "nothing", false},
    };
    for (const Case &c : cases) {
        Found f = lookup(c.name, c.types, c.count);
        EXPECT_EQ(f.result, c.result) << c.name;
        EXPECT_EQ(f.name, c.found) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(f.path, c.inDefault ? defaults.id() : listed.id()) << c.name;
            EXPECT_EQ(f.type, fourcc("JSON")) << c.name;
        }
    }
}

// Each file is first found with flags 0, so the miss that follows is due to the flag alone.
TEST_F(Locatefile, FlagsSkipTheDefaultListOrTheContainers) {
    appFolder.write("a.txt", "a");
    OpenContainer c(containerFolder, "app.tsf", {{"b.txt", "TEXT", "b"}});
    EXPECT_EQ(lookup("a.txt", nullptr, 0, 0).result, 0);
    EXPECT_NE(lookup("a.txt", nullptr, 0, LOCATEFILE_NODEFAULTLIST).result, 0);
    EXPECT_EQ(lookup("b.txt", nullptr, 0, 0).result, 0);
    EXPECT_NE(lookup("b.txt", nullptr, 0, LOCATEFILE_NOCONTAINERS).result, 0);
}

TEST_F(Locatefile, ContainerOnlyLookupsFallBackOnTheSupportListAndSayWhatIsMissing) {
    TempFolder supportFolder("locate-support");
    ListedFolder support(PathList::Support, supportFolder);
    appFolder.write("disk.txt", "d");
    supportFolder.write("help.txt", "h");
    ConsoleCapture console;

    // The file is on the default list, but this flag leaves that list out, and the miss is
    // reported on the console.
    Found onDisk = lookup("disk.txt", nullptr, 0, LOCATEFILE_CONTAINERONLY);
    EXPECT_NE(onDisk.result, 0);
    EXPECT_EQ(onDisk.name, "disk.txt");
    EXPECT_TRUE(console.contains("disk.txt: no such file in collective"));

    // The support list is still searched after the containers, and a hit there is silent.
    Found supported = lookup("help.txt", nullptr, 0, LOCATEFILE_CONTAINERONLY);
    EXPECT_EQ(supported.result, 0);
    EXPECT_EQ(supported.path, support.id());
    EXPECT_FALSE(console.mentions("help.txt"));
}

TEST_F(Locatefile, APathOfItsOwnIsResolvedAndItsTypeChecked) {
    appFolder.write("page.tesselpat", "{}");
    std::string full = appFolder.file("page.tesselpat");
    // A full path comes back split in two: the file name in the buffer and its folder as the id.
    Found f = lookup(full.c_str(), kJson, 1);
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.name, "page.tesselpat");
    EXPECT_EQ(f.path, defaults.id());

    char name[MAX_PATH_CHARS];
    t_pathid path = 0;
    std::strcpy(name, appFolder.path().c_str());
    ASSERT_EQ(path_resolvename(name, 0, &path, 1), 0);
    EXPECT_EQ(path, defaults.id());
    EXPECT_STREQ(name, ""); // a folder empties the buffer
}

TEST_F(Locatefile, AFileAddressKeepsItsTailAndEncodesBlanks) {
    TempFolder spaced("locate url");
    spaced.write("page.html", "<html/>");
    ListedFolder listed(PathList::Search, spaced);
    char url[MAX_PATH_CHARS];
    // locatefile_url is called directly here, without lookup(), so the cache has to be refreshed
    // by hand.
    catchUpPathCache();
    ASSERT_EQ(locatefile_url("page.html#top", url), 0);
    std::string expected = "file://" + spaced.path().string() + "/page.html#top";
    // Only the first blank of the expected address is encoded, the one in "locate url", so the
    // temporary root must not contain a blank itself.
    size_t blank = expected.find(' ');
    ASSERT_NE(blank, std::string::npos);
    expected.replace(blank, 1, "%20");
    EXPECT_EQ(url, expected);
    EXPECT_EQ(locatefile_url("missing.html?x=1", url), -1);
}

TEST_F(Locatefile, OlderLookupsFindPatchersAndOneType) {
    appFolder.write("old.pat", "max v2;");
    TempFolder images("locate-images");
    images.write("image.png", "\x89PNG");
    ListedFolder search(PathList::Search, images);
    t_pathid path = 0;
    int16_t old = -1;
    EXPECT_EQ(locatefile("old.pat", &path, &old), 0);
    EXPECT_EQ(path, defaults.id());
    // A type and creator of 0 set no condition, while a creator that is given can match no file on
    // disk.
    EXPECT_EQ(locatefiletype("image.png", &path, 0, 0), 0);
    EXPECT_EQ(path, search.id());
    EXPECT_NE(locatefiletype("image.png", &path, 0, fourcc("ABCD")), 0); // no file has a creator
    EXPECT_NE(locatefile("image.png", &path, &old), 0);                  // not a patcher
}

TEST_F(Locatefile, OpeningAFileOfNoOpenContainerLooksTheNameUp) {
    appFolder.write("plain.txt", "plain");
    OpenContainer c(containerFolder, "app.tsf", {{"inside.txt", "TEXT", "inside"}});
    t_sysfile *f = nullptr;
    ASSERT_EQ(xpcoll_openfile("inside.txt", c.vol(), &f, PATH_READ_PERM), 0);
    sysfile_close(f);
    EXPECT_NE(xpcoll_openfile("plain.txt", c.vol(), &f, PATH_READ_PERM), 0); // not in that container
    // No open container has this volume number, so the name is looked up and found in the default
    // folder; with c.vol() the search stays inside that container.
    ASSERT_EQ(xpcoll_openfile("plain.txt", 0x7ffe, &f, PATH_READ_PERM), 0);
    char buf[8] = {};
    // Asks for five bytes; the buffer is zeroed and longer than that, so the text ends properly
    // for the comparison.
    uint64_t n = 5;
    EXPECT_EQ(sysfile_read(f, &n, buf), 0);
    EXPECT_STREQ(buf, "plain");
    sysfile_close(f);
}

TEST_F(Locatefile, AbsolutePathsAndMovedFilesAreReportedByName) {
    appFolder.write("here.txt", "h");
    t_symbol *out = nullptr;
    // The results differ by place: 0 for a file on disk, 1 for a name found nowhere and -1 for one
    // that exists only inside a container.
    EXPECT_EQ(path_absolutepath(&out, gensym("here.txt"), nullptr, 0), 0);
    EXPECT_EQ(std::string(out->s_name), appFolder.file("here.txt"));
    EXPECT_EQ(path_absolutepath(&out, gensym("nowhere.txt"), nullptr, 0), 1);

    OpenContainer c(containerFolder, "app.tsf", {{"packed.txt", "TEXT", "p"}});
    EXPECT_EQ(path_absolutepath(&out, gensym("packed.txt"), nullptr, 0), -1); // inside a container

    // Found where it was: 0; found elsewhere: where it is now.
    EXPECT_EQ(updatepath_pathhaschanged("here.txt", defaults.id()), 0);
    EXPECT_EQ(updatepath_pathhaschanged("here.txt", -12345), defaults.id());
    // Here 0 means that nothing was found, so a 0 alone does not prove that the file is still in
    // its folder.
    EXPECT_EQ(updatepath_pathhaschanged("nowhere.txt", defaults.id()), 0);
}

TEST_F(Locatefile, APatcherReadFromAContainerSearchesItsTemporaryFolder) {
    OpenContainer c(containerFolder, "app.tsf", {{"a.txt", "TEXT", "a"}});
    int16_t count = -1;
    t_pathid *paths = nullptr;
    EXPECT_EQ(searchpath_forcontext(&count, &paths), 0); // no such load
    LoadingFromContainer loading(c.vol());
    EXPECT_EQ(searchpath_forcontext(&count, &paths), 1);
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(paths[0], c.get()->tempfolder);
    // The array of paths belongs to the caller and is freed here.
    sysmem_freeptr(paths);
}

TEST_F(Locatefile, ALowPriorityEntryOfTheLoadingContainerLetsTheSearchGoOn) {
    appFolder.write("voice.tesselpat", "{}");
    OpenContainer c(containerFolder, "app.tsf",
                    {{"voice.tesselpat", "JSON", "{}", XPCENTRY_FLAG_LOWPRIORITY},
                     {"other.tesselpat", "JSON", "{}", XPCENTRY_FLAG_LOWPRIORITY}});
    LoadingFromContainer loading(c.vol());
    char name[MAX_PATH_CHARS] = "voice";
    t_pathid path = 0;
    t_fourcc type = 0;
    // The call returns 1 but still fills in name and path, so a caller can go on searching and
    // keep this entry to fall back on.
    EXPECT_EQ(xpcoll_locatefile(name, &path, &type, kJson, 1), 1); // set, but not found
    EXPECT_STREQ(name, "voice.tesselpat");
    EXPECT_EQ(path, c.vol());
    EXPECT_EQ(lookup("voice", kJson, 1).path, defaults.id()); // the default folder wins
    EXPECT_EQ(lookup("other", kJson, 1).path, c.vol());       // nothing else: the entry stands
}

TEST_F(Locatefile, NamesResolveInSubfoldersAndPatchersInOneFolder) {
    TempFolder tree("locate-tree");
    std::filesystem::create_directories(tree.path() / "a" / "deep");
    std::filesystem::create_directories(tree.path() / "b");
    tree.write("a/deep/x.txt", "x");
    tree.write("b/x.txt", "x");
    tree.write("old.pat", "max v2;");
    tree.write("new.tesselpat", "{}");
    t_pathid root = tessel::files::pathTableAdd(tree.path().string());

    // Both a/deep and b hold an x.txt, so the id that comes back shows the order of the walk.
    char name[MAX_PATH_CHARS] = "x.txt";
    t_pathid found = 0;
    ASSERT_EQ(path_resolvenameinsubfolders(name, root, &found), 0);
    EXPECT_EQ(found, tessel::files::pathTableAdd((tree.path() / "a" / "deep").string())); // sorted, depth first
    EXPECT_STREQ(name, "x.txt");
    std::strcpy(name, "missing.txt");
    EXPECT_EQ(path_resolvenameinsubfolders(name, root, &found), -1);

    // The folder part moves from the name into the id: root with "b/x.txt" becomes the folder b
    // with "x.txt".
    std::strcpy(name, "b/x.txt");
    ASSERT_EQ(path_resolvename(name, root, &found, 0), 0);
    EXPECT_EQ(found, tessel::files::pathTableAdd((tree.path() / "b").string()));
    EXPECT_STREQ(name, "x.txt");

    t_fourcc type = 0;
    EXPECT_EQ(locatefile_patcherinpath("old.pat", root, &type), 0);
    EXPECT_EQ(locatefile_patcherinpath("new.tesselpat", root, &type), -1); // a JSON patcher is no older patcher
    EXPECT_EQ(locatefile_patcherinpath("none.pat", root, &type), -1);
}
