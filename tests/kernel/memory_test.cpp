/*
 * Checks the block allocator and the growable handles built for raw bytes, through their public
 * calls and by looking straight into the records behind them. Blocks are tested by reading or
 * changing the mark in their header, since that mark decides whether a free is accepted, refused
 * or passed on to a holder. Handles are tested for size, capacity and lock, and for keeping their
 * bytes when growth moves them or is refused. Messages go into a capture object, which must exist
 * before the call whose output is wanted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kernel/memory.h"
#include "support/console_capture.h"

using tessel::test::DebugOutputCapture;

TEST(MemoryBlock, ZeroSizeIsNullAndSilent) {
    DebugOutputCapture out;
    EXPECT_EQ(sysmem_newptr(0), nullptr);
    sysmem_freeptr(nullptr);
    EXPECT_EQ(out.take(), "");
}

TEST(MemoryBlock, HeaderHoldsSizeAndLiveMark) {
    char *p = sysmem_newptr(10);
    ASSERT_NE(p, nullptr);
    auto *h = tessel::kernel::headerOf(p);
    EXPECT_EQ(h->size, 10u);
    // The mark is spelled as a number here, so a change of its value fails this test even if all
    // code using the constant still agrees.
    EXPECT_EQ(h->magic, 0x4C415247u);
    EXPECT_EQ(sysmem_ptrsize(p), 10u);
    EXPECT_EQ(sysmem_ptrsize(nullptr), 0u);
    sysmem_freeptr(p);
}

TEST(MemoryBlock, SecondFreeIsReportedAndIgnored) {
    // A freed block's mark is 0; reading truly freed memory would be
    // undefined, so the freed state is made by hand on a live block.
    char *p = sysmem_newptr(32);
    auto *h = tessel::kernel::headerOf(p);
    h->magic = 0;
    DebugOutputCapture out;
    sysmem_freeptr(p);
    char expected[64];
    // The text of %p differs between platforms, so the expected line is formatted at run time from
    // the same pointer.
    snprintf(expected, sizeof expected, "sysmem_freeptr: trying to free bad ptr %p\n", (void *)p);
    EXPECT_EQ(out.take(), expected);
    // Putting the mark back makes the block live again; without this the last free would be
    // refused too and the block would leak.
    h->magic = tessel::kernel::kBlockMagicLarge;
    sysmem_freeptr(p);
}

TEST(MemoryBlock, SmallMarkIsFreedLikeLarge) {
    char *p = sysmem_newptr(8);
    tessel::kernel::headerOf(p)->magic = tessel::kernel::kBlockMagicSmall;
    DebugOutputCapture out;
    sysmem_freeptr(p);
    EXPECT_EQ(out.take(), "");
}

TEST(MemoryBlock, ResizeCopiesAndClears) {
    char *p = sysmem_resizeptr(nullptr, 10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 10u);
    sysmem_freeptr(p);

    char *q = sysmem_newptr(4);
    std::memcpy(q, "abcd", 4);
    // From 4 to 12 bytes: bytes 0 to 3 are carried over and 4 to 11 must read as zero. From here
    // on r replaces q, which must not be used again.
    char *r = sysmem_resizeptrclear(q, 12);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r, "abcd", 4), 0);
    for (int i = 4; i < 12; ++i) EXPECT_EQ(r[i], 0) << i;
    EXPECT_EQ(sysmem_resizeptr(r, 0), nullptr); // frees
}

TEST(MemoryBlock, FailedResizeKeepsTheOldBlock) {
    char *p = sysmem_newptr(4);
    std::memcpy(p, "keep", 4);
    DebugOutputCapture out;
    // Only 4 more bytes fit before this size wraps, so adding a header to it would give a tiny
    // number. The error carries the name of sysmem_newptr although a resize was asked for.
    EXPECT_EQ(sysmem_resizeptr(p, UINT64_MAX - 4), nullptr);
    EXPECT_NE(out.take().find("sysmem_newptr: unable to allocate block of size"), std::string::npos);
    // A null result leaves p with the caller, who must still free it; assigning the result over p
    // would lose the block.
    EXPECT_TRUE(tessel::kernel::isLiveBlock(p));
    EXPECT_EQ(std::memcmp(p, "keep", 4), 0);
    sysmem_freeptr(p);
}

namespace {

// A holder of held blocks: it notes each release it is told of.
struct Holder {
    // Each slot must have room for what heldBlockAt lays down besides the bytes asked for, at most
    // 40 here.
    alignas(16) char memory[2][256];
    std::vector<std::pair<void *, uint64_t>> released;
    // Static, so that it can be passed as a plain function pointer; the holder comes back as the
    // first argument, which block() sets to this. A Holder must therefore stay in place while its
    // blocks are live.
    static void release(void *holder, void *block, uint64_t size) {
        static_cast<Holder *>(holder)->released.emplace_back(block, size);
    }
    char *block(int i, uint64_t size) { return tessel::kernel::heldBlockAt(memory[i], size, release, this); }
};

} // namespace

// A held block is a block like any other to its user, but its free only
// tells its holder, once; its memory is the holder's to let go.
TEST(MemoryBlock, AHeldBlockIsFreedByTellingItsHolder) {
    Holder holder;
    char *p = holder.block(0, 40);
    EXPECT_TRUE(tessel::kernel::isLiveBlock(p));
    EXPECT_EQ(sysmem_ptrsize(p), 40u);
    std::memset(p, 'x', 40);
    DebugOutputCapture out;
    sysmem_freeptr(p);
    ASSERT_EQ(holder.released.size(), 1u);
    EXPECT_EQ(holder.released[0].first, static_cast<void *>(p));
    EXPECT_EQ(holder.released[0].second, 40u);
    // The memory still belongs to the holder after the free, so reading the mark and freeing again
    // are well defined here.
    EXPECT_FALSE(tessel::kernel::isLiveBlock(p));
    sysmem_freeptr(p);
    EXPECT_EQ(holder.released.size(), 1u) << "a second free is refused";
    EXPECT_NE(out.take().find("trying to free bad ptr"), std::string::npos);

    // Grown or resized, it moves to a block of its own with its bytes, and
    // the holder is told of the old one.
    char *q = holder.block(1, 8);
    std::memcpy(q, "held1234", 8);
    char *r = sysmem_resizeptr(q, 64);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r, "held1234", 8), 0);
    ASSERT_EQ(holder.released.size(), 2u);
    EXPECT_EQ(holder.released[1].first, static_cast<void *>(q));
    EXPECT_EQ(tessel::kernel::headerOf(r)->magic, tessel::kernel::kBlockMagicLarge);
    sysmem_freeptr(r);
    // Slot 1 can be used again because its earlier block, q, has already been released.
    char *s = holder.block(1, 8);
    std::memcpy(s, "grown567", 8);
    char *t = tessel::kernel::growBlock(s, 100);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::memcmp(t, "grown567", 8), 0);
    EXPECT_EQ(holder.released.size(), 3u);
    sysmem_freeptr(t);
    // The three releases are p, q and s. Freeing r and t adds none, because a moved block no
    // longer has a holder.
    EXPECT_EQ(holder.released.size(), 3u);
}

TEST(MemoryBlock, CopyAllowsOverlap) {
    char buf[8] = "abcdef";
    // The source comes first and the destination second. A plain forward byte copy would smear the
    // first letter and give "aaaaaa".
    sysmem_copyptr(buf, buf + 1, 5);
    EXPECT_STREQ(buf, "aabcde");
}

TEST(Handle, CapacityDoublesAndNeverShrinks) {
    t_handle h = sysmem_newhandle(3);
    // The record is fetched once and read after every resize, so it has to stay put while the data
    // may move.
    auto *rec = tessel::kernel::handleRecord(h);
    EXPECT_EQ(rec->capacity, 16u);
    EXPECT_EQ(sysmem_handlesize(h), 3u);
    struct {
        uint64_t size, capacity;
    } steps[] = {{17, 32}, {100, 128}, {5, 128}};
    // Each step starts from the last: 17 passes 16 and gives 32, 100 passes 64 and gives 128, and
    // 5 leaves 128 as it is.
    for (auto s : steps) {
        EXPECT_EQ(sysmem_resizehandle(h, s.size), 0);
        EXPECT_EQ(sysmem_handlesize(h), s.size);
        EXPECT_EQ(rec->capacity, s.capacity);
    }
    sysmem_freehandle(h);
}

TEST(Handle, NullHandlesGiveErrors) {
    EXPECT_EQ(sysmem_resizehandle(nullptr, 4), -1);
    EXPECT_EQ(sysmem_handlesize(nullptr), 0u);
    EXPECT_EQ(sysmem_lockhandle(nullptr, 1), 0);
    EXPECT_EQ(sysmem_ptrandhand("x", nullptr, 1), -1);
    EXPECT_EQ(sysmem_nullterminatehandle(nullptr), -1);
    EXPECT_EQ(sysmem_strandhand("x", nullptr), -1);
    sysmem_freehandle(nullptr);
}

TEST(Handle, AppendInsertAndTerminate) {
    t_handle h = sysmem_newhandle(0);
    EXPECT_EQ(sysmem_nullterminatehandle(h), 0);
    EXPECT_EQ(sysmem_handlesize(h), 1u);
    // The last byte is already zero, so a second call adds nothing.
    EXPECT_EQ(sysmem_nullterminatehandle(h), 0);
    EXPECT_EQ(sysmem_handlesize(h), 1u);
    sysmem_freehandle(h);

    h = sysmem_newhandle(0);
    sysmem_strandhand("ab", h);
    sysmem_strandhand("cd", h);
    // The second append writes over the first one's terminator: 3 bytes plus 3, less the one
    // replaced, make 5.
    ASSERT_EQ(sysmem_handlesize(h), 5u);
    EXPECT_EQ(std::memcmp(*h, "abcd", 5), 0);
    sysmem_freehandle(h);

    h = sysmem_newhandle(0);
    EXPECT_EQ(sysmem_ptrandhand("xyz", h, 3), 0);
    EXPECT_EQ(sysmem_ptrandhand("xyz", h, 0), -1);
    sysmem_lockhandle(h, 1);
    EXPECT_EQ(sysmem_ptrbeforehand("12", h, 2), 0);
    // Putting bytes in front works on a locked handle but leaves it unlocked.
    EXPECT_EQ(tessel::kernel::handleRecord(h)->lock, 0);
    ASSERT_EQ(sysmem_handlesize(h), 5u);
    EXPECT_EQ(std::memcmp(*h, "12xyz", 5), 0);
    EXPECT_EQ(sysmem_lockhandle(h, 1), 0);
    // The result is the state before the call, and a locked handle reads as 128, not as the 1
    // passed in.
    EXPECT_EQ(sysmem_lockhandle(h, 0), 128);
    sysmem_freehandle(h);
}

TEST(Handle, AppendingManyPiecesKeepsEveryByte) {
    t_handle h = sysmem_newhandle(0);
    for (int i = 0; i < 10000; ++i) {
        char c = char('a' + i % 26);
        ASSERT_EQ(sysmem_ptrandhand(&c, h, 1), 0);
    }
    ASSERT_EQ(sysmem_handlesize(h), 10000u);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ((*h)[i], char('a' + i % 26));
    sysmem_freehandle(h);
}

// Sizes whose doubling or sum would wrap are refused with the resize's
// error; the handle keeps its data.
TEST(Handle, SizesThatOverflowAreRefused) {
    t_handle h = sysmem_newhandle(4);
    std::memcpy(*h, "keep", 4);
    DebugOutputCapture out;
    // The next power of two above this size is 2^64, which wraps to 0.
    EXPECT_EQ(sysmem_resizehandle(h, (uint64_t(1) << 63) + 1), -1);
    EXPECT_EQ(sysmem_resizehandle(h, UINT64_MAX), -1);
    // 4 + (UINT64_MAX - 1) wraps to 2, which would seem to fit. The refusal must also come before
    // the source is read, as it has only two bytes.
    EXPECT_EQ(sysmem_ptrandhand("x", h, UINT64_MAX - 1), -1);
    EXPECT_EQ(sysmem_ptrbeforehand("x", h, UINT64_MAX - 2), -1);
    out.take();
    ASSERT_EQ(sysmem_handlesize(h), 4u);
    EXPECT_EQ(std::memcmp(*h, "keep", 4), 0);
    EXPECT_EQ(tessel::kernel::handleRecord(h)->capacity, 16u);
    sysmem_freehandle(h);
}

// Bytes of the handle itself, appended or put before: the handle's block
// moves as it grows, so the bytes are taken before it does.
TEST(Handle, BytesOfTheSameHandleAreCopiedBeforeItGrows) {
    t_handle h = sysmem_newhandle(16);
    std::memcpy(*h, "0123456789abcdef", 16);
    // The 16 bytes fill the smallest capacity, so these 6 force a growth while the source still
    // points into the old data.
    ASSERT_EQ(sysmem_ptrandhand(*h + 10, h, 6), 0);
    ASSERT_EQ(sysmem_handlesize(h), 22u);
    EXPECT_EQ(std::string(*h, 22), "0123456789abcdefabcdef");
    ASSERT_EQ(sysmem_ptrbeforehand(*h, h, 22), 0);
    ASSERT_EQ(sysmem_handlesize(h), 44u);
    EXPECT_EQ(std::string(*h, 44), "0123456789abcdefabcdef0123456789abcdefabcdef");
    sysmem_freehandle(h);

    // Large enough that the old block goes back to the system once freed.
    constexpr uint64_t kBig = 1 << 20;
    h = sysmem_newhandle(kBig);
    std::memset(*h, 'x', kBig);
    ASSERT_EQ(sysmem_ptrandhand(*h, h, kBig), 0);
    ASSERT_EQ(sysmem_handlesize(h), 2 * kBig);
    EXPECT_EQ(std::string(*h, 2 * kBig), std::string(2 * kBig, 'x'));
    sysmem_freehandle(h);
}
