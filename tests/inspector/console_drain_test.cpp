// Posts reaching the console's rows through the entry point every posting
// call ends in: one row per post with its object's name and kind, rows
// built from several posts by their flags, lines cut at their buffer, a
// flood cut off with its error row, rows handed to the data view 128 at a
// time, the posts made before the console existed, and objects freed after
// they posted.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "console_support.h"
#include "inspector/console/console_entry.h"
#include "support/queue_drain.h"
#include "tessel/inspector/console.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace {

using namespace tessel::inspector;
using tessel::test::ConsoleTest;
using tessel::test::newPoster;
using tessel::test::Poster;

// The number is spelled out, so a change of kRingSize has to be made here as well.
const char *kTruncated = "Too many lines (more than 10000) were posted to the Tessel Console at once; output truncated.";

using ConsoleDrain = ConsoleTest;

TEST_F(ConsoleDrain, EachPostIsARowWithItsObjectsNameAndItsKind) {
    Poster *plain = newPoster();
    Poster *named = newPoster("my name");
    object_post(&plain->ob, "a post");
    object_error(&named->ob, "an error");
    object_warn(&plain->ob, "a warning");
    object_bug(nullptr, "a bug");
    post("hello\n");
    // Only one trailing newline is dropped, so this row keeps the other.
    post("two newlines\n\n");
    drain();
    const std::vector<t_postrow *> r = rows();
    ASSERT_EQ(r.size(), 6u);
    // An object without a name of its own is shown by its class name, one with a name by that
    // name, and a post without an object has an empty name. The kinds are 0 for a post, 1 for an
    // error, 2 for a warning and 3 for a bug.
    struct Expected {
        const char *text, *name;
        int32_t kind;
        t_object *object;
    } expected[] = {{"a post", "console_test_poster", 0, &plain->ob}, {"an error", "my name", 1, &named->ob},
                    {"a warning", "console_test_poster", 2, &plain->ob}, {"a bug", "", 3, nullptr},
                    {"hello", "", 0, nullptr}, {"two newlines\n", "", 0, nullptr}};
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_STREQ(r[i]->text, expected[i].text) << i;
        EXPECT_STREQ(r[i]->name->s_name, expected[i].name) << i;
        EXPECT_EQ(r[i]->kind, expected[i].kind) << i;
        EXPECT_EQ(r[i]->object, expected[i].object) << i;
        // The order starts again at 0 after the fixture's reset, so it equals the index.
        EXPECT_EQ(r[i]->order, int32_t(i)) << i;
    }
    EXPECT_EQ(listedTexts(), texts());
    // The objects live until here because the rows' pointers are compared with theirs, and a row
    // forgets its object once that is freed.
    object_free(plain);
    object_free(named);
}

TEST_F(ConsoleDrain, APatcherIsNamedPatcher) {
    t_dictionary *d = dictionary_new();
    t_atom a;
    atom_setobj(&a, reinterpret_cast<t_object *>(d));
    auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    // The dictionary is needed only while the patcher is made. Freeing it before the check means a
    // failed assertion does not leak it.
    object_free(d);
    ASSERT_NE(patcher, nullptr);
    object_post(patcher, "from a patcher");
    drain();
    ASSERT_EQ(rows().size(), 1u);
    // The class is registered as "jpatcher", but the console shows the shorter name.
    EXPECT_STREQ(rows()[0]->name->s_name, "patcher");
    object_free(patcher);
}

// Entries with their flags, and the rows they make.
struct FlagCase {
    const char *name;
    // Flags and text of each entry, posted in order without an object. The flags add up: 1 ends
    // the line, 2 appends the text, 4 flushes, and 7 does all three. Text in an entry without 2 is
    // not shown: after {2, "a"} and {2, "b"}, {4, "c"} only flushes, which gives "a b".
    std::vector<std::pair<int32_t, const char *>> entries;
    std::vector<std::string> rows;
};

TEST_F(ConsoleDrain, FlagsBuildRowsFromSeveralPosts) {
    const FlagCase cases[] = {
        {"appends extend the row just posted", {{7, "one"}, {6, "two"}, {6, "three"}}, {"one two three"}},
        {"appends wait for a flush", {{2, "a"}, {2, "b"}, {4, "c"}}, {"a b"}},
        {"appends wait for an end of line", {{2, "a"}, {2, "b"}, {1, "ignored"}, {7, "next"}}, {"a b", "next"}},
        {"an end of line closes the open row", {{7, "one"}, {7, "two"}}, {"one", "two"}},
        {"an entry with no flags shows nothing", {{0, "nothing"}, {7, "shown"}}, {"shown"}},
    };
    for (const FlagCase &c : cases) {
        // Without this, rows of the case before would be counted again, and its open row could be
        // extended by the next append.
        reset();
        for (auto [flags, text] : c.entries) object_poststring(nullptr, 0, flags, text);
        drain();
        EXPECT_EQ(texts(), c.rows) << c.name;
    }
}

TEST_F(ConsoleDrain, AnAppendForAnotherObjectEndsTheLineWhenAskedTo) {
    Poster *a = newPoster("a"), *b = newPoster("b");
    object_poststring(&a->ob, 0, 7, "first");
    object_poststring(&a->ob, 0, kEntryAppend | kEntryFlush | kEntryEndLineOnNewObject, "same object");
    // This carries the same flags as the entry before it. That one extended the row, since its
    // object was the row's own; here the object differs, so the line ends and the text starts a
    // row for it.
    object_poststring(&b->ob, 0, kEntryAppend | kEntryFlush | kEntryEndLineOnNewObject, "other object");
    drain();
    EXPECT_EQ(texts(), (std::vector<std::string>{"first same object", "other object"}));
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[1]->object, &b->ob);
    object_free(a);
    object_free(b);
}

TEST_F(ConsoleDrain, ALineIsCutAt2049Characters) {
    const std::string longText(3000, 'x');
    object_poststring(nullptr, 0, 7, longText.c_str());
    // Its end of line closes the full row of x first, so these characters start a new row. Without
    // a flush that row stays open and takes in the next entry.
    object_poststring(nullptr, 0, kEntryEndLine | kEntryAppend, std::string(2040, 'a').c_str());
    object_poststring(nullptr, 0, kEntryAppend | kEntryFlush, std::string(20, 'b').c_str());
    drain();
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(std::string(rows()[0]->text), std::string(2049, 'x'));
    // 2040 characters and the joining space make 2041, which leaves room for 8 of the 20 b's
    // before the limit of 2049.
    EXPECT_EQ(std::string(rows()[1]->text), std::string(2040, 'a') + " " + std::string(8, 'b'));
}

TEST_F(ConsoleDrain, AFloodOfTenThousandAndOnePostsShowsTenThousandRowsAndOneErrorRow) {
    for (int i = 0; i < kRingSize + 1; ++i) post("line %d", i);
    drain();
    const std::vector<t_postrow *> r = rows();
    ASSERT_EQ(r.size(), size_t(kRingSize) + 1);
    EXPECT_STREQ(r[0]->text, "line 0");
    EXPECT_STREQ(r[kRingSize - 1]->text, "line 9999");
    // The notice comes right after the last post that was kept, and is itself a row, which makes
    // 10001 in all.
    EXPECT_STREQ(r[kRingSize]->text, kTruncated);
    EXPECT_EQ(r[kRingSize]->kind, 1);
    // The ring takes posts again.
    post("after the flood");
    drain();
    EXPECT_STREQ(rows().back()->text, "after the flood");
}

TEST_F(ConsoleDrain, RowsReachTheDataViewInBatchesOf128EachShowingItsLastRow) {
    for (int i = 0; i < 300; ++i) post("row %d", i);
    drain();
    const std::vector<t_postrow *> r = rows();
    ASSERT_EQ(r.size(), 300u);
    // Running totals, not batch sizes: 300 rows arrive as 128, 128 and 44.
    EXPECT_EQ(table.rowCounts, (std::vector<int64_t>{128, 256, 300}));
    EXPECT_EQ(table.shown, (std::vector<t_rowref>{r[127], r[255], r[299]}));
}

TEST_F(ConsoleDrain, APostAfterAQuietSpellIsShownAtTheNextQueuePass) {
    // Past the throttle's interval since the last post.
    std::this_thread::sleep_for(std::chrono::milliseconds(int(kDrainInterval) + 20));
    post("after a quiet spell");
    // The queue is run here instead of the fixture's drain, which would call the console directly
    // and so hide a post that had failed to ask for its own drain.
    tessel::test::drainQueue();
    EXPECT_EQ(texts(), std::vector<std::string>{"after a quiet spell"});
}

TEST_F(ConsoleDrain, PostsFromAnotherThreadArriveInOrder) {
    // Half of what the ring holds, so nothing is dropped even if no drain runs before the thread
    // ends.
    constexpr int kPosts = 5000;
    std::thread poster([] {
        for (int i = 0; i < kPosts; ++i) post("from a thread %d", i);
    });
    poster.join();
    drain();
    const std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), size_t(kPosts));
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(t[size_t(i)], "from a thread " + std::to_string(i));
}

TEST_F(ConsoleDrain, ARowOutlivesItsObjectAndForgetsIt) {
    Poster *x = newPoster("going");
    object_post(&x->ob, "posted, then freed");
    object_post(&x->ob, "twice");
    drain();
    object_free(x);
    for (t_postrow *r : rows()) {
        // Both rows of the freed object must lose their pointer, not just the latest. The name
        // stays, being a symbol and not part of the object.
        EXPECT_EQ(r->object, nullptr);
        EXPECT_STREQ(r->name->s_name, "going");
        EXPECT_FALSE(postrow_haslivingobject(r));
    }
    // Freed before the drain reached its entry: shown without an object.
    Poster *y = newPoster("quick");
    object_post(&y->ob, "gone before the drain");
    object_free(y);
    drain();
    EXPECT_EQ(rows().back()->object, nullptr);
}

// The console made after posts were made: they appear first, in order.
TEST(ConsoleEarlyPosts, PostsMadeBeforeTheConsoleExistsAppearInOrderWhenItIsMade) {
    // These are plain tests without the fixture, whose SetUp would make the console. Any console
    // left by an earlier test goes first, and then the list is cleared, so posts wait in an empty
    // list.
    postwindow_free();
    ASSERT_EQ(postwindow_current(), nullptr);
    clearPendingConsoleEntries();
    post("early one");
    error("early two");
    ASSERT_EQ(pendingConsoleEntries().size(), 2u);
    t_postwindow *console = postwindow_get();
    ASSERT_NE(console, nullptr);
    // Making the console moves the waiting entries out of the list; left there, they would be
    // shown again by the next console.
    EXPECT_TRUE(pendingConsoleEntries().empty());
    post("after it was made");
    postwindow_drain(console);
    ASSERT_EQ(tesselviewer_numrows(console->viewer), 3);
    EXPECT_STREQ(tesselviewer_row(console->viewer, 0)->text, "early one");
    EXPECT_EQ(tesselviewer_row(console->viewer, 1)->kind, 1);
    EXPECT_STREQ(tesselviewer_row(console->viewer, 2)->text, "after it was made");
}

// A run without a console keeps only the newest posts; the console made
// later shows the notice of the cut first, then as many of the newest as
// its ring holds beside it.
TEST(ConsoleEarlyPosts, TheConsoleMadeAfterACutShowsItsNoticeBeforeTheNewestPosts) {
    postwindow_free();
    clearPendingConsoleEntries();
    for (int i = 0; i < kMostEarlyPosts + 5; ++i) post("early %d", i);
    t_postwindow *console = postwindow_get();
    ASSERT_NE(console, nullptr);
    // A drain run stops after its time budget, so a slow build needs more runs.
    for (int i = 0; i < 100 && console->ring->pending() > 0; ++i) postwindow_drain(console);
    postwindow_drain(console);
    ASSERT_EQ(tesselviewer_numrows(console->viewer), kRingSize);
    EXPECT_STREQ(tesselviewer_row(console->viewer, 0)->text, kTruncated);
    EXPECT_EQ(tesselviewer_row(console->viewer, 0)->kind, 1);
    // Posts 0 to 4 fall out of the early list. The notice then takes one of the ring's places, so
    // "early 5" has to go as well and the rows continue with "early 6".
    EXPECT_STREQ(tesselviewer_row(console->viewer, 1)->text, "early 6");
    EXPECT_STREQ(tesselviewer_row(console->viewer, kRingSize - 1)->text,
                 ("early " + std::to_string(kMostEarlyPosts + 4)).c_str());
}

} // namespace
