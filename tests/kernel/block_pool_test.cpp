#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "kernel/block_pool.h"
#include "kernel/memory.h"
#include "support/console_capture.h"

using tessel::test::DebugOutputCapture;

namespace {

// Fills each block with a byte of its own, so an overlap of two live blocks
// or a block handed out twice shows as a spoiled pattern.
struct Filled {
    char *p;
    uint64_t size;
    char mark;
};

bool intact(const Filled &f) {
    for (uint64_t i = 0; i < f.size; ++i)
        if (f.p[i] != f.mark) return false;
    return true;
}

std::vector<Filled> takeMany(uint64_t count, uint64_t maxSize, char firstMark) {
    std::vector<Filled> v;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t size = 1 + (i * 37) % maxSize;
        char *p = sysmem_newptr(size);
        char mark = char(firstMark + i % 50);
        if (p) std::memset(p, mark, size);
        v.push_back({p, size, mark});
    }
    return v;
}

} // namespace

TEST(BlockPool, EverySizeIsAlignedSizedAndDistinct) {
    std::vector<Filled> live;
    for (uint64_t size = 1; size <= tessel::kernel::kPooledLimit + 40; ++size) {
        for (int k = 0; k < 3; ++k) {
            char *p = sysmem_newptr(size);
            ASSERT_NE(p, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
            EXPECT_EQ(sysmem_ptrsize(p), size);
            EXPECT_TRUE(tessel::kernel::isLiveBlock(p));
            char mark = char(size + k);
            std::memset(p, mark, size);
            live.push_back({p, size, mark});
        }
    }
    for (const Filled &f : live) EXPECT_TRUE(intact(f)) << f.size;
    for (const Filled &f : live) sysmem_freeptr(f.p);
}

TEST(BlockPool, ResizeAcrossThePooledLimitKeepsTheBytes) {
    const uint64_t limit = tessel::kernel::kPooledLimit;
    char *p = sysmem_newptr(8);
    std::memcpy(p, "01234567", 8);
    p = sysmem_resizeptr(p, limit + 100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "01234567", 8), 0);
    EXPECT_EQ(sysmem_ptrsize(p), limit + 100);
    p = sysmem_resizeptrclear(p, limit);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "01234567", 8), 0);
    EXPECT_EQ(sysmem_ptrsize(p), limit);
    sysmem_freeptr(p);
}

TEST(BlockPool, BlocksFreedOnAnotherThreadAreReusedIntact) {
    // More blocks than a thread keeps, so batches travel through the shared
    // depots in both directions.
    std::vector<Filled> made = takeMany(20000, 300, 'A');
    std::thread freer([&] {
        for (const Filled &f : made) sysmem_freeptr(f.p);
        // This thread's own blocks outlive it; they are freed below.
        std::vector<Filled> own = takeMany(5000, 300, 'a');
        made = own;
    });
    freer.join();
    std::vector<Filled> again = takeMany(20000, 300, '0');
    for (const Filled &f : made) EXPECT_TRUE(intact(f));
    for (const Filled &f : made) sysmem_freeptr(f.p);
    std::set<char *> seen;
    for (const Filled &f : again) {
        EXPECT_TRUE(intact(f));
        EXPECT_TRUE(seen.insert(f.p).second) << "a block handed out twice";
    }
    for (const Filled &f : again) sysmem_freeptr(f.p);
}

TEST(BlockPool, ThreadsTakingAndFreeingAtOnceNeverShareABlock) {
    std::vector<std::thread> threads;
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &faults] {
            for (int round = 0; round < 20; ++round) {
                std::vector<Filled> v = takeMany(2000, 120, char('a' + t * 5));
                for (const Filled &f : v)
                    if (!intact(f)) ++faults[size_t(t)];
                for (const Filled &f : v) sysmem_freeptr(f.p);
            }
        });
    for (std::thread &th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(faults[size_t(t)], 0) << t;
}

#if TESSEL_BLOCK_POOL
// Pooled storage stays mapped after a free, so a real second free can be
// made here (in the sanitizer build the pool is left out).
TEST(BlockPool, SecondFreeOfAPooledBlockIsReportedAndItIsHandedOutOnce) {
    char *p = sysmem_newptr(24);
    sysmem_freeptr(p);
    DebugOutputCapture out;
    sysmem_freeptr(p);
    char expected[64];
    snprintf(expected, sizeof expected, "sysmem_freeptr: trying to free bad ptr %p\n", (void *)p);
    EXPECT_EQ(out.take(), expected);
    char *a = sysmem_newptr(24);
    char *b = sysmem_newptr(24);
    EXPECT_NE(a, b);
    sysmem_freeptr(a);
    sysmem_freeptr(b);
}
#endif
