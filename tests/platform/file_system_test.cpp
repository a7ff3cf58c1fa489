#include <gtest/gtest.h>

#include <filesystem>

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

    const std::string real = fs::canonical(dir.path()).string();
    EXPECT_EQ(tessel::platform::resolvedPath(dir.file("link.txt").c_str()), real + "/tool");
    EXPECT_EQ(tessel::platform::resolvedPath((dir.file("sub") + "/../doc.txt").c_str()), real + "/doc.txt");
    EXPECT_EQ(tessel::platform::resolvedPath(dir.file("missing").c_str()), "");
    EXPECT_EQ(tessel::platform::resolvedPath(""), "");
}
