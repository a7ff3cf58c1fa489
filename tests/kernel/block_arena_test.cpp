#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "kernel/allocation_failure.h"
#include "kernel/memory.h"
#include "support/console_capture.h"

using tessel::kernel::BlockArenaScope;
using tessel::kernel::headerOf;
using tessel::kernel::kBlockMagicArena;
using tessel::test::DebugOutputCapture;

namespace {

bool fromArena(void *p) { return headerOf(p)->magic == kBlockMagicArena; }

} // namespace

TEST(BlockArena, SmallBlocksOfAScopeComeFromItAndOthersFromTheHeap) {
    char *before = sysmem_newptr(24);
    char *inside = nullptr, *large = nullptr;
    {
        BlockArenaScope arena;
        inside = sysmem_newptr(24);
        large = sysmem_newptr(64 * 1024);
    }
    char *after = sysmem_newptr(24);
    EXPECT_FALSE(fromArena(before));
    EXPECT_TRUE(fromArena(inside));
    EXPECT_FALSE(fromArena(large)) << "a block as large as a chunk is the heap's";
    EXPECT_FALSE(fromArena(after));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(inside) % 16, 0u) << "objects need 16-byte addresses";
    for (char *p : {before, inside, large, after}) sysmem_freeptr(p);
}

TEST(BlockArena, ArenaBlocksBehaveAsBlocks) {
    BlockArenaScope arena;
    char *p = sysmem_newptr(5);
    ASSERT_TRUE(fromArena(p));
    std::memcpy(p, "abcde", 5);
    EXPECT_EQ(sysmem_ptrsize(p), 5u);
    EXPECT_TRUE(tessel::kernel::isLiveBlock(p));

    char *grown = sysmem_resizeptrclear(p, 40);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "abcde", 5), 0);
    for (int i = 5; i < 40; ++i) EXPECT_EQ(grown[i], 0) << i;

    // A handle's data grows in place where the heap can; an arena's block
    // moves instead, with its bytes.
    t_handle h = sysmem_newhandle(4);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "wxyz", 4);
    ASSERT_EQ(sysmem_resizehandle(h, 5000), KERNEL_ERR_NONE);
    EXPECT_EQ(std::memcmp(*h, "wxyz", 4), 0);
    sysmem_freehandle(h);

    DebugOutputCapture out;
    sysmem_freeptr(grown);
    EXPECT_EQ(out.take(), "");
}

TEST(BlockArena, ASecondFreeIsReportedAndIgnored) {
    BlockArenaScope arena;
    char *keep = sysmem_newptr(16); // holds the chunk, so the freed block's header stays readable
    char *p = sysmem_newptr(16);
    ASSERT_TRUE(fromArena(p));
    sysmem_freeptr(p);
    DebugOutputCapture out;
    sysmem_freeptr(p);
    char expected[64];
    snprintf(expected, sizeof expected, "sysmem_freeptr: trying to free bad ptr %p\n", (void *)p);
    EXPECT_EQ(out.take(), expected);
    sysmem_freeptr(keep);
}

// Blocks of many chunks, freed in another order and on other threads than
// they were made; the address checker of the sanitizer build sees any chunk
// freed while one of its blocks is still in use, and any chunk left over.
TEST(BlockArena, BlocksFreedOnOtherThreadsAndAfterTheScopeReleaseTheirChunks) {
    std::vector<char *> blocks;
    {
        BlockArenaScope arena;
        for (int i = 0; i < 20000; ++i) {
            char *p = sysmem_newptr(uint64_t(8 + i % 200));
            ASSERT_NE(p, nullptr);
            std::memset(p, i & 0xFF, size_t(8 + i % 200));
            blocks.push_back(p);
        }
        // Half freed while the arena is still carving.
        for (size_t i = 0; i < blocks.size(); i += 2) sysmem_freeptr(blocks[i]);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&blocks, t] {
            for (size_t i = 1 + 2 * size_t(t); i < blocks.size(); i += 8) {
                EXPECT_EQ(uint8_t(blocks[i][0]), uint8_t(i & 0xFF)) << i;
                sysmem_freeptr(blocks[i]);
            }
        });
    for (std::thread &t : threads) t.join();
}

TEST(BlockArena, WatchedAllocationsComeFromTheHeap) {
    BlockArenaScope arena;
    tessel::kernel::watchAllocations(tessel::kernel::FailureMode::None, 0);
    char *p = sysmem_newptr(24);
    tessel::kernel::stopWatchingAllocations();
    EXPECT_FALSE(fromArena(p)) << "the watch counts and fails the heap's blocks";
    sysmem_freeptr(p);
}

TEST(BlockArena, ScopesNestAndOnlyTheOutermostCloses) {
    char *outer = nullptr, *inner = nullptr, *afterInner = nullptr;
    {
        BlockArenaScope a;
        outer = sysmem_newptr(8);
        {
            BlockArenaScope b;
            inner = sysmem_newptr(8);
        }
        afterInner = sysmem_newptr(8);
    }
    EXPECT_TRUE(fromArena(outer));
    EXPECT_TRUE(fromArena(inner));
    EXPECT_TRUE(fromArena(afterInner));
    for (char *p : {outer, inner, afterInner}) sysmem_freeptr(p);
}

// The chunks of a lasting arena come from regions of their own, not from
// the heap: when they empty they must be kept even once the store of empty
// chunks is full, since handing one to the heap's free would corrupt it
// (the sanitizer build's address checker sees such a free). Enough blocks
// that the lasting arena goes past any chunk kept from before and past its
// regions, and enough passing ones to fill the store before they are freed.
TEST(BlockArena, ChunksOfALastingArenaAreKeptWhenTheyEmpty) {
    constexpr uint64_t kSize = 2000; // about 32 to a chunk
    std::vector<char *> lasting, passing;
    {
        BlockArenaScope arena(tessel::kernel::ArenaBlocks::Lasting);
        for (int i = 0; i < 200 * 32; ++i) {
            char *p = sysmem_newptr(kSize);
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(fromArena(p));
            std::memset(p, i & 0xFF, kSize);
            lasting.push_back(p);
        }
    }
    {
        BlockArenaScope arena;
        for (int i = 0; i < 600 * 32; ++i) passing.push_back(sysmem_newptr(kSize));
    }
    for (char *p : passing) sysmem_freeptr(p);
    for (size_t i = 0; i < lasting.size(); ++i) {
        ASSERT_EQ(uint8_t(lasting[i][kSize - 1]), uint8_t(i & 0xFF)) << i;
        sysmem_freeptr(lasting[i]);
    }
    // Their chunks serve the next arena.
    BlockArenaScope arena(tessel::kernel::ArenaBlocks::Lasting);
    char *again = sysmem_newptr(kSize);
    EXPECT_TRUE(fromArena(again));
    std::memset(again, 0, kSize);
    sysmem_freeptr(again);
}

// A lasting scope's chunk carries over into the thread's next lasting
// scope (the class steps of a start open one each and fill their chunks
// together); a passing scope in between lets it go, so that its blocks do
// not land among the lasting ones.
TEST(BlockArena, ALastingChunkServesTheNextLastingScopeAndAPassingScopeLetsItGo) {
    auto chunkOf = [](const char *p) { return reinterpret_cast<uintptr_t>(p) & ~uintptr_t(64 * 1024 - 1); };
    std::vector<char *> blocks;
    {
        // Blocks until one starts a chunk, so that the chunk has room left.
        BlockArenaScope arena(tessel::kernel::ArenaBlocks::Lasting);
        blocks.push_back(sysmem_newptr(24));
        while (blocks.size() < 4000) {
            char *p = sysmem_newptr(24);
            bool fresh = chunkOf(p) != chunkOf(blocks.back());
            blocks.push_back(p);
            if (fresh) break;
        }
    }
    const uintptr_t chunk = chunkOf(blocks.back());
    char *next = nullptr, *passing = nullptr, *after = nullptr;
    {
        BlockArenaScope arena(tessel::kernel::ArenaBlocks::Lasting);
        next = sysmem_newptr(24);
    }
    {
        BlockArenaScope arena;
        passing = sysmem_newptr(24);
    }
    {
        BlockArenaScope arena(tessel::kernel::ArenaBlocks::Lasting);
        after = sysmem_newptr(24);
    }
    ASSERT_TRUE(fromArena(next) && fromArena(passing) && fromArena(after));
    EXPECT_EQ(chunkOf(next), chunk) << "the next lasting scope carves on";
    EXPECT_GT(next, blocks.back());
    EXPECT_NE(chunkOf(passing), chunk) << "a passing scope takes a chunk of its own";
    EXPECT_NE(chunkOf(after), chunk) << "once let go, the chunk is not carved again while its blocks live";
    for (char *p : blocks) sysmem_freeptr(p);
    for (char *p : {next, passing, after}) sysmem_freeptr(p);
}
