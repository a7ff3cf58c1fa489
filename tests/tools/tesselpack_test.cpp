/*
 * Tests containers made by the packing tool from two sides. One test opens a container packed at
 * build time through the container calls and checks its entries; the other runs the tool through
 * the shell and judges it by its exit code and by what it leaves on disk. The opened container is
 * held by a reference for the length of the test, and the command lines work inside a temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/container_record.h"
#include "files/path_table.h"
#include "support/temp_folder.h"
#include "tessel/files/container.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::test;
using tessel::files::fourcc;

namespace {

// Splits the file into a path table id for its folder and a bare name, since xpcoll_open takes the
// two apart, and gives back in the destructor the reference it took.
struct Opened {
    t_xpcoll *x = nullptr;
    explicit Opened(const std::filesystem::path &file) {
        t_pathid path = tessel::files::pathTableAdd(file.parent_path().string());
        x = xpcoll_open(file.filename().string().c_str(), path, fourcc("ts@c"), 0, 0, nullptr);
        xpcoll_reference(x);
    }
    ~Opened() { xpcoll_dereference(x); }
};

// The shell splits args at spaces, so paths in them must hold none; only the tool's own path is
// quoted. Returns the exit code, or -1 when the command did not exit normally.
int pack(const std::string &args) {
    std::string command = std::string("\"") + TESSEL_PACK_TOOL + "\" " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Tesselpack, ABuildTimeContainerHoldsItsMembersWithTheirFlagsAndTypes) {
    Opened c(TESSEL_PACKED_CONTAINER);
    ASSERT_NE(c.x, nullptr);
    ASSERT_EQ(linklist_getsize(c.x->entries), 2);

    t_xpcentry *init = xpcoll_findentry(c.x, gensym("INIT-options.txt"));
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->type, fourcc("TEXT"));
    EXPECT_EQ(init->flags, 0u);
    EXPECT_EQ(init->offset, 16u); // the first member follows the header
    EXPECT_EQ(init->size, std::filesystem::file_size(TESSEL_PACK_MEMBERS "/init-options.txt"));

    // A null name finds the main member; its type comes from its suffix.
    t_xpcentry *main = xpcoll_findentry(c.x, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->storedname->s_name, "Main.tesselpat");
    EXPECT_EQ(main->type, fourcc("JSON"));
    EXPECT_EQ(main->flags, uint32_t(XPCENTRY_FLAG_OPEN | XPCENTRY_FLAG_MAIN));
    // Members lie back to back: the second starts at 16 plus the first one's size.
    EXPECT_EQ(main->offset, init->offset + init->size);
    EXPECT_NE(main->moddate, 0u);
}

TEST(Tesselpack, ABadCommandLineFailsAndLeavesNoContainer) {
    TempFolder folder("tesselpack");
    folder.write("a.txt", "a");
    const std::string dir = folder.path().string();
    const std::string out = dir + "/out.tsf";
    struct Case {
        const char *what;
        std::string args;
        int exit;
    } cases[] = {
        {"no output", dir + "/a.txt", 2},
        {"two members of one name", "-o " + out + " " + dir + "/a.txt " + dir + "/A.TXT", 2},
        {"a flag for no member", "-o " + out + " --open b.txt " + dir + "/a.txt", 2},
        {"a type that is not four characters", "-o " + out + " --type a.txt=TEX " + dir + "/a.txt", 2},
        {"an unknown option", "-o " + out + " --shout " + dir + "/a.txt", 2},
        {"a missing member", "-o " + out + " " + dir + "/missing.txt", 1},
        {"an output folder that does not exist", "-o " + dir + "/none/out.tsf " + dir + "/a.txt", 1},
        {"an output that is a folder", "-o " + dir + "/sub " + dir + "/a.txt", 1},
    };
    // Needed before the loop: one case names this folder as its output, and each round expects it
    // empty.
    std::filesystem::create_directory(dir + "/sub");
    for (const Case &c : cases) {
        EXPECT_EQ(pack(c.args), c.exit) << c.what;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir + "/.out.tsf.part")) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(dir + "/sub")) << c.what;
    }
    EXPECT_EQ(pack("-o " + out + " " + dir + "/a.txt"), 0);
    EXPECT_TRUE(std::filesystem::exists(out));
}
