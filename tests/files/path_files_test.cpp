/*
 * Checks the calls that open, create, copy, move, delete and describe files given as a name plus a
 * folder id. Most tests build a temporary tree, make a call, then compare both its result and what
 * is really on the disk, so a call that fails must also leave the files as they were. Handles are
 * closed before a file's contents are read back. Container volumes are played by a small table of
 * callbacks, installed for one test and taken out at its end. Other tests cover temporary copies
 * and the renaming of a finished temporary file over its target.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utime.h>

#include "files/container_volumes.h"
#include "files/fourcc.h"
#include "files/path_files_internal.h"
#include "files_support.h"
#include "support/console_capture.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"

using namespace tessel;
using tessel::files::fourcc;

namespace {

// The length is the room in the buffer on the way in and the number of bytes read on the way out.
// Text beyond 256 bytes is cut, so use this for short contents.
std::string readAll(t_sysfile *f) {
    char buf[256];
    uint64_t n = sizeof buf;
    sysfile_read(f, &n, buf);
    return std::string(buf, n);
}

// A failed ASSERT here leaves this helper but not the test that called it, so the caller goes on
// and closes its file.
void writeText(t_sysfile *f, const std::string &text) {
    uint64_t n = text.size();
    ASSERT_EQ(sysfile_write(f, &n, text.data()), 0);
}

} // namespace

TEST(PathFiles, OpenCreateAndDeleteThroughAFolder) {
    test::Tree tree("path-files-open");
    tree.put("old.txt", "old contents");
    t_pathid id = tree.id();
    t_sysfile *f = nullptr;
    ASSERT_EQ(path_opensysfile("old.txt", id, &f, PATH_READ_PERM), 0);
    EXPECT_EQ(readAll(f), "old contents");
    sysfile_close(f);

    EXPECT_EQ(path_opensysfile("new.txt", id, &f, PATH_READ_PERM), -1);
    // The variable still held the handle closed above; a failed open must overwrite it with null
    // so that no stale handle stays behind.
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(path_createsysfile("new.txt", id, fourcc("TEXT"), &f), 0);
    writeText(f, "abc");
    sysfile_close(f);
    EXPECT_EQ(tree.read("new.txt"), "abc");

    // An existing file keeps its bytes until the caller writes or sets the length.
    ASSERT_EQ(path_createsysfile("old.txt", id, 0, &f), 0);
    writeText(f, "NEW");
    sysfile_close(f);
    EXPECT_EQ(tree.read("old.txt"), "NEW contents");

    EXPECT_EQ(path_deletefile("new.txt", id), 0);
    EXPECT_FALSE(tree.exists("new.txt"));
    EXPECT_EQ(path_deletefile("new.txt", id), -1);
    tree.mkdir("folder");
    EXPECT_EQ(path_deletefile("folder", id), -1); // folders go with path_deleterecursive
    EXPECT_EQ(path_opensysfile("folder", id, &f, PATH_READ_PERM), -1);
}

TEST(PathFiles, PermissionsOfOpening) {
    test::Tree tree("path-files-perm");
    tree.put("f.txt", "1234");
    t_pathid id = tree.id();
    // Both permissions write one "x" at the start of the same file. "1234" becomes "x234" the
    // first time and stays so the second, which shows that opening to write neither empties the
    // file nor appends to it.
    for (int16_t perm : {PATH_WRITE_PERM, PATH_RW_PERM}) {
        t_sysfile *f = nullptr;
        ASSERT_EQ(path_opensysfile("f.txt", id, &f, perm), 0);
        writeText(f, "x");
        sysfile_close(f);
    }
    t_sysfile *f = nullptr;
    ASSERT_EQ(path_opensysfile("f.txt", id, &f, 77), 0); // any other value reads
    uint64_t n = 1;
    // The refused write is checked by its result here and by the contents below, where no "y" may
    // appear.
    EXPECT_NE(sysfile_write(f, &n, "y"), 0);
    sysfile_close(f);
    EXPECT_EQ(tree.read("f.txt"), "x234");
}

TEST(PathFiles, BadNamesAndFoldersCreateNothing) {
    test::Tree tree("path-files-bad");
    tree.mkdir("inside");
    t_pathid inside = tree.id("inside");
    std::string longName(2100, 'n');
    // Covers empty and dot names, the separators "/", "\" and ":", a name of 2,100 characters and
    // null. A name must stay one component inside its folder.
    const char *names[] = {"", ".", "..", "../escape.txt", "sub/x.txt", "a\\b", "a:b", longName.c_str(), nullptr};
    for (const char *name : names) {
        // Starts as a non-null dummy, so finding null afterwards proves that the failing call set
        // it.
        t_sysfile *f = reinterpret_cast<t_sysfile *>(1);
        EXPECT_EQ(path_createsysfile(name, inside, 0, &f), -1) << (name ? name : "(null)");
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(path_opensysfile(name, inside, &f, PATH_READ_PERM), -1);
        // A copy without a destination name is nothing to do and returns 0, so null and empty
        // names are swapped for one that has a separator and must be refused.
        EXPECT_EQ(path_copyfile(inside, "x", inside, name && *name ? name : "?/"), -1);
    }
    t_sysfile *f = nullptr;
    EXPECT_EQ(path_createsysfile("x.txt", -32000, 0, &f), -1); // no such folder
    EXPECT_EQ(path_createsysfile("x.txt", 12, 0, &f), -1);     // containers are not written
    EXPECT_EQ(path_createsysfile("x.txt", inside, 0, nullptr), -1);
    // If "../escape.txt" were followed, the file would appear here, one level above "inside".
    EXPECT_FALSE(tree.exists("escape.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.path() / "inside"),
                            std::filesystem::directory_iterator()),
              0);
}

// With path id 0 the name may be a full path: the part before the last slash names the folder and
// the rest the file. Elsewhere in these tests a name with a slash is refused.
TEST(PathFiles, TheDefaultPathSplitsFullPaths) {
    test::Tree tree("path-files-default");
    std::string full = tree.path().string() + "/made.txt";
    t_sysfile *f = nullptr;
    ASSERT_EQ(path_createsysfile(full.c_str(), 0, 0, &f), 0);
    sysfile_close(f);
    EXPECT_TRUE(tree.exists("made.txt"));
    ASSERT_EQ(path_opensysfile(full.c_str(), 0, &f, PATH_READ_PERM), 0);
    sysfile_close(f);
    std::string nowhere = tree.path().string() + "/no/made.txt";
    EXPECT_EQ(path_createsysfile(nowhere.c_str(), 0, 0, &f), -1); // its folder must exist
}

TEST(PathFiles, InformationTypesAndSize) {
    test::Tree tree("path-files-info");
    tree.put("a.txt", "hello");
    tree.put("NOTES.TXT", "x");
    tree.put("plain", "just text");
    tree.mkdir("sub");
    tree.mkdir("limiter.tso");
    t_pathid id = tree.id();
    struct Case {
        const char *name;
        t_fourcc type;
        int32_t flags;
    } cases[] = {
        {"a.txt", fourcc("TEXT"), 0},
        {"NOTES.TXT", fourcc("TEXT"), 0},
        {"plain", 0, 0}, // no suffix and no sniffing
        {"sub", fourcc("fold"), PATH_FILEINFO_FOLDER},
        {"limiter.tso", fourcc("iLaX"), PATH_FILEINFO_FOLDER},
    };
    for (const Case &c : cases) {
        t_fileinfo info;
        ASSERT_EQ(path_fileinfo(c.name, id, &info), 0) << c.name;
        EXPECT_EQ(info.type, c.type) << c.name;
        EXPECT_EQ(info.flags, c.flags) << c.name;
        EXPECT_EQ(info.creator, 0u);
    }
    t_fileinfo info;
    // The last argument turns sniffing on. The same file had type 0 in the table above and is now
    // recognised as text from its contents.
    ASSERT_EQ(path_extendedfileinfo("plain", id, &info, nullptr, 0, 1), 0);
    EXPECT_EQ(info.type, fourcc("TEXT")); // sniffed
    EXPECT_EQ(path_fileinfo("missing", id, &info), -1);
    EXPECT_EQ(path_setfileinfo("a.txt", id, &info), 0);
    EXPECT_EQ(path_setfileinfo("missing", id, &info), -1);
    uint64_t size = 0;
    EXPECT_EQ(path_getfilesize("a.txt", id, &size), 0);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(path_getfilesize("missing", id, &size), -1);

    t_fileentry entry;
    ASSERT_EQ(fileinfo_fromfullpath(&entry, (tree.path().string() + "/sub/").c_str()), 0);
    EXPECT_EQ(entry.flags, FILEENTRY_FOLDER);
    // The slash at the end of the given path is dropped from the stored one.
    EXPECT_EQ(std::string(entry.path), tree.path().string() + "/sub");
    // The type is worked out on request, not when the entry is filled. Asking for it adds
    // FILEENTRY_TYPED, so the flags have to be checked once before this call and once after.
    EXPECT_EQ(fileinfo_gettype(&entry, 0), fourcc("fold"));
    EXPECT_EQ(entry.flags, FILEENTRY_FOLDER | FILEENTRY_TYPED);
    ASSERT_EQ(fileinfo_fromfullpath(&entry, (tree.path().string() + "/a.txt").c_str()), 0);
    EXPECT_EQ(fileinfo_gettype(&entry, 0), fourcc("TEXT"));
    EXPECT_EQ(fileinfo_fromfullpath(&entry, (tree.path().string() + "/none").c_str()), -1);
}

TEST(PathFiles, DatesCountFrom1904) {
    test::Tree tree("path-files-dates");
    std::string file = tree.put("d.txt", "x");
    t_pathid id = tree.id();
    // 1 January 2000, 00:00:00 UTC.
    struct utimbuf times{946684800, 946684800};
    // utime counts seconds from 1970, the path calls from 1904. The 66 years between have 17 leap
    // days, so 24,107 days or 2,082,844,800 seconds are added: 946,684,800 becomes 3,029,529,600.
    // That is beyond a signed 32-bit number, hence the unsigned constants.
    ASSERT_EQ(utime(file.c_str(), &times), 0);
    uint64_t date = 0;
    EXPECT_EQ(path_getfilemoddate("d.txt", id, &date), 0);
    EXPECT_EQ(date, 3029529600u);
    EXPECT_EQ(path_setfilemoddate("d.txt", id, 3029529600u + 86400), 0);
    EXPECT_EQ(path_getfilemoddate("d.txt", id, &date), 0);
    EXPECT_EQ(date, 3029529600u + 86400);
    uint64_t created = 0;
    EXPECT_EQ(path_getfilecreationdate("d.txt", id, &created), 0);
    // The file was made during this run, so its creation date lies after 2000 even though its
    // modification date was set back.
    EXPECT_GT(created, 3029529600u);
    // An empty name stands for the folder itself, whose date is then read with path_getmoddate.
    EXPECT_EQ(path_setfilemoddate("", id, 3029529600u), 0); // folders too
    EXPECT_EQ(path_getmoddate(id, &date), 0);
    EXPECT_EQ(date, 3029529600u);
    uint64_t size = 9;
    t_pathentry entry = *path_indexlookup(id);
    EXPECT_EQ(pathentry_filedatesize(&entry, "d.txt", &date, &size), 0);
    EXPECT_EQ(size, 1u);
    // Both outputs hold values from the calls before, a date and the size 1, so the zeros below
    // show that a failure clears them.
    EXPECT_EQ(pathentry_filedatesize(&entry, "none", &date, &size), -1);
    EXPECT_EQ(date, 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(path_getfilemoddate("none", id, &date), -1);
}

TEST(PathFiles, CopyReplacesMoveRefuses) {
    test::Tree tree("path-files-copy");
    tree.put("a/src.txt", "source");
    // Longer than "source" on purpose: a copy that did not shorten the old file would leave its
    // tail behind.
    tree.put("b/dst.txt", "old destination, longer");
    tree.put("b/taken.txt", "taken");
    t_pathid a = tree.id("a"), b = tree.id("b");
    EXPECT_EQ(path_copyfile(a, "src.txt", b, "dst.txt"), 0);
    EXPECT_EQ(tree.read("b/dst.txt"), "source");
    EXPECT_EQ(path_copyfile(a, "src.txt", b, nullptr), 0); // no name: nothing to do
    EXPECT_EQ(path_copyfile(a, "none.txt", b, "x.txt"), -1);
    EXPECT_FALSE(tree.exists("b/x.txt"));

    // The refusal must leave both files alone; the source is still there for the next move to use.
    EXPECT_EQ(path_movefile(a, "src.txt", b, "taken.txt"), -1);
    EXPECT_EQ(tree.read("b/taken.txt"), "taken");
    EXPECT_EQ(path_movefile(a, "src.txt", b, "moved.txt"), 0);
    EXPECT_FALSE(tree.exists("a/src.txt"));
    EXPECT_EQ(tree.read("b/moved.txt"), "source");
    EXPECT_EQ(path_renamefile("moved.txt", b, "renamed.txt"), 0);
    EXPECT_TRUE(tree.exists("b/renamed.txt"));
    EXPECT_EQ(path_renamefile("renamed.txt", b, "taken.txt"), -1);
    // Moving to an empty name succeeds and does nothing, like a copy without a name.
    EXPECT_EQ(path_movefile(b, "renamed.txt", b, ""), 0);
    EXPECT_TRUE(tree.exists("b/renamed.txt"));
}

TEST(PathFiles, RecursiveDeletion) {
    test::Tree tree("path-files-delete");
    tree.put("gone/a/b/c.txt", "x");
    tree.put("file.txt", "x");
    t_pathid id = tree.id();
    EXPECT_EQ(path_deleterecursive(id, "gone"), 0);
    EXPECT_FALSE(tree.exists("gone"));
    EXPECT_EQ(path_deleterecursive(id, "file.txt"), 0);
    EXPECT_FALSE(tree.exists("file.txt"));
    EXPECT_EQ(path_deleterecursive(id, "missing"), -1);
    // Following ".." would delete the folder that holds the test tree.
    EXPECT_EQ(path_deleterecursive(id, ".."), -1);
    EXPECT_EQ(path_deleterecursive(-32000, ""), -1);
}

TEST(PathFiles, ContainerVolumesWithoutAndWithTheContainerCode) {
    t_sysfile *f = nullptr;
    t_fileinfo info;
    t_fourcc type;
    t_pathid folder;
    char name[MAX_PATH_CHARS];
    // Before a callback table is installed, volume 10 has nothing behind it and every kind of
    // request fails.
    EXPECT_EQ(path_opensysfile("a.txt", 10, &f, PATH_READ_PERM), -1);
    EXPECT_EQ(path_fileinfo("a.txt", 10, &info), -1);
    EXPECT_EQ(path_getfiletype("a.txt", 10, &type), -1);
    EXPECT_EQ(path_collpathnamefrompath(10, &folder, name), -1);

    // Static, so the lambda can use it without a capture, which a plain function pointer does not
    // allow. The opened file is given 11 bytes, the array without its terminator.
    static char bytes[] = "entry bytes";
    files::ContainerVolumes volumes{};
    volumes.openFile = [](const char *n, t_pathid vol, t_sysfile **out, int16_t) -> int16_t {
        if (vol != 10 || strcmp(n, "a.txt") != 0) return -1;
        return sysfile_openptrsize(bytes, sizeof bytes - 1, 0, out) == 0 ? 0 : -1;
    };
    volumes.entryInfo = [](const char *n, t_pathid vol, t_fileinfo *out, const t_fourcc *, int16_t) -> int16_t {
        if (vol != 10 || strcmp(n, "a.txt") != 0) return -1;
        out->type = fourcc("TEXT");
        return 0;
    };
    volumes.containerFile = [](t_pathid vol, t_pathid *where, char *file) -> int16_t {
        if (vol != 10) return -1;
        *where = -1;
        strcpy(file, "app.tsf");
        return 0;
    };
    files::installContainerVolumes(&volumes);
    ASSERT_EQ(path_opensysfile("a.txt", 10, &f, PATH_READ_PERM), 0);
    EXPECT_EQ(readAll(f), "entry bytes");
    sysfile_close(f);
    EXPECT_EQ(path_opensysfile("b.txt", 10, &f, PATH_READ_PERM), -1);
    EXPECT_EQ(path_fileinfo("a.txt", 10, &info), 0);
    EXPECT_EQ(info.type, fourcc("TEXT"));
    EXPECT_EQ(path_getfiletype("a.txt", 10, &type), 0);
    EXPECT_EQ(type, fourcc("TEXT"));
    EXPECT_EQ(path_collpathnamefrompath(10, &folder, name), 0);
    EXPECT_STREQ(name, "app.tsf");
    // The table is asked about volume 11 too, and its own refusal comes back to the caller.
    EXPECT_EQ(path_collpathnamefrompath(11, &folder, name), -1);
    // Writing, deleting and dates never reach a container.
    EXPECT_EQ(path_createsysfile("a.txt", 10, 0, &f), -1);
    EXPECT_EQ(path_deletefile("a.txt", 10), -1);
    uint64_t date;
    EXPECT_EQ(path_getfilemoddate("a.txt", 10, &date), -1);
    // Taken out before the local table goes out of scope, and so that later tests start without
    // containers. The open after it fails as at the start.
    files::installContainerVolumes(nullptr);
    EXPECT_EQ(path_opensysfile("a.txt", 10, &f, PATH_READ_PERM), -1);
}

TEST(PathFiles, TemporaryCopiesLiveUntilShutdown) {
    test::Tree tree("path-files-tempcopy");
    tree.put("voice.wav", "RIFF....WAVE");
    t_pathid id = tree.id();
    t_pathid where = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_copytotempfile(id, "voice.wav", &where, name), 0);
    EXPECT_EQ(where, path_tempfolder());
    std::string made = name;
    // Fatal, because size() - 4 would wrap round for a shorter name.
    ASSERT_GT(made.size(), 4u);
    EXPECT_EQ(made[0], 'u');
    EXPECT_EQ(made.substr(made.size() - 4), ".wav");
    char full[MAX_PATH_CHARS];
    // The full path is built now, since the failing call below is given the same name buffer.
    ASSERT_EQ(path_topathname(where, name, full), 0);
    t_pathid failedWhere = 0;
    EXPECT_EQ(path_copytotempfile(id, "missing.wav", &failedWhere, name), -1);
    // The folder is reported even when the copy fails, so callers must go by the result and not by
    // this value.
    EXPECT_EQ(failedWhere, where);
    files::deleteTemporaryCopies();
    EXPECT_FALSE(std::filesystem::exists(full));
}

TEST(PathFiles, CommittingTheBinbufWritersTemporaryFile) {
    test::Tree tree("path-files-commit");
    tree.put("target.tsb", "old target, longer than the new one");
    tree.put("target.tsb1", "new");
    t_pathid id = tree.id();
    // Records the temporary name and its target; the commit then receives just the folder and a
    // type. The old target is longer than "new", so reading exactly "new" shows that it was
    // replaced whole.
    files::setPendingCommit("target.tsb1", "target.tsb");
    EXPECT_EQ(bf_committempfile(id, fourcc("tsxb")), 0);
    EXPECT_EQ(tree.read("target.tsb"), "new");
    test::ConsoleCapture console;
    files::setPendingCommit("missing1", "target.tsb");
    EXPECT_NE(bf_committempfile(id, fourcc("tsxb")), 0);
    EXPECT_TRUE(console.mentions("missing1: error -1 renaming file"));
    // A failed commit must not cost the existing target, so it still has the contents of the first
    // one.
    EXPECT_EQ(tree.read("target.tsb"), "new");
}

// These calls give fixed answers whatever they are asked, null pointers included, yet the one that
// returns a handle through f still has to set it to null.
TEST(PathFiles, ConstantAnswers) {
    t_sysfile *f = reinterpret_cast<t_sysfile *>(1);
    EXPECT_EQ(path_openresfile("x", 0), -1);
    EXPECT_EQ(path_openressysfile("x", 0, &f, 1), -1);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(path_createressysfile("x", 0, 0, &f), -1);
    EXPECT_EQ(path_infoforopensysfile(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(path_fileisresource("x", 0), 0);
}
