// Atom values: setters, converting getters, argument lists, the class tests
// of object atoms and the allocation helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/string_utils.h"

#include "tests/support/atom_makers.h"

using tessel::test::ConsoleCapture;
using tessel::test::DebugOutputCapture;

using tessel::test::floatAtom;
using tessel::test::longAtom;
using tessel::test::symAtom;

namespace {

t_atom objAtom(void *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// A stand-in for the string class: only its name and its "getptr" matter here.
struct FakeString {
    // The object header stands first, so a pointer to the struct is also a pointer to its
    // t_object.
    t_object ob;
    const char *text;
};
// Hands out the stored pointer itself, not a copy, and it may be null; the empty string object
// below relies on that.
void *fakeGetptr(FakeString *x) { return const_cast<char *>(x->text); }

// Makes a class with no constructor or free function, sized for FakeString. Each class gets
// "getptr", even those not named "string", so a getter that skipped the name check would find text
// there and fail the test.
t_class *classNamed(const char *name) {
    t_class *c = class_new(name, nullptr, nullptr, int32_t(sizeof(FakeString)), nullptr, 0, 0);
    class_addmethod(c, reinterpret_cast<method>(fakeGetptr), "getptr", ATOMTYPE_CANT, 0);
    return c;
}

// The static classes are made once, all four on the first call, and shared by later calls. A name
// outside the first three falls through to "somethingelse", so newFake("other", ...) is an object
// of that class.
FakeString *newFake(const char *classname, const char *text) {
    static t_class *stringClass = classNamed("string");
    static t_class *dictClass = classNamed("dictionary");
    static t_class *arrayClass = classNamed("atomarray");
    static t_class *otherClass = classNamed("somethingelse");
    t_class *c = std::strcmp(classname, "string") == 0       ? stringClass
                 : std::strcmp(classname, "dictionary") == 0 ? dictClass
                 : std::strcmp(classname, "atomarray") == 0  ? arrayClass
                                                             : otherClass;
    auto *x = static_cast<FakeString *>(object_alloc(c));
    x->text = text;
    return x;
}

} // namespace

TEST(Atom, SettersStoreTagAndValueAndRefuseNull) {
    t_atom a;
    // -9000000000 does not fit in 32 bits, so a setter that narrowed the value would be caught
    // here.
    EXPECT_EQ(atom_setlong(&a, -9000000000LL), KERNEL_ERR_NONE);
    EXPECT_EQ(a.a_type, ATOMTYPE_LONG);
    EXPECT_EQ(a.a_w.w_long, -9000000000LL);
    EXPECT_EQ(atom_setfloat(&a, 2.5), KERNEL_ERR_NONE);
    EXPECT_EQ(a.a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(a.a_w.w_float, 2.5);
    EXPECT_EQ(atom_setsym(&a, gensym("x")), KERNEL_ERR_NONE);
    EXPECT_EQ(a.a_type, ATOMTYPE_SYM);
    // Symbols are compared by pointer: gensym gives the same symbol for the same text.
    EXPECT_EQ(a.a_w.w_sym, gensym("x"));
    // The setter only stores the address. An atom's own address will do here, since nothing looks
    // inside it as an object.
    EXPECT_EQ(atom_setobj(&a, &a), KERNEL_ERR_NONE);
    EXPECT_EQ(a.a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(atom_getobj(&a), static_cast<void *>(&a));

    EXPECT_EQ(atom_setlong(nullptr, 1), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(atom_setfloat(nullptr, 1), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(atom_setsym(nullptr, nullptr), KERNEL_ERR_INVALID_PTR);
    EXPECT_EQ(atom_setobj(nullptr, nullptr), KERNEL_ERR_INVALID_PTR);
}

TEST(Atom, GettersOfANullAtomGiveTheEmptyValues) {
    EXPECT_EQ(atom_gettype(nullptr), 0);
    EXPECT_EQ(atom_getlong(nullptr), 0);
    EXPECT_EQ(atom_getfloat(nullptr), 0.0);
    EXPECT_EQ(atom_getsym(nullptr), gensym(""));
    EXPECT_EQ(atom_getobj(nullptr), nullptr);
    EXPECT_EQ(atom_getcharfix(nullptr), 0);
}

TEST(Atom, GetlongConvertsEachType) {
    struct Case {
        t_atom atom;
        t_atom_long expected;
    } cases[] = {
        {longAtom(INT64_MAX), INT64_MAX},
        {floatAtom(-2.7), -2},
        {floatAtom(2.9), 2},
        {floatAtom(3.9e9), INT32_MIN}, // through 32 bits, as documented
        {floatAtom(-3.9e9), INT32_MIN},
        {floatAtom(NAN), INT32_MIN},
        {floatAtom(2147483647.5), 2147483647},
        {symAtom("42"), 42},
        {symAtom("  -17abc"), -17},
        {symAtom("+8"), 8},
        {symAtom("99999999999999999999"), INT64_MAX},
        {objAtom(nullptr), 0},
    };
    for (auto &c : cases) EXPECT_EQ(atom_getlong(&c.atom), c.expected) << atom_string(&c.atom);
}

// A symbol is read as a float and then widened, so "0.1" gives 0.1f, which differs from the double
// 0.1 held by a float atom. For the same reason "1e60" is infinite: it is past the largest float,
// about 3.4e38, though a double could hold it. Exponents count here and trailing letters are
// ignored, so "1.5e3x" is 1500.
TEST(Atom, GetfloatConvertsEachTypeAndReadsSymbolsAsSinglePrecision) {
    t_atom l = longAtom(-3), f = floatAtom(0.1), s = symAtom("0.1"), e = symAtom("1.5e3x"), o = objAtom(nullptr);
    EXPECT_EQ(atom_getfloat(&l), -3.0);
    EXPECT_EQ(atom_getfloat(&f), 0.1);
    EXPECT_EQ(atom_getfloat(&s), double(0.1f));
    EXPECT_NE(atom_getfloat(&s), 0.1);
    EXPECT_EQ(atom_getfloat(&e), 1500.0);
    EXPECT_EQ(atom_getfloat(&o), 0.0);
    t_atom big = symAtom("1e60"), neg = symAtom("-1e60");
    EXPECT_TRUE(std::isinf(atom_getfloat(&big)) && atom_getfloat(&big) > 0);
    EXPECT_TRUE(std::isinf(atom_getfloat(&neg)) && atom_getfloat(&neg) < 0);
}

// Each of the four conversions warns once, in call order: entries 0 and 1 belong to "abc", 2 and 3
// to "+-1". The size is asserted first because the lines after it index the list.
TEST(Atom, SymbolsThatAreNotNumbersWarnAndGiveZero) {
    ConsoleCapture console;
    t_atom a = symAtom("abc");
    EXPECT_EQ(atom_getlong(&a), 0);
    EXPECT_EQ(atom_getfloat(&a), 0.0);
    t_atom sign = symAtom("+-1");
    EXPECT_EQ(atom_getlong(&sign), 0);
    EXPECT_EQ(atom_getfloat(&sign), 0.0);
    auto e = console.entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].text, "abc: bad number");
    EXPECT_EQ(e[0].kind, 2); // a warning
    EXPECT_EQ(e[2].text, "+-1: bad number");
}

// Longs are clamped to 0..255 as they are. Floats are scaled by 255 first: 0.5 gives 127.5, cut to
// 127, and 2.0 gives 510, clamped to 255. A very large float such as 1e12 comes out as 0, not 255.
// Symbols are not converted, so "9" gives 0.
TEST(Atom, GetcharfixClampsToAByte) {
    struct Case {
        t_atom atom;
        int32_t expected;
    } cases[] = {
        {longAtom(-5), 0},     {longAtom(128), 128},   {longAtom(1000), 255}, {floatAtom(0.5), 127},
        {floatAtom(1.0), 255}, {floatAtom(2.0), 255},  {floatAtom(-1), 0},    {floatAtom(1e12), 0},
        {symAtom("9"), 0},
    };
    for (auto &c : cases) EXPECT_EQ(atom_getcharfix(&c.atom), c.expected) << atom_string(&c.atom);
}

TEST(Atom, GetsymGivesSymbolsAndTheTextOfStringObjects) {
    t_atom s = symAtom("abc"), l = longAtom(1), nullsym;
    // This atom is tagged as a symbol but holds a null pointer; the getter must give a real symbol
    // for it all the same.
    atom_setsym(&nullsym, nullptr);
    EXPECT_EQ(atom_getsym(&s), gensym("abc"));
    EXPECT_EQ(atom_getsym(&l), gensym(""));
    EXPECT_EQ(atom_getsym(&nullsym), gensym(""));

    FakeString *str = newFake("string", "from a string");
    FakeString *empty = newFake("string", nullptr);
    // This object also has text and a "getptr", but its class name is not "string", so the text
    // must not come through.
    FakeString *other = newFake("other", "not a string");
    t_atom a = objAtom(str), b = objAtom(empty), c = objAtom(other);
    EXPECT_EQ(atom_getsym(&a), gensym("from a string"));
    EXPECT_EQ(atom_getsym(&b), gensym(""));
    EXPECT_EQ(atom_getsym(&c), gensym(""));
    object_free(str);
    object_free(empty);
    object_free(other);
}

TEST(Atom, ClassTestsMatchLiveObjectsByClassName) {
    FakeString *str = newFake("string", "s"), *dict = newFake("dictionary", nullptr),
               *array = newFake("atomarray", nullptr);
    // The last of these is a symbol whose text is "string": the tests must look at the atom's tag
    // and the object's class, not at matching text.
    t_atom s = objAtom(str), d = objAtom(dict), a = objAtom(array), n = objAtom(nullptr), sym = symAtom("string");
    t_object notAnObject{}; // readable, but without the live mark
    t_atom bad = objAtom(&notAnObject);
    EXPECT_EQ(atomisstring(&s), 1);
    EXPECT_EQ(atomisdictionary(&d), 1);
    EXPECT_EQ(atomisatomarray(&a), 1);
    EXPECT_EQ(atomisstring(&d), 0);
    EXPECT_EQ(atomisdictionary(&a), 0);
    EXPECT_EQ(atomisatomarray(&s), 0);
    // None of the three holds a live object: one has a null pointer, one is a symbol and one lacks
    // the live mark. Each class test must answer 0 for all of them.
    for (t_atom *x : {&n, &sym, &bad}) {
        EXPECT_EQ(atomisstring(x), 0);
        EXPECT_EQ(atomisdictionary(x), 0);
        EXPECT_EQ(atomisatomarray(x), 0);
    }
    EXPECT_EQ(atomisstring(nullptr), 0);
    object_free(str);
    object_free(dict);
    object_free(array);
}

TEST(Atom, ArgumentGettersCheckTheIndexAndConvert) {
    t_atom av[3] = {longAtom(4), floatAtom(2.25), symAtom("name")};
    // The starting values differ from each expected result, so a getter that stored nothing would
    // be noticed.
    t_atom_long l = -1;
    float f = -1;
    double d = -1;
    t_symbol *s = nullptr;
    EXPECT_EQ(atom_arg_getlong(&l, 1, 3, av), 0);
    EXPECT_EQ(l, 2);
    EXPECT_EQ(atom_arg_getfloat(&f, 0, 3, av), 0);
    EXPECT_EQ(f, 4.0f);
    EXPECT_EQ(atom_arg_getdouble(&d, 1, 3, av), 0);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(atom_arg_getsym(&s, 2, 3, av), 0);
    EXPECT_EQ(s, gensym("name"));

    // Index 3 of 3 is the first one past the end. The other calls try a negative index, an empty
    // list and a null array, and the 77 must survive them all.
    l = 77;
    EXPECT_EQ(atom_arg_getlong(&l, 3, 3, av), -1);
    EXPECT_EQ(atom_arg_getlong(&l, -1, 3, av), -1);
    EXPECT_EQ(atom_arg_getlong(&l, 0, 0, av), -1);
    EXPECT_EQ(atom_arg_getlong(&l, 0, 3, nullptr), -1);
    EXPECT_EQ(l, 77); // nothing stored on failure
    EXPECT_EQ(atom_arg_getlong(nullptr, 0, 3, av), -1);
    EXPECT_EQ(atom_arg_getfloat(nullptr, 0, 3, av), -1);
    EXPECT_EQ(atom_arg_getdouble(nullptr, 0, 3, av), -1);
    EXPECT_EQ(atom_arg_getsym(nullptr, 0, 3, av), -1);
}

TEST(AtomAlloc, AllocUsesTheCallersArrayOrAllocatesOne) {
    t_atom mine[2];
    t_atom_long ac = 2;
    t_atom *av = mine;
    // 7 is neither 0 nor 1, so the check below proves that the call wrote the flag.
    char alloc = 7;
    EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
    EXPECT_EQ(av, mine);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(alloc, 0);

    // A count of 0 means there is no caller's array, even though av still points at mine. One atom
    // is allocated, av is redirected to it, and the flag of 1 tells the caller to free it.
    ac = 0;
    EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
    EXPECT_NE(av, mine);
    EXPECT_EQ(ac, 1);
    EXPECT_EQ(alloc, 1);
    sysmem_freeptr(av);

    // A null array also means allocate, and the 5 passed in is ignored: one atom comes back. The
    // flag pointer may be null.
    av = nullptr;
    ac = 5;
    EXPECT_EQ(atom_alloc(&ac, &av, nullptr), 0);
    EXPECT_EQ(ac, 1);
    sysmem_freeptr(av);
    EXPECT_EQ(atom_alloc(nullptr, &av, nullptr), -1);
}

TEST(AtomAlloc, AllocArrayChecksTheCallersSizeOrAllocatesN) {
    t_atom mine[4];
    t_atom_long ac = 4;
    t_atom *av = mine;
    char alloc = 7;
    // The count goes in as the room available and comes out as the number asked for: 4 in, 3 out.
    // The next call therefore sees room for only 3 and refuses 5, although the array itself holds
    // 4.
    EXPECT_EQ(atom_alloc_array(3, &ac, &av, &alloc), 0);
    EXPECT_EQ(ac, 3);
    EXPECT_EQ(av, mine);
    EXPECT_EQ(alloc, 0);
    EXPECT_EQ(atom_alloc_array(5, &ac, &av, &alloc), -1); // 3 < 5
    EXPECT_EQ(ac, 3);

    ac = 0;
    EXPECT_EQ(atom_alloc_array(10, &ac, &av, &alloc), 0);
    EXPECT_EQ(ac, 10);
    EXPECT_EQ(alloc, 1);
    EXPECT_EQ(sysmem_ptrsize(av), 10 * sizeof(t_atom));
    sysmem_freeptr(av);

    av = nullptr;
    ac = 0;
    alloc = 7;
    // Asking for no atoms is answered with the out-of-memory error. Pointer and count stay empty,
    // and the flag is still written, from 7 to 0.
    EXPECT_EQ(atom_alloc_array(0, &ac, &av, &alloc), KERNEL_ERR_OUT_OF_MEM);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(alloc, 0);
}

TEST(AtomAlloc, AFailedAllocationIsReportedOnTheDebuggerOutputOnly) {
    ConsoleCapture console;
    DebugOutputCapture out;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // INT64_MAX atoms take more bytes than 64 bits can count, so no such block can be had. The
    // message is therefore matched only up to the word "size", leaving the number out.
    EXPECT_EQ(atom_alloc_array(INT64_MAX, &ac, &av, nullptr), KERNEL_ERR_OUT_OF_MEM);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(ac, 0);
    EXPECT_NE(out.take().find("sysmem_newptr: unable to allocate block of size"), std::string::npos);
    EXPECT_TRUE(console.entries().empty());
}

TEST(AtomAlloc, DynamicStartUsesTheStaticArrayWhenItIsLargeEnough) {
    t_atom local[8];
    // The limit is inclusive: 8 atoms still fit the local array of 8, and 9 is the first count
    // that allocates, exactly nine atoms.
    EXPECT_EQ(atom_dynamic_start(local, 8, 0), local);
    EXPECT_EQ(atom_dynamic_start(local, 8, 8), local);
    t_atom *big = atom_dynamic_start(local, 8, 9);
    ASSERT_NE(big, nullptr);
    EXPECT_NE(big, local);
    EXPECT_EQ(sysmem_ptrsize(big), 9 * sizeof(t_atom));
    // The end call gets both pointers so that it can tell an allocated array, which it frees, from
    // the local one, which it must leave alone.
    atom_dynamic_end(local, big);
    DebugOutputCapture out;
    atom_dynamic_end(local, local); // neither frees nor reports
    atom_dynamic_end(local, nullptr);
    EXPECT_EQ(out.take(), "");
}

TEST(AtomAlloc, CopyFillsTheCallersArrayOrANewOne) {
    t_atom src[3] = {longAtom(1), floatAtom(2), symAtom("three")};
    t_atom mine[2];
    t_atom_long ac = 2;
    t_atom *av = mine;
    // With a caller's array the count is the room: two of the three atoms are copied, and the cut
    // is not an error.
    EXPECT_EQ(atoms_copy(3, src, &ac, &av), 0);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(av, mine);
    EXPECT_EQ(atom_getlong(&mine[0]), 1);
    EXPECT_EQ(atom_getfloat(&mine[1]), 2.0);

    ac = 0;
    av = nullptr;
    EXPECT_EQ(atoms_copy(3, src, &ac, &av), 0);
    EXPECT_EQ(ac, 3);
    // The copy is compared as raw bytes, so tags and values must both match. The symbol is copied
    // as a pointer, not as text.
    EXPECT_EQ(std::memcmp(av, src, sizeof src), 0);
    sysmem_freeptr(av);

    EXPECT_EQ(atoms_copy(3, src, nullptr, &av), -1);
    EXPECT_EQ(atoms_copy(3, src, &ac, nullptr), -1);
    ac = 0;
    av = nullptr;
    EXPECT_EQ(atoms_copy(0, src, &ac, &av), -1); // nothing to allocate
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(atoms_copy(2, nullptr, &ac, &av), -1);
}
