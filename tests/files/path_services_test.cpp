/*
 * Checks the table that gives each folder text a lasting negative identifier, and the joining of
 * such an identifier and a file name into a full path.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "files/path_table.h"

using namespace tessel::files;

TEST(PathTable, AFolderKeepsOneIdentifier) {
    // The test does not create these folders: an identifier is handed out for the text alone.
    t_pathid a = pathTableAdd("/tmp/path-table-a");
    t_pathid b = pathTableAdd("/tmp/path-table-b");
    EXPECT_LT(a, 0);
    EXPECT_LT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(pathTableAdd("/tmp/path-table-a"), a);
    std::string folder;
    ASSERT_TRUE(pathTableFolder(b, &folder));
    EXPECT_EQ(folder, "/tmp/path-table-b");
}

TEST(PathTable, FilePathsByFolder) {
    // The trailing slash must not be doubled when a name is joined on, as the first case shows.
    t_pathid id = pathTableAdd("/tmp/path-table-c/");
    char cwd[4096];
    // Identifier 0 stands for the current directory here, so the expected path is built from
    // getcwd.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    struct Case {
        const char *name;
        t_pathid path;
        bool found;
        std::string full;
    } cases[] = {
        {"x.txt", id, true, "/tmp/path-table-c/x.txt"},
        {"x.txt", 0, true, std::string(cwd) + "/x.txt"},
        {"/abs/y.txt", 0, true, "/abs/y.txt"},
        {"x.txt", 1, false, ""},       // containers are not open in this form
        {"x.txt", -32000, false, ""},  // no such folder
        {"", id, false, ""},
        {nullptr, id, false, ""},
    };
    for (const Case &c : cases) {
        std::string full;
        EXPECT_EQ(pathTableFilePath(c.name, c.path, &full), c.found) << (c.name ? c.name : "(null)") << " " << c.path;
        if (c.found) {
            EXPECT_EQ(full, c.full);
        }
    }
}
