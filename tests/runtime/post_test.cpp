/*
 * Checks the text, kind and object that the posting calls hand to the console, and what reaches
 * the debugger output instead. ConsoleCapture collects the entries made while it lives, with kind
 * 0 for plain posts, 1 for errors, 2 for warnings and 3 for bugs. The error count and the mirror
 * switch outlive a single call, so the tests that use them set them explicitly.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/post.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

using tessel::test::ConsoleCapture;
using tessel::test::DebugOutputCapture;

// The limit has a step in it: a text of exactly 2,048 characters passes whole, while one of 3,000
// is cut to 2,047 and so ends up shorter.
TEST(Post, FormatsIntoAtMost2047CharactersUnlessExactly2048) {
    ConsoleCapture console;
    std::string exact(2048, 'x'), over(3000, 'y');
    post("%s", exact.c_str());
    post("%s", over.c_str());
    post_bug("%s", over.c_str());
    auto e = console.entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].text.size(), 2048u);
    EXPECT_EQ(e[1].text, over.substr(0, 2047));
    EXPECT_EQ(e[2].text.size(), 2048u); // post_bug keeps the 2,048th character
}

TEST(Post, KindsFlagsAndObjects) {
    ConsoleCapture console;
    // The address belongs to no real object; it may be carried and compared, but reading through
    // it would crash.
    t_object *fake = reinterpret_cast<t_object *>(0x1000);
    post("p%d", 1);
    error("e%d", 2);
    object_warn(fake, "w");
    object_bug(nullptr, "b");
    post_warning("pw");
    xsetpost();
    post_displayrecent();
    auto e = console.entries();
    ASSERT_EQ(e.size(), 7u);
    struct {
        int kind;
        const char *text;
    } expected[] = {{0, "p1"}, {1, "e2"}, {2, "w"}, {3, "b"}, {2, "pw"}, {0, "\n"},
                    {3, "post_displayrecent: deprecated and no longer supported"}};
    for (size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].kind, expected[i].kind) << i;
        EXPECT_EQ(e[i].text, expected[i].text) << i;
        EXPECT_EQ(e[i].flags, 7) << i;
    }
    EXPECT_EQ(e[2].object, fake);
}

// With the text taken as a format, %s and %d would fetch arguments that were not passed.
TEST(Post, PoststringIsNeverAFormat) {
    ConsoleCapture console;
    poststring("100%s done %d");
    EXPECT_TRUE(console.contains("100%s done %d"));
}

TEST(Post, OnlyErrorsAreCounted) {
    // The count carries over from earlier calls, so it has to start from zero for the sum of 3 to
    // hold.
    errorcount_set(0);
    object_error(nullptr, "one");
    error("two");
    object_warn(nullptr, "not counted");
    object_bug(nullptr, "not counted");
    object_error_obtrusive(nullptr, "outside any patcher: counted");
    EXPECT_EQ(errorcount_get(), 3);
}

TEST(Post, CpostGoesOnlyToTheDebuggerOutput) {
    ConsoleCapture console;
    DebugOutputCapture out;
    cpost("debug %d", 7);
    EXPECT_EQ(out.take(), "debug 7");
    EXPECT_TRUE(console.entries().empty());
}

TEST(Post, MirrorWritesEachEntryOnceToTheDebuggerOutput) {
    DebugOutputCapture out;
    tessel::runtime::setMirrorToConsole(true);
    post("mirrored");
    // The switch stays on until it is turned off, and later posts would be mirrored too. The
    // mirrored entry gains a line break, which cpost does not add.
    tessel::runtime::setMirrorToConsole(false);
    post("not mirrored");
    EXPECT_EQ(out.take(), "mirrored\n");
}

TEST(Post, PostatomPostsTheAtomTextWithItsBlank) {
    ConsoleCapture console;
    t_atom a;
    atom_setlong(&a, 5);
    postatom(&a);
    atom_setsym(&a, gensym("a b"));
    postatom(&a);
    // Only the type changes; the symbol set above stays in the atom, so the type alone decides
    // that there is no text.
    a.a_type = ATOMTYPE_SEMI;
    postatom(&a); // a separator has no text: nothing is posted
    postatom(nullptr);
    auto e = console.entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].text, "5 ");
    EXPECT_EQ(e[0].kind, 0);
    EXPECT_EQ(e[1].text, "a b ");
}

#include "support/comma_locale.h"

// Under a locale with a decimal comma, plain C formatting would give 2,50, which a reader of
// numbers with points would misread.
TEST(Post, NumbersAreFormattedInTheCLocale) {
    tessel::test::CommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no comma-decimal locale installed";
    ConsoleCapture console;
    post("%.2f", 2.5);
    EXPECT_TRUE(console.contains("2.50"));
}
