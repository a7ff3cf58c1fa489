/*
 * Follows a class's attribute defaults from the class into its prototype dictionary, and from
 * there into clones, a dictionary constructor and box dictionaries. dialedClass() supplies a class
 * with a single-value and a list attribute; its "stdargs" method and its constructor write what
 * they receive into stdargsSeen and built, which a test clears before it creates an object. The
 * prototype is shared by the tests, so they read it, leave it unchanged and free their own clones
 * and boxes. defaultsClass() supplies the objects through which a patcher replaces that prototype.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/class_record.h"
#include "object/dictionary_record.h"
#include "listener_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "support/atom_text.h"

namespace {

// The attributes address this layout by offset. stepsCount holds how many elements of steps are in
// use, and the array's 3 has to match the maximum given to attr_offset_array_new.
struct Dialed {
    t_object ob;
    int32_t gain;
    int32_t steps[3];
    int32_t stepsCount;
};

using tessel::test::textOf;

std::string entry(t_dictionary *d, const char *key) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != 0) return "<none>";
    return textOf(ac, av);
}

std::vector<std::string> stdargsSeen;

// Runs before the constructor and stores its first atom as "gain", so for the argument 9 the
// constructor finds gain=9 instead of the default 6. Further atoms are recorded but not stored,
// and with no atoms "gain" is left to the default.
void *dialedStdargs(t_dictionary *d, t_symbol *s, t_atom_long ac, t_atom *av) {
    stdargsSeen.push_back(std::string(s->s_name) + " " + textOf(ac, av));
    if (ac > 0) dictionary_appendatom(d, gensym("gain"), av);
    return nullptr;
}

std::vector<std::string> built;

// Returns null on every path, so no Dialed comes out of it and the string added to built is the
// result to check. Arguments that hold no dictionary add nothing.
void *dialedNew(t_symbol *, t_atom_long ac, t_atom *av) {
    t_dictionary *d = object_dictionaryarg(ac, av);
    if (!d) return nullptr;
    built.push_back("gain=" + entry(d, "gain") + " steps=" + entry(d, "steps") + " extra=" + entry(d, "extra"));
    return nullptr;
}

// The class is made and registered on the first call; later calls return the same pointer. Its
// prototype is therefore the same dictionary in every test that asks for it.
t_class *dialedClass() {
    static t_class *c = [] {
        t_class *k = class_new("prototype_test_dialed", reinterpret_cast<method>(dialedNew), nullptr,
                               int32_t(sizeof(Dialed)), nullptr, ATOMTYPE_GIMME, 0);
        // With this flag the constructor is handed its arguments gathered in one dictionary, which
        // dialedNew takes out with object_dictionaryarg.
        k->flags |= CLASS_FLAG_NEWDICTIONARY;
        class_addmethod(k, reinterpret_cast<method>(dialedStdargs), "stdargs", ATOMTYPE_CANT, 0);
        class_addattr(k, attr_offset_new("gain", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Dialed, gain))));
        // A list attribute needs two offsets: first the element count, then the start of the
        // array.
        class_addattr(k, attr_offset_array_new("steps", gensym("long"), 3, 0, nullptr, nullptr,
                                               int32_t(offsetof(Dialed, stepsCount)),
                                               int32_t(offsetof(Dialed, steps))));
        // The default is text that gets parsed into atoms, "6" into one and "1 2 3" into three.
        // The attribute it belongs to has to be added first.
        class_attr_addattr_parse(k, "gain", "default", gensym("atom"), 0, "6");
        class_attr_addattr_parse(k, "steps", "default", gensym("atom"), 0, "1 2 3");
        // Registering comes after the defaults are set, because registration is what fills the
        // prototype from them.
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST(Prototype, RegistrationFillsItWithTheAttributeDefaults) {
    t_class *c = dialedClass();
    t_dictionary *proto = dictionary_prototypefromclass(c);
    ASSERT_NE(proto, nullptr);
    // Asking again gives the same pointer, and so does the class's "prototype" extra: the
    // prototype is handed out itself, not as a copy.
    EXPECT_EQ(dictionary_prototypefromclass(c), proto);
    EXPECT_EQ(class_extra_lookup(c, gensym("prototype")), proto);
    EXPECT_EQ(entry(proto, "gain"), "6");
    EXPECT_EQ(entry(proto, "steps"), "1 2 3");
    EXPECT_EQ(dictionary_prototypefromclass(nullptr), nullptr);
}

TEST(Prototype, AClonedPrototypeSharesNothingWithIt) {
    t_dictionary *proto = dictionary_prototypefromclass(dialedClass());
    t_dictionary *copy = class_cloneprototype(dialedClass());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(entry(copy, "steps"), "1 2 3");
    // Equal text would not reveal a shared list, so the atom arrays are compared by address.
    t_object *mine = nullptr, *theirs = nullptr;
    dictionary_getatomarray(copy, gensym("steps"), &mine);
    dictionary_getatomarray(proto, gensym("steps"), &theirs);
    EXPECT_NE(mine, nullptr);
    EXPECT_NE(mine, theirs);
    // The clone goes first and the prototype is read afterwards; a list shared between them would
    // have gone with the clone.
    freeobject(reinterpret_cast<t_object *>(copy));
    EXPECT_EQ(entry(proto, "steps"), "1 2 3");

    // A class without attributes that was not registered still yields a dictionary to free, just
    // an empty one, and asking for it leaves no "prototype" extra behind on the class.
    t_class *bare = class_new("prototype_test_bare", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
    t_dictionary *empty = class_cloneprototype(bare);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(dictionary_getentrycount(empty), 0);
    EXPECT_EQ(class_extra_lookup(bare, gensym("prototype")), nullptr);
    freeobject(reinterpret_cast<t_object *>(empty));
    class_free(bare);
}

TEST(Prototype, ADictionaryConstructorGetsDefaultsArgumentsAndAttributeGroups) {
    // Called for its effect: the class has to be registered before object_new_typed can find it by
    // name.
    dialedClass();
    built.clear();
    stdargsSeen.clear();
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Starting from a zero count and a null pointer, this allocates the atoms, so they are
    // released with sysmem_freeptr once the object call is over.
    atom_setparse(&ac, &av, "9 @steps 4 5 @extra x");
    object_new_typed(gensym("nobox"), gensym("prototype_test_dialed"), ac, av);
    sysmem_freeptr(av);
    // "stdargs" saw only the atoms before the first group.
    EXPECT_EQ(stdargsSeen, std::vector<std::string>{"prototype_test_dialed 9"});
    // 9 came through "stdargs", "4 5" took the place of the default "1 2 3", and "extra" arrives
    // although the class has no such attribute.
    EXPECT_EQ(built, std::vector<std::string>{"gain=9 steps=4 5 extra=x"});

    // A dictionary given as the first atom is completed with the defaults
    // it lacks and stays the caller's.
    built.clear();
    t_dictionary *given = dictionary_new();
    dictionary_appendlong(given, gensym("gain"), 1);
    t_atom a;
    atom_setobj(&a, given);
    object_new_typed(gensym("nobox"), gensym("prototype_test_dialed"), 1, &a);
    EXPECT_EQ(built, std::vector<std::string>{"gain=1 steps=1 2 3 extra=<none>"});
    // The missing default was written into the given dictionary itself, not into a copy, so the
    // caller sees it there afterwards and still has to free the dictionary.
    EXPECT_EQ(entry(given, "steps"), "1 2 3");
    freeobject(reinterpret_cast<t_object *>(given));
}

namespace {

// An object-defaults stand-in: its overridden prototype sets "gain" to 42.
void *overriddenPrototype(t_object *, t_class *c) {
    // Each call makes a new dictionary and passes it to the caller without keeping a pointer to
    // it.
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("gain"), 42);
    // Records which class was asked about, so that the test can see the argument arrive; a null
    // class is written as "none" instead of being dereferenced.
    dictionary_appendsym(d, gensym("for"), c ? c->name : gensym("none"));
    return d;
}

// Used for both the patcher and the defaults object. It is not registered under a namespace, since
// object_alloc takes the class pointer directly.
t_class *defaultsClass() {
    static t_class *c = [] {
        t_class *k = class_new("prototype_test_defaults", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(overriddenPrototype), "createoverridenprototype", ATOMTYPE_CANT,
                        0);
        return k;
    }();
    return c;
}

} // namespace

TEST(Prototype, ThePatcherBeingBuiltOverridesTheDefaultsItLacks) {
    t_dictionary *box = dictionary_new();
    dictionary_appendlong(box, gensym("steps"), 9);
    // Without a patcher: the class prototype.
    EXPECT_EQ(dictionary_copyunique_defaults(box, dialedClass()), 0);
    EXPECT_EQ(entry(box, "gain"), "6");
    EXPECT_EQ(entry(box, "steps"), "9");

    auto *patcher = static_cast<t_object *>(object_alloc(defaultsClass()));
    auto *defaults = static_cast<t_object *>(object_alloc(defaultsClass()));
    // The way to the override runs from the object bound to "#P" through its "defaults" entry to
    // that object's "createoverridenprototype" method.
    object_obex_store(patcher, gensym("defaults"), defaults);
    t_symbol *bound = gensym("#P");
    // The old binding is put back before the patcher is freed, so the global symbol is not left
    // pointing at a dead object.
    void *saved = bound->s_thing;
    bound->s_thing = patcher;
    t_dictionary *other = dictionary_new();
    EXPECT_EQ(dictionary_copyunique_defaults(other, dialedClass()), 0);
    bound->s_thing = saved;
    EXPECT_EQ(entry(other, "gain"), "42");
    EXPECT_EQ(entry(other, "for"), "prototype_test_dialed");
    // The overridden prototype replaces the class's and is not merged with it: it has no "steps",
    // so the default "1 2 3" does not appear either.
    EXPECT_EQ(entry(other, "steps"), "<none>");
    EXPECT_EQ(dictionary_copyunique_defaults(nullptr, dialedClass()), -1);
    freeobject(reinterpret_cast<t_object *>(box));
    freeobject(reinterpret_cast<t_object *>(other));
    freeobject(patcher); // frees the defaults object it holds
}

// A list default lands in a box dictionary without room of its own as a
// compact value in the block made for the defaults: it reads as the clone
// would, its atom array is the box's own with the prototype's flags, and it
// takes later changes and goes with the dictionary.
TEST(Prototype, AListDefaultInABoxDictionaryIsItsOwn) {
    t_dictionary *proto = dictionary_prototypefromclass(dialedClass());
    t_dictionary *box = dictionary_new();
    dictionary_appendsym(box, gensym("maxclass"), gensym("dialed"));
    EXPECT_EQ(dictionary_copyunique_defaults(box, dialedClass()), 0);
    EXPECT_EQ(entry(box, "steps"), "1 2 3");
    t_object *mine = nullptr, *theirs = nullptr;
    ASSERT_EQ(dictionary_getatomarray(box, gensym("steps"), &mine), 0);
    dictionary_getatomarray(proto, gensym("steps"), &theirs);
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(atomarray_getflags(reinterpret_cast<t_atomarray *>(mine)),
              atomarray_getflags(reinterpret_cast<t_atomarray *>(theirs)));
    t_atom two[2];
    atom_setlong(two, 7);
    atom_setlong(two + 1, 8);
    // Replaces three atoms with two, which shows that the compact value can be exchanged for one
    // of another length.
    dictionary_appendatoms(box, gensym("steps"), 2, two);
    EXPECT_EQ(entry(box, "steps"), "7 8");
    freeobject(reinterpret_cast<t_object *>(box));
    EXPECT_EQ(entry(proto, "steps"), "1 2 3");
}

// The defaults a box dictionary lacks are added after its own keys, in the
// prototype's order, each told to what is attached to its entry table; a key
// it has keeps its value, even a plain one where the default is a list, and
// is not told of. Without an entry table (the stores then run under one
// hold of the lock) the keys, their order and values are the same.
TEST(Prototype, ABoxDictionaryTakesOnlyTheDefaultsItLacks) {
    // One run: has is the key set to 9 beforehand, watched says whether a listener is attached,
    // keys and heard are the expected key order and notifications, and gain and steps are the
    // expected texts. Empty keys mean that the order is put together from the prototype's.
    struct Case {
        const char *has;
        bool watched;
        std::vector<std::string> keys, heard;
        const char *gain, *steps;
    } cases[] = {
        {"steps", true, {"maxclass", "steps", "gain"}, {"hashtab_entry_new gain"}, "6", "9"},
        {"gain", true, {"maxclass", "gain", "steps"}, {"hashtab_entry_new steps"}, "9", "1 2 3"},
        {"steps", false, {"maxclass", "steps", "gain"}, {}, "6", "9"},
        {"gain", false, {"maxclass", "gain", "steps"}, {}, "9", "1 2 3"},
        // Both defaults, in the prototype's order (which follows its
        // class's attribute table): the keys are listed below.
        {"other", false, {}, {}, "6", "1 2 3"},
    };
    // The order is read from the prototype because it follows the class's attribute table, which
    // this test does not fix.
    std::vector<std::string> prototypeOrder;
    {
        t_atom_long n = 0;
        t_symbol **keys = nullptr;
        ASSERT_EQ(dictionary_getkeys_ordered(dictionary_prototypefromclass(dialedClass()), &n, &keys), 0);
        for (t_atom_long i = 0; i < n; ++i) prototypeOrder.push_back(keys[i]->s_name);
        dictionary_freekeys(dictionary_prototypefromclass(dialedClass()), n, keys);
    }
    ASSERT_EQ(prototypeOrder.size(), 2u);
    for (const Case &c : cases) {
        t_dictionary *box = dictionary_new();
        dictionary_appendsym(box, gensym("maxclass"), gensym("dialed"));
        dictionary_appendlong(box, gensym(c.has), 9);
        tessel::test::Listener *watcher = tessel::test::newListener(1);
        if (c.watched) {
            ASSERT_EQ(
                object_attach_byptr_register(watcher, tessel::object::dictionaryEntryTable(box), gensym("nobox")),
                KERNEL_ERR_NONE);
        }
        // Cleared right before the call, so that what is heard comes from adding the defaults and
        // not from setting up the box.
        tessel::test::heardLog().clear();
        EXPECT_EQ(dictionary_copyunique_defaults(box, dialedClass()), 0);
        std::vector<std::string> heard;
        for (const tessel::test::Heard &h : tessel::test::heardLog())
            heard.push_back(std::string(h.msg->s_name) + " " + static_cast<t_symbol *>(h.data)->s_name);
        EXPECT_EQ(heard, c.heard) << c.has;
        tessel::test::heardLog().clear();
        std::vector<std::string> keys;
        // The unary plus turns the captureless lambda into a plain function pointer, which can
        // then be cast to method. The vector travels as the extra argument because nothing can be
        // captured.
        dictionary_funall(box, reinterpret_cast<method>(+[](t_dictionary_entry *e, std::vector<std::string> *out) {
                              out->push_back(dictionary_entry_getkey(e)->s_name);
                          }),
                          &keys);
        std::vector<std::string> expected = c.keys;
        // For the key "other" this gives maxclass, other and then both prototype keys.
        if (expected.empty()) {
            expected = {"maxclass", c.has};
            expected.insert(expected.end(), prototypeOrder.begin(), prototypeOrder.end());
        }
        EXPECT_EQ(keys, expected) << c.has;
        EXPECT_EQ(entry(box, "gain"), c.gain) << c.has;
        EXPECT_EQ(entry(box, "steps"), c.steps) << c.has;
        freeobject(reinterpret_cast<t_object *>(box));
        tessel::test::heardLog().clear();
        freeobject(&watcher->ob);
    }
}
