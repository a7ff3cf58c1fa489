/*
 * Pins down how attributes convert, store, filter, describe and clone their values. Offset
 * attributes read and write a field of a target object, while value attributes hold the atoms
 * themselves and are sent a null target in most tests. An attribute is driven by name through the
 * object_attr_* calls, by messages such as "set" and "get", or by the getter and setter that
 * "getmethod" returns, which also work when it belongs to no class. The Fields class is built once
 * and shared, so tests that alter an attribute use a private one or a clone. Getters fill the
 * caller's atom, or allocate when given a zero count and null pointer, and then the test frees the
 * result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "object/attribute.h"
#include "object/liveness.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

#include "tests/support/atom_makers.h"

using tessel::object::isLiveObject;
using tessel::test::ConsoleCapture;

using tessel::test::floatAtom;
using tessel::test::longAtom;
using tessel::test::symAtom;

namespace {

// Every field is followed by a guard word, so a write wider than the type
// shows.
struct Fields {
    t_object ob;
    uint8_t c;
    // Seven bytes fill the gap up to the next eight-byte boundary, so a char attribute written as
    // four or eight bytes would land here and not in the next field.
    uint8_t guardC[7];
    int32_t l;
    int32_t guardL;
    int32_t i32;
    int32_t guardI;
    t_atom_long al;
    float f32;
    int32_t guardF;
    double f64;
    t_symbol *sym;
    t_object *obj;
    t_object *ptr;
    t_atom atom;
    int16_t path;
    int16_t guardP;
    int32_t arr[4];
    // Holds how many elements of arr are in use. The double array below has no such counter, which
    // is why a short set must zero its tail instead.
    int32_t arrCount;
    double darr[4];
};

t_class *fieldsClass() {
    static t_class *c = [] {
        t_class *k = class_new("attribute_test_fields", nullptr, nullptr, int32_t(sizeof(Fields)), nullptr, 0);
        // One row per single-value attribute: its name, the name of its type and the field's
        // offset. A new type is covered by adding a field above and a row here.
        struct F {
            const char *name, *type;
            size_t offset;
        };
        const F fields[] = {
            {"c", "char", offsetof(Fields, c)},         {"l", "long", offsetof(Fields, l)},
            {"i32", "int32", offsetof(Fields, i32)},    {"al", "atom_long", offsetof(Fields, al)},
            {"f32", "float32", offsetof(Fields, f32)},  {"f64", "float64", offsetof(Fields, f64)},
            {"sym", "symbol", offsetof(Fields, sym)},   {"obj", "object", offsetof(Fields, obj)},
            {"ptr", "pointer", offsetof(Fields, ptr)},  {"atom", "atom", offsetof(Fields, atom)},
            {"path", "filepath", offsetof(Fields, path)},
        };
        for (const F &f : fields)
            class_addattr(k, attr_offset_new(f.name, gensym(f.type), 0, nullptr, nullptr, int32_t(f.offset)));
        // The two offsets at the end are the counter's and the array's, in that order. Swapping
        // them would compile and write counts into the elements.
        class_addattr(k, attr_offset_array_new("arr", gensym("long"), 4, 0, nullptr, nullptr,
                                               int32_t(offsetof(Fields, arrCount)), int32_t(offsetof(Fields, arr))));
        // A count offset of 0 means there is no counter. It cannot clash with a real one, because
        // offset 0 is where the object header starts.
        class_addattr(k, attr_offset_array_new("darr", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(Fields, darr))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The guards get a pattern that is neither zero nor all ones. Too wide a write would overwrite its
// guard with the upper half of the value, 0 for a small positive number and -1 for a negative one,
// and both differ from 0x55.
Fields *newFields() {
    auto *x = static_cast<Fields *>(object_alloc(fieldsClass()));
    x->guardL = x->guardI = x->guardF = 0x55;
    x->guardP = 0x55;
    std::memset(x->guardC, 0x55, sizeof x->guardC);
    return x;
}

// Sets one atom and reads the value back as one atom.
t_atom roundTrip(void *x, const char *name, t_atom in) {
    // These are EXPECT and not ASSERT because a fatal assertion returns without a value and so
    // cannot be used in a function that returns an atom.
    EXPECT_EQ(object_attr_setvalueof(x, gensym(name), 1, &in), KERNEL_ERR_NONE) << name;
    t_atom out;
    // A count of 1 with a pointer to a local atom offers the getter room of its own, so nothing is
    // allocated and nothing needs freeing.
    t_atom_long ac = 1;
    t_atom *av = &out;
    EXPECT_EQ(object_attr_getvalueof(x, gensym(name), &ac, &av), KERNEL_ERR_NONE) << name;
    EXPECT_EQ(ac, 1) << name;
    return out;
}

// Returns the class's shared attribute, not a copy. Whoever wants to add a filter or change the
// type must clone it first, or every Fields object would see the change.
t_object *attrOf(const char *name) { return class_attr_get(fieldsClass(), gensym(name)); }

} // namespace

TEST(Attribute, OffsetAttributesConvertEachTypeAndWriteOnlyItsWidth) {
    Fields *x = newFields();
    t_object *someObject = &x->ob;
    t_atom objAtom;
    atom_setobj(&objAtom, someObject);
    // Only the expected value that matches outType is compared; the other two members in a row are
    // filler.
    struct Case {
        const char *name;
        t_atom in;
        int16_t outType;
        t_atom_long outLong;
        double outFloat;
        t_symbol *outSym;
    };
    // Narrow fields keep the low bits: 300 - 256 = 44 in a byte, 0x100000005 gives 5 in 32 bits,
    // and 70000 - 65536 = 4464 in 16 bits. Fractions are cut off, so 7.9 becomes 7. A float32
    // field gives back 0.1 rounded to float, which is why the expected value is double(0.1f) and
    // not 0.1.
    const Case cases[] = {
        {"c", longAtom(300), ATOMTYPE_LONG, 44, 0, nullptr}, // 300 as an unsigned byte
        {"c", floatAtom(7.9), ATOMTYPE_LONG, 7, 0, nullptr},
        {"l", longAtom(0x100000005LL), ATOMTYPE_LONG, 5, 0, nullptr},
        {"l", longAtom(-3), ATOMTYPE_LONG, -3, 0, nullptr},
        {"i32", longAtom(-2147483648LL), ATOMTYPE_LONG, -2147483648LL, 0, nullptr},
        {"al", longAtom(0x100000005LL), ATOMTYPE_LONG, 0x100000005LL, 0, nullptr},
        {"f32", floatAtom(0.1), ATOMTYPE_FLOAT, 0, double(0.1f), nullptr},
        {"f64", floatAtom(0.1), ATOMTYPE_FLOAT, 0, 0.1, nullptr},
        {"f64", longAtom(3), ATOMTYPE_FLOAT, 0, 3.0, nullptr},
        {"sym", symAtom("hello"), ATOMTYPE_SYM, 0, 0, gensym("hello")},
        {"path", longAtom(70000), ATOMTYPE_LONG, int16_t(70000), 0, nullptr},
    };
    for (const Case &c : cases) {
        t_atom out = roundTrip(x, c.name, c.in);
        EXPECT_EQ(out.a_type, c.outType) << c.name;
        if (c.outType == ATOMTYPE_LONG) {
            EXPECT_EQ(out.a_w.w_long, c.outLong) << c.name;
        }
        if (c.outType == ATOMTYPE_FLOAT) {
            EXPECT_DOUBLE_EQ(out.a_w.w_float, c.outFloat) << c.name;
        }
        if (c.outType == ATOMTYPE_SYM) {
            EXPECT_EQ(out.a_w.w_sym, c.outSym) << c.name;
        }
    }
    // Checked once after the whole table, so one damaged guard shows that some write to the field
    // before it was too wide, but not which one.
    EXPECT_EQ(x->guardL, 0x55);
    EXPECT_EQ(x->guardI, 0x55);
    EXPECT_EQ(x->guardF, 0x55);
    EXPECT_EQ(x->guardP, 0x55);
    EXPECT_EQ(x->guardC[0], 0x55);

    // The object is simply given itself as the value. Only the pointer is compared, so any live
    // object would do.
    t_atom out = roundTrip(x, "obj", objAtom);
    EXPECT_EQ(out.a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(out.a_w.w_obj, someObject);
    out = roundTrip(x, "ptr", longAtom(5)); // not an object atom: null
    EXPECT_EQ(out.a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(out.a_w.w_obj, nullptr);
    t_atom whole = symAtom("kept");
    // An "atom" field keeps the atom as it is, type included, so a symbol goes in and comes out
    // without conversion.
    out = roundTrip(x, "atom", whole);
    EXPECT_EQ(out.a_type, ATOMTYPE_SYM);
    EXPECT_EQ(out.a_w.w_sym, gensym("kept"));
    freeobject(&x->ob);
}

TEST(Attribute, ArrayAttributesKeepAtMostTheirSizeAndCountOrZeroTheRest) {
    Fields *x = newFields();
    // Six values, 1 to 6, go to an attribute of size 4: the last two are dropped, the counter says
    // 4, and the call still reports success.
    t_atom six[6];
    for (int i = 0; i < 6; ++i) atom_setlong(six + i, i + 1);
    ASSERT_EQ(object_attr_setvalueof(x, gensym("arr"), 6, six), KERNEL_ERR_NONE);
    EXPECT_EQ(x->arrCount, 4);
    EXPECT_EQ(x->arr[3], 4);
    // There is room for eight, more than the attribute can hold, so the returned 4 comes from the
    // counter and not from the buffer.
    t_atom_long vals[8] = {};
    EXPECT_EQ(object_attr_getlong_array(x, gensym("arr"), 8, vals), 4);
    EXPECT_EQ(vals[0], 1);
    EXPECT_EQ(vals[3], 4);
    ASSERT_EQ(object_attr_setvalueof(x, gensym("arr"), 2, six), KERNEL_ERR_NONE);
    // A shorter set lowers the counter, and the next read stops at two. What the other elements
    // hold is then not looked at.
    EXPECT_EQ(x->arrCount, 2);
    EXPECT_EQ(object_attr_getlong_array(x, gensym("arr"), 8, vals), 2);

    // All four elements are made nonzero first; otherwise the zeros expected after the short set
    // would prove nothing.
    double d[4] = {1.5, 2.5, 3.5, 4.5};
    object_attr_setdouble_array(x, gensym("darr"), 4, d);
    object_attr_setvalueof(x, gensym("darr"), 2, six); // no count offset: the rest is zeroed
    EXPECT_EQ(x->darr[0], 1.0);
    EXPECT_EQ(x->darr[1], 2.0);
    EXPECT_EQ(x->darr[2], 0.0);
    EXPECT_EQ(x->darr[3], 0.0);
    // The buffer has room for two, yet the result is 4. A caller must limit its loop by its own
    // size and not by the returned number.
    EXPECT_EQ(object_attr_getdouble_array(x, gensym("darr"), 2, d), 4); // the whole count
    freeobject(&x->ob);
}

TEST(Attribute, AValueAttributeHoldsWhatItWasLastGiven) {
    t_object *a = attribute_new("values", gensym("float64"), 0, nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    // A new value attribute has size 1 before anything is set. Sizes and counts travel through
    // object_method as pointers, hence the casts on both sides.
    EXPECT_EQ(object_method(a, gensym("getsize")), reinterpret_cast<void *>(1));
    t_atom three[3] = {floatAtom(1), floatAtom(2), floatAtom(3)};
    object_method(a, gensym("set"), nullptr, reinterpret_cast<void *>(3), three);
    EXPECT_EQ(object_method(a, gensym("getsize")), reinterpret_cast<void *>(3));
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_method(a, gensym("get"), nullptr, &ac, &av);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getfloat(av + 2), 3.0);
    sysmem_freeptr(av);
    // Growing from three to five keeps the values and fills up with zeros: 1, 2, 3, 0, 0.
    object_method(a, gensym("size"), reinterpret_cast<void *>(5));
    // Both must be reset before each get. The old pointer has just been freed, and a count other
    // than zero would offer it as room to write into.
    ac = 0;
    av = nullptr;
    object_method(a, gensym("get"), nullptr, &ac, &av);
    ASSERT_EQ(ac, 5);
    EXPECT_EQ(atom_getfloat(av + 1), 2.0);
    EXPECT_EQ(atom_getfloat(av + 4), 0.0);
    sysmem_freeptr(av);
    // No atoms empties it.
    object_method(a, gensym("set"), nullptr, nullptr, nullptr);
    ac = 0;
    av = nullptr;
    object_method(a, gensym("get"), nullptr, &ac, &av);
    EXPECT_EQ(ac, 0);
    // With no values held nothing is allocated, so there is nothing to free here.
    EXPECT_EQ(av, nullptr);
    // A clone has its own copy of the value.
    object_method(a, gensym("set"), nullptr, reinterpret_cast<void *>(3), three);
    t_object *copy = object_clone(a);
    ASSERT_NE(copy, nullptr);
    // The original shrinks to one value while the clone must still report three, so the two cannot
    // share their storage.
    object_method(a, gensym("set"), nullptr, reinterpret_cast<void *>(1), three);
    EXPECT_EQ(object_method(copy, gensym("getsize")), reinterpret_cast<void *>(3));
    EXPECT_EQ(object_method(copy, gensym("getname")), gensym("values"));
    freeobject(copy);
    freeobject(a);
    // An empty type is "atom".
    t_object *untyped = attribute_new("untyped", nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(object_method(untyped, gensym("gettype")), gensym("atom"));
    freeobject(untyped);
}

TEST(Attribute, ThreadSpecificValuesAreSeenOnlyByTheirThread) {
    auto *a = static_cast<t_object *>(object_new(gensym("nobox"), gensym("attribute_threadspecific"), "perthread",
                                                 gensym("long"), nullptr, nullptr, nullptr));
    ASSERT_NE(a, nullptr);
    // Sets and reads back in whichever thread calls it. The attribute is captured by pointer, so
    // both threads work on the same object.
    auto setGet = [a](t_atom_long v) {
        t_atom in = longAtom(v);
        object_method(a, gensym("set"), nullptr, reinterpret_cast<void *>(1), &in);
        t_atom out;
        t_atom_long ac = 1;
        t_atom *av = &out;
        object_method(a, gensym("get"), nullptr, &ac, &av);
        return atom_getlong(&out);
    };
    EXPECT_EQ(setGet(11), 11);
    // Starting at -1 makes sure that the expected 0 was really read by the thread and is not just
    // the initial value.
    t_atom_long other = -1, otherBefore = -1;
    std::thread t([&] {
        t_atom out;
        t_atom_long ac = 1;
        t_atom *av = &out;
        object_method(a, gensym("get"), nullptr, &ac, &av);
        // Read before this thread sets anything: the main thread's 11 must not show, and the value
        // starts at 0.
        otherBefore = atom_getlong(&out);
        other = setGet(22);
    });
    // Joining comes before the two results are read, as the thread writes them through references
    // to these locals.
    t.join();
    EXPECT_EQ(otherBefore, 0);
    EXPECT_EQ(other, 22);
    t_atom out;
    t_atom_long ac = 1;
    t_atom *av = &out;
    object_method(a, gensym("get"), nullptr, &ac, &av);
    // The other thread's 22 must have left this thread's value at 11.
    EXPECT_EQ(atom_getlong(&out), 11);
    freeobject(a);
}

TEST(Attribute, MessagesAnswerFromTheFlags) {
    // Answers to the "can" messages come back as pointers, null for no. The two flags used here
    // cross over: one blocks getting but not getting by the user, the other blocks setting by the
    // user but not setting as such.
    t_object *a = attribute_new("flagged", gensym("long"), ATTR_FLAG_NO_GET | ATTR_FLAG_USER_NO_SET, nullptr, nullptr);
    EXPECT_EQ(object_method(a, gensym("canget")), nullptr);
    EXPECT_NE(object_method(a, gensym("canset")), nullptr);
    EXPECT_NE(object_method(a, gensym("usercanget")), nullptr);
    EXPECT_EQ(object_method(a, gensym("usercanset")), nullptr);
    EXPECT_NE(object_method(a, gensym("class_attribute")), nullptr);
    struct Case {
        int32_t flags;
        intptr_t get, set;
    };
    // Where several type bits are set, the later letter decides: C with D gives 68, and C with A
    // gives 67. Get bits leave the answer for "set" at 8, and set bits leave that for "get" at 8.
    const Case cases[] = {
        {0, 8, 8},
        {ATTR_FLAG_GET_TYPE_A, 65, 8},
        {ATTR_FLAG_GET_TYPE_A | ATTR_FLAG_GET_TYPE_B, 66, 8},
        {ATTR_FLAG_GET_TYPE_C | ATTR_FLAG_GET_TYPE_D, 68, 8},
        {ATTR_FLAG_SET_TYPE_C | ATTR_FLAG_SET_TYPE_A, 8, 67},
        {ATTR_FLAG_SET_TYPE_D | ATTR_FLAG_SET_TYPE_B, 8, 68},
    };
    for (const Case &c : cases) {
        // The message replaces the whole set of flags, so no case carries bits over from the one
        // before.
        object_method(a, gensym("setflags"), reinterpret_cast<void *>(intptr_t(c.flags)));
        EXPECT_EQ(intptr_t(object_method(a, gensym("getflags"))), c.flags);
        EXPECT_EQ(intptr_t(object_method(a, gensym("getmethodtype"), gensym("get"))), c.get) << c.flags;
        EXPECT_EQ(intptr_t(object_method(a, gensym("getmethodtype"), gensym("set"))), c.set) << c.flags;
    }
    // Only "get" and "set" name a method here; another selector gives null.
    EXPECT_EQ(object_method(a, gensym("getmethod"), gensym("other")), nullptr);
    object_method(a, gensym("setname"), nullptr);
    EXPECT_EQ(object_method(a, gensym("getname")), gensym(""));
    object_method(a, gensym("settype"), gensym(""));
    EXPECT_EQ(object_method(a, gensym("gettype")), gensym("atom"));
    freeobject(a);
}

TEST(Attribute, AnUnknownTypeIsReportedAndStoresNothing) {
    Fields *x = newFields();
    // Making the attribute succeeds in spite of the unknown type; the report comes only when a
    // value is set. It lies over the 32-bit field l and is not added to the class.
    t_object *odd = attr_offset_new("odd", gensym("quaternion"), 0, nullptr, nullptr, int32_t(offsetof(Fields, l)));
    ConsoleCapture console;
    t_atom v = longAtom(9);
    // The attribute cannot be found by name on x, so its setter is fetched from it and called
    // directly with the target, the attribute, the count and the atoms.
    auto setter = reinterpret_cast<t_attr_setter>(object_method(odd, gensym("getmethod"), gensym("set")));
    setter(x, odd, 1, &v);
    EXPECT_TRUE(console.contains("attribute: unknown type 'quaternion'"));
    // The field is still 0 as allocated; the 9 must not have reached it in any form.
    EXPECT_EQ(x->l, 0);
    freeobject(odd);
    freeobject(&x->ob);
}

TEST(Attribute, ATypeChangedByItsMessageConvertsEveryLaterValueAndClone) {
    Fields *x = newFields();
    // An offset attribute over the double field, first as a long: a set
    // writes four bytes only.
    t_object *a = attr_offset_new("moving", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Fields, f64)));
    // The setter is fetched anew for each call and not kept, because a changed type may mean a
    // different function.
    auto set = [](t_object *attr, void *target, t_atom at) {
        auto setter = reinterpret_cast<t_attr_setter>(object_method(attr, gensym("getmethod"), gensym("set")));
        setter(target, attr, 1, &at);
    };
    // The atom is copied out before the allocated memory is freed. If the getter delivers nothing
    // the result is -1, which keeps "no atom" apart from an atom that reads as 0.
    auto get = [](t_object *attr, void *target) {
        auto getter = reinterpret_cast<t_attr_getter>(object_method(attr, gensym("getmethod"), gensym("get")));
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        getter(target, attr, &ac, &av);
        t_atom out = ac >= 1 && av ? av[0] : longAtom(-1);
        sysmem_freeptr(av);
        return out;
    };
    set(a, x, floatAtom(7.9));
    // Only the first four bytes of the double were written, so they are copied out and read as an
    // integer; the double as a whole has no useful value at this point.
    int32_t low = 0;
    std::memcpy(&low, &x->f64, 4);
    EXPECT_EQ(low, 7);
    t_atom got = get(a, x);
    EXPECT_EQ(atom_gettype(&got), ATOMTYPE_LONG);

    // The new type changes both conversion and width: 2.5 is now kept with its fraction and fills
    // all eight bytes, where 7.9 was cut to a four-byte 7.
    object_method(a, gensym("settype"), gensym("float64"));
    set(a, x, floatAtom(2.5));
    EXPECT_EQ(x->f64, 2.5);
    got = get(a, x);
    EXPECT_EQ(atom_gettype(&got), ATOMTYPE_FLOAT);
    EXPECT_EQ(atom_getfloat(&got), 2.5);

    // A clone converts by the type it was cloned with.
    t_object *copy = static_cast<t_object *>(object_clone(a));
    ASSERT_NE(copy, nullptr);
    set(copy, x, floatAtom(-1.25));
    EXPECT_EQ(x->f64, -1.25);

    // A type no longer known stores nothing and is reported at each set.
    object_method(a, gensym("settype"), gensym("quaternion"));
    {
        ConsoleCapture console;
        set(a, x, floatAtom(9.5));
        EXPECT_TRUE(console.contains("attribute: unknown type 'quaternion'"));
    }
    // Still the number the clone wrote, so the rejected 9.5 left the field alone.
    EXPECT_EQ(x->f64, -1.25);
    got = get(a, x);
    // Reading with an unknown type still yields one atom, and it reads as 0; without any atom the
    // helper would have given -1.
    EXPECT_EQ(atom_getlong(&got), 0);
    object_method(a, gensym("settype"), gensym("symbol"));
    set(a, x, symAtom("back"));
    got = get(a, x);
    EXPECT_EQ(atom_getsym(&got), gensym("back"));
    // The field now holds the bits of a symbol pointer, not a number, so it is cleared before the
    // object is released.
    std::memset(&x->f64, 0, sizeof x->f64);
    freeobject(copy);
    freeobject(a);
    freeobject(&x->ob);
}

namespace {
// Counts runs of the filter below. It is shared by the whole process, so a test resets it before
// counting.
int procCalls = 0;
// Works in place: a filter is given the atoms themselves and changes them before they are passed
// on. That makes it visible how often a value went through it, as each pass doubles it.
t_max_err doubling(void *, t_object *, t_atom_long ac, t_atom *av) {
    ++procCalls;
    for (t_atom_long i = 0; i < ac; ++i) atom_setlong(av + i, atom_getlong(av + i) * 2);
    return KERNEL_ERR_NONE;
}
// Starts at -1, a count no call can deliver, so a setter that was never reached does not look like
// one called with no atoms.
t_atom_long setterSaw = -1;
t_max_err countingSetter(void *, t_object *, t_atom_long ac, t_atom *) {
    setterSaw = ac;
    return KERNEL_ERR_NONE;
}
} // namespace

TEST(Attribute, ClipFiltersScaleAndClipToTheAttributesKindOfNumber) {
    struct Case {
        const char *type;
        double scale;
        double lo, hi;
        double in;
        int16_t outType;
        double out;
    };
    // Scaling comes first, then the limits: 1.7 * 10 = 17 fits within 0 to 100, and -1.7 * 10 =
    // -17 is raised to 0. For "long" the fraction is dropped only after scaling, otherwise 1.7
    // would give 10 and not 17.
    const Case cases[] = {
        {"float64", 1, 0, 1, 1.7, ATOMTYPE_FLOAT, 1.0},
        {"long", 1, 0, 1, 1.7, ATOMTYPE_LONG, 1},
        {"float64", 1, 0, 1, -0.5, ATOMTYPE_FLOAT, 0.0},
        {"float64", 10, 0, 100, 1.7, ATOMTYPE_FLOAT, 17.0},
        {"long", 10, 0, 100, 1.7, ATOMTYPE_LONG, 17},
        {"long", 10, 0, 100, -1.7, ATOMTYPE_LONG, 0},
    };
    for (const Case &c : cases) {
        t_object *a = attribute_new("clipped", gensym(c.type), 0, nullptr, nullptr);
        // Rows with scale 1 take the plain clip call, the others the scaling one, so both are
        // covered by one table. The last two arguments switch the lower and the upper limit on.
        t_max_err err = c.scale == 1 ? attr_addfilterset_clip(a, c.lo, c.hi, 1, 1)
                                     : attr_addfilterset_clip_scale(a, c.scale, c.lo, c.hi, 1, 1);
        ASSERT_EQ(err, KERNEL_ERR_NONE);
        t_atom in = floatAtom(c.in);
        object_method(a, gensym("set"), nullptr, reinterpret_cast<void *>(1), &in);
        t_atom out;
        t_atom_long ac = 1;
        t_atom *av = &out;
        object_method(a, gensym("get"), nullptr, &ac, &av);
        EXPECT_EQ(out.a_type, c.outType) << c.type << " " << c.in;
        EXPECT_DOUBLE_EQ(atom_getfloat(&out), c.out) << c.type << " " << c.in;
        freeobject(a);
    }
    // A null attribute gives the generic error here, not the invalid-pointer one.
    EXPECT_EQ(attr_addfilterset_clip(nullptr, 0, 1, 1, 1), KERNEL_ERR_GENERIC);
}

TEST(Attribute, AScaleFilterPairStoresScaledAndReadsBackUnscaled) {
    Fields *x = newFields();
    t_object *a = attrOf("f64");
    t_object *copy = object_clone(a); // a private attribute: the class's stays unfiltered
    // Installs a filter for each direction: setting multiplies by 4 and getting divides by it, so
    // 2.5 is stored as 10 and read as 2.5. Both limits are switched off by the last two zeros;
    // with them on, the range 0 to 0 would flatten everything.
    ASSERT_EQ(attr_addfilter_clip_scale(copy, 4.0, 0, 0, 0, 0), KERNEL_ERR_NONE);
    // Asking x for "f64" by name would reach the unfiltered class attribute, so the clone's own
    // functions are called with x as the target.
    auto set = reinterpret_cast<t_attr_setter>(object_method(copy, gensym("getmethod"), gensym("set")));
    auto get = reinterpret_cast<t_attr_getter>(object_method(copy, gensym("getmethod"), gensym("get")));
    t_atom in = floatAtom(2.5);
    set(x, copy, 1, &in);
    EXPECT_DOUBLE_EQ(x->f64, 10.0);
    t_atom out;
    t_atom_long ac = 1;
    t_atom *av = &out;
    get(x, copy, &ac, &av);
    EXPECT_DOUBLE_EQ(atom_getfloat(&out), 2.5);
    freeobject(copy);
    freeobject(&x->ob);
}

TEST(Attribute, ProcedureFiltersInstallWhereTheyAreAskedFor) {
    t_object *a = attribute_new("proc", gensym("long"), 0, nullptr, nullptr);
    ASSERT_EQ(attr_addfilterget_proc(a, reinterpret_cast<method>(doubling)), KERNEL_ERR_NONE);
    EXPECT_EQ(object_method(a, gensym("get_filterset")), nullptr); // a get filter, not a set filter
    t_atom in = longAtom(5);
    // The attribute keeps its value itself; this object is only passed along as the target, and
    // serves below as something that is not a filter.
    Fields *target = newFields();
    procCalls = 0;
    object_method(a, gensym("set"), target, reinterpret_cast<void *>(1), &in);
    // The filter sits on the get side only, so setting must not run it. The stored value is still
    // 5, and the read below doubles it to 10.
    EXPECT_EQ(procCalls, 0);
    t_atom out;
    t_atom_long ac = 1;
    t_atom *av = &out;
    object_method(a, gensym("get"), target, &ac, &av);
    EXPECT_EQ(procCalls, 1);
    EXPECT_EQ(atom_getlong(&out), 10);
    ASSERT_EQ(attr_addfilterset_proc(a, reinterpret_cast<method>(doubling)), KERNEL_ERR_NONE);
    EXPECT_NE(object_method(a, gensym("get_filterset")), nullptr);
    object_method(a, gensym("set"), target, reinterpret_cast<void *>(1), &in);
    // The count is both room offered and atoms delivered, so it is set back to one before the atom
    // is used again.
    ac = 1;
    object_method(a, gensym("get"), target, &ac, &av);
    // With a filter on each side the 5 is doubled on the way in, stored as 10, and doubled again
    // on the way out.
    EXPECT_EQ(atom_getlong(&out), 20);
    // Something that does not answer "filter" is refused; the old one stays.
    t_object *old = static_cast<t_object *>(object_method(a, gensym("get_filterset")));
    EXPECT_EQ(intptr_t(object_method(a, gensym("filterset"), target)), KERNEL_ERR_GENERIC);
    EXPECT_EQ(object_method(a, gensym("get_filterset")), old);
    freeobject(a);
    freeobject(&target->ob);
}

TEST(Attribute, ASetFilterPassesAtMost256Atoms) {
    // The custom setter takes the place of storing, so the test sees the count that arrives behind
    // the filter.
    t_object *a = attribute_new("many", gensym("long"), 0, nullptr, reinterpret_cast<method>(countingSetter));
    attr_addfilterset_clip(a, 0, 1000, 1, 1);
    // Of the 300 atoms sent, the last 44 are dropped without an error, because the filter stage
    // passes on 256 at most. All are 1 and lie within the limits, so clipping has no part in it.
    std::vector<t_atom> atoms(300, longAtom(1));
    object_method(a, gensym("set"), nullptr, reinterpret_cast<void *>(intptr_t(atoms.size())), atoms.data());
    EXPECT_EQ(setterSaw, 256);
    freeobject(a);
}

TEST(Attribute, TextOfAValueIsCutToItsLimits) {
    t_object *a = attribute_new("text", gensym("long"), 0, nullptr, nullptr);
    t_atom ten[10];
    for (int i = 0; i < 10; ++i) atom_setlong(ten + i, i + 1);
    object_method(a, gensym("set"), nullptr, reinterpret_cast<void *>(10), ten);
    struct Case {
        t_atom_long mostElements, mostChars;
        const char *text;
    };
    // A limit of 0 means none, and a limit above the ten values held changes nothing. The
    // character limit counts only the values: "1 2 3" is exactly five characters, and the dots
    // that mark the cut are added on top.
    const Case cases[] = {
        {3, 0, "1 2 3 ..."},
        {0, 0, "1 2 3 4 5 6 7 8 9 10"},
        {20, 0, "1 2 3 4 5 6 7 8 9 10"},
        {0, 5, "1 2 3 ..."},
    };
    for (const Case &c : cases) {
        t_atom_long len = 0;
        // A null pointer makes the call allocate the text, which each case then frees.
        char *text = nullptr;
        object_method(a, gensym("gettext"), nullptr, &len, &text, reinterpret_cast<void *>(c.mostElements),
                      reinterpret_cast<void *>(c.mostChars), nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        sysmem_freeptr(text);
    }
    // Here the text goes into the caller's buffer. Its six bytes are tighter than the limit of
    // three elements: "1 2 ..." would need eight with the closing zero, while "1 ..." needs
    // exactly six.
    char small[6];
    char *p = small;
    t_atom_long len = sizeof small;
    object_method(a, gensym("gettext"), nullptr, &len, &p, reinterpret_cast<void *>(3), nullptr, nullptr);
    EXPECT_STREQ(small, "1 ...");
    freeobject(a);
}

TEST(Attribute, FormatsAreDollarArgumentsForTheValuesHeld) {
    struct Held {
        t_object ob;
        int32_t values[20];
        int32_t count;
    };
    // The class is not registered, only used to allocate objects with a value array and a counter.
    static t_class *heldClass = class_new("attribute_test_held", nullptr, nullptr, int32_t(sizeof(Held)), nullptr, 0);
    struct Case {
        int32_t size;
        int32_t held;
        t_atom_long expected;
    };
    // The result is capped at nine: 15 held of 20 gives 9. With nothing held the size is used
    // under the same cap, so 0 of 3 gives 3 and 0 of 20 gives 9. The held count decides for 3 of
    // 12, but not for 1 of 3, which still gives 3.
    const Case cases[] = {{12, 3, 3}, {3, 1, 3}, {3, 0, 3}, {20, 0, 9}, {20, 15, 9}, {6, 6, 6}, {1, 1, 1}};
    for (const Case &c : cases) {
        auto *x = static_cast<Held *>(object_alloc(heldClass));
        // The counter is written directly and no values are set, as the format depends on how many
        // there are and not on what they hold.
        x->count = c.held;
        t_object *a = attr_offset_array_new("fmt", gensym("long"), c.size, 0, nullptr, nullptr,
                                            int32_t(offsetof(Held, count)), int32_t(offsetof(Held, values)));
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        object_method(a, gensym("getformat"), x, &ac, &av);
        EXPECT_EQ(ac, c.expected) << c.size << " " << c.held;
        for (t_atom_long i = 0; i < ac; ++i) {
            // The arguments are numbered from 1 and not from 0, so a result of three is made of
            // the dollar atoms 1, 2 and 3.
            EXPECT_EQ(av[i].a_type, ATOMTYPE_DOLLAR);
            EXPECT_EQ(av[i].a_w.w_long, i + 1);
        }
        sysmem_freeptr(av);
        freeobject(a);
        freeobject(&x->ob);
    }
}

TEST(Attribute, ClonesCarryTheirOwnFilters) {
    t_object *a = attribute_new("cloned", gensym("float64"), 0, nullptr, nullptr);
    attr_addfilterset_clip(a, 0, 1, 1, 1);
    t_object *copy = object_clone(a);
    auto *f1 = static_cast<t_object *>(object_method(a, gensym("get_filterset")));
    auto *f2 = static_cast<t_object *>(object_method(copy, gensym("get_filterset")));
    ASSERT_NE(f2, nullptr);
    // Two separate filters are needed because each attribute frees its own: with a shared one,
    // freeing the original would leave the clone with a dead pointer.
    EXPECT_NE(f1, f2);
    freeobject(a);
    // The pointer is kept after the free only to ask whether an object still lives there; it must
    // not be sent messages any more.
    EXPECT_FALSE(isLiveObject(f1));
    EXPECT_TRUE(isLiveObject(f2));
    // The value is set after the original has gone: 3 is clipped to 1, so the clone's filter works
    // without it.
    t_atom in = floatAtom(3);
    object_method(copy, gensym("set"), nullptr, reinterpret_cast<void *>(1), &in);
    t_atom out;
    t_atom_long ac = 1;
    t_atom *av = &out;
    object_method(copy, gensym("get"), nullptr, &ac, &av);
    EXPECT_EQ(atom_getfloat(&out), 1.0);
    freeobject(copy);
    EXPECT_FALSE(isLiveObject(f2));
}

TEST(Attribute, RegisteringAnAttributeRegistersTheAttributeItself) {
    t_object *a = attribute_new("registered", gensym("long"), 0, nullptr, nullptr);
    // The message returns the attribute that was registered, and the lookup must find that same
    // pointer and not a copy.
    EXPECT_EQ(object_method(a, gensym("register"), gensym("nobox"), gensym("attribute_test_registered")), a);
    EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("attribute_test_registered")), a);
    freeobject(a);
    // Freeing also takes the name out of the registry. No separate call does this here, and a
    // leftover entry would hand out a dead pointer.
    EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("attribute_test_registered")), nullptr);
}
