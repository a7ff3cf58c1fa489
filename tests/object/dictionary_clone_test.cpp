// Copying between dictionaries: deep copies that share no owned object with
// the source, merges that keep the destination's key order, copies of the
// missing or the chosen keys, references copied as references, and values
// that cannot be cloned.
#include <gtest/gtest.h>

#include "dictionary_support.h"
#include "object/dictionary_copy.h"
#include "object/dictionary_record.h"
#include "object/liveness.h"
#include "support/console_capture.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary_clone.h"

using namespace tessel::test;

namespace {

// The object under the key as stored.
t_object *objectAt(t_dictionary *d, const char *key) {
    t_object *o = nullptr;
    dictionary_getobject(d, S(key), &o);
    return o;
}

// A class without "object_clone": its objects cannot be copied.
t_class *opaqueClass() {
    static t_class *c = [] {
        t_class *k = class_new("clone_test_opaque", reinterpret_cast<method>(+[]() -> void * { return nullptr; }),
                               nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST(DictionaryClone, ACloneSharesNoOwnedObjectAtAnyLevel) {
    OwnedDict src(R"({"n": {"x": 1}, "arr": [1, {"y": 2}], "s": "text", "v": 3.5})");
    dictionary_appendstring(src, S("s2"), "more");
    OwnedDict copy(dictionary_clone(src));
    ASSERT_NE(copy.d, nullptr);
    EXPECT_TRUE(dictionary_entryisstring(copy, S("s2")));
    for (const char *key : {"n", "arr"}) {
        ASSERT_NE(objectAt(copy, key), nullptr) << key;
        EXPECT_NE(objectAt(copy, key), objectAt(src, key)) << key;
    }
    // The dictionary inside the atom array is a copy too.
    t_atom_long n = 0;
    t_atom *a = nullptr, *b = nullptr;
    dictionary_getatoms(src, S("arr"), &n, &a);
    dictionary_getatoms(copy, S("arr"), &n, &b);
    ASSERT_EQ(n, 2);
    EXPECT_NE(b[1].a_w.w_obj, a[1].a_w.w_obj);
    EXPECT_EQ(compactText(copy), compactText(src));
}

// A dictionary read from JSON keeps its strings and arrays in the read's
// memory: every copy must make its own, and outlive the source.
TEST(DictionaryClone, CopiesOfAReadDictionaryOwnTheirValuesAndOutliveIt) {
    const char *json = R"({"s": "text", "arr": ["a", 1, "b c"], "n": {"x": "y"}, "mixed": [{"d": 1}, "e"], "z": 2})";
    // (A single string reads as a symbol, the strings in an array as strings.)
    const std::string expected = R"({s:text arr:["a" 1 "b c"] n:{x:y} mixed:[{d:1} "e"] z:2})";
    auto *src = new OwnedDict(json);
    OwnedDict whole(dictionary_clone(*src)), merged, unique, chosen;
    EXPECT_EQ(dictionary_merge_to_existing(*src, merged), 0);
    EXPECT_EQ(dictionary_copyunique(unique, *src), 0);
    t_symbol *keys[] = {S("arr"), S("s"), nullptr};
    EXPECT_EQ(dictionary_copyentries(*src, chosen, keys), 0);
    // The source reads as it did before it was copied.
    EXPECT_EQ(compactText(*src), expected);
    delete src;
    EXPECT_EQ(compactText(whole), expected);
    EXPECT_EQ(compactText(merged), expected);
    EXPECT_EQ(compactText(unique), expected);
    EXPECT_EQ(compactText(chosen), R"({s:text arr:["a" 1 "b c"]})");
}

TEST(DictionaryClone, ANullSourceClonesToAnEmptyDictionary) {
    OwnedDict copy(dictionary_clone(nullptr));
    ASSERT_NE(copy.d, nullptr);
    EXPECT_EQ(dictionary_getentrycount(copy), 0);
}

TEST(DictionaryClone, MergeKeepsTheDestinationsOrderAndAppendsNewKeys) {
    OwnedDict a(R"({"k": "fromA", "onlyA1": 1, "onlyA2": 2})");
    OwnedDict b(R"({"first": 0, "k": "fromB", "last": 9})");
    EXPECT_EQ(dictionary_merge_to_existing(a, b), 0);
    EXPECT_EQ(compactText(b), "{first:0 k:fromA last:9 onlyA1:1 onlyA2:2}");
}

TEST(DictionaryClone, CloneToExistingReplacesTheWholeContents) {
    OwnedDict a(R"({"x": 1})");
    OwnedDict b(R"({"old": 1, "x": 5})");
    EXPECT_EQ(dictionary_clone_to_existing(a, b), 0);
    EXPECT_EQ(compactText(b), "{x:1}");
}

TEST(DictionaryClone, CopiesRefuseNullAndCopyingOntoItself) {
    OwnedDict a(R"({"x": 1})");
    EXPECT_EQ(dictionary_clone_to_existing(a, a), -1);
    EXPECT_EQ(dictionary_merge_to_existing(a, a), -1);
    EXPECT_EQ(dictionary_clone_to_existing(nullptr, a), -1);
    EXPECT_EQ(dictionary_merge_to_existing(a, nullptr), -1);
    EXPECT_EQ(compactText(a), "{x:1}");
}

TEST(DictionaryClone, CopyUniqueNeverTouchesAKeyTheDestinationHas) {
    OwnedDict src(R"({"a": 1, "b": [1, 2], "c": "new"})");
    OwnedDict dest(R"({"b": null, "a": "kept"})");
    EXPECT_EQ(dictionary_copyunique(dest, src), 0);
    EXPECT_EQ(compactText(dest), "{b:null a:kept c:new}");
}

TEST(DictionaryClone, CopyEntriesTakesTheChosenKeysInTheSourcesOrder) {
    OwnedDict src(R"({"a": 1, "b": 2, "c": 3, "d": 4})");
    OwnedDict dest;
    t_symbol *keys[] = {S("d"), S("b"), S("zz"), nullptr, S("a")};
    EXPECT_EQ(dictionary_copyentries(src, dest, keys), 0);
    EXPECT_EQ(compactText(dest), "{b:2 d:4}");
}

TEST(DictionaryClone, AReferenceIsCopiedAsTheSamePointerWithItsFlags) {
    OwnedDict shared(R"({"z": 1})");
    OwnedDict src;
    dictionary_appendobject_flags(src, S("ref"), reinterpret_cast<t_object *>(shared.d), COLLFLAG_REF);
    OwnedDict copy(dictionary_clone(src));
    EXPECT_EQ(objectAt(copy, "ref"), reinterpret_cast<t_object *>(shared.d));
    // Freeing the copy leaves the referenced dictionary alone.
    object_free(copy.d);
    copy.d = nullptr;
    EXPECT_EQ(compactText(shared), "{z:1}");
}

TEST(DictionaryClone, AnObjectThatCannotBeClonedLeavesANullUnderItsKey) {
    OwnedDict src(R"({"before": 1})");
    dictionary_appendobject(src, S("opaque"), static_cast<t_object *>(object_alloc(opaqueClass())));
    dictionary_appendlong(src, S("after"), 2);
    DebugOutputCapture debug;
    OwnedDict copy(dictionary_clone(src));
    EXPECT_EQ(compactText(copy), "{before:1 opaque:null after:2}");
    EXPECT_NE(debug.take().find("dictionary_clone_cb: non-clonable entity for key opaque; class is "
                                "clone_test_opaque"),
              std::string::npos);
}

// A copy makes the entries it knows of in its own block: they must take
// every later change as entries of their own blocks do (a removal, a new
// value, more keys than the copy was made with, an entry handed to a
// caller as an object), and go with the copy.
TEST(DictionaryClone, ACopysOwnEntriesTakeEveryLaterChange) {
    OwnedDict src(R"({"a": 1, "b": "two", "c": [3, "three"], "d": {"e": 4}})");
    OwnedDict copy(dictionary_clone(src));
    ASSERT_NE(copy.d, nullptr);
    EXPECT_EQ(dictionary_deleteentry(copy, S("b")), KERNEL_ERR_NONE);
    dictionary_appendlong(copy, S("a"), 10);
    for (const char *key : {"f", "g", "h", "i", "j"}) dictionary_appendsym(copy, S(key), S(key));
    dictionary_appendstring(copy, S("b"), "again");
    EXPECT_EQ(compactText(copy), R"({a:10 c:[3 "three"] d:{e:4} f:f g:g h:h i:i j:j b:again})");
    // Handed out, an entry is a live object of the copy until the copy goes.
    struct Seen {
        int entries = 0;
        bool live = true;
    } seen;
    dictionary_funall(copy,
                      reinterpret_cast<method>(+[](t_dictionary_entry *e, Seen *s) {
                          ++s->entries;
                          s->live = s->live && tessel::object::isLiveObject(e);
                      }),
                      &seen);
    EXPECT_EQ(seen.entries, 9);
    EXPECT_TRUE(seen.live);
    // Chucked, an entry leaves its value to the caller.
    t_object *chucked = objectAt(copy, "c");
    ASSERT_NE(chucked, nullptr);
    EXPECT_EQ(dictionary_chuckentry(copy, S("c")), KERNEL_ERR_NONE);
    EXPECT_FALSE(dictionary_hasentry(copy, S("c")));
    object_free(chucked);
    EXPECT_EQ(compactText(src), R"({a:1 b:two c:[3 "three"] d:{e:4}})");
    // A copy of the keys up to a mark is made the same way.
    dictionary_appendlong(src, S("#end"), 1);
    dictionary_appendlong(src, S("after"), 5);
    t_symbol *skip[] = {S("a"), nullptr};
    OwnedDict part(tessel::object::dictionaryNewCopyUntil(src, S("#end"), skip));
    ASSERT_NE(part.d, nullptr);
    dictionary_appendlong(part, S("z"), 26);
    EXPECT_EQ(compactText(part), R"({b:two c:[3 "three"] d:{e:4} z:26})");
}

// The copy a box keeps of its read dictionary holds the read's strings and
// lists as compact values in its own block: they must be the copy's alone
// (a source that makes its objects or goes leaves the copy as it was) and
// answer every way of reading as the objects would.
TEST(DictionaryClone, AKeptCopysCompactValuesAreItsOwn) {
    auto *doc = new OwnedDict(R"({"box": {"text": "obj 1", "arr": ["x", 1, "y z"], "rect": [1.5, 2, 3, 4],
                                         "n": {"k": "v"}, "mixed": [{"d": 1}, "e"], "#end": 1, "after": 2}})");
    t_object *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(*doc, S("box"), &inner), KERNEL_ERR_NONE);
    auto *box = reinterpret_cast<t_dictionary *>(inner);
    OwnedDict kept(tessel::object::dictionaryNewCopyUntil(box, S("#end"), nullptr));
    ASSERT_NE(kept.d, nullptr);
    const std::string expected = R"({text:"obj 1" arr:["x" 1 "y z"] rect:[1.5 2 3 4] n:{k:v} mixed:[{d:1} "e"]})";
    EXPECT_EQ(compactText(kept), expected);
    // The source makes its objects and turns its strings into symbols, then goes.
    t_object *array = nullptr;
    EXPECT_EQ(dictionary_getatomarray(box, S("arr"), &array), KERNEL_ERR_NONE);
    t_atom_long n = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(dictionary_getatoms(box, S("rect"), &n, &av), KERNEL_ERR_NONE);
    delete doc;
    EXPECT_EQ(compactText(kept), expected);
    const char *text = nullptr;
    EXPECT_EQ(dictionary_getstring(kept, S("text"), &text), KERNEL_ERR_NONE);
    EXPECT_STREQ(text, "obj 1");
    // Read as an object, a list is an atom array owning its strings.
    array = nullptr;
    ASSERT_EQ(dictionary_getatomarray(kept, S("arr"), &array), KERNEL_ERR_NONE);
    ASSERT_TRUE(tessel::object::isAtomArray(array));
    EXPECT_EQ(atomarray_getsize(reinterpret_cast<t_atomarray *>(array)), 3);
    EXPECT_NE(atomarray_getflags(reinterpret_cast<t_atomarray *>(array)) & ATOMARRAY_FLAG_FREECHILDREN, 0);
    // Read with strings as symbols, the numbers as they were.
    ASSERT_EQ(dictionary_getatoms(kept, S("rect"), &n, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(atom_getfloat(av), 1.5);
    // Handed out, every entry is a live object with its value made.
    int live = 0;
    dictionary_funall(kept,
                      reinterpret_cast<method>(+[](t_dictionary_entry *e, int *count) {
                          if (tessel::object::isLiveObject(e) && !tessel::object::isCompact(e->value)) ++*count;
                      }),
                      &live);
    EXPECT_EQ(live, 5);
    // Replaced and removed, its values go with the copy.
    dictionary_appendstring(kept, S("text"), "obj 2");
    EXPECT_EQ(dictionary_deleteentry(kept, S("rect")), KERNEL_ERR_NONE);
    EXPECT_EQ(compactText(kept), R"({text:"obj 2" arr:["x" 1 "y z"] n:{k:v} mixed:[{d:1} "e"]})");
}

// Room given to a read dictionary for the class defaults: its entries take
// every later change as entries of their own blocks do, and go with the
// dictionary.
TEST(DictionaryClone, RoomReservedForDefaultsTakesEveryLaterChange) {
    OwnedDict doc(R"({"box": {"a": 1, "b": "two"}})");
    t_object *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(doc, S("box"), &inner), KERNEL_ERR_NONE);
    auto *box = reinterpret_cast<t_dictionary *>(inner);
    tessel::object::dictionaryReserveEntries(box, 3);
    dictionary_appendlong(box, S("c"), 3);
    dictionary_appendstring(box, S("d"), "four");
    // A second reserve while room is left does nothing; more keys than the
    // room take blocks of their own.
    tessel::object::dictionaryReserveEntries(box, 8);
    for (const char *key : {"e", "f", "g"}) dictionary_appendsym(box, S(key), S(key));
    EXPECT_EQ(dictionary_deleteentry(box, S("c")), KERNEL_ERR_NONE);
    dictionary_appendlong(box, S("d"), 40);
    int live = 0;
    dictionary_funall(box,
                      reinterpret_cast<method>(+[](t_dictionary_entry *e, int *count) {
                          if (tessel::object::isLiveObject(e)) ++*count;
                      }),
                      &live);
    EXPECT_EQ(live, 6);
    t_atom_long n = 0;
    t_atom two[2];
    atom_setlong(two, 0);
    atom_setlong(two + 1, 0);
    t_atom *av = nullptr;
    dictionary_appendatoms(box, S("h"), 2, two);
    EXPECT_EQ(dictionary_getatoms(box, S("h"), &n, &av), KERNEL_ERR_NONE);
    EXPECT_EQ(dictionary_chuckentry(box, S("e")), KERNEL_ERR_NONE);
    EXPECT_EQ(compactText(doc), R"({box:{a:1 b:two d:40 f:f g:g h:[0 0]}})");
}

// The class defaults' lists a read box dictionary takes into its room, by a
// run and one by one, read every way afterwards (each made an atom array
// or its atoms handed out, strings as strings): each goes with the
// dictionary, as does what its reading made, and leaves nothing alive.
TEST(DictionaryClone, DefaultListsInTheRoomOfAReadDictionaryGoWithItWhateverReadThem) {
    const int32_t before = tessel::object::dictionaryInstanceCount();
    {
        OwnedDict doc(R"({"box": {"a": 1, "b": "two"}})");
        t_object *inner = nullptr;
        ASSERT_EQ(dictionary_getdictionary(doc, S("box"), &inner), KERNEL_ERR_NONE);
        auto *box = reinterpret_cast<t_dictionary *>(inner);
        t_atom rect[4], types[2];
        for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, 1.5 * i);
        atom_setsym(types, S("signal"));
        atom_setsym(types + 1, S(""));
        const size_t bytes = 3 * tessel::object::compactListBytes(4) + tessel::object::compactListBytes(2);
        tessel::object::ValueRoom room;
        tessel::object::dictionaryReserveEntries(box, 5, bytes, &room.at);
        ASSERT_NE(room.at, nullptr);
        room.left = bytes;
        t_atom one;
        atom_setlong(&one, 9);
        const tessel::object::MissingValue run[] = {{S("rect"), {}, rect, 4, false},
                                                    {S("a"), {}, rect, 4, false},
                                                    {S("types"), {}, types, 2, false},
                                                    {S("n"), one, nullptr, 0, false}};
        ASSERT_TRUE(tessel::object::dictionaryStoreMissingRun(box, run, 4, room));
        ASSERT_TRUE(tessel::object::dictionaryStoreMissingList(box, S("more"), room, 4, rect, false));
        EXPECT_EQ(compactText(doc), R"({box:{a:1 b:two rect:[0. 1.5 3. 4.5] types:[signal ] n:9 more:[0. 1.5 3. 4.5]}})");
        t_object *array = nullptr;
        ASSERT_EQ(dictionary_getatomarray(box, S("rect"), &array), KERNEL_ERR_NONE);
        ASSERT_TRUE(tessel::object::isAtomArray(array));
        t_atom_long n = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(dictionary_getatoms_ext(box, S("types"), 0, &n, &av), KERNEL_ERR_NONE);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(atom_getsym(av), S("signal"));
        ASSERT_EQ(dictionary_getatoms(box, S("more"), &n, &av), KERNEL_ERR_NONE);
        EXPECT_EQ(n, 4);
        EXPECT_EQ(dictionary_deleteentry(box, S("more")), KERNEL_ERR_NONE);
        dictionary_appendlong(box, S("types"), 2);
        EXPECT_EQ(compactText(doc), R"({box:{a:1 b:two rect:[0. 1.5 3. 4.5] types:2 n:9}})");
    }
    EXPECT_EQ(tessel::object::dictionaryInstanceCount(), before);
}

// A new copy takes the values that need no clone a run at a time and clones
// owned objects between runs: whatever the mix, every kind of value comes
// over in the source's order, as copyEntries would store it, with a
// reference's flags and a null for what cannot be cloned.
TEST(DictionaryClone, ANewCopyOfMixedValuesKeepsTheSourcesOrderAndKinds) {
    OwnedDict src(R"({"s": "text", "l": [1, "two"], "n": {"k": 1}, "i": 3, "m": [{"d": 1}, "e"], "f": 2.5})");
    t_object *owned = reinterpret_cast<t_object *>(dictionary_newfromjson(R"({"own": 1})"));
    dictionary_appenddictionary(src, S("obj"), owned);
    t_dictionary *shared = dictionary_new();
    dictionary_appendobject_flags(src, S("ref"), reinterpret_cast<t_object *>(shared), COLLFLAG_REF);
    dictionary_appendsym(src, S("sym"), S("after"));
    t_object *opaque = static_cast<t_object *>(object_alloc(opaqueClass()));
    dictionary_appendobject(src, S("opaque"), opaque);
    dictionary_appendstring(src, S("str"), "last");
    dictionary_appendlong(src, S("#end"), 1);
    dictionary_appendlong(src, S("after"), 5);
    const std::string expected = compactText(src);
    DebugOutputCapture debug;
    OwnedDict whole(dictionary_clone(src));
    t_symbol *skip[] = {S("i"), nullptr};
    OwnedDict part(tessel::object::dictionaryNewCopyUntil(src, S("#end"), skip));
    ASSERT_NE(whole.d, nullptr);
    ASSERT_NE(part.d, nullptr);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    ASSERT_EQ(dictionary_getkeys_ordered(whole, &n, &keys), KERNEL_ERR_NONE);
    std::string order;
    for (t_atom_long i = 0; i < n; ++i) order += std::string(keys[i]->s_name) + " ";
    dictionary_freekeys(whole, n, keys);
    EXPECT_EQ(order, "s l n i m f obj ref sym opaque str #end after ");
    ASSERT_EQ(dictionary_getkeys_ordered(part, &n, &keys), KERNEL_ERR_NONE);
    order.clear();
    for (t_atom_long i = 0; i < n; ++i) order += std::string(keys[i]->s_name) + " ";
    dictionary_freekeys(part, n, keys);
    EXPECT_EQ(order, "s l n m f obj ref sym opaque str ");
    for (t_dictionary *copy : {whole.d, part.d}) {
        EXPECT_NE(objectAt(copy, "obj"), owned);
        EXPECT_NE(objectAt(copy, "n"), objectAt(src, "n"));
        EXPECT_EQ(objectAt(copy, "ref"), reinterpret_cast<t_object *>(shared));
        EXPECT_EQ(objectAt(copy, "opaque"), nullptr);
        for (const char *key : {"s", "l", "str", "sym"})
            EXPECT_EQ(dictionary_entryisstring(copy, S(key)), dictionary_entryisstring(src, S(key))) << key;
        t_symbol *sym = nullptr;
        EXPECT_EQ(dictionary_getsym(copy, S("sym"), &sym), KERNEL_ERR_NONE);
        EXPECT_EQ(sym, S("after"));
    }
    EXPECT_EQ(compactText(src), expected) << "the source is as it was";
    object_free(whole.d);
    whole.d = nullptr;
    object_free(part.d);
    part.d = nullptr;
    EXPECT_TRUE(tessel::object::isLiveObject(shared)) << "a reference stays the source's";
    object_free(shared);
}

// A copy up to a mark leaves out exactly the keys it is told to skip, among
// many more keys than a filter of their bits can tell apart, and keeps the
// source's order; a skip list that is empty or absent leaves out nothing.
TEST(DictionaryClone, ACopyUntilAMarkLeavesOutExactlyTheSkippedKeys) {
    OwnedDict src;
    for (int i = 0; i < 200; ++i) dictionary_appendlong(src, S(("k" + std::to_string(i)).c_str()), i);
    dictionary_appendlong(src, S("#end"), 1);
    dictionary_appendlong(src, S("after"), 2);
    t_symbol *skip[] = {S("k0"), S("k7"), S("k63"), S("k64"), S("k150"), S("k199"), S("absent"), nullptr};
    auto keysOf = [](t_dictionary *d) {
        std::string out;
        dictionary_funall(d, reinterpret_cast<method>(+[](t_dictionary_entry *e, std::string *s) {
                              *s += std::string(dictionary_entry_getkey(e)->s_name) + " ";
                          }),
                          &out);
        return out;
    };
    std::string expected, all;
    for (int i = 0; i < 200; ++i) {
        const std::string key = "k" + std::to_string(i) + " ";
        all += key;
        if (i != 0 && i != 7 && i != 63 && i != 64 && i != 150 && i != 199) expected += key;
    }
    OwnedDict part(tessel::object::dictionaryNewCopyUntil(src, S("#end"), skip));
    EXPECT_EQ(keysOf(part), expected);
    OwnedDict into;
    tessel::object::dictionaryCopyUntil(src, into, S("#end"), skip);
    EXPECT_EQ(keysOf(into), expected);
    t_symbol *none[] = {nullptr};
    OwnedDict whole(tessel::object::dictionaryNewCopyUntil(src, S("#end"), none));
    EXPECT_EQ(keysOf(whole), all);
    OwnedDict unskipped(tessel::object::dictionaryNewCopyUntil(src, S("#end"), nullptr));
    EXPECT_EQ(keysOf(unskipped), all);
}
