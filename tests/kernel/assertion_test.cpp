// The invariant checks as the test builds compile them: a false condition
// stops the process naming itself, a true one is evaluated once and passes,
// and the main-thread check tells the main thread from the others.
#include <gtest/gtest.h>

#include <thread>

#include "kernel/main_thread.h"
#include "platform/assertion.h"

#if !defined(TESSEL_NO_ASSERTIONS)

namespace {

class Assertion : public ::testing::Test {
protected:
    // The kernel's threads run beside the test: the child starts afresh.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Assertion, AFalseConditionAbortsNamingItsTextAndPlace) {
    int size = 3;
    EXPECT_DEATH(TESSEL_ASSERT(size < 2), "assertion_test.cpp:[0-9]+: assertion failed: size < 2");
}

TEST_F(Assertion, ATrueConditionIsEvaluatedOnce) {
    int calls = 0;
    TESSEL_ASSERT(++calls == 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(Assertion, TheMainThreadPassesTheMainThreadCheck) {
    TESSEL_ASSERT_MAIN_THREAD();
    EXPECT_TRUE(tessel::kernel::onMainThread());
}

TEST_F(Assertion, AnotherThreadFailsTheMainThreadCheck) {
    bool onMain = true;
    std::thread([&] { onMain = tessel::kernel::onMainThread(); }).join();
    EXPECT_FALSE(onMain);
    EXPECT_DEATH(std::thread([] { TESSEL_ASSERT_MAIN_THREAD(); }).join(),
                 "assertion failed: ::tessel::kernel::onMainThread\\(\\)");
}

} // namespace

#endif
