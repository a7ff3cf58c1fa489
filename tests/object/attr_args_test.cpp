/*
 * Checks how an argument list such as "1 2 @size 3 4" is split into plain arguments and attribute
 * groups, and how groups or dictionary entries reach an object's attributes. Text is parsed into
 * atoms, handed to the attr_args or attr_dictionary functions, and the result is read from the
 * object's fields, the attribute flags or the captured console. One class logs its sets through a
 * setter of its own, while the other leaves storage to the default setters. Each class is built on
 * first use and then shared, so flags on its attributes outlast a single object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/typed_call_family.h"

using tessel::test::ConsoleCapture;

namespace {

struct Styled {
    t_object ob;
    int32_t size[2];
    int32_t sizeCount;
    t_symbol *color;
    int32_t locked;
};

// Outlives each test, so a test clears it just before the call whose sets it compares.
std::vector<std::string> sets;

// Logs one line per call, the attribute's name followed by its values, so "@size 3 4" becomes
// "size 3 4" and a group without values is just the name. Only color is also stored. A set of size
// leaves both the array and sizeCount as they were.
t_max_err recordingSetter(Styled *x, t_object *attr, t_atom_long ac, t_atom *av) {
    auto *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    std::string text = name->s_name;
    for (t_atom_long i = 0; i < ac; ++i)
        text += " " + (av[i].a_type == ATOMTYPE_SYM ? std::string(av[i].a_w.w_sym->s_name)
                                                    : std::to_string(atom_getlong(av + i)));
    sets.push_back(text);
    if (name == gensym("color") && ac > 0) x->color = atom_getsym(av);
    return KERNEL_ERR_NONE;
}

t_class *styledClass() {
    // The static initialiser runs once, so the class is created and registered a single time
    // however many tests ask for it.
    static t_class *c = [] {
        t_class *k = class_new("attr_args_test_styled", nullptr, nullptr, int32_t(sizeof(Styled)), nullptr, 0);
        class_addattr(k, attr_offset_array_new("size", gensym("long"), 2, 0, nullptr,
                                               reinterpret_cast<method>(recordingSetter),
                                               int32_t(offsetof(Styled, sizeCount)), int32_t(offsetof(Styled, size))));
        class_addattr(k, attr_offset_new("color", gensym("symbol"), 0, nullptr,
                                         reinterpret_cast<method>(recordingSetter), int32_t(offsetof(Styled, color))));
        // Null accessors select the default ones; the flag alone is what keeps "@locked 1" from
        // being applied.
        class_addattr(k, attr_offset_new("locked", gensym("long"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                         int32_t(offsetof(Styled, locked))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Owns the atoms that atom_setparse allocates and frees them at the end of its scope, so av must
// not be used after the Parsed is gone.
struct Parsed {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    explicit Parsed(const char *text) { atom_setparse(&ac, &av, text); }
    ~Parsed() { sysmem_freeptr(av); }
};

} // namespace

TEST(AttrArgs, TheOffsetIsTheFirstAttributeName) {
    // The offset is the number of atoms before the first name: "1 2 @size ..." gives 2, and a list
    // without a name gives its whole length, 3. Quoting does not hide a name, so "@quoted" still
    // counts at index 1.
    struct Case {
        const char *text;
        int32_t offset;
    } cases[] = {{"1 2 @size 3 4 @color red", 2}, {"@a", 0}, {"1 2 3", 3}, {"x \"@quoted\"", 1}};
    for (const Case &c : cases) {
        Parsed p(c.text);
        EXPECT_EQ(attr_args_offset(int16_t(p.ac), p.av), c.offset) << c.text;
    }
    // With no array the count comes back as it is, but a negative count becomes 0.
    EXPECT_EQ(attr_args_offset(4, nullptr), 4);
    EXPECT_EQ(attr_args_offset(-3, nullptr), 0);
}

TEST(AttrArgs, EachGroupIsSentAsItsAttributeMessage) {
    auto *x = static_cast<Styled *>(object_alloc(styledClass()));
    Parsed p("1 2 @size 3 4 @color red");
    sets.clear();
    attr_args_process(x, int16_t(p.ac), p.av);
    // The leading 1 and 2 belong to no group, so no setter sees them.
    EXPECT_EQ(sets, (std::vector<std::string>{"size 3 4", "color red"}));
    EXPECT_EQ(x->color, gensym("red"));
    freeobject(&x->ob);
}

TEST(AttrArgs, BadGroupsAreReportedAndTheRestStillApply) {
    auto *x = static_cast<Styled *>(object_alloc(styledClass()));
    // Five groups: foo does not exist, locked may not be set by users, the lone @ has an empty
    // name, color is good, and size has no values. A bad group must take its own values with it
    // and not stop the later ones.
    Parsed p("@foo 1 @locked 1 @ 2 @color blue @size");
    sets.clear();
    ConsoleCapture console;
    attr_args_process(x, int16_t(p.ac), p.av);
    EXPECT_TRUE(console.contains("attr_args_test_styled: \"foo\" is not a valid attribute argument"));
    EXPECT_TRUE(console.contains("attr_args_test_styled: \"locked\" is not a valid attribute argument"));
    EXPECT_TRUE(console.contains("attr_args_test_styled: \"\" is not a valid attribute argument"));
    EXPECT_EQ(x->locked, 0);
    // A group without values sends the message with none.
    EXPECT_EQ(sets, (std::vector<std::string>{"color blue", "size"}));
    // An empty list and a missing object must both be accepted quietly.
    attr_args_process(x, 0, nullptr);
    attr_args_process(nullptr, int16_t(p.ac), p.av);
    freeobject(&x->ob);
}

TEST(AttrArgs, ClearingSetMarksReachesClassAndInstanceAttributes) {
    auto *x = static_cast<Styled *>(object_alloc(styledClass()));
    // Puts an attribute on this object alone, beside those of its class, so the clear has two
    // places to reach.
    object_addattr_parse(x, "own", gensym("long"), 0, "1");
    for (const char *name : {"color", "own"}) object_attr_setparse(x, gensym(name), "1");
    // object_method returns a pointer-sized word, so the flags pass through intptr_t before they
    // are tested.
    auto flagsOf = [x](const char *name) {
        return t_atom_long(intptr_t(object_method(object_attr_get(x, gensym(name)), gensym("getflags"))));
    };
    EXPECT_TRUE(flagsOf("color") & ATTR_FLAG_SET_SINCE_CREATION);
    EXPECT_TRUE(flagsOf("own") & ATTR_FLAG_SET_SINCE_CREATION);
    object_attr_clearsetflags(x);
    for (const char *name : {"color", "own", "size", "locked"})
        EXPECT_FALSE(flagsOf(name) & ATTR_FLAG_SET_SINCE_CREATION) << name;
    // The clear takes away only the set mark; the other flags of the attribute stay.
    EXPECT_EQ(flagsOf("locked") & ATTR_FLAG_USER_NO_SET, ATTR_FLAG_USER_NO_SET);
    // A set after the clear marks each again, a class attribute set before
    // as well as one never set, and a second set keeps the mark.
    for (const char *name : {"color", "own", "size", "color"}) {
        object_attr_setparse(x, gensym(name), "2");
        EXPECT_TRUE(flagsOf(name) & ATTR_FLAG_SET_SINCE_CREATION) << name;
    }
    EXPECT_FALSE(flagsOf("locked") & ATTR_FLAG_SET_SINCE_CREATION);
    freeobject(&x->ob);
}

namespace {

struct Boxy {
    t_object ob;
    t_symbol *label;
    int32_t range[3];
    int32_t rangeCount;
    int32_t patching;
    t_object *raw;
};

t_class *boxyClass() {
    static t_class *c = [] {
        t_class *k = class_new("attr_args_test_boxy", nullptr, nullptr, int32_t(sizeof(Boxy)), nullptr, 0);
        class_addattr(k, attr_offset_new("label", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(Boxy, label))));
        class_addattr(k, attr_offset_array_new("range", gensym("long"), 3, 0, nullptr, nullptr,
                                               int32_t(offsetof(Boxy, rangeCount)), int32_t(offsetof(Boxy, range))));
        // Marked as a box attribute, which attr_dictionary_process passes over and
        // attr_dictionary_check reports.
        class_addattr(k, attr_offset_new("patching", gensym("long"), ATTR_FLAG_BOX, nullptr, nullptr,
                                         int32_t(offsetof(Boxy, patching))));
        class_addattr(k, attr_offset_new("raw", gensym("object"), 0, nullptr, nullptr, int32_t(offsetof(Boxy, raw))));
        // Gives raw an attribute of its own, "atomarray" with the value 1, so that it receives the
        // atomarray object and not the atoms inside it.
        class_attr_addattr_parse(k, "raw", "atomarray", gensym("long"), 0, "1");
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST(AttrArgs, GroupsAreFiledIntoADictionary) {
    t_dictionary *d = dictionary_new();
    // The 9 stands before any name and is dropped, @a has no values and makes no entry, and b is
    // written twice. That leaves b and c, hence the count of 2 below.
    Parsed p("9 @a @b 1 @c 1 2 @b two");
    attr_args_dictionary(d, int16_t(p.ac), p.av);
    EXPECT_FALSE(dictionary_hasentry(d, gensym("a")));
    t_symbol *b = nullptr;
    EXPECT_EQ(dictionary_getsym(d, gensym("b"), &b), 0); // the later group replaced the earlier
    EXPECT_EQ(b, gensym("two"));
    EXPECT_TRUE(dictionary_entryisatomarray(d, gensym("c")));
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(d, gensym("c"), &ac, &av);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(dictionary_getentrycount(d), 2);
    freeobject(reinterpret_cast<t_object *>(d));
}

TEST(AttrArgs, ABoxDictionaryIsAppliedAndChecked) {
    auto *x = static_cast<Boxy *>(object_alloc(boxyClass()));
    t_dictionary *d = dictionary_new();
    // Stored as a string but applied to a symbol attribute, so the text has to become a symbol on
    // the way.
    dictionary_appendstring(d, gensym("label"), "from text");
    Parsed range("1 2 3");
    dictionary_appendatoms(d, gensym("range"), range.ac, range.av);
    dictionary_appendlong(d, gensym("patching"), 5);
    dictionary_appendlong(d, gensym("unknown"), 1);
    t_atomarray *kept = atomarray_new(range.ac, range.av);
    dictionary_appendatomarray(d, gensym("raw"), reinterpret_cast<t_object *>(kept));
    // No attribute has this name, yet the check must not mention it, unlike "unknown" above.
    dictionary_appendlong(d, gensym("#P"), 0);

    attr_dictionary_process(x, d);
    EXPECT_EQ(x->label, gensym("from text"));
    EXPECT_EQ(x->rangeCount, 3);
    EXPECT_EQ(x->range[2], 3);
    EXPECT_EQ(x->patching, 0); // a box attribute is the box's to apply
    EXPECT_EQ(x->raw, reinterpret_cast<t_object *>(kept)); // it wants the array itself
    // Values applied from a dictionary must not leave the attributes marked as set since creation.
    for (const char *name : {"label", "range", "raw"}) {
        auto flags = t_atom_long(intptr_t(object_method(object_attr_get(x, gensym(name)), gensym("getflags"))));
        EXPECT_FALSE(flags & ATTR_FLAG_SET_SINCE_CREATION) << name;
    }

    ConsoleCapture console;
    attr_dictionary_check(x, d);
    EXPECT_TRUE(console.contains("invalid attribute patching"));
    EXPECT_TRUE(console.contains("invalid attribute unknown"));
    EXPECT_FALSE(console.mentions("#P"));
    EXPECT_FALSE(console.contains("invalid attribute label"));
    // raw still points at the array held by the dictionary, so it is cleared before the dictionary
    // is freed.
    x->raw = nullptr;
    freeobject(reinterpret_cast<t_object *>(d));
    freeobject(&x->ob);
}
