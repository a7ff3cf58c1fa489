/*
 * Writes containers through the public calls, then compares the files byte for byte or opens them
 * again and checks what comes back. A container is created, given its entries one by one, finished
 * and freed, in that order; finishing is what puts the directory in the file and the file in its
 * place. Until then the work goes on in a neighbour with `.writing` after its name, so an
 * abandoned or failed rebuild leaves the old container as it was. Failed writes are brought about
 * with a limit on file size, which holds for the whole process and has to be put back.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "files/container_bytes.h"
#include "files/container_record.h"
#include "files/path_table.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/container.h"
#include "tessel/files/container_writer.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel::test;
using tessel::files::fourcc;

namespace {

// The handle has exactly the string's length, with no terminator, and the caller frees it. An
// empty string skips the copy and gives a handle of size 0.
t_handle handleOf(const std::string &s) {
    t_handle h = sysmem_newhandle(s.size());
    if (!s.empty()) std::memcpy(*h, s.data(), s.size());
    return h;
}

class ContainerWriter : public ::testing::Test {
protected:
    TempFolder folder{"container-writer"};
    t_pathid path = tessel::files::pathTableAdd(folder.path().string());

    t_xpcoll *create(const char *name) {
        t_xpcoll *x = nullptr;
        EXPECT_EQ(xpcoll_create(name, path, &x), 0);
        return x;
    }
    // Finishes and frees the container being written.
    void finish(t_xpcoll *x) {
        // Finishing must come before the free: a container freed unfinished is thrown away, and
        // nothing takes its place on disk.
        EXPECT_EQ(xpcoll_finishwrite(x), 0);
        object_free(x);
    }
    t_xpcoll *reopen(const char *name) {
        t_xpcoll *x = xpcoll_open(name, path, fourcc("ts@c"), 0, 0, nullptr);
        xpcoll_reference(x);
        return x;
    }
};

} // namespace

// The smallest container is 24 bytes: the 16-byte header, whose offset points just past itself,
// and a directory chunk that is only its 8-byte head.
TEST_F(ContainerWriter, AnEmptyContainerIsAHeaderAndAnEmptyDirectory) {
    finish(create("empty.tsf"));
    EXPECT_EQ(folder.read("empty.tsf"), "ts@c" + be32(16) + be64(16) + "dlst" + be32(8));
    t_xpcoll *x = reopen("empty.tsf");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(linklist_getsize(x->entries), 0);
    xpcoll_dereference(x);
}

TEST_F(ContainerWriter, EntriesAreLaidOutInOrderAndTheirChunksAsTheFormatSays) {
    t_xpcoll *x = create("two.tsf");
    t_handle h = handleOf("abc");
    ASSERT_NE(xpcoll_addhandle(x, h, "Seven77", fourcc("TEXT"), 0, 0, XPCENTRY_FLAG_OPEN, 3000000000u), nullptr);
    ASSERT_NE(xpcoll_addhandle(x, h, "eight888", fourcc("rsrc"), fourcc("STR#"), 128, 0, 5), nullptr);
    // The handle is freed before the container is finished, so adding an entry must not leave the
    // container in need of it.
    sysmem_freehandle(h);
    finish(x);

    std::string first = u32Chunk("type", code("TEXT")) + textChunk("fnam", "Seven77") + u32Chunk("sz32", 3) +
                        u32Chunk("of32", 16) + u32Chunk("vers", 0) + u32Chunk("flag", XPCENTRY_FLAG_OPEN) +
                        u32Chunk("mdat", 3000000000u);
    // An entry with a resource type is hidden, and carries its resource
    // fields.
    std::string second = u32Chunk("type", code("rsrc")) + textChunk("fnam", "eight888") + u32Chunk("sz32", 3) +
                         u32Chunk("of32", 19) + u32Chunk("vers", 0) + u32Chunk("rsrc", code("STR#")) +
                         u32Chunk("rsid", 128) + u32Chunk("flag", XPCENTRY_FLAG_HIDDEN) + u32Chunk("mdat", 5);
    // Text carries a terminator and is padded to a multiple of four. `Seven77` takes 7 + 1 = 8
    // bytes, 16 with the chunk's head; `eight888` takes 8 + 1 = 9, padded to 12, which makes 20.
    EXPECT_EQ(textChunk("fnam", "Seven77").size(), 16u);
    EXPECT_EQ(textChunk("fnam", "eight888").size(), 20u);
    // Entry bytes follow one another without padding: the first at 16, the second at 19, and the
    // directory at 22, which is the offset in the header.
    std::string expected =
        "ts@c" + be32(16) + be64(22) + "abcabc" + chunk("dlst", chunk("dire", first) + chunk("dire", second));
    EXPECT_EQ(folder.read("two.tsf"), expected);
}

TEST_F(ContainerWriter, WhatIsWrittenReadsBackUnchanged) {
    folder.write("source.bin", std::string(10000, 'q') + "end");
    t_sysfile *src = nullptr;
    ASSERT_EQ(path_opensysfile("source.bin", path, &src, PATH_READ_PERM), 0);
    t_xpcoll *x = create("round.tsf");
    t_handle h = handleOf("{\"patcher\":{}}");
    ASSERT_NE(xpcoll_addhandle(x, h, "Main.tesselpat", fourcc("JSON"), 0, 0, 0x11, 3600000000u), nullptr);
    ASSERT_NE(xpcoll_addsysfile(x, "Big.BIN", src, fourcc("BINF"), 12345, XPCENTRY_FLAG_LOWPRIORITY), nullptr);
    // A null handle makes an entry without bytes. It still gets an offset, the place where its
    // bytes would have started.
    ASSERT_NE(xpcoll_addhandle(x, nullptr, "empty", fourcc("TEXT"), 0, 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    sysfile_close(src);
    finish(x);

    t_xpcoll *back = reopen("round.tsf");
    ASSERT_NE(back, nullptr);
    // Each offset is the one before plus its size: 16 + 14 = 30, and 30 + 10003 = 10033.
    struct Case {
        const char *stored, *lower;
        const char *type;
        uint32_t offset, size, flags;
        uint64_t date;
    } cases[] = {
        {"Main.tesselpat", "main.tesselpat", "JSON", 16, 14, 0x11, 3600000000u},
        {"Big.BIN", "big.bin", "BINF", 30, 10003, XPCENTRY_FLAG_LOWPRIORITY, 12345},
        {"empty", "empty", "TEXT", 10033, 0, 0, 0},
    };
    for (const Case &c : cases) {
        t_xpcentry *e = xpcoll_findentry_sym(back, gensym(c.lower));
        ASSERT_NE(e, nullptr) << c.stored;
        EXPECT_EQ(e->storedname, gensym(c.stored));
        EXPECT_EQ(e->type, code(c.type));
        EXPECT_EQ(e->offset, c.offset);
        EXPECT_EQ(e->size, c.size);
        EXPECT_EQ(e->flags, c.flags);
        EXPECT_EQ(e->moddate, c.date);
    }

    // An entry copied into another container keeps what it was.
    t_xpcoll *copy = create("copy.tsf");
    // The bytes are fetched from the source container during the copy, so `back` has to stay open
    // until then.
    ASSERT_NE(xpcoll_copyentry(xpcoll_findentry(back, gensym("big.bin")), copy), nullptr);
    finish(copy);
    t_xpcoll *again = reopen("copy.tsf");
    ASSERT_NE(again, nullptr);
    t_xpcentry *e = xpcoll_findentry(again, gensym("big.bin"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, 10003u);
    EXPECT_EQ(e->flags, uint32_t(XPCENTRY_FLAG_LOWPRIORITY));
    EXPECT_EQ(e->moddate, 12345u);
    t_sysfile *f = nullptr;
    ASSERT_EQ(xpcoll_openentry(again, e, &f), 0);
    t_handle bytes = nullptr;
    ASSERT_EQ(sysfile_readtohandle(f, &bytes), 0);
    // The `end` after the long run of equal bytes shows that the copy reached the last byte and
    // kept the order.
    EXPECT_EQ(std::string(*bytes, sysmem_handlesize(bytes)), std::string(10000, 'q') + "end");
    sysmem_freehandle(bytes);
    sysfile_close(f);
    xpcoll_dereference(again);
    xpcoll_dereference(back);
}

TEST_F(ContainerWriter, AFailedWriteIsReportedAndRecordsNothing) {
    // The system refuses to grow a file past 100 bytes while the limit
    // stands: the header and one entry fit, the second entry does not.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process; while it is ignored, the write fails with EFBIG instead
    // and the writer can report it.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 100;
    t_xpcoll *x = create("small.tsf");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ConsoleCapture console;
    t_handle h = handleOf(std::string(64, 'z'));
    // The header and this entry come to 16 + 64 = 80 bytes; the next would reach 144. Expectations
    // and not assertions are used until the limit is restored, since an assertion would return
    // early and leave the limit on the tests that follow.
    EXPECT_NE(xpcoll_addhandle(x, h, "fits", fourcc("TEXT"), 0, 0, 0, 0), nullptr);
    EXPECT_EQ(xpcoll_addhandle(x, h, "too-big", fourcc("TEXT"), 0, 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    EXPECT_TRUE(console.mentions("small.tsf: error " + std::to_string(EFBIG) + " writing too-big"));
    EXPECT_EQ(linklist_getsize(x->entries), 1);
    // One failed entry is enough for finishing to fail too, with a message of its own.
    EXPECT_NE(xpcoll_finishwrite(x), 0);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_TRUE(console.mentions("small.tsf: error " + std::to_string(EFBIG) + " writing file"));
    object_free(x);

    ConsoleCapture created;
    t_xpcoll *none = nullptr;
    EXPECT_EQ(xpcoll_create("no-such-folder/x.tsf", path, &none), -1);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(created.mentions("no-such-folder/x.tsf: can't create file error "));
}

namespace {

TEST_F(ContainerWriter, AFailedRebuildLeavesTheOldContainerWhole) {
    t_xpcoll *x = create("keep.tsf");
    ASSERT_NE(x, nullptr);
    t_handle h = handleOf("first");
    EXPECT_NE(xpcoll_addhandle(x, h, "a.txt", fourcc("TEXT"), 0, 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    finish(x);
    const std::string old = folder.read("keep.tsf");

    // Abandoned half way: the old container is still the one on disk.
    x = create("keep.tsf");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(folder.read("keep.tsf"), old);
    // Freeing without finishing drops the rebuild and removes its `.writing` file.
    object_free(x);
    EXPECT_EQ(folder.read("keep.tsf"), old);
    EXPECT_FALSE(std::filesystem::exists(folder.file("keep.tsf.writing")));

    // A write that fails: finishing reports it and replaces nothing.
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = limit;
    small.rlim_cur = 100;
    x = create("keep.tsf");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ConsoleCapture console;
    // 16 + 200 bytes go past the limit of 100, so the very first entry fails.
    h = handleOf(std::string(200, 'z'));
    EXPECT_EQ(xpcoll_addhandle(x, h, "too-big", fourcc("TEXT"), 0, 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    EXPECT_NE(xpcoll_finishwrite(x), 0);
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, previous);
    object_free(x);
    EXPECT_EQ(folder.read("keep.tsf"), old);
    EXPECT_FALSE(std::filesystem::exists(folder.file("keep.tsf.writing")));

    // A rebuild that finishes replaces it.
    x = create("keep.tsf");
    ASSERT_NE(x, nullptr);
    finish(x);
    EXPECT_NE(folder.read("keep.tsf"), old);
    EXPECT_FALSE(std::filesystem::exists(folder.file("keep.tsf.writing")));
}

} // namespace
