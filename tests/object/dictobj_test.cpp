// Named dictionaries: registration with unique names and shared counts,
// retaining lookups, the outlet rule that sends dictionaries by name, the
// safe symbols of object atoms, conversions to and from atoms and text, key
// paths and validation against a template.
#include <gtest/gtest.h>

#include <cstring>
#include <gmock/gmock.h>

#include "dictionary_support.h"
#include "kernel/connection.h"
#include "object/dictionary_record.h"
#include "support/console_capture.h"
#include "tessel/object/dictionary_blob.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/json.h"

using namespace tessel::test;

namespace {

t_atom symAtom(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

// An outlet whose messages a listener hears.
struct Wire {
    // Members are initialised in this order, and out needs owner to exist already. The list of
    // heard lines is destroyed after the destructor's body has run, so it is still there while
    // owner is being freed.
    HeardMessages heard;
    t_object *owner = static_cast<t_object *>(object_alloc(messageRecorderClass()));
    t_outlet *out = static_cast<t_outlet *>(outlet_new(owner, nullptr));
    Wire() {
        reinterpret_cast<MessageRecorder *>(owner)->heard = &heard.lines;
        outlet_add(out, heard.object());
    }
    ~Wire() {
        object_free(owner);
        // Cut connections are freed once no sender can still be walking them.
        tessel::kernel::reclaimRetired();
    }
};

// Splits a path and returns its last key, or "<error>" when the parser reports a failure. The
// dictionary that the last key belongs to comes back through at: for "a::b" that is the dictionary
// under a, and the result is "b". Passing null for index tells the parser to leave brackets in the
// key.
std::string keyPathOf(t_dictionary *root, const char *path, int32_t create, t_dictionary **at, t_int32 *index) {
    t_atom key = symAtom(path);
    t_symbol *k = nullptr;
    if (dictobj_key_parse(nullptr, root, &key, create, at, &k, index) != 0) return "<error>";
    return k->s_name;
}

} // namespace

TEST(Dictobj, AnEmptyNameBecomesAUniqueOneWrittenBack) {
    t_dictionary *d = dictionary_new();
    t_symbol *name = S("");
    // The name goes in by address because registration may replace it; from here on name is the
    // generated symbol, a u followed by at least nine digits.
    EXPECT_EQ(dictobj_register(d, &name), d);
    EXPECT_THAT(name->s_name, ::testing::MatchesRegex("u[0-9]{9,}"));
    EXPECT_EQ(dictobj_namefromptr(d), name);
    dictobj_release(d);
    EXPECT_EQ(object_findregistered(S("dictionary"), name), nullptr);
}

TEST(Dictobj, ASecondDictionaryUnderATakenNameIsFreedAndTheFirstShared) {
    t_dictionary *first = dictionary_new();
    dictionary_appendlong(first, S("x"), 1);
    t_symbol *name = S("dictobj_test_shared");
    ASSERT_EQ(dictobj_register(first, &name), first);
    t_dictionary *second = dictionary_new();
    // Registration takes the dictionary over. When the name is taken it frees the one passed in
    // and returns the one already registered, so callers must go on with the returned pointer.
    // From here second is just an address, and isDictionary has to answer false for it.
    EXPECT_EQ(dictobj_register(second, &name), first);
    EXPECT_FALSE(tessel::object::isDictionary(second));
    // Two counts now: one release leaves it registered, the next frees it.
    dictobj_release(first);
    // The lookup itself adds a count. The sequence is 2 after the second registration, 1 after the
    // release, 2 again after this lookup, and so two more releases reach 0 and the name is gone.
    EXPECT_EQ(dictobj_findregistered_retain(name), first);
    dictobj_release(first);
    dictobj_release(first);
    EXPECT_EQ(dictobj_findregistered_retain(name), nullptr);
}

// The last release of a registered dictionary frees it with everything it
// holds, however it was made and whatever callers asked of it.
TEST(Dictobj, TheLastReleaseFreesTheDictionaryAndItsValues) {
    // Each maker returns a dictionary that is not registered yet, so the loop below can run the
    // same count sequence on all of them. The lambdas capture nothing, which lets them convert to
    // plain function pointers.
    struct Case {
        const char *name;
        t_dictionary *(*make)();
    } cases[] = {
        {"made empty", [] { return dictionary_new(); }},
        {"read from JSON", [] { return dictionary_newfromjson(R"({"s":"x","a":[1,"y"],"d":{"e":2}})"); }},
        {"read, walked and asked for objects",
         [] {
             t_dictionary *d = dictionary_newfromjson(R"({"s":"x","a":[1,"y"],"d":{"e":2}})");
             t_object *o = nullptr;
             // Asking for an array as an object and walking the entries must not leave anything
             // behind that keeps the dictionary or its values alive after the last release.
             dictionary_getatomarray(d, S("a"), &o);
             // The unary plus turns the lambda into a function pointer, which reinterpret_cast can
             // then convert to method; the lambda object itself could not be cast.
             dictionary_funall(d, reinterpret_cast<method>(+[](t_dictionary_entry *, void *) { return (void *)nullptr; }),
                               nullptr);
             return d;
         }},
        {"watched through its entry table",
         [] {
             t_dictionary *d = dictionary_new();
             auto *watcher = static_cast<t_object *>(object_alloc(messageRecorderClass()));
             // The watcher is attached to the dictionary's entry table and not to the dictionary.
             // It hears one append and is freed first, so the table is left without its watcher
             // when the dictionary goes.
             object_attach_byptr_register(watcher, tessel::object::dictionaryEntryTable(d), S("nobox"));
             dictionary_appendlong(d, S("k"), 1);
             freeobject(watcher);
             return d;
         }},
    };
    for (const Case &c : cases) {
        // Taken before the dictionary is made, so that the comparison at the end also catches a
        // nested one, such as {"e":2}, that outlives its parent.
        int32_t before = tessel::object::dictionaryInstanceCount();
        t_dictionary *d = c.make();
        ASSERT_NE(d, nullptr) << c.name;
        t_symbol *name = S((std::string("dictobj_test_last_") + c.name).c_str());
        ASSERT_EQ(dictobj_register(d, &name), d) << c.name;
        // Registration gives one count and this lookup a second, so the first release below must
        // leave the dictionary alive and the second must free it.
        EXPECT_EQ(dictobj_findregistered_retain(name), d) << c.name;
        dictobj_release(d);
        EXPECT_TRUE(tessel::object::isDictionary(d)) << c.name << ": one count is left";
        dictobj_release(d);
        EXPECT_FALSE(tessel::object::isDictionary(d)) << c.name;
        EXPECT_EQ(dictobj_findregistered_retain(name), nullptr) << c.name;
        EXPECT_EQ(tessel::object::dictionaryInstanceCount(), before) << c.name;
    }
}

TEST(Dictobj, ACloneOfANamedDictionaryBelongsToTheCaller) {
    OwnedDict src(R"({"a": {"b": 2}})");
    t_symbol *name = S("dictobj_test_clone");
    t_dictionary *d = src.d;
    // Takes the pointer away from src, because once the dictionary is registered the release at
    // the end of the test is what gives it up.
    src.d = nullptr;
    ASSERT_EQ(dictobj_register(d, &name), d);
    OwnedDict copy(dictobj_findregistered_clone(name));
    ASSERT_NE(copy.d, nullptr);
    EXPECT_NE(copy.d, d);
    EXPECT_EQ(compactText(copy), "{a:{b:2}}");
    // The copy carries no name and no share in the registration, so it is held like any
    // unregistered dictionary, and releasing the original does not touch it.
    EXPECT_EQ(dictobj_namefromptr(copy), nullptr);
    EXPECT_EQ(dictobj_findregistered_clone(S("dictobj_test_nothing")), nullptr);
    dictobj_release(d);
}

TEST(Dictobj, SafetyReplacesObjectsWithoutRegisteringThem) {
    t_dictionary *d = dictionary_new();
    t_atom a;
    atom_setobj(&a, d);
    // A return of 1 says that the atom held an object and was changed. An unnamed dictionary gets
    // a general placeholder, and asking for the safe symbol must not register it as a side effect.
    EXPECT_EQ(dictobj_atom_safety(&a), 1);
    EXPECT_STREQ(atom_getsym(&a)->s_name, "<dictionary-object>");
    EXPECT_EQ(dictobj_namefromptr(d), nullptr);
    t_symbol *name = S("dictobj_test_safety");
    dictobj_register(d, &name);
    // The call above left a symbol in the atom, so the object has to be put back before the second
    // try. Now that the dictionary has a name, the symbol includes it.
    atom_setobj(&a, d);
    dictobj_atom_safety(&a);
    EXPECT_STREQ(atom_getsym(&a)->s_name, "obj:dictionary:dictobj_test_safety");
    dictobj_release(d);
    t_atomarray *arr = atomarray_new(0, nullptr);
    t_string *str = string_new("x");
    struct Case {
        void *object;
        // A class pointer serves as an object that is neither array nor string nor dictionary.
        // Unlike arr and str it is not freed at the end, since other tests allocate recorders from
        // it.
        const char *symbol;
    } cases[] = {{arr, "<atomarray-object>"}, {str, "<string-object>"}, {messageRecorderClass(), "<other-object>"}};
    for (const Case &c : cases) {
        atom_setobj(&a, c.object);
        EXPECT_EQ(dictobj_atom_safety(&a), 1);
        EXPECT_STREQ(atom_getsym(&a)->s_name, c.symbol);
    }
    atom_setlong(&a, 3);
    // An atom that holds no object needs no replacement, and the return value 0 says so.
    EXPECT_EQ(dictobj_atom_safety(&a), 0);
    object_free(arr);
    object_free(str);
}

TEST(Dictobj, TheOutletSendsADictionaryByNameRegisteringItWhenUnnamed) {
    Wire w;
    OwnedDict d(R"({"k": 1})");
    t_atom a;
    atom_setobj(&a, d.d);
    dictobj_outlet_atoms(w.out, 1, &a);
    // The name is read after the send because the outlet rule made it while sending; the listener
    // must have received exactly that symbol.
    t_symbol *name = dictobj_namefromptr(d);
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(w.heard.lines.size(), 1u);
    EXPECT_EQ(w.heard.lines[0], std::string("dictionary ") + name->s_name);
}

TEST(Dictobj, TheOutletRuleSendsPlainAtomsByTheirType) {
    Wire w;
    t_atom one[1], many[3], word[2];
    atom_setlong(one, 7);
    atom_setlong(many, 1);
    atom_setfloat(many + 1, 2.5);
    atom_setsym(many + 2, S("x"));
    atom_setsym(word, S("go"));
    atom_setlong(word + 1, 4);
    dictobj_outlet_atoms(w.out, 1, one);
    dictobj_outlet_atoms(w.out, 3, many);
    dictobj_outlet_atoms(w.out, 2, word);
    dictobj_outlet_atoms(w.out, 0, nullptr);
    // Four calls give three lines. A single long goes out as int, several atoms starting with a
    // number as list, and a leading symbol becomes the message name with the remaining atoms as
    // its arguments. The call with no atoms sends nothing.
    EXPECT_EQ(w.heard.lines, (std::vector<std::string>{"int 7", "list 1 2.5 x", "go 4"}));
}

TEST(Dictobj, DictionaryToAtomsWritesNestedDictionariesInBraces) {
    OwnedDict d(R"({"a": 1, "b": {"c": [2, 3]}, "s": "text", "e": {}})");
    t_atom_long n = 0;
    t_atom *av = nullptr;
    // A count of 0 and a null pointer ask the function to allocate the block, which the caller
    // frees with sysmem_freeptr. The nested dictionary e is empty and comes out as a key and a
    // colon without braces.
    EXPECT_EQ(dictobj_dictionarytoatoms(d, &n, &av), 0);
    EXPECT_EQ(textOf(n, av), "a : 1 b : { c : 2 3 } s : text e :");
    sysmem_freeptr(av);
    OwnedDict empty;
    n = 0;
    av = nullptr;
    // A dictionary with no entries counts as a failure here, with -1 returned and the count left
    // at 0.
    EXPECT_EQ(dictobj_dictionarytoatoms(empty, &n, &av), -1);
    EXPECT_EQ(n, 0);
}

TEST(Dictobj, DictionaryToAtomsGrowsTheCallersBlock) {
    OwnedDict d(R"({"a": [1, 2, 3, 4, 5, 6, 7, 8]})");
    t_atom_long n = 1;
    // There is room for one atom while the result needs ten: the key, the colon and eight values.
    // The block must come from sysmem_newptr and be passed by address, because growing it may move
    // it; the pointer to free afterwards is the one handed back.
    auto *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    EXPECT_EQ(dictobj_dictionarytoatoms(d, &n, &av), 0);
    EXPECT_EQ(textOf(n, av), "a : 1 2 3 4 5 6 7 8");
    sysmem_freeptr(av);
}

TEST(Dictobj, TextAndAtomsMakeDictionaries) {
    struct Case {
        const char *text;
        int32_t json;
        const char *made; // null: no dictionary
    } cases[] = {
        {"a : 1 b : { c : 2 3 }", 0, "{a:1 b:{c:[2 3]}}"},
        {R"({"x": "y"})", 1, "{x:y}"},
        {R"({"x": )", 1, nullptr},
        {"[1, 2]", 1, nullptr},
    };
    for (const Case &c : cases) {
        t_dictionary *d = nullptr;
        char errors[JSONREADER_ERRORSTRING_SIZE];
        errors[0] = 0;
        t_max_err err = dictobj_dictionaryfromstring(&d, c.text, c.json, errors);
        if (c.made) {
            EXPECT_EQ(err, 0) << c.text;
            EXPECT_EQ(compactText(d), c.made) << c.text;
        } else {
            EXPECT_NE(err, 0) << c.text;
            EXPECT_EQ(d, nullptr) << c.text;
        }
        if (d) object_free(d);
    }
    // A missing destination has a code of its own, -2, while the failing texts above are just
    // required to return something other than 0.
    EXPECT_EQ(dictobj_dictionaryfromstring(nullptr, "a : 1", 0, nullptr), -2);
}

TEST(Dictobj, TheExtendedFormTakesJsonDictSyntaxAndReportsFailure) {
    t_atom json = symAtom(R"({"a": [1, 2]})");
    // Dictionary syntax may also arrive as separate atoms, with the colon as an atom of its own.
    // The two words after it become one array under k.
    t_atom words[4] = {symAtom("k"), symAtom(":"), symAtom("v"), symAtom("w")};
    t_atom bad = symAtom("{ broken");
    t_atom number;
    atom_setlong(&number, 3);
    t_dictionary *d = nullptr;
    EXPECT_EQ(dictobj_dictionaryfromatoms_extended(&d, nullptr, 1, &json), 0);
    EXPECT_EQ(compactText(d), "{a:[1 2]}");
    EXPECT_EQ(dictobj_dictionaryfromatoms_extended(&d, nullptr, 4, words), 0);
    EXPECT_EQ(compactText(d), "{k:[\"v\" \"w\"]}");
    // d comes in non-null from the call before, so the null check that follows shows that a
    // failing call clears it.
    EXPECT_EQ(dictobj_dictionaryfromatoms_extended(&d, nullptr, 1, &bad), -1);
    EXPECT_EQ(d, nullptr);
    // A lone number is neither text to parse nor a key with a colon, and an empty list has nothing
    // to read; both return -1.
    EXPECT_EQ(dictobj_dictionaryfromatoms_extended(&d, nullptr, 1, &number), -1);
    EXPECT_EQ(dictobj_dictionaryfromatoms_extended(&d, nullptr, 0, nullptr), -1);
}

TEST(Dictobj, CompressedTextIsDecompressedFirst) {
    const char *json = R"({"z": 9})";
    t_handle h = sysmem_newhandle(0);
    // The length is passed without the terminating zero. The handle starts at size 0 and is grown
    // to fit the compressed text, which is then read as a C string, so the symbol must be made
    // before the handle is freed.
    ASSERT_EQ(compression_compressjson_headless(json, t_atom_long(std::strlen(json)), h), 0);
    t_atom packed = symAtom(*h);
    sysmem_freehandle(h);
    t_dictionary *d = nullptr;
    EXPECT_EQ(dictobj_dictionaryfromatoms_extended(&d, nullptr, 1, &packed), 0);
    EXPECT_EQ(compactText(d), "{z:9}");
    object_free(d);
    t_atom damaged = symAtom("12345 not compressed");
    EXPECT_EQ(dictobj_dictionaryfromatoms_extended(&d, nullptr, 1, &damaged), -1);
}

TEST(Dictobj, KeyPathsWalkAndCreateDictionaries) {
    OwnedDict root;
    t_dictionary *at = nullptr;
    // With create set, the missing dictionary a is made and at points to it. The last key is only
    // returned and not created, which is why a is still empty in the text that follows.
    EXPECT_EQ(keyPathOf(root, "a::b", 1, &at, nullptr), "b");
    EXPECT_EQ(compactText(root), "{a:{}}");
    t_object *a = nullptr;
    dictionary_getdictionary(root, S("a"), &a);
    // at must be the very object stored under a and not a copy, or values written through it would
    // be lost to root.
    EXPECT_EQ(at, reinterpret_cast<t_dictionary *>(a));
    ConsoleCapture console;
    // With create at 0 a missing step is an error that is posted to the console, so the capture
    // has to be in place before this call.
    EXPECT_EQ(keyPathOf(root, "x::y", 0, &at, nullptr), "<error>");
    EXPECT_TRUE(console.contains("no dictionary named x, cannot access values"));
    EXPECT_EQ(keyPathOf(root, "plain", 0, &at, nullptr), "plain");
    EXPECT_EQ(at, root.d);
}

TEST(Dictobj, AFinalIndexIsSplitOffInDecimal) {
    OwnedDict root(R"({"list": [{"inner": 1}, {"inner": 2}]})");
    struct Case {
        const char *path;
        bool withIndex;
        const char *key;
        // An index is split off when the caller supplies a place for it; otherwise the brackets
        // stay in the key. The digits are read in decimal, so "c[010]" gives 10 and not the octal
        // 8. Brackets holding no number leave the whole text as the key and the index at -1.
        t_int32 index;
    } cases[] = {
        {"c[2]", true, "c", 2},   {"c[2]", false, "c[2]", -1}, {"c[010]", true, "c", 10},
        {"c[x]", true, "c[x]", -1}, {"c[]", true, "c[]", -1},
    };
    for (const Case &c : cases) {
        t_dictionary *at = nullptr;
        t_int32 index = -1;
        EXPECT_EQ(keyPathOf(root, c.path, 0, &at, c.withIndex ? &index : nullptr), c.key) << c.path;
        EXPECT_EQ(index, c.index) << c.path;
    }
    t_dictionary *at = nullptr;
    // An index in the middle of a path picks a dictionary out of an array, counting from 0:
    // list[1] is the second one, whose inner is 2.
    EXPECT_EQ(keyPathOf(root, "list[1]::inner", 0, &at, nullptr), "inner");
    t_atom_long v = 0;
    dictionary_getlong(at, S("inner"), &v);
    EXPECT_EQ(v, 2);
}

TEST(Dictobj, ValidationComparesEveryAtomAndAcceptsAStar) {
    // The template is the first argument and this dictionary the second. Keys that the template
    // does not mention are ignored, so "{}" passes. [1, 3] fails on its second atom and [1] on the
    // count. A star stands for a value of any kind, even a dictionary, but the key must exist and
    // hold something: "missing" is absent and "e" is an empty array, so both fail.
    OwnedDict d(R"({"a": [1, 2], "b": "x", "c": {"d": 1}, "e": []})");
    struct Case {
        const char *tmpl;
        t_atom_long ok;
    } cases[] = {
        {"{}", 1},
        {R"({"a": [1, 2], "b": "x"})", 1},
        {R"({"a": [1, 3]})", 0},
        {R"({"a": [1]})", 0},
        {R"({"a": "*", "b": "*", "c": "*"})", 1},
        {R"({"missing": "*"})", 0},
        {R"({"e": "*"})", 0},
        {R"({"c": {"d": 1}})", 1},
        {R"({"c": {"d": 2}})", 0},
    };
    for (const Case &c : cases) {
        OwnedDict t(c.tmpl);
        EXPECT_EQ(dictobj_validate(t, d), c.ok) << c.tmpl;
    }
    EXPECT_EQ(dictobj_validate(nullptr, d), 0);
}
