// The text form of atoms: the tokenizer in both forms, atom_setparse and
// atoms_fromtext, atom_gettext with its flags, atom_string, the appending
// writer, round trips, and number texts under a comma-decimal locale.
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>

#include "support/atom_makers.h"
#include "support/comma_locale.h"
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kernel/atom_text.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/string_utils.h"

using namespace tessel::test;

namespace {

// An atom described for comparisons: the tag and the value as text.
struct Expect {
    // The tag is kept beside the value because the text alone is ambiguous: the long 5 and the
    // symbol "5" read the same.
    int type;
    std::string value; // symbol text, or the number in C form
};

// Seventeen significant digits tell any two different doubles apart, so equal text means equal
// numbers. Separators have no value and give an empty text; only their tag identifies them.
std::string describe(const t_atom &a) {
    char buf[64];
    switch (a.a_type) {
    case ATOMTYPE_LONG:
    case ATOMTYPE_DOLLAR: snprintf(buf, sizeof buf, "%lld", (long long)a.a_w.w_long); return buf;
    case ATOMTYPE_FLOAT: snprintf(buf, sizeof buf, "%.17g", a.a_w.w_float); return buf;
    case ATOMTYPE_SYM:
    case ATOMTYPE_DOLLSYM: return a.a_w.w_sym ? a.a_w.w_sym->s_name : "(null)";
    default: return "";
    }
}

std::vector<Expect> describeAll(const std::vector<t_atom> &atoms) {
    std::vector<Expect> out;
    for (auto &a : atoms) out.push_back({a.a_type, describe(a)});
    return out;
}

// Joins the list into one string, so that a failed comparison prints both token lists whole
// instead of the first difference.
std::string show(const std::vector<Expect> &v) {
    std::string s;
    for (auto &e : v) s += "[" + std::to_string(e.type) + ":" + e.value + "]";
    return s;
}

enum class Reader { Imp, Legacy, Readatom };

// Calls the chosen reader until it returns 0 and collects the atoms. The position is kept between
// calls and the reader moves it on, so each call continues where the last one stopped. The work
// area is 32768 bytes, the size from which the splitting test takes its 32767 characters and a
// zero. The length is passed separately, so zero bytes inside the text do not end it.
std::vector<t_atom> tokenize(const std::string &text, int32_t flags = 0, Reader reader = Reader::Imp) {
    std::vector<char> buf(32768);
    char *p = const_cast<char *>(text.data());
    t_atom_long pos = 0;
    std::vector<t_atom> out;
    t_atom a;
    for (;;) {
        int32_t r = reader == Reader::Imp      ? readatom_imp(buf.data(), &p, &pos, t_atom_long(text.size()), &a, flags)
                    : reader == Reader::Legacy ? readatom_legacy(buf.data(), &p, &pos, t_atom_long(text.size()), &a)
                                               : readatom(buf.data(), &p, &pos, t_atom_long(text.size()), &a);
        if (!r) break;
        out.push_back(a);
    }
    return out;
}

// Wraps any pointer as an object atom without checking it, which lets the tests pass null and
// objects that are not live.
t_atom O(void *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// Starting with a null buffer and size 0 makes atom_gettext allocate the text. The size that comes
// back counts the closing zero, hence the + 1, and the block is freed here once it has been
// copied.
std::string gettext(const std::vector<t_atom> &atoms, int32_t flags = 0) {
    t_atom_long size = 0;
    char *text = nullptr;
    EXPECT_EQ(atom_gettext(t_atom_long(atoms.size()), atoms.data(), &size, &text, flags), 0);
    if (!text) return "<no text>";
    std::string s = text;
    EXPECT_EQ(size, t_atom_long(s.size() + 1));
    sysmem_freeptr(text);
    return s;
}

constexpr int LONG = ATOMTYPE_LONG, FLOAT = ATOMTYPE_FLOAT, SYM = ATOMTYPE_SYM, SEMI = ATOMTYPE_SEMI,
              COMMA = ATOMTYPE_COMMA, DOLLAR = ATOMTYPE_DOLLAR, DOLLSYM = ATOMTYPE_DOLLSYM;

struct TokenCase {
    const char *text;
    int32_t flags;
    std::vector<Expect> expected;
};

// Objects that answer "getvaluetext", and objects that do not.
struct Valued {
    // The header must stay the first member: newValued hands out its address, and the method gets
    // the same address back as a Valued.
    t_object ob;
    const char *text;
};
// The text is returned as a new kernel block with a size that includes the closing zero.
t_max_err valuedGetvaluetext(Valued *x, t_atom_long *size, char **text) {
    *text = sysmem_strdup(x->text);
    *size = t_atom_long(std::strlen(x->text) + 1);
    return 0;
}
t_object *newValued(const char *text) {
    // The class is set up once, on the first call; later objects share it.
    static t_class *c = [] {
        t_class *k = class_new("valued", nullptr, nullptr, int32_t(sizeof(Valued)), nullptr, 0, 0);
        class_addmethod(k, reinterpret_cast<method>(valuedGetvaluetext), "getvaluetext", ATOMTYPE_CANT, 0);
        return k;
    }();
    auto *x = static_cast<Valued *>(object_alloc(c));
    x->text = text;
    return &x->ob;
}
// This class has no "getvaluetext", so writers have to fall back on the class name, "plainthing".
t_object *newPlain() {
    static t_class *c = class_new("plainthing", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0, 0);
    return static_cast<t_object *>(object_alloc(c));
}

} // namespace

TEST(AtomTokenizer, ClassifiesEachKindOfToken) {
    // Digits with one point and an optional minus are numbers; an exponent, a plus sign or a stray
    // character makes a symbol. A named dollar keeps its text without the "$", so "$1-foo" is
    // expected as "1-foo". Hex fills 64 bits, so sixteen F digits read as -1, while decimals stop
    // at the limits of a long. In the flags column 1 keeps commas inside a token, 2 keeps
    // semicolons, and 3 keeps both.
    const TokenCase cases[] = {
        {"5", 0, {{LONG, "5"}}},
        {"-5", 0, {{LONG, "-5"}}},
        {"007", 0, {{LONG, "7"}}},
        {"-0", 0, {{LONG, "0"}}},
        {"5.", 0, {{FLOAT, "5"}}},
        {".5", 0, {{FLOAT, "0.5"}}},
        {"-.5", 0, {{FLOAT, "-0.5"}}},
        {"2.25", 0, {{FLOAT, "2.25"}}},
        {"1.2.3", 0, {{SYM, "1.2.3"}}},
        {"1e5", 0, {{SYM, "1e5"}}},
        {"+5", 0, {{SYM, "+5"}}},
        {"-", 0, {{SYM, "-"}}},
        {".", 0, {{SYM, "."}}},
        {"-.", 0, {{SYM, "-."}}},
        {"5-", 0, {{SYM, "5-"}}},
        {"0x1F", 0, {{LONG, "31"}}},
        {"0xff", 0, {{LONG, "255"}}},
        {"0x", 0, {{SYM, "0x"}}},
        {"0x1G", 0, {{SYM, "0x1G"}}},
        {"-0x10", 0, {{SYM, "-0x10"}}},
        {"00x1", 0, {{SYM, "00x1"}}},
        {"0xFFFFFFFFFFFFFFFF", 0, {{LONG, "-1"}}},
        {"99999999999999999999", 0, {{LONG, "9223372036854775807"}}},
        {"-99999999999999999999", 0, {{LONG, "-9223372036854775808"}}},
        {"$1", 0, {{DOLLAR, "1"}}},
        {"$0", 0, {{DOLLAR, "0"}}},
        {"$1-foo", 0, {{DOLLSYM, "1-foo"}}},
        {"$10", 0, {{DOLLSYM, "10"}}},
        {"$12", 0, {{SYM, "$12"}}},
        {"$", 0, {{SYM, "$"}}},
        {"$a", 0, {{SYM, "$a"}}},
        {"a\\ b", 0, {{SYM, "a b"}}},
        {"\"a b\"", 0, {{SYM, "a b"}}},
        {"\"5\"", 0, {{SYM, "5"}}},
        {"\"\"", 0, {{SYM, ""}}},
        {"ab\"c d\"e", 0, {{SYM, "abc de"}}},
        {"\"x;y\"", 0, {{SYM, "x;y"}}},
        {"\"a \\\" b\"", 0, {{SYM, "a \" b"}}},
        {"\\$1", 0, {{SYM, "$1"}}},  // an escaped character makes a symbol
        {"\\$1a", 0, {{SYM, "$1a"}}},
        {"\"$1a b\"", 0, {{SYM, "$1a b"}}},
        {"$1a\\ b", 0, {{DOLLSYM, "1a b"}}}, // after a plain "$" and digit, still a named dollar
        {"$1\"a;b\"", 0, {{DOLLSYM, "1a;b"}}},
        {"$1\"\"", 0, {{SYM, "$1"}}},
        {"\\5", 0, {{SYM, "5"}}},
        {"\"5", 0, {{LONG, "5"}}},   // a quote that never closes does not
        {"\"", 0, {}},
        {"\\", 0, {}},
        {"a;b", 0, {{SYM, "a"}, {SEMI, ""}, {SYM, "b"}}},
        {"a;b", 2, {{SYM, "a;b"}}},
        {"a,b", 0, {{SYM, "a"}, {COMMA, ""}, {SYM, "b"}}},
        {"a,b", 1, {{SYM, "a,b"}}},
        {"a,b;c", 3, {{SYM, "a,b;c"}}},
        {";;", 0, {{SEMI, ""}, {SEMI, ""}}},
        {" \t\n\v\f\r5 \r\n", 0, {{LONG, "5"}}},
        {"", 0, {}},
        {"   ", 0, {}},
        {"1 2.5 foo ; bar, $2", 0,
         {{LONG, "1"}, {FLOAT, "2.5"}, {SYM, "foo"}, {SEMI, ""}, {SYM, "bar"}, {COMMA, ""}, {DOLLAR, "2"}}},
    };
    for (auto &c : cases) {
        auto got = describeAll(tokenize(c.text, c.flags));
        // Whole lists are compared, so a missing or extra token fails as surely as a wrong one.
        EXPECT_EQ(show(got), show(c.expected)) << "text: " << c.text << " flags " << c.flags;
    }
}

// The numbers the tokenizer reads, checked bit for bit at the edges where a
// short digit string is read differently from a long one (digit counts,
// 2^53, 22 decimals, overflow), with the forms that are
// symbols beside them.
TEST(AtomTokenizer, NumbersReadBitForBitAndNearNumbersStaySymbols) {
    // Only the field that belongs to the type is compared; the others are fillers.
    struct Number {
        const char *text;
        int type;
        t_atom_long integer;
        double real;
        const char *symbol;
    };
    const double inf = HUGE_VAL;
    // A 1 with 400 zeros is far past the largest double, about 1.8e308, so it must read as
    // infinite. These strings must outlive the table, which keeps only their c_str() pointers.
    const std::string big = "1" + std::string(400, '0') + ".";
    // Thirty zeros before 12 make a string of 32 digits with a small value: the length alone must
    // not be taken for overflow.
    const std::string bigNegative = "-" + big, longZeros = std::string(30, '0') + "12";
    // 18446744073709551617 is 2^64 + 1 and would wrap round to 1 if digits were added up
    // unchecked; it must stop at INT64_MAX. Hex that is too long gives all bits set instead, so
    // -1. 9007199254740993 is 2^53 + 1, which no double holds, so it must round just as the
    // compiler rounds the literal beside it. 1e-22 and 1e-23 lie on either side of 10^22, the
    // largest power of ten a double holds exactly.
    const Number cases[] = {
        {"0", LONG, 0, 0, nullptr},
        {"-0", LONG, 0, 0, nullptr},
        {"-000", LONG, 0, 0, nullptr},
        {"42", LONG, 42, 0, nullptr},
        {"-42", LONG, -42, 0, nullptr},
        {"123456789012345678", LONG, 123456789012345678LL, 0, nullptr},
        {"-123456789012345678", LONG, -123456789012345678LL, 0, nullptr},
        {"1234567890123456789", LONG, 1234567890123456789LL, 0, nullptr},
        {"9223372036854775807", LONG, INT64_MAX, 0, nullptr},
        {"9223372036854775808", LONG, INT64_MAX, 0, nullptr},
        {"-9223372036854775808", LONG, INT64_MIN, 0, nullptr},
        {"-9223372036854775809", LONG, INT64_MIN, 0, nullptr},
        {"18446744073709551617", LONG, INT64_MAX, 0, nullptr},
        {longZeros.c_str(), LONG, 12, 0, nullptr},
        {"0x7fffffffffffffff", LONG, INT64_MAX, 0, nullptr},
        {"0x10000000000000000", LONG, -1, 0, nullptr},
        {"0.", FLOAT, 0, 0.0, nullptr},
        {"-0.", FLOAT, 0, -0.0, nullptr},
        {"-.0", FLOAT, 0, -0.0, nullptr},
        {"1.", FLOAT, 0, 1.0, nullptr},
        {".5", FLOAT, 0, 0.5, nullptr},
        {"0.1", FLOAT, 0, 0.1, nullptr},
        {"0.3", FLOAT, 0, 0.3, nullptr},
        {"-0.7", FLOAT, 0, -0.7, nullptr},
        {"4.35", FLOAT, 0, 4.35, nullptr},
        {"00.50", FLOAT, 0, 0.5, nullptr},
        {"123456789.123456", FLOAT, 0, 123456789.123456, nullptr},
        {"9007199254740992.", FLOAT, 0, 9007199254740992.0, nullptr},
        {"9007199254740993.", FLOAT, 0, 9007199254740993.0, nullptr},
        {"9007199254740995.", FLOAT, 0, 9007199254740995.0, nullptr},
        {"900719925474099.3", FLOAT, 0, 900719925474099.3, nullptr},
        {"0.0000000000000000000001", FLOAT, 0, 1e-22, nullptr},
        {"0.00000000000000000000001", FLOAT, 0, 1e-23, nullptr},
        {"3.14159265358979323846", FLOAT, 0, 3.14159265358979323846, nullptr},
        {"0.1000000000000000055511151231257827", FLOAT, 0, 0.1000000000000000055511151231257827, nullptr},
        {"12345678901234567890.5", FLOAT, 0, 12345678901234567890.5, nullptr},
        {big.c_str(), FLOAT, 0, inf, nullptr},
        {bigNegative.c_str(), FLOAT, 0, -inf, nullptr},
        {"1e", SYM, 0, 0, "1e"},
        {"1e5", SYM, 0, 0, "1e5"},
        {"1.5e3", SYM, 0, 0, "1.5e3"},
        {"+1", SYM, 0, 0, "+1"},
        {"+", SYM, 0, 0, "+"},
        {"--1", SYM, 0, 0, "--1"},
        {"1-", SYM, 0, 0, "1-"},
        {"1.5.", SYM, 0, 0, "1.5."},
        {"..5", SYM, 0, 0, "..5"},
        {"0X10", SYM, 0, 0, "0X10"},
        {"inf", SYM, 0, 0, "inf"},
        {"nan", SYM, 0, 0, "nan"},
        {"benchobj", SYM, 0, 0, "benchobj"},
        {"\xc3\xa9t\xc3\xa9", SYM, 0, 0, "\xc3\xa9t\xc3\xa9"},
        {"1\\ 2", SYM, 0, 0, "1 2"},
        {"12\\;", SYM, 0, 0, "12;"},
        {"\"1.5\"", SYM, 0, 0, "1.5"},
        {"1\"\"", SYM, 0, 0, "1"},
    };
    for (auto &c : cases) {
        auto got = tokenize(c.text);
        // This must be an assertion that stops the test, since the lines below read got[0].
        ASSERT_EQ(got.size(), 1u) << c.text;
        EXPECT_EQ(got[0].a_type, c.type) << c.text;
        if (c.type == LONG) {
            EXPECT_EQ(got[0].a_w.w_long, c.integer) << c.text;
        } else if (c.type == FLOAT) {
            // Comparing bits tells -0.0 from 0.0, which == would treat as equal, and catches an
            // error in the last place.
            EXPECT_EQ(std::bit_cast<uint64_t>(got[0].a_w.w_float), std::bit_cast<uint64_t>(c.real)) << c.text;
        } else {
            EXPECT_EQ(got[0].a_w.w_sym, gensym(c.symbol)) << c.text;
        }
    }
    // A plain token ends where a blank, a zero byte, a separator or the end
    // of the text does, and reads the same wherever it stands.
    std::string mixed("7;8,9.5\t-1\0x 12a 0.25", 21);
    // The string was built with a length of 21, so the zero byte in the middle is part of the text
    // and must separate -1 from x.
    EXPECT_EQ(show(describeAll(tokenize(mixed))),
              show({{LONG, "7"}, {SEMI, ""}, {LONG, "8"}, {COMMA, ""}, {FLOAT, "9.5"}, {LONG, "-1"}, {SYM, "x"},
                    {SYM, "12a"}, {FLOAT, "0.25"}}));
    EXPECT_EQ(show(describeAll(tokenize("7;8,9", 3))), show({{SYM, "7;8,9"}}));
    // The older form must split plain numbers at a semicolon just as the newer one does.
    EXPECT_EQ(show(describeAll(tokenize("12;3", 0, Reader::Legacy))), show({{LONG, "12"}, {SEMI, ""}, {LONG, "3"}}));
}

TEST(AtomTokenizer, OlderFormKeepsQuotesWithoutBlanksAndAlwaysSplitsAtSeparators) {
    // Quotes are dropped only when a blank stands between them: "a b" loses its quotes and "abc"
    // keeps them. A semicolon splits even inside quotes, leaving one quote mark on each half. A
    // backslash still protects it, so a\;b stays one symbol.
    const TokenCase cases[] = {
        {"\"abc\"", 0, {{SYM, "\"abc\""}}},
        {"\"a b\"", 0, {{SYM, "a b"}}},
        {"\"5\"", 0, {{SYM, "\"5\""}}},
        {"\"a;b\"", 0, {{SYM, "\"a"}, {SEMI, ""}, {SYM, "b\""}}},
        {"\"a b;c\"", 0, {{SYM, "a b"}, {SEMI, ""}, {SYM, "c\""}}},
        {"x\"1 2\"y", 0, {{SYM, "x1 2y"}}},
        {"5 -2.5 $1 0x10", 0, {{LONG, "5"}, {FLOAT, "-2.5"}, {DOLLAR, "1"}, {LONG, "16"}}},
        {"a\\;b", 0, {{SYM, "a;b"}}},
    };
    for (auto &c : cases) {
        auto got = describeAll(tokenize(c.text, 0, Reader::Legacy));
        EXPECT_EQ(show(got), show(c.expected)) << "text: " << c.text;
    }
}

TEST(AtomTokenizer, ReadatomFollowsTheModeFlagAndTheScopeRestoresIt) {
    EXPECT_EQ(readatom_legacy_mode, 0);
    EXPECT_EQ(show(describeAll(tokenize("\"abc\"", 0, Reader::Readatom))), show({{SYM, "abc"}}));
    {
        // The scope object sets the mode flag for as long as it lives, and the check after the
        // block shows that the flag went back to 0.
        tessel::kernel::LegacyTokenizerScope older;
        EXPECT_EQ(readatom_legacy_mode, 1);
        EXPECT_EQ(show(describeAll(tokenize("\"abc\"", 0, Reader::Readatom))), show({{SYM, "\"abc\""}}));
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // atom_setparse follows the same flag: under the older form the quotes around q stay part
        // of the symbol.
        ASSERT_EQ(atom_setparse(&ac, &av, "\"q\" 1"), 0);
        ASSERT_EQ(ac, 2);
        EXPECT_STREQ(av[0].a_w.w_sym->s_name, "\"q\"");
        sysmem_freeptr(av);
    }
    EXPECT_EQ(readatom_legacy_mode, 0);
}

TEST(AtomTokenizer, PositionAdvancesAndTheTextMayMoveBetweenCalls) {
    char buf[32768];
    std::string first = "ab  cd;", moved = first; // same text at another address
    char *text = first.data();
    t_atom_long pos = 0, len = t_atom_long(first.size());
    t_atom a;
    ASSERT_EQ(readatom(buf, &text, &pos, len, &a), 1);
    EXPECT_EQ(pos, 2);
    // The readers keep an offset, not a pointer, so the text may be moved between calls as long as
    // its contents and the position stay the same.
    text = moved.data();
    ASSERT_EQ(readatom(buf, &text, &pos, len, &a), 1);
    EXPECT_EQ(a.a_w.w_sym, gensym("cd"));
    EXPECT_EQ(pos, 6); // at the ';' that ended the token
    // The separator was left unread when it ended "cd", so this call returns it as an atom of its
    // own and the position reaches 7, the length.
    ASSERT_EQ(readatom(buf, &text, &pos, len, &a), 1);
    EXPECT_EQ(a.a_type, ATOMTYPE_SEMI);
    EXPECT_EQ(readatom(buf, &text, &pos, len, &a), 0);
    EXPECT_EQ(pos, len);
}

// Only the length ends the text: a zero byte inside it separates tokens as
// a blank does, and inside quotes it is left out (no symbol can hold one),
// so nothing after it is lost.
TEST(AtomTokenizer, TheTextEndsAtItsLengthAndAZeroByteSeparatesTokens) {
    // The length of 10 ends the text just after the 5. The runs of zeros and blanks before it must
    // not produce empty tokens.
    std::string text("ab\0cd \0\0 5\0", 10);
    EXPECT_EQ(show(describeAll(tokenize(text))), show({{SYM, "ab"}, {SYM, "cd"}, {LONG, "5"}}));
    // Eight bytes take in the literal's own closing zero as well; it comes after z and must add no
    // token.
    std::string quoted("\"x\0y\" z", 8);
    EXPECT_EQ(show(describeAll(tokenize(quoted))), show({{SYM, "xy"}, {SYM, "z"}}));
    char buf[32768];
    char *six = const_cast<char *>("abcdef");
    t_atom_long pos = 0;
    t_atom a;
    // Only three of the six letters are offered, so the token ends at the length although more
    // letters follow in memory.
    ASSERT_EQ(readatom(buf, &six, &pos, 3, &a), 1);
    EXPECT_EQ(a.a_w.w_sym, gensym("abc"));
    EXPECT_EQ(readatom(buf, &six, &pos, 3, &a), 0);
}

TEST(AtomTokenizer, BadArgumentsReadNothing) {
    char buf[32768];
    char *text = const_cast<char *>("a");
    char *nulltext = nullptr;
    t_atom_long pos = 0;
    t_atom a;
    // A return of 0 is also how the end of the text is told, so a loop over the reader simply
    // stops on bad arguments.
    EXPECT_EQ(readatom(nullptr, &text, &pos, 1, &a), 0);
    EXPECT_EQ(readatom(buf, nullptr, &pos, 1, &a), 0);
    // Here the pointer to the text is valid but the text it points to is null, which is a case of
    // its own.
    EXPECT_EQ(readatom(buf, &nulltext, &pos, 1, &a), 0);
    EXPECT_EQ(readatom(buf, &text, nullptr, 1, &a), 0);
    EXPECT_EQ(readatom(buf, &text, &pos, 1, nullptr), 0);
    EXPECT_EQ(readatom_legacy(buf, &text, &pos, 1, nullptr), 0);
}

TEST(AtomTokenizer, ATokenLongerThanTheWorkAreaIsSplit) {
    std::string text(40000, 'x');
    auto atoms = tokenize(text);
    ASSERT_EQ(atoms.size(), 2u);
    // The work area holds 32767 characters and a closing zero, so 40000 letters split into 32767
    // and 7233, with nothing dropped between them.
    EXPECT_EQ(std::strlen(atoms[0].a_w.w_sym->s_name), 32767u);
    EXPECT_EQ(std::strlen(atoms[1].a_w.w_sym->s_name), 40000u - 32767u);
    // A full work area ends a token inside quotes too; the rest reads on.
    std::string quoted = "\"" + std::string(33000, 'y') + " z\"";
    auto parts = tokenize(quoted);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(std::strlen(parts[0].a_w.w_sym->s_name), 32767u);
    // The 33000 letters split into 32767 and 233. The second piece no longer counts as quoted, so
    // the blank ends it and z becomes a third token; the closing quote has no partner and is left
    // out.
    EXPECT_EQ(std::strlen(parts[1].a_w.w_sym->s_name), 33000u - 32767u);
    EXPECT_EQ(parts[2].a_w.w_sym, gensym("z"));
    EXPECT_EQ(tokenize(quoted, 0, Reader::Legacy).size(), 3u);
}

TEST(AtomSetparse, AllocatesAsManyAtomsAsTheTextHolds) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // A count of 0 with a null array asks the call to allocate. The caller then owns the array and
    // must free it.
    ASSERT_EQ(atom_setparse(&ac, &av, "1 2.5 foo ; bar"), 0);
    ASSERT_EQ(ac, 5);
    // The block is exactly five atoms long, so the count worked out beforehand matches what was
    // parsed.
    EXPECT_EQ(sysmem_ptrsize(av), 5 * sizeof(t_atom));
    EXPECT_EQ(show(describeAll({av, av + ac})),
              show({{LONG, "1"}, {FLOAT, "2.5"}, {SYM, "foo"}, {SEMI, ""}, {SYM, "bar"}}));
    sysmem_freeptr(av);
}

TEST(AtomSetparse, FillsAtMostTheCallersCount) {
    t_atom mine[2];
    t_atom_long ac = 2;
    t_atom *av = mine;
    // A count above 0 is the room in the caller's array: the third number is dropped, and the call
    // still succeeds.
    ASSERT_EQ(atom_setparse(&ac, &av, "7 8 9"), 0);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(av, mine);
    EXPECT_EQ(atom_getlong(&mine[1]), 8);
    // The count is both input and output, so it has to be set again before each call.
    ac = 2;
    ASSERT_EQ(atom_setparse(&ac, &av, "only"), 0);
    EXPECT_EQ(ac, 1);
}

// Null, empty and blank texts all succeed with a count of 0. For a blank text nothing is
// allocated, so the pointer stays null and there is no array to free. Only a null count or array
// pointer is an error.
TEST(AtomSetparse, EmptyTextsAndNullPointers) {
    t_atom mine[2];
    t_atom_long ac = 2;
    t_atom *av = mine;
    EXPECT_EQ(atom_setparse(&ac, &av, nullptr), 0);
    EXPECT_EQ(ac, 0);
    ac = 2;
    EXPECT_EQ(atom_setparse(&ac, &av, ""), 0);
    EXPECT_EQ(ac, 0);
    ac = 0;
    av = nullptr;
    EXPECT_EQ(atom_setparse(&ac, &av, "  \n "), 0);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(atom_setparse(nullptr, &av, "1"), -1);
    EXPECT_EQ(atom_setparse(&ac, nullptr, "1"), -1);
}

TEST(AtomSetparse, KeepsTheFirstMillionAtomsOfALongerText) {
    std::string text;
    text.reserve(4000000);
    for (int i = 0; i < 2000000; ++i) text += (i % 2) ? "a " : "1 ";
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atom_setparse(&ac, &av, text.c_str()), 0);
    // The limit is 1048576 atoms, or 2^20, and the rest of the two million is dropped without an
    // error. Even places hold 1 and odd places hold a, so the last two atoms kept, at 1048574 and
    // 1048575, are 1 and a.
    EXPECT_EQ(ac, 1048576);
    EXPECT_EQ(atom_getlong(&av[1048574]), 1);
    EXPECT_EQ(av[1048575].a_w.w_sym, gensym("a"));
    sysmem_freeptr(av);
}

TEST(AtomSetparse, FromtextReadsTheWholeText) {
    t_atom av[4];
    // This call takes no room count: the incoming value is ignored, as the -1 shows, and the array
    // must be large enough for the text. "x 1, 2" makes x, 1, a comma and 2, which fills the four
    // places exactly.
    t_atom_long ac = -1;
    ASSERT_EQ(atoms_fromtext("x 1, 2", &ac, av), 0);
    EXPECT_EQ(ac, 4);
    EXPECT_EQ(av[2].a_type, ATOMTYPE_COMMA);
    EXPECT_EQ(atoms_fromtext("", &ac, av), 0);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(atoms_fromtext("1", nullptr, av), -1);
    EXPECT_EQ(atoms_fromtext("1", &ac, nullptr), -1);
}

TEST(AtomGettext, WritesEachTypeAsTheTokenizerReadsIt) {
    t_object notAnObject{};
    t_object *valued = newValued("value text");
    t_object *plain = newPlain();
    t_atom nullsym;
    atom_setsym(&nullsym, nullptr);
    // A float keeps its point even when it is whole, so 1.0 becomes "1." and reads back as a
    // float, not a long. Without flags it gets six decimals with the end zeros cut, so 1e-7
    // shrinks to "0."; 0x10 keeps the zeros, 0x40 gives two decimals, and 0x20 writes enough
    // digits to recover the number. Flag 2 leaves out quotes and escapes, 4 quotes each symbol,
    // and 8 puts a comma between atoms. A comma atom joins the text before it, while a semicolon
    // gets a blank.
    struct Case {
        std::vector<t_atom> atoms;
        int32_t flags;
        const char *expected;
    } cases[] = {
        {{L(1), F(2.5), S("two words"), S("x;y")}, 0, "1 2.5 \"two words\" x\\;y"},
        {{L(-9000000000LL)}, 0, "-9000000000"},
        {{F(1.0)}, 0, "1."},
        {{F(0.5)}, 0, "0.5"},
        {{F(-0.25)}, 0, "-0.25"},
        {{F(1e-7)}, 0, "0."},
        {{F(0.0)}, 0, "0."},
        {{F(2.5)}, 0x10, "2.500000"},
        {{F(3.0)}, 0x40, "3."},
        {{F(3.0)}, 0x50, "3.00"},
        {{F(1.0 / 3)}, 0x40, "0.33"},
        {{F(1e-7)}, 0x20, "0.0000001"},
        {{F(1.0 / 3)}, 0x20, "0.3333333333333333"},
        {{F(1.0)}, 0x20, "1."},
        {{F(1e20)}, 0x20, "100000000000000000000."},
        {{S("a\"b"), S("c\\d"), S("e,f"), S("$g")}, 0, "a\\\"b c\\\\d e\\,f \\$g"},
        {{S("a\"b"), S("x y")}, 2, "a\"b x y"},
        {{S("a\"b"), S("plain")}, 4, "\"a\\\"b\" \"plain\""},
        {{S("say \"hi\" now")}, 0, "\"say \\\"hi\\\" now\""},
        {{S("tab\there")}, 0, "\"tab\there\""},
        {{S("")}, 0, ""},
        {{S("")}, 4, "\"\""},
        {{named("1-foo")}, 0, "$1-foo"},
        {{named("1-foo")}, 4, "\"$1-foo\""},
        {{named("1 x")}, 0, "\"$1 x\""},
        {{typed(DOLLAR, 3)}, 0, "$3"},
        {{S("a"), typed(COMMA), S("b"), typed(SEMI), S("c")}, 0, "a, b ; c"},
        {{S("a"), S("b"), typed(COMMA), S("c")}, 8, "a, b,, c"},
        {{nullsym, typed(ATOMTYPE_NOTHING), typed(99)}, 0, "<unknown> <unknown> <unknown>"},
        {{O(valued), O(plain)}, 0, "value text plainthing"},
        {{O(&notAnObject), O(nullptr)}, 0, "<nogood_object> <nogood_object>"},
    };
    for (auto &c : cases) EXPECT_EQ(gettext(c.atoms, c.flags), c.expected) << "flags " << c.flags;
    // The objects are freed only after the loop, because the atoms in the table hold plain
    // pointers to them.
    object_free(valued);
    object_free(plain);
}

TEST(AtomGettext, CutsToTheCallersBufferOrAllocates) {
    std::vector<t_atom> atoms = {S("hello"), S("world")};
    char mine[4] = "zzz";
    char *text = mine;
    t_atom_long size = sizeof mine;
    ASSERT_EQ(atom_gettext(2, atoms.data(), &size, &text, 0), 0);
    EXPECT_EQ(text, mine);
    // Four bytes hold three letters and the closing zero. The cut is not an error, and the size
    // reports what was written, not what the full text would need.
    EXPECT_STREQ(mine, "hel");
    EXPECT_EQ(size, 4);

    text = nullptr;
    size = 100; // ignored without a buffer
    // Even an empty list gives a text: one allocated byte holding the zero, which the caller must
    // still free.
    ASSERT_EQ(atom_gettext(0, atoms.data(), &size, &text, 0), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(size, 1);
    EXPECT_EQ(sysmem_ptrsize(text), 1u);
    sysmem_freeptr(text);

    text = mine;
    size = 0; // a buffer without a size: allocated
    ASSERT_EQ(atom_gettext(2, atoms.data(), &size, &text, 0), 0);
    EXPECT_NE(text, mine);
    EXPECT_STREQ(text, "hello world");
    // The size is 12 for eleven characters, since it counts the closing zero.
    EXPECT_EQ(size, 12);
    sysmem_freeptr(text);
}

TEST(AtomGettext, RefusesBadArguments) {
    t_atom a = L(1);
    t_atom_long size = 0;
    char *text = nullptr;
    EXPECT_EQ(atom_gettext(1, nullptr, &size, &text, 0), -1);
    EXPECT_EQ(atom_gettext(-1, &a, &size, &text, 0), -1);
    EXPECT_EQ(atom_gettext(1, &a, nullptr, &text, 0), -1);
    EXPECT_EQ(atom_gettext(1, &a, &size, nullptr, 0), -1);
    // No refused call may leave a block behind, as the caller would not know to free it.
    EXPECT_EQ(text, nullptr);
}

TEST(AtomGettext, LongTextsGrowPastAnyFixedBuffer) {
    std::vector<t_atom> atoms(20000, S("word"));
    std::string text = gettext(atoms);
    // Each word takes four letters and a blank, except that no blank follows the last: 20000 * 5 -
    // 1 = 99999 characters.
    EXPECT_EQ(text.size(), 20000u * 5 - 1);
}

TEST(AtomGettext, TextReadsBackAsTheSameAtoms) {
    std::vector<t_atom> atoms = {L(-12), F(0.1), F(-1e-9), F(123456.789), S("a b"), S("x;y"), S("$1"),
                                 S("back\\slash"), S("q\"uote"), S(","), S(";"), S("$"), named("1-foo"),
                                 typed(DOLLAR, 7), typed(SEMI), typed(COMMA), S("end")};
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Flag 0x20 is needed for the floats: with the default six decimals -1e-9 would lose its
    // value. Symbols such as "$1" and ";" are written with a backslash, so they come back as
    // symbols and not as a dollar argument or a separator.
    std::string text = gettext(atoms, 0x20);
    ASSERT_EQ(atom_setparse(&ac, &av, text.c_str()), 0) << text;
    EXPECT_EQ(show(describeAll({av, av + ac})), show(describeAll(atoms))) << text;
    sysmem_freeptr(av);

    // Symbols that read like numbers survive only when quoted.
    std::vector<t_atom> numeric = {S("5"), S("-2.5"), S("0x10")};
    ac = 0;
    av = nullptr;
    // Flag 4 puts quotes round each symbol, and a token in closed quotes is read as a symbol even
    // when its text is 5 or 0x10.
    text = gettext(numeric, 4);
    ASSERT_EQ(atom_setparse(&ac, &av, text.c_str()), 0);
    EXPECT_EQ(show(describeAll({av, av + ac})), show(describeAll(numeric))) << text;
    sysmem_freeptr(av);
}

TEST(AtomString, GivesAShortTextOfEachType) {
    t_object *plain = newPlain();
    t_object notAnObject{};
    // This short form is meant for reading, not for parsing back: floats get two decimals, nothing
    // is quoted or escaped, and a null object is "NULL", where atom_gettext writes
    // "<nogood_object>". A null atom and an unknown type both give "?".
    struct Case {
        t_atom atom;
        const char *expected;
    } cases[] = {
        {L(42), "42"},
        {F(2.5), "2.50"},
        {F(-1.0 / 3), "-0.33"},
        {S("foo"), "foo"},
        {O(nullptr), "NULL"},
        {O(plain), "plainthing"},
        {O(&notAnObject), "<nogood_object>"},
        {typed(SEMI), ";"},
        {typed(COMMA), ","},
        {typed(DOLLAR, 3), "$3"},
        {named("x"), "$x"},
        {typed(ATOMTYPE_NOTHING), "(end)"},
        {typed(99), "?"},
    };
    for (auto &c : cases) EXPECT_STREQ(atom_string(&c.atom), c.expected);
    EXPECT_STREQ(atom_string(nullptr), "?");
    object_free(plain);
}

TEST(AtomString, EachThreadHasItsOwnBuffer) {
    t_atom mine = S("main thread");
    const char *here = atom_string(&mine);
    std::string there;
    const char *theirs = nullptr;
    std::thread t([&] {
        t_atom other = L(99);
        theirs = atom_string(&other);
        // The text is copied while the thread still runs, because its buffer need not outlive it.
        // After the join, theirs is compared only as an address and not read.
        there = theirs;
    });
    t.join();
    EXPECT_NE(here, theirs);
    // The other thread's call must not have overwritten the text that the main thread still holds.
    EXPECT_STREQ(here, "main thread");
    EXPECT_EQ(there, "99");
    std::string huge(40000, 'h');
    t_atom big = S(huge.c_str());
    // A longer symbol is cut at 32767 characters instead of being refused.
    EXPECT_EQ(std::strlen(atom_string(&big)), 32767u);
}

TEST(AtomAppendtext, AppendsThePlainTextAndABlank) {
    t_object *plain = newPlain();
    // Floats get six decimals with the zeros kept, and symbols are not quoted. A null object adds
    // only the blank, while separators add nothing at all, not even that.
    struct Case {
        t_atom atom;
        const char *expected;
    } cases[] = {
        {L(5), "> 5 "},
        {F(2.5), "> 2.500000 "},
        {S("a b"), "> a b "},
        {O(plain), "> plainthing "},
        {O(nullptr), ">  "},
        {typed(DOLLAR, 2), "> $2 "},
        {named("x"), "> $x "},
        {typed(SEMI), "> "},
        {typed(COMMA), "> "},
        {typed(ATOMTYPE_NOTHING), "> "},
    };
    for (auto &c : cases) {
        // The buffer is made anew for each case because the call adds to what is there. It is
        // given no size, so the caller must leave enough room.
        char text[64] = "> ";
        atom_appendtext(&c.atom, text);
        EXPECT_STREQ(text, c.expected);
    }
    object_free(plain);
}

TEST(AtomAppendtext, TotextJoinsAtomsWithoutATrailingBlank) {
    t_atom atoms[] = {L(1), S("foo"), typed(SEMI), F(2.5), typed(COMMA)};
    char text[64] = "old text";
    // The old text is replaced, not continued. The two separators add nothing, and the blank after
    // the last number is removed, which leaves 14 characters; that length is the return value.
    EXPECT_EQ(atoms_totext(text, 5, atoms), t_atom_long(std::strlen("1 foo 2.500000")));
    EXPECT_STREQ(text, "1 foo 2.500000");
    EXPECT_EQ(atoms_totext(text, 0, atoms), 0);
    // No atoms still means a write: the buffer is emptied, so stale text cannot be taken for a
    // result.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(atoms_totext(nullptr, 5, atoms), 0);
}


TEST(AtomNumbers, TextsUseAPointUnderACommaDecimalLocale) {
    // The locale has to be in force before any number is written or read, so this comes first. A
    // machine without such a locale skips the test, as it would prove nothing there.
    tessel::test::CommaLocale locale;
    if (!locale.active()) GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(gettext({F(2.5), F(1.0 / 3)}, 0), "2.5 0.333333");
    EXPECT_EQ(gettext({F(0.1)}, 0x20), "0.1");
    t_atom f = F(2.5);
    EXPECT_STREQ(atom_string(&f), "2.50");
    // The buffer must start as an empty string because atom_appendtext looks for the end of the
    // text already in it.
    char text[32] = "";
    atom_appendtext(&f, text);
    EXPECT_STREQ(text, "2.500000 ");

    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atom_setparse(&ac, &av, "2.5 2,5"), 0);
    ASSERT_EQ(ac, 4); // 2,5 is 2, a comma and 5
    EXPECT_EQ(av[0].a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(av[0].a_w.w_float, 2.5);
    EXPECT_EQ(av[2].a_type, ATOMTYPE_COMMA);
    sysmem_freeptr(av);

    t_atom s = S("0.5");
    // Reading a number out of a symbol goes by a different path from the tokenizer, so it is
    // checked separately: under a comma locale it might stop at the point and give 0.
    EXPECT_EQ(atom_getfloat(&s), 0.5);
    char buf[16];
    snprintf_zero(buf, sizeof buf, "%.1f", 2.5);
    EXPECT_STREQ(buf, "2.5");
}

TEST(AtomSetparse, SizingAndParsingAgreeOnArbitraryTexts) {
    // The sizing pass must count exactly what the parse reads, in both forms,
    // or the allocated array would be too short or partly unset.
    const char alphabet[] = "ab 01-.x$;,\"\\\t\n";
    // The seed is fixed, so each run makes the same 2000 texts and a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&] {
        // The unsigned arithmetic wraps at 32 bits by design. The result is taken from the upper
        // bits, which vary better than the low ones in this kind of generator, and lies in
        // 0..32767.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Lengths run from 0 to 39, so empty texts are included. The - 1 keeps the alphabet's
        // closing zero out: atom_setparse stops at a zero byte while tokenize goes by the length,
        // and the two would then disagree.
        for (size_t n = next() % 40; n > 0; --n) text += alphabet[next() % (sizeof alphabet - 1)];
        for (bool older : {false, true}) {
            // The scope is held by a pointer so that it exists only in the older pass; it ends
            // with each turn of the loop, before the next text is read.
            std::unique_ptr<tessel::kernel::LegacyTokenizerScope> scope;
            if (older) scope = std::make_unique<tessel::kernel::LegacyTokenizerScope>();
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            ASSERT_EQ(atom_setparse(&ac, &av, text.c_str()), 0);
            // This reads through readatom, which follows the mode flag, so it must run while the
            // scope is alive to use the same form as the parse above.
            auto expected = tokenize(text, 0, Reader::Readatom);
            // The counts are asserted before the loop below, which uses ac to index the expected
            // atoms.
            ASSERT_EQ(size_t(ac), expected.size()) << text;
            // With no atoms there is no array, so there is no block whose size could be checked.
            if (ac) {
                ASSERT_EQ(sysmem_ptrsize(av), size_t(ac) * sizeof(t_atom)) << text;
            }
            for (t_atom_long i = 0; i < ac; ++i) ASSERT_EQ(describe(av[i]), describe(expected[size_t(i)])) << text;
            sysmem_freeptr(av);
        }
    }
}
