// The dict and dictwrap objects: boxes of one name share a dictionary, the
// messages that read and change it answer through their outlets, key paths
// and array members, listings, files, embedding, the editor's protocol, and
// dictwrap's typed calls.
#include <gtest/gtest.h>

#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "dictionary_support.h"
#include "kernel/connection.h"
#include "object/dict_object.h"
#include "object/dictionary_record.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/registry.h"

using namespace tessel::test;

namespace {

// Turns message text into atoms as if it had been typed. atom_setparse allocates the array, so it
// is copied into the vector and released here; empty text gives an empty vector.
std::vector<t_atom> parse(const char *text) {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    atom_setparse(&n, &av, text);
    std::vector<t_atom> atoms(av, av + n);
    if (av) sysmem_freeptr(av);
    return atoms;
}

// A dict box with listeners on its four outlets.
struct Box {
    // Null when the object could not be created. The constructor and destructor allow for that,
    // but send and contents need a real object.
    t_dict_object *x;
    // One listener per outlet. Their lines accumulate over the life of the box.
    HeardMessages out[4];
    // The text stands for what is typed into the box after its class name, such as a dictionary
    // name or "@embed 1".
    explicit Box(const char *args = "") {
        std::vector<t_atom> a = parse(args);
        x = static_cast<t_dict_object *>(object_new_typed(S("box"), S("dict"), int64_t(a.size()), a.data()));
        if (x)
            for (int i = 0; i < 4; ++i) outlet_add(x->outlets[i], out[i].object());
    }
    // The body runs before the out members are destroyed, so the listeners still exist while the
    // box and its connections are taken down.
    ~Box() {
        if (x) object_free(x);
        // Cut connections are freed once no sender can still be walking them.
        tessel::kernel::reclaimRetired();
    }
    // A copy would free the same object a second time.
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;
    // The first word must be a symbol, as it is used as the message name; the remaining atoms are
    // its arguments. No answer slot is passed, so replies are seen at the outlets.
    void send(const char *message) {
        std::vector<t_atom> a = parse(message);
        ASSERT_FALSE(a.empty());
        object_method_typed(x, a[0].a_w.w_sym, int64_t(a.size() - 1), a.data() + 1, nullptr);
    }
    std::string contents() { return compactText(x->dictionary); }
    // Gives the newest line heard, which can stem from an earlier message if the latest one sent
    // nothing. The placeholder makes a silent outlet show up as a readable mismatch.
    std::string last(int outlet) { return out[outlet].lines.empty() ? "<nothing>" : out[outlet].lines.back(); }
};

} // namespace

TEST(DictObject, BoxesOfOneNameShareTheirDictionary) {
    Box a("dict_test_shared"), b("dict_test_shared");
    ASSERT_NE(a.x, nullptr);
    EXPECT_EQ(a.x->dictionary, b.x->dictionary);
    // Written through one box and read through the other, which works only if both use the same
    // dictionary.
    a.send("set a 1");
    b.send("get a");
    EXPECT_EQ(b.last(1), "a 1");
    b.send("bang");
    EXPECT_EQ(b.last(0), "dictionary dict_test_shared");
}

TEST(DictObject, TheLastBoxOfANameTakesItsDictionaryAlong) {
    {
        Box a("dict_test_alone");
        // The clone belongs to the caller and is no box, so freeing it leaves the registered
        // dictionary in place until the scope ends.
        t_dictionary *copy = dictobj_findregistered_clone(S("dict_test_alone"));
        EXPECT_NE(copy, nullptr);
        if (copy) object_free(copy);
    }
    EXPECT_EQ(object_findregistered(S("dictionary"), S("dict_test_alone")), nullptr);
}

TEST(DictObject, AnUnnamedBoxGetsAUniqueName) {
    Box a;
    ASSERT_NE(a.x, nullptr);
    // The pattern has to match the whole name: a "u" followed by at least nine digits.
    EXPECT_THAT(a.x->name->s_name, ::testing::MatchesRegex("u[0-9]{9,}"));
}

TEST(DictObject, SetStoresNothingOneValueOrAnArray) {
    Box named("dict_test_foo");
    named.send("set inner 7");
    Box b;
    // A key alone stores an empty value, one atom is stored as itself, and several become an
    // array. The word dictionary followed by a known name stores that dictionary's contents; with
    // an unknown name the two words remain an ordinary array.
    struct Case {
        const char *message;
        const char *contents;
    } cases[] = {
        {"set a", "{a:}"},
        {"set a 1 2 3", "{a:[1 2 3]}"},
        {"set a 2.5", "{a:2.5}"},
        {"set a dictionary dict_test_foo", "{a:{inner:7}}"},
        {"set a dictionary nowhere", "{a:[dictionary nowhere]}"},
    };
    for (const Case &c : cases) {
        b.send("clear");
        b.send(c.message);
        EXPECT_EQ(b.contents(), c.contents) << c.message;
    }
    // The stored dictionary is a copy.
    named.send("set inner 8");
    EXPECT_EQ(b.contents(), "{a:[dictionary nowhere]}");
    b.send("set a dictionary dict_test_foo");
    named.send("set inner 9");
    EXPECT_EQ(b.contents(), "{a:{inner:8}}");
}

TEST(DictObject, GetSendsADictionaryValueByItsName) {
    Box b;
    b.send("replace a::b 1");
    b.send("get a");
    // Points into the box's own dictionary, so it is not freed here.
    t_object *inner = nullptr;
    dictionary_getdictionary(b.x->dictionary, S("a"), &inner);
    // Looked up after "get a", since the test compares it with the name that message sent out.
    t_symbol *name = dictobj_namefromptr(reinterpret_cast<t_dictionary *>(inner));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(b.last(1), std::string("a dictionary ") + name->s_name);
    b.send("get a::b");
    EXPECT_EQ(b.last(1), "a::b 1");
}

TEST(DictObject, ArrayMembersAreSetByIndex) {
    Box b;
    b.send("set list 1 2 3");
    // Indexes start at 0, so [1] is the second member and [3] is one past the end of this array.
    b.send("set list[1] 5");
    EXPECT_EQ(b.contents(), "{list:[1 5 3]}");
    ConsoleCapture console;
    b.send("set list[3] 5");
    EXPECT_TRUE(console.contains("index out of range for key list[3]"));
    b.send("set list[0] 5 6");
    EXPECT_TRUE(console.contains("wrong number of values for setting array member list[0]"));
    // Both refused messages must have left the array as it was.
    EXPECT_EQ(b.contents(), "{list:[1 5 3]}");
    b.send("get list[2]");
    EXPECT_EQ(b.last(1), "list[2] 3");
}

TEST(DictObject, ReplaceCreatesThePathThatSetRefuses) {
    Box b;
    b.send("replace a::b::c 1");
    EXPECT_EQ(b.contents(), "{a:{b:{c:1}}}");
    ConsoleCapture console;
    b.send("set x::y::z 1");
    EXPECT_TRUE(console.contains("no dictionary named x, cannot access values"));
    // The refused set must not leave a partly created path behind.
    EXPECT_EQ(b.contents(), "{a:{b:{c:1}}}");
}

TEST(DictObject, AppendGrowsAValueIntoAnArray) {
    // An array gets one more member and a single value becomes the first of two. A key that does
    // not exist receives the plain value 4, not an array of one.
    struct Case {
        const char *before;
        const char *contents;
    } cases[] = {{"set a 1 2 3", "{a:[1 2 3 4]}"}, {"set a 1", "{a:[1 4]}"}, {"clear", "{a:4}"}};
    Box b;
    for (const Case &c : cases) {
        b.send("clear");
        b.send(c.before);
        b.send("append a 4");
        EXPECT_EQ(b.contents(), c.contents) << c.before;
    }
}

TEST(DictObject, QuestionsAboutKeysAnswerFromTheirOutlets) {
    Box b;
    t_atom json;
    // Passed as one symbol rather than through send, so the JSON reaches the object whole instead
    // of being split into atoms at its spaces.
    atom_setsym(&json, S(R"({"n": 1, "f": 2.5, "s": "x", "arr": [1, 2], "d": {"k": 1}, "z": null})"));
    object_method_typed(b.x, S("parse"), 1, &json, nullptr);
    // Answers about type and size come from outlet 1 with the key in front, those of contains and
    // getkeys from outlet 2. A missing key has an empty type, hence "missing " with its trailing
    // space, and size 0. Plain getkeys keeps the stored order, while "getkeys 1" sorts: n f s arr
    // d z becomes arr d f n s z.
    struct Case {
        const char *message;
        int outlet;
        const char *answer;
    } cases[] = {
        {"gettype n", 1, "n int"},       {"gettype f", 1, "f float"},   {"gettype arr", 1, "arr array"},
        {"gettype d", 1, "d dictionary"}, {"gettype s", 1, "s string"}, {"gettype z", 1, "z null"},
        {"gettype missing", 1, "missing "}, {"getsize arr", 1, "arr 2"}, {"getsize n", 1, "n 1"},
        {"getsize missing", 1, "missing 0"}, {"contains d::k", 2, "int 1"}, {"contains q::r", 2, "int 0"},
        {"getkeys", 2, "n f s arr d z"}, {"getkeys 1", 2, "arr d f n s z"},
    };
    for (const Case &c : cases) {
        b.send(c.message);
        EXPECT_EQ(b.last(c.outlet), c.answer) << c.message;
    }
}

TEST(DictObject, RemoveDeletesAKeyOrSaysItCannot) {
    Box b;
    b.send("set a 1");
    b.send("remove a");
    EXPECT_EQ(b.contents(), "{}");
    ConsoleCapture console;
    b.send("remove a");
    EXPECT_TRUE(console.contains("failed to remove key named 'a'"));
}

TEST(DictObject, GetnamesLeavesOutUniqueNamesUnlessAsked) {
    // Both boxes must stay alive during the queries, because a name disappears along with its last
    // box.
    Box named("dict_test_listed"), unnamed;
    named.send("getnames");
    std::string listed = named.last(3);
    EXPECT_NE(listed.find("dict_test_listed"), std::string::npos);
    EXPECT_EQ(listed.find(unnamed.x->name->s_name), std::string::npos);
    named.send("getnames 1");
    EXPECT_NE(named.last(3).find(unnamed.x->name->s_name), std::string::npos);
}

TEST(DictObject, CloningCopiesAnotherNameButNeverItself) {
    Box source("dict_test_source"), b("dict_test_target");
    source.send("set k v");
    b.send("clone dict_test_source");
    EXPECT_EQ(b.contents(), "{k:v}");
    ConsoleCapture console;
    b.send("clone dict_test_target");
    EXPECT_TRUE(console.contains("cannot clone dictionary 'dict_test_target' to itself."));
    EXPECT_EQ(b.contents(), "{k:v}");
    // Changed so that the second copy can be told from the first: w instead of v.
    source.send("set k w");
    b.send("dictionary dict_test_source");
    EXPECT_EQ(b.contents(), "{k:w}");
    // The message copies the contents in and then sends the receiving box's own name, not that of
    // the source.
    EXPECT_EQ(b.last(0), "dictionary dict_test_target");
}

TEST(DictObject, ParseTakesDictSyntaxAndSetparseStoresUnderAKey) {
    Box b;
    b.send("parse a : 1 b : { c : 2 }");
    EXPECT_EQ(b.contents(), "{a:1 b:{c:2}}");
    // The first argument is a key path and the rest is parsed as a dictionary, so "e : 3" becomes
    // {e:3} under d within the existing b.
    b.send("setparse b::d e : 3");
    EXPECT_EQ(b.contents(), "{a:1 b:{c:2 d:{e:3}}}");
}

TEST(DictObject, FilesAreWrittenAndReadAsJson) {
    TempFolder dir("dict_test");
    // Given without a suffix: write adds .json and remembers the completed name in lastFile, and
    // read must find the same file from the bare name.
    std::string base = dir.file("saved");
    Box b;
    b.send("set a 1 2");
    object_method(b.x, S("write"), gensym(base.c_str()));
    ASSERT_NE(b.x->lastFile, nullptr);
    EXPECT_EQ(std::string(b.x->lastFile->s_name), base + ".json");
    Box c;
    // The temporary vector lives until the end of the full expression, so its data stays valid
    // throughout the call.
    object_method_typed(c.x, S("read"), 1, std::vector<t_atom>{[&] {
                            t_atom a;
                            atom_setsym(&a, gensym(base.c_str()));
                            return a;
                        }()}.data(),
                        nullptr);
    EXPECT_EQ(c.contents(), "{a:[1 2]}");
    ConsoleCapture console;
    std::string missing = dir.file("absent");
    t_atom a;
    atom_setsym(&a, gensym(missing.c_str()));
    object_method_typed(c.x, S("read"), 1, &a, nullptr);
    // The message shows the name as it was given, without an added suffix.
    EXPECT_TRUE(console.contains("file not found: " + missing));
    EXPECT_EQ(c.contents(), "{a:[1 2]}");
}

TEST(DictObject, SuffixesFollowTheType) {
    // Type 0 leaves the choice to the suffix, and a bare name then gets .json. A given type adds
    // its own suffix when there is none, but an existing .yml is kept rather than turned into
    // .yaml. The last case shows a type for which nothing is appended.
    struct Case {
        const char *name;
        t_fourcc type;
        const char *completed;
        t_fourcc chosen;
    } cases[] = {
        {"foo", 0, "foo.json", 0x4A534F4E},         {"foo.yaml", 0, "foo.yaml", 0x59414D4C},
        {"foo.yml", 0, "foo.yml", 0x59414D4C},      {"foo.json", 0, "foo.json", 0x4A534F4E},
        {"foo", 0x59414D4C, "foo.yaml", 0x59414D4C}, {"foo.yml", 0x59414D4C, "foo.yml", 0x59414D4C},
        {"foo", 0x4A534F4E, "foo.json", 0x4A534F4E}, {"foo", 0x44494354, "foo", 0x44494354},
    };
    for (const Case &c : cases) {
        char name[2048];
        // The suffix is added in place, so the name needs a writable buffer with spare room. The
        // type is passed by address because it is also a result.
        std::snprintf(name, sizeof name, "%s", c.name);
        t_fourcc type = c.type;
        tessel::object::dictCompleteSuffix(name, sizeof name, &type);
        EXPECT_STREQ(name, c.completed) << c.name;
        EXPECT_EQ(type, c.chosen) << c.name;
    }
}

TEST(DictObject, YamlFilesGoThroughTheBridge) {
    TempFolder dir("dict_test");
    dir.write("data.yaml", "a: 1\n");
    Box b;
    ConsoleCapture console;
    t_atom a;
    atom_setsym(&a, gensym(dir.file("data.yaml").c_str()));
    // Two outcomes pass: the contents become {a:1}, or the box stays empty and the console says
    // why.
    object_method_typed(b.x, S("read"), 1, &a, nullptr);
    // Without the outside engine the read fails with a reason, and nothing changes.
    if (b.contents() != "{a:1}") {
        EXPECT_TRUE(console.mentions("cannot read dictionary"));
        EXPECT_EQ(b.contents(), "{}");
    }
}

TEST(DictObject, EmbeddedContentsTravelInTheBoxDictionary) {
    OwnedDict box;
    {
        Box b("@embed 1");
        b.send("set kept 5");
        // With embed on, the contents are written under the key data.
        object_method(b.x, S("appendtodictionary"), box.d);
    }
    EXPECT_EQ(compactText(box), "{data:{kept:5}}");
    // A new box looks for its saved contents in the dictionary bound to this symbol, so the
    // binding must be in place before restored is constructed. The old value is put back right
    // after it, so that later boxes such as plain do not pick up the same data.
    t_symbol *bound = S("#D");
    void *saved = bound->s_thing;
    bound->s_thing = box.d;
    Box restored;
    bound->s_thing = saved;
    EXPECT_EQ(restored.contents(), "{kept:5}");
    Box plain;
    OwnedDict other;
    object_method(plain.x, S("appendtodictionary"), other.d);
    // Without the embed attribute nothing is written, not even an empty data entry.
    EXPECT_EQ(compactText(other), "{}");
}

TEST(DictObject, TheEditorShowsJsonAndReadsBackValidText) {
    Box b;
    b.send("set a 1");
    b.send("edit");
    ASSERT_NE(b.x->editor, nullptr);
    EXPECT_EQ(object_attr_getsym(b.x->editor, S("title")), S("Dictionary Editor"));
    char *text = nullptr;
    // The editor allocates the text and the caller has to free it.
    object_method(b.x->editor, S("gettext"), &text);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("\"a\""), std::string::npos);
    sysmem_freeptr(text);
    object_method(b.x->editor, S("settext"), "{\"b\": 2}", S("utf-8"));
    int16_t code = 0;
    object_method(b.x, S("okclose"), nullptr, &code);
    // Accepted text answers 3 and has already replaced the contents. The editor pointer remains
    // valid, which the next settext relies on; it is edclose that clears it.
    EXPECT_EQ(code, 3);
    EXPECT_EQ(b.contents(), "{b:2}");
    // Text that is not JSON keeps the window open and the contents as they were.
    object_method(b.x->editor, S("settext"), "{broken", S("utf-8"));
    // Reset so that the 4 below must come from this call.
    code = 0;
    object_method(b.x, S("okclose"), nullptr, &code);
    EXPECT_EQ(code, 4);
    EXPECT_EQ(b.contents(), "{b:2}");
    object_method(b.x, S("edclose"), nullptr, nullptr, nullptr);
    EXPECT_EQ(b.x->editor, nullptr);
}

TEST(DictObject, AssistanceNamesEachInletAndOutlet) {
    Box b;
    char text[512];
    // The first number selects inlets (1) or outlets (2), and the second is an index counted from
    // 0. So 1, 1 asks for the second inlet, and 2, 3 for the fourth outlet, where getnames
    // answers.
    object_method(b.x, S("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(1), text);
    EXPECT_STREQ(text, "dictionary input clones but does not send");
    object_method(b.x, S("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(3), text);
    EXPECT_STREQ(text, "list of dictionaries in response to 'getnames' message");
}

TEST(Dictwrap, TypedCallsReturnTheirAnswers) {
    auto *w = static_cast<t_dict_object *>(object_new_typed(S("nobox"), S("dictwrap"), 0, nullptr));
    ASSERT_NE(w, nullptr);
    // Sends a message with an answer slot and returns what was put there. The slot starts at -99,
    // so a call that writes no answer cannot pass for a correct one.
    auto call = [&](const char *message) {
        std::vector<t_atom> a = parse(message);
        t_atom rv;
        atom_setlong(&rv, -99);
        object_method_typed(w, a[0].a_w.w_sym, int64_t(a.size() - 1), a.data() + 1, &rv);
        return rv;
    };
    call("set a 1 2 3");
    call("replace d::e 4");
    t_atom rv = call("get a");
    // An array comes back as an object that the caller must free, unlike the single value of d::e
    // further on.
    ASSERT_EQ(rv.a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(compactAtom(rv), "[1 2 3]");
    object_free(rv.a_w.w_obj);
    rv = call("get d::e");
    EXPECT_EQ(textOf(1, &rv), "4");
    rv = call("get d");
    // A dictionary value is returned as a dict object wrapped around it, which the caller also
    // frees. The type is checked first because the cast below does not check anything.
    ASSERT_TRUE(tessel::object::isDictObject(rv.a_w.w_obj));
    auto *inner = reinterpret_cast<t_dict_object *>(rv.a_w.w_obj);
    EXPECT_EQ(compactText(inner->dictionary), "{e:4}");
    object_free(inner);
    rv = call("contains d::e");
    EXPECT_EQ(atom_getlong(&rv), 1);
    rv = call("getsize a");
    EXPECT_EQ(atom_getlong(&rv), 3);
    rv = call("gettype a");
    // The type comes back as a bare symbol, without the key that the box sends in front of it.
    EXPECT_EQ(atom_getsym(&rv), S("array"));
    rv = call("getkeys 1");
    EXPECT_EQ(compactAtom(rv), "[a d]");
    object_free(rv.a_w.w_obj);
    rv = call("stringify");
    ASSERT_TRUE(tessel::object::isStringObject(rv.a_w.w_obj));
    EXPECT_NE(std::string(string_getptr(reinterpret_cast<t_string *>(rv.a_w.w_obj))).find("\"d\""),
              std::string::npos);
    object_free(w);
}
