/*
 * Checks the functions that build arrays of atoms from a format string with variable arguments,
 * and those that read such arrays back into C variables. Each letter consumes its own arguments
 * and makes or takes atoms in order, so one wrong step shifts everything after it, and many of the
 * checks look for such a shift. The count and array pointer are used in two ways: zero and null
 * ask for a new block that the caller frees, while a given array limits how much is written. The
 * later tests do the same for the plain array converters and for binbufs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/atom_text.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/format.h"
#include "tessel/object/object.h"

using tessel::test::ConsoleCapture;

namespace {

using tessel::test::textOf;

// Holds a result whose block is allocated by the call under test. The zero count and null pointer
// it starts with are what asks for the allocation, and the destructor frees the block however the
// test ends.
struct Made {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ~Made() { sysmem_freeptr(av); }
    std::string text() const { return textOf(ac, av); }
};

struct Valued {
    t_object ob;
    int32_t level;
};

t_class *valuedClass() {
    static t_class *c = [] {
        t_class *k = class_new("format_test_valued", nullptr, nullptr, int32_t(sizeof(Valued)), nullptr, 0);
        class_addattr(k, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(Valued, level))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST(Format, WithoutAnArrayAllocatesExactlyTheAtomsMade) {
    Made m;
    ASSERT_EQ(atom_setformat(&m.ac, &m.av, "lsf", 3, gensym("three"), 0.5), 0);
    ASSERT_EQ(m.ac, 3);
    // The block is sized to the atoms made, with no spare room.
    EXPECT_EQ(sysmem_ptrsize(m.av), 3 * sizeof(t_atom));
    EXPECT_EQ(m.av[0].a_type, ATOMTYPE_LONG);
    EXPECT_EQ(m.av[0].a_w.w_long, 3);
    EXPECT_EQ(m.av[1].a_w.w_sym, gensym("three"));
    EXPECT_EQ(m.av[2].a_type, ATOMTYPE_FLOAT);
    EXPECT_DOUBLE_EQ(m.av[2].a_w.w_float, 0.5);
}

TEST(Format, IntoACallersArrayStopsAtItsCount) {
    t_atom room[2];
    t_atom *av = room;
    t_atom_long ac = 2;
    ASSERT_EQ(atom_setformat(&ac, &av, "lsf", 3, gensym("three"), 0.5), 0);
    // On entry ac was the room in the array, and now it is the number of atoms written. The third
    // value is dropped without an error, and av must still point at the caller's array.
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(av, room);
    EXPECT_EQ(textOf(ac, av), "3 three");
}

TEST(Format, NoAtomsAllocatesNothing) {
    Made m;
    // A format that yields no atoms succeeds and leaves the pointer null.
    ASSERT_EQ(atom_setformat(&m.ac, &m.av, "?"), 0);
    EXPECT_EQ(m.ac, 0);
    EXPECT_EQ(m.av, nullptr);
    EXPECT_EQ(atom_setformat(nullptr, &m.av, "l", 1), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(atom_setformat(&m.ac, &m.av, nullptr), KERNEL_ERR_INVALID_PTR);
}

TEST(Format, EachLetterMakesItsAtoms) {
    t_atom one;
    atom_setsym(&one, gensym("given"));
    uint8_t chars[] = {1, 255};
    int64_t bigs[] = {INT64_MAX};
    float floats[] = {0.25f};
    double doubles[] = {1.5, 2.5};
    t_symbol *syms[] = {gensym("p"), gensym("q")};
    t_object *objs[] = {reinterpret_cast<t_object *>(valuedClass())};
    t_atom atoms[2];
    atom_setlong(atoms, 7);
    atom_setlong(atoms + 1, 8);
    const char *texts[] = {"t1", nullptr};
    Made m;
    // Lowercase letters take one argument, capitals a count and then an array. Nothing converts
    // variable arguments to the expected type, so the 64-bit value for x and the null atom pointer
    // need their casts. The first seven letters make one atom each, at 0 to 6; the arrays follow
    // with 2, 2, 1, 1, 2, 2, 1 and 2 atoms, which brings the total to 20.
    ASSERT_EQ(atom_setformat(&m.ac, &m.av, "aacxdozACXFDSOZ", &one, static_cast<t_atom *>(nullptr), 65,
                             int64_t(1) << 40, 2.25, objs[0], "text", 2, atoms, 2, chars, 1, bigs, 1, floats, 2,
                             doubles, 2, syms, 1, objs, 2, texts),
              0);
    ASSERT_EQ(m.ac, 20);
    EXPECT_EQ(m.av[0].a_w.w_sym, gensym("given"));
    EXPECT_EQ(m.av[1].a_type, ATOMTYPE_LONG); // a null atom pointer gives the long 0
    EXPECT_EQ(m.av[1].a_w.w_long, 0);
    EXPECT_EQ(m.av[2].a_w.w_long, 65);
    EXPECT_EQ(m.av[3].a_w.w_long, int64_t(1) << 40);
    EXPECT_DOUBLE_EQ(m.av[4].a_w.w_float, 2.25);
    EXPECT_EQ(m.av[5].a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(m.av[6].a_w.w_sym, gensym("text"));
    EXPECT_EQ(m.av[7].a_w.w_long, 7);
    EXPECT_EQ(m.av[8].a_w.w_long, 8);
    EXPECT_EQ(m.av[9].a_w.w_long, 1);
    // Chars are unsigned here: the byte 255 must not turn into -1.
    EXPECT_EQ(m.av[10].a_w.w_long, 255);
    EXPECT_EQ(m.av[11].a_w.w_long, INT64_MAX);
    EXPECT_DOUBLE_EQ(m.av[12].a_w.w_float, 0.25);
    EXPECT_DOUBLE_EQ(m.av[14].a_w.w_float, 2.5);
    EXPECT_EQ(m.av[16].a_w.w_sym, gensym("q"));
    EXPECT_EQ(m.av[17].a_w.w_obj, objs[0]);
    EXPECT_EQ(m.av[18].a_w.w_sym, gensym("t1"));
    EXPECT_EQ(m.av[19].a_w.w_sym, gensym("<NULL>"));
}

TEST(Format, NullTextsAndANullTextArrayBecomeNullSymbols) {
    Made m;
    // z gives one symbol for its null text, and Z still gives as many as its count says although
    // the array is missing, so there are three in all.
    ASSERT_EQ(atom_setformat(&m.ac, &m.av, "zZ", static_cast<const char *>(nullptr), 2,
                             static_cast<const char **>(nullptr)),
              0);
    EXPECT_EQ(m.text(), "<NULL> <NULL> <NULL>");
}

TEST(Format, ALetterOutsideTheTableTakesNoArgument) {
    Made m;
    // If ? or # took an argument, the second l would no longer receive the 2.
    ASSERT_EQ(atom_setformat(&m.ac, &m.av, "l?#l", 1, 2), 0);
    EXPECT_EQ(m.text(), "1 2");
}

TEST(Format, TheSourceLettersGatherFromTheirSources) {
    auto *x = static_cast<Valued *>(object_alloc(valuedClass()));
    x->level = 42;
    t_binbuf *b = binbuf_new();
    t_atom two[2];
    atom_setsym(two, gensym("from"));
    atom_setlong(two + 1, 9);
    binbuf_append(b, nullptr, 2, two);
    Made m;
    // @ takes an attribute name and an object and gives the value, 42. b copies the atoms of a
    // binbuf, p parses its text into a long, a symbol and a float, and v turns an object into a
    // descriptive text.
    ASSERT_EQ(atom_setformat(&m.ac, &m.av, "@bpv", gensym("level"), x, b, "6 seven 8.", x), 0);
    EXPECT_EQ(m.text(), "42 from 9 6 seven 8. \"object (format_test_valued)\"");
    freeobject(reinterpret_cast<t_object *>(b));
    freeobject(&x->ob);
}

TEST(Format, TheTesterAttributeValueFormat) {
    double ds[] = {1, 2, 3, 4};
    Made m;
    ASSERT_EQ(atom_setformat(&m.ac, &m.av, "cDsp", 0, 4, ds, gensym("five"), "6 seven 8."), 0);
    EXPECT_EQ(m.text(), "0 1. 2. 3. 4. five 6 seven 8.");
}

TEST(Format, TheLLetterWarnsEachTimeInBothDirections) {
    ConsoleCapture console;
    int32_t vals[] = {1, 2};
    Made m;
    // Two letters in one call must warn twice, while the single L in the reading call warns once,
    // whatever its count.
    atom_setformat(&m.ac, &m.av, "LL", 1, vals, 1, vals + 1);
    int32_t back[2] = {};
    atom_getformat(m.ac, m.av, "L", 2, back);
    size_t setting = 0, getting = 0;
    for (const std::string &t : console.texts()) {
        if (t == "atom_setformat: warning! 'L' is ambiguous!") ++setting;
        if (t == "atom_getformat: warning! 'L' is ambiguous!") ++getting;
    }
    EXPECT_EQ(setting, 2u);
    EXPECT_EQ(getting, 1u);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[1], 2);
}

TEST(Format, GettingStopsWhenTheAtomsRunOut) {
    t_atom av[5];
    for (int i = 0; i < 5; ++i) atom_setlong(av + i, 10 + i);
    int64_t into[10] = {};
    ASSERT_EQ(atom_getformat(5, av, "X", 10, into), 0);
    // Ten places are offered but only five atoms exist: the last atom lands at index 4 and the
    // places after it keep their zeros. Running out is not an error.
    EXPECT_EQ(into[4], 14);
    EXPECT_EQ(into[5], 0);

    int32_t first = 0, second = -1;
    atom_getformat(1, av, "ll", &first, &second);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, -1);
}

TEST(Format, GettingStoresEachKindAndANullPointerStillConsumes) {
    Made m;
    // Makes nine atoms for the nine letters read below, in the same order.
    atom_setformat(&m.ac, &m.av, "lllfdsslz", 300, 5, 6, 0.5, 0.25, gensym("name"), gensym("notobj"), 1,
                   "word");
    uint8_t c = 0;
    int32_t l = 0;
    float f = 0;
    double d = 0;
    t_symbol *s = nullptr;
    t_object *o = reinterpret_cast<t_object *>(1);
    int64_t x = 0;
    const char *z = nullptr;
    // The null pointers for l and a skip the atoms 5 and 6 without storing them. f gets 0.5 only
    // because both were consumed.
    ASSERT_EQ(atom_getformat(m.ac, m.av, "clafdsoxz", &c, static_cast<int32_t *>(nullptr), nullptr, &f, &d, &s,
                             &o, &x, &z),
              0);
    // Storing into a byte keeps the low eight bits, so 300 becomes 44.
    EXPECT_EQ(c, uint8_t(300 & 0xFF));
    EXPECT_EQ(l, 0);
    EXPECT_FLOAT_EQ(f, 0.5f);
    EXPECT_DOUBLE_EQ(d, 0.25);
    EXPECT_EQ(s, gensym("name"));
    EXPECT_EQ(o, nullptr); // no object atom
    EXPECT_EQ(x, 1);
    EXPECT_STREQ(z, "word");
}

TEST(Format, ArrayConvertersTakeTheLesserCount) {
    t_atom av[3];
    for (int i = 0; i < 3; ++i) atom_setlong(av + i, i + 1);
    t_atom_long two[2] = {};
    // Three atoms for two places: two are copied, and the error code says that not everything
    // fitted. With four places the call succeeds and the extra place is left alone.
    EXPECT_EQ(atom_getlong_array(3, av, 2, two), KERNEL_ERR_GENERIC);
    EXPECT_EQ(two[0], 1);
    EXPECT_EQ(two[1], 2);
    t_atom_long four[4] = {};
    EXPECT_EQ(atom_getlong_array(3, av, 4, four), 0);
    EXPECT_EQ(four[3], 0);

    double ds[4] = {9, 8, 7, 6};
    // In this direction the values are the source, and the fourth has no atom to go to. The three
    // that fit are written all the same.
    EXPECT_EQ(atom_setdouble_array(3, av, 4, ds), KERNEL_ERR_GENERIC);
    EXPECT_DOUBLE_EQ(av[2].a_w.w_float, 7);
    // No atoms, no array or a negative count means that there is nothing to do, which counts as
    // success even though values were offered.
    EXPECT_EQ(atom_setdouble_array(0, av, 4, ds), 0);
    EXPECT_EQ(atom_setdouble_array(3, nullptr, 4, ds), 0);
    EXPECT_EQ(atom_getlong_array(3, av, -1, four), 0);

    uint8_t chars[] = {200};
    atom_setchar_array(1, av, 1, chars);
    EXPECT_EQ(av[0].a_w.w_long, 200);
    // The array starts with non-null pointers, so that finding null proves the converter wrote
    // there for an atom that holds no object.
    t_object *objs[3] = {reinterpret_cast<t_object *>(1), reinterpret_cast<t_object *>(1),
                         reinterpret_cast<t_object *>(1)};
    atom_getobj_array(3, av, 3, objs);
    EXPECT_EQ(objs[0], nullptr);
    t_symbol *syms[1] = {};
    atom_setsym(av, gensym("s"));
    atom_getsym_array(1, av, 1, syms);
    EXPECT_EQ(syms[0], gensym("s"));
}

TEST(Format, BinbufAtomsIntoACallersArrayStayWithinIt) {
    t_binbuf *b = binbuf_new();
    t_atom five[5];
    for (int i = 0; i < 5; ++i) atom_setlong(five + i, i);
    binbuf_append(b, nullptr, 5, five);
    t_atom room[4];
    // A marker just past the three atoms offered to the call; it must still be -7 after five atoms
    // were available to copy.
    atom_setlong(room + 3, -7);
    t_atom *av = room;
    t_atom_long ac = 3;
    EXPECT_EQ(atom_setbinbuf(&ac, &av, b), 0);
    EXPECT_EQ(ac, 3);
    EXPECT_EQ(room[3].a_w.w_long, -7);

    Made all;
    EXPECT_EQ(atom_setbinbuf(&all.ac, &all.av, b), 0);
    EXPECT_EQ(all.text(), "0 1 2 3 4");
    freeobject(reinterpret_cast<t_object *>(b));

    Made none;
    // A null binbuf counts as an empty one, whereas a null count pointer is an error.
    EXPECT_EQ(atom_setbinbuf(&none.ac, &none.av, nullptr), 0);
    EXPECT_EQ(none.ac, 0);
    EXPECT_EQ(atom_setbinbuf(nullptr, &none.av, nullptr), KERNEL_ERR_INVALID_PTR);
}
