/*
 * Checks that callbacks subscribed during a user gesture run when it ends, and only then. The
 * callbacks append to the shared list calls, which the fixture empties before a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tessel/app/usergesture.h"

namespace {

std::vector<std::string> calls;
void recordA(void *arg) { calls.push_back(std::string("a:") + static_cast<const char *>(arg)); }
void recordB(void *arg) { calls.push_back(std::string("b:") + static_cast<const char *>(arg)); }
method fnA = reinterpret_cast<method>(recordA);
method fnB = reinterpret_cast<method>(recordB);
// The addresses of these arrays tell subscriptions apart; their text only labels the recorded
// call.
char one[] = "1", two[] = "2";

class UserGestures : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    // Closes a gesture that a test left open; without one it does nothing.
    void TearDown() override { usergesture_end(); }
};

// A subscription is the pair of function and argument: fnB with one is refused the second time,
// while fnB with two is new.
TEST_F(UserGestures, SubscribersAreCalledOnceEachInOrderAtTheEnd) {
    usergesture_begin(USERGESTURE_MOUSE);
    EXPECT_EQ(usergesture_add_loom_undo_subscriber(fnB, one), 1);
    EXPECT_EQ(usergesture_add_loom_undo_subscriber(fnA, one), 1);
    EXPECT_EQ(usergesture_add_loom_undo_subscriber(fnB, one), 0); // already there
    EXPECT_EQ(usergesture_add_loom_undo_subscriber(fnB, two), 1);
    EXPECT_TRUE(calls.empty());
    usergesture_end();
    EXPECT_EQ(calls, (std::vector<std::string>{"b:1", "a:1", "b:2"}));
    EXPECT_EQ(usergesture_current(), nullptr);
}

TEST_F(UserGestures, WithoutAnOpenGestureNothingIsSubscribedOrCalled) {
    EXPECT_EQ(usergesture_add_loom_undo_subscriber(fnA, one), 0);
    usergesture_end(); // ends nothing, returns normally
    EXPECT_TRUE(calls.empty());
}

TEST_F(UserGestures, ABeginReplacesAnOpenGestureWithoutEndingIt) {
    usergesture_begin(USERGESTURE_MOUSE);
    usergesture_add_loom_undo_subscriber(fnA, one);
    t_usergesture *second = usergesture_begin(7);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(usergesture_current(), second);
    EXPECT_EQ(usergesture_kind(second), 7);
    usergesture_end();
    // The subscriber of the replaced gesture is dropped, not carried over to the second.
    EXPECT_TRUE(calls.empty());
}

TEST_F(UserGestures, AGestureIsSeenOnlyOnItsOwnThread) {
    usergesture_begin(USERGESTURE_MOUSE);
    // Starting at -1, a 0 can only come from the thread, and join makes it readable here.
    int32_t elsewhere = -1;
    std::thread([&] { elsewhere = usergesture_add_loom_undo_subscriber(fnA, one); }).join();
    EXPECT_EQ(elsewhere, 0);
    usergesture_end();
    EXPECT_TRUE(calls.empty());
}

} // namespace
