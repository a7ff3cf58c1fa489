/*
 * Checks conversion between character sets, both by function and through the converter object,
 * then the UTF-8 helpers, the detection of a set from raw bytes, and the MacRoman and UTF-16
 * shortcuts. Most tests run a table of cases whose texts are spelled as byte escapes, so the
 * results don't depend on how the source itself is encoded. The functions differ in whether a
 * returned length counts the terminator, and the expected numbers pin that down for each. Buffers
 * they return belong to the caller, who frees them with sysmem_freeptr.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/console_capture.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/charset.h"

using tessel::test::ConsoleCapture;

namespace {

const char *kBadConverter = "charset: could not create new converter (bad or no character set supplied)";

// Converts and returns the result as bytes (terminator included), or
// "<err N>" on failure.
std::string convert(const char *from, const std::string &in, const char *to, int32_t *outlen = nullptr) {
    char *out = nullptr;
    int32_t n = -1;
    t_max_err err = charset_convert(gensym(from), in.data(), int32_t(in.size()), gensym(to), &out, &n);
    // Stored before the error check, so a caller also sees the count after a failure.
    if (outlen) *outlen = n;
    if (err) return "<err " + std::to_string(err) + ">";
    // Copying by count keeps zero bytes inside the result and the terminator, which n includes.
    // The next line requires the block to be exactly that long.
    std::string bytes(out, size_t(n));
    EXPECT_EQ(sysmem_ptrsize(out), uint64_t(n));
    sysmem_freeptr(out);
    return bytes;
}

// Adds one zero byte. Appending the literal "\0" would add nothing, since it reads as an empty C
// string.
std::string z(const std::string &s) { return s + std::string(1, '\0'); }

} // namespace

TEST(Charset, MacRomanAUmlautBecomesTwoUtf8BytesAndANul) {
    int32_t n = 0;
    EXPECT_EQ(convert("macroman", "\x8A", "utf-8", &n), z("\xC3\xA4"));
    EXPECT_EQ(n, 3);
}

TEST(Charset, ConversionTable) {
    // Inputs with zero bytes are built with an explicit length. What can't be converted becomes
    // "?" in a byte set, one per character even for four UTF-8 bytes, and U+FFFD, EF BF BD, in
    // UTF-8. A bad lead byte does not swallow its follower: C3 28 gives U+FFFD and "(". The
    // character F0 9F 8E B9, U+1F3B9, needs the surrogates D83C and DFB9. Plain "utf-16" without a
    // mark is read high byte first.
    struct Case {
        const char *from;
        std::string in;
        const char *to;
        std::string out;
    } cases[] = {
        {"utf-8", "\xC3\xA4", "macroman", z("\x8A")},
        {"macroman", "\xF0", "utf-8", z("\xEF\xA3\xBF")}, // the private-use apple
        {"macroman", "\xC6\xDB", "utf-8", z("\xE2\x88\x86\xE2\x82\xAC")},
        {"utf-8", "\xF0\x9F\x8E\xB9\xE2\x82\xAC", "macroman", z("?\xDB")},
        {"ms-ansi", "\x80", "utf-8", z("\xE2\x82\xAC")},
        {"ms-ansi", "\x81", "utf-8", z("\xC2\x81")}, // unassigned: the C1 control of that value
        {"utf-8", "\xE2\x82\xAC", "ms-ansi", z("\x80")},
        {"iso-8859-1", "\xE9", "utf-8", z("\xC3\xA9")},
        {"utf-8", "\xE2\x82\xAC", "iso-8859-1", z("?")},
        {"utf-8", "a\xC3\xA9", "us-ascii", z("a?")},
        {"us-ascii", "\xE9", "utf-8", z("\xEF\xBF\xBD")},
        {"utf-16le", std::string("A\0\xE4\0", 4), "utf-8", z("A\xC3\xA4")},
        {"utf-16", std::string("\0A", 2), "utf-8", z("A")},
        {"utf-16be", std::string("\0A\0", 3), "utf-8", z("A\xEF\xBF\xBD")}, // half a unit at the end
        {"utf-16le", std::string("\0\xD8", 2), "utf-8", z("\xEF\xBF\xBD")}, // lone surrogate
        {"utf-8", "A\xE2\x82\xAC", "utf-16le", z(std::string("A\0\xAC\x20", 4))},
        {"utf-8", "A", "utf-16le", std::string("A\0", 2)}, // already ends with a zero byte
        {"utf-8", "\xF0\x9F\x8E\xB9", "utf-16be", z("\xD8\x3C\xDF\xB9")},
        {"shift_jis", "\x82\xA0", "utf-8", z("\xE3\x81\x82")},
        {"utf-8", "\xE3\x81\x82", "shift_jis", z("\x82\xA0")},
        {"shift_jis", "a\x82", "utf-8", z("a\xEF\xBF\xBD")}, // truncated double-byte character
        {"utf-8", "\xF0\x9F\x8E\xB9!", "shift_jis", z("?!")},
        {"utf-8", "\xC3\x28", "utf-8", z("\xEF\xBF\xBD(")},
        {"utf-8", std::string("a\0b", 3), "macroman", z(std::string("a\0b", 3))},
    };
    for (const Case &c : cases) EXPECT_EQ(convert(c.from, c.in, c.to), c.out) << c.from << " -> " << c.to;
}

TEST(Charset, EveryMacRomanByteComesBackFromUtf8) {
    std::string all;
    // Zero is left out, so the one zero in the UTF-8 result is the terminator.
    for (int b = 1; b < 256; ++b) all += char(b);
    std::string utf8 = convert("macroman", all, "utf-8");
    ASSERT_EQ(utf8.back(), '\0');
    // The terminator has to go before the way back, or it would be converted as one more
    // character.
    utf8.pop_back();
    EXPECT_EQ(convert("utf-8", utf8, "macroman"), z(all));
}

TEST(Charset, BinaryOrUnknownSetsFailWithTheConverterError) {
    // The last pair shows that set names are matched by case: "UTF-8" is unknown, although
    // converting from "utf-8" to "utf-8" works.
    const char *pairs[][2] = {{"binary", "utf-8"}, {"utf-8", "binary"}, {"klingon", "utf-8"}, {"utf-8", "UTF-8"}};
    for (auto &p : pairs) {
        ConsoleCapture console;
        EXPECT_EQ(convert(p[0], "abc", p[1]), "<err -1>");
        EXPECT_TRUE(console.contains(kBadConverter)) << p[0] << " -> " << p[1];
    }
}

// In each call one argument is missing and the rest are good. A length of 0 counts as missing too.
// The output pointer stays untouched and, unlike an unknown set, nothing is posted.
TEST(Charset, MissingArgumentsFailQuietly) {
    ConsoleCapture console;
    char *out = nullptr;
    int32_t n = 0;
    t_symbol *u = gensym("utf-8");
    EXPECT_EQ(charset_convert(nullptr, "a", 1, u, &out, &n), -1);
    EXPECT_EQ(charset_convert(u, nullptr, 1, u, &out, &n), -1);
    EXPECT_EQ(charset_convert(u, "a", 1, nullptr, &out, &n), -1);
    EXPECT_EQ(charset_convert(u, "a", 1, u, nullptr, &n), -1);
    EXPECT_EQ(charset_convert(u, "a", 1, u, &out, nullptr), -1);
    EXPECT_EQ(charset_convert(u, "a", 0, u, &out, &n), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(console.entries().empty());
}

TEST(Charset, ConverterObjectAnswersConvertBySelector) {
    void *conv = object_new(gensym("nobox"), gensym("charset_converter"), gensym("macroman"), gensym("utf-8"));
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(object_classname(conv), gensym("charset_converter"));
    char *out = nullptr;
    int32_t n = 0;
    auto err = reinterpret_cast<t_max_err>(
        object_method(conv, gensym("convert"), "\x8A\x9A", reinterpret_cast<void *>(intptr_t(2)), &out, &n));
    EXPECT_EQ(err, 0);
    ASSERT_NE(out, nullptr);
    // The method returns the bare four bytes, so the result must be read by its count and not as a
    // C string; charset_convert counts a zero after the text.
    EXPECT_EQ(std::string(out, size_t(n)), "\xC3\xA4\xC3\xB6"); // no terminator from the method itself
    sysmem_freeptr(out);
    object_free(conv);

    ConsoleCapture console;
    // A converter that can't be made is reported at creation, with nullptr and the same message as
    // the function gives.
    EXPECT_EQ(object_new(gensym("nobox"), gensym("charset_converter"), gensym("binary"), gensym("utf-8")), nullptr);
    EXPECT_TRUE(console.contains(kBadConverter));
}

TEST(CharsetUtf8, ValidityTable) {
    struct Case {
        std::string bytes;
        // -2 is this table's own mark and never reaches the function; -1 does, and makes it read
        // up to the zero byte.
        int64_t len; // -2: the string's own size
        int32_t valid;
        int32_t ascii;
    } cases[] = {
        {"\xC3\x28", -2, 0, 0},
        {"\xE2\x82\xAC", -2, 1, 0},
        {"abc", -1, 1, 1},
        {std::string("ab\0c", 4), 4, 0, 1},
        {std::string("abc\0", 4), 4, 1, 1},
        {"", 0, 1, 1},
        {"\xF0\x9F\x8E\xB9", -2, 1, 0},
        {"\xF4\x8F\xBF\xBF", -2, 1, 0}, // U+10FFFF, the last code point
        {"\xED\x9F\xBF", -2, 1, 0},     // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", -2, 1, 0},     // U+E000, just above them
        {"\xC0\x80", -2, 0, 0},         // overlong NUL
        {"\xC1\xBF", -2, 0, 0},
        {"\xE0\x80\xAF", -2, 0, 0},     // overlong three-byte form
        {"\xE0\x9F\xBF", -2, 0, 0},
        {"\xF0\x80\x80\xAF", -2, 0, 0}, // overlong four-byte form
        {"\xF0\x8F\xBF\xBF", -2, 0, 0},
        {"\xED\xA0\x80", -2, 0, 0},     // high surrogate
        {"\xED\xBF\xBF", -2, 0, 0},     // low surrogate
        {"\xF4\x90\x80\x80", -2, 0, 0}, // past U+10FFFF
        {"\xF5\x80\x80\x80", -2, 0, 0},
        {"\x80", -2, 0, 0},
        {"\xE2\x82", -2, 0, 0}, // truncated by the length
        {"\xE2\x82", -1, 0, 0}, // truncated by the NUL
        {"a\xE2\x82\xAC", 3, 0, 0},
    };
    for (const Case &c : cases) {
        // Starts at a value no case expects, so an answer that was never stored fails the
        // comparison.
        int32_t ascii = -1;
        int64_t len = c.len == -2 ? int64_t(c.bytes.size()) : c.len;
        // Validity and ASCII are separate answers. A zero byte inside the length, as in "ab\0c",
        // makes the text invalid though still ASCII, while a single zero at the end is accepted.
        EXPECT_EQ(charset_isvalidutf8(c.bytes.c_str(), len, &ascii), c.valid) << testing::PrintToString(c.bytes);
        EXPECT_EQ(ascii, c.ascii) << testing::PrintToString(c.bytes);
    }
    EXPECT_EQ(charset_isvalidutf8(nullptr, 3, nullptr), 0);
}

TEST(CharsetUtf8, CountsCharactersByTheirLeadBytes) {
    int64_t bytes = -1;
    // Characters of one, two, three and four bytes: 4 characters in 10 bytes.
    EXPECT_EQ(charset_utf8_count("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB9", &bytes), 4);
    EXPECT_EQ(bytes, 10);
    EXPECT_EQ(charset_utf8_count("a\xE2\x82", &bytes), 1); // the last character would run past the NUL
    EXPECT_EQ(bytes, 1);
    // Continuation bytes without a lead byte count as one character each.
    EXPECT_EQ(charset_utf8_count("\x80\x80", &bytes), 2);
    EXPECT_EQ(bytes, 2);
    EXPECT_EQ(charset_utf8_count(nullptr, &bytes), 0);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(charset_utf8_count("", nullptr), 0);
}

TEST(CharsetUtf8, OffsetsMoveByCharacters) {
    // The literal is split because "\xA4b" would read as a single escape. The characters start at
    // bytes 0, 1, 3 and 4, and the zero is at 7.
    const char *text = "a\xC3\xA4" "b\xE2\x82\xAC";
    int64_t moved = 0;
    EXPECT_EQ(charset_utf8_offset(text, 2, &moved), text + 3);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(charset_utf8_offset(text, 99, &moved), text + 7); // stops at the NUL
    EXPECT_EQ(moved, 7);
    EXPECT_EQ(charset_utf8_offset(text + 3, -1, &moved), text + 1);
    EXPECT_EQ(moved, -2);
    // Back over the three-byte character to 4, then over "b" to 3. The distance is in bytes and
    // negative when moving back, here -4.
    EXPECT_EQ(charset_utf8_offset(text + 7, -2, &moved), text + 3);
    EXPECT_EQ(moved, -4);
    const char *cut = "a\xE2\x82";
    EXPECT_EQ(charset_utf8_offset(cut, 2, &moved), cut + 3); // never past the NUL
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(charset_utf8_offset(nullptr, 1, &moved), nullptr);
    EXPECT_EQ(moved, 0);
}

// A space becomes %20 while "+" and "/" stay as they are. Control bytes and those from 0x7F up are
// escaped, in capital hex digits.
TEST(CharsetUtf8, UrlEncodingEscapesTheReservedBytes) {
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"a b/c", "a%20b/c"},
        {"\"#%'():<>[\\]^{|}~", "%22%23%25%27%28%29%3A%3C%3E%5B%5C%5D%5E%7B%7C%7D%7E"},
        {"safe-_.!*$&+,;=?@AZaz09", "safe-_.!*$&+,;=?@AZaz09"},
        {"\t\x7F\xC3\xA9", "%09%7F%C3%A9"},
        {"", ""},
    };
    for (const Case &c : cases) {
        // The function is given no size. An escaped byte takes three characters, so a caller must
        // allow three times the text's length plus one for the zero.
        char buf[256];
        EXPECT_EQ(charset_urlencode(c.in, buf), 0);
        EXPECT_STREQ(buf, c.out);
    }
    char buf[4];
    EXPECT_EQ(charset_urlencode(nullptr, buf), -1);
    EXPECT_EQ(charset_urlencode("x", nullptr), -1);
}

TEST(CharsetDetect, DetectionTable) {
    std::string pairs50;
    // Twenty-five pairs of "A" and zero look like UTF-16, but without a byte order mark the
    // expected answer is "binary".
    for (int i = 0; i < 25; ++i) pairs50 += std::string("A\0", 2);
    struct Case {
        std::string bytes;
        const char *set;
    } cases[] = {
        {"plain text\n", "utf-8"},
        {"caf\xC3\xA9", "utf-8"},
        {std::string("\xFF\xFE" "A\0", 4), "utf-16le"},
        {std::string("\xFE\xFF\0A", 4), "utf-16be"},
        {pairs50, "binary"},
        {"ASCII text with one \xE9 in it", "macroman"},
        {std::string("\xE9\0\0x", 4), "binary"},
        {std::string("\0\xE9x\0", 4), "binary"}, // zero-first and zero-second pairs
        {"\xE9", "macroman"},
        {std::string("\xE9\0", 2), "macroman"}, // a terminator alone is no sign of binary data
        {"", "utf-8"},
    };
    // A mark decides first, as the marked cases show; text that is valid UTF-8, plain ASCII and
    // empty text included, is "utf-8", and other bytes without telling zeros fall back to
    // "macroman".
    for (const Case &c : cases)
        EXPECT_EQ(charset_detect(c.bytes.data(), int64_t(c.bytes.size())), gensym(c.set))
            << testing::PrintToString(c.bytes);
    EXPECT_EQ(charset_detect(nullptr, 4), gensym("binary"));
}

TEST(CharsetMacRoman, TextAndSymbolsBecomeUtf8) {
    int64_t n = 0;
    char *p = charset_macromantoutf8("\x8A\x8Ax", -1, &n);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "\xC3\xA4\xC3\xA4x");
    // Five bytes of text plus the terminator, which this function counts.
    EXPECT_EQ(n, 6);
    sysmem_freeptr(p);
    // The length counts input bytes, so 1 takes the first character alone; -1 above reads up to
    // the zero.
    p = charset_macromantoutf8("\x8A\x8Ax", 1, &n);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "\xC3\xA4");
    sysmem_freeptr(p);
    p = charset_macromantoutf8("", -1, &n);
    ASSERT_NE(p, nullptr);
    // Empty text still gives a block that must be freed; nullptr is the answer to a null input.
    EXPECT_STREQ(p, "");
    sysmem_freeptr(p);
    EXPECT_EQ(charset_macromantoutf8(nullptr, 3, &n), nullptr);

    t_symbol *plain = gensym("plain_name");
    // Symbols are compared by address: an ASCII name must come back as the very same symbol.
    EXPECT_EQ(charset_macromantoutf8_symbol(plain), plain);
    EXPECT_EQ(charset_macromantoutf8_symbol(gensym("b\x8Ar")), gensym("b\xC3\xA4r"));
    EXPECT_EQ(charset_macromantoutf8_symbol(nullptr), nullptr);
}

TEST(CharsetUtf16, ForwardsToTheKernelConversions) {
    int64_t n = 0;
    char16_t *w = charset_utf8tounicode("\xC3\xA4!", &n);
    ASSERT_NE(w, nullptr);
    // Counts 16-bit units without the terminator.
    EXPECT_EQ(n, 2);
    // A length of 0 converts the whole zero-ended text. The 3 bytes reported leave out the
    // terminator, unlike charset_macromantoutf8.
    char *back = charset_unicodetoutf8(w, 0, &n);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, "\xC3\xA4!");
    EXPECT_EQ(n, 3);
    sysmem_freeptr(w);
    sysmem_freeptr(back);
}
