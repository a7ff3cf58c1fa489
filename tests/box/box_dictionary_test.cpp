// What a box writes into its patcher's dictionary about its attributes:
// the class's attributes from their current values at the places they were
// read, "valueof" whenever it is marked to be saved, and the names of the
// box's prototype and painter file.
#include <gtest/gtest.h>

#include <string>

#include "box_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

class BoxDictionary : public BoxTest {
protected:
    t_object *valueBox(const std::string &keys) {
        t_object *p = patcher(std::string("{\"patcher\": {") +
                              "\"boxes\": [{\"box\": {\"tesselclass\": \"btest_value\", \"id\": \"a\", "
                              "\"patching_rect\": [10, 10, 50, 20]" +
                              (keys.empty() ? "" : ", ") + keys + "}}]}}");
        return p ? jpatcher_getboxbyid(p, gensym("a")) : nullptr;
    }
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
    for (const Case &c : cases) {
        t_object *box = valueBox(c.keys);
        ASSERT_NE(box, nullptr) << c.what;
        object_attr_setlong(box, gensym("level"), c.now);
        const std::string saved = savedEntry(box);
        if (c.written) EXPECT_NE(saved.find(c.written), std::string::npos) << c.what << "\n" << saved;
        else EXPECT_EQ(saved.find("\"level\""), std::string::npos) << c.what << "\n" << saved;
    }
}

TEST_F(BoxDictionary, AReadAttributeKeepsItsPlaceAmongTheKeys) {
    t_object *box = valueBox("\"level\": 7, \"varname\": \"v\"");
    ASSERT_NE(box, nullptr);
    object_attr_setlong(box, gensym("level"), 8);
    const std::string saved = savedEntry(box);
    ASSERT_NE(saved.find("\"level\" : 8"), std::string::npos) << saved;
    EXPECT_LT(saved.find("\"patching_rect\""), saved.find("\"level\"")) << saved;
    EXPECT_LT(saved.find("\"level\""), saved.find("\"varname\"")) << saved;
}

TEST_F(BoxDictionary, ValueofMarkedToBeSavedIsWrittenBetweenTheFrozenListAndTheSavedAttributeAttributes) {
    t_object *box = valueBox("\"frozen_box_attributes\": [\"level\"], \"level\": 3, "
                             "\"saved_attribute_attributes\": {\"valueof\": {\"parameter_longname\": \"gain\"}}");
    ASSERT_NE(box, nullptr);
    const std::string unmarked = savedEntry(box);
    EXPECT_EQ(unmarked.find("\"valueof\" : 0"), std::string::npos) << "not marked to be saved\n" << unmarked;

    t_atom one;
    atom_setlong(&one, 1);
    object_attr_addattr_atoms(box, "valueof", "save", gensym("long"), 0, 1, &one);
    const std::string atDefault = savedEntry(box);
    EXPECT_NE(atDefault.find("\"valueof\" : 0"), std::string::npos) << "written at its default too\n" << atDefault;

    object_attr_setlong(box, gensym("valueof"), 42);
    const std::string saved = savedEntry(box);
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
    const std::string plain = savedEntry(box);
    EXPECT_EQ(plain.find("prototypename"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("jspainterfile"), std::string::npos) << plain;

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
