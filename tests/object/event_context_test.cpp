#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "object/event_context.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"

using tessel::object::isPooledEventContext;

TEST(EventContext, ThreeHundredNestedContextsUseThePoolThenTheHeap) {
    ASSERT_EQ(eventcontext_get(), nullptr);
    std::vector<t_eventcontext *> begun;
    for (int i = 0; i < 300; ++i) {
        t_eventcontext *ec = eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_MOUSE, i, nullptr);
        ASSERT_NE(ec, nullptr);
        EXPECT_EQ(ec->previous, begun.empty() ? nullptr : begun.back());
        begun.push_back(ec);
    }
    int pooled = 0;
    for (t_eventcontext *ec : begun) pooled += isPooledEventContext(ec);
    EXPECT_EQ(pooled, 256);
    EXPECT_EQ(eventcontext_get(), begun.back());
    EXPECT_EQ(eventcontext_get()->value, 299);
    for (int i = 0; i < 300; ++i) eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
    // Every pool record is free again.
    std::vector<t_eventcontext *> again;
    for (int i = 0; i < 256; ++i) again.push_back(eventcontext_new(1, 0, 0, nullptr));
    for (t_eventcontext *ec : again) EXPECT_TRUE(isPooledEventContext(ec));
    for (t_eventcontext *ec : again) eventcontext_free(ec);
}

TEST(EventContext, EndingWithNoContextLeavesNone) {
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
}

TEST(EventContext, SetReplacesTheCurrentAndReturnsTheOldOne) {
    t_eventcontext *a = eventcontext_new(3, 0, 1, nullptr);
    EXPECT_EQ(eventcontext_set(a), nullptr);
    EXPECT_EQ(eventcontext_get(), a);
    EXPECT_EQ(eventcontext_set(nullptr), a);
    eventcontext_free(a);
}

TEST(EventContext, EachThreadHasItsOwnCurrentContext) {
    t_eventcontext *mine = eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 1, nullptr);
    t_eventcontext *seen = mine, *theirs = nullptr;
    std::thread t([&] {
        seen = eventcontext_get();
        theirs = eventcontext_begin(EVENTCONTEXT_CLASS_AUDIO, 0, 2, nullptr);
        eventcontext_end();
    });
    t.join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(eventcontext_get(), mine);
    eventcontext_end();
}

TEST(EventContext, ConcurrentBeginsNeverShareARecord) {
    constexpr int kThreads = 8, kDepth = 64, kRounds = 200;
    std::vector<std::thread> threads;
    std::atomic<int> clashes{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                for (int d = 0; d < kDepth; ++d) eventcontext_begin(t, d, t * 1000 + d, nullptr);
                int d = kDepth - 1;
                for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous, --d)
                    if (ec->value != t * 1000 + d) ++clashes;
                for (int k = 0; k < kDepth; ++k) eventcontext_end();
            }
        });
    for (auto &th : threads) th.join();
    EXPECT_EQ(clashes.load(), 0);
}

TEST(EventContext, FreeingAnObjectClearsTheContextsThatNameIt) {
    t_class *c = class_new("event_context_test_thing", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
    class_register(gensym("nobox"), c);
    auto *x = static_cast<t_object *>(object_alloc(c));
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, x);
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_MOUSE, 0, x);
    freeobject(x);
    EXPECT_EQ(eventcontext_get()->object, nullptr);
    EXPECT_EQ(eventcontext_get()->previous->object, nullptr);
    eventcontext_end();
    eventcontext_end();
}
