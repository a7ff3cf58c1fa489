#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kernel/thread_block.h"

namespace {

std::atomic<int> made{0}, freed{0};

struct Counted {
    int value = 0;
    Counted() { ++made; }
    ~Counted() { ++freed; }
};

// A thread-exit step that asks for the thread's block while the thread ends.
struct AskAtEnd {
    const Counted **out = nullptr;
    int *valueOut = nullptr;
    ~AskAtEnd() {
        if (!out) return;
        const Counted *c = tessel::kernel::threadBlock<Counted>();
        *out = c;
        *valueOut = c ? c->value : -1;
    }
};

// One whose destructor asks for a second block while the owner frees.
struct TagSecond {};
struct AsksWhileFreed {
    ~AsksWhileFreed() { askedOnFree = tessel::kernel::threadBlock<Counted, TagSecond>(); }
    static inline Counted *askedOnFree = reinterpret_cast<Counted *>(1);
};

} // namespace

TEST(ThreadBlock, EachThreadHasItsOwnBlockAndEveryBlockIsFreedOnceAtItsEnd) {
    made = freed = 0;
    Counted *mine = tessel::kernel::threadBlock<Counted>();
    ASSERT_NE(mine, nullptr);
    mine->value = 7;
    const int madeBefore = made;
    Counted *theirs = nullptr;
    int theirValue = -1;
    std::thread t([&] {
        theirs = tessel::kernel::threadBlock<Counted>();
        theirValue = theirs->value;
        EXPECT_EQ(tessel::kernel::threadBlock<Counted>(), theirs);
        EXPECT_NE((tessel::kernel::threadBuffer<64, Counted>()), nullptr);
    });
    t.join();
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(theirValue, 0); // value-initialised, not another thread's
    EXPECT_EQ(made - madeBefore, 1);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(tessel::kernel::threadBlock<Counted>()->value, 7);
}

TEST(ThreadBlock, AStepAfterTheThreadsBlocksAreFreedGetsNoneAndMakesNone) {
    made = freed = 0;
    const Counted *seenBefore = nullptr, *seenAfter = reinterpret_cast<const Counted *>(1);
    int valueBefore = -1, valueAfter = -1;
    std::thread t([&] {
        // Made before the first block, so it ends after the blocks are freed.
        thread_local AskAtEnd late;
        late.out = &seenAfter;
        late.valueOut = &valueAfter;
        tessel::kernel::threadBlock<Counted>()->value = 5;
        // Made after it, so it ends while the block stands.
        thread_local AskAtEnd early;
        early.out = &seenBefore;
        early.valueOut = &valueBefore;
    });
    t.join();
    EXPECT_NE(seenBefore, nullptr);
    EXPECT_EQ(valueBefore, 5);
    EXPECT_EQ(seenAfter, nullptr);
    EXPECT_EQ(made, 1); // nothing made again that nothing would free
    EXPECT_EQ(freed, 1);
}

TEST(ThreadBlock, ABlockFreedAtTheThreadsEndThatAsksForAnotherGetsNone) {
    std::thread t([] {
        tessel::kernel::threadBlock<AsksWhileFreed>();
        tessel::kernel::threadBlock<Counted>(); // freed first, newest first
    });
    t.join();
    EXPECT_EQ(AsksWhileFreed::askedOnFree, nullptr);
}
