// What a box writes into its patcher's dictionary about its attributes:
// the class's attributes from their current values at the places they were
// read, "valueof" whenever it is marked to be saved, and the names of the
// box's prototype and painter file.
#include <gtest/gtest.h>

#include <string>

#include "box_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// Saves one box at a time through its "appendtodictionary" method and searches the JSON text that
// comes out. The helpers load a patcher with a single box and turn that box's present state into a
// string, so a test can change attributes between two saves and compare the results. Order among
// keys is checked by comparing the positions at which they are found in the text. A second fixture
// adds boxes with text, whose saved line counts depend on the width they have at the moment of
// saving.
class BoxDictionary : public BoxTest {
protected:
    t_object *valueBox(const std::string &keys) {
        // The given keys are spliced in after "patching_rect", so they count as read after it. The
        // comma is added only when there are keys, since a trailing one would spoil the JSON.
        t_object *p = patcher(std::string("{\"patcher\": {") +
                              "\"boxes\": [{\"box\": {\"tesselclass\": \"btest_value\", \"id\": \"a\", "
                              "\"patching_rect\": [10, 10, 50, 20]" +
                              (keys.empty() ? "" : ", ") + keys + "}}]}}");
        // Null when the patcher did not load, so callers assert on the result before they use it.
        return p ? jpatcher_getboxbyid(p, gensym("a")) : nullptr;
    }
    // Appends the box to a fresh dictionary on each call, so no key of an earlier save can linger.
    // The dictionary belongs to this function and is freed once its text is copied out; only the
    // string reaches the caller.
    static std::string savedEntry(t_object *box) {
        t_dictionary *d = dictionary_new();
        object_method(box, gensym("appendtodictionary"), d);
        std::string text = boxTestJson(d);
        object_free(d);
        return text;
    }
};

} // namespace

TEST_F(BoxDictionary, AClassAttributeIsWrittenFromItsCurrentValue) {
    struct Case {
        const char *what, *keys;
        t_atom_long now;
        const char *written; // null: no "level" key
    } cases[] = {
        {"read, then changed", "\"level\": 7", 9, "\"level\" : 9"},
        {"read, then back at its default", "\"level\": 7", 0, nullptr},
        {"not read, then set", "", 5, "\"level\" : 5"},
    };
    // Each case loads its own box, because both the value and the place at which a key was read
    // would carry over to the next case. In the second case the box is read with 7 and set to 0,
    // and the key must vanish although the file had it.
    for (const Case &c : cases) {
        t_object *box = valueBox(c.keys);
        ASSERT_NE(box, nullptr) << c.what;
        object_attr_setlong(box, gensym("level"), c.now);
        const std::string saved = savedEntry(box);
        // A positive case looks for key and value together; the null case looks for the bare
        // quoted key, so that "level" with whatever value would fail it.
        if (c.written) EXPECT_NE(saved.find(c.written), std::string::npos) << c.what << "\n" << saved;
        else EXPECT_EQ(saved.find("\"level\""), std::string::npos) << c.what << "\n" << saved;
    }
}

// With the patcher's "imprint" on, a saved attribute at its default value
// is written too; the patcher writes the attribute with itself.
TEST_F(BoxDictionary, ThePatchersImprintWritesAttributesAtTheirDefaults) {
    t_object *box = valueBox("");
    ASSERT_NE(box, nullptr);
    // "imprint" is an attribute of the patcher and not of the box, so the owner is fetched from
    // the box to set it.
    t_object *p = jbox_get_patcher(box);
    EXPECT_EQ(savedEntry(box).find("\"level\""), std::string::npos) << "at its default";
    ASSERT_EQ(object_attr_setlong(p, gensym("imprint"), 1), KERNEL_ERR_NONE);
    EXPECT_EQ(jbox_get_imprint(p), 1);
    // Nothing has touched "level", which still stands at 0, so only the flag can have brought the
    // key into the text.
    EXPECT_NE(savedEntry(box).find("\"level\" : 0"), std::string::npos) << savedEntry(box);
    EXPECT_NE(patcherText(p).find("\"imprint\" : 1"), std::string::npos);
    // Switching the flag off drops the key again: each save goes by the flag as it stands then,
    // not by what an earlier save wrote.
    object_attr_setlong(p, gensym("imprint"), 0);
    EXPECT_EQ(savedEntry(box).find("\"level\""), std::string::npos);
}

TEST_F(BoxDictionary, AReadAttributeKeepsItsPlaceAmongTheKeys) {
    // With "patching_rect" put in front by valueBox, "level" is read between two other keys, which
    // gives the order checks a neighbour on both sides.
    t_object *box = valueBox("\"level\": 7, \"varname\": \"v\"");
    ASSERT_NE(box, nullptr);
    // Changed from 7 to 8 so that the text found must come from the current value and not from a
    // copy of what was read.
    object_attr_setlong(box, gensym("level"), 8);
    const std::string saved = savedEntry(box);
    // This has to be an assertion: find gives npos for a missing key, the largest size_t, and the
    // comparisons below would then say nothing about order.
    ASSERT_NE(saved.find("\"level\" : 8"), std::string::npos) << saved;
    EXPECT_LT(saved.find("\"patching_rect\""), saved.find("\"level\"")) << saved;
    EXPECT_LT(saved.find("\"level\""), saved.find("\"varname\"")) << saved;
}

TEST_F(BoxDictionary, ValueofMarkedToBeSavedIsWrittenBetweenTheFrozenListAndTheSavedAttributeAttributes) {
    // Both neighbours are given in the file, so that the save has a frozen list and a set of
    // attribute attributes between which "valueof" can be placed.
    t_object *box = valueBox("\"frozen_box_attributes\": [\"level\"], \"level\": 3, "
                             "\"saved_attribute_attributes\": {\"valueof\": {\"parameter_longname\": \"gain\"}}");
    ASSERT_NE(box, nullptr);
    const std::string unmarked = savedEntry(box);
    EXPECT_EQ(unmarked.find("\"valueof\" : 0"), std::string::npos) << "not marked to be saved\n" << unmarked;

    t_atom one;
    atom_setlong(&one, 1);
    // The mark is itself an attribute, "save", put on the "valueof" attribute of this one box with
    // the long value 1.
    object_attr_addattr_atoms(box, "valueof", "save", gensym("long"), 0, 1, &one);
    // Unlike "level", which is left out at 0 unless the patcher imprints, a marked "valueof" is
    // written at 0 as well.
    const std::string atDefault = savedEntry(box);
    EXPECT_NE(atDefault.find("\"valueof\" : 0"), std::string::npos) << "written at its default too\n" << atDefault;

    object_attr_setlong(box, gensym("valueof"), 42);
    const std::string saved = savedEntry(box);
    // The value is part of the search text because "valueof" also occurs as a key inside
    // "saved_attribute_attributes". There an object follows it, so looking for 42 finds the box's
    // own entry and not the nested one.
    const size_t frozen = saved.find("\"frozen_box_attributes\""), value = saved.find("\"valueof\" : 42"),
                 attrAttrs = saved.find("\"saved_attribute_attributes\"");
    ASSERT_NE(frozen, std::string::npos) << saved;
    ASSERT_NE(value, std::string::npos) << saved;
    ASSERT_NE(attrAttrs, std::string::npos) << saved;
    EXPECT_LT(frozen, value) << saved;
    EXPECT_LT(value, attrAttrs) << saved;
}

TEST_F(BoxDictionary, ThePrototypeNameAndThePainterFileAreWrittenWhenNamed) {
    t_object *box = valueBox("");
    ASSERT_NE(box, nullptr);
    // Saved before any name is set, to show that unnamed boxes carry neither key.
    const std::string plain = savedEntry(box);
    EXPECT_EQ(plain.find("prototypename"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("jspainterfile"), std::string::npos) << plain;

    // The varname is set only to give the prototype name a neighbour whose position can be
    // compared.
    object_attr_setsym(box, gensym("varname"), gensym("v"));
    object_attr_setsym(box, gensym("prototypename"), gensym("loud"));
    object_attr_setsym(box, gensym("jspainterfile"), gensym("paint.js"));
    const std::string named = savedEntry(box);
    const size_t varname = named.find("\"varname\" : \"v\""), proto = named.find("\"prototypename\" : \"loud\""),
                 painter = named.find("\"jspainterfile\" : \"paint.js\"");
    ASSERT_NE(proto, std::string::npos) << named;
    ASSERT_NE(painter, std::string::npos) << named;
    EXPECT_LT(varname, proto) << named;
    EXPECT_LT(named.find("\"numinlets\""), painter) << "after the class attributes\n" << named;
}

namespace {

// Boxes of a class with a text field. The keys passed to textBox must not be empty, since it
// always puts a comma in front of them.
class BoxTextKeys : public BoxDictionary {
protected:
    t_object *textBox(const std::string &keys) {
        t_object *p = patcher();
        return box(p, "{\"tesselclass\": \"btest_text\", \"id\": \"t\", " + keys + "}");
    }
    // Changes only the width, keeping position and height, and then has the box measure itself. A
    // box without a "measuretext" method gives 0, which the callers' checks on the count refuse.
    static t_atom_long linesAt(t_object *box, double width) {
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        r.width = width;
        jbox_set_patching_rect(box, &r);
        t_atom_long lines = 0;
        double ratio = 0;
        using Measure = void *(*)(t_object *, t_symbol *, t_atom_long *, double *);
        // The looked-up method is a generic function pointer, so it is cast to its full signature
        // before the call; the count and the ratio come back through the pointers.
        if (method m = zgetfn(box, gensym("measuretext")))
            reinterpret_cast<Measure>(m)(box, gensym("patching_rect"), &lines, &ratio);
        return lines;
    }
};

} // namespace

TEST_F(BoxTextKeys, TheLineCountsAreThoseOfTheBoxAsItIsNow) {
    // The file claims a count of 1, which is wrong once the box is narrowed, so a save that merely
    // repeats what was read is caught.
    t_object *b = textBox("\"text\": \"aaaaaa bbbbbb cccccc dddddd\", \"linecount\": 1, "
                          "\"patching_rect\": [10, 10, 400, 20]");
    ASSERT_NE(b, nullptr);
    // The expected number is measured and not written down, because where the text wraps depends
    // on the font in use.
    const t_atom_long lines = linesAt(b, 40);
    // Needed for the search below to mean something, as a text of one line writes no count.
    ASSERT_GT(lines, 1);
    const std::string narrow = savedEntry(b);
    EXPECT_NE(narrow.find("\"linecount\" : " + std::to_string(lines)), std::string::npos) << narrow;
    EXPECT_LT(narrow.find("\"text\""), narrow.find("\"linecount\"")) << narrow;
    EXPECT_EQ(narrow.find("presentation_linecount"), std::string::npos) << "no presentation size\n" << narrow;

    ASSERT_EQ(linesAt(b, 2000), 1);
    const std::string wide = savedEntry(b);
    // Searched without quotes, so that it rules out "presentation_linecount" as well.
    EXPECT_EQ(wide.find("linecount"), std::string::npos) << "one line writes no count\n" << wide;
    EXPECT_NE(wide.find("\"text\" : \"aaaaaa bbbbbb cccccc dddddd\""), std::string::npos) << wide;
}

TEST_F(BoxTextKeys, AFieldThatSavesNoTextWritesNoLineCountWhicheverWayItSaysSo) {
    t_object *b = textBox("\"text\": \"aaaaaa bbbbbb cccccc dddddd\", \"patching_rect\": [10, 10, 400, 20]");
    ASSERT_NE(b, nullptr);
    const t_atom_long lines = linesAt(b, 40);
    ASSERT_GT(lines, 1);
    t_object *field = reinterpret_cast<t_jbox *>(b)->b_textfield;
    ASSERT_NE(field, nullptr);
    // Holds the count measured at width 40, so the box must keep that width for the rest of the
    // test.
    const std::string counted = "\"linecount\" : " + std::to_string(lines);
    auto saved = [&] { return savedEntry(b); };
    // Each save twice: the second finds what the first kept.
    for (int i = 0; i < 2; ++i) EXPECT_NE(saved().find(counted), std::string::npos) << i;

    // Set on the field and not on the box: the field is an object of its own with its own
    // attributes.
    object_attr_setlong(field, gensym("dontsave"), 1);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(saved().find("linecount"), std::string::npos) << "its own byte\n" << i;
    object_attr_setlong(field, gensym("dontsave"), 0);
    EXPECT_NE(saved().find(counted), std::string::npos) << "its byte back at 0";

    // An attribute of the field's own answers in place of its class's, the
    // byte staying at 0; removed, the class's answers again.
    t_atom one;
    atom_setlong(&one, 1);
    ASSERT_EQ(object_addattr_atoms(field, "dontsave", gensym("long"), 0, 1, &one), KERNEL_ERR_NONE);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(saved().find("linecount"), std::string::npos) << "its own attribute\n" << i;
    ASSERT_EQ(object_deleteattr(field, gensym("dontsave")), KERNEL_ERR_NONE);
    EXPECT_NE(saved().find(counted), std::string::npos) << "its own attribute removed";
}

TEST_F(BoxTextKeys, APresentationSizeWritesItsOwnCount) {
    // The patching width of 2000 holds the text on one line while the presentation width of 40
    // wraps it, so just one of the two counts is due.
    t_object *b = textBox("\"text\": \"aaaaaa bbbbbb cccccc dddddd\", \"patching_rect\": [10, 10, 2000, 20], "
                          "\"presentation\": 1, \"presentation_rect\": [10, 10, 40, 20]");
    ASSERT_NE(b, nullptr);
    const std::string saved = savedEntry(b);
    // The opening quote matters here: without it the search would also match the end of
    // "presentation_linecount".
    EXPECT_EQ(saved.find("\"linecount\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"presentation_linecount\" : "), std::string::npos) << saved;
}

TEST_F(BoxTextKeys, TheTextIsTheBoxsStoredTextAsItIsNow) {
    // Three spaces go in and one comes out, which shows that the save writes the text as the box
    // stores it and not the string from the file.
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"newobj\", \"id\": \"n\", \"text\": \"t   b\", "
                         "\"patching_rect\": [10, 10, 80, 20]}");
    ASSERT_NE(b, nullptr);
    const std::string saved = savedEntry(b);
    EXPECT_NE(saved.find("\"text\" : \"t b\""), std::string::npos) << saved;
    t_object *empty = textBox("\"patching_rect\": [10, 10, 400, 20]");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(savedEntry(empty).find("\"text\""), std::string::npos) << "no text, no key";
}

TEST_F(BoxTextKeys, TheTextStorageHoldsTheAtomsOfTheTextTheBoxWasMadeWith) {
    auto storage = [](t_object *box) { return static_cast<t_atombuf *>(reinterpret_cast<t_jbox *>(box)->b_textatoms); };
    t_object *b = textBox("\"text\": \"alpha 1 2.5\", \"patching_rect\": [10, 10, 400, 20]");
    ASSERT_NE(b, nullptr);
    t_atombuf *atoms = storage(b);
    ASSERT_NE(atoms, nullptr);
    // "alpha 1 2.5" splits into a symbol, a long and a float. Types are checked along with values,
    // so that the 1 is not kept as a float.
    ASSERT_EQ(atoms->a_argc, 3);
    EXPECT_EQ(atom_getsym(atoms->a_argv), gensym("alpha"));
    EXPECT_EQ(atoms->a_argv[1].a_type, ATOMTYPE_LONG);
    EXPECT_EQ(atom_getlong(atoms->a_argv + 1), 1);
    EXPECT_EQ(atoms->a_argv[2].a_type, ATOMTYPE_FLOAT);
    EXPECT_DOUBLE_EQ(atom_getfloat(atoms->a_argv + 2), 2.5);
    const std::string saved = savedEntry(b);
    EXPECT_NE(saved.find("\"text\" : \"alpha 1 2.5\""), std::string::npos) << saved;
    // Without text, or with a text of no atoms, the storage is there with a
    // count of 0.
    for (const std::string keys : {"\"patching_rect\": [10, 10, 400, 20]", "\"text\": \"   \""}) {
        t_object *empty = textBox(keys);
        ASSERT_NE(empty, nullptr) << keys;
        // Empty storage and no storage differ: a class with a text field has the buffer with a
        // count of 0, while the plain class below has a null pointer.
        ASSERT_NE(storage(empty), nullptr) << keys;
        EXPECT_EQ(storage(empty)->a_argc, 0) << keys;
    }
    // A class without text storage gets none, whatever its text.
    t_object *plain = box(patcher(), "{\"tesselclass\": \"btest_plain\", \"id\": \"p\", \"text\": \"alpha\"}");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(storage(plain), nullptr);
}
