// The lists a save keeps compact (CompactValuesScope): every way of looking
// at, changing, copying and freeing such a value answers as it does for the
// atom array a plain dictionary stores, the region lives exactly as long as
// the last dictionary holding it, and only the thread and the time the scope
// is open store compact values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dictionary_support.h"
#include "object/dictionary_record.h"
#include "object/dictionary_region.h"
#include "object/liveness.h"
#include "support/json_text.h"
#include "tessel/object/dictionary_clone.h"

using namespace tessel::test;
using tessel::object::CompactValuesScope;
using tessel::object::dictionaryNewWithCompactValues;

namespace {

// What a save stores: lists of numbers and symbols through both stores (the
// attribute store's arrays own nothing), one of a single atom, one holding
// a string object (an object: it keeps the atom array road), and an empty
// one.
void fill(t_dictionary *d) {
    // Floats and longs are mixed on purpose: 10 is stored as a float and 30 as a long, so a store
    // that lost the atom types would read differently, since the text helper writes a whole float
    // with a trailing point.
    t_atom rect[4];
    atom_setfloat(rect, 10);
    atom_setfloat(rect + 1, 20.5);
    atom_setlong(rect + 2, 30);
    atom_setlong(rect + 3, 40);
    dictionary_appendatoms(d, S("patching_rect"), 4, rect);
    t_atom types[2];
    atom_setsym(types, S("signal"));
    atom_setsym(types + 1, S(""));
    // This store passes COLLFLAG_REF where the one above passes no flags, so the two lists differ
    // in ownership, and arrayText can show whether that difference survives.
    dictionary_appendatoms_flags(d, S("outlettype"), 2, types, COLLFLAG_REF);
    dictionary_appendatoms(d, S("one"), 1, rect + 2);
    t_atom mixed[2];
    atom_setlong(mixed, 1);
    // The string object is not kept or freed by fill; it goes with the list it is stored in.
    atom_setobj(mixed + 1, string_new("text"));
    dictionary_appendatoms(d, S("mixed"), 2, mixed);
    dictionary_appendatoms(d, S("empty"), 0, nullptr);
}

// Reads the entry record directly instead of calling a getter, because a getter may make the atom
// array and so change the very thing being asked. Keys are compared as symbol pointers, and an
// absent key answers false just as a value of another type does.
bool storedCompact(t_dictionary *d, const char *key) {
    for (t_dictionary_entry *e = d->head; e; e = e->next)
        if (e->key == S(key)) return e->value.a_type == tessel::object::kCompactArray;
    return false;
}

// The count comes first, so an empty list gives "0:" and av, which may then be null, is not read.
std::string atomsText(t_atom_long ac, const t_atom *av) {
    std::string out = std::to_string(ac) + ":";
    for (t_atom_long i = 0; i < ac; ++i) out += " " + compactAtom(av[i]);
    return out;
}

// Writes contents and flags but not the address, which would differ between the two dictionaries
// compared. The flags make a lost or added ownership bit show up even when the atoms agree.
std::string arrayText(t_object *o) {
    if (!o) return "none";
    t_atom a;
    atom_setobj(&a, o);
    return compactAtom(a) + " flags " + std::to_string(atomarray_getflags(reinterpret_cast<t_atomarray *>(o)));
}

// The first five keys are those fill stores; "missing" is not stored, so each per-key look also
// compares error codes and untouched outputs.
const char *const kKeys[] = {"patching_rect", "outlettype", "one", "mixed", "empty", "missing"};

// One way of looking or changing, its answers as text.
struct Look {
    const char *name;
    // The function may change or empty the dictionary it is given, so a dictionary that has been
    // through one look must not be reused for another.
    std::function<std::string(t_dictionary *)> run;
};

// Visits the keys in the fixed order of kKeys. A getter may change how a value is held, so both
// dictionaries must see the same calls in the same order for their texts to be comparable.
std::string perKey(t_dictionary *d, const std::function<std::string(t_dictionary *, t_symbol *)> &f) {
    std::string out;
    for (const char *k : kKeys) out += std::string(k) + "=" + f(d, S(k)) + "; ";
    return out;
}

const std::vector<Look> &looks() {
    static const std::vector<Look> all = {
        {"getatoms and getatoms_ext",
         [](t_dictionary *d) {
             return perKey(d, [](t_dictionary *d, t_symbol *k) {
                 t_atom_long ac = 0, bc = 0;
                 t_atom *av = nullptr, *bv = nullptr;
                 t_max_err e1 = dictionary_getatoms(d, k, &ac, &av);
                 // The first answer becomes text before the second getter runs, so the comparison
                 // does not rely on av staying valid across that call.
                 std::string a = std::to_string(e1) + " " + atomsText(ac, av);
                 t_max_err e2 = dictionary_getatoms_ext(d, k, 1, &bc, &bv);
                 return a + " / " + std::to_string(e2) + " " + atomsText(bc, bv);
             });
         }},
        {"copyatoms",
         [](t_dictionary *d) {
             return perKey(d, [](t_dictionary *d, t_symbol *k) {
                 t_atom_long ac = 0;
                 t_atom *av = nullptr;
                 t_max_err e = dictionary_copyatoms(d, k, &ac, &av);
                 std::string s = std::to_string(e) + " " + atomsText(ac, av);
                 // The copied atoms belong to the caller, unlike those from getatoms, which are
                 // not freed here. The pointer stays null when nothing was copied.
                 if (av) sysmem_freeptr(av);
                 return s;
             });
         }},
        {"getatom, getobject, getatomarray",
         [](t_dictionary *d) {
             return perKey(d, [](t_dictionary *d, t_symbol *k) {
                 // Zeroed so that the type and value printed for a missing key are defined
                 // whatever the getter does with its output.
                 t_atom a{};
                 t_max_err e1 = dictionary_getatom(d, k, &a);
                 std::string s = std::to_string(e1) + " type " + std::to_string(a.a_type) + " " + compactAtom(a);
                 t_object *o = nullptr, *arr = nullptr;
                 t_max_err e2 = dictionary_getobject(d, k, &o);
                 t_max_err e3 = dictionary_getatomarray(d, k, &arr);
                 // Records whether the object getter and the array getter hand out one and the
                 // same object, which would fail if each call made a new array. Two null results
                 // also read as "same".
                 return s + " / " + std::to_string(e2) + " " + std::to_string(e3) + " " + arrayText(arr) +
                        (o == arr ? " same" : " other");
             });
         }},
        {"scalar getters and entry kinds",
         [](t_dictionary *d) {
             return perKey(d, [](t_dictionary *d, t_symbol *k) {
                 t_atom_long l = -1;
                 double f = -1;
                 t_symbol *sym = nullptr;
                 const char *str = nullptr;
                 std::string s = std::to_string(dictionary_getlong(d, k, &l)) + " " + std::to_string(l) + " " +
                                 std::to_string(dictionary_getfloat(d, k, &f)) + " " + std::to_string(f) + " " +
                                 std::to_string(dictionary_getsym(d, k, &sym)) + " " +
                                 (sym ? sym->s_name : "null") + " " +
                                 std::to_string(dictionary_getstring(d, k, &str)) + " " + (str ? str : "null");
                 // Asked after the scalar getters have run, so a read that altered what kind the
                 // entry reports would show here.
                 return s + " kinds " + std::to_string(dictionary_entryisatomarray(d, k)) +
                        std::to_string(dictionary_entryisstring(d, k)) +
                        std::to_string(dictionary_entryisdictionary(d, k)) + std::to_string(dictionary_hasentry(d, k));
             });
         }},
        {"keys, count and text",
         [](t_dictionary *d) {
             t_atom_long n = 0;
             t_symbol **keys = nullptr;
             dictionary_getkeys(d, &n, &keys);
             std::string s = std::to_string(dictionary_getentrycount(d)) + ":";
             for (t_atom_long i = 0; i < n; ++i) s += std::string(" ") + keys[i]->s_name;
             dictionary_freekeys(d, n, keys);
             return s + " " + jsonOf(d) + " " + compactText(d);
         }},
        {"serializeblob and back",
         [](t_dictionary *d) {
             t_handle h = nullptr;
             object_method(d, S("serializeblob"), &h);
             std::string text = h && *h ? std::string(*h) : "none";
             OwnedDict back;
             if (h) object_method(back.d, S("deserializeblob"), t_atom_long(0), *h);
             // The handle is freed only after its text has been both copied and read back, since
             // the deserializer is given *h itself. Without a handle, back stays empty and the
             // text says "none".
             if (h) sysmem_freehandle(h);
             return text + " -> " + jsonOf(back);
         }},
        {"funall",
         [](t_dictionary *d) {
             return funallText(d);
         }},
        {"clones and copies",
         [](t_dictionary *d) {
             OwnedDict copy(dictionary_clone(d));
             OwnedDict merged;
             dictionary_merge_to_existing(d, merged);
             t_object *arr = nullptr;
             dictionary_getatomarray(copy, S("outlettype"), &arr);
             std::string s = compactText(copy) + " " + arrayText(arr) + " " + compactText(merged);
             // The copy owns its values: changing it leaves the source alone.
             t_atom one;
             atom_setlong(&one, 99);
             // The array is still owned by the copy. Its outlettype shrinks from two atoms to the
             // single 99, and the last text written shows whether the source still has its two
             // symbols.
             if (arr) atomarray_setatoms(reinterpret_cast<t_atomarray *>(arr), 1, &one);
             return s + " " + compactText(copy) + " " + compactText(d);
         }},
        {"changed in place, through its atoms and its array",
         [](t_dictionary *d) {
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             dictionary_getatoms(d, S("patching_rect"), &ac, &av);
             // Writes through the pointer the getter returned, turning the leading 10 into 7. The
             // text taken next shows whether that write reached the dictionary's own value or only
             // a temporary.
             if (ac > 0) atom_setlong(av, 7);
             std::string s = compactText(d);
             t_object *arr = nullptr;
             dictionary_getatomarray(d, S("outlettype"), &arr);
             t_atom more[3];
             for (int i = 0; i < 3; ++i) atom_setlong(more + i, i);
             if (arr) atomarray_setatoms(reinterpret_cast<t_atomarray *>(arr), 3, more);
             // The array now holds 0 1 2 and gains another 0, giving four atoms where two were
             // stored, so the value has to grow past the room it was first given.
             if (arr) atomarray_appendatom(reinterpret_cast<t_atomarray *>(arr), more);
             return s + " " + compactText(d);
         }},
        {"replaced, deleted and chucked",
         [](t_dictionary *d) {
             dictionary_appendlong(d, S("patching_rect"), 3);
             dictionary_deleteentry(d, S("one"));
             t_object *arr = nullptr;
             // The array must be fetched before the entry is chucked, because afterwards the key
             // no longer leads to it.
             dictionary_getatomarray(d, S("outlettype"), &arr);
             dictionary_chuckentry(d, S("outlettype"));
             std::string s = compactText(d) + " " + arrayText(arr);
             // Chucked, the array is the caller's.
             if (arr) object_free(arr);
             t_atom again[2];
             atom_setsym(again, S("x"));
             atom_setsym(again + 1, S("y"));
             // One store reuses the key just chucked and the next adds a new one. In the save's
             // dictionary they are compact while the scope is open and atom arrays once it has
             // closed; the text must be the same.
             dictionary_appendatoms(d, S("outlettype"), 2, again);
             dictionary_appendatoms(d, S("added"), 2, again);
             return s + " " + compactText(d);
         }},
        {"cleared",
         [](t_dictionary *d) {
             // Clearing removes the entries but not the hold on the region: the caller still
             // expects one more live region after this look.
             dictionary_clear(d);
             return std::to_string(dictionary_getentrycount(d)) + " " + jsonOf(d);
         }},
    };
    return all;
}

} // namespace

// Each way of looking runs on a fresh pair: the plain dictionary's atom
// arrays and the save's compact lists, the scope still open while it runs
// and after it closed.
TEST(CompactSaveValues, EveryLookAnswersAsTheAtomArraysOfAPlainDictionary) {
    for (bool openWhileLooking : {true, false}) {
        for (const Look &look : looks()) {
            SCOPED_TRACE(std::string(look.name) + (openWhileLooking ? ", scope open" : ", scope closed"));
            // Both counts are taken anew in each round and compared as differences, so objects
            // alive elsewhere do not matter and a leak is reported under the look that caused it.
            int32_t before = tessel::object::dictionaryInstanceCount();
            int32_t regions = tessel::object::regionLiveCount();
            OwnedDict plain;
            fill(plain);
            std::string expected = look.run(plain);
            // Declared outside the scope's block because the dictionary has to outlive the scope,
            // and freed by hand so that the counts can be checked before the round ends.
            t_dictionary *saved = nullptr;
            std::string got;
            {
                CompactValuesScope scope(8);
                saved = dictionaryNewWithCompactValues();
                ASSERT_NE(saved, nullptr);
                fill(saved);
                // Checked before the look runs, since a look may turn compact values into atom
                // arrays.
                EXPECT_TRUE(storedCompact(saved, "patching_rect"));
                EXPECT_TRUE(storedCompact(saved, "outlettype"));
                EXPECT_TRUE(storedCompact(saved, "one"));
                EXPECT_FALSE(storedCompact(saved, "mixed")) << "a list holding an object keeps the atom array";
                if (openWhileLooking) got = look.run(saved);
            }
            if (!openWhileLooking) got = look.run(saved);
            EXPECT_EQ(got, expected);
            EXPECT_EQ(tessel::object::regionLiveCount(), regions + 1) << "the dictionary holds the region";
            object_free(saved);
            object_free(plain.d);
            // Cleared so that the OwnedDict destructor does not free the dictionary a second time.
            plain.d = nullptr;
            EXPECT_EQ(tessel::object::regionLiveCount(), regions);
            EXPECT_EQ(tessel::object::dictionaryInstanceCount(), before);
        }
    }
}

// The region goes with the last dictionary holding it, in whatever order
// they go; a store after the scope closed, or on another thread, or into a
// dictionary that holds no region takes the atom array road.
TEST(CompactSaveValues, TheRegionLivesAsLongAsItsLastDictionaryAndOnlyTheOpenScopeStoresCompact) {
    int32_t regions = tessel::object::regionLiveCount();
    t_atom pair[2];
    atom_setlong(pair, 1);
    atom_setlong(pair + 1, 2);
    t_dictionary *first = nullptr, *second = nullptr, *nested = nullptr;
    OwnedDict other;
    {
        CompactValuesScope outer(2);
        first = dictionaryNewWithCompactValues();
        {
            CompactValuesScope inner(1000); // uses the outer scope's region
            second = dictionaryNewWithCompactValues();
            EXPECT_EQ(second->region, first->region);
        }
        // The inner scope has closed by now but the outer one is open, so these stores into first
        // and second must still be compact.
        dictionary_appendatoms(first, S("a"), 2, pair);
        dictionary_appendatoms(second, S("a"), 2, pair);
        dictionary_appendatoms(other, S("a"), 2, pair);
        // Made by the plain constructor, so it holds no region even though the scope is open and
        // its parent holds one. It is freed with first and must not be used after that.
        nested = dictionary_new();
        dictionary_appenddictionary(first, S("nested"), reinterpret_cast<t_object *>(nested));
        dictionary_appendatoms(nested, S("a"), 2, pair);
        // Joined at once, so first is not touched by two threads together and the entry exists
        // before it is checked.
        std::thread([&] { dictionary_appendatoms(first, S("fromthread"), 2, pair); }).join();
        EXPECT_TRUE(storedCompact(first, "a"));
        EXPECT_TRUE(storedCompact(second, "a"));
        EXPECT_FALSE(storedCompact(other, "a"));
        EXPECT_FALSE(storedCompact(nested, "a"));
        EXPECT_FALSE(storedCompact(first, "fromthread"));
    }
    // Here first still holds the region, which shows that holding one is not enough: the scope
    // must also be open.
    dictionary_appendatoms(first, S("later"), 2, pair);
    EXPECT_FALSE(storedCompact(first, "later"));
    // Two dictionaries share the region, so the count rises by one, not two.
    EXPECT_EQ(tessel::object::regionLiveCount(), regions + 1);
    object_free(first);
    EXPECT_EQ(tessel::object::regionLiveCount(), regions + 1);
    // Reading the list after first has gone shows that the memory behind it is still there, not
    // just that the count says so.
    EXPECT_EQ(compactText(second), "{a:[1 2]}");
    object_free(second);
    EXPECT_EQ(tessel::object::regionLiveCount(), regions);
    {
        CompactValuesScope unused(10); // nothing held it: it goes with the scope
    }
    EXPECT_EQ(tessel::object::regionLiveCount(), regions);
}
