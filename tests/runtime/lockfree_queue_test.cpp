/*
 * Drives one bounded queue through creation, push, pop, resizing and release, and reads its fields
 * directly where the calls alone can't show the state. Push and pop answer 0 when the element was
 * copied, 1 when the queue is full or empty, 2 when the other side is in the middle of a copy, and
 * -1 when the arguments or the storage are missing. Most cases run on one thread; the last one
 * lets a producer and a consumer share the queue.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "tessel/kernel/memory.h"
#include "tessel/runtime/lockfree_queue.h"

namespace {

struct SizeCase {
    int32_t capacity, size;
    int32_t wantCapacity, wantStride;
};

class LockFreeQueueSizes : public ::testing::TestWithParam<SizeCase> {};

// A capacity below 2 falls back to 32 and a size of 0 or less to 8; other values go up to the next
// power of two, so 100 elements of 12 bytes become 128 slots of 16 bytes. Values that already are
// powers of two stay as they are.
TEST_P(LockFreeQueueSizes, DefaultsAndRoundsToPowersOfTwo) {
    const SizeCase &c = GetParam();
    t_lockfreequeue *q = lockfreequeue_new(c.capacity, c.size);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->capacity, c.wantCapacity);
    EXPECT_EQ(q->twice_capacity, 2 * c.wantCapacity);
    EXPECT_EQ(q->element_size, c.wantStride);
    lockfreequeue_free(q);
}

INSTANTIATE_TEST_SUITE_P(Table, LockFreeQueueSizes,
                         ::testing::Values(SizeCase{0, 0, 32, 8}, SizeCase{1, -4, 32, 8}, SizeCase{100, 12, 128, 16},
                                           SizeCase{32, 8, 32, 8}, SizeCase{33, 1, 64, 1}, SizeCase{2, 3, 2, 4}));

TEST(LockFreeQueue, FillsToCapacityThenRefusesUntilOnePop) {
    t_lockfreequeue *q = lockfreequeue_new(4, 8);
    int64_t v = 0, out = 0;
    EXPECT_EQ(lockfreequeue_pop(q, &out), 1); // empty at first
    for (v = 0; v < 4; ++v) EXPECT_EQ(lockfreequeue_push(q, &v), 0);
    // The loop left v at 4, so this is the fifth element for four slots.
    EXPECT_EQ(lockfreequeue_push(q, &v), 1);
    EXPECT_EQ(lockfreequeue_pop(q, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(lockfreequeue_push(q, &v), 0);
    EXPECT_EQ(lockfreequeue_push(q, &v), 1);
    lockfreequeue_free(q);
}

// Three elements per round do not divide the four slots evenly: the second round holds elements 3,
// 4 and 5, which fall on slots 3, 0 and 1, so the wrap comes at a different point from round to
// round.
TEST(LockFreeQueue, KeepsOrderAcrossTheWrapOfTheSlotIndex) {
    t_lockfreequeue *q = lockfreequeue_new(4, 8);
    int64_t next = 0, expect = 0, out;
    for (int round = 0; round < 10; ++round) {
        for (int k = 0; k < 3; ++k, ++next) ASSERT_EQ(lockfreequeue_push(q, &next), 0);
        for (int k = 0; k < 3; ++k, ++expect) {
            ASSERT_EQ(lockfreequeue_pop(q, &out), 0);
            EXPECT_EQ(out, expect);
        }
    }
    lockfreequeue_free(q);
}

// A 12-byte element is copied as 12 bytes: the bytes after it in the
// caller's buffers are neither read nor written.
TEST(LockFreeQueue, CopiesExactlyTheElementSizeAskedFor) {
    t_lockfreequeue *q = lockfreequeue_new(8, 12);
    // The slot stride is rounded up to 16 while the copy length stays 12, so the two sizes must be
    // kept apart.
    ASSERT_EQ(q->element_size, 16);
    // The element sits at the end of a 12-byte kernel block, so an over-read
    // would be caught by the sanitizer build.
    char *in = sysmem_newptr(12);
    std::memset(in, 'a', 12);
    ASSERT_EQ(lockfreequeue_push(q, in), 0);
    unsigned char out[16];
    // The fill value marks bytes that pop must leave alone; bytes 12 to 15 still hold it
    // afterwards.
    std::memset(out, 0xEE, sizeof out);
    ASSERT_EQ(lockfreequeue_pop(q, out), 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], 'a');
    for (int i = 12; i < 16; ++i) EXPECT_EQ(out[i], 0xEE) << i;
    sysmem_freeptr(in);
    lockfreequeue_free(q);
}

TEST(LockFreeQueue, ReportsACopyInProgressAsTryAgain) {
    t_lockfreequeue *q = lockfreequeue_new(2, 8);
    int64_t v = 7, out;
    // The writer has raised its counter once and not yet finished copying.
    q->write_counter = 1;
    EXPECT_EQ(lockfreequeue_pop(q, &out), 2);
    // A finished push moves the counter by two steps, so two elements in a queue of two give 4,
    // which is twice_capacity.
    q->write_counter = 4; // full
    q->read_counter = 1;  // the reader copying the oldest out
    EXPECT_EQ(lockfreequeue_push(q, &v), 2);
    lockfreequeue_free(q);
}

TEST(LockFreeQueue, SetSizeRefusesTheSameSizesAndResetsOtherwise) {
    t_lockfreequeue *q = lockfreequeue_new(16, 8);
    int64_t v = 1, out;
    EXPECT_EQ(lockfreequeue_setsize(q, 16, 8), -1);
    EXPECT_EQ(lockfreequeue_setsize(q, 10, 8), -1); // rounds to the same
    lockfreequeue_push(q, &v);
    EXPECT_EQ(lockfreequeue_setsize(q, 64, 8), 0);
    EXPECT_EQ(q->capacity, 64);
    EXPECT_EQ(lockfreequeue_pop(q, &out), 1); // what it held was dropped
    // This releases the storage but not the queue itself, which still has to be freed below.
    lockfreequeue_freebuffer(q);
    EXPECT_EQ(q->elements, nullptr);
    EXPECT_EQ(lockfreequeue_push(q, &v), -1);
    lockfreequeue_free(q);
}

TEST(LockFreeQueue, NullArgumentsAreRefused) {
    int64_t v = 0;
    EXPECT_EQ(lockfreequeue_push(nullptr, &v), -1);
    EXPECT_EQ(lockfreequeue_pop(nullptr, &v), -1);
    t_lockfreequeue *q = lockfreequeue_new(4, 8);
    EXPECT_EQ(lockfreequeue_push(q, nullptr), -1);
    EXPECT_EQ(lockfreequeue_pop(q, nullptr), -1);
    EXPECT_EQ(lockfreequeue_setsize(nullptr, 4, 4), -1);
    lockfreequeue_free(q);
    lockfreequeue_free(nullptr);
    lockfreequeue_freebuffer(nullptr);
}

TEST(LockFreeQueue, OneProducerOneConsumerSeeEveryValueInOrder) {
    t_lockfreequeue *q = lockfreequeue_new(32, 8);
    constexpr int64_t n = 200000;
    std::thread producer([&] {
        for (int64_t i = 0; i < n;) {
            // The value advances only after a successful push, so a full queue makes the producer
            // offer the same number again.
            if (lockfreequeue_push(q, &i) == 0) ++i;
            else std::this_thread::yield();
        }
    });
    int64_t expect = 0, out;
    bool inOrder = true;
    while (expect < n) {
        if (lockfreequeue_pop(q, &out) == 0) {
            if (out != expect) inOrder = false;
            ++expect;
        } else {
            std::this_thread::yield();
        }
    }
    // The join comes before the free, because the producer may still be returning from its last
    // push when the consumer has its value.
    producer.join();
    EXPECT_TRUE(inOrder);
    lockfreequeue_free(q);
}

} // namespace
