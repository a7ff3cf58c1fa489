// The console's ring on its own: slots filled in order without one trailing
// newline, a flood cut off at 10,000 pending entries until the ring is
// emptied, the drain asked for at once after a quiet spell and else when
// the throttle runs out, and posting threads that never lose or reorder
// their own entries while the drain takes them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "inspector/console/console_ring.h"
#include "tessel/kernel/memory.h"

using tessel::inspector::kRingSize;
using tessel::inspector::PostRing;
using tessel::inspector::t_postentry;

namespace {

// Takes the oldest entry and answers its text, or "(empty)" when there is none. The report is
// written only when an entry was taken, so on an empty ring the caller's variable keeps its former
// value.
std::string takeText(PostRing &ring, bool *report = nullptr) {
    t_postentry e{};
    bool overflow = false;
    if (!ring.take(e, overflow)) return "(empty)";
    if (report) *report = overflow;
    // The entry's text belongs to whoever took it, so it is copied before being freed.
    std::string text = e.text;
    sysmem_freeptr(e.text);
    return text;
}

TEST(PostRing, KeepsEntriesInOrderWithoutOneTrailingNewline) {
    PostRing ring;
    ASSERT_TRUE(ring.valid());
    struct Case {
        // An empty post and a lone newline still fill a slot, with empty text, so all five cases
        // are pending afterwards.
        const char *posted, *kept;
    } cases[] = {{"hello\n", "hello"}, {"a\n\n", "a\n"}, {"", ""}, {"\n", ""}, {"no newline", "no newline"}};
    for (const Case &c : cases) EXPECT_TRUE(ring.append(nullptr, nullptr, 0, 7, c.posted));
    EXPECT_EQ(ring.pending(), int32_t(std::size(cases)));
    for (const Case &c : cases) EXPECT_EQ(takeText(ring), c.kept) << c.posted;
    EXPECT_EQ(takeText(ring), "(empty)");
}

TEST(PostRing, AFloodIsDroppedUntilTheRingIsEmptiedAndTheLossReportedOnce) {
    PostRing ring;
    for (int i = 0; i < kRingSize; ++i) ASSERT_TRUE(ring.append(nullptr, nullptr, 0, 7, "x"));
    EXPECT_FALSE(ring.append(nullptr, nullptr, 0, 7, "one too many"));
    EXPECT_TRUE(ring.overflowed());
    // Taking some makes room, but posts stay dropped until the ring is empty.
    bool report = false;
    takeText(ring, &report);
    EXPECT_FALSE(report);
    EXPECT_FALSE(ring.append(nullptr, nullptr, 0, 7, "still dropped"));
    // One entry was taken above and this loop takes 9998 more, which leaves exactly the last one
    // for the check after it.
    for (int i = 1; i < kRingSize - 1; ++i) {
        takeText(ring, &report);
        ASSERT_FALSE(report) << i;
    }
    EXPECT_EQ(takeText(ring, &report), "x");
    EXPECT_TRUE(report) << "the last pending entry carries the report";
    EXPECT_FALSE(ring.overflowed());
    EXPECT_TRUE(ring.append(nullptr, nullptr, 0, 7, "taken again"));
    EXPECT_EQ(takeText(ring, &report), "taken again");
    EXPECT_FALSE(report);
}

TEST(PostRing, TheDrainIsAskedForAtOnceAfterAQuietSpellElseOnceTheThrottleRunsOut) {
    PostRing ring;
    // Each call stands for a post at the given time in milliseconds. A new ring counts as quiet,
    // so the first post asks for a drain at once.
    PostRing::Schedule s = ring.schedule(1000);
    EXPECT_TRUE(s.drainNow);
    s = ring.schedule(1050);
    EXPECT_FALSE(s.drainNow);
    // The interval runs from 1000 to 1200, so at 1050 there are 150 left.
    EXPECT_DOUBLE_EQ(s.throttleDelay, 150) << "the clock fires when the interval ends";
    s = ring.schedule(1100);
    EXPECT_FALSE(s.drainNow);
    EXPECT_EQ(s.throttleDelay, 0) << "armed once";
    ring.throttleFired(1200);
    s = ring.schedule(1250);
    EXPECT_FALSE(s.drainNow);
    EXPECT_EQ(s.throttleDelay, 0) << "armed until the drain finds the ring empty";
    t_postentry e{};
    bool report = false;
    // Finding the ring empty is what lets the throttle be armed again.
    EXPECT_FALSE(ring.take(e, report));
    s = ring.schedule(1300);
    // The clock fired at 1200, which began a new interval up to 1400, so 100 are left.
    EXPECT_DOUBLE_EQ(s.throttleDelay, 100);
    s = ring.schedule(1500);
    EXPECT_TRUE(s.drainNow) << "past the interval a post is shown at the next pass";
}

TEST(PostRing, EntriesFromManyThreadsKeepEachThreadsOrderWhileTheDrainTakesThem) {
    PostRing ring;
    // 6 times 1500 is 9000, below the 10000 the ring holds, so nothing can be dropped however late
    // the drainer runs. The posters do not check append's answer, so larger counts would need that
    // margin kept.
    constexpr int kThreads = 6, kEach = 1500;
    std::atomic<bool> done{false};
    // Only the drainer writes here until it is joined, so no lock is needed.
    std::vector<std::vector<int>> seen(kThreads);
    std::thread drainer([&] {
        for (;;) {
            // Read before the ring is emptied. Once it is true every poster has finished, so the
            // pass that follows takes all that is left; read after the pass, it could miss entries
            // posted in between.
            const bool last = done.load();
            t_postentry e{};
            bool report = false;
            while (ring.take(e, report)) {
                int thread = 0, n = 0;
                sscanf(e.text, "%d %d", &thread, &n);
                seen[size_t(thread)].push_back(n);
                sysmem_freeptr(e.text);
            }
            if (last) break;
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&ring, t] {
            for (int i = 0; i < kEach; ++i) ring.append(nullptr, nullptr, 0, 7, (std::to_string(t) + " " + std::to_string(i)).c_str());
        });
    for (std::thread &p : posters) p.join();
    done.store(true);
    drainer.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[size_t(t)].size(), size_t(kEach)) << t;
        // With the sizes equal, n matching its index rules out lost, doubled and reordered entries
        // at once.
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[size_t(t)][size_t(i)], i) << t;
    }
}

} // namespace
