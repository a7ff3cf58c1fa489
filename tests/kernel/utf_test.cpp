/*
 * Checks the exported UTF-8/UTF-16 converters and the normaliser, then the length and fill
 * functions beneath them. The exported calls hand back blocks that the caller releases with
 * sysmem_freeptr, so two wrappers copy a result into a string and free the block at once. Tests
 * that look at the block's size or at a null result call the converters directly. Input and
 * expected output are mostly written as escapes, which keeps malformed sequences exact.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/utf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/utf.h"

namespace {

// A null result becomes the text "<null>", so a failed conversion shows as a mismatch instead of a
// string built from a null pointer.
std::string utf8Of(const std::u16string &s, int64_t *outlen = nullptr) {
    // An empty s passes length 0, which means "up to the terminator"; c_str() supplies that
    // terminator, so nothing past the text is read.
    char *p = charset_utf16toutf8(s.c_str(), int64_t(s.size()), outlen);
    if (!p) return "<null>";
    std::string out(p);
    sysmem_freeptr(p);
    return out;
}

std::u16string utf16Of(const char *s, int64_t *outlen = nullptr) {
    char16_t *p = charset_utf8toutf16(s, outlen);
    if (!p) return u"<null>";
    // The copy ends at the first zero unit, so a wrong reported length shows only through outlen.
    std::u16string out(p);
    sysmem_freeptr(p);
    return out;
}

} // namespace

TEST(Utf, ThreeLettersMakeThreeUnitsInAnEightByteBlock) {
    int64_t len = -1;
    char16_t *p = charset_utf8toutf16("abc", &len);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(len, 3);
    // Three units and the terminator take 4 * 2 = 8 bytes, while len leaves the terminator out.
    EXPECT_EQ(sysmem_ptrsize(p), 8u);
    EXPECT_EQ(std::u16string(p), u"abc");
    sysmem_freeptr(p);
}

TEST(Utf, Utf8ToUtf16Table) {
    struct Case {
        const char *in;
        std::u16string out;
    } cases[] = {
        {"", u""},
        {"plain ascii", u"plain ascii"},
        {"\xC3\xA4", u"\u00E4"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x8E\xB9", u"\U0001F3B9"},             // outside the BMP: a surrogate pair
        {"a\xC3" "b", u"a\uFFFDb"},                         // truncated two-byte form
        {"\xE2\x82" "b", u"\uFFFDb"},                       // truncated three-byte form: one U+FFFD
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong lead bytes are never valid
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xFF", u"\uFFFD"},
        {"\x80x", u"\uFFFDx"},
    };
    for (const Case &c : cases) {
        // No conversion yields -1, so a length left unwritten fails. Lengths count units: the
        // surrogate pair gives 2, not 1.
        int64_t len = -1;
        EXPECT_EQ(utf16Of(c.in, &len), c.out) << c.in;
        EXPECT_EQ(len, int64_t(c.out.size())) << c.in;
    }
}

TEST(Utf, AsciiUtf16ComesBackAsTheSameBytes) {
    const char16_t text[] = u"Hello, patcher 42!";
    int64_t len = -1;
    // Length 0 with text present reads to the terminator: 18 characters, in a block of 19 bytes.
    char *p = charset_utf16toutf8(text, 0, &len);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "Hello, patcher 42!");
    EXPECT_EQ(sysmem_ptrsize(p), strlen("Hello, patcher 42!") + 1);
    EXPECT_EQ(len, 18);
    sysmem_freeptr(p);
}

TEST(Utf, DecomposedTextFromTheSystemIsComposed) {
    int64_t len = -1;
    // e followed by a combining acute accent becomes the single character é.
    EXPECT_EQ(utf8Of(u"e\u0301", &len), "\xC3\xA9");
    // The length is that of the composed bytes; left decomposed, the text would take 1 + 2 = 3.
    EXPECT_EQ(len, 2);
    EXPECT_EQ(utf8Of(u"Cafe\u0301 A\u030A"), "Caf\xC3\xA9 \xC3\x85");
}

TEST(Utf, Utf16ToUtf8Table) {
    struct Case {
        std::u16string in;
        const char *out;
    } cases[] = {
        {u"\u00E4\u20AC", "\xC3\xA4\xE2\x82\xAC"},
        {u"\U0001F3B9", "\xF0\x9F\x8E\xB9"},
        {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},       // lone high surrogate
        {std::u16string{char16_t(0xDC00), u'a'}, "\xEF\xBF\xBD" "a"}, // lone low surrogate
    };
    for (const Case &c : cases) EXPECT_EQ(utf8Of(c.in), c.out);
}

TEST(Utf, GivenLengthStopsBeforeTheTerminator) {
    const char16_t text[] = u"abcdef";
    int64_t len = 0;
    char *p = charset_utf16toutf8(text, 3, &len);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abc");
    EXPECT_EQ(len, 3);
    sysmem_freeptr(p);
}

TEST(Utf, NullInputGivesNullAndZeroLength) {
    int64_t len = 7;
    EXPECT_EQ(charset_utf8toutf16(nullptr, &len), nullptr);
    EXPECT_EQ(len, 0);
    // Set back to 7 so that the second call has to write the zero itself.
    len = 7;
    EXPECT_EQ(charset_utf16toutf8(nullptr, 0, &len), nullptr);
    EXPECT_EQ(len, 0);
    // A negative length is refused even with valid text, and the length pointer may be null.
    EXPECT_EQ(charset_utf16toutf8(u"x", -1, nullptr), nullptr);
}

TEST(Utf, NormalizeOnlyNonAsciiWellFormedText) {
    char *out = nullptr;
    int64_t size = 0;
    EXPECT_EQ(charset_utf8_normalize("plain", 5, &out, &size), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(charset_utf8_normalize(nullptr, 5, &out, &size), 0);
    EXPECT_EQ(charset_utf8_normalize("e\xCC\x81", 0, &out, &size), 0);
    EXPECT_EQ(charset_utf8_normalize("e\xCC\x81", 3, nullptr, &size), 0);
    EXPECT_EQ(charset_utf8_normalize("\xC3\x28", 2, &out, &size), 0); // malformed: nothing to normalise
    // Still null after all the refused calls: a return of 0 leaves nothing to free.
    EXPECT_EQ(out, nullptr);

    ASSERT_EQ(charset_utf8_normalize("e\xCC\x81!", 4, &out, &size), 1);
    EXPECT_STREQ(out, "\xC3\xA9!");
    // Unlike the converters' lengths, this size includes the terminator.
    EXPECT_EQ(size, 4); // two bytes, "!", and the terminator
    sysmem_freeptr(out);

    // Already composed text still comes back as a copy.
    ASSERT_EQ(charset_utf8_normalize("\xC3\xA9", 2, &out, &size), 1);
    EXPECT_STREQ(out, "\xC3\xA9");
    EXPECT_EQ(size, 3);
    sysmem_freeptr(out);
}

TEST(Utf, CountsAgreeWithConversion) {
    const char *texts[] = {"", "abc", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB9", "a\xC3", "\xED\xA0\x80z"};
    for (const char *t : texts) {
        auto *s = reinterpret_cast<const unsigned char *>(t);
        size_t n = strlen(t);
        std::u16string w(tessel::kernel::utf8ToUtf16Length(s, n), u'\0');
        // No capacity is passed, so the count made beforehand must match exactly what is written.
        EXPECT_EQ(tessel::kernel::utf8ToUtf16(s, n, w.data()), w.size());
        // The way back may be longer than the input: "a\xC3" is 2 bytes, becomes 2 units, and
        // returns as 1 + 3 = 4 bytes. Each count is therefore compared with its own conversion,
        // not with n.
        std::string back(tessel::kernel::utf16ToUtf8Length(w.data(), w.size()), '\0');
        EXPECT_EQ(tessel::kernel::utf16ToUtf8(w.data(), w.size(), back.data()), back.size());
    }
}
