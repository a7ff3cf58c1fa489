/*
 * Drives the sysfile calls over three kinds of backing: memory handles, blocks owned by the
 * caller, and files of the operating system. Inputs pass through small helpers that build handles,
 * open files and read results back as strings, so that most tests only state bytes in and bytes
 * out. Counts are passed by pointer: they hold the request before a read or write and the bytes
 * really moved after it. Memory files are tested first, then text conversion, block copies and
 * finally disk files, where a rewrite has to leave either the old contents or the complete new
 * ones. Close a growable memory file before looking at its handle, because closing trims the
 * handle to the file's length.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/path_table.h"
#include "runtime/sysfile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysfile.h"

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Returns a new handle of exactly the given size, which the caller must free unless a file opened
// with SYSFILE_FREEHANDLE takes it over. Empty input skips the copy, so nothing is read or written
// through a handle of size zero.
t_handle handleOf(const std::string &bytes) {
    t_handle h = sysmem_newhandle(bytes.size());
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Uses the handle's size and not a terminator, so zero bytes inside or at the end of the text take
// part in comparisons.
std::string textOf(t_handle h) { return std::string(*h, sysmem_handlesize(h)); }

// A memory file over a copy of the bytes; the file frees the handle.
t_sysfile *memoryFile(const std::string &bytes, uint32_t flags = 0) {
    t_sysfile *f = nullptr;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one. Without SYSFILE_WRITABLE in the flags the file refuses writes.
    EXPECT_EQ(sysfile_openhandle(handleOf(bytes), flags | SYSFILE_FREEHANDLE, &f), 0);
    return f;
}

// Reads once from the current position, not from the start, and takes at most 65536 bytes. The
// count comes back as the bytes delivered, and the string is cut to it.
std::string readAll(t_sysfile *f) {
    std::string out(1 << 16, '\0');
    uint64_t n = out.size();
    EXPECT_EQ(sysfile_read(f, &n, out.data()), 0);
    out.resize(n);
    return out;
}

// Each test gets a fresh folder of its own in the path table.
class SysFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.made());
        // Ids handed out by the table are negative. The tests below use 0 for the default folder
        // and a positive number for a container volume, hence the check that follows.
        path_ = tessel::files::pathTableAdd(folder_.string());
        ASSERT_LT(path_, 0);
    }
    // Writing and reading back go through the temporary folder and not through sysfile, so a test
    // does not check the calls with themselves.
    void put(const char *name, const std::string &bytes) { dir_.write(name, bytes); }
    std::string get(const char *name) { return dir_.read(name); }
    // A failed open is reported with the file's name but does not stop the test. The file belongs
    // to the test, which has to close it.
    t_sysfile *open(const char *name, int16_t perm = PATH_RW_PERM) {
        t_sysfile *f = nullptr;
        EXPECT_EQ(path_opensysfile(name, path_, &f, perm), 0) << name;
        return f;
    }

    tessel::test::TempFolder dir_{"tessel-sysfile"};
    // Initialised from dir_, so dir_ has to stay declared before it.
    const fs::path &folder_ = dir_.path();
    t_pathid path_ = 0;
};

// Makes every write past `limit` bytes of a file fail (EFBIG) while it lives.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so keep the object's scope down to the calls that are
    // meant to fail.
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // A write past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write returns an error instead.
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit l = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        // The limit goes back first; with the order reversed, a write between the two calls could
        // still meet the low limit with the signal active.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// Lives across tests, so a test sets it to zero before the close it wants to count.
int fcloseCalls = 0;
void *ownerFclose(t_object *) {
    ++fcloseCalls;
    return nullptr;
}

// The class is built and registered once, by the initialiser of the static, and later calls only
// allocate another instance. The object has no fields of its own beyond t_object. The caller frees
// it with object_free.
t_object *newOwner() {
    static t_class *c = [] {
        t_class *k = class_new("sysfile_test_owner", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(ownerFclose), "fclose", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

} // namespace

// --- memory files ---

TEST(SysFileMemory, NullHandleIsAnEmptyFile) {
    t_sysfile *f = nullptr;
    ASSERT_EQ(sysfile_openhandle(nullptr, SYSFILE_WRITABLE, &f), 0);
    // Starts at a wrong value so that the zero checked below must have come from the call.
    uint64_t len = 9;
    EXPECT_EQ(sysfile_geteof(f, &len), 0);
    EXPECT_EQ(len, 0u);
    char buf[4];
    uint64_t n = 4;
    EXPECT_EQ(sysfile_read(f, &n, buf), 0);
    EXPECT_EQ(n, 0u);
    n = 4;
    // A write that finds no room is not an error here: it returns 0 and reports the shortfall
    // through the count alone.
    EXPECT_EQ(sysfile_write(f, &n, "abcd"), 0);
    EXPECT_EQ(n, 0u); // nothing to write into
    EXPECT_EQ(sysfile_close(f), 0);
}

TEST(SysFileMemory, CallerBlocksCannotGrow) {
    char block[8] = {0};
    // A pointer that is not null, to show that a refused open overwrites it with null and does not
    // leave it as it was.
    t_sysfile *f = reinterpret_cast<t_sysfile *>(0x1);
    EXPECT_EQ(sysfile_openptrsize(block, sizeof block, SYSFILE_GROWABLE, &f), -1);
    EXPECT_EQ(f, nullptr);
}

TEST(SysFileMemory, GrowingWriteDoublesTheHandleAndCloseTrimsIt) {
    t_handle h = handleOf("01234567");
    t_sysfile *f = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f), 0);
    // The write starts inside the old eight bytes and ends past them: 5 + 10 = 15, so it
    // overwrites "567" and then has to grow the handle.
    ASSERT_EQ(sysfile_setpos(f, SYSFILE_FROMSTART, 5), 0);
    uint64_t n = 10;
    ASSERT_EQ(sysfile_write(f, &n, "abcdefghij"), 0);
    EXPECT_EQ(n, 10u);
    uint64_t len = 0;
    sysfile_geteof(f, &len);
    EXPECT_EQ(len, 15u);
    // What is doubled is the length needed, 15, and not the old size, since doubling 8 would give
    // 16. The spare half is not part of the file, whose end is at 15.
    EXPECT_EQ(sysmem_handlesize(h), 30u);
    EXPECT_EQ(sysfile_close(f), 0);
    EXPECT_EQ(textOf(h), "01234abcdefghij"); // the caller's handle stays, trimmed
    sysmem_freehandle(h);
}

// Without SYSFILE_GROWABLE the handle keeps its eight bytes. From position 5 that leaves 8 - 5 = 3
// bytes of the ten, and the call still returns 0, so a caller must check the count to notice.
TEST(SysFileMemory, WritingPastAFixedEndWritesWhatFits) {
    t_handle h = handleOf("01234567");
    t_sysfile *f = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITABLE, &f), 0);
    sysfile_setpos(f, SYSFILE_FROMSTART, 5);
    uint64_t n = 10;
    EXPECT_EQ(sysfile_write(f, &n, "abcdefghij"), 0);
    EXPECT_EQ(n, 3u);
    sysfile_close(f);
    EXPECT_EQ(textOf(h), "01234abc");
    sysmem_freehandle(h);
}

TEST(SysFileMemory, WritesNeedTheWritableFlag) {
    t_sysfile *f = memoryFile("abc");
    uint64_t n = 1;
    EXPECT_EQ(sysfile_write(f, &n, "x"), -1);
    // The count is cleared on refusal too, so a caller who looks only at the count does not take
    // the byte as written.
    EXPECT_EQ(n, 0u);
    sysfile_close(f);
}

TEST(SysFileMemory, CallerBlockIsReadAndWrittenButNeverFreed) {
    char block[6] = {'h', 'e', 'l', 'l', 'o', '!'};
    t_sysfile *f = nullptr;
    // SYSFILE_FREEHANDLE has no effect on a plain block. This one lives on the stack, where
    // freeing it would be an error.
    ASSERT_EQ(sysfile_openptrsize(block, sizeof block, SYSFILE_WRITABLE | SYSFILE_FREEHANDLE, &f), 0);
    EXPECT_EQ(readAll(f), "hello!");
    sysfile_setpos(f, SYSFILE_FROMSTART, 0);
    uint64_t n = 2;
    EXPECT_EQ(sysfile_write(f, &n, "HE"), 0);
    EXPECT_EQ(sysfile_seteof(f, 7), -1); // past the block
    // Shortening moves only the file's end. The block keeps all six bytes, which is why "o!" is
    // still there after the close.
    EXPECT_EQ(sysfile_seteof(f, 4), 0);
    EXPECT_EQ(sysfile_close(f), 0);
    EXPECT_EQ(std::string(block, 6), "HEllo!");
}

// The view covers bytes 10 to 59, and positions inside it run from 0 to 50. An offset that leads
// outside is pulled to the nearer end and the call still returns 0. For example SYSFILE_FROMEOF
// with -20 gives 50 - 20 = 30, and SYSFILE_FROMMARK with 1000 from 30 gives 50. The modes 0 and 4
// leave the position where it is.
TEST(SysFileMemory, ViewPositionsTable) {
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += char('0' + i % 10);
    t_sysfile *f = memoryFile(bytes);
    ASSERT_EQ(sysfile_setview(f, 10, 50), 0);
    struct Case {
        int32_t mode;
        int64_t offset;
        uint64_t before; // position to start from
        uint64_t after;
    } cases[] = {
        {SYSFILE_FROMEOF, 100, 0, 50},    // positive offsets stop at the end
        {SYSFILE_FROMEOF, -20, 0, 30},
        {SYSFILE_FROMEOF, -1000, 7, 0},   // never before the view start
        {SYSFILE_FROMSTART, -5, 9, 0},
        {SYSFILE_FROMSTART, 70, 0, 50},
        {SYSFILE_FROMSTART, 12, 0, 12},
        {SYSFILE_FROMMARK, 5, 30, 35},
        {SYSFILE_FROMMARK, -1000, 30, 0},
        {SYSFILE_FROMMARK, 1000, 30, 50},
        {SYSFILE_FROMMARK, -5, 50, 50},   // at the end nothing moves
        {0, 5, 20, 20},
        {4, 5, 20, 20},
    };
    for (const Case &c : cases) {
        // sysfile_seek counts from the start of the whole memory, while sysfile_setpos and
        // sysfile_getpos count from the start of the view, hence the added 10.
        ASSERT_EQ(sysfile_seek(f, 10 + c.before), 0);
        EXPECT_EQ(sysfile_setpos(f, c.mode, c.offset), 0);
        uint64_t pos = 999;
        EXPECT_EQ(sysfile_getpos(f, &pos), 0);
        EXPECT_EQ(pos, c.after) << "mode " << c.mode << " offset " << c.offset;
    }
    sysfile_setpos(f, SYSFILE_FROMSTART, 45);
    EXPECT_EQ(readAll(f), "56789"); // bytes 55 to 59 of the whole block
    EXPECT_EQ(sysfile_seek(f, 5), -1); // before the view
    sysfile_close(f);
}

TEST(SysFileMemory, ViewsNeverReachPastTheMemory) {
    t_sysfile *f = memoryFile("0123456789");
    // The view asks for bytes 6 to 105 but only four exist from there, so it is cut to those.
    // Setting it also moves the position to its start.
    ASSERT_EQ(sysfile_setview(f, 6, 100), 0);
    EXPECT_EQ(readAll(f), "6789");
    // A view that starts past the end of the memory is accepted and is simply empty: reading it
    // succeeds with no bytes.
    ASSERT_EQ(sysfile_setview(f, 50, 10), 0);
    EXPECT_EQ(readAll(f), "");
    sysfile_close(f);
}

// The view starts at byte 8, so the write needs 8 + 20 = 28 bytes of handle. A growth computed
// from the view alone would ask for 20 and come out too small. Only the lower bound of the size is
// checked before the close; the trimmed text afterwards shows the exact length.
TEST(SysFileMemory, GrowingAViewKeepsTheBytesBeforeIt) {
    t_handle h = handleOf("ABCDEFGHIJ");
    t_sysfile *f = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f), 0);
    ASSERT_EQ(sysfile_setview(f, 8, 2), 0);
    uint64_t n = 20;
    std::string more(20, 'z');
    ASSERT_EQ(sysfile_write(f, &n, more.data()), 0);
    EXPECT_EQ(n, 20u);
    EXPECT_GE(sysmem_handlesize(h), 28u);
    sysfile_close(f);
    EXPECT_EQ(textOf(h), "ABCDEFGH" + more);
    sysmem_freehandle(h);
}

TEST(SysFileMemory, SetEofPullsThePositionBack) {
    t_sysfile *f = memoryFile("0123456789");
    sysfile_setpos(f, SYSFILE_FROMEOF, 0);
    // The file cannot grow, so an end past its ten bytes is refused and the old end stays.
    EXPECT_EQ(sysfile_seteof(f, 11), -1);
    // Shortening is allowed although the file was not opened writable. The position, at 10, would
    // now lie past the end and is moved to 4.
    EXPECT_EQ(sysfile_seteof(f, 4), 0);
    uint64_t pos = 0, len = 0;
    sysfile_getpos(f, &pos);
    sysfile_geteof(f, &len);
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(len, 4u);
    sysfile_close(f);
}

TEST(SysFileMemory, LeaveMemoryAloneSkipsTheTrim) {
    t_handle h = handleOf("abc");
    t_sysfile *f = nullptr;
    // SYSFILE_LEAVEMEMORY wins over SYSFILE_FREEHANDLE as well as over the trim. If the close
    // freed the handle, the size check below would read freed memory.
    sysfile_openhandle(h, SYSFILE_WRITABLE | SYSFILE_GROWABLE | SYSFILE_LEAVEMEMORY | SYSFILE_FREEHANDLE, &f);
    sysfile_setpos(f, SYSFILE_FROMEOF, 0);
    uint64_t n = 3;
    // Appending three bytes needs 3 + 3 = 6, and the handle grows to twice that.
    sysfile_write(f, &n, "def");
    sysfile_close(f);
    EXPECT_EQ(sysmem_handlesize(h), 12u); // still the doubled size, and not freed
    sysmem_freehandle(h);
}

TEST(SysFileMemory, OwnerHearsTheClose) {
    t_object *owner = newOwner();
    fcloseCalls = 0;
    t_sysfile *f = memoryFile("x");
    // The file only notifies the owner, by its "fclose" method. It does not take ownership, so the
    // test frees the object after the close.
    sysfile_setobject(f, owner);
    EXPECT_EQ(sysfile_close(f), 0);
    EXPECT_EQ(fcloseCalls, 1);
    object_free(owner);
}

TEST(SysFileMemory, WholeReadsStartAtThePosition) {
    t_sysfile *f = memoryFile("abcdef");
    sysfile_setpos(f, SYSFILE_FROMSTART, 2);
    t_handle h = nullptr;
    // The block is sized by the file's whole length and not by what is left after the position.
    // From position 2 four bytes are read, and the last two of the six are zero.
    ASSERT_EQ(sysfile_readtohandle(f, &h), 0);
    ASSERT_EQ(sysmem_handlesize(h), 6u); // the file's length, whatever was read
    EXPECT_EQ(std::string(*h, 4), "cdef");
    EXPECT_EQ(std::string(*h + 4, 2), std::string(2, '\0'));
    sysmem_freehandle(h);

    // The read above left the position at the end, so a second whole read needs a rewind.
    sysfile_setpos(f, SYSFILE_FROMSTART, 0);
    char *p = nullptr;
    ASSERT_EQ(sysfile_readtoptr(f, &p), 0);
    EXPECT_EQ(sysmem_ptrsize(p), 6u);
    EXPECT_EQ(std::string(p, 6), "abcdef");
    sysmem_freeptr(p);
    sysfile_close(f);

    t_sysfile *empty = memoryFile("");
    // An empty file still yields a pointer that is not null, so a caller can tell it from a
    // failure and has to free it all the same.
    ASSERT_EQ(sysfile_readtoptr(empty, &p), 0);
    ASSERT_NE(p, nullptr);
    sysmem_freeptr(p);
    sysfile_close(empty);
}

TEST(SysFileMemory, NullArgumentsAreRefused) {
    uint64_t n = 1, pos = 0;
    char c;
    t_handle h = nullptr;
    char *p = nullptr;
    EXPECT_EQ(sysfile_openhandle(nullptr, 0, nullptr), -1);
    EXPECT_EQ(sysfile_openptrsize(&c, 1, 0, nullptr), -1);
    EXPECT_EQ(sysfile_close(nullptr), -1);
    EXPECT_EQ(sysfile_read(nullptr, &n, &c), -1);
    EXPECT_EQ(sysfile_write(nullptr, &n, &c), -1);
    EXPECT_EQ(sysfile_writedirect(nullptr, &n, &c), -1);
    EXPECT_EQ(sysfile_getpos(nullptr, &pos), -1);
    EXPECT_EQ(sysfile_setpos(nullptr, 1, 0), -1);
    EXPECT_EQ(sysfile_seek(nullptr, 0), -1);
    EXPECT_EQ(sysfile_geteof(nullptr, &pos), -1);
    EXPECT_EQ(sysfile_seteof(nullptr, 0), -1);
    EXPECT_EQ(sysfile_setview(nullptr, 0, 0), -1);
    EXPECT_EQ(sysfile_readtohandle(nullptr, &h), -1);
    EXPECT_EQ(sysfile_readtoptr(nullptr, &p), -1);
    // The two text calls treat a missing file or handle as nothing to do and return 0, unlike the
    // calls above, which return -1.
    EXPECT_EQ(sysfile_readtextfile(nullptr, h, 0, 0), 0);
    EXPECT_EQ(sysfile_writetextfile(nullptr, h, 0), 0);
    EXPECT_EQ(sysfile_spoolcopy(nullptr, nullptr, 0), -1);
    // Returns nothing to check; the test passes if the call comes back.
    sysfile_setobject(nullptr, nullptr);
    t_sysfile *f = memoryFile("ab");
    EXPECT_EQ(sysfile_read(f, nullptr, &c), -1);
    EXPECT_EQ(sysfile_read(f, &n, nullptr), -1);
    EXPECT_EQ(sysfile_readtextfile(f, nullptr, 0, 0), 0);
    EXPECT_EQ(sysfile_writedirect(f, &n, &c), -1); // not a file of the system
    sysfile_close(f);
}

// --- text reading ---

namespace {

// Returns what the handle holds even when the read reports an error, which the binary test relies
// on. A maxlen of 0 means no limit. Errors are dropped unless the caller passes err.
std::string readText(const std::string &bytes, uint32_t flags, uint64_t maxlen = 0, t_max_err *err = nullptr) {
    t_sysfile *f = memoryFile(bytes);
    t_handle h = sysmem_newhandle(0);
    t_max_err e = sysfile_readtextfile(f, h, maxlen, flags);
    if (err) *err = e;
    std::string out = textOf(h);
    sysmem_freehandle(h);
    sysfile_close(f);
    return out;
}

} // namespace

TEST(SysFileText, ReadingConvertsLineEndingsTable) {
    // Holds one of each ending: CR LF, a lone CR and a lone LF. With no flags none of them
    // changes. When both SYSFILE_TEXT_LF and SYSFILE_TEXT_PC are given, the CR LF of the latter
    // wins. The requested terminator counts in the handle's size, so the last row has 7 + 1 = 8
    // bytes.
    const std::string mixed = "a\r\nb\rc\nd";
    struct Case {
        uint32_t flags;
        std::string out;
    } cases[] = {
        {SYSFILE_TEXT_LF, "a\nb\nc\nd"},
        {SYSFILE_TEXT_CR, "a\rb\rc\rd"},
        {SYSFILE_TEXT_CRLF, "a\r\nb\r\nc\r\nd"},
        {SYSFILE_TEXT_PC, "a\r\nb\r\nc\r\nd"},
        {SYSFILE_TEXT_LF | SYSFILE_TEXT_PC, "a\r\nb\r\nc\r\nd"},
        {0, mixed},
        {SYSFILE_TEXT_LF | SYSFILE_TEXT_NULLTERMINATE, std::string("a\nb\nc\nd\0", 8)},
    };
    for (const Case &c : cases) EXPECT_EQ(readText(mixed, c.flags), c.out) << c.flags;
}

TEST(SysFileText, LoneLineFeedWithTerminatorBecomesThreeBytes) {
    // One byte of input grows to three, so the output needs more room than the file's length or
    // that length plus a terminator.
    EXPECT_EQ(readText("\n", SYSFILE_TEXT_CRLF | SYSFILE_TEXT_NULLTERMINATE), std::string("\r\n\0", 3));
}

TEST(SysFileText, CrLfAcrossABlockBoundaryIsOneEnding) {
    // The letters put the CR at offset 4095 and the LF at 4096, on either side of a 4096-byte
    // boundary. A converter that forgot the CR between blocks would give two line feeds.
    std::string text = std::string(4095, 'x') + "\r\n" + "y";
    EXPECT_EQ(readText(text, SYSFILE_TEXT_LF), std::string(4095, 'x') + "\ny");
}

TEST(SysFileText, MaximumLengthHoldsWithAndWithoutConversion) {
    const std::string text = "line1\r\nline2\r\nline3\r\n";
    EXPECT_EQ(readText(text, 0, 9), "line1\r\nli");
    // The limit counts bytes taken from the file and not bytes delivered. Nine source bytes,
    // "line1", CR, LF and "li", become eight after the conversion.
    EXPECT_EQ(readText(text, SYSFILE_TEXT_LF, 9), "line1\nli");
    std::string big(20000, 'q');
    // A limit of 5000 is larger than 4096, so it must also hold when it falls in a later block.
    EXPECT_EQ(readText(big, SYSFILE_TEXT_LF, 5000).size(), 5000u);
}

TEST(SysFileText, CharacterSetsBecomeUtf8) {
    // A byte order mark picks the character set and is dropped, unless SYSFILE_TEXT_KEEPCHARSET
    // keeps the bytes. The lone 8E is not valid UTF-8 and is taken as Mac Roman, where it is é. In
    // the kept UTF-16 row a zero byte stands between CR and LF, so they count as two endings and
    // the length stays 10. The literals split after BF because the "abc" would otherwise be read
    // as more hex digits.
    struct Case {
        std::string bytes;
        uint32_t flags;
        std::string out;
    } cases[] = {
        {"\xEF\xBB\xBF" "abc", 0, "abc"},
        {"\xEF\xBB\xBF" "abc", SYSFILE_TEXT_KEEPCHARSET, "\xEF\xBB\xBF" "abc"},
        {"caf\x8E", 0, "caf\xC3\xA9"},
        {"caf\x8E", SYSFILE_TEXT_NULLTERMINATE, std::string("caf\xC3\xA9\0", 6)},
        {"caf\x8E", SYSFILE_TEXT_KEEPCHARSET, "caf\x8E"},
        {std::string("\xFF\xFEh\0i\0", 6), 0, "hi"},
        {std::string("\xFF\xFEh\0i\0", 6), SYSFILE_TEXT_NULLTERMINATE, std::string("hi\0", 3)},
        {std::string("\xFE\xFF\0h\0\r\0\n\0i", 10), SYSFILE_TEXT_KEEPCHARSET | SYSFILE_TEXT_LF,
         std::string("\xFE\xFF\0h\0\n\0\n\0i", 10)},
        {"caf\xC3\xA9\r\n", SYSFILE_TEXT_LF, "caf\xC3\xA9\n"},
    };
    for (const Case &c : cases) {
        t_max_err err = -5;
        EXPECT_EQ(readText(c.bytes, c.flags, 0, &err), c.out) << testing::PrintToString(c.bytes);
        EXPECT_EQ(err, 0);
    }
}

TEST(SysFileText, BinaryDataIsRefusedAndKeptRaw) {
    // The explicit length keeps the zero bytes, which would end a plain C string after its first
    // byte.
    std::string raw("\x01\0\0\x02zz", 6);
    t_max_err err = 0;
    // The read fails, yet the handle still receives the six bytes unchanged, so a caller must test
    // the result and not the handle's size.
    EXPECT_EQ(readText(raw, 0, 0, &err), raw);
    EXPECT_EQ(err, -1);
}

TEST(SysFileText, TheHandleLockStateIsRestored) {
    t_sysfile *f = memoryFile("abc");
    t_handle h = sysmem_newhandle(0);
    EXPECT_EQ(sysfile_readtextfile(f, h, 0, SYSFILE_TEXT_LF), 0);
    // Asking for the unlocked state returns the state before, so 0 says that the read left the
    // handle unlocked.
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0);
    // The file is not writable, so this write fails, and the check after it covers the lock on the
    // failing path.
    sysfile_writetextfile(f, h, 0);
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0);
    sysmem_freehandle(h);
    sysfile_close(f);
}

// --- text writing ---

namespace {

// Writes the text at the start of a growable memory file that already holds the bytes in before,
// and returns what the file holds afterwards.
std::string writeText(const std::string &text, uint32_t flags, const std::string &before = "") {
    t_handle file = handleOf(before);
    t_sysfile *f = nullptr;
    sysfile_openhandle(file, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f);
    t_handle h = handleOf(text);
    EXPECT_EQ(sysfile_writetextfile(f, h, flags), 0);
    sysmem_freehandle(h);
    // The close has to come before the handle is read back, because only then is the spare room
    // from growing cut off.
    sysfile_close(f);
    std::string out = textOf(file);
    sysmem_freehandle(file);
    return out;
}

} // namespace

TEST(SysFileText, WritingConvertsLineEndingsTable) {
    const std::string mixed = "a\nb\rc\r\nd";
    struct Case {
        uint32_t flags;
        std::string out;
    } cases[] = {
        {SYSFILE_TEXT_NULLTERMINATE, "a\r\nb\r\nc\r\nd"}, // no ending named: CR LF
        {SYSFILE_TEXT_LF, "a\nb\nc\nd"},
        {SYSFILE_TEXT_CR, "a\rb\rc\rd"},
        {SYSFILE_TEXT_CRLF, "a\r\nb\r\nc\r\nd"},
        {0, mixed},
    };
    for (const Case &c : cases) EXPECT_EQ(writeText(mixed, c.flags), c.out) << c.flags;
    EXPECT_EQ(writeText(std::string("ab\0", 3), 0), "ab"); // the terminator stays out
    std::string longText;
    for (int i = 0; i < 3000; ++i) longText += "ab\n";
    // The 3000 lines hold 9000 bytes and gain one CR each, which makes 12000. The text is long
    // enough for the conversion to run over several 4096-byte stretches.
    EXPECT_EQ(writeText(longText, SYSFILE_TEXT_CRLF).size(), 12000u);
}

TEST(SysFileText, AShorterTextReplacesALongerMemoryFile) {
    // Without a cut at the end of the new text, 90 of the old "#" bytes would remain behind it.
    EXPECT_EQ(writeText("0123456789", 0, std::string(100, '#')), "0123456789");
}

TEST(SysFileText, ATextThatDoesNotFitFails) {
    char block[4];
    t_sysfile *f = nullptr;
    ASSERT_EQ(sysfile_openptrsize(block, sizeof block, SYSFILE_WRITABLE, &f), 0);
    t_handle h = handleOf("too long for it");
    // Unlike sysfile_write, which returns 0 with a short count, a text write fails if the whole
    // text does not fit. The second call takes the converting path, which has to notice it too.
    EXPECT_EQ(sysfile_writetextfile(f, h, 0), -1);
    EXPECT_EQ(sysfile_writetextfile(f, h, SYSFILE_TEXT_LF), -1);
    sysmem_freehandle(h);
    sysfile_close(f);

    t_sysfile *ro = memoryFile("abc");
    h = handleOf("x");
    EXPECT_EQ(sysfile_writetextfile(ro, h, 0), -1);
    sysmem_freehandle(h);
    sysfile_close(ro);
}

// --- block copies ---

TEST(SysFileSpool, CopiesExactlyTheCount) {
    std::string source;
    for (int i = 0; i < 10000; ++i) source += char('a' + i % 26);
    // A count of 0 copies up to the end of the source, and a count larger than the rest is no
    // error: from 9000 with 5000 asked, 10000 - 9000 = 1000 bytes are copied. The count 4096
    // checks that a copy ending exactly on such a boundary adds nothing.
    struct Case {
        uint64_t start;
        uint64_t count;
        uint64_t copied;
    } cases[] = {{0, 5000, 5000}, {0, 0, 10000}, {0, 4096, 4096}, {0, 1, 1}, {100, 0, 9900}, {9000, 5000, 1000}};
    for (const Case &c : cases) {
        t_sysfile *src = memoryFile(source);
        sysfile_setpos(src, SYSFILE_FROMSTART, int64_t(c.start));
        // Longer than any copy made here, so leftover "#" bytes would show that the destination
        // was not cut at the end of the copy.
        t_handle out = handleOf(std::string(20000, '#'));
        t_sysfile *dst = nullptr;
        sysfile_openhandle(out, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &dst);
        EXPECT_EQ(sysfile_spoolcopy(src, dst, c.count), 0);
        sysfile_close(dst);
        sysfile_close(src);
        EXPECT_EQ(textOf(out), source.substr(c.start, c.copied)) << c.start << " " << c.count;
        sysmem_freehandle(out);
    }
}

TEST(SysFileSpool, ADestinationThatFillsUpFails) {
    t_sysfile *src = memoryFile(std::string(100, 'x'));
    char block[10];
    t_sysfile *dst = nullptr;
    sysfile_openptrsize(block, sizeof block, SYSFILE_WRITABLE, &dst);
    EXPECT_EQ(sysfile_spoolcopy(src, dst, 0), -1);
    sysfile_close(dst);
    sysfile_close(src);
}

// --- files of the operating system ---

TEST_F(SysFileOnDisk, OpenCreateAndDelete) {
    t_sysfile *f = reinterpret_cast<t_sysfile *>(0x1);
    EXPECT_EQ(path_opensysfile("missing.txt", path_, &f, PATH_READ_PERM), -1);
    EXPECT_EQ(f, nullptr);
    // Creating also opens the file for writing, so no separate open follows.
    EXPECT_EQ(path_createsysfile("new.txt", path_, 0, &f), 0);
    ASSERT_NE(f, nullptr);
    uint64_t n = 3;
    EXPECT_EQ(sysfile_write(f, &n, "abc"), 0);
    EXPECT_EQ(sysfile_close(f), 0);
    EXPECT_EQ(get("new.txt"), "abc");

    // An existing file keeps its bytes.
    ASSERT_EQ(path_createsysfile("new.txt", path_, 0, &f), 0);
    // The file opens at position 0, so the single byte replaces the first and the other two stay.
    n = 1;
    sysfile_write(f, &n, "X");
    sysfile_close(f);
    EXPECT_EQ(get("new.txt"), "Xbc");

    EXPECT_EQ(path_deletefile("new.txt", path_), 0);
    EXPECT_FALSE(fs::exists(folder_ / "new.txt"));
    EXPECT_EQ(path_deletefile("new.txt", path_), -1);
}

TEST_F(SysFileOnDisk, FoldersThatAreNotOpenFindNothing) {
    put("a.txt", "a");
    t_sysfile *f = nullptr;
    EXPECT_NE(path_opensysfile("a.txt", 5, &f, PATH_READ_PERM), 0); // a container volume
    EXPECT_EQ(f, nullptr);
    // A negative id that does not stand for an open folder. It fails like the container volume,
    // and in both cases the exact error code is left open.
    EXPECT_NE(path_opensysfile("a.txt", -30000, &f, PATH_READ_PERM), 0);
    EXPECT_EQ(path_createsysfile("a.txt", 5, 0, &f), -1);
    EXPECT_NE(path_opensysfile("", path_, &f, PATH_READ_PERM), 0);
    EXPECT_NE(path_opensysfile(nullptr, path_, &f, PATH_READ_PERM), 0);
    EXPECT_EQ(path_opensysfile("a.txt", path_, nullptr, PATH_READ_PERM), -1);
    // The default folder takes an absolute name as it stands.
    std::string full = (folder_ / "a.txt").string();
    ASSERT_EQ(path_opensysfile(full.c_str(), 0, &f, PATH_READ_PERM), 0);
    EXPECT_EQ(readAll(f), "a");
    sysfile_close(f);
}

TEST_F(SysFileOnDisk, ReadOnlyFilesRefuseWrites) {
    put("ro.txt", "keep");
    t_sysfile *f = open("ro.txt", PATH_READ_PERM);
    uint64_t n = 2;
    EXPECT_NE(sysfile_write(f, &n, "xx"), 0);
    t_handle h = handleOf("replacement");
    // A rewrite by renaming needs only the folder's permission, so the call has to refuse because
    // of how this file was opened. The contents checked below would otherwise be replaced.
    EXPECT_EQ(sysfile_writetextfile(f, h, 0), -1);
    sysmem_freehandle(h);
    sysfile_close(f);
    EXPECT_EQ(get("ro.txt"), "keep");
}

TEST_F(SysFileOnDisk, ViewsRestrictReadsAndRefuseWrites) {
    put("c.bin", "0123456789abcdefghijklmnopqrstuvwxyz");
    t_sysfile *f = open("c.bin");
    ASSERT_EQ(sysfile_setview(f, 10, 20), 0);
    uint64_t len = 0, pos = 9;
    EXPECT_EQ(sysfile_geteof(f, &len), 0);
    EXPECT_EQ(len, 20u);
    EXPECT_EQ(sysfile_getpos(f, &pos), 0);
    EXPECT_EQ(pos, 0u);
    char buf[64];
    uint64_t n = 5;
    EXPECT_EQ(sysfile_read(f, &n, buf), 0);
    EXPECT_EQ(std::string(buf, n), "abcde");
    // Asks for more than is left. The view ends at byte 30, so 20 - 5 = 15 bytes come back,
    // although the file goes on.
    n = 64;
    EXPECT_EQ(sysfile_read(f, &n, buf), 0);
    EXPECT_EQ(std::string(buf, n), "fghijklmnopqrst");
    n = 1;
    // At the end of a disk file's view a read returns SYSFILE_ERR_EOF, where a memory file returns
    // 0; the count is 0 in both.
    EXPECT_EQ(sysfile_read(f, &n, buf), SYSFILE_ERR_EOF);
    EXPECT_EQ(n, 0u);

    EXPECT_EQ(sysfile_setpos(f, SYSFILE_FROMEOF, 100), 0);
    sysfile_getpos(f, &pos);
    EXPECT_EQ(pos, 20u);
    EXPECT_EQ(sysfile_setpos(f, SYSFILE_FROMMARK, -25), 0); // at the end: nothing moves
    sysfile_getpos(f, &pos);
    EXPECT_EQ(pos, 20u);
    // Steps back to 15 first, since a relative move does nothing at the very end. From there -100
    // is pulled up to the view's start.
    sysfile_setpos(f, SYSFILE_FROMEOF, -5);
    EXPECT_EQ(sysfile_setpos(f, SYSFILE_FROMMARK, -100), 0);
    sysfile_getpos(f, &pos);
    EXPECT_EQ(pos, 0u);

    n = 1;
    EXPECT_EQ(sysfile_write(f, &n, "!"), -1);
    EXPECT_EQ(sysfile_seteof(f, 3), -1);
    t_handle h = handleOf("text");
    EXPECT_EQ(sysfile_writetextfile(f, h, 0), -1);
    sysmem_freehandle(h);
    // The direct write of the file I/O thread goes past every view check.
    sysfile_seek(f, 0);
    // The seek went to byte 0 of the file itself, ten bytes before the view, and the two bytes
    // land there.
    n = 2;
    EXPECT_EQ(sysfile_writedirect(f, &n, "##"), 0);
    sysfile_close(f);
    EXPECT_EQ(get("c.bin"), "##23456789abcdefghijklmnopqrstuvwxyz");
}

TEST_F(SysFileOnDisk, SetEofCutsTheFileAndMovesThePointer) {
    put("e.txt", "0123456789");
    t_sysfile *f = open("e.txt");
    EXPECT_EQ(sysfile_seteof(f, 4), 0);
    uint64_t pos = 0, len = 0;
    sysfile_getpos(f, &pos);
    sysfile_geteof(f, &len);
    // The file was at 0 before the call, so the position is moved forward to the new end and not
    // only pulled back when it lies past it.
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(len, 4u);
    sysfile_setpos(f, SYSFILE_FROMEOF, -2);
    EXPECT_EQ(readAll(f), "23");
    sysfile_close(f);
    EXPECT_EQ(get("e.txt"), "0123");
}

TEST_F(SysFileOnDisk, ATenByteTextReplacesAHundredByteFile) {
    put("t.txt", std::string(100, 'o'));
    t_sysfile *f = open("t.txt");
    t_handle h = handleOf("0123456789");
    EXPECT_EQ(sysfile_writetextfile(f, h, 0), 0);
    // The handle stands for the new contents, positioned at their end.
    uint64_t pos = 0, len = 0;
    sysfile_getpos(f, &pos);
    sysfile_geteof(f, &len);
    EXPECT_EQ(pos, 10u);
    EXPECT_EQ(len, 10u);
    sysfile_seek(f, 0);
    EXPECT_EQ(readAll(f), "0123456789");
    sysmem_freehandle(h);
    sysfile_close(f);
    EXPECT_EQ(get("t.txt"), "0123456789");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1); // no staging left
}

// The rewrite that leaves a file alone when it already holds the text: only
// an exact match of every byte, from the start, after the line-ending
// conversion, keeps the old file; anything else is written as always.
TEST_F(SysFileOnDisk, AFileAlreadyHoldingTheTextIsLeftAsItIs) {
    const std::string longText = std::string(5000, 'a') + "\n" + std::string(3000, 'b');
    // This is longText after its conversion to CR LF, with one byte changed well past the first
    // 4096. A comparison that stopped after one block would take the file as already holding the
    // text.
    std::string longDiffering = std::string(5000, 'a') + "\r\n" + std::string(3000, 'b');
    longDiffering[7000] = 'c'; // in a later block than the first
    // The field held says whether the old file must survive, and after gives the contents expected
    // in either case. Where flags ask for a conversion, the comparison is with the converted text,
    // so "a\nb\n" on disk does not match its own CR LF form.
    struct Case {
        const char *name;
        std::string onDisk, text;
        uint32_t flags;
        bool held;
        std::string after;
    } cases[] = {
        {"same bytes", "two\nlines\n", "two\nlines\n", 0, true, "two\nlines\n"},
        {"same once converted", "a\r\nb\r\n", "a\nb\n", SYSFILE_TEXT_CRLF, true, "a\r\nb\r\n"},
        {"both empty", "", "", 0, true, ""},
        {"the terminator left out", "abc", std::string("abc\0", 4), 0, true, "abc"},
        {"one byte differs", "abcd", "abce", 0, false, "abce"},
        {"line endings differ", "a\nb\n", "a\nb\n", SYSFILE_TEXT_CRLF, false, "a\r\nb\r\n"},
        {"the file is shorter", "abc", "abcd", 0, false, "abcd"},
        {"the file is longer", "abcde", "abcd", 0, false, "abcd"},
        {"a later block differs", longDiffering, longText, SYSFILE_TEXT_CRLF, false,
         std::string(5000, 'a') + "\r\n" + std::string(3000, 'b')},
        {"a long text held", std::string(5000, 'a') + "\r\n" + std::string(3000, 'b'), longText, SYSFILE_TEXT_CRLF,
         true, std::string(5000, 'a') + "\r\n" + std::string(3000, 'b')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put("p.txt", c.onDisk);
        // Contents alone cannot show whether the file was rewritten, so the inode number is
        // compared. It is taken after put, which sets up the file for this case. A replacement
        // exists beside the old file until the rename, so the two cannot share a number.
        struct stat before {};
        ASSERT_EQ(stat((folder_ / "p.txt").c_str(), &before), 0);
        t_sysfile *f = open("p.txt");
        t_handle h = handleOf(c.text);
        EXPECT_EQ(tessel::runtime::sysfileWriteTextUnlessHeld(f, h, c.flags), 0);
        sysmem_freehandle(h);
        // Either way the file stands at the end of its new contents.
        uint64_t pos = 99;
        sysfile_getpos(f, &pos);
        EXPECT_EQ(pos, c.after.size());
        sysfile_close(f);
        EXPECT_EQ(get("p.txt"), c.after);
        struct stat now {};
        ASSERT_EQ(stat((folder_ / "p.txt").c_str(), &now), 0);
        // A replacement is a new file renamed over the old one.
        EXPECT_EQ(now.st_ino == before.st_ino, c.held);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
    }
}

TEST_F(SysFileOnDisk, AHeldTextAfterThePositionIsStillWrittenThere) {
    // Past the start the bytes before the position are kept and the rest
    // replaced, as by the plain write, even when the file already holds it.
    put("h.txt", "HEADER|HEADER|");
    struct stat before {}, now {};
    ASSERT_EQ(stat((folder_ / "h.txt").c_str(), &before), 0);
    t_sysfile *f = open("h.txt");
    // Position 7 is just after the first "HEADER|", and the seven bytes from there on already
    // equal the text. Only the inode shows that the file was written anyway.
    sysfile_seek(f, 7);
    t_handle h = handleOf("HEADER|");
    EXPECT_EQ(tessel::runtime::sysfileWriteTextUnlessHeld(f, h, 0), 0);
    sysmem_freehandle(h);
    sysfile_close(f);
    EXPECT_EQ(get("h.txt"), "HEADER|HEADER|");
    ASSERT_EQ(stat((folder_ / "h.txt").c_str(), &now), 0);
    EXPECT_NE(now.st_ino, before.st_ino);
}

TEST_F(SysFileOnDisk, TextWritingKeepsTheBytesBeforeThePosition) {
    put("h.txt", "HEADER|old contents that are longer");
    t_sysfile *f = open("h.txt");
    // The rewrite must carry the seven bytes before the position into the new contents and drop
    // everything that followed them.
    sysfile_seek(f, 7);
    t_handle h = handleOf("new\nlines\n");
    EXPECT_EQ(sysfile_writetextfile(f, h, SYSFILE_TEXT_CRLF), 0);
    sysmem_freehandle(h);
    sysfile_close(f);
    EXPECT_EQ(get("h.txt"), "HEADER|new\r\nlines\r\n");
}

TEST_F(SysFileOnDisk, ReplacingKeepsPermissionsAndLinks) {
    put("target.txt", "old");
    fs::permissions(folder_ / "target.txt", fs::perms(0640));
    fs::create_symlink(folder_ / "target.txt", folder_ / "link.txt");
    // Opened through the link on purpose: renaming over the link's own name would turn it into a
    // plain file and leave the target with its old text.
    t_sysfile *f = open("link.txt");
    t_handle h = handleOf("new text");
    EXPECT_EQ(sysfile_writetextfile(f, h, 0), 0);
    sysmem_freehandle(h);
    sysfile_close(f);
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.txt"));
    EXPECT_EQ(get("target.txt"), "new text");
    struct stat st;
    ASSERT_EQ(stat((folder_ / "target.txt").c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits. A newly made file would have
    // default permissions, so the old ones have to be carried over.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SysFileOnDisk, AFailedTextWriteLeavesTheOldFile) {
    const std::string good = "the good contents\n";
    put("keep.txt", good);
    t_sysfile *f = open("keep.txt");
    std::string huge(256 * 1024, 'x');
    t_handle h = handleOf(huge);
    {
        // The text is four times the limit, so the write breaks off part way. The inner scope
        // lifts the limit again before the checks. The two calls cover the plain and the
        // converting path.
        FileSizeLimit limit(64 * 1024);
        EXPECT_EQ(sysfile_writetextfile(f, h, 0), -1);
        EXPECT_EQ(sysfile_writetextfile(f, h, SYSFILE_TEXT_CRLF), -1);
    }
    // Holds because the new text does not go into the old file directly; the unfinished copy is
    // removed too, as the folder count at the end shows.
    EXPECT_EQ(get("keep.txt"), good);
    // The file is still open and usable, at its old position.
    uint64_t pos = 9;
    sysfile_getpos(f, &pos);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(readAll(f), good);
    sysmem_freehandle(h);
    sysfile_close(f);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(SysFileOnDisk, AFailedCopyLeavesTheOldFile) {
    put("dst.bin", "old destination");
    t_sysfile *src = memoryFile(std::string(256 * 1024, 's'));
    t_sysfile *dst = open("dst.bin");
    {
        FileSizeLimit limit(64 * 1024);
        // As with text, a copy that breaks off must not leave a half-written destination. The
        // check comes after the close, so that a late change at closing would be seen as well.
        EXPECT_EQ(sysfile_spoolcopy(src, dst, 0), -1);
    }
    sysfile_close(dst);
    sysfile_close(src);
    EXPECT_EQ(get("dst.bin"), "old destination");
}

TEST_F(SysFileOnDisk, CopyIntoAFileEndsItAtTheCount) {
    put("dst.bin", std::string(9000, '#'));
    std::string source;
    for (int i = 0; i < 10000; ++i) source += char('a' + i % 26);
    t_sysfile *src = memoryFile(source);
    t_sysfile *dst = open("dst.bin");
    // The old file is 9000 bytes long, so 4000 "#" bytes would remain after the copy if the file
    // were not ended at 5000.
    EXPECT_EQ(sysfile_spoolcopy(src, dst, 5000), 0);
    sysfile_close(dst);
    sysfile_close(src);
    EXPECT_EQ(get("dst.bin"), source.substr(0, 5000));
}

TEST_F(SysFileOnDisk, TextFilesReadFromDisk) {
    put("r.txt", "\xEF\xBB\xBF" "one\r\ntwo\r\n");
    t_sysfile *f = open("r.txt", PATH_READ_PERM);
    t_handle h = sysmem_newhandle(0);
    EXPECT_EQ(sysfile_readtextfile(f, h, 0, SYSFILE_TEXT_LF | SYSFILE_TEXT_NULLTERMINATE), 0);
    // The byte order mark is gone and each CR LF is one byte, which leaves eight bytes and the
    // terminator.
    EXPECT_EQ(textOf(h), std::string("one\ntwo\n\0", 9));
    sysmem_freehandle(h);
    sysfile_seek(f, 0);
    // Stores a new handle in h, so the old one is freed first. This read gives the file's raw
    // bytes, with the mark and the CR LF endings still in place.
    ASSERT_EQ(sysfile_readtohandle(f, &h), 0);
    EXPECT_EQ(textOf(h), "\xEF\xBB\xBF" "one\r\ntwo\r\n");
    sysmem_freehandle(h);
    sysfile_close(f);
}

TEST_F(SysFileOnDisk, WritingToAPipeStaysInPlace) {
    // Only regular files are replaced: renaming over a pipe or a device
    // would put a plain file in its place.
    ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    // Opened for reading and writing at once, which on Linux does not wait for another process at
    // the far end.
    t_sysfile *f = open("pipe");
    t_handle h = handleOf("into the pipe");
    // The text is far smaller than a pipe's buffer, so the write does not block, and the same file
    // can then read it back.
    sysfile_writetextfile(f, h, 0);
    sysmem_freehandle(h);
    char buf[64];
    uint64_t n = sizeof buf;
    EXPECT_EQ(sysfile_read(f, &n, buf), 0);
    EXPECT_EQ(std::string(buf, n), "into the pipe");
    sysfile_close(f);
    EXPECT_TRUE(fs::is_fifo(folder_ / "pipe"));
}
