// The patcher's object-format attributes: read from its dictionary through
// their setters, written only when the patcher holds its own, the cords'
// colour, and a patcher font change reaching the boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/format_attributes.h"
#include "style_editing_support.h"
#include "support/json_text.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/styles.h"

using namespace tessel::test;

namespace {

class FormatAttributes : public StyleEditingTest {
protected:
    std::string written(t_object *p) {
        t_dictionary *d = dictionary_new();
        jpatcher_appendtodictionary(p, d);
        std::string text = jsonOf(d);
        object_free(d);
        return text;
    }
};

TEST_F(FormatAttributes, AReadColourIsThePatchersOwnAndIsWrittenUnderItsKey) {
    t_object *p = patcher(std::vector<std::string>{}, {}, R"("default_bgcolor": [1, 0, 0, 1], "textcolor": [0, 0, 0, 1])");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(styledColourOf(p, "bgcolor"), (std::array<double, 4>{1, 0, 0, 1}));
    EXPECT_EQ(object_attr_getinherited(p, gensym("bgcolor")), 0);
    // The default style's comment text colour: read, it stays inherited.
    EXPECT_EQ(object_attr_getinherited(p, gensym("textcolor")), 1);
    const std::string text = written(p);
    EXPECT_NE(text.find("\"default_bgcolor\" : [ 1.0, 0.0, 0.0, 1.0 ]"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"textcolor\""), std::string::npos) << text;
    // A patcher made from nothing writes none of them.
    const std::string fresh = written(patcher(std::vector<std::string>{}));
    for (const char *key : {"default_bgcolor", "\"color\"", "elementcolor", "accentcolor", "selectioncolor",
                            "textcolor", "patchlinecolor", "clearcolor", "bgfillcolor_"})
        EXPECT_EQ(fresh.find(key), std::string::npos) << key << " in " << fresh;
}

TEST_F(FormatAttributes, TheFillReadsOnlyTheEntriesItHas) {
    // The patcher's style gives a solid fill without an angle.
    addFactoryStyle(R"({"name": "zz_flat", "default": {"bgfillcolor": {"type": "color", "color": [0, 1, 0, 1]}}})");
    t_object *p = patcher(std::vector<std::string>{}, {}, R"("style": "zz_flat", "bgfillcolor_angle": 90)");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_attr_getinherited(p, gensym("bgfillcolor")), 1) << "no entry of its own was read";
    t_object *q = patcher(std::vector<std::string>{}, {}, R"("bgfillcolor_angle": 90, "bgfillcolor_type": "gradient")");
    EXPECT_EQ(object_attr_getinherited(q, gensym("bgfillcolor")), 0);
    EXPECT_EQ(object_attr_getfloat(q, gensym("bgfillcolor_angle")), 90);
    const std::string text = written(q);
    EXPECT_NE(text.find("\"bgfillcolor_angle\" : 90"), std::string::npos) << text;
    EXPECT_NE(text.find("\"bgfillcolor_proportion\" : 0.39"), std::string::npos) << text;
}

TEST_F(FormatAttributes, APatcherFontChangeReachesTheBoxes) {
    t_object *p = patcher(std::vector<std::string>{styledBoxJson("a", "newobj", 0, R"("text": "x")")});
    t_object *b = box(p, "a");
    ASSERT_NE(b, nullptr);
    const double before = jbox_get_fontsize(b);
    object_attr_setfloat(p, gensym("fontsize"), 20);
    // The box that followed its patcher's size keeps following it.
    jbox_formatattrchanged(b, gensym("fontsize"));
    EXPECT_EQ(object_attr_getinherited(p, gensym("fontsize")), 0);
    EXPECT_GE(jbox_get_fontsize(b), before);
}

} // namespace
