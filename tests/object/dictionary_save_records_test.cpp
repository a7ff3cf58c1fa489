// A save's dictionaries kept as records of its region once written
// (dictionaryIntoSaveRecord): a holder of such records answers every way of
// looking, changing, copying and keeping as it does holding the
// dictionaries themselves, and a dictionary something else could reach or
// that holds what a record cannot stays the dictionary it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dictionary_support.h"
#include "object/dictionary_internal.h"
#include "object/dictionary_record.h"
#include "object/dictionary_region.h"
#include "support/json_text.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/json.h"

using namespace tessel::test;
using tessel::object::CompactValuesScope;
using tessel::object::dictionaryIntoSaveRecord;
using tessel::object::dictionaryNewWithCompactValues;

namespace {

// What a box's save stores, through every store a record takes: lists of
// both stores, texts kept compact and as string objects, a plain atom
// stored as a reference (as the attribute store does), a nested dictionary
// and atom arrays of plain atoms, of strings and of dictionaries.
void fillBox(t_dictionary *d, int n) {
    dictionary_appendsym(d, S("tesselclass"), S("newobj"));
    t_max_err err = KERNEL_ERR_NONE;
    const std::string text = "obj " + std::to_string(n);
    if (!tessel::object::storeCompactString(d, S("text"), text.c_str(), &err))
        dictionary_appendstring(d, S("text"), text.c_str());
    dictionary_appendstring(d, S("hint"), "a \"quoted\" hint");
    t_atom rect[4];
    atom_setfloat(rect, 10.5 + n);
    atom_setfloat(rect + 1, 20);
    atom_setlong(rect + 2, 30);
    atom_setlong(rect + 3, 40);
    dictionary_appendatoms(d, S("patching_rect"), 4, rect);
    t_atom types[2];
    atom_setsym(types, S("signal"));
    atom_setsym(types + 1, S(""));
    dictionary_appendatoms_flags(d, S("outlettype"), 2, types, COLLFLAG_REF);
    t_atom one;
    atom_setlong(&one, n);
    tessel::object::dictionaryStore(d, S("numinlets"), &one, COLLFLAG_REF);
    dictionary_appendfloat(d, S("level"), 0.25);
    t_dictionary *nested = dictionary_new();
    dictionary_appendatoms(nested, S("list"), 2, rect);
    dictionary_appendstring(nested, S("name"), "inner");
    dictionary_appenddictionary(d, S("saved_attribute_attributes"), reinterpret_cast<t_object *>(nested));
    t_atomarray *plain = atomarray_new(2, rect);
    dictionary_appendatomarray(d, S("plainarray"), reinterpret_cast<t_object *>(plain));
    t_atom items[3];
    atom_setobj(items, string_new("first"));
    atom_setobj(items + 1, dictionary_newfromjson("{\"k\" : [ 1, 2 ], \"s\" : \"v\"}"));
    atom_setsym(items + 2, S("third"));
    t_atomarray *mixed = atomarray_new(3, items);
    atomarray_flags(mixed, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(d, S("mixed"), reinterpret_cast<t_object *>(mixed));
}

// A holder as a patcher's save leaves it: "boxes", an owning list of
// {"box": ...} dictionaries, as objects (plain) or as the save's records.
t_dictionary *holder(bool records) {
    constexpr int kBoxes = 2;
    if (!records) {
        t_dictionary *p = dictionary_new();
        t_atom wrappers[kBoxes];
        for (int i = 0; i < kBoxes; ++i) {
            t_dictionary *w = dictionary_new(), *box = dictionary_new();
            fillBox(box, i);
            dictionary_appenddictionary(w, S("box"), reinterpret_cast<t_object *>(box));
            atom_setobj(wrappers + i, w);
        }
        t_atomarray *list = atomarray_new(kBoxes, wrappers);
        atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
        dictionary_appendatomarray(p, S("boxes"), reinterpret_cast<t_object *>(list));
        return p;
    }
    CompactValuesScope scope(16);
    t_dictionary *p = dictionaryNewWithCompactValues();
    t_atom *items = tessel::object::saveItemsBlock(kBoxes);
    EXPECT_NE(items, nullptr);
    if (!items) return p;
    for (int i = 0; i < kBoxes; ++i) {
        t_dictionary *box = dictionaryNewWithCompactValues(4);
        fillBox(box, i);
        EXPECT_TRUE(dictionaryIntoSaveRecord(box, S("box"), items + i));
        EXPECT_EQ(items[i].a_type, tessel::object::kCompactDictionary);
    }
    EXPECT_EQ(tessel::object::storeSaveItems(p, S("boxes"), items, kBoxes), KERNEL_ERR_NONE);
    return p;
}

// The box dictionary of the holder's first wrapper, made if it is a record.
t_dictionary *firstBox(t_dictionary *p, t_dictionary **wrapper = nullptr) {
    t_object *list = nullptr;
    if (dictionary_getatomarray(p, S("boxes"), &list) != KERNEL_ERR_NONE || !list) return nullptr;
    t_atom item;
    if (atomarray_getindex(reinterpret_cast<t_atomarray *>(list), 0, &item) != KERNEL_ERR_NONE) return nullptr;
    auto *w = reinterpret_cast<t_dictionary *>(item.a_w.w_obj);
    if (wrapper) *wrapper = w;
    t_object *box = nullptr;
    dictionary_getdictionary(w, S("box"), &box);
    return reinterpret_cast<t_dictionary *>(box);
}

struct Look {
    const char *name;
    std::function<std::string(t_dictionary *)> run;
};

const std::vector<Look> &looks() {
    static const std::vector<Look> all = {
        {"text and compact text", [](t_dictionary *p) { return jsonOf(p) + " " + compactText(p); }},
        {"the list asked for, its flags, its items and their locking",
         [](t_dictionary *p) {
             t_object *list = nullptr;
             std::string s = std::to_string(dictionary_getatomarray(p, S("boxes"), &list));
             auto *array = reinterpret_cast<t_atomarray *>(list);
             s += " size " + std::to_string(atomarray_getsize(array)) + " flags " +
                  std::to_string(atomarray_getflags(array));
             for (t_atom_long i = 0; i < atomarray_getsize(array); ++i) {
                 t_atom item;
                 atomarray_getindex(array, i, &item);
                 auto *w = reinterpret_cast<t_dictionary *>(item.a_w.w_obj);
                 t_object *box = nullptr;
                 dictionary_getdictionary(w, S("box"), &box);
                 auto *b = reinterpret_cast<t_dictionary *>(box);
                 // Not read-only: the made dictionaries lock as the save's did.
                 s += " " + std::to_string(w->readonly) + std::to_string(b ? b->readonly : -1) + " " +
                      compactText(b);
             }
             return s;
         }},
        {"the values of a box, by every getter",
         [](t_dictionary *p) {
             t_dictionary *b = firstBox(p);
             std::string s;
             for (const char *k : {"tesselclass", "text", "hint", "patching_rect", "outlettype", "numinlets", "level",
                                   "saved_attribute_attributes", "plainarray", "mixed"}) {
                 t_atom_long ac = 0, l = -1;
                 t_atom *av = nullptr;
                 const char *str = nullptr;
                 t_object *o = nullptr;
                 s += std::string(k) + ": " + std::to_string(dictionary_getatoms(b, S(k), &ac, &av)) + " " +
                      std::to_string(ac) + " " + std::to_string(dictionary_getlong(b, S(k), &l)) + " " +
                      std::to_string(l) + " " + std::to_string(dictionary_getstring(b, S(k), &str)) + " " +
                      (str ? str : "null") + " " + std::to_string(dictionary_getobject(b, S(k), &o)) + " " +
                      (o ? std::string(object_classname(o)->s_name) : "none") + " kinds " +
                      std::to_string(dictionary_entryisatomarray(b, S(k))) +
                      std::to_string(dictionary_entryisstring(b, S(k))) +
                      std::to_string(dictionary_entryisdictionary(b, S(k))) + "; ";
                 t_object *arr = nullptr;
                 if (dictionary_getatomarray(b, S(k), &arr) == KERNEL_ERR_NONE && arr)
                     s += "array flags " + std::to_string(atomarray_getflags(reinterpret_cast<t_atomarray *>(arr))) +
                          "; ";
             }
             return s;
         }},
        {"funall over a box",
         [](t_dictionary *p) {
             return funallText(firstBox(p));
         }},
        {"clones",
         [](t_dictionary *p) {
             OwnedDict copy(dictionary_clone(p));
             OwnedDict merged;
             dictionary_merge_to_existing(p, merged);
             return compactText(copy) + " " + compactText(merged) + " " + jsonOf(copy);
         }},
        {"serializeblob and back",
         [](t_dictionary *p) {
             t_handle h = nullptr;
             object_method(p, S("serializeblob"), &h);
             std::string text = h && *h ? std::string(*h) : "none";
             OwnedDict back;
             if (h) object_method(back.d, S("deserializeblob"), t_atom_long(0), *h);
             if (h) sysmem_freehandle(h);
             return text + " -> " + compactText(back);
         }},
        {"a box changed, and its nested dictionary",
         [](t_dictionary *p) {
             t_dictionary *b = firstBox(p);
             dictionary_appendlong(b, S("text"), 3);
             dictionary_deleteentry(b, S("patching_rect"));
             t_object *nested = nullptr;
             dictionary_getdictionary(b, S("saved_attribute_attributes"), &nested);
             dictionary_appendsym(reinterpret_cast<t_dictionary *>(nested), S("added"), S("x"));
             t_atom two[2];
             atom_setlong(two, 1);
             atom_setlong(two + 1, 2);
             dictionary_appendatoms(b, S("outlettype"), 2, two);
             return jsonOf(p);
         }},
        {"a box kept past its holder",
         [](t_dictionary *p) {
             t_dictionary *wrapper = nullptr;
             t_dictionary *b = firstBox(p, &wrapper);
             dictionary_chuckentry(wrapper, S("box"));
             dictionary_clear(p);
             std::string s = compactText(b) + " " + jsonOf(b);
             object_free(b);
             return s;
         }},
    };
    return all;
}

} // namespace

// Each way of looking runs on a fresh pair of holders: the plain one and
// the save's; their answers, and what is left once both are freed, agree.
TEST(SaveRecords, AHolderOfASavesRecordsAnswersAsOneOfItsDictionaries) {
    for (const Look &look : looks()) {
        SCOPED_TRACE(look.name);
        const int32_t dictionaries = tessel::object::dictionaryInstanceCount();
        const int32_t regions = tessel::object::regionLiveCount();
        t_dictionary *plain = holder(false);
        const std::string expected = look.run(plain);
        object_free(plain);
        const int32_t afterPlain = tessel::object::dictionaryInstanceCount();
        t_dictionary *saved = holder(true);
        EXPECT_EQ(tessel::object::dictionaryInstanceCount(), afterPlain + 1) << "the boxes are records";
        EXPECT_EQ(look.run(saved), expected);
        EXPECT_EQ(tessel::object::regionLiveCount(), regions + 1) << "the holder holds the region";
        object_free(saved);
        EXPECT_EQ(tessel::object::regionLiveCount(), regions);
        EXPECT_EQ(tessel::object::dictionaryInstanceCount(), dictionaries);
    }
}

// What keeps a written dictionary the dictionary it was: something else
// could reach it, it holds a value a record cannot, or no save of its
// region is open. Each case is a box of the save, tried and then freed.
TEST(SaveRecords, ADictionarySomethingCouldTellFromARecordStaysADictionary) {
    struct Case {
        const char *name;
        std::function<void(t_dictionary *)> change;
        bool afterScope = false;
    };
    const std::vector<Case> cases = {
        {"registered", [](t_dictionary *d) { object_register(S("nobox"), S("save_record_registered"), d); }},
        {"retained", [](t_dictionary *d) { object_retain(reinterpret_cast<t_object *>(d)); }},
        {"its entry table made", [](t_dictionary *d) { tessel::object::dictionaryEntryTable(d); }},
        {"an entry without notifications",
         [](t_dictionary *d) {
             t_atom a;
             atom_setlong(&a, 1);
             tessel::object::dictionaryStore(d, S("quiet"), &a, COLLFLAG_NONOTIFY);
         }},
        {"an object it does not own",
         [](t_dictionary *d) {
             static t_dictionary *const shared = dictionary_new();
             dictionary_appendobject_flags(d, S("ref"), reinterpret_cast<t_object *>(shared), COLLFLAG_REF);
         }},
        {"an object of another kind",
         [](t_dictionary *d) { dictionary_appendobject(d, S("other"), reinterpret_cast<t_object *>(jsonwriter_new())); }},
        {"an array of arrays",
         [](t_dictionary *d) {
             t_atom inner;
             atom_setobj(&inner, atomarray_new(0, nullptr));
             t_atomarray *outer = atomarray_new(1, &inner);
             atomarray_flags(outer, ATOMARRAY_FLAG_FREECHILDREN);
             dictionary_appendatomarray(d, S("nested"), reinterpret_cast<t_object *>(outer));
         }},
        {"a nested dictionary something holds",
         [](t_dictionary *d) {
             t_dictionary *nested = dictionary_new();
             dictionary_appenddictionary(d, S("nested"), reinterpret_cast<t_object *>(nested));
             object_register(S("nobox"), S("save_record_nested"), nested);
         }},
        {"the save's scope closed", [](t_dictionary *) {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t regions = tessel::object::regionLiveCount();
        t_dictionary *d = nullptr;
        t_atom out;
        atom_setlong(&out, -1);
        {
            CompactValuesScope scope(4);
            d = dictionaryNewWithCompactValues(4);
            fillBox(d, 0);
            c.change(d);
            if (!c.afterScope) {
                EXPECT_FALSE(dictionaryIntoSaveRecord(d, S("box"), &out));
            }
        }
        if (c.afterScope) {
            EXPECT_FALSE(dictionaryIntoSaveRecord(d, S("box"), &out));
        }
        EXPECT_EQ(out.a_type, ATOMTYPE_LONG) << "nothing is handed out";
        // Still the dictionary it was, with every value.
        EXPECT_EQ(dictionary_getentrycount(d) >= 10, true);
        const char *text = nullptr;
        EXPECT_EQ(dictionary_getstring(d, S("text"), &text), KERNEL_ERR_NONE);
        EXPECT_STREQ(text, "obj 0");
        EXPECT_EQ(jsonOf(d).find("\"patching_rect\" : [ 10.5, 20.0, 30, 40 ]") != std::string::npos, true) << jsonOf(d);
        if (c.name == std::string("retained")) object_release(reinterpret_cast<t_object *>(d));
        object_free(d);
        EXPECT_EQ(tessel::object::regionLiveCount(), regions);
    }
}

// A box's dictionary emptied for the next box once its record is made
// (nothing held it, as a save's writer does): each record holds what its own
// box wrote and no more, the emptied dictionary takes every kind of value
// again, and nothing is left when it goes. One given room of its own after
// it was made is freed as before.
TEST(SaveRecords, ADictionaryEmptiedForTheNextBoxGivesEachRecordItsOwnBoxAlone) {
    const int32_t regions = tessel::object::regionLiveCount();
    const int32_t dictionaries = tessel::object::dictionaryInstanceCount();
    t_dictionary *plain = holder(false);
    const std::string expected = jsonOf(plain);
    object_free(plain);
    {
        CompactValuesScope scope(16);
        t_dictionary *p = dictionaryNewWithCompactValues();
        constexpr int kBoxes = 3;
        t_atom *items = tessel::object::saveItemsBlock(kBoxes);
        ASSERT_NE(items, nullptr);
        t_dictionary *box = dictionaryNewWithCompactValues(4);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(dictionary_getentrycount(box), 0);
            fillBox(box, i);
            bool refill = false;
            EXPECT_TRUE(dictionaryIntoSaveRecord(box, S("box"), items + i, 4, &refill));
            EXPECT_TRUE(refill);
            EXPECT_EQ(dictionary_getentrycount(box), 0);
            EXPECT_FALSE(dictionary_hasentry(box, S("text")));
        }
        object_free(box);
        EXPECT_EQ(tessel::object::storeSaveItems(p, S("boxes"), items, 2), KERNEL_ERR_NONE);
        EXPECT_EQ(jsonOf(p), expected);
        object_free(p);

        const int32_t made = tessel::object::dictionaryInstanceCount();
        t_dictionary *grown = dictionaryNewWithCompactValues();
        tessel::object::dictionaryReserveEntries(grown, 8);
        fillBox(grown, 0);
        t_atom out;
        bool refill = true;
        EXPECT_TRUE(dictionaryIntoSaveRecord(grown, S("box"), &out, 0, &refill));
        EXPECT_FALSE(refill) << "its later block of room is not its maker's";
        EXPECT_EQ(tessel::object::dictionaryInstanceCount(), made) << "freed instead";
    }
    EXPECT_EQ(tessel::object::dictionaryInstanceCount(), dictionaries);
    EXPECT_EQ(tessel::object::regionLiveCount(), regions);
}

// The dictionary a save hands a held object's "jsave": the one handed out
// before when it came back empty and nothing holds it, as new; one that
// came back with entries, held or attached to goes as it went, and the
// kept one goes when the save's scope closes. Without a scope each is new.
TEST(SaveRecords, ASavesDictionaryForACallerIsTheLastOneGivenBackEmptyAndUnheld) {
    const int32_t dictionaries = tessel::object::dictionaryInstanceCount();
    {
        CompactValuesScope scope(4);
        t_dictionary *first = tessel::object::saveDictionaryTake();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(dictionary_getentrycount(first), 0);
        dictionary_appendlong(first, S("gone"), 1);
        dictionary_deleteentry(first, S("gone"));
        tessel::object::saveDictionaryGive(first);
        t_dictionary *again = tessel::object::saveDictionaryTake();
        EXPECT_EQ(again, first) << "empty and unheld: kept";
        EXPECT_EQ(dictionary_getentrycount(again), 0);
        EXPECT_FALSE(dictionary_hasentry(again, S("gone")));
        dictionary_appendlong(again, S("kept"), 2);
        const int32_t before = tessel::object::dictionaryInstanceCount();
        tessel::object::saveDictionaryGive(again);
        EXPECT_EQ(tessel::object::dictionaryInstanceCount(), before - 1) << "with an entry: freed";

        t_dictionary *held = tessel::object::saveDictionaryTake();
        object_retain(reinterpret_cast<t_object *>(held));
        tessel::object::saveDictionaryGive(held);
        EXPECT_TRUE(tessel::object::isDictionary(held)) << "still its holder's";
        t_dictionary *next = tessel::object::saveDictionaryTake();
        EXPECT_NE(next, held);
        object_release(reinterpret_cast<t_object *>(held));

        tessel::object::dictionaryEntryTable(next);
        tessel::object::saveDictionaryGive(next);
        t_dictionary *fresh = tessel::object::saveDictionaryTake();
        tessel::object::saveDictionaryGive(fresh);
        EXPECT_EQ(tessel::object::dictionaryInstanceCount(), dictionaries + 1) << "the kept one alone";
    }
    EXPECT_EQ(tessel::object::dictionaryInstanceCount(), dictionaries) << "gone with the scope";
    t_dictionary *outside = tessel::object::saveDictionaryTake();
    tessel::object::saveDictionaryGive(outside);
    EXPECT_EQ(tessel::object::dictionaryInstanceCount(), dictionaries) << "no scope: freed";
}
