// Creating boxes from dictionaries and box text through a patcher's
// "newobject" method, the box dictionary of a text, dictionaries from JSON
// text, "#N" substitution into a box dictionary and pasting an attribute.
#include <gtest/gtest.h>

#include <string>

#include "dictionary_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"

using namespace tessel::test;

namespace {

// A patcher stand-in whose "newobject" records the box dictionary it gets
// and answers with an object of its own.
struct FakePatcher {
    t_object ob;
};
// File-wide state shared with fakeNewobject: seenBox is what the last call received, and answer is
// what the next call hands back. A test sets answer before it creates a box.
std::string seenBox;
t_object *answer = nullptr;

t_max_err fakeNewobject(FakePatcher *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    // Cleared on each call, so a call with the wrong arguments leaves an empty text and not the
    // one from an earlier call.
    seenBox.clear();
    // The argument is one atom holding an outer dictionary, and the box description sits inside it
    // under "box". Its text is taken at once because the dictionary belongs to the caller.
    if (argc == 1 && atomisdictionary(argv)) {
        t_object *box = nullptr;
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(argv->a_w.w_obj), S("box"), &box);
        seenBox = compactText(reinterpret_cast<t_dictionary *>(box));
    }
    // The answer goes into rv, while the return value is just the error code.
    atom_setobj(rv, answer);
    return 0;
}

t_class *fakePatcherClass() {
    // The static local runs the lambda once, so the class is registered a single time however many
    // patchers the tests make.
    static t_class *c = [] {
        t_class *k = class_new("fromdict_test_patcher", reinterpret_cast<method>(+[]() -> void * { return nullptr; }),
                               nullptr, int32_t(sizeof(FakePatcher)), nullptr, 0);
        // ATOMTYPE_GIMMEBACK gives the method the argument list plus a result atom, matching the
        // five parameters of fakeNewobject.
        class_addmethod(k, reinterpret_cast<method>(fakeNewobject), "newobject", ATOMTYPE_GIMMEBACK, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

struct Patcher {
    t_object *p = static_cast<t_object *>(object_alloc(fakePatcherClass()));
    ~Patcher() { object_free(p); }
};

// An object with a plain long, an on/off and a colour attribute.
struct Painted {
    t_object ob;
    t_atom_long size;
    t_atom_long flag;
    double color[4];
    // Number of colour values in use; the array attribute is given the offset of this field along
    // with that of the values, with a limit of 4.
    t_atom_long colorCount;
};

t_class *paintedClass() {
    static t_class *c = [] {
        t_class *k = class_new("fromdict_test_painted", reinterpret_cast<method>(+[]() -> void * { return nullptr; }),
                               nullptr, int32_t(sizeof(Painted)), nullptr, 0);
        class_addattr(k, attr_offset_new("size", S("long"), 0, nullptr, nullptr, int32_t(offsetof(Painted, size))));
        class_addattr(k, attr_offset_new("flag", S("long"), 0, nullptr, nullptr, int32_t(offsetof(Painted, flag))));
        // The style is what separates flag from size: both are plain longs in storage, but the
        // paste test expects an on/off attribute to pass over 5 and take 1.
        class_attr_addattr_parse(k, "flag", "style", S("symbol"), 0, "onoff");
        class_addattr(k, attr_offset_array_new("color", S("float64"), 4, 0, nullptr, nullptr,
                                               int32_t(offsetof(Painted, colorCount)),
                                               int32_t(offsetof(Painted, color))));
        class_attr_addattr_parse(k, "color", "style", S("symbol"), 0, "rgba");
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

// Plain text lands under "text" in a newobj box. In the second case the text comes from @text, and
// the four numbers after @patching_rect become one array entry. Empty text still gives a
// dictionary, whereas a null pointer gives none.
TEST(ObjectFromDictionary, BoxTextBecomesAClassAndItsText) {
    struct Case {
        const char *text;
        const char *box;
    } cases[] = {
        {"metro 100", "{tesselclass:newobj text:\"metro 100\"}"},
        {"newobj @text \"+ 1\" @patching_rect 1 2 3 4", "{tesselclass:newobj text:\"+ 1\" patching_rect:[1 2 3 4]}"},
        {"", "{tesselclass:newobj text:}"},
    };
    for (const Case &c : cases) {
        OwnedDict d(dictionary_fromboxtext(c.text));
        EXPECT_EQ(compactText(d), c.box) << c.text;
    }
    EXPECT_EQ(dictionary_fromboxtext(nullptr), nullptr);
}

TEST(ObjectFromDictionary, TheTextKeepsItsQuotesAndEscapes) {
    // The strings are written with C++ escapes, so the second really contains a backslash before
    // the comma. Comparing with the input itself shows that quotes and backslashes survive
    // unaltered.
    for (const char *box : {"print \"a b\"", "expr pow($f1 \\, 2)", "print a\\ b \\\"c\\\""}) {
        OwnedDict d(dictionary_fromboxtext(box));
        t_symbol *text = nullptr;
        ASSERT_EQ(dictionary_getsym(d, S("text"), &text), 0) << box;
        EXPECT_STREQ(text->s_name, box);
    }
}

TEST(ObjectFromDictionary, ABoxIsMadeThroughThePatchersNewobject) {
    Patcher p;
    answer = p.p;
    EXPECT_EQ(newobject_fromboxtext(p.p, "metro 100"), p.p);
    EXPECT_EQ(seenBox, "{tesselclass:newobj text:\"metro 100\"}");
    EXPECT_EQ(newobject_sprintf(p.p, "@tesselclass toggle @size %d", 24), p.p);
    // The format is expanded first, turning %d into 24. Naming a class replaces the newobj
    // default, and no text entry appears because the string consists of attributes alone.
    EXPECT_EQ(seenBox, "{tesselclass:toggle size:24}");
    answer = nullptr;
    // When newobject answers with a null object, the caller gets null back.
    EXPECT_EQ(newobject_fromboxtext(p.p, "nothing"), nullptr);
}

TEST(ObjectFromDictionary, AMissingPatcherWarnsAndMakesNothing) {
    ConsoleCapture console;
    EXPECT_EQ(newobject_fromboxtext(nullptr, "metro 100"), nullptr);
    EXPECT_TRUE(console.contains("method newobject called on invalid object"));
    OwnedDict wrapper;
    // A dictionary is passed where a patcher belongs, to cover a receiver that exists but makes no
    // box.
    t_object *fake = reinterpret_cast<t_object *>(wrapper.d);
    EXPECT_EQ(newobject_fromdictionary(fake, wrapper), nullptr);
}

// Valid JSON is not enough: an array and a bare number parse but have no keys, so they give null
// just like truncated or empty text.
TEST(ObjectFromDictionary, OnlyAJsonObjectMakesADictionary) {
    struct Case {
        const char *json;
        bool made;
    } cases[] = {{R"({"a": [1, 2]})", true}, {"[1, 2]", false}, {"{\"a\": ", false}, {"", false}, {"7", false}};
    for (const Case &c : cases) {
        OwnedDict d(dictionary_newfromjson(c.json));
        EXPECT_EQ(d.d != nullptr, c.made) << c.json;
    }
    EXPECT_EQ(dictionary_newfromjson(nullptr), nullptr);
}

TEST(ObjectFromDictionary, SubstitutionWritesIntoTheEntryAndKeepsTheOriginal) {
    OwnedDict d;
    t_atom parsed[3];
    atom_setsym(parsed, S("#1"));
    atom_setlong(parsed + 1, 5);
    atom_setsym(parsed + 2, S("#2-suffix"));
    dictionary_appendatoms(d, S("text"), 3, parsed);
    // Markers index this array directly: #1 picks args[1], which is 440, and #2 picks args[2],
    // "left". args[0] is not used by either marker here.
    t_atom args[3];
    atom_setsym(args, S("patcher"));
    atom_setlong(args + 1, 440);
    atom_setsym(args + 2, S("left"));
    t_atom_long n = -1;
    t_atom *kept = nullptr;
    // A result of 1 reports that something was replaced. The atoms handed out are the ones from
    // before the change and belong to the caller, while the entry in the dictionary now holds the
    // new ones.
    EXPECT_EQ(dictionary_getatoms_substargs(d, S("text"), 3, args, &n, &kept), 1);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(textOf(n, kept), "#1 5 #2-suffix");
    sysmem_freeptr(kept);
    t_atom_long m = 0;
    t_atom *now = nullptr;
    dictionary_getatoms(d, S("text"), &m, &now);
    // A marker that is the whole symbol is replaced by the argument, and one inside a longer
    // symbol is spliced in, so "#2-suffix" becomes "left-suffix". The integer 5 passes through.
    EXPECT_EQ(textOf(m, now), "440 5 left-suffix");
}

TEST(ObjectFromDictionary, AnEntryWithoutMarkersIsLeftAsItWas) {
    OwnedDict d(R"({"text": "metro 100", "n": 4})");
    t_atom args[1];
    atom_setlong(args, 1);
    for (const char *key : {"text", "n", "missing"}) {
        // Both outputs start with junk values to show that they are reset to 0 and null even when
        // the key is missing. Nothing is handed out, so there is nothing to free.
        t_atom_long n = 7;
        t_atom *kept = reinterpret_cast<t_atom *>(1);
        EXPECT_EQ(dictionary_getatoms_substargs(d, S(key), 1, args, &n, &kept), 0) << key;
        EXPECT_EQ(n, 0);
        EXPECT_EQ(kept, nullptr);
    }
    EXPECT_EQ(compactText(d), "{text:\"metro 100\" n:4}");
}

TEST(ObjectFromDictionary, PasteTakesTheNamedEntryElseTheFirstThatFits) {
    auto *o = static_cast<t_object *>(object_alloc(paintedClass()));
    // An entry with the attribute's own name wins even when another precedes it: size takes 12,
    // not 3. Otherwise the first suitable entry is used: "x" is passed over for 30, 5 for the
    // on/off value 1, and 2.5 for the four-part colour. In the last case c starts with the integer
    // 1 and d contains 2.0, neither is taken, and the call returns -1.
    struct Case {
        const char *json;
        const char *attr;
        const char *value;
        t_max_err result;
    } cases[] = {
        {R"({"other": 3, "size": 12})", "size", "12", 0},
        {R"({"label": "x", "width": 30})", "size", "30", 0},
        {R"({"big": 5, "on": 1})", "flag", "1", 0},
        {R"({"big": 2.5, "c": [0.5, 0.25, 0.0, 1.0]})", "color", "0.5 0.25 0. 1.", 0},
        {R"({"c": [1, 0.25, 0.0, 1.0], "d": [0.5, 2.0, 0.0, 1.0]})", "color", "<unchanged>", -1},
    };
    for (const Case &c : cases) {
        // One object serves all cases, so its attributes are reset first; otherwise a value pasted
        // by an earlier case could make a later one pass.
        object_attr_setlong(o, S("size"), 0);
        object_attr_setlong(o, S("flag"), 0);
        t_atom black[4];
        for (t_atom &a : black) atom_setfloat(&a, 0.0);
        object_attr_setvalueof(o, S("color"), 4, black);
        std::string before;
        {
            t_atom_long n = 0;
            t_atom *av = nullptr;
            object_attr_getvalueof(o, S(c.attr), &n, &av);
            // Read after the reset, so the failing case is compared with what the attribute really
            // held just before the paste.
            before = textOf(n, av);
            sysmem_freeptr(av);
        }
        OwnedDict d(c.json);
        EXPECT_EQ(dictionary_pasteattr(d, o, S(c.attr)), c.result) << c.json;
        t_atom_long n = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(o, S(c.attr), &n, &av);
        std::string expected = std::string(c.value) == "<unchanged>" ? before : c.value;
        EXPECT_EQ(textOf(n, av), expected) << c.json;
        sysmem_freeptr(av);
    }
    object_free(o);
}
