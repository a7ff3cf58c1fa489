// Binbufs: storage and its growth, the conversions of appended symbols, the
// text form exactly (spacing, line endings, float trimming, quoting and
// escaping), text to atoms, round trips, deletion and the table handle,
// evaluation with arguments, and text files (including damaged ones).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/atom_makers.h"
#include "kernel/binbuf.h"
#include "object/class_record.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tests/kernel/message_recorder.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::test;
using tessel::kernel::binbufStore;

namespace {


// Owns one binbuf for the length of a test. Copying is deleted because two owners would free the
// same b.
struct Binbuf {
    t_binbuf *b = binbuf_new();
    Binbuf() = default;
    Binbuf(const Binbuf &) = delete;
    ~Binbuf() { object_free(b); }

    // Stores the atoms as they are given, without the symbol conversions of binbuf_set and
    // binbuf_append. A test can therefore hold the symbol "$1" and a real argument atom side by
    // side.
    void store(std::vector<t_atom> atoms) { binbufStore(b, t_atom_long(atoms.size()), atoms.data(), true); }

    // Walks from the start until binbuf_getatom returns nonzero. The type index p and the value
    // offset v must be carried together from call to call, since separators advance only the
    // first.
    std::vector<t_atom> atoms() const {
        std::vector<t_atom> out;
        t_atom_long p = 0, v = 0;
        t_atom a;
        while (!binbuf_getatom(b, &p, &v, &a)) out.push_back(a);
        return out;
    }

    std::string text() const {
        // Starts with an empty handle that binbuf_totext resizes. The text is copied out by its
        // count n, which must equal the handle's size, so no terminating zero is relied on.
        t_handle h = sysmem_newhandle(0);
        t_atom_long n = -1;
        EXPECT_EQ(binbuf_totext(b, h, &n), 0);
        std::string s(*h, size_t(n));
        EXPECT_EQ(sysmem_handlesize(h), uint64_t(n));
        sysmem_freehandle(h);
        return s;
    }

    // Returns the result of the call unchanged. The handle is freed right afterwards, so the atoms
    // read back later cannot depend on its bytes.
    int32_t parse(const std::string &text, bool add = false) {
        t_handle h = sysmem_newhandle(text.size());
        if (!text.empty()) std::memcpy(*h, text.data(), text.size());
        int32_t r = add ? binbuf_addtext(b, h, t_atom_long(text.size())) : binbuf_text(b, h, t_atom_long(text.size()));
        sysmem_freehandle(h);
        return r;
    }
};

// An atom as "type:value" for comparisons.
std::string show(const t_atom &a) {
    // The type is part of the string, so the long 7 ("l:7") and the symbol "7" ("s:7") never
    // compare equal.
    char buf[64];
    switch (a.a_type) {
    case ATOMTYPE_LONG: snprintf(buf, sizeof buf, "l:%lld", (long long)a.a_w.w_long); return buf;
    case ATOMTYPE_FLOAT: snprintf(buf, sizeof buf, "f:%.9g", a.a_w.w_float); return buf;
    case ATOMTYPE_SYM: return std::string("s:") + a.a_w.w_sym->s_name;
    case ATOMTYPE_SEMI: return ";";
    case ATOMTYPE_COMMA: return ",";
    case ATOMTYPE_DOLLAR: snprintf(buf, sizeof buf, "$%lld", (long long)a.a_w.w_long); return buf;
    case ATOMTYPE_DOLLSYM: return std::string("$s:") + a.a_w.w_sym->s_name;
    // Types without a form of their own show only their number and leave out the value.
    default: snprintf(buf, sizeof buf, "t%d", a.a_type); return buf;
    }
}

std::vector<std::string> showAll(const std::vector<t_atom> &atoms) {
    std::vector<std::string> out;
    for (auto &a : atoms) out.push_back(show(a));
    return out;
}

using Shown = std::vector<std::string>;

} // namespace

// A binbuf's handle holds a type area, one byte per atom and a closing 0, followed by the values
// at 8 bytes each. An empty one has 8 type bytes and no values, so used is 8.
TEST(Binbuf, ANewBinbufIsEmptyWithTheInitialLayout) {
    Binbuf x;
    EXPECT_EQ(x.b->typesize, 8);
    EXPECT_EQ(x.b->count, 0);
    EXPECT_EQ(x.b->used, 8);
    EXPECT_EQ(sysmem_handlesize(x.b->handle), 8u);
    EXPECT_EQ((*x.b->handle)[0], 0);

    // Filled beforehand so that a handle which is left alone can be told from one that is emptied.
    t_handle h = sysmem_newhandle(3);
    std::memcpy(*h, "abc", 3);
    t_atom_long n = -1;
    EXPECT_EQ(binbuf_totext(x.b, h, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(sysmem_handlesize(h), 3u); // an empty binbuf leaves the handle alone
    sysmem_freehandle(h);
    EXPECT_EQ(binbuf_totext(x.b, nullptr, &n), 1);
}

// An older kernel class in "nobox": made by name, it answers "set" and
// "append" like the calls.
TEST(Binbuf, TheClassIsAnOlderNoboxClassThatMakesBinbufsByName) {
    Binbuf first; // the class is declared on the first binbuf
    t_class *c = class_findbyname(gensym("nobox"), gensym("binbuf"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, tessel::object::classOf(reinterpret_cast<t_object *>(first.b)));
    EXPECT_EQ(c->messages[0].m_type[0], 0); // no 'obex' marker: the older interface
    EXPECT_TRUE(c->no_inlet);
    auto *b = static_cast<t_binbuf *>(object_new(gensym("nobox"), gensym("binbuf")));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count, 0);
    t_atom atoms[2];
    atom_setlong(atoms, 1);
    atom_setsym(atoms + 1, gensym("two"));
    // "set" stores two atoms and "append" adds one, which gives the count of 3 below.
    typedmess(reinterpret_cast<t_object *>(b), gensym("set"), 2, atoms);
    typedmess(reinterpret_cast<t_object *>(b), gensym("append"), 1, atoms);
    EXPECT_EQ(b->count, 3);
    object_free(b);
}

// The closing 0 needs a type byte too. Seven atoms fill 8 bytes exactly, so one more needs 9 and
// the area grows to 16; from 31 atoms it goes from 32 to 48. Six atoms leave a byte free, so the
// area stays at 8.
TEST(Binbuf, TheTypeAreaGrowsWithAQuarterInReserve) {
    struct Case {
        int before, expected;
    } cases[] = {{7, 16}, {31, 48}, {0, 8}, {6, 8}};
    for (auto &c : cases) {
        Binbuf x;
        std::vector<t_atom> first(size_t(c.before), L(1));
        binbuf_set(x.b, nullptr, c.before, first.data());
        t_atom a = L(99);
        binbuf_append(x.b, nullptr, 1, &a);
        EXPECT_EQ(x.b->typesize, c.expected) << c.before;
        // used counts the whole type area, reserve included, plus the values: for 7 atoms and one
        // more that is 16 + 8 * 8 = 80.
        EXPECT_EQ(x.b->used, c.expected + 8 * (c.before + 1));
        EXPECT_EQ(x.atoms().size(), size_t(c.before + 1));
        // The values lie behind the type area and have to move when it grows; reading back the
        // last one shows that they moved with it.
        EXPECT_EQ(x.atoms().back().a_w.w_long, 99);
    }
    // binbuf_set takes the exact size; appending one by one keeps a reserve.
    Binbuf y;
    std::vector<t_atom> many(31, L(1));
    binbuf_set(y.b, nullptr, 31, many.data());
    EXPECT_EQ(y.b->typesize, 32);
    // 24 atoms need 25 type bytes, for which 32 would do; the 40 here show the reserve kept by
    // repeated appends.
    Binbuf z;
    for (int i = 0; i < 24; ++i) binbuf_append(z.b, nullptr, 1, &many[0]);
    EXPECT_EQ(z.b->typesize, 40);
}

// The conversion rewrites the caller's array as well as what is stored, so both are compared. A
// leading ';' or ',' decides the whole atom (",x" becomes a plain comma), and a backslash protects
// the next character and is dropped. "$1" becomes an argument and "$1-foo" a symbol with an
// argument in it, while "$0" and "$12" stay ordinary symbols.
TEST(Binbuf, AppendConvertsTheCallersSymbolsInPlace) {
    Binbuf x;
    t_atom atoms[] = {S(";"), S(",x"), S("$1"), S("a\\;b"), S("$1-foo"), S("$0"), S("$12"), S("\\\\")};
    EXPECT_EQ(binbuf_append(x.b, gensym("ignored"), 8, atoms), KERNEL_ERR_NONE);
    Shown expected{";", ",", "$1", "s:a;b", "$s:1-foo", "s:$0", "s:$12", "s:\\"};
    EXPECT_EQ(showAll(std::vector<t_atom>(atoms, atoms + 8)), expected);
    EXPECT_EQ(showAll(x.atoms()), expected);
}

TEST(Binbuf, SetReplacesTheContents) {
    Binbuf x;
    x.store({L(1), L(2), L(3)});
    t_atom atoms[] = {S("$0"), S("$12"), S("$1x")};
    binbuf_set(x.b, nullptr, 3, atoms);
    EXPECT_EQ(showAll(x.atoms()), (Shown{"s:$0", "s:$12", "$s:1x"}));
    // A count of 0 empties the binbuf, and the atom pointer may then be null.
    binbuf_set(x.b, nullptr, 0, nullptr);
    EXPECT_TRUE(x.atoms().empty());
}

// The '#' forms become '$' forms. Unlike "$0" in an append, "#0" does become an argument, while
// "#12" stays a symbol. The given ";" also stays a symbol, and the separator after it is the one
// the call adds. With no atoms nothing is added, not even that separator.
TEST(Binbuf, InsertConvertsPoundArgumentsAndEndsWithASemicolon) {
    Binbuf x;
    t_atom atoms[] = {S("#1"), S("#1-foo"), S("#12"), S("#0"), S(";")};
    EXPECT_EQ(binbuf_insert(x.b, nullptr, 5, atoms), KERNEL_ERR_NONE);
    EXPECT_EQ(showAll(x.atoms()), (Shown{"$1", "$s:1-foo", "s:#12", "$0", "s:;", ";"}));

    Binbuf empty;
    EXPECT_EQ(binbuf_insert(empty.b, nullptr, 0, atoms), KERNEL_ERR_NONE);
    EXPECT_TRUE(empty.atoms().empty());

    Binbuf big;
    std::vector<t_atom> many(5000, L(3));
    ConsoleCapture console;
    binbuf_insert(big.b, nullptr, 5000, many.data());
    EXPECT_TRUE(console.contains("message too long"));
    // The 5000 atoms are cut to 4096 and the closing semicolon is still added, which makes 4097.
    EXPECT_EQ(big.b->count, 4097);
}

TEST(Binbuf, VinsertMakesOneAtomPerLetter) {
    Binbuf x;
    t_object *o = reinterpret_cast<t_object *>(x.b);
    // Longs pass through 32 bits, so 2^32 + 5 arrives as 5, and the -3 below keeps its sign.
    // Floats pass through single precision, which is why the check compares with 0.1f and not 0.1.
    // The list ends with a semicolon.
    binbuf_vinsert(x.b, "lfxso", t_atom_long((1LL << 32) + 5), 0.1, gensym("sym"), o);
    auto atoms = x.atoms();
    ASSERT_EQ(atoms.size(), 5u);
    EXPECT_EQ(show(atoms[0]), "l:5");
    EXPECT_EQ(atoms[1].a_w.w_float, double(0.1f));
    EXPECT_EQ(show(atoms[2]), "s:sym");
    EXPECT_EQ(atoms[3].a_w.w_obj, o);
    EXPECT_EQ(atoms[4].a_type, ATOMTYPE_SEMI);

    Binbuf y;
    binbuf_vinsert(y.b, "l", -3);
    EXPECT_EQ(show(y.atoms()[0]), "l:-3");
}

// 70000 is beyond an unsigned 16-bit count and 40000 beyond a signed one, so a count narrowed to
// either would lose atoms here.
TEST(Binbuf, ListsLongerThanSixteenBitsKeepEveryAtom) {
    Binbuf x;
    std::vector<t_atom> many;
    for (int i = 0; i < 70000; ++i) many.push_back(L(i));
    EXPECT_EQ(binbuf_append(x.b, nullptr, 70000, many.data()), KERNEL_ERR_NONE);
    auto atoms = x.atoms();
    ASSERT_EQ(atoms.size(), 70000u);
    EXPECT_EQ(atoms[69999].a_w.w_long, 69999);
    binbuf_set(x.b, nullptr, 40000, many.data());
    EXPECT_EQ(x.atoms().size(), 40000u);
}

// A comma or semicolon joins the atom before it without a space. A comma is followed by a space
// and a semicolon by CR LF, and nothing follows the last atom. The symbol "7" is quoted so that it
// does not read back as a number.
TEST(Binbuf, TheTextFormEscapesQuotesAndSeparatesExactly) {
    Binbuf x;
    x.store({L(1), F(2.5), S("a b"), S("7"), typed(ATOMTYPE_COMMA), S("x;y"), typed(ATOMTYPE_SEMI)});
    EXPECT_EQ(x.text(), "1 2.5 \"a b\" \"7\", x\\;y;\r\n");

    Binbuf y;
    y.store({S("a"), S("b"), typed(ATOMTYPE_COMMA), S("c"), typed(ATOMTYPE_SEMI), S("d")});
    EXPECT_EQ(y.text(), "a b, c;\r\nd");
}

// A symbol is quoted if it holds white space, is empty or would read as a number, so "1.5" and
// "0x1F" are quoted but "1e5" is not. Without quotes, special characters get a backslash; within
// quotes a semicolon stands as it is and only a quote mark inside is escaped in these cases.
// Symbols with an argument in them are not quoted, so their spaces are escaped instead.
TEST(Binbuf, AtomTextsFollowTheirTypes) {
    struct Case {
        t_atom atom;
        const char *text;
    } cases[] = {
        {L(-42), "-42"},
        {typed(ATOMTYPE_DOLLAR, 3), "$3"},
        {named("1-foo"), "$1-foo"},
        {named("1;x"), "$1\\;x"},
        {named("1a b"), "$1a\\ b"},
        {S("a\"b"), "a\\\"b"},
        {S("back\\slash"), "back\\\\slash"},
        {S("a,b"), "a\\,b"},
        {S("$1"), "\\$1"},
        {S("$0"), "\\$0"},
        {S("$1;"), "\\$1\\;"},
        {S("-"), "-"},
        {S("1.5"), "\"1.5\""},
        {S("-3"), "\"-3\""},
        {S(".5"), "\".5\""},
        {S("0x1F"), "\"0x1F\""},
        {S("1e5"), "1e5"},
        {S(""), "\"\""},
        {S("a b;"), "\"a b;\""},
        {S("tab\there"), "\"tab\there\""},
        {S("q \"x\""), "\"q \\\"x\\\"\""},
        {typed(ATOMTYPE_OBJ), "(NULL)"},
        {typed(7), "???"},
    };
    for (auto &c : cases) {
        Binbuf x;
        x.store({c.atom});
        EXPECT_EQ(x.text(), c.text);
    }
    // An object is written as its class name in parentheses; the binbuf serves as its own example
    // here.
    Binbuf o;
    t_atom self;
    atom_setobj(&self, o.b);
    o.store({self});
    EXPECT_EQ(o.text(), "(binbuf)");
}

// Floats are written without an exponent, and trailing zeros are dropped but the point stays, so
// 2.0 gives "2." and still differs from the long 2. Small errors in the last decimals are rounded
// away, as in 7.199999 to "7.2", while 0.999999 and 123.456789 keep all their decimals.
TEST(Binbuf, FloatsAreTrimmed) {
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {2.0, "2."},        {12.999999, "13."},  {-12.999999, "-13."},   {0.999999, "0.999999"},
        {1.5, "1.5"},       {-1.5, "-1.5"},      {3.14159, "3.14159"},   {2.100001, "2.1"},
        {100.129998, "100.13"}, {5.0000001, "5."}, {12.349999, "12.35"}, {7.199999, "7.2"},
        {-0.25, "-0.25"},   {0.0, "0."},         {1e20, "100000000000000000000."},
        {123.456789, "123.456789"},
    };
    for (auto &c : cases) {
        Binbuf x;
        x.store({F(c.value)});
        EXPECT_EQ(x.text(), c.text) << c.value;
    }
}

// The list pairs atoms that look alike but differ in type, such as the symbol "$1" and a real
// argument, or the symbol "12" and a number. If the text form escaped or quoted one of them too
// little, it would come back as the other type.
TEST(Binbuf, TextRoundTripsKeepEveryAtom) {
    Binbuf x;
    std::vector<t_atom> atoms = {S("plain"), S("a b"),  S("tab\tx"), S("x;y"),  S("q\"uote"), S("back\\"),
                                 S("$1"),    S("$0"),   S("$12"),    S("12"),   S("0x10"),    S(""),
                                 S("-"),     L(-7),     F(2.5),      F(-0.125), typed(ATOMTYPE_COMMA),
                                 typed(ATOMTYPE_DOLLAR, 4), named("2-bar"), named("1a b"), named("1x;y,z"),
                                 named("3q\"uote\\"), S("$1a b"), S("$1x;y"), typed(ATOMTYPE_SEMI), S("end")};
    x.store(atoms);
    std::string text = x.text();
    Binbuf y;
    ASSERT_EQ(y.parse(text), 0);
    EXPECT_EQ(showAll(y.atoms()), showAll(atoms)) << text;
}

// binbuf_text turns ',' and ';' into separators, while binbuf_addtext keeps them as ordinary
// symbols.
TEST(Binbuf, TextBecomesAtomsWithSeparatorsOrSymbols) {
    Binbuf x;
    ASSERT_EQ(x.parse("a, b; c"), 0);
    EXPECT_EQ(showAll(x.atoms()), (Shown{"s:a", ",", "s:b", ";", "s:c"}));
    ASSERT_EQ(x.parse("d e"), 0); // replaces
    EXPECT_EQ(showAll(x.atoms()), (Shown{"s:d", "s:e"}));

    Binbuf y;
    ASSERT_EQ(y.parse("a, b; c", true), 0);
    ASSERT_EQ(y.parse("d", true), 0); // appends
    EXPECT_EQ(showAll(y.atoms()), (Shown{"s:a", "s:,", "s:b", "s:;", "s:c", "s:d"}));
    // Because these are symbols and not separators, they are written with a backslash and spaces
    // around them, and no line end follows.
    EXPECT_EQ(y.text(), "a \\, b \\; c d");
}

TEST(Binbuf, TextThatIsNotUtf8IsReadAsMacRoman) {
    // The literal below is split after \xD4 because the 'a' that follows would otherwise be read
    // as a further hex digit. The byte 0x8E is an e with an acute accent, which comes back as the
    // two UTF-8 bytes C3 A9.
    Binbuf x;
    // 0xD4 and 0xD5 are the curly single quotes: they quote like '"'.
    ASSERT_EQ(x.parse("x \xD4" "a b\xD5 caf\x8E"), 0);
    EXPECT_EQ(showAll(x.atoms()), (Shown{"s:x", "s:a b", "s:caf\xC3\xA9"}));
}

TEST(Binbuf, DamagedTextStillParses) {
    // An open quote runs to the end of the text, a lone backslash at the end is dropped, and a
    // zero byte separates atoms like a space. That text is built with its length of 5, since a
    // plain literal would end at the zero.
    struct Case {
        std::string text;
        Shown atoms;
    } cases[] = {
        {"a \"open quote", {"s:a", "s:open quote"}},
        {"a \\", {"s:a"}},
        {std::string("a\0b c", 5), {"s:a", "s:b", "s:c"}},
        {"", {}},
        {" \r\n\t ", {}},
        {";;;", {";", ";", ";"}},
    };
    for (auto &c : cases) {
        Binbuf x;
        EXPECT_EQ(x.parse(c.text), 0);
        EXPECT_EQ(showAll(x.atoms()), c.atoms);
    }
}

// A length past the handle's size never reads the bytes beyond it (here
// left over from when the handle was larger).
TEST(Binbuf, TextIsReadAtMostToTheHandlesSize) {
    t_handle h = sysmem_newhandle(16);
    std::memcpy(*h, "a b stale bytes", 15);
    // After the shrink just "a b" belongs to the handle, though the calls below claim 1000 bytes.
    ASSERT_EQ(sysmem_resizehandle(h, 3), 0);
    Binbuf x;
    EXPECT_EQ(binbuf_text(x.b, h, 1000), 0);
    EXPECT_EQ(showAll(x.atoms()), (Shown{"s:a", "s:b"}));
    EXPECT_EQ(binbuf_addtext(x.b, h, 1000), 0);
    EXPECT_EQ(showAll(x.atoms()), (Shown{"s:a", "s:b", "s:a", "s:b"}));
    sysmem_freehandle(h);
}

// 10000 numbers with a semicolon after every tenth make 11000 atoms. The last one, at index 10999,
// is a semicolon, so the final number 9999 is at 10998.
TEST(Binbuf, ParsingManyAtomsStoresThemInChunks) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += std::to_string(i) + (i % 10 == 9 ? ";\n" : " ");
    Binbuf x;
    ASSERT_EQ(x.parse(text), 0);
    auto atoms = x.atoms();
    ASSERT_EQ(atoms.size(), 11000u);
    EXPECT_EQ(show(atoms[10998]), "l:9999");
}

// p counts atoms and v counts bytes of values. After "a" they are 1 and 8, after the semicolon 2
// and 8, and after the 5 they are 3 and 16. At the end the call returns 1 and leaves both where
// they are; a null binbuf and a negative index also give 1.
TEST(Binbuf, GetAtomWalksAndStopsAtTheEnd) {
    Binbuf x;
    x.store({S("a"), typed(ATOMTYPE_SEMI), L(5)});
    t_atom_long p = 0, v = 0;
    t_atom a;
    EXPECT_EQ(binbuf_getatom(x.b, &p, &v, &a), 0);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(v, 8);
    EXPECT_EQ(binbuf_getatom(x.b, &p, &v, &a), 0);
    EXPECT_EQ(a.a_type, ATOMTYPE_SEMI);
    EXPECT_EQ(v, 8); // separators carry no value
    EXPECT_EQ(binbuf_getatom(x.b, &p, &v, &a), 0);
    EXPECT_EQ(binbuf_getatom(x.b, &p, &v, &a), 1);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(v, 16);
    EXPECT_EQ(binbuf_getatom(nullptr, &p, &v, &a), 1);
    t_atom_long bad = -4;
    EXPECT_EQ(binbuf_getatom(x.b, &bad, &v, &a), 1);
}

// Of the two stray atoms one is left out and the other is kept with its type. Storing and walking
// must agree on whether such an atom has a value, or the 2 after it would be read from the wrong
// offset.
TEST(Binbuf, AtomsOfStrayTypesKeepTheValuesAligned) {
    Binbuf x;
    x.store({L(1), typed(ATOMTYPE_NOTHING), typed(ATOMTYPE_DEFLONG, 9), L(2)});
    EXPECT_EQ(showAll(x.atoms()), (Shown{"l:1", "t5", "l:2"}));
    EXPECT_EQ(x.text(), "1 ??? 2");
}

// The call takes the first and one-past-last type index, then the matching value offsets. The
// caller has to supply both pairs, because separators have no value and the offsets do not follow
// from the indexes alone.
TEST(Binbuf, DeleteRemovesARangeAndItsValues) {
    Binbuf x;
    x.store({S("a"), L(1), typed(ATOMTYPE_SEMI), S("b"), L(2), L(3)});
    // Remove "1 ;" (type indexes 1..3, values 8..16).
    EXPECT_EQ(binbuf_delete(x.b, 1, 3, 8, 16), KERNEL_ERR_NONE);
    EXPECT_EQ(showAll(x.atoms()), (Shown{"s:a", "s:b", "l:2", "l:3"}));
    // The type area shrinks by just the two removed bytes, from 8 to 6, and is not rounded up
    // again. With four values left, used is 6 + 32 = 38.
    EXPECT_EQ(x.b->typesize, 6);
    EXPECT_EQ(x.b->used, 6 + 4 * 8);
    // Offsets that do not belong to the range are refused.
    EXPECT_EQ(binbuf_delete(x.b, 0, 1, 8, 16), KERNEL_ERR_GENERIC);
    // Index 9 lies past the four atoms that are left.
    EXPECT_EQ(binbuf_delete(x.b, 2, 9, 16, 32), KERNEL_ERR_GENERIC);
    // Removing everything brings back the layout of a new binbuf, with 8 type bytes and a closing
    // 0.
    EXPECT_EQ(binbuf_delete(x.b, 0, 4, 0, 32), KERNEL_ERR_NONE);
    EXPECT_TRUE(x.atoms().empty());
    EXPECT_EQ(x.b->typesize, 8);
    EXPECT_EQ(x.b->used, 8);
    EXPECT_EQ((*x.b->handle)[0], 0);
    // The binbuf still takes atoms afterwards.
    t_atom a = L(8);
    binbuf_append(x.b, nullptr, 1, &a);
    EXPECT_EQ(showAll(x.atoms()), Shown{"l:8"});

    // Leaving only separators: the values of later atoms still line up.
    Binbuf y;
    // The two longs own the value bytes 0 to 16 and the semicolon owns none. Once they are gone,
    // the next value has to land at offset 0 although its type index is 1.
    y.store({L(1), L(2), typed(ATOMTYPE_SEMI)});
    EXPECT_EQ(binbuf_delete(y.b, 0, 2, 0, 16), KERNEL_ERR_NONE);
    binbuf_append(y.b, nullptr, 1, &a);
    EXPECT_EQ(showAll(y.atoms()), (Shown{";", "l:8"}));
}

// The numbers after the leading name are packed as 32-bit integers, so 2^32 + 3 comes out as 3. A
// binbuf that begins with another name gives 1.
TEST(Binbuf, GetHandleCollectsTheTablesNumbers) {
    Binbuf x;
    x.store({S("table"), L(1), L(-2), L((1LL << 32) + 3)});
    t_handle h = nullptr;
    t_atom_long n = 0;
    ASSERT_EQ(binbuf_gethandle(x.b, &h, &n, gensym("table")), 0);
    ASSERT_EQ(n, 3);
    int32_t values[3];
    // Copied out because the handle holds plain bytes, not an int32_t array.
    std::memcpy(values, *h, sizeof values);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], -2);
    EXPECT_EQ(values[2], 3);
    sysmem_freehandle(h);
    EXPECT_EQ(binbuf_gethandle(x.b, &h, &n, gensym("other")), 1);

    Binbuf y;
    // Collecting stops at the first atom that is not a long. Here n is 1, the 5 after the symbol
    // is not taken, and the leftover is reported while the call still succeeds.
    y.store({S("table"), L(4), S("x"), L(5)});
    ConsoleCapture console;
    ASSERT_EQ(binbuf_gethandle(y.b, &h, &n, gensym("table")), 0);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(console.contains("extra baggage after table"));
    sysmem_freehandle(h);
}

TEST(Binbuf, InsHandleAppendsSignExtendedLongs) {
    Binbuf x;
    std::vector<int32_t> values(300);
    // Odd entries are negative, so the last one, -299, shows that the sign survives the widening
    // from 32 bits.
    for (int i = 0; i < 300; ++i) values[size_t(i)] = i % 2 ? -i : i;
    t_handle h = sysmem_newhandle(values.size() * 4);
    std::memcpy(*h, values.data(), values.size() * 4);
    EXPECT_EQ(binbuf_inshandle(x.b, h, 300), KERNEL_ERR_NONE);
    auto atoms = x.atoms();
    ASSERT_EQ(atoms.size(), 300u);
    EXPECT_EQ(show(atoms[299]), "l:-299");
    // A count past the handle's data reads only what is there.
    Binbuf y;
    // The handle has 1200 bytes, which is 300 values of 4 bytes, whatever count is claimed.
    binbuf_inshandle(y.b, h, 10000);
    EXPECT_EQ(y.atoms().size(), 300u);
    sysmem_freehandle(h);
}

// Only the first atom is varied here; an empty binbuf has none and counts as having no header.
TEST(Binbuf, FileHeadersAreRecognised) {
    for (const char *name : {"tessel", "new", "#N", "table"}) {
        Binbuf x;
        x.store({S(name), L(1)});
        EXPECT_EQ(binbuf_hasfileheader(x.b), 1) << name;
    }
    Binbuf y;
    y.store({S("other")});
    EXPECT_EQ(binbuf_hasfileheader(y.b), 0);
    Binbuf z;
    EXPECT_EQ(binbuf_hasfileheader(z.b), 0);
}

// The first atom names the receiver and the second the message; the recorder is bound to that name
// and logs what arrives. Of the 12 arguments given, $9 is the last that can be used: it gives 90,
// while $10 is passed on as it stands and reported.
TEST(Binbuf, EvalTakesAtMostNineArguments) {
    receivedLog().clear();
    BoundRecorder r("binbuftest_r");
    Binbuf x;
    x.store({S("binbuftest_r"), S("go"), typed(ATOMTYPE_DOLLAR, 1), typed(ATOMTYPE_DOLLAR, 9),
             typed(ATOMTYPE_DOLLAR, 10)});
    std::vector<t_atom> args;
    for (int i = 1; i <= 12; ++i) args.push_back(L(i * 10));
    ConsoleCapture console;
    EXPECT_EQ(binbuf_eval(x.b, 12, args.data(), nullptr), r.object());
    EXPECT_EQ(describeReceived(), std::vector<std::string>{"binbuftest_r go 10 90 $10"});
    EXPECT_TRUE(console.contains("\"$\" variable out of range"));

    // Missing arguments are the long 0.
    receivedLog().clear();
    // With one argument given, $9 is within range but missing, so it becomes 0, whereas $10
    // remains out of range.
    binbuf_eval(x.b, 1, args.data(), nullptr);
    EXPECT_EQ(describeReceived(), std::vector<std::string>{"binbuftest_r go 10 0 $10"});
}

// The 0 in "0-x" is replaced by an id made for that evaluation, so the same binbuf sends a
// different symbol each time.
TEST(Binbuf, DollarZeroIsUniqueToEachEvaluation) {
    receivedLog().clear();
    BoundRecorder r("binbuftest_r");
    Binbuf x;
    x.store({S("binbuftest_r"), S("id"), named("0-x")});
    binbuf_eval(x.b, 0, nullptr, nullptr);
    binbuf_eval(x.b, 0, nullptr, nullptr);
    ASSERT_EQ(receivedLog().size(), 2u);
    EXPECT_NE(receivedLog()[0].atoms[0].a_w.w_sym, receivedLog()[1].atoms[0].a_w.w_sym);

    // argpad fills a frame of ten atoms, so the caller's array must have room for them all: the id
    // at index 0, the arguments from index 1, and the long 0 in the rest. It returns the position
    // just past the last one.
    t_atom frame[10];
    t_atom_long n = 0;
    t_atom args[2] = {L(5), S("q")};
    t_atom *end = argpad(2, args, &n, frame);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(end, frame + 10);
    EXPECT_EQ(frame[0].a_type, ATOMTYPE_LONG);
    EXPECT_EQ(show(frame[1]), "l:5");
    EXPECT_EQ(show(frame[2]), "s:q");
    EXPECT_EQ(show(frame[9]), "l:0");
}

TEST(Binbuf, MakeAndEvalWithArgsUseTheGivenArguments) {
    receivedLog().clear();
    BoundRecorder r("binbuftest_r");
    Binbuf x;
    x.store({S("binbuftest_r"), S("m"), typed(ATOMTYPE_DOLLAR, 1), typed(ATOMTYPE_DOLLAR, 2), named("0-z")});
    // binbuf_make gets a ready frame whose index 0 stands for $0, and the count of 2 leaves that
    // atom out. So "0-z" becomes "77-z" and $1 is the atom at index 1.
    t_atom frame[3] = {L(77), S("a"), S("b")};
    binbuf_make(x.b, 2, frame, nullptr);
    EXPECT_EQ(describeReceived(), std::vector<std::string>{"binbuftest_r m a b 77-z"});

    receivedLog().clear();
    t_atom nine[9];
    for (int i = 0; i < 9; ++i) nine[i] = L(i + 1);
    // Here the array has no place for $0: its first atom is already $1, and nine arguments are
    // handed over.
    binbuf_evalwithargs(x.b, nine, nullptr);
    ASSERT_EQ(receivedLog().size(), 1u);
    EXPECT_EQ(show(receivedLog()[0].atoms[0]), "l:1");
    EXPECT_EQ(show(receivedLog()[0].atoms[1]), "l:2");
}

TEST(Binbuf, EvalFileGivesOnlyAnObjectItMade) {
    receivedLog().clear();
    BoundRecorder r("binbuftest_r");
    // A binbuf that begins with "table" yields no object.
    Binbuf table;
    table.store({S("table"), L(1)});
    EXPECT_EQ(binbuf_evalfile(table.b, 0, nullptr), nullptr);
    Binbuf x;
    x.store({S("binbuftest_r"), S("hello")});
    // The recorder answers with itself, which no constructor made.
    EXPECT_EQ(binbuf_evalfile(x.b, 0, nullptr), nullptr);
    // The message was still sent; only its result was withheld.
    EXPECT_EQ(receivedLog().size(), 1u);
}

// The file holds the same text form as binbuf_totext, with nothing after the last atom, and
// reading it restores the types as well as the values.
TEST(BinbufFile, TextFilesRoundTripWithCrLf) {
    tessel::test::TempFolder dir("binbuf_test");
    Binbuf x;
    x.store({S("a"), S("b c"), typed(ATOMTYPE_SEMI), L(1), F(2.5), typed(ATOMTYPE_COMMA), S("d")});
    std::string name = dir.file("out.txt");
    EXPECT_EQ(binbuf_write(x.b, name.c_str(), 0, 0), 0);
    EXPECT_EQ(dir.read("out.txt"), "a \"b c\";\r\n1 2.5, d");

    Binbuf y;
    EXPECT_EQ(binbuf_read(y.b, name.c_str(), 0, 0), 0);
    EXPECT_EQ(showAll(y.atoms()), showAll(x.atoms()));

    // A shorter list written over the file leaves only its own text.
    Binbuf shorter;
    shorter.store({S("z")});
    EXPECT_EQ(binbuf_write(shorter.b, name.c_str(), 0, 0), 0);
    EXPECT_EQ(dir.read("out.txt"), "z");
}

TEST(BinbufFile, ReadingAFileNeverEvaluatesIt) {
    tessel::test::TempFolder dir("binbuf_test");
    receivedLog().clear();
    BoundRecorder r("binbuftest_r");
    dir.write("msgs.txt", "binbuftest_r bang;\nbinbuftest_r hello;\n");
    Binbuf x;
    ASSERT_EQ(binbuf_read(x.b, dir.file("msgs.txt").c_str(), 0, 0), 0);
    EXPECT_TRUE(receivedLog().empty());
    // Two lines of two symbols and a semicolon each make the 6 atoms; they are stored and nothing
    // is sent to the bound recorder.
    EXPECT_EQ(x.atoms().size(), 6u);
}

TEST(BinbufFile, DamagedAndMissingFilesAreReported) {
    tessel::test::TempFolder dir("binbuf_test");
    Binbuf x;
    x.store({S("kept")});
    ConsoleCapture console;
    std::string missing = dir.file("missing.txt");
    // A failed read gives -1 and leaves the earlier contents in place, as the check on "kept"
    // shows.
    EXPECT_EQ(binbuf_read(x.b, missing.c_str(), 0, 0), -1);
    EXPECT_TRUE(console.mentions(missing + ": can't load, error "));
    EXPECT_EQ(showAll(x.atoms()), Shown{"s:kept"});

    // A file cut inside a quote and holding stray bytes reads what is there.
    dir.write("cut.txt", std::string("a b \"c d\r\ne\xFF", 12));
    EXPECT_EQ(binbuf_read(x.b, dir.file("cut.txt").c_str(), 0, 0), 0);
    // The quote left open takes in the line break and the rest of the file. The byte 0xFF is not
    // valid UTF-8, so the text is read as Mac Roman, where it is a caron, CB 87 in UTF-8.
    EXPECT_EQ(showAll(x.atoms()), (Shown{"s:a", "s:b", "s:c d\r\ne\xCB\x87"}));

    dir.write("empty.txt", "");
    // An empty file is no failure: the call returns 0 and the old contents are replaced by
    // nothing.
    EXPECT_EQ(binbuf_read(x.b, dir.file("empty.txt").c_str(), 0, 0), 0);
    EXPECT_TRUE(x.atoms().empty());

    std::string noFolder = dir.file("no/such/folder.txt");
    // A failed write gives 1, not the -1 of a failed read.
    EXPECT_EQ(binbuf_write(x.b, noFolder.c_str(), 0, 0), 1);
    EXPECT_TRUE(console.mentions(noFolder + ": error "));
}

TEST(BinbufFile, ReadToHandleGivesUtf8WithCrLf) {
    tessel::test::TempFolder dir("binbuf_test");
    dir.write("lines.txt", "one\ntwo\r\nthree");
    t_handle h = nullptr;
    t_atom_long n = 0;
    ASSERT_EQ(readtohandle(dir.file("lines.txt").c_str(), 0, &h, &n), 0);
    // A lone LF becomes CR LF, while a CR LF already there is not doubled. The string is built
    // from the returned count n.
    EXPECT_EQ(std::string(*h, size_t(n)), "one\r\ntwo\r\nthree");
    sysmem_freehandle(h);

    ConsoleCapture console;
    std::string missing = dir.file("missing.txt");
    // A missing file gives 1 here, where binbuf_read gives -1, and the message has its own wording
    // too.
    EXPECT_EQ(readtohandle(missing.c_str(), 0, &h, &n), 1);
    EXPECT_TRUE(console.contains(missing + ": can't open"));
}
