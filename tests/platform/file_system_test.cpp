#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using tessel::platform::FileStatus;

// What the status tells of a file's kind and whether anybody may run it,
// following links; and the path a link resolves to.
TEST(FileSystem, StatusTellsPlainAndExecutableFilesAndLinksResolveToTheirTarget) {
    tessel::test::TempFolder dir("tessel-filesystem");
    dir.write("doc.txt", "text");
    dir.write("tool", "#!/bin/sh\n");
    fs::permissions(dir.file("tool"), fs::perms::owner_exec, fs::perm_options::add);
    fs::create_directory(dir.file("sub"));
    fs::create_symlink(dir.file("tool"), dir.file("link.txt"));

    struct Case {
        const char *name;
        bool regular, executable, folder;
    } cases[] = {
        {"doc.txt", true, false, false},
        {"tool", true, true, false},
        {"link.txt", true, true, false}, // the link's target
        {"sub", false, true, true},      // folders carry their search bits
    };
    for (const Case &c : cases) {
        FileStatus st;
        ASSERT_EQ(tessel::platform::fileStatus(dir.file(c.name).c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.regular, c.regular) << c.name;
        EXPECT_EQ(st.executable, c.executable) << c.name;
        EXPECT_EQ(st.folder, c.folder) << c.name;
    }

    // Size, modification time and identity are the ones stat reports for
    // the same path (links followed), a missing path is refused with its
    // error, and a folder's identity differs from a file's.
    for (const char *name : {"doc.txt", "link.txt", "sub"}) {
        FileStatus st;
        struct stat plain;
        ASSERT_EQ(tessel::platform::fileStatus(dir.file(name).c_str(), &st), 0) << name;
        ASSERT_EQ(stat(dir.file(name).c_str(), &plain), 0) << name;
        EXPECT_EQ(st.size, uint64_t(plain.st_size)) << name;
        EXPECT_EQ(st.modified, int64_t(plain.st_mtim.tv_sec)) << name;
        EXPECT_EQ(st.modifiedNanoseconds, int32_t(plain.st_mtim.tv_nsec)) << name;
        EXPECT_EQ(st.device, uint64_t(plain.st_dev)) << name;
        EXPECT_EQ(st.node, uint64_t(plain.st_ino)) << name;
        EXPECT_GT(st.created, 0) << name;
    }
    FileStatus none;
    EXPECT_EQ(tessel::platform::fileStatus(dir.file("missing").c_str(), &none), ENOENT);
    EXPECT_EQ(tessel::platform::fileStatus((dir.file("doc.txt") + "/below").c_str(), &none), ENOTDIR);

    const std::string real = fs::canonical(dir.path()).string();
    EXPECT_EQ(tessel::platform::resolvedPath(dir.file("link.txt").c_str()), real + "/tool");
    EXPECT_EQ(tessel::platform::resolvedPath((dir.file("sub") + "/../doc.txt").c_str()), real + "/doc.txt");
    EXPECT_EQ(tessel::platform::resolvedPath(dir.file("missing").c_str()), "");
    EXPECT_EQ(tessel::platform::resolvedPath(""), "");
}
