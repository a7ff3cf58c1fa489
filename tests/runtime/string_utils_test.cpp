// String utilities: bounded copies and prints, quoting, LIKE escaping,
// duplicates in kernel memory, version comparison and base64.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "support/console_capture.h"
#include "tessel/kernel/memory.h"
#include "tessel/runtime/string_utils.h"

using tessel::test::DebugOutputCapture;

// The size counts the terminator: 4 leaves room for "abc", and 1 for the empty string alone. A
// size of 0 or less cannot hold even the terminator, so the call returns null, as it does for a
// null argument.
TEST(StringUtils, StrncpyZeroCopiesAtMostSizeMinusOneAndTerminates) {
    char buf[8];
    EXPECT_EQ(strncpy_zero(buf, "abcdef", 4), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(strncpy_zero(buf, "ab", 8), buf);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(strncpy_zero(buf, "abc", 1), buf);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(strncpy_zero(buf, "abc", 0), nullptr);
    EXPECT_EQ(strncpy_zero(buf, "abc", -3), nullptr);
    EXPECT_EQ(strncpy_zero(nullptr, "abc", 4), nullptr);
    EXPECT_EQ(strncpy_zero(buf, nullptr, 4), nullptr);
}

// The size is that of the whole buffer, not of the space left. With "abc" in 5 bytes there is room
// for one more character and the terminator, so "def" adds just its d.
TEST(StringUtils, StrncatZeroAppendsWithinTheSize) {
    char buf[8] = "abc";
    EXPECT_EQ(strncat_zero(buf, "def", 5), buf);
    EXPECT_STREQ(buf, "abcd");
    std::strcpy(buf, "abc");
    // Three characters and the terminator already fill the 4 bytes: null tells that nothing could
    // be appended, and the text stays as it was.
    EXPECT_EQ(strncat_zero(buf, "def", 4), nullptr);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(strncat_zero(buf, "de", 8), buf);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(strncat_zero(buf, "x", 0), nullptr);
    EXPECT_EQ(strncat_zero(nullptr, "x", 8), nullptr);
    // The search for the end must stop at the given size, since reading on would leave the array.
    char full[4] = {'a', 'b', 'c', 'd'}; // no terminator within the size
    EXPECT_EQ(strncat_zero(full, "x", 4), nullptr);
}

// The count is the length of the complete text, not of what was stored: "abcdef" in 4 bytes
// returns 6 but leaves "abc". A result equal to or above the size therefore means the text was
// cut. With size 0 nothing is written and the result is 0.
TEST(StringUtils, SnprintfZeroAlwaysTerminatesAndReturnsTheFormattersCount) {
    char buf[8] = "untouch";
    EXPECT_EQ(snprintf_zero(buf, 0, "%s", "abc"), 0);
    EXPECT_STREQ(buf, "untouch");
    EXPECT_EQ(snprintf_zero(buf, sizeof buf, "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buf, "12-ab");
    EXPECT_EQ(snprintf_zero(buf, 4, "%s", "abcdef"), 6);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(snprintf_zero(buf, sizeof buf, "%.2f", 0.5), 4);
    EXPECT_STREQ(buf, "0.50");
    debug_printf("nothing %d", 1); // does nothing, and does not crash
}

// Comparing pointers shows whether a copy was made: a text that needs no quotes comes back as the
// caller's own pointer. A quoted one lives in a buffer that later calls on the same thread reuse,
// so a caller who wants to keep it must copy it.
TEST(StringUtils, QuotestringQuotesOnlyTextsWithBlanks) {
    const char *quoted = "\"a b\"";
    EXPECT_EQ(quotestring(quoted), quoted);
    const char *plain = "ab";
    EXPECT_EQ(quotestring(plain), plain);
    const char *empty = "";
    EXPECT_EQ(quotestring(empty), empty);
    // The literal is split because b is a hexadecimal digit and would otherwise become part of the
    // \xA0 escape.
    const char *high = "a\xC2\xA0" "b"; // a no-break space is not a blank
    EXPECT_EQ(quotestring(high), high);
    const char *r = quotestring("a b");
    EXPECT_STREQ(r, "\"a b\"");
    EXPECT_EQ(quotestring(r), r); // its own buffer comes back unchanged
    EXPECT_STREQ(quotestring("tab\there"), "\"tab\there\"");
    EXPECT_EQ(quotestring(nullptr), nullptr);
}

// 2,045 bytes of text, two quotes and the terminator make 2,048 bytes.
TEST(StringUtils, QuotestringCutsLongTextsTo2045Bytes) {
    std::string text = "x " + std::string(3000, 'y');
    const char *r = quotestring(text.c_str());
    ASSERT_EQ(std::strlen(r), 2047u);
    EXPECT_EQ(std::string(r), "\"" + text.substr(0, 2045) + "\"");
    // The blank stands at index 2045, just past the part that is examined, so the text counts as
    // having none and returns uncut.
    std::string lateBlank = std::string(2045, 'z') + " tail";
    EXPECT_EQ(quotestring(lateBlank.c_str()), lateBlank.c_str()); // only the first 2,045 bytes count
}

// With escape set, the result is wrapped in plain quotes, and a text with blanks also gets a pair
// of backslashed quotes inside them. Without it, the text reads as from quotestring, but it is a
// copy even when no quotes are added.
TEST(StringUtils, QuotestringEscapedWritesIntoItsOwnBuffer) {
    struct Case {
        const char *text;
        int32_t escape;
        const char *expected;
    } cases[] = {
        {"a b", 1, "\"\\\"a b\\\"\""},
        {"a b", 0, "\"a b\""},
        {"ab", 1, "\"ab\""},
        {"ab", 0, "ab"},
        {"", 0, ""},
    };
    for (auto &c : cases) EXPECT_STREQ(quotestring_escaped(c.text, c.escape), c.expected) << c.text;
    const char *ab = "ab";
    EXPECT_NE(quotestring_escaped(ab, 0), ab);
    EXPECT_NE(quotestring_escaped("a b", 0), quotestring("a b")); // two buffers
    const char *again = quotestring_escaped("x", 1);
    // The input is the buffer being written to, so its text must be secured before the first quote
    // overwrites it. The quotes already there are kept without backslashes.
    EXPECT_STREQ(quotestring_escaped(again, 1), "\"\"x\"\""); // its own buffer as input
}

TEST(StringUtils, QuotestringEscapedCutsSoTheResultFits2048Bytes) {
    std::string text(3000, 'q');
    // The blank makes the text need quotes. Escaping then adds six characters, which leaves 2,041
    // for the text; plain quoting adds two and leaves 2,045.
    text[1] = ' ';
    EXPECT_EQ(std::strlen(quotestring_escaped(text.c_str(), 1)), 2047u);
    EXPECT_EQ(std::strlen(quotestring_escaped(text.c_str(), 0)), 2047u);
    std::string solid(3000, 'q');
    const char *r = quotestring_escaped(solid.c_str(), 0);
    EXPECT_EQ(std::strlen(r), 2047u);
}

TEST(StringUtils, QuotingBuffersArePerThread) {
    const char *mine = quotestring("main thread");
    std::string theirs;
    // The result is copied into a string inside the thread, because that thread's buffer does not
    // outlive it.
    std::thread t([&] { theirs = quotestring("other thread"); });
    t.join();
    EXPECT_STREQ(mine, "\"main thread\"");
    EXPECT_EQ(theirs, "\"other thread\"");
}

// The backslash is escaped along with % and _, or one in the text would be taken for the escape
// character of the LIKE clause. The result is a kernel block of exact size that the caller frees:
// "50%_off" grows from 7 to 9 characters and takes 10 bytes.
TEST(StringUtils, DbEscapelikeEscapesWildcardsForAnEscapeClause) {
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"50%_off", "50\\%\\_off"},
        {"a\\b", "a\\\\b"},
        {"plain", "plain"},
        {"", ""},
        {"%%__", "\\%\\%\\_\\_"},
    };
    for (auto &c : cases) {
        char *r = db_escapelike(c.text);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r, c.expected);
        EXPECT_EQ(sysmem_ptrsize(r), std::strlen(c.expected) + 1);
        sysmem_freeptr(r);
    }
    EXPECT_EQ(db_escapelike(nullptr), nullptr);
}

TEST(StringUtils, SysmemStrdupCopiesIntoAKernelBlock) {
    char *r = sysmem_strdup("copy me");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, "copy me");
    // Seven characters and the terminator.
    EXPECT_EQ(sysmem_ptrsize(r), 8u);
    sysmem_freeptr(r);
    EXPECT_EQ(sysmem_strdup(nullptr), nullptr);
}

// The result is 1 when the second version is higher, -1 when the first is, and 0 for a tie or a
// text that is no version, so 0 does not prove equality. Parts compare as numbers, which puts
// 1.10.0 above 1.2.3, and a missing part counts as 0. A version with a text part ranks below the
// same one without it.
TEST(StringUtils, SemverComparestringsSaysWhichVersionIsHigher) {
    struct Case {
        const char *a, *b;
        int32_t expected;
    } cases[] = {
        {"1.2.3", "1.10.0", 1},
        {"1.0.0-beta", "1.0.0", 1},
        {"2.0.0", "1.9.9", -1},
        {"x", "1.0.0", 0},
        {"1.0.0", "x", 0},
        {"1.2.3", "1.2.3", 0},
        {"1.2", "1.2.0", 0},
        {"1.2.3", "1.2.4", 1},
        {"3.0.0", "2.99.99", -1},
        {"1.0.0-rc", "1.0.0-beta", -1}, // the shorter text part orders after
        {"1.0.0-a+x", "1.0.0-bb+y", 0}, // both have build texts: they decide
        {"1.0.0+b1", "1.0.0", 1},
        {nullptr, "1.0.0", 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(semver_comparestrings(c.a, c.b), c.expected)
            << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
}

// The returned size includes the terminator: "foobar" encodes to 8 characters and gives 9. The
// block comes from kernel memory and is the caller's to free.
TEST(StringUtils, Base64EncodesWithoutLineBreaks) {
    struct Case {
        const char *bytes;
        const char *expected;
    } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
    };
    for (auto &c : cases) {
        char *out = nullptr;
        uint64_t n = 0;
        ASSERT_EQ(base64_encode(reinterpret_cast<const unsigned char *>(c.bytes), std::strlen(c.bytes), &out, &n), 0);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(n, std::strlen(c.expected) + 1);
        EXPECT_EQ(sysmem_ptrsize(out), n);
        sysmem_freeptr(out);
    }
    // 3,000 bytes make 1,000 groups of three and so 4,000 characters, far longer than the lines at
    // which some encoders insert breaks.
    std::string big(3000, '\xAB');
    char *out = nullptr;
    uint64_t n = 0;
    ASSERT_EQ(base64_encode(reinterpret_cast<const unsigned char *>(big.data()), big.size(), &out, &n), 0);
    EXPECT_EQ(n, 4000u + 1);
    EXPECT_EQ(std::strchr(out, '\n'), nullptr);
    sysmem_freeptr(out);
    EXPECT_EQ(base64_encode(nullptr, 3, &out, &n), -1);
    EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char *>("a"), 1, nullptr, &n), -1);
}
