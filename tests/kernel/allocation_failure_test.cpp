// The allocation-failure switch on the kernel's own allocators: a failed
// block is null, said on the debugger output and sets the out-of-memory
// flag, and what already held bytes keeps them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "kernel/allocation_failure.h"
#include "kernel/memory.h"
#include "support/console_capture.h"

using tessel::kernel::FailureMode;
using tessel::test::DebugOutputCapture;

namespace {

// Fails the n-th allocation of this thread while it lives.
class FailingAllocation {
public:
    // The flag is cleared before watching starts, so a 1 seen later comes from a failure under
    // this watch. Counting is from one: n = 1 fails the very next allocation, n = 2 lets one
    // through first.
    explicit FailingAllocation(uint64_t n, FailureMode mode = FailureMode::Once) {
        tessel::kernel::outOfMemory.store(0);
        tessel::kernel::watchAllocations(mode, n);
    }
    ~FailingAllocation() { tessel::kernel::stopWatchingAllocations(); }
};

} // namespace

TEST(AllocationFailure, AFailedBlockIsNullSaidOnTheDebuggerOutputAndFlagged) {
    struct Case {
        const char *call;
        char *(*allocate)();
    } cases[] = {
        {"sysmem_newptr", [] { return sysmem_newptr(24); }},
        {"sysmem_newptrclear", [] { return sysmem_newptrclear(24); }},
        {"sysmem_resizeptr", [] { return sysmem_resizeptr(nullptr, 24); }},
    };
    for (const Case &c : cases) {
        DebugOutputCapture out;
        {
            // The inner scope ends the watch before the outer checks run, while
            // allocationsFailed() is read inside it, with the watch still on.
            FailingAllocation failing(1);
            EXPECT_EQ(c.allocate(), nullptr) << c.call;
            EXPECT_EQ(tessel::kernel::allocationsFailed(), 1u) << c.call;
        }
        // All three calls report under the name sysmem_newptr, so one expected text serves the
        // whole table.
        EXPECT_EQ(out.take(), "sysmem_newptr: unable to allocate block of size 24!\n") << c.call;
        EXPECT_EQ(tessel::kernel::outOfMemory.load(), 1) << c.call;
    }
    tessel::kernel::outOfMemory.store(0);
}

TEST(AllocationFailure, WhatHeldBytesKeepsThemWhenItCannotGrow) {
    // Block and handle are filled before the watch starts, so these allocations go through and
    // there is something to lose.
    char *block = sysmem_newptr(4);
    std::memcpy(block, "abcd", 4);
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(sysmem_ptrandhand("wxyz", h, 4), 0);
    DebugOutputCapture out;
    {
        // FromThenOn is needed because three calls must fail under one watch; Once would fail only
        // the first.
        FailingAllocation failing(1, FailureMode::FromThenOn);
        EXPECT_EQ(sysmem_resizeptr(block, 64), nullptr);
        EXPECT_NE(sysmem_resizehandle(h, 4096), 0);
        EXPECT_NE(sysmem_ptrandhand("0123456789abcdef0123456789", h, 26), 0);
    }
    out.take();
    EXPECT_EQ(std::string(block, 4), "abcd");
    // The size must still be 4, not the 4096 asked for or the 30 an append would have given.
    EXPECT_EQ(sysmem_handlesize(h), 4u);
    EXPECT_EQ(std::string(*h, 4), "wxyz");
    sysmem_freeptr(block);
    sysmem_freehandle(h);
    tessel::kernel::outOfMemory.store(0);
}

TEST(AllocationFailure, AHandleWhoseDataCannotBeHadIsEmptyAndStillGrows) {
    DebugOutputCapture out;
    t_handle h = nullptr;
    {
        FailingAllocation failing(2); // the record succeeds, its data does not
        h = sysmem_newhandle(8);
    }
    out.take();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(*h, nullptr);
    // The watch is over here, so the handle with null data can get its first block.
    EXPECT_EQ(sysmem_strandhand("later", h), 0);
    EXPECT_STREQ(*h, "later");
    sysmem_freehandle(h);
    tessel::kernel::outOfMemory.store(0);
}

TEST(AllocationFailure, OnlyTheWatchingThreadCountsAndFailsAndItsBlocksAreTracked) {
    FailingAllocation failing(1, FailureMode::FromThenOn);
    char *other = nullptr;
    // The join comes before other is read. The watch would fail this thread's next allocation, yet
    // the block made over there succeeds and is not counted.
    std::thread([&] { other = sysmem_newptr(16); }).join();
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(tessel::kernel::allocationsCounted(), 0u);
    // This ends only the failing: counting and tracking go on, which is why the next block
    // succeeds and still shows up as live.
    tessel::kernel::stopFailingAllocations();
    char *mine = sysmem_newptr(16);
    EXPECT_EQ(tessel::kernel::watchedBlocksLive(), 1u);
    sysmem_freeptr(other); // made before by another thread: not tracked
    EXPECT_EQ(tessel::kernel::watchedBlocksLive(), 1u);
    sysmem_freeptr(mine);
    EXPECT_EQ(tessel::kernel::watchedBlocksLive(), 0u);
    // Freeing lowers the live count but not the number counted, which stays at the one block made
    // here.
    EXPECT_EQ(tessel::kernel::allocationsCounted(), 1u);
}
