// Tool files: reading and writing through the 512-byte buffer, the end of
// the data, rewinding, and streams over memory handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/temp_folder.h"
#include "tessel/builtins/toolfile.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/object.h"

using tessel::test::TempFolder;

namespace {

// Owns the stream f and frees it when the scope ends. A test that must look at the file after the
// stream is gone calls close(), which frees at once and sets f to null so the destructor does not
// free it again.
struct Stream {
    t_toolfile *f;
    explicit Stream(t_toolfile *given) : f(given) {}
    ~Stream() {
        if (f) object_free(f);
    }
    void close() {
        object_free(f);
        f = nullptr;
    }
};

// Passed as the type, this opens the file for writing; the tests that read pass 0.
const t_fourcc kType = 0x54455854; // 'TEXT'

} // namespace

TEST(Toolfile, AnEmptyFileEndsAtOnceAndStaysEnded) {
    TempFolder dir("toolfile_test");
    dir.write("empty", "");
    Stream s(toolfile_new(dir.file("empty").c_str(), 0, 0));
    ASSERT_NE(s.f, nullptr);
    EXPECT_EQ(toolfile_getc(s.f), -1);
    EXPECT_EQ(toolfile_getc(s.f), -1);
    EXPECT_EQ(toolfile_getlength(s.f), 0);
}

TEST(Toolfile, WritesReachTheFileAFullBufferAtATimeAndTheRestOnFree) {
    TempFolder dir("toolfile_test");
    Stream s(toolfile_new(dir.file("out").c_str(), 0, kType));
    ASSERT_NE(s.f, nullptr);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(toolfile_putc(s.f, 'a' + i % 26), 0);
    // An exactly full buffer is not written yet: after 512 bytes the file is still empty, and the
    // 513th byte pushes them out.
    EXPECT_EQ(dir.read("out").size(), 0u);
    toolfile_putc(s.f, 'z');
    EXPECT_EQ(dir.read("out").size(), 512u);
    // Bytes 0 to 511 and the 'z' at index 512 are already in, so the count goes on at 513. The
    // last 488 of the 1000 bytes reach the file when the stream is freed.
    for (int i = 513; i < 1000; ++i) toolfile_putc(s.f, 'a' + i % 26);
    s.close();
    std::string data = dir.read("out");
    ASSERT_EQ(data.size(), 1000u);
    EXPECT_EQ(data[512], 'z');
    EXPECT_EQ(data[999], char('a' + 999 % 26));
}

TEST(Toolfile, AReadPastTheEndReturnsWhatThereIsAndRewindStartsAgain) {
    TempFolder dir("toolfile_test");
    // 700 bytes need a second filling of the buffer, and the 'f' marks the start for the check
    // after the rewind.
    std::string contents(700, 'q');
    contents[0] = 'f';
    dir.write("in", contents);
    Stream s(toolfile_new(dir.file("in").c_str(), 0, 0));
    char buffer[1000];
    EXPECT_EQ(toolfile_fread(s.f, buffer, 1000), 700);
    EXPECT_EQ(toolfile_getc(s.f), -1);
    toolfile_rewind(s.f);
    EXPECT_EQ(toolfile_getc(s.f), 'f');
    EXPECT_EQ(toolfile_getlength(s.f), 700);
}

TEST(Toolfile, AStreamOverAHandleReadsOnlyItsLengthAndLeavesTheHandle) {
    t_handle h = sysmem_newhandle(8);
    std::memcpy(*h, "abcdefgh", 8);
    {
        // The inner scope frees the stream before the handle is measured, which shows that the
        // handle still belongs to the caller.
        Stream s(toolfile_new_fromhandle(h, 3));
        char buffer[8];
        EXPECT_EQ(toolfile_fread(s.f, buffer, 8), 3);
        EXPECT_EQ(std::string(buffer, 3), "abc");
        EXPECT_EQ(toolfile_getc(s.f), -1);
        toolfile_rewind(s.f);
        EXPECT_EQ(toolfile_getc(s.f), 'a');
    }
    EXPECT_EQ(sysmem_handlesize(h), 8u);
    sysmem_freehandle(h);
    EXPECT_EQ(toolfile_new(nullptr, 0, 0), nullptr);
}

TEST(Toolfile, TheRestOfAFileCanMoveIntoAHandle) {
    TempFolder dir("toolfile_test");
    dir.write("in", "0123456789");
    Stream s(toolfile_new(dir.file("in").c_str(), 0, 0));
    EXPECT_EQ(toolfile_readtohandle(s.f), 0);
    char buffer[16];
    EXPECT_EQ(toolfile_fread(s.f, buffer, 16), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
}

TEST(Toolfile, MovingIntoAHandleKeepsTheBytesReadAheadButNotTaken) {
    TempFolder dir("toolfile_test");
    std::string contents;
    for (int i = 0; i < 1500; ++i) contents += char('a' + i % 26);
    dir.write("in", contents);
    Stream s(toolfile_new(dir.file("in").c_str(), 0, 0));
    // Taking 600 bytes uses up the first buffer and 88 bytes of the second. Bytes 600 to 1023 are
    // then in the buffer and 1024 to 1499 still in the file; the handle must get both parts in
    // order, 424 + 476 = 900.
    for (int i = 0; i < 600; ++i) ASSERT_EQ(toolfile_getc(s.f), contents[size_t(i)]);
    EXPECT_EQ(toolfile_readtohandle(s.f), 0);
    EXPECT_EQ(toolfile_getlength(s.f), 900) << "the handle holds the rest from the reader's position";
    std::string rest(900, 0);
    EXPECT_EQ(toolfile_fread(s.f, rest.data(), 2000), 900);
    EXPECT_EQ(rest, contents.substr(600));
    EXPECT_EQ(toolfile_getc(s.f), -1);
}

TEST(Toolfile, AFileThatCannotBeMadeGivesNoStream) {
    EXPECT_EQ(toolfile_new("/nonexistent-folder/deeper/file", 0, 0), nullptr);
    EXPECT_EQ(toolfile_new("/nonexistent-folder/deeper/file", 0, kType), nullptr);
}
