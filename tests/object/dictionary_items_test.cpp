// The items of a read array: read item by item, only the dictionary a
// reader asks for inside an item is made, it is made once and stays the one
// the document holds (also once the whole array is asked for); whatever was
// made of an array's items goes with its entry, however the entry goes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dictionary_support.h"
#include "support/json_text.h"
#include "object/dictionary_items.h"
#include "object/dictionary_record.h"
#include "object/dictionary_region.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/json.h"

using namespace tessel::test;
using tessel::object::dictionaryArrayItems;
using tessel::object::dictionaryInstanceCount;
using tessel::object::isDictionary;
using tessel::object::itemAsDictionary;
using tessel::object::itemIsDictionary;
using tessel::object::recordItemArrays;
using tessel::object::recordItemDictionary;

namespace {

// A document with its items still records: "p" holds an array of wrappers,
// a plain number, a wrapper without "box" and one whose "box" is no
// dictionary.
const char *const kDocument =
    R"({ "p" : { "boxes" : [ { "box" : { "a" : 1, "t" : "x" } }, { "box" : { "a" : 2, "in" : { "q" : 3 } } }, )"
    R"(5, { "other" : { "o" : 1 } }, { "box" : 7 } ] } })";

t_dictionary *readJson(const char *text) {
    t_jsonreader *r = jsonreader_new();
    t_atom a{};
    EXPECT_EQ(jsonreader_parse(r, text, t_atom_long(std::strlen(text)), &a), KERNEL_ERR_NONE);
    object_free(r);
    return a.a_type == ATOMTYPE_OBJ && isDictionary(a.a_w.w_obj) ? reinterpret_cast<t_dictionary *>(a.a_w.w_obj)
                                                                  : nullptr;
}

t_dictionary *child(t_dictionary *d, const char *key) {
    t_object *o = nullptr;
    if (dictionary_getdictionary(d, S(key), &o) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

struct Read {
    t_dictionary *root = nullptr;
    t_dictionary *p = nullptr;
    t_atom_long count = 0;
    t_atom *items = nullptr;
};

Read readItems() {
    Read r;
    r.root = readJson(kDocument);
    r.p = r.root ? child(r.root, "p") : nullptr;
    if (r.p) {
        EXPECT_TRUE(dictionaryArrayItems(r.p, S("boxes"), &r.count, &r.items));
    }
    return r;
}

} // namespace

TEST(DictionaryItems, OnlyTheDictionaryAskedForInsideAnItemIsMadeAndItIsMadeOnce) {
    int32_t before = dictionaryInstanceCount();
    Read r = readItems();
    ASSERT_NE(r.p, nullptr);
    ASSERT_EQ(r.count, 5);
    EXPECT_EQ(dictionaryInstanceCount(), before + 2) << "the document and its \"p\": the items wait";
    EXPECT_TRUE(itemIsDictionary(r.items + 0));
    EXPECT_FALSE(itemIsDictionary(r.items + 2));
    EXPECT_TRUE(itemIsDictionary(r.items + 3));

    t_dictionary *b0 = recordItemDictionary(r.p, r.items + 0, S("box"));
    ASSERT_NE(b0, nullptr);
    EXPECT_EQ(compactText(b0), "{a:1 t:x}");
    EXPECT_EQ(dictionaryInstanceCount(), before + 3) << "the inner dictionary alone, not its wrapper";
    EXPECT_EQ(recordItemDictionary(r.p, r.items + 0, S("box")), b0) << "asked again, the same one";
    EXPECT_EQ(dictionaryInstanceCount(), before + 3);
    t_dictionary *b1 = recordItemDictionary(r.p, r.items + 1, S("box"));
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(compactText(b1), "{a:2 in:{q:3}}");

    // No dictionary under the key: nothing is made, and the item is taken
    // whole as a dictionary, or not at all.
    EXPECT_EQ(recordItemDictionary(r.p, r.items + 2, S("box")), nullptr);
    EXPECT_EQ(recordItemDictionary(r.p, r.items + 3, S("box")), nullptr);
    EXPECT_EQ(recordItemDictionary(r.p, r.items + 4, S("box")), nullptr);
    int32_t made = dictionaryInstanceCount();
    EXPECT_EQ(itemAsDictionary(r.p, r.items + 2), nullptr);
    t_dictionary *w3 = itemAsDictionary(r.p, r.items + 3);
    ASSERT_NE(w3, nullptr);
    EXPECT_EQ(compactText(w3), "{other:{o:1}}");
    EXPECT_EQ(dictionaryInstanceCount(), made + 2) << "the wrapper with what lies in it";
    EXPECT_EQ(itemAsDictionary(r.p, r.items + 3), w3);
    EXPECT_EQ(recordItemDictionary(r.p, r.items + 3, S("other")), nullptr) << "an item made whole is no record";
    object_free(r.root);
    EXPECT_EQ(dictionaryInstanceCount(), before);
}

// Whatever a reader made inside an item is what everyone else finds there:
// the array asked for whole, an item made whole, a copy and the written text.
TEST(DictionaryItems, TheDictionaryMadeInsideAnItemIsTheOneTheDocumentHolds) {
    Read r = readItems();
    ASSERT_NE(r.p, nullptr);
    t_dictionary *b0 = recordItemDictionary(r.p, r.items + 0, S("box"));
    ASSERT_NE(b0, nullptr);
    dictionary_appendlong(b0, S("added"), 9);
    dictionary_deleteentry(b0, S("t"));
    t_dictionary *w1 = itemAsDictionary(r.p, r.items + 1);
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(compactText(w1), "{box:{a:2 in:{q:3}}}");

    t_dictionary *copy = dictionary_clone(r.p);
    EXPECT_EQ(compactText(copy), "{boxes:[{box:{a:1 added:9}} {box:{a:2 in:{q:3}}} 5 {other:{o:1}} {box:7}]}");
    object_free(copy);

    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(r.p, S("boxes"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(ac, 5);
    ASSERT_TRUE(atomisdictionary(av + 0));
    EXPECT_EQ(child(reinterpret_cast<t_dictionary *>(av[0].a_w.w_obj), "box"), b0);
    EXPECT_EQ(av[1].a_w.w_obj, reinterpret_cast<t_object *>(w1));
    EXPECT_EQ(compactText(r.p), "{boxes:[{box:{a:1 added:9}} {box:{a:2 in:{q:3}}} 5 {other:{o:1}} {box:7}]}");
    object_free(r.root);
}

// The dictionaries made inside items go with the document, by what was done
// with the array after; one retained outlives it with the read's storage.
TEST(DictionaryItems, TheDictionariesMadeInsideItemsGoWithTheirArray) {
    struct Case {
        const char *name;
        void (*act)(Read &r);
        const char *retained; // what the inner dictionary kept past its document holds
    } cases[] = {
        {"array left as it was", [](Read &) {}, nullptr},
        {"array asked for whole", [](Read &r) {
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             dictionary_getatoms(r.p, S("boxes"), &ac, &av);
         }, nullptr},
        {"array asked for as its atom array", [](Read &r) {
             t_object *array = nullptr;
             EXPECT_EQ(dictionary_getatomarray(r.p, S("boxes"), &array), KERNEL_ERR_NONE);
         }, nullptr},
        {"array replaced", [](Read &r) { dictionary_appendlong(r.p, S("boxes"), 1); }, nullptr},
        {"array deleted", [](Read &r) { dictionary_deleteentry(r.p, S("boxes")); }, nullptr},
        {"document cleared", [](Read &r) { dictionary_clear(r.p); }, nullptr},
        {"inner dictionary retained", [](Read &r) {
             object_retain(reinterpret_cast<t_object *>(recordItemDictionary(r.p, r.items + 1, S("box"))));
         }, "{a:2 in:{q:3}}"},
        {"inner dictionary given room, filled and retained", [](Read &r) {
             t_dictionary *b = recordItemDictionary(r.p, r.items + 1, S("box"));
             tessel::object::dictionaryReserveEntries(b, 3);
             dictionary_appendlong(b, S("r1"), 1);
             dictionary_appendsym(b, S("r2"), S("two"));
             dictionary_deleteentry(b, S("r1"));
             object_retain(reinterpret_cast<t_object *>(b));
         }, "{a:2 in:{q:3} r2:two}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int32_t before = dictionaryInstanceCount();
        int32_t regions = tessel::object::regionLiveCount();
        Read r = readItems();
        ASSERT_NE(r.p, nullptr);
        t_dictionary *b0 = recordItemDictionary(r.p, r.items + 0, S("box"));
        t_dictionary *b1 = recordItemDictionary(r.p, r.items + 1, S("box"));
        ASSERT_NE(b0, nullptr);
        ASSERT_NE(b1, nullptr);
        c.act(r);
        object_free(r.root);
        EXPECT_FALSE(isDictionary(b0));
        EXPECT_EQ(isDictionary(b1), c.retained != nullptr);
        if (c.retained) {
            EXPECT_EQ(compactText(b1), c.retained) << "whole after its document went";
            EXPECT_EQ(tessel::object::regionLiveCount(), regions + 1);
            object_free(b1);
        }
        EXPECT_EQ(dictionaryInstanceCount(), before);
        EXPECT_EQ(tessel::object::regionLiveCount(), regions);
    }
}

// A dictionary made inside an item that grows past the few keys it finds by
// a walk keeps finding every key, whether it grows while its document lives
// or after the document went and it alone holds the read's storage.
TEST(DictionaryItems, ADictionaryMadeInsideAnItemFindsEveryKeyAsItGrows) {
    for (int afterDocument = 0; afterDocument < 2; ++afterDocument) {
        SCOPED_TRACE(afterDocument ? "grown after its document went" : "grown while its document lives");
        const int32_t before = dictionaryInstanceCount();
        const int32_t regions = tessel::object::regionLiveCount();
        Read r = readItems();
        ASSERT_NE(r.p, nullptr);
        t_dictionary *b = recordItemDictionary(r.p, r.items + 1, S("box"));
        ASSERT_NE(b, nullptr);
        object_retain(reinterpret_cast<t_object *>(b));
        if (afterDocument) object_free(r.root);
        constexpr int kKeys = 100;
        for (int i = 0; i < kKeys; ++i) {
            dictionary_appendlong(b, S(("k" + std::to_string(i)).c_str()), i);
            if (i % 3 == 0) dictionary_deleteentry(b, S(("k" + std::to_string(i / 2)).c_str()));
        }
        t_atom_long a = 0;
        EXPECT_EQ(dictionary_getlong(b, S("a"), &a), KERNEL_ERR_NONE);
        EXPECT_EQ(a, 2);
        int found = 0;
        for (int i = 0; i < kKeys; ++i) {
            t_atom_long v = -1;
            if (dictionary_getlong(b, S(("k" + std::to_string(i)).c_str()), &v) == KERNEL_ERR_NONE) {
                EXPECT_EQ(v, i);
                ++found;
            }
        }
        EXPECT_EQ(dictionary_getentrycount(b), found + 2) << "a, in and the keys kept";
        if (!afterDocument) object_free(r.root);
        EXPECT_EQ(tessel::object::regionLiveCount(), regions + 1);
        object_free(b);
        EXPECT_EQ(dictionaryInstanceCount(), before);
        EXPECT_EQ(tessel::object::regionLiveCount(), regions);
    }
}

// An array that is an atom array object (a dictionary made by hand) hands
// out its items as they are; no item of it is a record.
TEST(DictionaryItems, AnAtomArrayOfDictionariesIsReadAsItIs) {
    OwnedDict p;
    t_dictionary *w = dictionary_new();
    t_dictionary *b = dictionary_new();
    dictionary_appendlong(b, S("a"), 1);
    dictionary_appenddictionary(w, S("box"), reinterpret_cast<t_object *>(b));
    t_atom items[2];
    atom_setobj(items, w);
    atom_setlong(items + 1, 4);
    dictionary_appendatoms(p, S("boxes"), 2, items);
    dictionary_appendlong(p, S("n"), 3);
    t_atom_long count = 0;
    t_atom *av = nullptr;
    ASSERT_TRUE(dictionaryArrayItems(p, S("boxes"), &count, &av));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(recordItemDictionary(p, av, S("box")), nullptr);
    EXPECT_EQ(itemAsDictionary(p, av), w);
    EXPECT_TRUE(itemIsDictionary(av));
    EXPECT_FALSE(itemIsDictionary(av + 1));
    EXPECT_FALSE(dictionaryArrayItems(p, S("n"), &count, &av)) << "no array";
    EXPECT_FALSE(dictionaryArrayItems(p, S("none"), &count, &av));
}

// Whatever a caller made of an array's items (string objects, dictionaries,
// the dictionaries inside items read one by one) is the entry's and goes
// when the entry does, however it goes; an array only read makes nothing.
TEST(DictionaryItems, ObjectsMadeOfAnArraysItemsGoWithItsEntry) {
    struct Made {
        const char *name;
        std::vector<t_object *> (*make)(t_dictionary *p);
    } made[] = {
        {"strings kept as strings", [](t_dictionary *p) {
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             EXPECT_EQ(dictionary_getatoms_ext(p, S("texts"), 0, &ac, &av), KERNEL_ERR_NONE);
             std::vector<t_object *> out;
             for (t_atom_long i = 0; i < ac; ++i)
                 if (av[i].a_type == ATOMTYPE_OBJ) out.push_back(av[i].a_w.w_obj);
             EXPECT_EQ(out.size(), 2u);
             return out;
         }},
        {"items asked for whole", [](t_dictionary *p) {
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             EXPECT_EQ(dictionary_getatoms(p, S("boxes"), &ac, &av), KERNEL_ERR_NONE);
             return std::vector<t_object *>{av[0].a_w.w_obj, av[1].a_w.w_obj};
         }},
        {"items read one by one", [](t_dictionary *p) {
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             EXPECT_TRUE(dictionaryArrayItems(p, S("boxes"), &ac, &av));
             return std::vector<t_object *>{reinterpret_cast<t_object *>(recordItemDictionary(p, av, S("box"))),
                                            reinterpret_cast<t_object *>(itemAsDictionary(p, av + 1))};
         }},
    };
    struct End {
        const char *name;
        void (*end)(t_dictionary *root, t_dictionary *p);
    } ends[] = {
        {"document freed", [](t_dictionary *, t_dictionary *) {}},
        {"entries replaced", [](t_dictionary *, t_dictionary *p) {
             dictionary_appendlong(p, S("texts"), 1);
             dictionary_appendlong(p, S("boxes"), 1);
         }},
        {"entries deleted", [](t_dictionary *, t_dictionary *p) {
             dictionary_deleteentry(p, S("texts"));
             dictionary_deleteentry(p, S("boxes"));
         }},
        {"taken over by another dictionary", [](t_dictionary *root, t_dictionary *) {
             t_handle h = nullptr;
             ASSERT_EQ(t_max_err(intptr_t(object_method(root, S("serializeblob"), &h))), KERNEL_ERR_NONE);
             ASSERT_EQ(t_max_err(intptr_t(object_method(root, S("deserializeblob"), 0, *h))), KERNEL_ERR_NONE);
             sysmem_freehandle(h);
         }},
    };
    for (const Made &m : made)
        for (const End &e : ends) {
            SCOPED_TRACE(std::string(m.name) + ", " + e.name);
            int32_t before = dictionaryInstanceCount();
            t_dictionary *root = readJson(R"({ "p" : { "texts" : [ "a", 1, "b" ], "plain" : [ 1, 2 ], )"
                                          R"("boxes" : [ { "box" : { "a" : 1 } }, { "box" : { "b" : 2 } } ] } })");
            t_dictionary *p = child(root, "p");
            ASSERT_NE(p, nullptr);
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            EXPECT_EQ(dictionary_getatoms(p, S("plain"), &ac, &av), KERNEL_ERR_NONE);
            std::vector<t_object *> objects = m.make(p);
            for (t_object *o : objects) EXPECT_TRUE(tessel::object::isLiveObject(o));
            e.end(root, p);
            object_free(root);
            for (t_object *o : objects) EXPECT_FALSE(tessel::object::isLiveObject(o));
            EXPECT_EQ(dictionaryInstanceCount(), before);
        }
}

// A compact array stored whole from outside a read may hold objects from
// the start: a save's items, where a box that could not become a record
// stays its wrapper dictionary. The entry's end frees them, as it frees the
// records' own, however the entry goes.
TEST(DictionaryItems, ObjectsAmongTheItemsOfAStoredArrayGoWithItsEntry) {
    for (int replaced = 0; replaced < 2; ++replaced) {
        SCOPED_TRACE(replaced ? "stored over an entry" : "a new entry");
        const int32_t before = dictionaryInstanceCount();
        const int32_t regions = tessel::object::regionLiveCount();
        t_dictionary *p = nullptr;
        t_object *wrapper = nullptr;
        {
            tessel::object::CompactValuesScope scope(4);
            p = tessel::object::dictionaryNewWithCompactValues();
            ASSERT_NE(p, nullptr);
            if (replaced) dictionary_appendlong(p, S("boxes"), 1);
            t_atom *items = tessel::object::saveItemsBlock(2);
            ASSERT_NE(items, nullptr);
            t_dictionary *box = tessel::object::dictionaryNewWithCompactValues(1);
            dictionary_appendlong(box, S("a"), 1);
            ASSERT_TRUE(tessel::object::dictionaryIntoSaveRecord(box, S("box"), items));
            t_dictionary *w = dictionary_new();
            t_dictionary *inner = dictionary_new();
            dictionary_appendlong(inner, S("b"), 2);
            dictionary_appenddictionary(w, S("box"), reinterpret_cast<t_object *>(inner));
            atom_setobj(items + 1, w);
            wrapper = reinterpret_cast<t_object *>(w);
            ASSERT_EQ(tessel::object::storeSaveItems(p, S("boxes"), items, 2), KERNEL_ERR_NONE);
        }
        EXPECT_EQ(jsonOf(p).find("\"b\" : 2") != std::string::npos, true) << jsonOf(p);
        object_free(p);
        EXPECT_FALSE(tessel::object::isLiveObject(wrapper));
        EXPECT_EQ(dictionaryInstanceCount(), before);
        EXPECT_EQ(tessel::object::regionLiveCount(), regions);
    }
}

// An item whose inner record is exactly the arrays asked for is read without
// a dictionary being made, its strings as symbols, and leaves the document as
// reading it through its dictionary would; any other shape is refused and
// left untouched, for the caller to read as a dictionary.
TEST(DictionaryItems, AnItemOfExactlyTheArraysAskedForIsReadWithoutItsDictionary) {
    const int32_t before = dictionaryInstanceCount();
    t_dictionary *root = readJson(
        R"({ "p" : { "lines" : [ { "patchline" : { "source" : [ "obj-1", 0 ], "destination" : [ "obj-2", 1.5 ] } }, )"
        R"({ "patchline" : { "destination" : [ "d", 2 ], "source" : [ "s", 3 ] } }, )"
        R"({ "patchline" : { "source" : [ "s", 0 ], "destination" : [ "d", 0 ], "hidden" : 1 } }, )"
        R"({ "patchline" : { "source" : [ "s", 0, 1 ], "destination" : [ "d", 0 ] } }, )"
        R"({ "patchline" : { "source" : [ "s", { "x" : 1 } ], "destination" : [ "d", 0 ] } }, )"
        R"({ "patchline" : { "source" : "s", "destination" : [ "d", 0 ] } }, )"
        R"({ "other" : { "source" : [ "s", 0 ], "destination" : [ "d", 0 ] } }, 4 ] } })");
    ASSERT_NE(root, nullptr);
    t_dictionary *p = child(root, "p");
    ASSERT_NE(p, nullptr);
    t_atom_long count = 0;
    t_atom *items = nullptr;
    ASSERT_TRUE(dictionaryArrayItems(p, S("lines"), &count, &items));
    ASSERT_EQ(count, 8);
    const int32_t made = dictionaryInstanceCount();
    t_symbol *const keys[2] = {S("source"), S("destination")};
    const int32_t counts[2] = {2, 2};
    t_atom out[4];

    ASSERT_TRUE(recordItemArrays(p, items + 0, S("patchline"), keys, counts, 2, out));
    EXPECT_EQ(atom_getsym(out + 0), S("obj-1"));
    EXPECT_EQ(out[0].a_type, ATOMTYPE_SYM);
    EXPECT_EQ(atom_getlong(out + 1), 0);
    EXPECT_EQ(atom_getsym(out + 2), S("obj-2"));
    EXPECT_EQ(out[3].a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(atom_getfloat(out + 3), 1.5);
    ASSERT_TRUE(recordItemArrays(p, items + 1, S("patchline"), keys, counts, 2, out)) << "in either order";
    EXPECT_EQ(atom_getsym(out + 0), S("s"));
    EXPECT_EQ(atom_getlong(out + 1), 3);
    EXPECT_EQ(atom_getsym(out + 2), S("d"));
    EXPECT_EQ(atom_getlong(out + 3), 2);
    EXPECT_EQ(dictionaryInstanceCount(), made) << "nothing made";

    for (t_atom_long i = 2; i < count; ++i) {
        SCOPED_TRACE(i);
        t_atom untouched[4];
        for (t_atom &a : untouched) atom_setlong(&a, 77);
        EXPECT_FALSE(recordItemArrays(p, items + i, S("patchline"), keys, counts, 2, untouched));
        for (t_atom &a : untouched) EXPECT_EQ(atom_getlong(&a), 77);
    }
    EXPECT_EQ(dictionaryInstanceCount(), made);

    // Read later as dictionaries, the items hold what they held, their
    // strings symbols as a read with conversion leaves them.
    t_dictionary *l0 = recordItemDictionary(p, items + 0, S("patchline"));
    ASSERT_NE(l0, nullptr);
    EXPECT_EQ(compactText(l0), "{source:[obj-1 0] destination:[obj-2 1.5]}");
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(l0, S("source"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(av[0].a_type, ATOMTYPE_SYM) << "not a string object";
    t_dictionary *copy = dictionary_clone(p);
    EXPECT_NE(compactText(copy).find("{patchline:{destination:[d 2] source:[s 3]}}"), std::string::npos)
        << compactText(copy);
    object_free(copy);
    object_free(root);
    EXPECT_EQ(dictionaryInstanceCount(), before);
}
