// What a box's dictionary says about its attributes beyond their values:
// attributes of the box alone, frozen attributes, attribute-attributes
// saved per attribute, values with the patcher's arguments in them and the
// text-layout hints. Each takes effect when the box is made and ready, and
// a patcher read and written again keeps it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "box_support.h"
#include "box/box_font_inputs.h"
#include "object/obex.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/files/loading.h"

using namespace tessel::test;

namespace {

class BoxAttributeState : public BoxTest {
protected:
    // A patcher of one box (id "a") with the keys given, and its arguments
    // ("#1" is the second of them: the first is the patcher's own number).
    t_object *oneBox(const std::string &cls, const std::string &keys, const std::string &arguments = "") {
        std::string args = arguments.empty() ? "" : "\"arguments\": [" + arguments + "], ";
        return patcher("{\"patcher\": {" + args + "\"boxes\": [{\"box\": {\"tesselclass\": \"" + cls +
                       "\", \"id\": \"a\", \"patching_rect\": [10, 10, 50, 20]" + (keys.empty() ? "" : ", ") + keys +
                       "}}]}}");
    }
    static t_object *boxA(t_object *p) { return jpatcher_getboxbyid(p, gensym("a")); }
    // The same read from a file's text, as a patcher is loaded.
    t_object *loaded(const std::string &cls, const std::string &keys) {
        const std::string text = "{\"patcher\": {\"fileversion\": 1, \"boxes\": [{\"box\": {\"tesselclass\": \"" + cls +
                                 "\", \"id\": \"a\", \"patching_rect\": [10, 10, 50, 20], " + keys + "}}]}}";
        t_object *p = jpatcher_load_frombuffer_namespace("a.tesselpat", 0, text.data(), t_atom_long(text.size()), 0,
                                                         nullptr, nullptr);
        if (p) patchers_.push_back(p);
        return p;
    }
    // The box's entry as its patcher writes it.
    static std::string savedEntry(t_object *box) {
        t_dictionary *d = dictionary_new();
        object_method(box, gensym("appendtodictionary"), d);
        std::string text = boxTestJson(d);
        object_free(d);
        return text;
    }
    static std::vector<t_atom_long> longs(t_object *x, t_symbol *attr, t_symbol *attrattr = nullptr) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        t_max_err err = attrattr ? object_attr_attr_getvalueof(x, attr, attrattr, &ac, &av)
                                 : object_attr_getvalueof(x, attr, &ac, &av);
        std::vector<t_atom_long> out;
        if (err == KERNEL_ERR_NONE)
            for (t_atom_long i = 0; i < ac; ++i) out.push_back(atom_getlong(av + i));
        sysmem_freeptr(av);
        return out;
    }
    static std::string symbolAttrAttr(t_object *x, const char *attr, const char *attrattr) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        std::string out;
        if (object_attr_attr_getvalueof(x, gensym(attr), gensym(attrattr), &ac, &av) == KERNEL_ERR_NONE && ac > 0 &&
            av[0].a_type == ATOMTYPE_SYM)
            out = av[0].a_w.w_sym->s_name;
        sysmem_freeptr(av);
        return out;
    }
};

} // namespace

TEST_F(BoxAttributeState, ReadingAndWritingAgainKeepsEachKey) {
    struct Case {
        const char *name, *cls, *keys, *arguments;
        std::vector<const char *> written;
    };
    const Case cases[] = {
        {"instance attributes", "btest_plain", "\"instance_attributes\": {\"mood\": 5, \"pair\": [\"x\", 2.5]}", "",
         {"\"instance_attributes\"", "\"mood\" : 5", "\"pair\""}},
        {"frozen attributes", "btest_value", "\"level\": 7, \"frozen_box_attributes\": [\"level\"]", "",
         {"\"level\" : 7", "\"frozen_box_attributes\" : [ \"level\" ]"}},
        {"saved attribute-attributes", "btest_value",
         "\"saved_attribute_attributes\": {\"valueof\": {\"parameter_longname\": \"gain\"}}", "",
         {"\"saved_attribute_attributes\"", "\"parameter_longname\" : \"gain\""}},
        {"values with arguments", "btest_value", "\"level\": \"#1\", \"varname\": \"#2-x\"", "1001, 4, \"left\"",
         {"\"level\" : \"#1\"", "\"varname\" : \"#2-x\""}},
        {"text-layout hints", "btest_plain", "\"fixwidth\": 1, \"linecount\": 3, \"presentation_linecount\": 2", "",
         {"\"fixwidth\" : 1", "\"linecount\" : 3", "\"presentation_linecount\" : 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t_object *p = oneBox(c.cls, c.keys, c.arguments);
        ASSERT_NE(boxA(p), nullptr);
        std::string first = patcherText(p);
        for (const char *w : c.written) EXPECT_NE(first.find(w), std::string::npos) << w << "\n" << first;
        for (const char *never : {"replaced_args", "boxtextinfo", "frozen_pendingattrs"})
            EXPECT_EQ(first.find(never), std::string::npos) << never << "\n" << first;
        t_object *again = patcher(first);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(patcherText(again), first);
    }
}

TEST_F(BoxAttributeState, InstanceAttributesBelongToTheBoxAloneAndSaveTheirCurrentValues) {
    t_object *p = oneBox("btest_plain", "\"instance_attributes\": {\"mood\": 5}");
    t_object *a = boxA(p);
    t_object *other = box(p, "{\"tesselclass\": \"btest_plain\", \"id\": \"b\"}");
    EXPECT_EQ(longs(a, gensym("mood")), (std::vector<t_atom_long>{5}));
    EXPECT_EQ(longs(a, gensym("mood"), gensym("instanceattr")), (std::vector<t_atom_long>{1}));
    EXPECT_EQ(object_attr_get(other, gensym("mood")), nullptr);
    object_attr_setlong(a, gensym("mood"), 9);
    EXPECT_NE(savedEntry(a).find("\"mood\" : 9"), std::string::npos) << savedEntry(a);
    EXPECT_EQ(savedEntry(other).find("instance_attributes"), std::string::npos);
}

TEST_F(BoxAttributeState, ReadyFreezesTheListedAttributesAtTheirValues) {
    t_object *p = oneBox("btest_value", "\"level\": 7, \"frozen_box_attributes\": [\"level\"]");
    t_object *a = boxA(p);
    EXPECT_EQ(longs(a, gensym("level"), gensym("frozen")), (std::vector<t_atom_long>{1}));
    EXPECT_EQ(longs(a, gensym("level"), gensym("freezevalue")), (std::vector<t_atom_long>{7}));
    void *pending = nullptr;
    EXPECT_NE(object_obex_lookup(a, gensym("frozen_pendingattrs"), &pending), KERNEL_ERR_NONE);
    // The frozen value is what the box saves, whatever the attribute holds
    // meanwhile.
    object_attr_setlong(a, gensym("level"), 3);
    std::string saved = savedEntry(a);
    EXPECT_NE(saved.find("\"level\" : 7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"frozen_box_attributes\""), std::string::npos) << saved;
}

TEST_F(BoxAttributeState, ReadyGivesTheSavedAttributeAttributesToTheirAttributes) {
    t_object *p = oneBox("btest_value",
                         "\"saved_attribute_attributes\": {\"valueof\": {\"parameter_longname\": \"#1-gain\"}}", "1001, \"ch\"");
    t_object *a = boxA(p);
    EXPECT_EQ(symbolAttrAttr(a, "valueof", "parameter_longname"), "ch-gain");
    void *kept = nullptr;
    EXPECT_NE(object_obex_lookup(a, gensym("saved_attribute_attributes"), &kept), KERNEL_ERR_NONE);
    // Only this box's attribute took it.
    t_object *other = box(p, "{\"tesselclass\": \"btest_value\", \"id\": \"b\"}");
    EXPECT_EQ(symbolAttrAttr(other, "valueof", "parameter_longname"), "");
    EXPECT_EQ(savedEntry(other).find("saved_attribute_attributes"), std::string::npos) << savedEntry(other);
}

// A file's box gives its saved attribute-attributes at ready from the copy
// of its dictionary it keeps; a box under patcher arguments from a clone of
// its own, which takes the arguments. Without a "#N" in them both give each
// attribute the same attribute-attributes, of the same types, and save the
// same, again and again.
TEST_F(BoxAttributeState, AFilesBoxTakesTheSavedAttributeAttributesABoxUnderArgumentsTakes) {
    const std::string keys =
        "\"level\": 3, \"saved_attribute_attributes\": {\"valueof\": {\"parameter_longname\": \"gain\", "
        "\"parameter_range\": [0.0, 127.0], \"parameter_units\": [\"dB\", 2, \"x y\"], \"parameter_type\": 1, "
        "\"parameter_nested\": {\"a\": 1}, \"parameter_empty\": [], \"parameter_mmax\": 1.5}, "
        "\"level\": {\"label\": \"lvl\", \"units\": [\"a\", \"b\"]}, \"missing\": {\"label\": \"m\"}, "
        "\"plain\": 5}";
    // Each attribute-attribute's atoms with their types.
    auto state = [](t_object *box) {
        std::string out;
        for (const char *attr : {"valueof", "level", "patching_rect", "missing"})
            for (const char *which : {"parameter_longname", "parameter_range", "parameter_units", "parameter_type",
                                      "parameter_nested", "parameter_empty", "parameter_mmax", "label", "units", "a"}) {
                t_atom_long ac = 0;
                t_atom *av = nullptr;
                out += std::string(attr) + "." + which + ":";
                if (object_attr_attr_getvalueof(box, gensym(attr), gensym(which), &ac, &av) == KERNEL_ERR_NONE)
                    for (t_atom_long i = 0; i < ac; ++i) {
                        out += " " + std::to_string(av[i].a_type) + "/";
                        if (av[i].a_type == ATOMTYPE_SYM) out += av[i].a_w.w_sym->s_name;
                        else if (av[i].a_type == ATOMTYPE_LONG || av[i].a_type == ATOMTYPE_FLOAT)
                            out += std::to_string(atom_getfloat(av + i));
                    }
                sysmem_freeptr(av);
                out += "\n";
            }
        return out;
    };
    t_object *fromFile = boxA(loaded("btest_value", keys));
    t_object *underArguments = boxA(oneBox("btest_value", keys, "1001"));
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(underArguments, nullptr);
    const std::string given = state(underArguments);
    EXPECT_NE(given.find("valueof.parameter_longname: " + std::to_string(ATOMTYPE_SYM) + "/gain"), std::string::npos)
        << given;
    EXPECT_NE(given.find("level.units: " + std::to_string(ATOMTYPE_SYM) + "/a"), std::string::npos) << given;
    EXPECT_EQ(state(fromFile), given);
    const std::string saved = savedEntry(fromFile);
    EXPECT_NE(saved.find("\"parameter_longname\" : \"gain\""), std::string::npos) << saved;
    EXPECT_EQ(saved, savedEntry(underArguments));
    EXPECT_EQ(savedEntry(fromFile), saved);
}

TEST_F(BoxAttributeState, AValueWithArgumentsTakesThemAndIsFrozenToItsTextWithoutBeingListed) {
    t_object *p = oneBox("btest_value", "\"level\": \"#1\", \"varname\": \"#2-x\"", "1001, 4, \"left\"");
    t_object *a = boxA(p);
    EXPECT_EQ(object_attr_getlong(a, gensym("level")), 4);
    EXPECT_STREQ(object_attr_getsym(a, gensym("varname"))->s_name, "left-x");
    EXPECT_EQ(longs(a, gensym("level"), gensym("autofrozen")), (std::vector<t_atom_long>{1}));
    std::string saved = savedEntry(a);
    EXPECT_EQ(saved.find("frozen_box_attributes"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("left-x"), std::string::npos) << saved;
}

// The hints are made only when something looks for them; each way of
// looking finds them with the values read, as if they had been made with
// the box, and before any attribute given to the box later.
TEST_F(BoxAttributeState, TheTextLayoutHintsAreThereForEveryWayOfLookingForThem) {
    t_symbol *info = gensym("boxtextinfo");
    auto listed = [info](t_object *box) {
        t_atom_long n = 0;
        t_symbol **names = nullptr;
        bool found = false;
        if (object_attr_getnames(box, &n, &names) == KERNEL_ERR_NONE)
            for (t_atom_long i = 0; i < n; ++i) found = found || names[i] == info;
        sysmem_freeptr(names);
        return found;
    };
    struct Case {
        const char *how;
        bool (*look)(t_object *box, t_symbol *info);
    } cases[] = {
        {"by name", [](t_object *box, t_symbol *info) { return object_attr_get(box, info) != nullptr; }},
        {"in the attribute table",
         [](t_object *box, t_symbol *info) {
             void *table = nullptr;
             t_object *attr = nullptr;
             return object_obex_lookup(box, gensym("attributes"), &table) == KERNEL_ERR_NONE && table &&
                    hashtab_lookup(static_cast<t_hashtab *>(table), info, &attr) == KERNEL_ERR_NONE && attr;
         }},
        {"after another attribute of the box's own",
         [](t_object *box, t_symbol *info) {
             t_atom one;
             atom_setlong(&one, 1);
             return object_addattr_atoms(box, "later", gensym("long"), 0, 1, &one) == KERNEL_ERR_NONE &&
                    object_attr_get(box, gensym("later")) && object_attr_get(box, info);
         }},
    };
    // A box of a class of its own, and an object box, which holds them in
    // its record.
    for (const char *cls : {"btest_plain", "newobj"}) {
        SCOPED_TRACE(cls);
        const std::string text = std::string(cls) == "newobj" ? "\"text\": \"t b\", " : "";
        for (const Case &c : cases) {
            SCOPED_TRACE(c.how);
            t_object *a = boxA(oneBox(cls, text + "\"fixwidth\": 1, \"linecount\": 3"));
            ASSERT_NE(a, nullptr);
            // Other names are answered without them.
            EXPECT_NE(object_attr_get(a, gensym("patching_rect")), nullptr);
            EXPECT_TRUE(c.look(a, info));
            EXPECT_EQ(longs(a, info), (std::vector<t_atom_long>{1, 3, 1}));
            EXPECT_EQ(longs(a, info, gensym("invisible")), (std::vector<t_atom_long>{1}));
            EXPECT_TRUE(listed(a));
        }
        t_object *untouched = boxA(oneBox(cls, text + "\"linecount\": 2"));
        ASSERT_NE(untouched, nullptr);
        EXPECT_TRUE(listed(untouched)) << "a walk of the names finds them";
        EXPECT_EQ(longs(untouched, info), (std::vector<t_atom_long>{0, 2, 1}));
    }
}

// A save needs none of the hints: it leaves them waiting, and writes what
// it writes once they are made.
TEST_F(BoxAttributeState, ASaveLeavesTheTextLayoutHintsWaitingAndWritesWhatItWritesWithThemMade) {
    struct Case {
        const char *name, *cls, *keys;
        bool waiting;
    };
    const Case cases[] = {
        {"a plain box", "btest_plain", "\"fixwidth\": 1, \"linecount\": 3", true},
        {"an object box", "newobj", "\"text\": \"t b\", \"fixwidth\": 1, \"linecount\": 3", true},
        {"frozen attributes", "btest_value", "\"level\": 7, \"frozen_box_attributes\": [\"level\"]", false},
        {"instance attributes", "btest_plain", "\"instance_attributes\": {\"mood\": 5}", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t_object *waiting = boxA(loaded(c.cls, c.keys)), *made = boxA(loaded(c.cls, c.keys));
        ASSERT_NE(waiting, nullptr);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(object_attr_get(made, gensym("boxtextinfo")), nullptr);
        EXPECT_EQ(tessel::object::obexDefersAttributes(waiting), c.waiting);
        const std::string text = savedEntry(waiting);
        EXPECT_EQ(tessel::object::obexDefersAttributes(waiting), c.waiting) << "the save made them";
        EXPECT_EQ(text, savedEntry(made));
        EXPECT_EQ(savedEntry(waiting), text) << "a later save";
        EXPECT_EQ(longs(waiting, gensym("boxtextinfo")), longs(made, gensym("boxtextinfo")));
    }
}

TEST_F(BoxAttributeState, TheTextLayoutHintsWaitHiddenForTheFirstPaint) {
    struct Case {
        const char *keys;
        std::vector<t_atom_long> info;
    };
    for (const Case &c : {Case{"", {0, 1, 1}}, Case{"\"fixwidth\": 1, \"linecount\": 3", {1, 3, 1}},
                          Case{"\"presentation_linecount\": 4", {0, 1, 4}}}) {
        SCOPED_TRACE(c.keys);
        for (const char *cls : {"btest_plain", "newobj"}) {
            SCOPED_TRACE(cls);
            const std::string text = std::string(cls) == "newobj" ? "\"text\": \"t b\"" : "";
            const std::string keys = text.empty() || !*c.keys ? text + c.keys : text + ", " + c.keys;
            t_object *a = boxA(oneBox(cls, keys));
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(longs(a, gensym("boxtextinfo")), c.info);
            EXPECT_EQ(longs(a, gensym("boxtextinfo"), gensym("invisible")), (std::vector<t_atom_long>{1}));
        }
    }
}

// A save keeps what a class attribute's attribute-attributes answered for
// the next box and the next save: a change to them through any of the
// ways to make one is seen by the save after it.
TEST_F(BoxAttributeState, AChangeToAClassAttributesAttributesIsSeenByTheNextSave) {
    t_object *p = patcher(
        "{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"btest_value\", \"id\": \"a\", \"level\": 5}}, "
        "{\"box\": {\"tesselclass\": \"btest_value\", \"id\": \"b\", \"level\": 6}}]}}");
    ASSERT_NE(boxA(p), nullptr);
    t_class *c = object_class(boxA(p));
    t_symbol *level = gensym("level"), *save = gensym("save");
    auto writesLevels = [&] {
        const std::string text = patcherText(p);
        const bool five = text.find("\"level\" : 5") != std::string::npos,
                   six = text.find("\"level\" : 6") != std::string::npos;
        EXPECT_EQ(five, six) << text;
        return five && six;
    };
    ASSERT_TRUE(writesLevels());
    struct Step {
        const char *name;
        std::function<void()> change;
        bool written;
    };
    const Step steps[] = {
        {"the value set", [&] { object_attr_setlong(class_attr_get(c, level), save, 0); }, false},
        {"the value set back", [&] { object_attr_setlong(class_attr_get(c, level), save, 1); }, true},
        {"the attribute-attribute removed", [&] { object_deleteattr(class_attr_get(c, level), save); }, false},
        {"the attribute-attribute added", [&] { class_attr_addattr_parse(c, "level", "save", gensym("long"), 0, "1"); },
         true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        EXPECT_EQ(writesLevels(), s.written);
        // And again, with nothing changed between the two saves.
        EXPECT_EQ(writesLevels(), s.written);
    }
}

// A box's font is read from its fields only while no attribute of its own
// answers for one of the font attributes: each of the three, added to a box
// read from a file, gives the font its value; asking leaves the text-layout
// hints waiting.
TEST_F(BoxAttributeState, ABoxsOwnFontAttributeGivesItsFont) {
    struct Case {
        const char *name, *type, *value;
        const char *family;
        double size;
        bool bold;
    };
    const Case cases[] = {{"fontface", "long", "1", "Courier", 12, true},
                          {"fontname", "symbol", "Monaco", "Monaco", 12, false},
                          {"fontsize", "float64", "30", "Courier", 30, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        t_object *a = boxA(loaded("btest_text", "\"fontname\": \"Courier\", \"fontsize\": 12, \"linecount\": 3"));
        ASSERT_NE(a, nullptr);
        tessel::box::BoxFontInputs in = tessel::box::boxFontInputs(a);
        EXPECT_EQ(in, (tessel::box::BoxFontInputs{gensym("Courier"), false, false, 12}));
        EXPECT_TRUE(tessel::object::obexDefersAttributes(a)) << "asking made the hints";
        ASSERT_EQ(object_addattr_parse(a, c.name, gensym(c.type), 0, c.value), KERNEL_ERR_NONE);
        for (int again = 0; again < 2; ++again) {
            in = tessel::box::boxFontInputs(a);
            EXPECT_EQ(in, (tessel::box::BoxFontInputs{gensym(c.family), false, c.bold, c.size}));
        }
    }
}

// A font attribute whose type no longer names its field's is answered by
// its getter, as it reads that field, not by the field itself.
TEST_F(BoxAttributeState, AFontAttributeOfAnotherTypeIsAskedOfItsGetter) {
    t_object *a = boxA(loaded("btest_text", "\"fontname\": \"Courier\", \"fontsize\": 12.5"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(tessel::box::boxFontInputs(a).size, 12.5);
    t_object *size = class_attr_get(object_class(a), gensym("fontsize"));
    ASSERT_NE(size, nullptr);
    object_method(size, gensym("settype"), gensym("long"));
    const double asked = tessel::box::boxFontInputs(a).size;
    const double got = object_attr_getfloat(a, gensym("fontsize"));
    object_method(size, gensym("settype"), gensym("float64"));
    EXPECT_NE(asked, 12.5);
    EXPECT_EQ(asked, got);
    EXPECT_EQ(tessel::box::boxFontInputs(a).size, 12.5);
}

// A save skips the class attributes that carry no saved state, by what the
// class answers; a box's own attributes and its own copies of class
// attributes answer for themselves, at the next save after each change.
TEST_F(BoxAttributeState, ABoxsOwnAttributesAndCopiesAreSeenByTheNextSave) {
    // Read without "level": a key a box was read with is written by its own
    // rule.
    t_object *p = patcher("{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"btest_value\", \"id\": \"a\"}}, "
                          "{\"box\": {\"tesselclass\": \"btest_value\", \"id\": \"b\"}}]}}");
    ASSERT_NE(boxA(p), nullptr);
    t_object *a = boxA(p), *b = jpatcher_getboxbyid(p, gensym("b"));
    ASSERT_NE(b, nullptr);
    t_symbol *level = gensym("level"), *save = gensym("save");
    object_attr_setlong(a, level, 5);
    object_attr_setlong(b, level, 6);
    auto writes = [&](const char *entry) { return patcherText(p).find(entry) != std::string::npos; };
    t_atom zero, one;
    atom_setlong(&zero, 0);
    atom_setlong(&one, 1);
    struct Step {
        const char *name;
        std::function<void()> change;
        bool fiveWritten, sixWritten, extraWritten;
    };
    t_object *classLevel = class_attr_get(object_class(a), level);
    const Step steps[] = {
        {"nothing changed", [] {}, true, true, false},
        {"the class's attribute no longer saved", [&] { object_attr_setlong(classLevel, save, 0); }, false, false,
         false},
        {"box a's own copy saved",
         [&] {
             object_attr_enforcelocal(a, level);
             object_attr_attr_setvalueof(a, level, save, 1, &one);
         },
         true, false, false},
        {"box a's own copy no longer saved", [&] { object_attr_attr_setvalueof(a, level, save, 1, &zero); }, false,
         false, false},
        {"the class's attribute saved again", [&] { object_attr_setlong(classLevel, save, 1); }, false, true, false},
        {"an attribute of box b's own, saved",
         [&] {
             object_addattr_parse(b, "extra", gensym("long"), 0, "9");
             object_attr_addattr_parse(b, "extra", "save", gensym("long"), 0, "1");
         },
         false, true, true},
        {"its value changed", [&] { object_attr_setlong(b, gensym("extra"), 10); }, false, true, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(writes("\"level\" : 5"), s.fiveWritten);
            EXPECT_EQ(writes("\"level\" : 6"), s.sixWritten);
            EXPECT_EQ(writes("\"extra\" : 9"), s.extraWritten);
        }
    }
    EXPECT_TRUE(writes("\"extra\" : 10"));
}

// Whether a saved attribute holds its default is judged by the class's
// "default" as it is at each save.
TEST_F(BoxAttributeState, AChangeToAClassAttributesDefaultIsSeenByTheNextSave) {
    t_object *p = patcher(
        "{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"btest_value\", \"id\": \"a\", \"level\": 5}}, "
        "{\"box\": {\"tesselclass\": \"btest_value\", \"id\": \"b\", \"level\": 6}}]}}");
    ASSERT_NE(boxA(p), nullptr);
    t_class *c = object_class(boxA(p));
    t_symbol *deflt = gensym("default");
    auto writes = [&](const char *entry) { return patcherText(p).find(entry) != std::string::npos; };
    struct Step {
        const char *name;
        std::function<void()> change;
        bool fiveWritten, sixWritten;
    };
    const Step steps[] = {
        {"the default at the first box's value",
         [&] { object_attr_setlong(class_attr_get(c, gensym("level")), deflt, 5); }, false, true},
        {"the default at the second box's value",
         [&] { object_attr_setlong(class_attr_get(c, gensym("level")), deflt, 6); }, true, false},
        {"the default removed", [&] { object_deleteattr(class_attr_get(c, gensym("level")), deflt); }, true, true},
        {"the default added back at 0", [&] { class_attr_addattr_parse(c, "level", "default", gensym("long"), 0, "0"); },
         true, true},
        {"the default at the first box's value again",
         [&] { object_attr_setlong(class_attr_get(c, gensym("level")), deflt, 5); }, false, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(writes("\"level\" : 5"), s.fiveWritten);
            EXPECT_EQ(writes("\"level\" : 6"), s.sixWritten);
        }
    }
    object_attr_setlong(class_attr_get(c, gensym("level")), deflt, 0);
}

namespace {

// A "frozen" of a class attribute answered by a getter of its own, which
// the first time it is asked after being armed stops "level" being saved.
bool stopLevelArmed = false;
t_object *stopLevelOf = nullptr;

t_max_err stopLevelFrozenGetter(void *, t_object *, t_atom_long *ac, t_atom **av) {
    if (stopLevelArmed) {
        stopLevelArmed = false;
        object_attr_setlong(stopLevelOf, gensym("save"), 0);
    }
    if (!*ac || !*av) *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    *ac = 1;
    atom_setlong(*av, 0);
    return KERNEL_ERR_NONE;
}

} // namespace

// The class attributes a box takes in one row from its class are what a
// first question about each finds: a change made while the save asks about
// one attribute is seen by the attributes asked about after it, in the
// order the box lists them, and by every attribute of the next save.
TEST_F(BoxAttributeState, AChangeMadeWhileASaveAsksIsSeenByTheAttributesAskedAfterIt) {
    t_object *p = oneBox("btest_value", "\"level\": 5");
    ASSERT_NE(boxA(p), nullptr);
    t_class *c = object_class(boxA(p));
    t_symbol *level = gensym("level"), *save = gensym("save"), *frozen = gensym("frozen");
    // The attribute whose question makes the change: the first the box
    // lists other than "level". The list's order follows the class's table,
    // which varies with where the names lie, so "level" may come first: its
    // question then precedes the change, and only the next save sees it.
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    ASSERT_EQ(object_attr_getnames(boxA(p), &n, &names), KERNEL_ERR_NONE);
    ASSERT_GE(n, 2);
    const bool levelAskedFirst = names[0] == level;
    t_symbol *first = levelAskedFirst ? names[1] : names[0];
    sysmem_freeptr(names);
    t_object *firstAttr = class_attr_get(c, first);
    ASSERT_NE(firstAttr, nullptr);
    stopLevelOf = class_attr_get(c, level);
    ASSERT_EQ(class_attr_addattr_parse(c, first->s_name, "frozen", gensym("long"), 0, "0"), KERNEL_ERR_NONE);
    t_object *firstFrozen = object_attr_get(firstAttr, frozen);
    ASSERT_NE(firstFrozen, nullptr);
    object_method(firstFrozen, gensym("setmethod"), gensym("get"), reinterpret_cast<method>(stopLevelFrozenGetter));
    auto writesLevel = [&] { return patcherText(p).find("\"level\" : 5") != std::string::npos; };
    EXPECT_TRUE(writesLevel());
    EXPECT_TRUE(writesLevel());
    stopLevelArmed = true;
    EXPECT_EQ(writesLevel(), levelAskedFirst);
    EXPECT_FALSE(stopLevelArmed);
    EXPECT_FALSE(writesLevel());
    object_attr_setlong(stopLevelOf, save, 1);
    EXPECT_TRUE(writesLevel());
    object_deleteattr(firstAttr, frozen);
    EXPECT_TRUE(writesLevel());
    stopLevelOf = nullptr;
}
