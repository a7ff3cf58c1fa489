// Nested dictionaries read from JSON: every call answers as it does for the
// same dictionaries made as objects, a nested dictionary asked for twice is
// one object, and freeing, retaining, chucking and replacing follow the
// rules of owned values.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <thread>
#include <vector>

#include "dictionary_support.h"
#include "object/dictionary_record.h"
#include "object/dictionary_region.h"
#include "object/liveness.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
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

using namespace tessel::test;
using tessel::object::isDictionary;

namespace {

// Parses one text and hands back its dictionary, which the caller then owns and frees with
// object_free. A parse error is recorded without stopping the test, and any result that is not a
// dictionary comes back as null, so callers assert on the pointer before using it.
t_dictionary *readJson(const std::string &text) {
    t_jsonreader *r = jsonreader_new();
    // Zeroed so that the type check below reads a defined value even when the parse writes
    // nothing.
    t_atom a{};
    EXPECT_EQ(jsonreader_parse(r, text.c_str(), t_atom_long(text.size()), &a), KERNEL_ERR_NONE);
    object_free(r); // what was read outlives its reader
    return a.a_type == ATOMTYPE_OBJ && isDictionary(a.a_w.w_obj) ? reinterpret_cast<t_dictionary *>(a.a_w.w_obj)
                                                                  : nullptr;
}

// Gives { "k0" : 0, "k1" : 1, ... "k39" : 39 }. Every value equals the number in its key, so a
// lookup that lands on the wrong entry shows up in a sum of the values.
std::string wideKeys() {
    std::string text = "{ ";
    for (int i = 0; i < 40; ++i) text += std::string(i ? ", " : "") + "\"k" + std::to_string(i) + "\" : " + std::to_string(i);
    return text + " }";
}

// Nested dictionaries at every place the reader can put them: inside
// dictionaries, in arrays of dictionaries, in mixed arrays, in arrays of
// arrays, beside a value that has to be an object, wide and repeated.
const std::string kDocument =
    R"({ "top" : 1, "n" : { "s" : "text", "a" : [ 1, "x", 2.5 ], "i" : 3, )"
    R"("inner" : { "k" : 1, "deep" : { "z" : "q" } }, "e" : [ ], "empty" : { } }, )"
    R"("list" : [ { "a" : 1 }, { "b" : "y", "c" : { "d" : [ 1, 2 ] } } ], )"
    R"("mixed" : [ 1, { "m" : 2 }, "w" ], "grid" : [ [ { "g" : 1 } ], [ 2 ] ], )"
    R"("withobject" : { "aa" : [ [ 1 ], [ 2 ] ], "d" : { "k" : 5 } }, )"
    R"("wide" : )" + wideKeys() + R"(, "rep" : { "a" : 1, "b" : 2, "a" : { "x" : 1 } } })";

// Asks a parent for a nested dictionary, null when the getter fails. The result still belongs to
// the parent: callers here free it only after retaining it or chucking its entry.
t_dictionary *child(t_dictionary *d, const char *key) {
    t_object *o = nullptr;
    return dictionary_getdictionary(d, S(key), &o) == KERNEL_ERR_NONE ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// Records the entry notifications a dictionary's entry table sends.
struct Watcher {
    // The object header has to come first, because object_alloc's result is used both as an object
    // and as a Watcher.
    t_object ob;
    // Borrowed from the test case, so the string has to live for as long as the watcher can be
    // notified.
    std::string *heard;
};

// Appends the message and the key, as in "message key, ". The data argument is read as a symbol,
// so this method suits only senders that pass the entry's key there.
void *watcherNotify(Watcher *x, t_symbol *, t_symbol *msg, void *, void *data) {
    *x->heard += std::string(msg->s_name) + " " + static_cast<t_symbol *>(data)->s_name + ", ";
    return nullptr;
}

// The class is built once, on the first call, by the static initialiser; later calls only
// allocate. The caller frees the watcher.
Watcher *newWatcher(std::string *heard) {
    static t_class *c = [] {
        t_class *k = class_new("nested_test_watcher", nullptr, nullptr, int32_t(sizeof(Watcher)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(watcherNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *w = static_cast<Watcher *>(object_alloc(c));
    w->heard = heard;
    return w;
}

// Folds every error code into one word, so the cases pin whether a call succeeds and not which
// code it returns.
std::string err(t_max_err e) { return e == KERNEL_ERR_NONE ? "ok" : "err"; }

// Writes the result, the atom count, the atoms and any error text. A path to the array [ 1, 2 ]
// gives "ok 2 1 2": success, two atoms, then 1 and 2. A failure gives "err 0" and its message in
// parentheses.
std::string getExText(t_dictionary *d, const char *path) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Starts empty so that text appears in the output only if the call wrote some.
    char errtext[DICTIONARY_ERRORTEXT_SIZE] = "";
    t_max_err e = dictionary_get_ex(d, S(path), &ac, &av, errtext);
    std::string out = err(e) + " " + std::to_string(ac);
    for (t_atom_long i = 0; i < ac; ++i) out += " " + compactAtom(av[i]);
    if (errtext[0]) out += std::string(" (") + errtext + ")";
    return out;
}

// What one case observes, as text; run on both forms of the same document.
struct Case {
    const char *name;
    // A plain function pointer, so the lambdas below can capture nothing: all a case knows comes
    // from the dictionary passed in.
    std::string (*observe)(t_dictionary *);
    const char *expected; // null when the text is only compared between the forms
};

// Every case gets a freshly made pair of dictionaries, so it may change or empty what it is given
// without touching the next one.
const Case kCases[] = {
    {"a nested dictionary asked for in every way is one object",
     [](t_dictionary *d) {
         t_dictionary *a = child(d, "n");
         t_object *o = nullptr;
         dictionary_getobject(d, S("n"), &o);
         t_atom atom;
         dictionary_getatom(d, S("n"), &atom);
         t_atom_long ac = 0;
         t_atom *av = nullptr;
         dictionary_getatoms(d, S("n"), &ac, &av);
         t_object *walked = nullptr;
         // The unary plus turns the lambda into an ordinary function pointer, which can then be
         // cast to method. The walk's result leaves through the extra argument, since the
         // callback's return value is null each time.
         dictionary_funall(d, reinterpret_cast<method>(+[](t_dictionary_entry *e, t_object **out) {
                               if (dictionary_entry_getkey(e) == gensym("n")) {
                                   t_atom v;
                                   dictionary_entry_getvalue(e, &v);
                                   *out = v.a_w.w_obj;
                               }
                               return static_cast<void *>(nullptr);
                           }),
                           &walked);
         // The order matters: a is tested before it is used, and ac == 1 is established before
         // av[0] is read.
         bool same = a && isDictionary(a) && child(d, "n") == a && o == reinterpret_cast<t_object *>(a) &&
                     atom.a_type == ATOMTYPE_OBJ && atom.a_w.w_obj == o && ac == 1 && av[0].a_w.w_obj == o &&
                     walked == o;
         return std::string(same ? "same" : "different");
     },
     "same"},
    {"typed getters on a dictionary value",
     [](t_dictionary *d) {
         // The starting values are ones the getters should overwrite. In the expected text "ok0
         // ok0 err'' ok''", the zeros show that 9 was replaced, and the empty quotes show that the
         // symbol and the string were set, as an untouched null would print "?".
         t_atom_long l = 9;
         double f = 9;
         t_symbol *s = nullptr;
         const char *text = nullptr;
         std::string out = err(dictionary_getlong(d, S("n"), &l));
         // Each value is printed in the statement after its getter. Within one expression the
         // operands of + may be evaluated in either order, so l or f could be read before it was
         // written.
         out += std::to_string(l) + " " + err(dictionary_getfloat(d, S("n"), &f));
         out += std::to_string(int(f)) + " " + err(dictionary_getsym(d, S("n"), &s));
         out += "'" + std::string(s ? s->s_name : "?") + "' " + err(dictionary_getstring(d, S("n"), &text));
         out += "'" + std::string(text ? text : "?") + "'";
         out += " " + std::to_string(dictionary_entryisdictionary(d, S("n"))) +
                std::to_string(dictionary_entryisatomarray(d, S("n"))) +
                std::to_string(dictionary_entryisstring(d, S("n"))) +
                std::to_string(dictionary_entryisdictionary(d, S("list")));
         // A dictionary value is no atom array, so this fails. By now s has been printed and
         // merely lends the call somewhere to write.
         out += " " + err(dictionary_getatomarray(d, S("n"), reinterpret_cast<t_object **>(&s)));
         return out;
     },
     "ok0 ok0 err'' ok'' 1000 err"},
    {"contents, all the way down",
     [](t_dictionary *d) { return compactText(d); },
     nullptr},
    {"key paths through dictionaries and arrays of them",
     [](t_dictionary *d) {
         // The last three paths fail for different reasons: a name that is absent, index 5 in a
         // list of two, and an element that exists but is the number 1. The message text is part
         // of what both forms must agree on.
         return getExText(d, "n::inner::deep::z") + " | " + getExText(d, "list[1]::c::d") + " | " +
                getExText(d, "list[0]::a") + " | " + getExText(d, "mixed[1]::m") + " | " +
                getExText(d, "grid[0]") + " | " + getExText(d, "withobject::d::k") + " | " +
                getExText(d, "n::missing::x") + " | " + getExText(d, "list[5]::a") + " | " +
                getExText(d, "mixed[0]::m");
     },
     "ok 1 q | ok 2 1 2 | ok 1 1 | ok 1 2 | ok 1 [{g:1}] | ok 1 5 | err 0 (no dictionary named missing, cannot get "
     "value) | err 0 (index 5 out of range for dictionary named list) | err 0 (index 0 for dictionary named mixed "
     "is not itself a dictionary)"},
    {"an array of dictionaries hands out the same objects every time",
     [](t_dictionary *d) {
         t_atom_long ac = 0, bc = 0;
         t_atom *av = nullptr, *bv = nullptr;
         dictionary_getatoms(d, S("list"), &ac, &av);
         std::vector<t_object *> first;
         // The pointers are copied out so that the later comparisons do not depend on av, which is
         // reused below.
         for (t_atom_long i = 0; i < ac; ++i) first.push_back(av[i].a_type == ATOMTYPE_OBJ ? av[i].a_w.w_obj : nullptr);
         dictionary_getatoms_ext(d, S("list"), 0, &bc, &bv);
         t_atom_long cc = 0;
         t_atom *cv = nullptr;
         // This call allocates a block of atoms that the caller frees. The objects the atoms point
         // to are still the array's own, so freeing the block leaves them alone.
         dictionary_copyatoms(d, S("list"), &cc, &cv);
         t_object *array = nullptr;
         dictionary_getatomarray(d, S("list"), &array);
         t_atom item;
         atomarray_getindex(reinterpret_cast<t_atomarray *>(array), 1, &item);
         // Prints "21": two items, then 1 because the entry counts as an atom array.
         std::string out = std::to_string(ac) + std::to_string(dictionary_entryisatomarray(d, S("list")));
         out += isDictionary(first[0]) && isDictionary(first[1]) ? " dictionaries" : " not dictionaries";
         out += bc == 2 && bv[0].a_w.w_obj == first[0] && bv[1].a_w.w_obj == first[1] ? " same" : " different";
         out += cc == 2 && cv[1].a_w.w_obj == first[1] ? " same" : " different";
         out += item.a_w.w_obj == first[1] ? " same" : " different";
         if (cv) sysmem_freeptr(cv);
         // Asked once more after the array was fetched as an object and the copied block freed:
         // neither may have caused the items to be made anew.
         dictionary_getatoms(d, S("list"), &ac, &av);
         out += av[1].a_w.w_obj == first[1] ? " same" : " different";
         // In a mixed array, strings stay strings when asked so.
         dictionary_getatoms_ext(d, S("mixed"), 0, &ac, &av);
         // Prints "3111": three atoms, of which the first is a long, the second a dictionary and
         // the third a string object.
         out += " " + std::to_string(ac) + std::to_string(av[0].a_type == ATOMTYPE_LONG) +
                std::to_string(isDictionary(av[1].a_w.w_obj)) +
                std::to_string(av[2].a_type == ATOMTYPE_OBJ && tessel::object::isStringObject(av[2].a_w.w_obj));
         return out;
     },
     "21 dictionaries same same same same 3111"},
    {"counts, keys and lookups inside",
     [](t_dictionary *d) {
         // With six keys in "n", forty in "wide" and none in "empty", the text begins "6 40 0 10";
         // the last two digits say that "inner" is present and "nope" is not.
         t_dictionary *n = child(d, "n");
         t_dictionary *wide = child(d, "wide");
         t_dictionary *rep = child(d, "rep");
         t_dictionary *empty = child(n, "empty");
         std::string out = std::to_string(dictionary_getentrycount(n)) + " " +
                           std::to_string(dictionary_getentrycount(wide)) + " " +
                           std::to_string(dictionary_getentrycount(empty)) + " " +
                           std::to_string(dictionary_hasentry(n, S("inner"))) +
                           std::to_string(dictionary_hasentry(n, S("nope")));
         t_atom_long sum = 0;
         for (int i = 0; i < 40; ++i) {
             // Reset for each key, so a failed lookup adds nothing and the total falls short of 0
             // + 1 + ... + 39 = 780.
             t_atom_long v = 0;
             dictionary_getlong(wide, S(("k" + std::to_string(i)).c_str()), &v);
             sum += v;
         }
         out += " " + std::to_string(sum);
         t_atom_long kc = 0;
         t_symbol **keys = nullptr;
         dictionary_getkeys(n, &kc, &keys);
         for (t_atom_long i = 0; i < kc; ++i) out += std::string(" ") + keys[i]->s_name;
         // The key array is the caller's to give back, with the same count it came with; the names
         // have been copied into out by then.
         dictionary_freekeys(n, kc, keys);
         // "rep" gives the key "a" twice, first as 1 and then as a dictionary. The text and the
         // final digit record which value the lookup finds, and both forms have to settle it
         // alike.
         out += " " + compactText(rep) + std::to_string(dictionary_entryisdictionary(rep, S("a")));
         return out;
     },
     nullptr},
    {"stores, deletions and notifications inside",
     [](t_dictionary *d) {
         t_dictionary *n = child(d, "n");
         std::string out;
         Watcher *watcher = newWatcher(&out);
         // Registered on the entry table of "n" and not on "n" itself, since the table is what
         // reports changes to entries. The three calls that follow add a new key, replace a number
         // by a symbol and delete an array.
         object_attach_byptr_register(watcher, tessel::object::dictionaryEntryTable(n), S("nobox"));
         dictionary_appendlong(n, S("added"), 5);
         dictionary_appendsym(n, S("i"), S("now"));
         dictionary_deleteentry(n, S("a"));
         // Freed before out is returned, so that nothing can write to the string through the
         // watcher afterwards.
         object_free(watcher);
         t_dictionary *inner = child(n, "inner");
         // The new dictionary passes into the ownership of "inner", so it is not freed here.
         dictionary_appenddictionary(inner, S("more"), reinterpret_cast<t_object *>(dictionary_new()));
         return out + compactText(n);
     },
     nullptr},
    {"walks, dumps and clones",
     [](t_dictionary *d) {
         t_dictionary *copy = dictionary_clone(child(d, "n"));
         std::string out = jsonOf(copy);
         object_free(copy);
         ConsoleCapture console;
         dictionary_dump(d, 1, 0);
         size_t begins = 0;
         // Only the number of "--begin--" lines is kept, so the two forms must open equally many
         // dictionaries in the dump, while the rest of the printed text is not compared.
         for (const std::string &t : console.texts()) begins += t == "--begin--";
         return out + std::to_string(begins);
     },
     nullptr},
    {"written back",
     [](t_dictionary *d) {
         // Written before anything nested is asked for. The calls below then have dictionaries
         // handed out from "n" and "list", and the second writing is compared with this one.
         std::string before = jsonOf(d);
         child(child(d, "n"), "inner");
         t_atom_long ac = 0;
         t_atom *av = nullptr;
         dictionary_getatoms(d, S("list"), &ac, &av);
         return before + (jsonOf(d) == before ? "unchanged by asking" : "changed by asking");
     },
     nullptr},
};

} // namespace

// Runs each case on a dictionary as read and on a clone of a second read, then compares the two
// texts. Where a case has a fixed text as well, that catches a mistake both forms share.
TEST(NestedDictionaryReadFromJson, AnswersAsTheSameDictionariesMadeAsObjects) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        t_dictionary *read = readJson(kDocument);
        t_dictionary *source = readJson(kDocument);
        ASSERT_NE(read, nullptr);
        ASSERT_NE(source, nullptr);
        // A clone is made of objects through and through.
        t_dictionary *objects = dictionary_clone(source);
        // Freed before the case runs, so the clone has to stand without the read it was copied
        // from.
        object_free(source);
        std::string fromJson = c.observe(read);
        std::string fromObjects = c.observe(objects);
        EXPECT_EQ(fromJson, fromObjects);
        if (c.expected) {
            EXPECT_EQ(fromJson, c.expected);
        }
        object_free(read);
        object_free(objects);
    }
}

// Compares against the writer's own first output and not against kDocument, whose text repeats a
// key in "rep". Reading that output and writing it again, or cloning and writing, must give the
// same text.
TEST(NestedDictionaryReadFromJson, WritingRoundTripsAtEveryNesting) {
    t_dictionary *d = readJson(kDocument);
    ASSERT_NE(d, nullptr);
    std::string text = jsonOf(d);
    t_dictionary *again = readJson(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(jsonOf(again), text);
    EXPECT_EQ(compactText(again), compactText(d));
    t_dictionary *copy = dictionary_clone(d);
    EXPECT_EQ(jsonOf(copy), text);
    object_free(copy);
    object_free(again);
    object_free(d);
}

// What becomes of nested dictionaries when their parent goes, by what a
// caller did with them first.
TEST(NestedDictionaryReadFromJson, FreeingTheParentFollowsTheRulesOfOwnedValues) {
    // A dictionary to check once its parent is freed. Null contents mean it must be gone with the
    // parent; otherwise the case has arranged for it to survive and the test frees it.
    struct Kept {
        t_dictionary *d;
        const char *contents; // what it holds, when it must outlive the parent
    };
    struct Case {
        const char *name;
        std::vector<Kept> (*act)(t_dictionary *root);
    } cases[] = {
        {"never asked for", [](t_dictionary *) { return std::vector<Kept>{}; }},
        {"asked for",
         [](t_dictionary *root) {
             t_dictionary *n = child(root, "n");
             return std::vector<Kept>{{n, nullptr}, {child(n, "inner"), nullptr}, {child(root, "rep"), nullptr}};
         }},
        {"asked for and retained",
         [](t_dictionary *root) {
             t_dictionary *n = child(root, "n");
             // Adds a reference of the test's own: freeing the root lets go of the parent's, and
             // the object_free in the checking loop lets go of this one.
             object_retain(reinterpret_cast<t_object *>(n));
             return std::vector<Kept>{{n, "{s:text a:[1 \"x\" 2.5] i:3 inner:{k:1 deep:{z:q}} e:[] empty:{}}"}};
         }},
        {"an array's dictionary retained",
         [](t_dictionary *root) {
             t_atom_long ac = 0;
             t_atom *av = nullptr;
             dictionary_getatoms(root, S("list"), &ac, &av);
             auto *item = reinterpret_cast<t_dictionary *>(av[1].a_w.w_obj);
             object_retain(reinterpret_cast<t_object *>(item));
             // Only the second item is retained, so the two must part ways: the first goes with
             // the array while its neighbour lives on.
             return std::vector<Kept>{{reinterpret_cast<t_dictionary *>(av[0].a_w.w_obj), nullptr},
                                      {item, "{b:y c:{d:[1 2]}}"}};
         }},
        {"chucked",
         [](t_dictionary *root) {
             t_dictionary *n = child(root, "withobject");
             // Chucking takes the entry out without freeing its value, so the dictionary now
             // belongs to the test, although nothing retained it.
             dictionary_chuckentry(root, S("withobject"));
             return std::vector<Kept>{{n, "{aa:[[1] [2]] d:{k:5}}"}};
         }},
        {"deleted, replaced and cleared",
         [](t_dictionary *root) {
             t_dictionary *n = child(root, "n");
             t_dictionary *rep = child(root, "rep");
             dictionary_deleteentry(root, S("n"));
             EXPECT_FALSE(isDictionary(n)) << "a deleted value goes at once";
             dictionary_appendlong(root, S("rep"), 1);
             EXPECT_FALSE(isDictionary(rep)) << "a replaced value goes at once";
             dictionary_appendlong(root, S("list"), 1); // never asked for
             // Drops the remaining entries, asked for or not, and leaves the root itself for the
             // caller to free.
             dictionary_clear(root);
             return std::vector<Kept>{};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are compared with these starting values, so dictionaries or regions alive
        // elsewhere in the process do not matter.
        int32_t before = tessel::object::dictionaryInstanceCount();
        int32_t regions = tessel::object::regionLiveCount();
        t_dictionary *root = readJson(kDocument);
        ASSERT_NE(root, nullptr);
        std::vector<Kept> kept = c.act(root);
        object_free(root);
        bool outlives = false;
        for (const Kept &k : kept) outlives |= k.contents != nullptr;
        // The read's storage stays exactly as long as something from it does.
        EXPECT_EQ(tessel::object::regionLiveCount(), regions + (outlives ? 1 : 0));
        for (const Kept &k : kept) {
            // For a dictionary that must be gone, the pointer serves just for this question; the
            // next line skips everything that would read through it.
            EXPECT_EQ(isDictionary(k.d), k.contents != nullptr);
            if (!k.contents) continue;
            // Still whole after its parent went: read it through, ask for
            // what lies inside it, write it.
            EXPECT_EQ(compactText(k.d), k.contents);
            t_dictionary *copy = dictionary_clone(k.d);
            EXPECT_EQ(jsonOf(copy), jsonOf(k.d));
            object_free(copy);
            object_free(k.d);
            EXPECT_FALSE(isDictionary(k.d));
        }
        // With the survivors freed too, both counts must be back where they started, which also
        // covers whatever was made inside the survivors while they were written and cloned.
        EXPECT_EQ(tessel::object::dictionaryInstanceCount(), before);
        EXPECT_EQ(tessel::object::regionLiveCount(), regions);
    }
}

// One reader takes a good text and then two broken ones, so a failed parse must also leave it fit
// for the next.
TEST(NestedDictionaryReadFromJson, TopLevelArraysAndBrokenTextsMakeObjectsOrNothing) {
    t_jsonreader *r = jsonreader_new();
    t_atom a{};
    const std::string array = R"([ { "a" : { "b" : 1 } }, [ { "c" : 2 } ] ])";
    ASSERT_EQ(jsonreader_parse(r, array.c_str(), t_atom_long(array.size()), &a), KERNEL_ERR_NONE);
    ASSERT_EQ(a.a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(compactAtom(a), "[{a:{b:1}} [{c:2}]]");
    object_free(a.a_w.w_obj);
    // Taken after the array is freed, so the comparisons below measure what the broken texts leave
    // behind.
    int32_t before = tessel::object::dictionaryInstanceCount();
    int32_t regions = tessel::object::regionLiveCount();
    // Both texts break off after complete nested dictionaries have been read: the first inside a
    // list, following a comma, the second where the value of "y" should stand. What was already
    // read has to be given up.
    for (const char *broken : {R"({ "a" : { "b" : { "c" : 1 } }, "l" : [ { "d" : 1 }, )",
                               R"({ "a" : [ { "b" : 1 }, [ { "c" : 2 } ] ], "x" : { "y" : })"}) {
        SCOPED_TRACE(broken);
        // Cleared because it still holds the pointer to the array freed above.
        a = t_atom{};
        EXPECT_NE(jsonreader_parse(r, broken, t_atom_long(std::strlen(broken)), &a), KERNEL_ERR_NONE);
        EXPECT_EQ(tessel::object::dictionaryInstanceCount(), before);
        EXPECT_EQ(tessel::object::regionLiveCount(), regions);
    }
    object_free(r);
}

// A read's dictionaries take no lock for reading, but turning a record into
// its dictionary is done once even when several threads ask at once.
TEST(NestedDictionaryReadFromJson, ThreadsAskingAtOnceGetTheSameObjects) {
    // The race is over the first request, which a given document can offer just once, so each
    // round reads a new one.
    for (int round = 0; round < 20; ++round) {
        t_dictionary *d = readJson(kDocument);
        ASSERT_NE(d, nullptr);
        constexpr int kThreads = 4;
        // Each thread writes to its own slot, so the arrays need no lock. Slots start as null and
        // stay so if the request fails.
        t_dictionary *seen[kThreads] = {};
        t_object *items[kThreads] = {};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                seen[i] = child(d, "n");
                t_atom_long ac = 0;
                t_atom *av = nullptr;
                if (dictionary_getatoms(d, S("list"), &ac, &av) == KERNEL_ERR_NONE && ac == 2) items[i] = av[1].a_w.w_obj;
            });
        // All threads must have finished before the slots are read and before the dictionary they
        // share is freed.
        for (std::thread &t : threads) t.join();
        for (int i = 1; i < kThreads; ++i) {
            EXPECT_EQ(seen[i], seen[0]);
            EXPECT_EQ(items[i], items[0]);
        }
        // Comparing slots with one another would pass if all were null, so the first of each array
        // is checked to be a real dictionary.
        EXPECT_TRUE(isDictionary(seen[0]));
        EXPECT_TRUE(isDictionary(items[0]));
        object_free(d);
    }
}

// A dictionary asked for makes every dictionary nested in it, one level at
// a time: with more of them waiting at once than the first few the maker
// keeps beside itself (40 side by side, each holding two more levels), none
// is lost or made twice, and each holds what was read.
TEST(NestedDictionaryReadFromJson, ManyNestedAtOnceAreEachMadeWithWhatWasRead) {
    // The JSON and its expected compact form grow side by side. For i = 1 the loop adds "d1"
    // holding x, "in" and "deep" to the first, and " d1:{x:1 in:{y:v1 deep:{z:1}}}" to the second.
    // The number recurs at every level, so contents swapped between siblings would show.
    std::string text = R"({ "outer" : { )", expected = "{";
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        text += std::string(i ? ", " : "") + "\"d" + n + "\" : { \"x\" : " + n + ", \"in\" : { \"y\" : \"v" + n +
                "\", \"deep\" : { \"z\" : " + n + " } } }";
        expected += std::string(i ? " " : "") + "d" + n + ":{x:" + n + " in:{y:v" + n + " deep:{z:" + n + "}}}";
    }
    text += " } }";
    expected += "}";
    t_dictionary *d = readJson(text);
    ASSERT_NE(d, nullptr);
    t_dictionary *outer = child(d, "outer");
    ASSERT_TRUE(isDictionary(outer));
    EXPECT_EQ(compactText(outer), expected);
    // Each level was made as its parent was: asked again, the same objects.
    t_dictionary *in = child(child(outer, "d39"), "in");
    // Taken from the last of the forty, so it is one of those that came after the first few.
    ASSERT_TRUE(isDictionary(in));
    EXPECT_EQ(child(child(outer, "d39"), "in"), in);
    EXPECT_TRUE(isDictionary(child(in, "deep")));
    object_free(d);
}
