// Posts made while no console exists: kept in order, at most as many as the
// console's ring holds, the oldest going first with a notice of the cut, so
// that a run without a console that posts for ever stays bounded.
#include <gtest/gtest.h>

#include <string>

#include "app/translations.h"
#include "inspector/console/console_entry.h"
#include "inspector/console/postwindow.h"
#include "support/console_capture.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

namespace {

using tessel::inspector::kMostEarlyPosts;
using tessel::inspector::pendingConsoleEntries;

// No console: posts wait in the early list.
void withoutConsole() {
    tessel::inspector::postwindow_free();
    tessel::inspector::clearPendingConsoleEntries();
}

TEST(ConsoleEntry, PostsWaitInOrderUntilTheConsoleIsMade) {
    withoutConsole();
    tessel::test::ConsoleCapture console;
    post("first %d", 1);
    error("second");
    for (const auto &entries : {console.entries(), pendingConsoleEntries()}) {
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].text, "first 1");
        EXPECT_EQ(entries[0].kind, 0);
        EXPECT_EQ(entries[1].text, "second");
        EXPECT_EQ(entries[1].kind, 1);
    }
}

TEST(ConsoleEntry, AtMostTheRingsCountWaitsTheNewestKeptAfterANoticeOfTheCut) {
    withoutConsole();
    const size_t posted = size_t(kMostEarlyPosts) + 5;
    for (size_t i = 0; i < posted; ++i) post("line %ld", long(i));
    const auto entries = pendingConsoleEntries();
    ASSERT_EQ(entries.size(), size_t(kMostEarlyPosts) + 1);
    EXPECT_EQ(entries[0].kind, 1);
    EXPECT_EQ(entries[0].text, "Too many lines (more than 10000) were posted to the Tessel Console at once; output "
                               "truncated.");
    EXPECT_EQ(entries[1].text, "line 5") << "the five oldest went";
    EXPECT_EQ(entries.back().text, "line " + std::to_string(posted - 1));
    tessel::inspector::clearPendingConsoleEntries();
    post("after");
    ASSERT_EQ(pendingConsoleEntries().size(), 1u) << "a cleared list starts again";
    EXPECT_EQ(pendingConsoleEntries()[0].text, "after");
}

TEST(ConsoleEntry, ALongTranslationOfTheNoticeIsCutToTheNoticesRoom) {
    withoutConsole();
    // A translation table is outside input: its text may be of any length.
    const std::string translated = "Zu viele Zeilen (%ld) " + std::string(2000, 'x');
    tessel::app::translationStore(
        gensym("Too many lines (more than %ld) were posted to the Tessel Console at once; output truncated."),
        gensym(translated.c_str()));
    tessel::app::translationSetActive(true);
    for (size_t i = 0; i < size_t(kMostEarlyPosts) + 1; ++i) post("line %ld", long(i));
    const auto entries = pendingConsoleEntries();
    tessel::app::translationClear();
    ASSERT_EQ(entries.size(), size_t(kMostEarlyPosts) + 1);
    EXPECT_EQ(entries[0].text.rfind("Zu viele Zeilen (10000) xxx", 0), 0u) << entries[0].text.substr(0, 40);
    EXPECT_LT(entries[0].text.size(), 256u);
    tessel::inspector::clearPendingConsoleEntries();
}

} // namespace
