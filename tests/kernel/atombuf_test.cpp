// Atom buffers: counts and walking, replacement by append, prepend and
// replace, saving as plain atoms, the text form both ways, evaluation,
// argument replacement, cloneatoms and atom_equals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/atom_makers.h"
#include "support/console_capture.h"
#include "tests/kernel/counted_object.h"
#include "tests/kernel/message_recorder.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

t_atom objAtom(void *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// The prefix keeps types apart that would otherwise print alike: the symbol 3 gives s:3 and the
// long 3 gives l:3. Floats come out with six decimals, so 2.5 is f:2.500000.
std::string show(const t_atom &a) {
    switch (a.a_type) {
    case ATOMTYPE_LONG: return "l:" + std::to_string(a.a_w.w_long);
    case ATOMTYPE_FLOAT: return "f:" + std::to_string(a.a_w.w_float);
    case ATOMTYPE_SYM: return std::string("s:") + a.a_w.w_sym->s_name;
    case ATOMTYPE_SEMI: return ";";
    case ATOMTYPE_COMMA: return ",";
    case ATOMTYPE_DOLLAR: return "$" + std::to_string(a.a_w.w_long);
    // The stored symbol has no leading dollar sign, so $2-x is shown as $s:2-x.
    case ATOMTYPE_DOLLSYM: return std::string("$s:") + a.a_w.w_sym->s_name;
    case ATOMTYPE_OBJ: return "o";
    default: return "t" + std::to_string(a.a_type);
    }
}

using Shown = std::vector<std::string>;

// Walks by a_argc rather than atombuf_count, whose result is limited to 16 bits. A null buffer
// gives an empty list.
Shown showAll(const t_atombuf *x) {
    Shown out;
    for (int32_t i = 0; x && i < x->a_argc; ++i) out.push_back(show(x->a_argv[i]));
    return out;
}

// Starting from a null buffer makes atombuf_text create one, which the caller must free. The
// length is passed explicitly.
t_atombuf *fromText(const std::string &text) {
    t_atombuf *x = nullptr;
    char *p = const_cast<char *>(text.c_str());
    EXPECT_EQ(atombuf_text(&x, &p, t_atom_long(text.size())), KERNEL_ERR_NONE);
    return x;
}

// The handle's size must equal the reported length, so no terminator is counted in it. The string
// is therefore built from pointer and length, and the handle is freed only after the copy.
std::string toText(t_atombuf *x) {
    t_handle h = sysmem_newhandle(0);
    t_atom_long n = -1;
    EXPECT_EQ(atombuf_totext(x, h, &n), 0);
    EXPECT_EQ(sysmem_handlesize(h), uint64_t(n));
    std::string s(*h, size_t(n));
    sysmem_freehandle(h);
    return s;
}

} // namespace

TEST(AtomBuf, NewCopiesAndANegativeCountIsZero) {
    // A negative count is taken as zero and still gives a usable, empty buffer.
    t_atombuf *x = atombuf_new(-3, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(atombuf_count(x), 0);
    // An empty buffer takes 24 bytes and one with two atoms 40. As an atom takes 16 bytes, the
    // empty one already has room for one atom.
    EXPECT_EQ(sysmem_ptrsize(x), 24u);
    t_atom a;
    // The return value is 1 when there is no atom to give and 0 on success.
    EXPECT_EQ(atombuf_firstatom(x, &a), 1);
    atombuf_free(x);

    t_atom atoms[] = {L(1), S("two")};
    x = atombuf_new(2, atoms);
    EXPECT_EQ(sysmem_ptrsize(x), 40u);
    EXPECT_EQ(showAll(x), (Shown{"l:1", "s:two"}));
    EXPECT_EQ(atombuf_firstatom(x, &a), 0);
    EXPECT_EQ(show(a), "l:1");
    atombuf_free(x);
    atombuf_free(nullptr);
}

TEST(AtomBuf, NextWalksToTheCount) {
    t_atom atoms[] = {L(1), L(2)};
    t_atombuf *x = atombuf_new(2, atoms);
    // The index is the walk's only state: it starts at 0 and moves on with each atom given. At the
    // end the call returns 1 and leaves it at the count, 2.
    t_atom_long i = 0;
    t_atom a;
    EXPECT_EQ(atombuf_next(x, &i, &a), 0);
    EXPECT_EQ(atombuf_next(x, &i, &a), 0);
    EXPECT_EQ(show(a), "l:2");
    EXPECT_EQ(atombuf_next(x, &i, &a), 1);
    EXPECT_EQ(i, 2);
    t_atom s = S("x");
    // Positions count from zero, so 1 replaces the second atom. The positions 2 and -1 lie outside
    // and change nothing.
    atombuf_subst(x, &s, 1);
    atombuf_subst(x, &s, 2);
    atombuf_subst(x, &s, -1);
    EXPECT_EQ(showAll(x), (Shown{"l:1", "s:x"}));
    atombuf_free(x);
}

TEST(AtomBuf, CountIsSixteenBits) {
    std::vector<t_atom> many(70000, L(0));
    t_atombuf *x = atombuf_new(70000, many.data());
    // The count wraps at 65536: 70000 - 65536 = 4464. The a_argc field keeps the full number, so
    // loops over a large buffer must use that.
    EXPECT_EQ(atombuf_count(x), 4464);
    EXPECT_EQ(x->a_argc, 70000);
    atombuf_free(x);
}

TEST(AtomBuf, AppendPrependAndReplaceMakeNewConvertedBuffers) {
    t_atom one = S("old");
    t_atombuf *x = atombuf_new(1, &one);
    // As symbols these are ordinary text; appending turns them into a dollar atom and a semicolon
    // atom in the new buffer.
    t_atom more[] = {S("$1"), S(";")};
    t_atombuf *r = atombuf_append(&x, nullptr, 2, more);
    // The call replaces the buffer through its first argument and returns the new one, so an older
    // copy of the pointer must not be used afterwards.
    EXPECT_EQ(r, x);
    EXPECT_EQ(showAll(x), (Shown{"s:old", "$1", ";"}));
    EXPECT_EQ(show(more[0]), "s:$1"); // the caller's atoms stay as they were

    // The first text is a\,b once the C++ escape is read. The backslash keeps the comma from
    // acting as a separator and is dropped, leaving the symbol a,b.
    t_atom front[] = {S("a\\,b"), S("$2-x")};
    atombuf_prepend(&x, nullptr, 2, front);
    EXPECT_EQ(showAll(x), (Shown{"s:a,b", "$s:2-x", "s:old", "$1", ";"}));

    t_atom fresh[] = {S(",")};
    atombuf_replace(&x, nullptr, 1, fresh);
    EXPECT_EQ(showAll(x), Shown{","});
    atombuf_free(x);

    // A null buffer counts as empty and a new one is made. Without an address to store the result
    // in, the call returns null.
    t_atombuf *none = nullptr;
    atombuf_append(&none, nullptr, 1, fresh);
    EXPECT_EQ(showAll(none), Shown{","});
    atombuf_free(none);
    EXPECT_EQ(atombuf_append(nullptr, nullptr, 1, fresh), nullptr);
}

TEST(AtomBuf, SetConvertsARange) {
    // atombuf_new copies symbols as they are, so the three stay plain until atombuf_set converts
    // them.
    t_atom atoms[] = {S(";"), S("$1"), S(",")};
    t_atombuf *x = atombuf_new(3, atoms);
    // Start 1 and count 1 convert only the middle atom.
    atombuf_set(x, 1, 1);
    EXPECT_EQ(showAll(x), (Shown{"s:;", "$1", "s:,"}));
    // A count of 0 means through to the end, so the first and last atoms are now converted too.
    atombuf_set(x, 0, 0);
    EXPECT_EQ(showAll(x), (Shown{";", "$1", ","}));
    atombuf_set(x, 2, 100); // clipped
    atombuf_free(x);
}

TEST(AtomBuf, SaveGivesPlainAtoms) {
    t_atom atoms[] = {typed(ATOMTYPE_SEMI), typed(ATOMTYPE_DOLLAR, 2), S("a;b"), typed(ATOMTYPE_COMMA),
                      L(4), objAtom(nullptr)};
    // The type is written directly, so the sixth atom is an object atom whatever atom_setobj does
    // with null.
    atoms[5].a_type = ATOMTYPE_OBJ;
    t_atombuf *x = atombuf_new(6, atoms);
    t_atom named;
    // Built by hand because the stored symbol lacks the dollar sign, which saving puts back: 1-x;
    // becomes $1-x\; on output.
    named.a_type = ATOMTYPE_DOLLSYM;
    named.a_w.w_sym = gensym("1-x;");
    atombuf_subst(x, &named, 4);
    t_atom out[6];
    // A marker for the slot of the object atom. Saving counts that atom in its result of 6 but
    // writes nothing for it, so the marker must survive.
    out[5] = S("untouched");
    EXPECT_EQ(atombuf_save(x, out, 6), 6);
    EXPECT_EQ(show(out[0]), "s:;");
    EXPECT_EQ(show(out[1]), "s:$2");
    // A semicolon inside a symbol is saved with a backslash, which keeps it apart from the plain ;
    // of a separator.
    EXPECT_EQ(show(out[2]), "s:a\\;b");
    EXPECT_EQ(show(out[3]), "s:,");
    EXPECT_EQ(show(out[4]), "s:$1-x\\;");
    EXPECT_EQ(show(out[5]), "s:untouched");
    EXPECT_EQ(atombuf_save(x, out, 2), 2);
    atombuf_free(x);
}

TEST(AtomBuf, MiscFlagsPatchersAndSeparatorsBeforeTheEnd) {
    struct Case {
        const char *text;
        int32_t flags;
    } cases[] = {{"p foo", 1}, {"patcher", 1}, {"foo ; bar", 2}, {"foo ;", 0}, {"p x , y", 3}, {"", 0}};
    // Bit 1 marks text beginning with p or patcher, and bit 2 a separator with something after it.
    // So "foo ;" gives 0, as its separator is last, and "p x , y" gives 1 + 2 = 3.
    for (auto &c : cases) {
        t_atombuf *x = fromText(c.text);
        EXPECT_EQ(atombuf_misc(x), c.flags) << c.text;
        atombuf_free(x);
    }
}

TEST(AtomBuf, TextBothWays) {
    t_atombuf *x = fromText("metro 100 , \"a b\" $1 x\\;y 2.5 ;");
    EXPECT_EQ(showAll(x), (Shown{"s:metro", "l:100", ",", "s:a b", "$1", "s:x;y", "f:2.500000", ";"}));
    // Written back, separators follow the previous word without a space, the symbol with a space
    // regains its quotes and the inner semicolon its backslash. The closing semicolon ends the
    // line with \r\n.
    EXPECT_EQ(toText(x), "metro 100, \"a b\" $1 x\\;y 2.5;\r\n");
    // The old buffer is replaced.
    char *p = const_cast<char *>("other");
    // Here x is not null on entry, and the length 5 covers exactly the word other.
    atombuf_text(&x, &p, 5);
    EXPECT_EQ(showAll(x), Shown{"s:other"});
    atombuf_free(x);

    // Blanks alone give a valid buffer without atoms, and its text is empty, with no line ending.
    t_atombuf *empty = fromText("   ");
    EXPECT_EQ(atombuf_count(empty), 0);
    EXPECT_EQ(toText(empty), "");
    atombuf_free(empty);
}

TEST(AtomBuf, TextStopsAtTheWorkAreaLimit) {
    std::string text;
    // The numbers start at 0, so each value equals its position. The last of the 4096 atoms kept
    // must be 4095, which shows that the excess was cut from the end.
    for (int i = 0; i < 5000; ++i) text += std::to_string(i) + " ";
    ConsoleCapture console;
    t_atombuf *x = fromText(text);
    EXPECT_TRUE(console.contains("atombuf_text"));
    ASSERT_EQ(x->a_argc, 4096);
    EXPECT_EQ(show(x->a_argv[4095]), "l:4095");
    atombuf_free(x);

    // Exactly the limit, with a trailing blank, must fit without a message: the report is for text
    // that goes beyond it.
    std::string exact;
    for (int i = 0; i < 4096; ++i) exact += "a ";
    ConsoleCapture quiet;
    t_atombuf *y = fromText(exact);
    EXPECT_EQ(y->a_argc, 4096);
    EXPECT_FALSE(quiet.contains("atombuf_text"));
    atombuf_free(y);
}

TEST(AtomBuf, EvalUsesItsArgumentsFromOne) {
    receivedLog().clear();
    // The recorder is bound to the name that opens the text, so evaluation finds it as the
    // receiver and the rest arrives as its message.
    BoundRecorder r("atombuftest_r");
    t_atombuf *x = fromText("atombuftest_r go $1 $2");
    // $1 takes the first element of the array, 5, and $2 the second, z.
    std::vector<t_atom> args = {L(5), S("z")};
    EXPECT_EQ(atombuf_eval(x, 2, args.data(), nullptr), r.object());
    EXPECT_EQ(describeReceived(), std::vector<std::string>{"atombuftest_r go 5 z"});
    receivedLog().clear();
    ConsoleCapture console;
    // With no arguments the dollar atoms are not replaced by zeros; they arrive in their written
    // form.
    atombuf_eval(x, 0, nullptr, nullptr);
    EXPECT_EQ(describeReceived(), std::vector<std::string>{"atombuftest_r go $1 $2"});
    atombuf_free(x);

    // At most 19 arguments.
    receivedLog().clear();
    t_atombuf *y = fromText("atombuftest_r last $9");
    std::vector<t_atom> many;
    // Each value equals its position counted from one, so $9 must give 9 although 25 arguments are
    // passed.
    for (int i = 1; i <= 25; ++i) many.push_back(L(i));
    atombuf_eval(y, 25, many.data(), nullptr);
    EXPECT_EQ(describeReceived(), std::vector<std::string>{"atombuftest_r last 9"});
    atombuf_free(y);
}

TEST(AtomBuf, PoundArgumentsAreReplaced) {
    t_atombuf *x = fromText("#1 #2-suffix plain #5");
    // Here the number is the array index itself: #1 takes args[1], 42, and #2 inside a symbol
    // takes args[2], giving name-suffix. #5 is past the three arguments and becomes the long 0.
    std::vector<t_atom> args = {L(0), L(42), S("name")};
    EXPECT_EQ(atombuf_replacepoundargs(x, 3, args.data()), 1);
    EXPECT_EQ(showAll(x), (Shown{"l:42", "s:name-suffix", "s:plain", "l:0"}));
    // Nothing is left to replace, so the second call reports 0.
    EXPECT_EQ(atombuf_replacepoundargs(x, 3, args.data()), 0);
    atombuf_free(x);

    t_atombuf *y = fromText("%1 %7");
    // With % as the marker and 1 as the last argument, %7, which has no argument, stays a symbol
    // instead of becoming 0, and is written with # as #7.
    EXPECT_EQ(atombuf_substargs(y, 3, args.data(), '%', 1), 1);
    EXPECT_EQ(showAll(y), (Shown{"l:42", "s:#7"}));
    atombuf_free(y);
}

TEST(AtomBuf, BinbufToAtombufCopiesEveryAtom) {
    t_binbuf *b = binbuf_new();
    t_atom atoms[] = {S("a"), S(";"), L(3), S("$2"), F(1.5)};
    binbuf_append(b, nullptr, 5, atoms);
    t_atombuf *x = binbuf_toatombuf(b);
    EXPECT_EQ(showAll(x), (Shown{"s:a", ";", "l:3", "$2", "f:1.500000"}));
    // The atom buffer is freed before the binbuf, and each is released on its own.
    atombuf_free(x);
    object_free(b);
    EXPECT_EQ(binbuf_toatombuf(nullptr), nullptr);
}

TEST(CloneAtoms, CopiesHoldClonesAndNeverTheSourceObject) {
    FreeLog::get().reset();
    // The lambda can name this static without a capture. It reads it when a clone is requested, by
    // which time the initialization has finished.
    static t_class *clonable = [] {
        t_class *k = class_new("cloneatoms_test_clonable", nullptr, reinterpret_cast<method>(countedFree),
                               int32_t(sizeof(Counted)), nullptr, 0);
        class_addmethod(k, asMethod([](Counted *x) -> void * {
                            auto *copy = static_cast<Counted *>(object_alloc(clonable));
                            copy->id = x->id + 100;
                            return copy;
                        }),
                        "object_clone", ATOMTYPE_CANT, 0);
        return k;
    }();
    auto *c = static_cast<Counted *>(object_alloc(clonable));
    c->id = 1;
    Counted *plain = makeCounted(2);
    t_atom src[] = {objAtom(c), objAtom(plain), L(7)};

    DebugOutputCapture debug;
    // A count of 0 with a null pointer asks for a new block, whose pointer and count come back in
    // out and n.
    t_atom_long n = 0;
    t_atom *out = nullptr;
    ASSERT_EQ(cloneatoms(3, src, &n, &out), KERNEL_ERR_NONE);
    std::string told = debug.take();
    ASSERT_EQ(n, 3);
    EXPECT_EQ(reinterpret_cast<Counted *>(out[0].a_w.w_obj)->id, 101);
    EXPECT_EQ(out[1].a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(out[1].a_w.w_obj, nullptr);
    EXPECT_EQ(show(out[2]), "l:7");
    EXPECT_NE(told.find("cloneatoms: non-clonable object; class is collections_test_counted"), std::string::npos);
    // Freeing the block does not free the objects in it, so the clone has to go first while its
    // pointer can still be read.
    object_free(out[0].a_w.w_obj);
    sysmem_freeptr(out);

    // Into the caller's array, clipped to its count.
    t_atom mine[1];
    t_atom *p = mine;
    // The count is the capacity on entry, so only the first of the three source atoms is cloned,
    // and p still leads to mine.
    n = 1;
    ASSERT_EQ(cloneatoms(3, src, &n, &p), KERNEL_ERR_NONE);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p, mine);
    object_free(mine[0].a_w.w_obj);
    object_free(c);
    object_free(plain);
    EXPECT_EQ(cloneatoms(1, src, nullptr, &p), KERNEL_ERR_GENERIC);
}

TEST(AtomEquals, NumbersCompareAcrossTypes) {
    // The address is made up and must not be followed. The two atoms hold the same pointer, yet
    // object atoms are expected to compare as unequal.
    t_atom o1 = objAtom(reinterpret_cast<void *>(0x10)), o2 = o1;
    struct Case {
        t_atom a, b;
        int32_t equal;
    } cases[] = {
        {L(3), F(3.0005), 1},
        {L(3), F(3.01), 0},
        {F(-2.9995), L(-3), 0},
        {F(-3.0005), L(-3), 1},
        {L(3), L(3), 1},
        {L(3), L(4), 0},
        {F(2.5), F(2.5), 1},
        {F(NAN), F(NAN), 0},
        {F(NAN), L(0), 0},
        {S("a"), S("a"), 1},
        {S("a"), S("b"), 0},
        {S("3"), L(3), 0},
        {o1, o2, 0},
        {typed(ATOMTYPE_SEMI), typed(ATOMTYPE_SEMI), 0},
        {typed(ATOMTYPE_DOLLAR, 1), typed(ATOMTYPE_DOLLAR, 1), 0},
        {F(5e9), L(5000000000LL), 0},
    };
    // Each pair is compared in both orders, so the result must not depend on which side holds the
    // float. Both -2.9995 and -3.0005 lie 0.0005 from -3, but only the second, whose whole part is
    // -3, counts as equal.
    for (auto &c : cases) {
        EXPECT_EQ(atom_equals(&c.a, &c.b), c.equal) << show(c.a) << " " << show(c.b);
        EXPECT_EQ(atom_equals(&c.b, &c.a), c.equal) << show(c.b) << " " << show(c.a);
    }
    EXPECT_EQ(atom_equals(nullptr, &o1), 0);
}
