// Posts made while no console window exists: kept in order, at most as many
// as the console's ring holds, the oldest going first with a notice of the
// cut, so that a run without a console that posts for ever stays bounded.
#include <gtest/gtest.h>

#include <string>

#include "inspector/console_entry.h"
#include "support/console_capture.h"
#include "tessel/runtime/post.h"

namespace {

using tessel::inspector::kConsoleRingSlots;

TEST(ConsoleEntry, PostsWaitInOrderUntilTheConsoleIsMade) {
    tessel::test::ConsoleCapture console;
    post("first %d", 1);
    error("second");
    const auto entries = console.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "first 1");
    EXPECT_EQ(entries[0].kind, 0);
    EXPECT_EQ(entries[1].text, "second");
    EXPECT_EQ(entries[1].kind, 1);
}

TEST(ConsoleEntry, AtMostTheRingsCountWaitsTheNewestKeptAfterANoticeOfTheCut) {
    tessel::test::ConsoleCapture console;
    const size_t posted = kConsoleRingSlots + 5;
    for (size_t i = 0; i < posted; ++i) post("line %ld", long(i));
    const auto entries = console.entries();
    ASSERT_EQ(entries.size(), kConsoleRingSlots + 1);
    EXPECT_EQ(entries[0].kind, 1);
    EXPECT_EQ(entries[0].text, "Too many lines (more than 10000) were posted to the Tessel Console at once; output "
                               "truncated.");
    EXPECT_EQ(entries[1].text, "line 5") << "the five oldest went";
    EXPECT_EQ(entries.back().text, "line " + std::to_string(posted - 1));
    tessel::inspector::clearPendingConsoleEntries();
    post("after");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"after"})) << "a cleared list starts again";
}

} // namespace
