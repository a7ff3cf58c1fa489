#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "kernel/memory.h"

using tessel::kernel::kLargestPooledBlock;

namespace {

constexpr bool kPooling = kLargestPooledBlock > 0;

// Fills a block with a pattern of its own, to find it overwritten later.
void stamp(char *p, uint64_t size, unsigned seed) {
    for (uint64_t i = 0; i < size; ++i) p[i] = char(seed + i * 7);
}
bool stamped(const char *p, uint64_t size, unsigned seed) {
    for (uint64_t i = 0; i < size; ++i)
        if (p[i] != char(seed + i * 7)) return false;
    return true;
}

} // namespace

// What makes a load's blocks cheap to reach: one size's blocks made in a
// row lie in a row, and once all are freed the same memory is carved in
// the same order again, not handed out in the order it was freed.
TEST(BlockPool, BlocksMadeInARowLieInARowAndComeBackInOrder) {
    if (!kPooling) GTEST_SKIP() << "every block is the heap's under the address checker";
    constexpr int kCount = 3000;   // several pages
    constexpr ptrdiff_t kStep = 64; // 40 bytes in 48, behind the 16-byte header
    // On a thread of its own, whose pages hold no older blocks of the size
    // (a page some of whose blocks live hands out its free ones first).
    std::thread([&] {
        std::vector<char *> first(kCount), again(kCount);
        for (auto &p : first) p = sysmem_newptr(40);
        int adjacent = 0;
        for (int i = 1; i < kCount; ++i) adjacent += first[i] - first[i - 1] == kStep;
        EXPECT_GT(adjacent, kCount - 10) << "only a page boundary breaks the row";
        for (int i = kCount; i-- > 0;) sysmem_freeptr(first[i]); // freed in the reverse order
        for (auto &p : again) p = sysmem_newptr(40);
        // Blocks lie in 64 KB pages of one size each.
        auto pagesOf = [](const std::vector<char *> &blocks) {
            std::set<uintptr_t> pages;
            for (char *p : blocks) pages.insert(reinterpret_cast<uintptr_t>(p) >> 16);
            return pages;
        };
        EXPECT_EQ(pagesOf(again), pagesOf(first)) << "the freed pages serve the next blocks";
        adjacent = 0;
        for (int i = 1; i < kCount; ++i) adjacent += again[i] - again[i - 1] == kStep;
        EXPECT_GT(adjacent, kCount - 10);
        for (char *p : again) sysmem_freeptr(p);
    }).join();
}

// A block keeps its bytes whichever way it changes size: within its size
// it stays, across the pool's limit it moves between the pool and the heap.
TEST(BlockPool, GrowingAndShrinkingAcrossTheLimitKeepsTheBytes) {
    char *p = sysmem_newptr(10);
    ASSERT_NE(p, nullptr);
    stamp(p, 10, 1);
    char *same = tessel::kernel::growBlock(p, 14);
    ASSERT_NE(same, nullptr);
    if (kPooling) {
        EXPECT_EQ(same, p) << "14 bytes fit the block of 10";
    }
    EXPECT_TRUE(stamped(same, 10, 1));
    EXPECT_EQ(sysmem_ptrsize(same), 14u);

    char *large = tessel::kernel::growBlock(same, kLargestPooledBlock + 4000);
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(stamped(large, 10, 1));
    stamp(large, kLargestPooledBlock + 4000, 2);
    char *small = tessel::kernel::growBlock(large, 24);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(stamped(small, 24, 2));
    EXPECT_EQ(sysmem_ptrsize(small), 24u);
    sysmem_freeptr(small);

    char *cleared = sysmem_newptrclear(100);
    ASSERT_NE(cleared, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(cleared[i], 0) << i;
    sysmem_freeptr(cleared);
}

// Blocks made on one thread and freed on another go back to the thread
// that made them: a producer that makes as many as its consumer frees,
// round after round, keeps reusing the same memory.
TEST(BlockPool, BlocksFreedOnAnotherThreadAreMadeAgain) {
    constexpr int kRounds = 40, kPerRound = 2000;
    std::set<char *> seen;
    std::vector<char *> made(kPerRound);
    std::thread producer([&] {
        for (int r = 0; r < kRounds; ++r) {
            for (int i = 0; i < kPerRound; ++i) {
                made[size_t(i)] = sysmem_newptr(uint64_t(16 + (i % 5) * 16));
                stamp(made[size_t(i)], 16, unsigned(i));
            }
            // The consumer frees this round's blocks while the producer waits.
            std::thread consumer([&] {
                for (int i = 0; i < kPerRound; ++i) {
                    EXPECT_TRUE(stamped(made[size_t(i)], 16, unsigned(i)));
                    sysmem_freeptr(made[size_t(i)]);
                }
            });
            consumer.join();
            if (kPooling) seen.insert(made.begin(), made.end());
        }
    });
    producer.join();
    if (kPooling) {
        EXPECT_LT(seen.size(), size_t(kPerRound) * 4) << "freed blocks came back";
    }
}

// A thread that ends leaves its pages to the others: blocks it made and
// left live stay good, are freed elsewhere, and their memory serves again.
TEST(BlockPool, AThreadsBlocksOutliveItAndItsPagesAreAdopted) {
    constexpr int kCount = 5000;
    std::vector<char *> left(kCount);
    std::thread([&] {
        for (int i = 0; i < kCount; ++i) {
            left[size_t(i)] = sysmem_newptr(32);
            stamp(left[size_t(i)], 32, unsigned(i));
        }
        // Half are freed before it ends, on its own lists.
        for (int i = 0; i < kCount; i += 2) sysmem_freeptr(left[size_t(i)]);
    }).join();
    for (int i = 1; i < kCount; i += 2) {
        EXPECT_TRUE(stamped(left[size_t(i)], 32, unsigned(i))) << i;
        sysmem_freeptr(left[size_t(i)]);
    }
    // Another thread's blocks of the size, made in the adopted pages or
    // fresh ones, are whole and distinct.
    std::thread([&] {
        std::vector<char *> next(kCount);
        for (int i = 0; i < kCount; ++i) {
            next[size_t(i)] = sysmem_newptr(32);
            stamp(next[size_t(i)], 32, unsigned(i) + 3);
        }
        for (int i = 0; i < kCount; ++i) {
            EXPECT_TRUE(stamped(next[size_t(i)], 32, unsigned(i) + 3)) << i;
            sysmem_freeptr(next[size_t(i)]);
        }
    }).join();
}

// Threads that make, keep, pass on and free blocks of many sizes at once
// never see one another's bytes in their blocks.
TEST(BlockPool, ThreadsMakingAndFreeingAtOnceKeepTheirBlocksApart) {
    constexpr int kThreads = 4, kSteps = 60000;
    std::vector<std::atomic<char *>> mailbox(64);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::pair<char *, uint64_t>> mine;
            unsigned rng = unsigned(t) * 2654435761u + 1;
            for (int step = 0; step < kSteps; ++step) {
                rng = rng * 1103515245u + 12345u;
                unsigned pick = (rng >> 16) % 8;
                if (pick < 4 || mine.empty()) {
                    uint64_t size = 1 + (rng >> 8) % 1200; // some beyond the pool
                    char *p = sysmem_newptr(size);
                    ASSERT_NE(p, nullptr);
                    stamp(p, size, unsigned(size));
                    mine.emplace_back(p, size);
                } else if (pick < 7) {
                    auto [p, size] = mine.back();
                    mine.pop_back();
                    ASSERT_TRUE(stamped(p, size, unsigned(size)));
                    // Freed here, or handed to whichever thread looks next.
                    if (pick == 6) {
                        if (char *old = mailbox[size_t(rng % 64)].exchange(p)) {
                            uint64_t n = sysmem_ptrsize(old);
                            ASSERT_TRUE(stamped(old, n, unsigned(n)));
                            sysmem_freeptr(old);
                        }
                    } else {
                        sysmem_freeptr(p);
                    }
                } else {
                    auto &[p, size] = mine[size_t(rng % mine.size())];
                    uint64_t grown = 1 + (rng >> 4) % 1500;
                    char *q = tessel::kernel::growBlock(p, grown);
                    ASSERT_NE(q, nullptr);
                    ASSERT_TRUE(stamped(q, std::min(size, grown), unsigned(size)));
                    stamp(q, grown, unsigned(grown));
                    p = q;
                    size = grown;
                }
            }
            for (auto [p, size] : mine) {
                EXPECT_TRUE(stamped(p, size, unsigned(size)));
                sysmem_freeptr(p);
            }
        });
    }
    for (auto &t : threads) t.join();
    for (auto &m : mailbox) sysmem_freeptr(m.exchange(nullptr));
}
