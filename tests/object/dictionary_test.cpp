// Dictionaries: storing and replacing in key order, ownership of object
// values, the typed getters and their string conversion, defaults, key
// paths, removal, iteration that edits the dictionary, key listings, the
// dump, formatted creation, the blobs and the class's messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dictionary_support.h"
#include "object/dictionary_internal.h"
#include "object/dictionary_record.h"
#include "object/liveness.h"
#include "listener_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/json.h"
#include "support/json_text.h"
#include "tessel/runtime/post.h"

using namespace tessel::test;
using tessel::object::isDictionary;

namespace {

struct Dict {
    t_dictionary *d = dictionary_new();
    ~Dict() {
        if (d) object_free(d);
    }
    operator t_dictionary *() const { return d; }
};

std::vector<std::string> orderedKeys(t_dictionary *d) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    EXPECT_EQ(dictionary_getkeys_ordered(d, &n, &keys), KERNEL_ERR_NONE);
    std::vector<std::string> out;
    for (t_atom_long i = 0; i < n; ++i) out.push_back(keys[i]->s_name);
    dictionary_freekeys(d, n, keys);
    return out;
}

bool alive(void *o) { return tessel::object::isStringObject(o) || isDictionary(o) || tessel::object::isAtomArray(o); }

} // namespace

TEST(Dictionary, StoringAKeyAgainKeepsItsPlace) {
    Dict d;
    dictionary_appendlong(d, S("a"), 1);
    dictionary_appendlong(d, S("b"), 2);
    dictionary_appendlong(d, S("c"), 3);
    dictionary_appendsym(d, S("a"), S("again"));
    EXPECT_EQ(orderedKeys(d), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(dictionary_getentrycount(d), 3);
    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getsym(d, S("a"), &s), KERNEL_ERR_NONE);
    EXPECT_EQ(s, S("again"));
}

TEST(Dictionary, ReplacingFreesAnOwnedObjectButNotAFlaggedOneNorItself) {
    Dict d;
    t_dictionary *owned = dictionary_new();
    dictionary_appenddictionary(d, S("k"), reinterpret_cast<t_object *>(owned));
    dictionary_appenddictionary(d, S("k"), reinterpret_cast<t_object *>(owned)); // over itself
    EXPECT_TRUE(isDictionary(owned));
    dictionary_appendlong(d, S("k"), 1);
    EXPECT_FALSE(isDictionary(owned));

    t_dictionary *flagged = dictionary_new();
    dictionary_appendobject_flags(d, S("f"), reinterpret_cast<t_object *>(flagged), COLLFLAG_REF);
    dictionary_appendlong(d, S("f"), 2);
    EXPECT_TRUE(isDictionary(flagged));
    object_free(flagged);
}

TEST(Dictionary, FreeingFreesOwnedValues) {
    t_dictionary *d = dictionary_new();
    t_dictionary *inner = dictionary_new();
    t_string *s = string_new("text");
    dictionary_appenddictionary(d, S("d"), reinterpret_cast<t_object *>(inner));
    dictionary_appendobject(d, S("s"), reinterpret_cast<t_object *>(s));
    object_free(d);
    EXPECT_FALSE(alive(inner));
    EXPECT_FALSE(alive(s));
}

TEST(Dictionary, TypedAppendsRefuseTheWrongClass) {
    Dict d;
    t_atomarray *array = atomarray_new(0, nullptr);
    t_dictionary *inner = dictionary_new();
    EXPECT_EQ(dictionary_appenddictionary(d, S("x"), reinterpret_cast<t_object *>(array)), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictionary_appendatomarray(d, S("x"), reinterpret_cast<t_object *>(inner)), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictionary_appenddictionary(d, S("x"), nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictionary_appendatom(d, S("x"), nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictionary_appendlong(nullptr, S("x"), 1), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictionary_appendlong(d, nullptr, 1), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictionary_appendatomarray(d, S("a"), reinterpret_cast<t_object *>(array)), KERNEL_ERR_NONE);
    EXPECT_EQ(dictionary_entryisatomarray(d, S("a")), 1);
    object_free(inner);
}

TEST(Dictionary, OneAtomAppendedAsAtomsIsAnArrayOfOne) {
    Dict d;
    t_atom a;
    atom_setlong(&a, 9);
    dictionary_appendatoms(d, S("one"), 1, &a);
    dictionary_appendlong(d, S("plain"), 9);
    EXPECT_EQ(dictionary_entryisatomarray(d, S("one")), 1);
    EXPECT_EQ(dictionary_entryisatomarray(d, S("plain")), 0);
    for (const char *k : {"one", "plain"}) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(dictionary_getatoms(d, S(k), &ac, &av), KERNEL_ERR_NONE);
        EXPECT_EQ(ac, 1);
        EXPECT_EQ(av[0].a_w.w_long, 9);
    }
}

TEST(Dictionary, AnEmptyAtomArrayHasNoAtomsToGet) {
    Dict d;
    dictionary_appendatoms(d, S("e"), 0, nullptr);
    EXPECT_EQ(dictionary_entryisatomarray(d, S("e")), 1);
    t_atom_long ac = 7;
    t_atom *av = nullptr;
    EXPECT_EQ(dictionary_getatoms(d, S("e"), &ac, &av), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictionary_copyatoms(d, S("e"), &ac, &av), KERNEL_ERR_GENERIC);
    t_atom def;
    atom_setlong(&def, 1);
    EXPECT_EQ(dictionary_getdefatoms(d, S("e"), &ac, &av, &def), KERNEL_ERR_GENERIC);
    EXPECT_EQ(av, &def);
}

TEST(Dictionary, AtomsFlagsDecideWhetherTheArrayOwnsItsObjects) {
    t_string *mine = string_new("mine");
    t_atom a;
    atom_setobj(&a, mine);
    {
        Dict d;
        dictionary_appendatoms_flags(d, S("k"), 1, &a, COLLFLAG_REF);
    }
    EXPECT_TRUE(alive(mine));
    {
        Dict d;
        dictionary_appendatoms(d, S("k"), 1, &a);
    }
    EXPECT_FALSE(alive(mine));
}

TEST(Dictionary, StringBecomesASymbolWhenATypedGetterReadsIt) {
    Dict d;
    dictionary_appendstring(d, S("s"), "hello world");
    const char *text = nullptr;
    ASSERT_EQ(dictionary_getstring(d, S("s"), &text), KERNEL_ERR_NONE);
    EXPECT_STREQ(text, "hello world");
    EXPECT_EQ(dictionary_entryisstring(d, S("s")), 1); // still a string object
    t_symbol *s = nullptr;
    ASSERT_EQ(dictionary_getsym(d, S("s"), &s), KERNEL_ERR_NONE);
    EXPECT_EQ(s, S("hello world"));
    EXPECT_EQ(dictionary_entryisstring(d, S("s")), 0);
    ASSERT_EQ(dictionary_getstring(d, S("s"), &text), KERNEL_ERR_NONE);
    EXPECT_STREQ(text, "hello world");
}

TEST(Dictionary, ConversionInsideArraysFreesOnlyOwnedStrings) {
    Dict d;
    t_string *kept = string_new("kept");
    t_atom a;
    atom_setobj(&a, kept);
    dictionary_appendatoms_flags(d, S("k"), 1, &a, COLLFLAG_REF);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms_ext(d, S("k"), 0, &ac, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(av[0].a_type, ATOMTYPE_OBJ);
    ASSERT_EQ(dictionary_getatoms(d, S("k"), &ac, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(av[0].a_type, ATOMTYPE_SYM);
    EXPECT_EQ(av[0].a_w.w_sym, S("kept"));
    EXPECT_TRUE(alive(kept));
    object_free(kept);
}

TEST(Dictionary, LongAndFloatGettersConvert) {
    Dict d;
    dictionary_appendfloat(d, S("f"), 3.9);
    dictionary_appendfloat(d, S("nf"), -3.9);
    dictionary_appendfloat(d, S("big"), 6e9);
    dictionary_appendlong(d, S("l"), INT64_C(9000000000123456789));
    dictionary_appendsym(d, S("n"), S("12abc"));
    dictionary_appendsym(d, S("f01"), S("0.1"));
    dictionary_appendfloat(d, S("d01"), 0.1);
    t_atom_long l = 0;
    double f = 0;
    dictionary_getlong(d, S("f"), &l);
    EXPECT_EQ(l, 3);
    dictionary_getlong(d, S("nf"), &l);
    EXPECT_EQ(l, -3);
    dictionary_getlong(d, S("big"), &l);
    EXPECT_EQ(l, INT64_C(6000000000)); // not through 32 bits
    dictionary_getlong(d, S("l"), &l);
    EXPECT_EQ(l, INT64_C(9000000000123456789));
    dictionary_getlong(d, S("n"), &l);
    EXPECT_EQ(l, 12);
    dictionary_getfloat(d, S("f01"), &f);
    EXPECT_EQ(f, double(0.1f)); // a symbol reads in single precision
    dictionary_getfloat(d, S("d01"), &f);
    EXPECT_EQ(f, 0.1); // a stored double comes back unchanged
    dictionary_getfloat(d, S("l"), &f);
    EXPECT_EQ(f, 9000000000123456789.0);
}

TEST(Dictionary, BadNumberWarnsAndGivesZero) {
    Dict d;
    dictionary_appendsym(d, S("n"), S("abc"));
    ConsoleCapture console;
    t_atom_long l = 5;
    EXPECT_EQ(dictionary_getlong(d, S("n"), &l), KERNEL_ERR_NONE);
    EXPECT_EQ(l, 0);
    double f = 5;
    EXPECT_EQ(dictionary_getfloat(d, S("n"), &f), KERNEL_ERR_NONE);
    EXPECT_EQ(f, 0.0);
    auto entries = console.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "abc: bad number");
    EXPECT_EQ(entries[0].kind, POSTKIND_WARNING);
}

TEST(Dictionary, GetsymOfAnotherTypeGivesTheEmptySymbolAndFails) {
    Dict d;
    dictionary_appendlong(d, S("l"), 1);
    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getsym(d, S("l"), &s), KERNEL_ERR_GENERIC);
    EXPECT_EQ(s, S(""));
}

TEST(Dictionary, GetstringForEveryKindOfValue) {
    Dict d;
    t_atom a;
    a.a_type = ATOMTYPE_SEMI;
    dictionary_appendatom(d, S("semi"), &a);
    a.a_type = ATOMTYPE_COMMA;
    dictionary_appendatom(d, S("comma"), &a);
    a.a_type = ATOMTYPE_DOLLAR;
    a.a_w.w_long = 4;
    dictionary_appendatom(d, S("d4"), &a);
    a.a_w.w_long = 12;
    dictionary_appendatom(d, S("d12"), &a);
    a.a_type = ATOMTYPE_DOLLSYM;
    a.a_w.w_sym = S("1a");
    dictionary_appendatom(d, S("named"), &a);
    dictionary_appendlong(d, S("long"), 5);
    const struct {
        const char *key;
        const char *text;
    } cases[] = {{"semi", ";"}, {"comma", ","}, {"d4", "$4"}, {"d12", "$0"}, {"named", "$1a"}, {"long", ""}};
    for (const auto &c : cases) {
        const char *text = nullptr;
        EXPECT_EQ(dictionary_getstring(d, S(c.key), &text), KERNEL_ERR_NONE);
        EXPECT_STREQ(text, c.text) << c.key;
    }
    const char *text = "unchanged";
    EXPECT_EQ(dictionary_getstring(d, S("missing"), &text), KERNEL_ERR_GENERIC);
    EXPECT_STREQ(text, "unchanged");
}

TEST(Dictionary, DefaultsFillInOnlyWhenThePlainGetterFails) {
    Dict d;
    dictionary_appendlong(d, S("l"), 1);
    t_atom_long l = 0;
    EXPECT_EQ(dictionary_getdeflong(d, S("l"), &l, 7), KERNEL_ERR_NONE);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(dictionary_getdeflong(d, S("x"), &l, 7), KERNEL_ERR_GENERIC);
    EXPECT_EQ(l, 7);
    double f = 0;
    dictionary_getdeffloat(d, S("x"), &f, 2.5);
    EXPECT_EQ(f, 2.5);
    t_symbol *s = nullptr;
    dictionary_getdefsym(d, S("l"), &s, S("def")); // the wrong type fails too
    EXPECT_EQ(s, S("def"));
    const char *text = nullptr;
    dictionary_getdefstring(d, S("x"), &text, "dflt");
    EXPECT_STREQ(text, "dflt");
    t_atom def, out;
    atom_setlong(&def, 3);
    dictionary_getdefatom(d, S("x"), &out, &def);
    EXPECT_EQ(out.a_w.w_long, 3);
    t_atom_long ac = 99;
    t_atom *av = nullptr;
    EXPECT_EQ(dictionary_getdefatoms(d, S("x"), &ac, &av, &def), KERNEL_ERR_GENERIC);
    EXPECT_EQ(av, &def);
    EXPECT_EQ(ac, 99); // the count stays as the caller set it
    av = nullptr;
    dictionary_copydefatoms(d, S("x"), &ac, &av, &def);
    EXPECT_EQ(av, &def);
}

TEST(Dictionary, CopyatomsIntoTheCallersArrayOrANewBlock) {
    Dict d;
    t_atom atoms[3];
    for (int i = 0; i < 3; ++i) atom_setlong(atoms + i, i + 10);
    dictionary_appendatoms(d, S("k"), 3, atoms);
    t_atom mine[2];
    t_atom_long ac = 2;
    t_atom *av = mine;
    ASSERT_EQ(dictionary_copyatoms(d, S("k"), &ac, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(av, mine);
    EXPECT_EQ(mine[1].a_w.w_long, 11);
    ac = 0;
    av = nullptr;
    ASSERT_EQ(dictionary_copyatoms(d, S("k"), &ac, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(ac, 3);
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(av[2].a_w.w_long, 12);
    sysmem_freeptr(av);
}

TEST(Dictionary, GetobjectNullsItsOutParameterFirst) {
    Dict d;
    dictionary_appendlong(d, S("l"), 1);
    t_object *o = reinterpret_cast<t_object *>(d.d);
    EXPECT_EQ(dictionary_getobject(d, S("l"), &o), KERNEL_ERR_GENERIC);
    EXPECT_EQ(o, nullptr);
    t_atomarray *array = atomarray_new(0, nullptr);
    dictionary_appendatomarray(d, S("a"), reinterpret_cast<t_object *>(array));
    EXPECT_EQ(dictionary_getdictionary(d, S("a"), &o), KERNEL_ERR_GENERIC);
    EXPECT_EQ(o, reinterpret_cast<t_object *>(array)); // still handed out
}

TEST(Dictionary, MissingKeysAndNullDictionaries) {
    Dict d;
    t_atom_long l = 42;
    EXPECT_EQ(dictionary_getlong(d, S("missing"), &l), KERNEL_ERR_GENERIC);
    EXPECT_EQ(l, 42);
    EXPECT_EQ(dictionary_getlong(nullptr, S("x"), &l), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictionary_hasentry(nullptr, S("x")), 0);
    EXPECT_EQ(dictionary_entryisdictionary(nullptr, S("x")), 0);
    EXPECT_EQ(dictionary_getentrycount(nullptr), 0);
    EXPECT_EQ(dictionary_deleteentry(d, S("missing")), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictionary_chuckentry(d, S("missing")), KERNEL_ERR_GENERIC);
    EXPECT_EQ(dictionary_clear(nullptr), KERNEL_ERR_GENERIC);
    dictionary_funall(nullptr, nullptr, nullptr);
}

TEST(Dictionary, ChuckLeavesTheValueAliveAndDeleteFreesIt) {
    Dict d;
    t_dictionary *inner = dictionary_new();
    dictionary_appenddictionary(d, S("k"), reinterpret_cast<t_object *>(inner));
    EXPECT_EQ(dictionary_chuckentry(d, S("k")), KERNEL_ERR_NONE);
    EXPECT_TRUE(isDictionary(inner));
    EXPECT_EQ(dictionary_hasentry(d, S("k")), 0);
    dictionary_appenddictionary(d, S("k"), reinterpret_cast<t_object *>(inner));
    EXPECT_EQ(dictionary_deleteentry(d, S("k")), KERNEL_ERR_NONE);
    EXPECT_FALSE(isDictionary(inner));
}

TEST(Dictionary, ManyKeysStayFindableThroughStoresAndDeletes) {
    Dict d;
    std::vector<t_symbol *> keys;
    for (int i = 0; i < 2000; ++i) keys.push_back(gensym(("key" + std::to_string(i)).c_str()));
    for (int i = 0; i < 2000; ++i) dictionary_appendlong(d, keys[size_t(i)], i);
    for (int i = 0; i < 2000; i += 3) dictionary_deleteentry(d, keys[size_t(i)]);
    for (int i = 0; i < 2000; ++i) {
        t_atom_long v = -1;
        t_max_err err = dictionary_getlong(d, keys[size_t(i)], &v);
        if (i % 3 == 0) {
            EXPECT_EQ(err, KERNEL_ERR_GENERIC) << i;
        } else {
            EXPECT_EQ(v, i) << i;
        }
    }
    EXPECT_EQ(dictionary_getentrycount(d), 2000 - 667);
    auto order = orderedKeys(d);
    EXPECT_EQ(order.front(), "key1");
    EXPECT_EQ(order.back(), "key1999");
}

// Stores, deletes and clears at random over a pool of keys, the dictionary
// crossing the size at which it indexes its keys both ways: after every
// step each key of the pool is found exactly when it is live, with its
// last value, and the key order is the order of first stores.
TEST(Dictionary, EveryLiveKeyAndNoOtherIsFoundThroughStoresDeletesAndClears) {
    Dict d;
    std::vector<t_symbol *> pool;
    for (int i = 0; i < 48; ++i) pool.push_back(gensym(("pooled" + std::to_string(i)).c_str()));
    std::vector<std::pair<t_symbol *, t_atom_long>> model; // in key order
    uint32_t rng = 12345;
    auto next = [&rng] {
        rng = rng * 1664525u + 1013904223u;
        return rng >> 8;
    };
    for (int step = 0; step < 4000; ++step) {
        // Grow for a while, then shrink, so the size passes the scan limit.
        const bool growing = (step / 300) % 2 == 0;
        t_symbol *k = pool[next() % pool.size()];
        auto at = std::find_if(model.begin(), model.end(), [k](const auto &p) { return p.first == k; });
        const uint32_t op = next() % 100;
        if (op == 0) {
            ASSERT_EQ(dictionary_clear(d), KERNEL_ERR_NONE);
            model.clear();
        } else if (op < (growing ? 25u : 70u)) {
            EXPECT_EQ(dictionary_deleteentry(d, k), at != model.end() ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC);
            if (at != model.end()) model.erase(at);
        } else {
            ASSERT_EQ(dictionary_appendlong(d, k, step), KERNEL_ERR_NONE);
            if (at != model.end()) at->second = step;
            else model.emplace_back(k, step);
        }
        for (t_symbol *q : pool) {
            auto m = std::find_if(model.begin(), model.end(), [q](const auto &p) { return p.first == q; });
            ASSERT_EQ(dictionary_hasentry(d, q), m != model.end() ? 1 : 0) << step << " " << q->s_name;
            t_atom_long v = -1;
            if (m != model.end()) {
                ASSERT_EQ(dictionary_getlong(d, q, &v), KERNEL_ERR_NONE);
                ASSERT_EQ(v, m->second) << step << " " << q->s_name;
            }
        }
        ASSERT_EQ(dictionary_getentrycount(d), t_atom_long(model.size()));
        if (step % 97 == 0) {
            std::vector<std::string> expected;
            for (const auto &p : model) expected.push_back(p.first->s_name);
            ASSERT_EQ(orderedKeys(d), expected) << step;
        }
    }
}

struct Clearing {
    t_dictionary *d;
    int calls = 0;
};

void *clearOnFirst(t_dictionary_entry *, Clearing *c) {
    if (c->calls++ == 0) {
        dictionary_clear(c->d);
        dictionary_appendlong(c->d, S("after"), 2);
    }
    return nullptr;
}

TEST(Dictionary, KeysClearedWhileAWalkRunsAreNotFoundButLaterStoresAre) {
    Dict d;
    for (const char *k : {"a", "b", "c", "d"}) dictionary_appendlong(d, S(k), 1);
    Clearing c{d};
    dictionary_funall(d, reinterpret_cast<method>(clearOnFirst), &c);
    for (const char *k : {"a", "b", "c", "d"}) EXPECT_EQ(dictionary_hasentry(d, S(k)), 0) << k;
    EXPECT_EQ(dictionary_hasentry(d, S("after")), 1);
    dictionary_appendlong(d, S("b"), 3);
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(d, S("b"), &v), KERNEL_ERR_NONE);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(orderedKeys(d), (std::vector<std::string>{"after", "b"}));
}

TEST(Dictionary, KeyListingsInSlotOrderAndInsertionOrder) {
    Dict d;
    t_atom_long n = 5;
    t_symbol **keys = reinterpret_cast<t_symbol **>(&n);
    EXPECT_EQ(dictionary_getkeys(d, &n, &keys), KERNEL_ERR_NONE);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(keys, nullptr);
    dictionary_freekeys(d, n, keys);
    // The slot order is the kernel hash table's: the same keys stored the
    // same way into a 59-slot table list in the same order (more keys than
    // slots, so slots hold several, in insertion order).
    t_hashtab *table = hashtab_new(59);
    ASSERT_NE(table, nullptr);
    std::vector<t_symbol *> names;
    for (int i = 0; i < 150; ++i) names.push_back(S(("slotkey" + std::to_string(i * 7919)).c_str()));
    for (t_symbol *k : names) {
        dictionary_appendlong(d, k, 1);
        hashtab_storelong(table, k, 1);
    }
    for (size_t i : {3u, 77u}) { // a removed key comes back last in its slot
        dictionary_deleteentry(d, names[i]);
        dictionary_appendlong(d, names[i], 2);
        hashtab_delete(table, names[i]);
        hashtab_storelong(table, names[i], 2);
    }
    dictionary_appendlong(d, names[10], 3); // a replaced value keeps its place
    hashtab_storelong(table, names[10], 3);
    ASSERT_EQ(dictionary_getkeys(d, &n, &keys), KERNEL_ERR_NONE);
    int32_t tn = 0;
    t_symbol **tkeys = nullptr;
    ASSERT_EQ(hashtab_getkeys(table, &tn, &tkeys), KERNEL_ERR_NONE);
    ASSERT_EQ(n, 150);
    ASSERT_EQ(tn, 150);
    EXPECT_TRUE(std::equal(keys, keys + n, tkeys));
    sysmem_freeptr(tkeys);
    object_free(table);
    dictionary_freekeys(d, n, keys);
    EXPECT_EQ(orderedKeys(d).front(), "slotkey0");
    EXPECT_EQ(dictionary_getkeys(d, nullptr, &keys), KERNEL_ERR_GENERIC);
}

namespace {

struct Walk {
    t_dictionary *d;
    std::vector<std::string> seen;
};

void *deleteOthers(t_dictionary_entry *e, Walk *w) {
    w->seen.push_back(dictionary_entry_getkey(e)->s_name);
    if (w->seen.size() == 1) {
        dictionary_deleteentry(w->d, S("b"));
        dictionary_deleteentry(w->d, dictionary_entry_getkey(e)); // itself
        dictionary_appendlong(w->d, S("late"), 1);
    }
    return nullptr;
}

} // namespace

TEST(Dictionary, FunallMayDeleteAndStoreWhileItWalks) {
    Dict d;
    for (const char *k : {"a", "b", "c"}) dictionary_appendlong(d, S(k), 1);
    Walk w{d, {}};
    dictionary_funall(d, reinterpret_cast<method>(deleteOthers), &w);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"a", "c", "late"}));
    EXPECT_EQ(orderedKeys(d), (std::vector<std::string>{"c", "late"}));
}

TEST(Dictionary, EntryMessagesAndValues) {
    Dict d;
    dictionary_appendstring(d, S("s"), "txt");
    struct Grab {
        t_dictionary_entry *e = nullptr;
    } grab;
    dictionary_funall(d, reinterpret_cast<method>(+[](t_dictionary_entry *e, Grab *g) -> void * {
                          g->e = e;
                          return nullptr;
                      }),
                      &grab);
    ASSERT_NE(grab.e, nullptr);
    EXPECT_EQ(object_method(grab.e, S("getkey")), S("s"));
    t_atom v{};
    object_method(grab.e, S("getvalue"), &v);
    EXPECT_EQ(v.a_type, ATOMTYPE_OBJ); // unconverted
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_method(grab.e, S("getvalues"), &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(av[0].a_type, ATOMTYPE_SYM);
    EXPECT_EQ(av[0].a_w.w_sym, S("txt"));
}

TEST(Dictionary, ClearDropsEverythingAndUnsetsReadOnly) {
    Dict d;
    t_dictionary *inner = dictionary_new();
    dictionary_appenddictionary(d, S("k"), reinterpret_cast<t_object *>(inner));
    for (int i = 0; i < 20; ++i) dictionary_appendlong(d, gensym(("n" + std::to_string(i)).c_str()), i);
    object_method(d.d, S("readonly"), 1);
    EXPECT_EQ(d.d->readonly, 1);
    EXPECT_EQ(dictionary_clear(d), KERNEL_ERR_NONE);
    EXPECT_EQ(d.d->readonly, 0);
    EXPECT_FALSE(isDictionary(inner));
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    dictionary_appendlong(d, S("n3"), 1);
    EXPECT_EQ(dictionary_hasentry(d, S("n3")), 1);
}

TEST(Dictionary, BinbufAtomsAreStoredAsAnArray) {
    Dict d;
    t_binbuf *b = binbuf_new();
    EXPECT_EQ(dictionary_appendbinbuf(d, S("b"), b), KERNEL_ERR_GENERIC);
    t_atom atoms[2];
    atom_setlong(atoms, 1);
    atom_setsym(atoms + 1, S("two"));
    binbuf_append(b, nullptr, 2, atoms);
    EXPECT_EQ(dictionary_appendbinbuf(d, S("b"), b), KERNEL_ERR_NONE);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, S("b"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_GE(ac, 2);
    EXPECT_EQ(av[0].a_w.w_long, 1);
    EXPECT_EQ(av[1].a_w.w_sym, S("two"));
    object_free(b);
}

namespace {

t_dictionary *pathFixture() {
    // a : { b : [ 1, 2, { c : [ 7, 8 ] } ], s : 5 }, list : [ 1, 2, 3 ]
    t_dictionary *root = dictionary_new();
    t_dictionary *a = dictionary_new();
    t_dictionary *third = dictionary_new();
    t_atom c[2];
    atom_setlong(c, 7);
    atom_setlong(c + 1, 8);
    dictionary_appendatoms(third, S("c"), 2, c);
    t_atom b[3];
    atom_setlong(b, 1);
    atom_setlong(b + 1, 2);
    atom_setobj(b + 2, third);
    dictionary_appendatoms(a, S("b"), 3, b);
    dictionary_appendlong(a, S("s"), 5);
    dictionary_appenddictionary(root, S("a"), reinterpret_cast<t_object *>(a));
    dictionary_appendatoms(root, S("list"), 3, b); // shares no ownership: third is owned by a's array
    return root;
}

} // namespace

TEST(DictionaryKeyPath, StepsThroughDictionariesAndIndexes) {
    t_dictionary *root = pathFixture();
    // the second array refers to third without owning it
    t_object *list = nullptr;
    dictionary_getatomarray(root, S("list"), &list);
    atomarray_flags(reinterpret_cast<t_atomarray *>(list), 0);
    struct Case {
        const char *path;
        t_max_err err;
        t_atom_long count;
        t_atom_long first;
        const char *message;
    } cases[] = {
        {"a::b[2]::c", 0, 2, 7, ""},
        {"a::b[02]::c", 0, 2, 7, ""}, // decimal, not octal
        {"a::b[2]::c[1]", 0, 1, 8, ""},
        {"a::b[2]::c[9]", 0, 0, 0, ""},
        {"a::s", 0, 1, 5, ""},
        {"list[5]", 0, 0, 0, ""},
        {"list[1]", 0, 1, 2, ""},
        {"a::x::y", -1, -1, 0, "no dictionary named x, cannot get value"},
        {"q::x", -1, -1, 0, "no dictionary named q, cannot get value"},
        {"a::b[7]::c", -1, -1, 0, "index 7 out of range for dictionary named b"},
        {"a::b[1]::c", -1, -1, 0, "index 1 for dictionary named b is not itself a dictionary"},
        {"a::s::c", -1, -1, 0, "no dictionary named s, cannot get value"},
        {"a::nothing", 0, -1, 0, ""}, // a missing last key leaves the outputs alone
    };
    for (const Case &c : cases) {
        t_atom_long ac = -1;
        t_atom *av = nullptr;
        char err[DICTIONARY_ERRORTEXT_SIZE] = "";
        EXPECT_EQ(dictionary_get_ex(root, S(c.path), &ac, &av, err), c.err) << c.path;
        EXPECT_STREQ(err, c.message) << c.path;
        EXPECT_EQ(ac, c.count) << c.path;
        if (c.count > 0) {
            ASSERT_NE(av, nullptr);
            EXPECT_EQ(av[0].a_w.w_long, c.first) << c.path;
        }
        if (c.count == 0) {
            EXPECT_EQ(av, nullptr);
        }
    }
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(dictionary_get_ex(root, S("q::x"), &ac, &av, nullptr), KERNEL_ERR_GENERIC);
    object_free(root);
}

TEST(DictionaryKeyPath, LongNamesAreCutToTheErrorBuffer) {
    Dict d;
    std::string name(3000, 'n');
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<char> err(DICTIONARY_ERRORTEXT_SIZE + 64, 'Z');
    EXPECT_EQ(dictionary_get_ex(d, gensym((name + "::x").c_str()), &ac, &av, err.data()), KERNEL_ERR_NONE);
    std::string path = std::string(2000, 'n') + "::x";
    EXPECT_EQ(dictionary_get_ex(d, gensym(path.c_str()), &ac, &av, err.data()), KERNEL_ERR_GENERIC);
    EXPECT_LT(std::strlen(err.data()), size_t(DICTIONARY_ERRORTEXT_SIZE));
    EXPECT_EQ(err[DICTIONARY_ERRORTEXT_SIZE], 'Z');
}

TEST(Dictionary, DumpPostsOneLinePerEntryAndRecurses) {
    Dict d;
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, S("x"), 1);
    dictionary_appenddictionary(d, S("in"), reinterpret_cast<t_object *>(inner));
    t_atom atoms[2];
    atom_setlong(atoms, 4);
    atom_setsym(atoms + 1, S("w"));
    dictionary_appendatoms(d, S("arr"), 2, atoms);
    {
        ConsoleCapture console;
        dictionary_dump(d, 1, 0);
        auto texts = console.texts();
        ASSERT_EQ(texts.size(), 8u);
        EXPECT_EQ(texts[0].rfind("key: in, type 4, value ", 0), 0u);
        EXPECT_EQ(texts[1], "--begin--");
        EXPECT_EQ(texts[2], "key: x, type 1, value 1");
        EXPECT_EQ(texts[3], "--end--");
        EXPECT_EQ(texts[5], "-> atomarray (2 items)");
        EXPECT_EQ(texts[6], "0: 4");
        EXPECT_EQ(texts[7], "1: w");
    }
    {
        ConsoleCapture console;
        DebugOutputCapture debug;
        dictionary_dump(d, 0, 1);
        EXPECT_THAT(console.texts(), ::testing::IsEmpty());
        std::string out = debug.take();
        EXPECT_NE(out.find("key: arr, type 4, value "), std::string::npos);
        EXPECT_EQ(out.find("--begin--"), std::string::npos);
    }
}

TEST(Dictionary, SprintfFilesAttributeGroups) {
    t_dictionary *d = dictionary_sprintf("ignored @a @b %d @c 1 %s @d %.1f", 1, "two", 2.5);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dictionary_hasentry(d, S("a")), 0);
    t_atom_long l = 0;
    dictionary_getlong(d, S("b"), &l);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(dictionary_entryisatomarray(d, S("c")), 1);
    double f = 0;
    dictionary_getfloat(d, S("d"), &f);
    EXPECT_EQ(f, 2.5);
    EXPECT_EQ(orderedKeys(d), (std::vector<std::string>{"b", "c", "d"}));
    object_free(d);
    t_dictionary *empty = dictionary_sprintf("%s", "");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(dictionary_getentrycount(empty), 0);
    object_free(empty);
}

TEST(Dictionary, BlobsWriteAndReadJson) {
    Dict d;
    dictionary_appendlong(d, S("a"), 1);
    t_handle h = nullptr;
    EXPECT_EQ(t_max_err(intptr_t(object_method(d.d, S("serializeblob"), &h))), KERNEL_ERR_NONE);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(*h, "{\r\n\t\"a\" : 1\r\n}\r\n");
    sysmem_freehandle(h);
    EXPECT_EQ(t_max_err(intptr_t(object_method(d.d, S("serializeblob"), nullptr))), KERNEL_ERR_GENERIC);

    Dict target;
    dictionary_appendlong(target, S("old"), 1);
    auto deserialize = [&](const char *text) {
        return t_max_err(intptr_t(object_method(target.d, S("deserializeblob"), 0, text)));
    };
    EXPECT_EQ(deserialize("{\"new\" : 2, \"more\" : [1, 2]}"), KERNEL_ERR_NONE);
    EXPECT_EQ(orderedKeys(target), (std::vector<std::string>{"new", "more"}));
    EXPECT_EQ(target.d->readonly, 0); // keeps its own locking
    // Text that is not an object, or does not parse, fails and changes nothing.
    EXPECT_EQ(deserialize("[1, 2]"), KERNEL_ERR_GENERIC);
    EXPECT_EQ(deserialize("{\"cut\" : "), KERNEL_ERR_GENERIC);
    EXPECT_EQ(deserialize(nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(orderedKeys(target), (std::vector<std::string>{"new", "more"}));
}

TEST(Dictionary, CountsLiveDictionaries) {
    int32_t before = tessel::object::dictionaryInstanceCount();
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(tessel::object::dictionaryInstanceCount(), before + 1);
    object_free(d);
    EXPECT_EQ(tessel::object::dictionaryInstanceCount(), before);
}

TEST(Dictionary, ClassesAreRegisteredAndAnswerByName) {
    auto *d = static_cast<t_dictionary *>(object_new(S("nobox"), S("dictionary")));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(object_classname(d), S("dictionary"));
    object_method(d, S("appendlong"), S("k"), 5);
    t_atom_long v = 0;
    object_method(d, S("getlong"), S("k"), &v);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(intptr_t(object_method(d, S("getentrycount"))), 1);
    object_free(d);
}

TEST(Dictionary, TransactionLockIsRecursiveAndSharedByThreads) {
    Dict d;
    dictionary_transaction_lock(d);
    dictionary_transaction_lock(d);
    dictionary_transaction_unlock(d);
    dictionary_transaction_unlock(d);
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    auto worker = [&] {
        for (int i = 0; i < 200; ++i) {
            dictionary_transaction_lock(d);
            if (inside.fetch_add(1) != 0) overlap = true;
            t_atom_long n = 0;
            dictionary_getlong(d, S("n"), &n);
            dictionary_appendlong(d, S("n"), n + 1);
            inside.fetch_sub(1);
            dictionary_transaction_unlock(d);
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    EXPECT_FALSE(overlap);
    t_atom_long n = 0;
    dictionary_getlong(d, S("n"), &n);
    EXPECT_EQ(n, 400);
}

TEST(Dictionary, SingleCallsFromManyThreadsKeepTheDictionaryWhole) {
    Dict d;
    auto worker = [&](int base) {
        for (int i = 0; i < 500; ++i) {
            t_symbol *k = gensym(("t" + std::to_string(base) + "_" + std::to_string(i % 50)).c_str());
            dictionary_appendstring(d, k, "v");
            t_symbol *s = nullptr;
            dictionary_getsym(d, k, &s);
            if (i % 7 == 0) dictionary_deleteentry(d, k);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(worker, t);
    for (auto &t : threads) t.join();
    EXPECT_LE(dictionary_getentrycount(d), 200);
    EXPECT_EQ(t_atom_long(orderedKeys(d).size()), dictionary_getentrycount(d));
}

// Nesting made through the calls has no depth limit (the JSON reader stops at
// 1,024): writing and freeing such a chain must not grow the stack with it,
// through dictionaries alone or through atom arrays between them.
TEST(Dictionary, DeepNestingIsWrittenAndFreedWithoutRecursion) {
    constexpr int kDepth = 50000;
    for (bool throughArrays : {false, true}) {
        int32_t before = tessel::object::dictionaryInstanceCount();
        t_dictionary *root = dictionary_new();
        t_dictionary *d = root;
        for (int i = 0; i < kDepth; ++i) {
            t_dictionary *next = dictionary_new();
            if (throughArrays) {
                t_atom a;
                atom_setobj(&a, reinterpret_cast<t_object *>(next));
                dictionary_appendatoms(d, S("n"), 1, &a);
            } else {
                dictionary_appenddictionary(d, S("n"), reinterpret_cast<t_object *>(next));
            }
            d = next;
        }
        dictionary_appendlong(d, S("last"), 1);
        t_jsonwriter *w = jsonwriter_new();
        ASSERT_EQ(jsonwriter_writedictionary(w, root), KERNEL_ERR_NONE);
        t_handle h = nullptr;
        ASSERT_EQ(jsonwriter_getoutput(w, &h), KERNEL_ERR_NONE);
        size_t opened = 0, closed = 0;
        for (const char *p = *h; *p; ++p) {
            opened += *p == '{';
            closed += *p == '}';
        }
        EXPECT_EQ(opened, size_t(kDepth) + 1) << throughArrays;
        EXPECT_EQ(closed, size_t(kDepth) + 1) << throughArrays;
        EXPECT_NE(std::strstr(*h, "\"last\" : 1"), nullptr);
        object_free(w);
        object_free(root);
        EXPECT_EQ(tessel::object::dictionaryInstanceCount(), before) << throughArrays;
    }
}

namespace {

// A dictionary read from JSON: its entries come from shared blocks.
t_dictionary *readJson(const std::string &text) {
    t_jsonreader *r = jsonreader_new();
    t_atom a{};
    EXPECT_EQ(jsonreader_parse(r, text.c_str(), t_atom_long(text.size()), &a), KERNEL_ERR_NONE);
    object_free(r); // the entries outlive their reader
    return a.a_type == ATOMTYPE_OBJ ? reinterpret_cast<t_dictionary *>(a.a_w.w_obj) : nullptr;
}

// Seventy keys: three shared blocks, the last one partly used.
std::string manyKeys() {
    std::string text = "{";
    for (int i = 0; i < 70; ++i)
        text += std::string(i ? ", " : "") + "\"k" + std::to_string(i) + "\" : { \"v\" : " + std::to_string(i) + " }";
    return text + "}";
}

std::vector<t_dictionary_entry *> entriesOf(t_dictionary *d) {
    std::vector<t_dictionary_entry *> out;
    dictionary_funall(d, reinterpret_cast<method>(+[](t_dictionary_entry *e, std::vector<t_dictionary_entry *> *v) {
                          v->push_back(e);
                          return static_cast<void *>(nullptr);
                      }),
                      &out);
    return out;
}

} // namespace

// Entries read from JSON are live objects like any other, and every way an
// entry goes (deleted, replaced in a walk, cleared, taken over by another
// dictionary, freed with its dictionary) ends it once, with its value.
// Asking a read document for a dictionary: a nested record becomes its
// dictionary once and is handed out as that object after; a dictionary
// stored later is handed out as it is; any other value is refused with the
// getter's whole road (a string is a symbol after, an atom array is still
// handed out).
TEST(Dictionary, GetdictionaryAnswersEveryKindOfValueAsTheGetterDoes) {
    t_dictionary *doc = readJson(R"({"d" : {"x" : 1}, "s" : "text", "n" : 5, "a" : [1, 2]})");
    ASSERT_NE(doc, nullptr);
    t_object *first = nullptr, *again = nullptr;
    ASSERT_EQ(dictionary_getdictionary(doc, S("d"), &first), KERNEL_ERR_NONE);
    ASSERT_EQ(dictionary_getdictionary(doc, S("d"), &again), KERNEL_ERR_NONE);
    EXPECT_EQ(first, again);
    t_atom_long x = 0;
    EXPECT_EQ(dictionary_getlong(reinterpret_cast<t_dictionary *>(first), S("x"), &x), KERNEL_ERR_NONE);
    EXPECT_EQ(x, 1);
    t_dictionary *stored = dictionary_new();
    dictionary_appenddictionary(doc, S("m"), reinterpret_cast<t_object *>(stored));
    t_object *o = nullptr;
    EXPECT_EQ(dictionary_getdictionary(doc, S("m"), &o), KERNEL_ERR_NONE);
    EXPECT_EQ(o, reinterpret_cast<t_object *>(stored));
    for (const char *key : {"s", "n", "missing"}) {
        o = reinterpret_cast<t_object *>(doc);
        EXPECT_EQ(dictionary_getdictionary(doc, S(key), &o), KERNEL_ERR_GENERIC) << key;
        EXPECT_EQ(o, nullptr) << key;
    }
    t_symbol *text = nullptr;
    EXPECT_EQ(dictionary_getsym(doc, S("s"), &text), KERNEL_ERR_NONE);
    EXPECT_EQ(text, S("text"));
    EXPECT_EQ(dictionary_getdictionary(doc, S("a"), &o), KERNEL_ERR_GENERIC);
    EXPECT_TRUE(tessel::object::isAtomArray(o));
    object_free(doc);
}

TEST(Dictionary, EntriesReadFromJsonLiveAndGoLikeAnyOther) {
    struct Case {
        const char *name;
        void (*change)(t_dictionary *);
        size_t left;
    } cases[] = {
        {"kept", [](t_dictionary *) {}, 70},
        {"deleted",
         [](t_dictionary *d) {
             for (int i = 0; i < 70; i += 2) dictionary_deleteentry(d, S(("k" + std::to_string(i)).c_str()));
         },
         35},
        {"deleted in a walk",
         [](t_dictionary *d) {
             dictionary_funall(d, reinterpret_cast<method>(+[](t_dictionary_entry *e, t_dictionary *owner) {
                                   dictionary_deleteentry(owner, dictionary_entry_getkey(e));
                                   return static_cast<void *>(nullptr);
                               }),
                               d);
         },
         0},
        {"replaced", [](t_dictionary *d) { dictionary_appendlong(d, S("k3"), 3); }, 70},
        {"cleared", [](t_dictionary *d) { dictionary_clear(d); }, 0},
        {"taken over",
         [](t_dictionary *d) {
             t_dictionary *other = readJson(manyKeys());
             t_handle h = nullptr;
             ASSERT_EQ(t_max_err(intptr_t(object_method(other, S("serializeblob"), &h))), KERNEL_ERR_NONE);
             object_free(other);
             ASSERT_EQ(t_max_err(intptr_t(object_method(d, S("deserializeblob"), 0, *h))), KERNEL_ERR_NONE);
             sysmem_freehandle(h);
         },
         70},
    };
    for (const Case &c : cases) {
        t_dictionary *d = readJson(manyKeys());
        ASSERT_NE(d, nullptr) << c.name;
        std::vector<t_dictionary_entry *> before = entriesOf(d);
        ASSERT_EQ(before.size(), 70u);
        std::vector<t_dictionary *> values;
        for (t_dictionary_entry *e : before) {
            EXPECT_TRUE(tessel::object::isLiveObject(e)) << c.name;
            t_atom v;
            dictionary_entry_getvalue(e, &v);
            values.push_back(reinterpret_cast<t_dictionary *>(v.a_w.w_obj));
        }
        c.change(d);
        std::vector<t_dictionary_entry *> after = entriesOf(d);
        EXPECT_EQ(after.size(), c.left) << c.name;
        size_t liveValues = 0;
        for (t_dictionary *v : values) liveValues += isDictionary(v) ? 1 : 0;
        // "replaced" ends one value, "taken over" all the old ones (with new ones in their place).
        size_t expectedValues = std::string(c.name) == "replaced" ? 69 : std::string(c.name) == "taken over" ? 0 : c.left;
        EXPECT_EQ(liveValues, expectedValues) << c.name;
        for (t_dictionary_entry *e : after) {
            t_atom v;
            dictionary_entry_getvalue(e, &v);
            t_symbol *key = dictionary_entry_getkey(e);
            ASSERT_NE(key, nullptr);
            if (std::string(c.name) == "replaced" && key == S("k3")) EXPECT_EQ(atom_getlong(&v), 3);
            else EXPECT_TRUE(isDictionary(v.a_w.w_obj)) << c.name << " " << key->s_name;
        }
        object_free(d);
        for (t_dictionary_entry *e : before) EXPECT_FALSE(tessel::object::isLiveObject(e)) << c.name;
        for (t_dictionary_entry *e : after) EXPECT_FALSE(tessel::object::isLiveObject(e)) << c.name;
        for (t_dictionary *v : values) EXPECT_FALSE(isDictionary(v)) << c.name;
    }
}

// What an object attached to the entry table hears, store by store.
TEST(DictionaryEntryTable, AttachedObjectsHearEveryStoreUnlessSilenced) {
    struct Case {
        const char *name;
        void (*act)(t_dictionary *);
        std::vector<std::string> heard;
    } cases[] = {
        {"new key", [](t_dictionary *d) { dictionary_appendlong(d, S("a"), 1); }, {"hashtab_entry_new a"}},
        {"replaced value",
         [](t_dictionary *d) {
             dictionary_appendlong(d, S("a"), 1);
             dictionary_appendsym(d, S("a"), S("x"));
         },
         {"hashtab_entry_new a", "hashtab_entry_new a"}},
        {"three kinds of store",
         [](t_dictionary *d) {
             dictionary_appendstring(d, S("s"), "text");
             t_atom av[2];
             atom_setlong(av, 1);
             atom_setlong(av + 1, 2);
             dictionary_appendatoms(d, S("l"), 2, av);
             dictionary_appenddictionary(d, S("d"), reinterpret_cast<t_object *>(dictionary_new()));
         },
         {"hashtab_entry_new s", "hashtab_entry_new l", "hashtab_entry_new d"}},
        {"silenced entry",
         [](t_dictionary *d) {
             dictionary_appendobject_flags(d, S("o"), reinterpret_cast<t_object *>(dictionary_new()),
                                           COLLFLAG_NONOTIFY);
         },
         {}},
        {"silenced table",
         [](t_dictionary *d) {
             t_hashtab *t = tessel::object::dictionaryEntryTable(d);
             hashtab_flags(t, hashtab_getflags(t) | COLLFLAG_NONOTIFY);
             dictionary_appendlong(d, S("a"), 1);
         },
         {}},
        {"deleted and chucked",
         [](t_dictionary *d) {
             dictionary_appendlong(d, S("a"), 1);
             dictionary_appendlong(d, S("b"), 2);
             dictionary_deleteentry(d, S("a"));
             dictionary_chuckentry(d, S("b"));
             dictionary_deleteentry(d, S("missing"));
         },
         {"hashtab_entry_new a", "hashtab_entry_new b", "hashtab_entry_free a", "hashtab_entry_free b"}},
        {"kept through clear",
         [](t_dictionary *d) {
             dictionary_appendlong(d, S("a"), 1);
             dictionary_clear(d);
             dictionary_appendlong(d, S("b"), 2);
         },
         {"hashtab_entry_new a", "hashtab_entry_new b"}},
    };
    for (const Case &c : cases) {
        Dict d;
        t_hashtab *table = tessel::object::dictionaryEntryTable(d);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(tessel::object::dictionaryEntryTable(d), table) << "one table per dictionary";
        Listener *watcher = newListener(1);
        ASSERT_EQ(object_attach_byptr_register(watcher, table, S("nobox")), KERNEL_ERR_NONE);
        heardLog().clear();
        c.act(d);
        std::vector<std::string> heard;
        for (const Heard &h : heardLog()) {
            EXPECT_EQ(h.sender, table) << c.name;
            heard.push_back(std::string(h.msg->s_name) + " " + static_cast<t_symbol *>(h.data)->s_name);
        }
        EXPECT_EQ(heard, c.heard) << c.name;
        heardLog().clear();
        object_free(d.d);
        d.d = nullptr;
        // A silenced table says nothing at its end either.
        std::vector<std::string> ending;
        if (std::string(c.name) != "silenced table") ending.push_back("1:hashtab_free");
        EXPECT_EQ(heardAs("hashtab_free"), ending) << c.name;
        heardLog().clear();
        freeobject(&watcher->ob);
    }
}

namespace {

// A dictionary read from JSON keeps strings and short arrays of plain atoms
// inside itself; every call must answer as if they were the objects.
const char kMixed[] = R"({ "s" : "text", "a" : [ 1, "x", 2.5 ], "n" : 7, "semi" : ";", "e" : [ ], )"
                      R"("nested" : { "b" : [ "y", "z" ] }, "arrays" : [ [ 1 ], "w" ] })";

} // namespace

TEST(DictionaryReadFromJson, StringsAndArraysAnswerAsTheirObjectsWould) {
    struct Case {
        const char *name;
        void (*check)(t_dictionary *);
    } cases[] = {
        {"string text without conversion",
         [](t_dictionary *d) {
             const char *t = nullptr;
             EXPECT_EQ(dictionary_getstring(d, S("s"), &t), KERNEL_ERR_NONE);
             EXPECT_STREQ(t, "text");
             EXPECT_EQ(dictionary_entryisstring(d, S("s")), 1);
             EXPECT_EQ(dictionary_entryisstring(d, S("s")), 1) << "reading it left it a string";
         }},
        {"string becomes a symbol when a typed getter reads it",
         [](t_dictionary *d) {
             t_symbol *v = nullptr;
             EXPECT_EQ(dictionary_getsym(d, S("s"), &v), KERNEL_ERR_NONE);
             EXPECT_EQ(v, S("text"));
             EXPECT_EQ(dictionary_entryisstring(d, S("s")), 0);
             t_atom a;
             EXPECT_EQ(dictionary_getatom(d, S("s"), &a), KERNEL_ERR_NONE);
             EXPECT_EQ(atom_getsym(&a), S("text"));
         }},
        {"string as an object is made once",
         [](t_dictionary *d) {
             t_atom a, b;
             dictionary_entry_getvalue(entriesOf(d)[0], &a);
             ASSERT_EQ(a.a_type, ATOMTYPE_OBJ);
             EXPECT_TRUE(tessel::object::isStringObject(a.a_w.w_obj));
             EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj)), "text");
             dictionary_entry_getvalue(entriesOf(d)[0], &b);
             EXPECT_EQ(a.a_w.w_obj, b.a_w.w_obj);
             const char *t = nullptr;
             dictionary_getstring(d, S("s"), &t);
             EXPECT_STREQ(t, "text");
         }},
        {"array atoms with strings as symbols",
         [](t_dictionary *d) {
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             ASSERT_EQ(dictionary_getatoms(d, S("a"), &ac, &av), KERNEL_ERR_NONE);
             ASSERT_EQ(ac, 3);
             EXPECT_EQ(atom_getlong(av), 1);
             EXPECT_EQ(atom_getsym(av + 1), S("x"));
             EXPECT_EQ(atom_getfloat(av + 2), 2.5);
             EXPECT_EQ(dictionary_entryisatomarray(d, S("a")), 1);
             t_atom_long n = 0;
             EXPECT_EQ(dictionary_getlong(d, S("a"), &n), KERNEL_ERR_NONE);
             EXPECT_EQ(n, 0) << "an array reads as no number";
         }},
        {"array atoms with strings kept as string objects, then converted",
         [](t_dictionary *d) {
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             ASSERT_EQ(dictionary_getatoms_ext(d, S("a"), 0, &ac, &av), KERNEL_ERR_NONE);
             ASSERT_EQ(ac, 3);
             ASSERT_EQ(av[1].a_type, ATOMTYPE_OBJ);
             t_object *s = av[1].a_w.w_obj;
             EXPECT_TRUE(tessel::object::isStringObject(s));
             ASSERT_EQ(dictionary_getatoms(d, S("a"), &ac, &av), KERNEL_ERR_NONE);
             EXPECT_EQ(atom_getsym(av + 1), S("x"));
             EXPECT_FALSE(tessel::object::isLiveObject(s)) << "the owned string went with its conversion";
         }},
        {"array as an object is made once and owns its strings",
         [](t_dictionary *d) {
             t_object *a = nullptr, *b = nullptr;
             ASSERT_EQ(dictionary_getatomarray(d, S("a"), &a), KERNEL_ERR_NONE);
             ASSERT_EQ(dictionary_getobject(d, S("a"), &b), KERNEL_ERR_NONE);
             EXPECT_EQ(a, b);
             auto *array = reinterpret_cast<t_atomarray *>(a);
             EXPECT_EQ(atomarray_getsize(array), 3);
             EXPECT_TRUE(atomarray_getflags(array) & ATOMARRAY_FLAG_FREECHILDREN);
             t_atom item;
             atomarray_getindex(array, 1, &item);
             EXPECT_TRUE(tessel::object::isStringObject(item.a_w.w_obj));
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             ASSERT_EQ(dictionary_getatoms(d, S("a"), &ac, &av), KERNEL_ERR_NONE);
             EXPECT_EQ(ac, 3);
             EXPECT_EQ(atom_getsym(av + 1), S("x"));
         }},
        {"copying atoms",
         [](t_dictionary *d) {
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             ASSERT_EQ(dictionary_copyatoms(d, S("a"), &ac, &av), KERNEL_ERR_NONE);
             ASSERT_EQ(ac, 3);
             EXPECT_EQ(atom_getsym(av + 1), S("x"));
             sysmem_freeptr(av);
         }},
        {"empty arrays, special atoms, nested and array-held values",
         [](t_dictionary *d) {
             t_object *e = nullptr;
             EXPECT_EQ(dictionary_getatomarray(d, S("e"), &e), KERNEL_ERR_NONE);
             t_atom a;
             dictionary_getatom(d, S("semi"), &a);
             EXPECT_EQ(a.a_type, ATOMTYPE_SEMI);
             t_object *nested = nullptr;
             ASSERT_EQ(dictionary_getdictionary(d, S("nested"), &nested), KERNEL_ERR_NONE);
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             ASSERT_EQ(dictionary_get_ex(d, S("nested::b"), &ac, &av, nullptr), KERNEL_ERR_NONE);
             ASSERT_EQ(ac, 2);
             EXPECT_EQ(atom_getsym(av + 1), S("z"));
             // An array inside an array, and strings in an array that is an
             // object anyway, are the objects from the start.
             t_object *arrays = nullptr;
             ASSERT_EQ(dictionary_getatomarray(d, S("arrays"), &arrays), KERNEL_ERR_NONE);
             t_atom first, second;
             atomarray_getindex(reinterpret_cast<t_atomarray *>(arrays), 0, &first);
             atomarray_getindex(reinterpret_cast<t_atomarray *>(arrays), 1, &second);
             EXPECT_TRUE(tessel::object::isAtomArray(first.a_w.w_obj));
             EXPECT_TRUE(tessel::object::isStringObject(second.a_w.w_obj));
         }},
        {"replaced, deleted and chucked",
         [](t_dictionary *d) {
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             dictionary_getatoms_ext(d, S("a"), 0, &ac, &av); // a string object inside
             EXPECT_EQ(dictionary_appendlong(d, S("a"), 3), KERNEL_ERR_NONE);
             EXPECT_EQ(dictionary_deleteentry(d, S("s")), KERNEL_ERR_NONE);
             t_object *nested = nullptr;
             dictionary_getdictionary(d, S("nested"), &nested);
             EXPECT_EQ(dictionary_chuckentry(d, S("nested")), KERNEL_ERR_NONE);
             EXPECT_TRUE(isDictionary(nested)) << "a chucked value stays alive";
             object_free(nested);
             EXPECT_EQ(orderedKeys(d), (std::vector<std::string>{"a", "n", "semi", "e", "arrays"}));
             t_atom_long n = 0;
             dictionary_getlong(d, S("a"), &n);
             EXPECT_EQ(n, 3);
         }},
        {"clones, dumps and walks see the objects",
         [](t_dictionary *d) {
             t_dictionary *copy = dictionary_clone(d);
             EXPECT_EQ(jsonOf(copy), jsonOf(d));
             EXPECT_EQ(dictionary_entryisstring(copy, S("s")), 1);
             object_free(copy);
             ConsoleCapture console;
             dictionary_dump(d, 1, 0);
             EXPECT_TRUE(console.contains("--begin--"));
             for (t_dictionary_entry *e : entriesOf(d)) EXPECT_TRUE(tessel::object::isLiveObject(e));
         }},
        {"taken over by another dictionary",
         [](t_dictionary *d) {
             t_handle h = nullptr;
             ASSERT_EQ(t_max_err(intptr_t(object_method(d, S("serializeblob"), &h))), KERNEL_ERR_NONE);
             Dict other;
             ASSERT_EQ(t_max_err(intptr_t(object_method(other.d, S("deserializeblob"), 0, *h))), KERNEL_ERR_NONE);
             sysmem_freehandle(h);
             EXPECT_EQ(jsonOf(other), jsonOf(d));
             const char *t = nullptr;
             dictionary_getstring(other, S("s"), &t);
             EXPECT_STREQ(t, "text");
         }},
    };
    const std::string expected = [] {
        Dict plain;
        dictionary_appendstring(plain, S("s"), "text");
        t_atom av[3];
        atom_setlong(av, 1);
        atom_setobj(av + 1, reinterpret_cast<t_object *>(string_new("x")));
        atom_setfloat(av + 2, 2.5);
        dictionary_appendatoms(plain, S("a"), 3, av);
        return jsonOf(plain);
    }();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t_dictionary *d = readJson(kMixed);
        ASSERT_NE(d, nullptr);
        std::string before = jsonOf(d);
        EXPECT_EQ(before.substr(0, expected.size() - 5), expected.substr(0, expected.size() - 5));
        c.check(d);
        object_free(d);
    }
}

TEST(DictionaryReadFromJson, RepeatedKeysKeepTheirFirstPlaceAndTheLastValue) {
    t_dictionary *d = readJson(R"({ "a" : "x", "b" : 1, "a" : [ 1, 2 ], "c" : { }, "c" : "y" })");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(orderedKeys(d), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(dictionary_entryisatomarray(d, S("a")), 1);
    EXPECT_EQ(dictionary_entryisstring(d, S("c")), 1);
    object_free(d);
}

namespace {

// The keys among names whose bits the dictionary's filter, read now, lacks:
// each is a key the dictionary has, since the filter may answer no only for
// a key without an entry.
std::vector<std::string> keysTheFilterMisses(t_dictionary *d, const std::vector<std::string> &names) {
    const uint64_t filter = tessel::object::dictionaryKeyFilter(d);
    std::vector<std::string> missed;
    for (const std::string &n : names)
        if (dictionary_hasentry(d, gensym(n.c_str())) && !tessel::object::keyFilterHolds(filter, gensym(n.c_str())))
            missed.push_back(n);
    return missed;
}

std::vector<std::string> filterKeyNames(const char *stem, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(stem + std::to_string(i));
    return out;
}

} // namespace

TEST(Dictionary, TheKeyFilterHoldsEveryKeyTheDictionaryHasThroughEveryChange) {
    const std::vector<std::string> names = filterKeyNames("dict_filter_key_", 40);
    t_dictionary *d = dictionary_new();
    // Past sixteen keys the dictionary looks keys up through its index, not
    // the filter: the filter must still take every key.
    for (const std::string &n : names) {
        dictionary_appendlong(d, gensym(n.c_str()), 1);
        ASSERT_EQ(keysTheFilterMisses(d, names), std::vector<std::string>{}) << n;
    }
    for (size_t i = 0; i < names.size(); i += 3) dictionary_deleteentry(d, gensym(names[i].c_str()));
    for (size_t i = 0; i < names.size(); i += 6) dictionary_appendsym(d, gensym(names[i].c_str()), gensym("again"));
    EXPECT_EQ(keysTheFilterMisses(d, names), std::vector<std::string>{});
    dictionary_clear(d);
    // An empty dictionary's filter holds no key.
    EXPECT_FALSE(tessel::object::keyFilterHolds(tessel::object::dictionaryKeyFilter(d), gensym(names[0].c_str())));
    for (size_t i = 0; i < 3; ++i) dictionary_appendlong(d, gensym(names[i].c_str()), 2);
    EXPECT_EQ(keysTheFilterMisses(d, names), std::vector<std::string>{});
    // Three keys leave most of the others out (each key sets two of 64 bits).
    const uint64_t filter = tessel::object::dictionaryKeyFilter(d);
    int heldAbsent = 0;
    for (const std::string &n : filterKeyNames("dict_filter_absent_", 100))
        heldAbsent += tessel::object::keyFilterHolds(filter, gensym(n.c_str())) ? 1 : 0;
    EXPECT_LT(heldAbsent, 20);
    // A copy made in its own block and a dictionary read from JSON, with and
    // without an index.
    t_dictionary *many = dictionary_new();
    for (const std::string &n : names) dictionary_appendlong(many, gensym(n.c_str()), 3);
    t_dictionary *copy = dictionary_clone(many);
    EXPECT_EQ(keysTheFilterMisses(copy, names), std::vector<std::string>{});
    for (int count : {5, 40}) {
        std::string text = "{";
        for (int i = 0; i < count; ++i)
            text += (i ? ", \"" : "\"") + names[size_t(i)] + "\": " + (i % 2 ? "\"a string\"" : "[1, 2]");
        t_dictionary *read = readJson(text + "}");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(keysTheFilterMisses(read, names), std::vector<std::string>{}) << count;
        object_free(read);
    }
    object_free(copy);
    object_free(many);
    object_free(d);
}
