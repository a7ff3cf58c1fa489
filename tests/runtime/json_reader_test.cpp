// The JSON reader: values and their atoms, strings and escapes, numbers,
// repeated keys, every message of a failed parse, texts cut short, and the
// object end scan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "object/dictionary_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"

namespace {

// The tests hand JSON texts to the reader, usually through parseInto, which runs a fresh reader
// and leaves the error code, the resulting atom and the error message in a Parsed. They then look
// into the result through dict() and array(), with arrayItem, rawValue and stringText picking out
// single atoms. A Parsed owns the object its atom holds and frees it on leaving scope, so whatever
// is borrowed from it is good only while it lives. Copying is deleted because two owners would
// free the same object. Some tests drive the reader directly, where the length, a null argument or
// reuse matters.
struct Parsed {
    t_max_err err = 0;
    t_atom value{};
    std::string message;
    Parsed() = default;
    Parsed(const Parsed &) = delete;
    ~Parsed() {
        if (value.a_type == ATOMTYPE_OBJ && value.a_w.w_obj) object_free(value.a_w.w_obj);
    }
    // The cast is unchecked, so use it only once err is known to be good and the outermost value
    // is in braces. array() asks the same for a text in brackets.
    t_dictionary *dict() const { return reinterpret_cast<t_dictionary *>(value.a_w.w_obj); }
    t_atomarray *array() const { return reinterpret_cast<t_atomarray *>(value.a_w.w_obj); }
};

// Returns nothing because ASSERT_NE leaves the function with a plain return, which compiles only
// in a void function. Use a Parsed for one parse: a second would overwrite value without freeing
// the first object.
void parseInto(Parsed &p, const std::string &text) {
    t_jsonreader *r = jsonreader_new();
    ASSERT_NE(r, nullptr);
    // Set before the call, so a failed parse that leaves the atom untouched still reads as
    // ATOMTYPE_NOTHING and the destructor finds nothing to free.
    p.value.a_type = ATOMTYPE_NOTHING;
    p.err = jsonreader_parse(r, text.data(), t_atom_long(text.size()), &p.value);
    char buf[JSONREADER_ERRORSTRING_SIZE];
    // The message comes from the state of this reader's last parse, so it is taken before the
    // reader is freed. The text goes in again because the message quotes a piece of it.
    jsonreader_errorstring(r, text.c_str(), buf);
    p.message = buf;
    object_free(r);
}

// Gives null for anything but a string object, so EXPECT_STREQ against a literal fails instead of
// reading some other object as a string. The pointer belongs to the string object.
const char *stringText(const t_atom &a) {
    if (a.a_type != ATOMTYPE_OBJ || !tessel::object::isStringObject(a.a_w.w_obj)) return nullptr;
    return string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj));
}

// An object inside the returned atom still belongs to the array, so callers must not free it.
t_atom arrayItem(t_atomarray *x, t_atom_long i) {
    t_atom a{};
    atomarray_getindex(x, i, &a);
    return a;
}

// The value under a key without converting it.
t_atom rawValue(t_dictionary *d, const char *key) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(dictionary_getatoms_ext(d, gensym(key), 0, &ac, &av), KERNEL_ERR_NONE) << key;
    t_atom a{};
    // A key that is missing or has no atoms gives the zeroed atom instead of a read through null.
    if (ac >= 1 && av) a = av[0];
    return a;
}

} // namespace

TEST(JsonReader, ObjectWithNumbersArrayAndEmptyObjectKeepsKeyOrder) {
    Parsed p;
    parseInto(p, R"({"a": 1, "b": [1, 2.5, "x"], "c": {}})");
    ASSERT_EQ(p.err, KERNEL_ERR_NONE) << p.message;
    EXPECT_EQ(p.message, "error: none");
    ASSERT_TRUE(tessel::object::isDictionary(p.value.a_w.w_obj));
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    ASSERT_EQ(dictionary_getkeys_ordered(p.dict(), &n, &keys), KERNEL_ERR_NONE);
    ASSERT_EQ(n, 3);
    // gensym gives one symbol for one name, so comparing pointers compares names.
    EXPECT_EQ(keys[0], gensym("a"));
    EXPECT_EQ(keys[1], gensym("b"));
    EXPECT_EQ(keys[2], gensym("c"));
    dictionary_freekeys(p.dict(), n, keys);
    t_atom a = rawValue(p.dict(), "a");
    EXPECT_EQ(a.a_type, ATOMTYPE_LONG);
    EXPECT_EQ(a.a_w.w_long, 1);
    t_object *b = nullptr;
    ASSERT_EQ(dictionary_getatomarray(p.dict(), gensym("b"), &b), KERNEL_ERR_NONE);
    auto *array = reinterpret_cast<t_atomarray *>(b);
    // With this flag the array frees the objects in it, here the string "x", when it is freed
    // itself. The mask lets other flags be set too.
    EXPECT_EQ(atomarray_getflags(array) & ATOMARRAY_FLAG_FREECHILDREN, ATOMARRAY_FLAG_FREECHILDREN);
    ASSERT_EQ(atomarray_getsize(array), 3);
    EXPECT_EQ(arrayItem(array, 0).a_w.w_long, 1);
    // 2.5 is a float beside the long 1: types are chosen item by item, not once for the whole
    // array.
    EXPECT_EQ(arrayItem(array, 1).a_type, ATOMTYPE_FLOAT);
    EXPECT_DOUBLE_EQ(arrayItem(array, 1).a_w.w_float, 2.5);
    EXPECT_STREQ(stringText(arrayItem(array, 2)), "x");
    t_object *c = nullptr;
    ASSERT_EQ(dictionary_getdictionary(p.dict(), gensym("c"), &c), KERNEL_ERR_NONE);
    EXPECT_EQ(dictionary_getentrycount(reinterpret_cast<t_dictionary *>(c)), 0);
}

// The outermost value may be an array as well as an object. Each block has a Parsed of its own, so
// one result is freed before the next text is read.
TEST(JsonReader, ArraysOfArraysAndObjects) {
    {
        Parsed p;
        parseInto(p, "[]");
        ASSERT_EQ(p.err, KERNEL_ERR_NONE);
        ASSERT_TRUE(tessel::object::isAtomArray(p.value.a_w.w_obj));
        EXPECT_EQ(atomarray_getsize(p.array()), 0);
    }
    {
        Parsed p;
        // Two arrays of one atom each must come back; the inner brackets are not flattened into a
        // list of two longs.
        parseInto(p, "[[1],[2]]");
        ASSERT_EQ(p.err, KERNEL_ERR_NONE);
        ASSERT_EQ(atomarray_getsize(p.array()), 2);
        EXPECT_TRUE(tessel::object::isAtomArray(arrayItem(p.array(), 0).a_w.w_obj));
        EXPECT_TRUE(tessel::object::isAtomArray(arrayItem(p.array(), 1).a_w.w_obj));
    }
    {
        Parsed p;
        parseInto(p, R"([{"a":1},{"b":2}])");
        ASSERT_EQ(p.err, KERNEL_ERR_NONE);
        ASSERT_EQ(atomarray_getsize(p.array()), 2);
        EXPECT_TRUE(tessel::object::isDictionary(arrayItem(p.array(), 0).a_w.w_obj));
        EXPECT_TRUE(tessel::object::isDictionary(arrayItem(p.array(), 1).a_w.w_obj));
    }
}

// A later value replaces the earlier one even when the type changes: the dictionary under "b"
// gives way to the long 3. Four written pairs leave two entries.
TEST(JsonReader, RepeatedKeyKeepsOneEntryWithTheLastValue) {
    Parsed p;
    parseInto(p, R"({"a": 1, "b": {"x": 1}, "a": 2, "b": 3})");
    ASSERT_EQ(p.err, KERNEL_ERR_NONE);
    EXPECT_EQ(dictionary_getentrycount(p.dict()), 2);
    EXPECT_EQ(rawValue(p.dict(), "a").a_w.w_long, 2);
    EXPECT_EQ(rawValue(p.dict(), "b").a_w.w_long, 3);
}

// A dot or an exponent makes a float, so 1e2 is 100.0 and not the long 100, while -0 has neither
// and is the long 0. true and false become the longs 1 and 0. A digit after the dot is not
// required: 1. reads as 1.0, which strict JSON would refuse.
TEST(JsonReader, LiteralsAndNumbers) {
    struct Case {
        const char *text;
        int type;
        t_atom_long l;
        double f;
    } cases[] = {
        {"[true]", ATOMTYPE_LONG, 1, 0},
        {"[false]", ATOMTYPE_LONG, 0, 0},
        {"[null]", ATOMTYPE_NOTHING, 0, 0},
        {"[-0]", ATOMTYPE_LONG, 0, 0},
        {"[1.]", ATOMTYPE_FLOAT, 0, 1.0},
        {"[1e2]", ATOMTYPE_FLOAT, 0, 100.0},
        {"[-2.5E-1]", ATOMTYPE_FLOAT, 0, -0.25},
        {"[9223372036854775807]", ATOMTYPE_LONG, INT64_MAX, 0},
        {"[-9223372036854775808]", ATOMTYPE_LONG, INT64_MIN, 0},
        {"[0.1]", ATOMTYPE_FLOAT, 0, 0.1},
        {"[12]", ATOMTYPE_LONG, 12, 0},
        {"[0e1]", ATOMTYPE_FLOAT, 0, 0.0},
        {"[0E+1]", ATOMTYPE_FLOAT, 0, 0.0},
        {"[-0e-2]", ATOMTYPE_FLOAT, 0, -0.0},
        {"[0e1 ]", ATOMTYPE_FLOAT, 0, 0.0},
    };
    for (const Case &c : cases) {
        Parsed p;
        parseInto(p, c.text);
        ASSERT_EQ(p.err, KERNEL_ERR_NONE) << c.text << ": " << p.message;
        t_atom a = arrayItem(p.array(), 0);
        EXPECT_EQ(a.a_type, c.type) << c.text;
        // Each case fills in the field for its own type, so the other one is not compared. For
        // null the type alone counts.
        if (c.type == ATOMTYPE_LONG) {
            EXPECT_EQ(a.a_w.w_long, c.l) << c.text;
        } else if (c.type == ATOMTYPE_FLOAT) {
            // Compares by value, under which 0.0 and -0.0 are equal. The sign of zero is checked
            // with memcmp in the tests further down.
            EXPECT_EQ(a.a_w.w_float, c.f) << c.text;
        }
    }
}

// Plain numbers right before a blank, a comma or a closing bracket are read
// straight from the text; a skipped control byte after them sends the same
// number through the automaton's states. Both must give the same atom, in
// arrays and as dictionary values, and the same errors.
TEST(JsonReader, NumbersReadTheSameWhicheverWayTheyAreTaken) {
    // Runs of eight digits stand before and after the dot, and one of nine before it, beside both
    // ends of the signed 64-bit range and zeros with and without a sign.
    const char *numbers[] = {"0", "-0", "7", "-12", "10.5", "-0.25", "0.1", "123456.789", "1.", "1e3", "0e1",
                             "9223372036854775807", "-9223372036854775808", "3.141592653589793", "12345678",
                             "-87654321", "123456789", "12345678.87654321", "99999999.99999999", "0.00000001",
                             "7.0000001", "-0.0", "10000000"};
    for (const char *number : numbers) {
        // The layouts put a bracket, a comma, a blank or a brace right behind the number.
        for (const char *layout : {"[%s]", "[%s, 1]", "[ %s ]", "{\"k\":%s}", "{\"k\" : %s , \"z\":0}"}) {
            auto textWith = [&](const char *after) {
                std::string n = std::string(number) + after;
                char text[128];
                // The layout serves as the printf format and must hold exactly one %s. The longest
                // number and layout stay far below 128 bytes; a longer one would be cut and lose
                // its closing bracket.
                std::snprintf(text, sizeof text, layout, n.c_str());
                return std::string(text);
            };
            Parsed direct, automaton;
            parseInto(direct, textWith(""));
            // For 7 in the first layout the texts are [7] and the same with the byte 0x01 between
            // the 7 and the bracket.
            parseInto(automaton, textWith("\x01"));
            ASSERT_EQ(direct.err, KERNEL_ERR_NONE) << textWith("");
            ASSERT_EQ(automaton.err, KERNEL_ERR_NONE) << textWith("\x01");
            t_atom a, b;
            // The layout's first character tells whether the result is an array or a dictionary,
            // and so which cast is right.
            if (layout[0] == '[') {
                a = arrayItem(direct.array(), 0);
                b = arrayItem(automaton.array(), 0);
            } else {
                a = rawValue(direct.dict(), "k");
                b = rawValue(automaton.dict(), "k");
            }
            EXPECT_EQ(a.a_type, b.a_type) << textWith("");
            // Comparing bytes tells -0.0 from 0.0 and asks floats to agree to the last bit. The
            // types are compared separately, since equal bytes under different types would not be
            // equal atoms.
            EXPECT_EQ(std::memcmp(&a.a_w, &b.a_w, sizeof a.a_w), 0) << textWith("");
        }
    }
    // Bad text must fail too: a leading zero, a lone minus, the wrong closing bracket, and
    // integers one past either end of the 64-bit range.
    for (const char *text : {"[01]", "[-]", "[1.5}", "{\"a\":2]", "[9223372036854775808 ]", "{\"a\":-9223372036854775809}"}) {
        Parsed p;
        parseInto(p, text);
        EXPECT_EQ(p.err, KERNEL_ERR_GENERIC) << text;
    }
}

// Strings and blanks are taken in runs, sixteen bytes at a time where the
// text allows: a byte that ends a run must be found at every place in and
// across those steps, and at the end of the text.
TEST(JsonReader, RunsOfStringBytesAndBlanksEndAtTheirFirstOtherByte) {
    // written is the spelling in the JSON text, read the bytes it must give. The third case is a
    // two-byte UTF-8 character whose second byte, 0xA0, would count as a blank outside a string;
    // the fourth is a control byte that gets dropped; the last leaves a plain run.
    struct Special {
        const char *written;
        const char *read;
    } specials[] = {{"\\n", "\n"}, {"\\\"", "\""}, {"\xC2\xA0", "\xC2\xA0"}, {"\x01", ""}, {"", ""}};
    // Going from 0 to 34 moves the special byte through more than two steps of sixteen, so it
    // lands on each offset within a step and on both sides of a border.
    for (int before = 0; before <= 34; ++before)
        for (const Special &sp : specials)
            for (int after : {0, 1, 15, 16, 17}) {
                // The blanks change length along with before: 0 to 18 tabs, plus three more bytes
                // where before % 3 is 1. For before = 19 there are no tabs, as 19 % 19 is 0, but
                // the three extra bytes are there.
                std::string blanks(size_t(before % 19), '\t');
                if (before % 3 == 1) blanks += "\r\n ";
                // The same blanks go after the opening brace, the key, the colon and the value, so
                // each of these places meets the different run lengths.
                std::string text = "{" + blanks + "\"k\"" + blanks + ":" + blanks + "\"" + std::string(size_t(before), 'a') +
                                   sp.written + std::string(size_t(after), 'b') + "\"" + blanks + "}";
                std::string expected = std::string(size_t(before), 'a') + sp.read + std::string(size_t(after), 'b');
                Parsed p;
                parseInto(p, text);
                ASSERT_EQ(p.err, KERNEL_ERR_NONE) << text << ": " << p.message;
                const char *got = nullptr;
                ASSERT_EQ(dictionary_getstring(p.dict(), gensym("k"), &got), KERNEL_ERR_NONE) << text;
                EXPECT_EQ(std::string(got), expected) << text;
            }
}

TEST(JsonReader, FloatsReadBackExactlyAsTheFullConversion) {
    // Hand-picked edges: signed zeros, 2^53 and 2^53 + 1, which no double holds exactly, 1e22, the
    // largest power of ten a double holds exactly, the largest finite and the smallest subnormal
    // value, and exponents that overflow to infinity or vanish to zero.
    std::vector<std::string> tokens = {"0.0",    "-0.0",  "0.1",   "53.0",  "22.5",  "1e22",  "1e23", "9007199254740993.0",
                                       "9007199254740992.0", "4.35", "1.7976931348623157e308", "5e-324", "1e-22",
                                       "1e-23", "123456789012345.678", "0.000001", "1E+5", "2.5e-3", "-7.25E2",
                                       "0.30000000000000004", "1e400", "-1e400", "1e-400", "-1e-400", "0.001e400", "123e-400", "0.0e-400"};
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 4000; ++i) {
        std::string digits = std::to_string(rng() % 100000000000000000ull);
        // The dot goes after the first digit at the earliest. to_string writes no leading zeros,
        // so no token begins like 01, which the reader refuses. 12345 with point 2 gives 12.345;
        // with point 5 the dot falls at the end and a 0 is added, giving 12345.0.
        size_t point = 1 + rng() % digits.size();
        std::string t = (rng() % 2 ? "-" : "") + digits.substr(0, point) + "." +
                        (point < digits.size() ? digits.substr(point) : "0");
        // About a third get an exponent from -30 to 29. The cast to int comes before the
        // subtraction, which would wrap around in unsigned arithmetic for remainders below 30.
        if (rng() % 3 == 0) t += "e" + std::to_string(int(rng() % 60) - 30);
        tokens.push_back(t);
    }
    // One array holds the tokens, so item i of the result belongs to token i.
    std::string text = "[";
    for (size_t i = 0; i < tokens.size(); ++i) text += (i ? "," : "") + tokens[i];
    text += "]";
    Parsed p;
    parseInto(p, text);
    ASSERT_EQ(p.err, KERNEL_ERR_NONE) << p.message;
    ASSERT_EQ(atomarray_getsize(p.array()), t_atom_long(tokens.size()));
    for (size_t i = 0; i < tokens.size(); ++i) {
        t_atom a = arrayItem(p.array(), t_atom_long(i));
        // Each token has a dot or an exponent, so none may come back as a long, not even 53.0.
        ASSERT_EQ(a.a_type, ATOMTYPE_FLOAT) << tokens[i];
        // strtod is the yardstick for rounding, for infinities and for the sign of zero. memcmp is
        // needed for the last, as -0.0 == 0.0 holds.
        double expected = std::strtod(tokens[i].c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&a.a_w.w_float, &expected, sizeof expected), 0)
            << tokens[i] << " read as " << a.a_w.w_float;
    }
}

// An integer too large does not fall back to a float. The first two texts are one above INT64_MAX
// and one below INT64_MIN; the limits themselves are accepted in LiteralsAndNumbers.
TEST(JsonReader, IntegerOutsideSixtyFourBitsIsAnError) {
    for (const char *text : {"[9223372036854775808]", "[-9223372036854775809]", "[123456789012345678901234567890]"}) {
        Parsed p;
        parseInto(p, text);
        EXPECT_EQ(p.err, KERNEL_ERR_GENERIC) << text;
        EXPECT_EQ(p.value.a_type, ATOMTYPE_NOTHING);
        // rfind from position 0 can match only at the start, so this tests a prefix and leaves the
        // line, char and context behind it open.
        EXPECT_EQ(p.message.rfind("parsing number: ", 0), 0u) << p.message;
    }
}

TEST(JsonReader, EscapesBecomeUtf8) {
    // For the pair, D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes in
    // UTF-8. A surrogate without its partner becomes U+FFFD, bytes EF BF BD, and the text around
    // it is kept. Some literals are split before a letter such as b because a C++ hex escape takes
    // in each hex digit that follows.
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {R"(["\u00e9"])", "\xC3\xA9"},
        {R"(["x\u00e9y"])", "x\xC3\xA9y"},
        {R"(["\u20AC"])", "\xE2\x82\xAC"},
        {R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80"},  // a surrogate pair is one code point
        {R"(["a\ud83dz"])", "a\xEF\xBF\xBDz"},         // a lone high surrogate
        {R"(["\ude00"])", "\xEF\xBF\xBD"},            // a lone low surrogate
        {R"(["\ud83d\u0041"])", "\xEF\xBF\xBD" "A"},  // a high surrogate before another unit
        {R"(["\b\f\n\r\t\"\\\/"])", "\b\f\n\r\t\"\\/"},
        {"[\"caf\xC3\xA9\"]", "caf\xC3\xA9"},
        {"[\"a\x01" "b\"]", "ab"},  // an ignored byte
        {"[\"a\xC2\xA0" "b\"]", "a\xC2\xA0" "b"},  // 0xA0 continuing a UTF-8 sequence
    };
    for (const Case &c : cases) {
        Parsed p;
        parseInto(p, c.text);
        ASSERT_EQ(p.err, KERNEL_ERR_NONE) << c.text << ": " << p.message;
        EXPECT_STREQ(stringText(arrayItem(p.array(), 0)), c.expected) << c.text;
    }
}

// String text is read through a zero-terminated pointer, so a U+0000 let through would make this
// value look like "x" with the y lost. The parse fails instead.
TEST(JsonReader, EscapedZeroIsAnErrorNotTheEndOfTheText) {
    Parsed p;
    parseInto(p, R"({"a": "x\u0000y"})");
    EXPECT_EQ(p.err, KERNEL_ERR_GENERIC);
    EXPECT_EQ(p.message.rfind("parsing unicode escape: ", 0), 0u) << p.message;
}

// Plain strings are taken straight from the text, strings with escapes
// through the reader's token; both give the same keys and values.
TEST(JsonReader, PlainAndEscapedStringsGiveTheSameKeysAndValues) {
    struct Case {
        const char *plain, *escaped;
    };
    const Case cases[] = {
        {R"({"key" : "value"})", R"({"k\u0065y" : "valu\u0065"})"},
        {R"({"a long key of more than eight bytes" : "x"})", R"({"a long key of more than eight byte\u0073" : "\u0078"})"},
        {R"({"k" : "", "k2" : "a\/b"})", R"({"\u006b" : "", "k\u0032" : "a/b"})"},
        {R"({"---key" : "---value"})", R"({"---k\u0065y" : "---valu\u0065"})"},
    };
    for (const Case &c : cases) {
        Parsed a, b;
        parseInto(a, c.plain);
        parseInto(b, c.escaped);
        ASSERT_EQ(a.err, KERNEL_ERR_NONE) << c.plain << a.message;
        ASSERT_EQ(b.err, KERNEL_ERR_NONE) << c.escaped << b.message;
        t_atom_long na = 0, nb = 0;
        t_symbol **ka = nullptr, **kb = nullptr;
        dictionary_getkeys_ordered(a.dict(), &na, &ka);
        dictionary_getkeys_ordered(b.dict(), &nb, &kb);
        ASSERT_EQ(na, nb) << c.plain;
        for (t_atom_long i = 0; i < na; ++i) {
            // Asks for the same symbol, not just for the same spelling.
            EXPECT_EQ(ka[i], kb[i]) << c.plain;
            EXPECT_STREQ(stringText(rawValue(a.dict(), ka[i]->s_name)), stringText(rawValue(b.dict(), kb[i]->s_name)))
                << c.plain;
        }
        // Each key list goes back with its own dictionary and count, before the Parsed frees that
        // dictionary.
        dictionary_freekeys(a.dict(), na, ka);
        dictionary_freekeys(b.dict(), nb, kb);
    }
}

// The text is read only within its length: a key or a string at the very
// end of a block the size of the text.
TEST(JsonReader, StringsAtTheEndOfTheTextReadNothingBeyondIt) {
    for (const char *text : {"{\"a\":\"b\"}", "[\"x\"]", "{\"key\":1}", "{\"a\""}) {
        size_t n = std::strlen(text);
        // The vector holds just n bytes with no terminator, so a memory checker can catch a read
        // past the end. parseInto would hide it, since a std::string keeps a zero byte behind its
        // text.
        std::vector<char> exact(text, text + n);
        t_jsonreader *r = jsonreader_new();
        t_atom a{};
        t_max_err err = jsonreader_parse(r, exact.data(), t_atom_long(n), &a);
        // Only the last text ends in a quote. It stops after a key with the object still open and
        // must fail; the other three are complete.
        EXPECT_EQ(err, text[n - 1] == '"' ? KERNEL_ERR_GENERIC : KERNEL_ERR_NONE) << text;
        if (a.a_type == ATOMTYPE_OBJ) object_free(a.a_w.w_obj);
        object_free(r);
    }
}

// A dollar sign with one digit becomes a DOLLAR atom holding the number, and $1a and $10 become
// DOLLSYM atoms. $12 stays a string although $10 does not, so one cannot be inferred from the
// other. $x and a lone $ stay strings as well.
TEST(JsonReader, SpecialStringsBecomeTheirAtoms) {
    Parsed p;
    parseInto(p, R"([";", ",", "$1", "$x", "$12", "$1a", "$10", "\u003b", "$"])");
    ASSERT_EQ(p.err, KERNEL_ERR_NONE);
    EXPECT_EQ(arrayItem(p.array(), 0).a_type, ATOMTYPE_SEMI);
    EXPECT_EQ(arrayItem(p.array(), 1).a_type, ATOMTYPE_COMMA);
    t_atom d = arrayItem(p.array(), 2);
    EXPECT_EQ(d.a_type, ATOMTYPE_DOLLAR);
    EXPECT_EQ(d.a_w.w_long, 1);
    EXPECT_STREQ(stringText(arrayItem(p.array(), 3)), "$x");
    EXPECT_STREQ(stringText(arrayItem(p.array(), 4)), "$12");
    t_atom named = arrayItem(p.array(), 5);
    // The symbol is stored without its dollar sign: $1a is kept as 1a.
    EXPECT_EQ(named.a_type, ATOMTYPE_DOLLSYM);
    EXPECT_EQ(named.a_w.w_sym, gensym("1a"));
    t_atom ten = arrayItem(p.array(), 6);
    EXPECT_EQ(ten.a_type, ATOMTYPE_DOLLSYM);
    EXPECT_EQ(ten.a_w.w_sym, gensym("10"));
    EXPECT_STREQ(stringText(arrayItem(p.array(), 7)), ";"); // any \u escape keeps a string
    EXPECT_STREQ(stringText(arrayItem(p.array(), 8)), "$");
    // A control byte inside a string is skipped, so the text is gathered in
    // pieces; the piece after the dollar sign still names the symbol.
    Parsed q;
    parseInto(q, "[\"$1\x02" "a\", \"k\x02" "ey\"]");
    ASSERT_EQ(q.err, KERNEL_ERR_NONE) << q.message;
    t_atom gathered = arrayItem(q.array(), 0);
    EXPECT_EQ(gathered.a_type, ATOMTYPE_DOLLSYM);
    EXPECT_EQ(gathered.a_w.w_sym, gensym("1a"));
    EXPECT_STREQ(stringText(arrayItem(q.array(), 1)), "key");
}

// Every message, by the state the parse stopped in.
TEST(JsonReader, FailedParsesNameTheirCause) {
    // A raw tab or line break in a string is refused, while other control bytes are skipped. A
    // number cut off by the end of the text, as in [12, gives "parsing number", because more
    // digits could have followed; a wrong byte, as in [-], gives a syntax error. A blank ends the
    // number, so [1 2] complains of a missing comma instead.
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"", "parsing object, possible missing initial '{' character"},
        {"   ", "parsing object, possible missing initial '{' character"},
        {"x", "parsing object, possible missing initial '{' character"},
        {"\"a\"", "parsing object, possible missing initial '{' character"},
        {"{", "parsing object"},
        {"{1", "parsing object"},
        {"[", "parsing array"},
        {"[}", "parsing array"},
        {"{\"a", "parsing key, possible missing quote"},
        {"{\"a\t\":1}", "parsing key, possible missing quote"},
        {"[\"a\tb\"]", "parsing string, possible missing quote"},
        {"[\"a\nb\"]", "parsing string, possible missing quote"},
        {"[\"\\x\"]", "parsing string, possible missing quote"},
        {"[\"\\u12g4\"]", "parsing unicode escape"},
        {"{\"k\" : 1 2}", "',' or '}' character expected after value for key 'k'"},
        {"[1 2]", "',' or ']' character expected in array"},
        {"[1 }", "',' or ']' character expected in array"},
        {"[tru]", "parsing boolean"},
        {"[fals ]", "parsing boolean"},
        {"[nul]", "parsing null"},
        {"[01]", "syntax error in array"},
        {"[-]", "syntax error in array"},
        {"[1e]", "syntax error in array"},
        {"[-", "parsing number"},
        {"[1e+", "parsing number"},
        {"[12", "parsing number"},
        {"[1x]", "syntax error in array"},
        {"{\"k\" : 1x}", "syntax error in value for key 'k'"},
        {"{\"a\" 1}", "':' character expected after key"},
        {"{\"a\" : }", "value expected for key 'a'"},
        {"[1, ]", "value expected in array, possible extra comma or missing ']'"},
        {"{\"a\" : 1, }", "key expected, possible extra comma or missing '}'"},
        {"[1}", "'}' character unexpected"},
        {"{\"a\":1]", "']' character unexpected"},
    };
    for (const Case &c : cases) {
        Parsed p;
        parseInto(p, c.text);
        EXPECT_EQ(p.err, KERNEL_ERR_GENERIC) << c.text;
        EXPECT_EQ(p.value.a_type, ATOMTYPE_NOTHING) << c.text;
        // The added ": line=" pins the whole cause. "parsing object" alone would also match the
        // longer message about a missing initial brace.
        std::string prefix = std::string(c.message) + ": line=";
        EXPECT_EQ(p.message.rfind(prefix, 0), 0u) << c.text << " -> " << p.message;
    }
}

// char stands one past the byte that failed: in the first text the 1 is the sixth character, char
// is 7, and the quoted text ends with that 1.
TEST(JsonReader, MessageGivesLineCharAndTheTextBeforeTheFault) {
    Parsed p;
    parseInto(p, "{\"a\" 1}");
    EXPECT_EQ(p.message, "':' character expected after key: line=1, char=7, text='...{\"a\" 1'");
    Parsed q;
    parseInto(q, "{\r\n\"a\" :\n\r\n  1,\r  }");
    EXPECT_EQ(q.message.rfind("key expected, possible extra comma or missing '}': line=5, char=4, text='...{ \"a\" : 1, }'", 0),
              0u)
        << q.message;
}

TEST(JsonReader, ContextIsCutToTheLastSixtyFiveBytes) {
    // The x is the byte that fails. Of what comes before it, the bracket and 36 of the ones fall
    // away, leaving 64 ones and the x, 65 bytes in all. The dots in the expected text make sure
    // that no further 1 is shown.
    std::string text = "[" + std::string(100, '1') + "x]";
    Parsed p;
    parseInto(p, text);
    std::string expected = "text='..." + std::string(64, '1') + "x'";
    EXPECT_NE(p.message.find(expected), std::string::npos) << p.message;
}

// The texts end with containers still open; the fourth stops inside a string four containers deep.
// What can be seen here is the error and an empty result. A leak would show only under a leak
// checker, or for dictionaries in the count taken by the next test.
TEST(JsonReader, TextsCutShortFailAndFreeWhatWasBuilt) {
    const char *cases[] = {
        "[1, 2",        // inside a number
        "[1, 2 ",       // after a value
        "[true",        // right after a literal
        "{\"a\": {\"b\": [1, {\"c\": \"d",
        "{\"patcher\" : {\"boxes\" : [ {\"box\" : {\"id\" : \"obj-1\"} }",
    };
    for (const char *text : cases) {
        Parsed p;
        parseInto(p, text);
        EXPECT_EQ(p.err, KERNEL_ERR_GENERIC) << text;
        EXPECT_EQ(p.value.a_type, ATOMTYPE_NOTHING) << text;
        EXPECT_NE(p.message, "error: none");
    }
}

TEST(JsonReader, FailedParseLeavesNoDictionaryAlive) {
    int32_t before = tessel::object::dictionaryInstanceCount();
    Parsed p;
    // Five dictionaries have been started when the value of "f" turns out to be missing, four of
    // them already closed and attached inside another value.
    parseInto(p, R"({"a": {"b": {"c": [{"d": 1}, {"e": 2}]}}, "f": )");
    EXPECT_EQ(p.err, KERNEL_ERR_GENERIC);
    // p is still alive here, so its destructor cannot be what brings the count back.
    EXPECT_EQ(tessel::object::dictionaryInstanceCount(), before);
}

TEST(JsonReader, LengthBoundsTheTextAndAZeroByteEndsIt) {
    t_jsonreader *r = jsonreader_new();
    const char text[] = "{\"a\":1}garbage";
    t_atom a{};
    // The first seven bytes are exactly {"a":1}, so the garbage behind them must not be looked at.
    EXPECT_EQ(jsonreader_parse(r, text, 7, &a), KERNEL_ERR_NONE);
    ASSERT_EQ(a.a_type, ATOMTYPE_OBJ);
    object_free(a.a_w.w_obj);
    const char withNul[] = "[1]\0[2";
    // The atom still names the object just freed, so it is cleared before the next parse.
    a.a_type = ATOMTYPE_NOTHING;
    // sizeof counts seven bytes: [1], the zero, [2 and the closing zero. The parse has to stop at
    // the first zero, or the [2 would count as part of the text.
    EXPECT_EQ(jsonreader_parse(r, withNul, sizeof withNul, &a), KERNEL_ERR_NONE);
    ASSERT_EQ(a.a_type, ATOMTYPE_OBJ);
    object_free(a.a_w.w_obj);
    // A null text, a negative length and a null reader are each answered with an error code.
    EXPECT_EQ(jsonreader_parse(r, nullptr, 3, &a), KERNEL_ERR_GENERIC);
    EXPECT_EQ(jsonreader_parse(r, "[1]", -1, &a), KERNEL_ERR_GENERIC);
    EXPECT_EQ(jsonreader_parse(nullptr, "[1]", 3, &a), KERNEL_ERR_GENERIC);
    object_free(r);
}

// Outside strings a bare 0xA0 byte counts as a blank, although alone it is not valid UTF-8. Inside
// a string the same byte is kept, as EscapesBecomeUtf8 shows.
TEST(JsonReader, StrayNoBreakSpaceIsWhitespace) {
    Parsed p;
    parseInto(p, "{\xA0\"a\"\xA0:\xA0" "1}");
    ASSERT_EQ(p.err, KERNEL_ERR_NONE) << p.message;
    EXPECT_EQ(rawValue(p.dict(), "a").a_w.w_long, 1);
}

TEST(JsonReader, ReaderIsReusableAndMessagesWorkByName) {
    auto *r = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsonreader")));
    ASSERT_NE(r, nullptr);
    t_atom a{};
    // object_method gives its result back in pointer size, so the error code is taken through
    // intptr_t before it is narrowed.
    auto err = t_max_err(intptr_t(object_method(r, gensym("parse"), "[1,", &a)));
    EXPECT_EQ(err, KERNEL_ERR_GENERIC);
    char buf[JSONREADER_ERRORSTRING_SIZE];
    object_method(r, gensym("errorstring"), "[1,", buf);
    EXPECT_EQ(std::string(buf).rfind("value expected in array", 0), 0u) << buf;
    // parse takes the text up to its zero byte, while parse_len takes a length: 3 covers [7] and
    // leaves out the xx.
    err = t_max_err(intptr_t(object_method(r, gensym("parse_len"), "[7]xx", 3, &a)));
    EXPECT_EQ(err, KERNEL_ERR_NONE);
    ASSERT_EQ(a.a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(arrayItem(reinterpret_cast<t_atomarray *>(a.a_w.w_obj), 0).a_w.w_long, 7);
    object_free(a.a_w.w_obj);
    object_method(r, gensym("errorstring"), "[7]", buf);
    // The same reader failed earlier, so this shows that a good parse clears the message of the
    // one before.
    EXPECT_STREQ(buf, "error: none");
    object_free(r);
}

// The string value holds an escaped quote and both braces, none of which may change the depth. The
// result points just past the brace that closes the first one.
TEST(JsonObjectEnd, FindsTheClosingBraceOutsideStrings) {
    const char *text = R"({"a": "x\"}{", "b": {"c": 1}} tail)";
    const char *end = json_objectend(text);
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(end, " tail");
    EXPECT_EQ(json_objectend(nullptr), nullptr);
    EXPECT_EQ(json_objectend("[1]"), nullptr);
    EXPECT_EQ(json_objectend("{\"a\": {}"), nullptr);
    // The text ends right after a backslash inside a string, so skipping the escaped byte must not
    // step over the terminator.
    EXPECT_EQ(json_objectend("{\"a\\"), nullptr);
}

// 1024 levels are accepted and 1025 are not. The message gives char=1026 because the 1025th
// bracket is the one refused and char stands one past it.
TEST(JsonReader, NestingIsLimitedSoFreeingCannotExhaustTheStack) {
    {
        Parsed p;
        parseInto(p, std::string(1024, '[') + std::string(1024, ']'));
        EXPECT_EQ(p.err, KERNEL_ERR_NONE) << p.message;
    }
    {
        Parsed p;
        parseInto(p, std::string(1025, '[') + std::string(1025, ']'));
        EXPECT_EQ(p.err, KERNEL_ERR_GENERIC);
        EXPECT_EQ(p.message.rfind("values nested more than 1024 deep: line=1, char=1026", 0), 0u) << p.message;
    }
    {
        std::string text;
        // With 200000 objects opened and none closed, the parse has to fail and free what it built
        // without running out of stack.
        for (int i = 0; i < 200000; ++i) text += "{\"a\":";
        Parsed p;
        parseInto(p, text);
        EXPECT_EQ(p.err, KERNEL_ERR_GENERIC);
    }
}
