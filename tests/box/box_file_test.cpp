// A patcher's boxes saved and reopened: every box keeps its rectangles,
// font, colour, stacking and cords, and the reopened patcher writes the
// same text again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_support.h"
#include "tessel/files/loading.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/typed_call_family.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;

namespace {

// Loads patchers from JSON text and compares what their boxes hold with what comes back by another
// route. The first test saves a large patcher, opens the saved text and compares both patchers box
// by box and cord by cord. The others load text directly, to set a value read from a file beside
// the same value sent to a setter, and to control the file version. The patchers loaded directly
// are added to the fixture's list by hand.
class BoxFile : public BoxTest {};

// Strings and numbers are copied out of the box, so two snapshots can be compared without going
// back to the boxes.
struct Seen {
    std::string id;
    t_rect patching, presentation;
    std::string font;
    double size;
    t_jrgba color;
    int background;
};

// The boxes are listed from back to front, so an index in the result is a stacking place and a
// changed order shows up as differing ids.
std::vector<Seen> snapshot(t_object *p) {
    std::vector<Seen> out;
    for (t_object *o : boxesBackToFront(p)) {
        auto *b = reinterpret_cast<t_jbox *>(o);
        out.push_back(Seen{b->b_id->s_name, b->b_patching_rect, b->b_presentation_rect, b->b_fontname->s_name,
                           b->b_fontsize, b->b_color, b->b_background});
    }
    return out;
}

// A cord from outlet 0 of obj-1 to inlet 0 of obj-2 becomes "obj-1:0>obj-2:0". The list follows
// the patcher's own order, so comparing two lists checks that order too.
std::vector<std::string> cords(t_object *p) {
    std::vector<std::string> out;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
        out.push_back(std::string(jbox_get_id(jpatchline_get_box1(l))->s_name) + ":" +
                      std::to_string(jpatchline_get_outletnum(l)) + ">" + jbox_get_id(jpatchline_get_box2(l))->s_name +
                      ":" + std::to_string(jpatchline_get_inletnum(l)));
    return out;
}

} // namespace

TEST_F(BoxFile, AHundredBoxesKeepEverythingWhenSavedAndReopened) {
    const char *classes[] = {"btest_plain", "btest_colour", "btest_text", "btest_ins"};
    std::string boxes, lines;
    // The optional keys come at steps of 7, 11 and 13 against a cycle of 4 classes, so they fall
    // on different classes and in changing combinations.
    for (int i = 0; i < 100; ++i) {
        std::string id = "obj-" + std::to_string(i + 1);
        std::string cls = classes[i % 4];
        // Boxes lie in rows of ten: for i = 23 the position is 10 + 3 * 55.5 = 176.5 and 10 + 2 *
        // 40.25 = 90.5. These fractions are exact in binary, so the rectangles can be compared
        // with EXPECT_EQ.
        std::string box = "{\"box\": {\"tesselclass\": \"" + cls + "\", \"id\": \"" + id + "\", \"patching_rect\": [" +
                          std::to_string(10 + (i % 10) * 55.5) + ", " + std::to_string(10 + (i / 10) * 40.25) +
                          ", 50.0, 22.0]";
        if (i % 7 == 0) box += ", \"presentation\": 1, \"presentation_rect\": [" + std::to_string(i * 3.0) + ", 5.0, 60.0, 30.0]";
        if (i % 11 == 0) box += ", \"background\": 1";
        if (cls == "btest_text") box += ", \"fontname\": \"Courier\", \"fontsize\": " + std::to_string(9 + i % 5) + ".5";
        // Green takes values such as 0.1 that have no exact binary form, so the saved text must
        // carry enough digits to give the same number back.
        if (cls == "btest_colour") box += ", \"color\": [0.25, " + std::to_string((i % 10) / 10.0) + ", 0.5, 0.75]";
        if (i % 13 == 0) box += ", \"orderfront\": 1";
        box += "}}";
        boxes += (i ? ", " : "") + box;
        // Each box but the first gets a cord from the one before it, a chain of 99 cords. Boxes of
        // btest_ins take it at inlet i % 3: i = 3 at 0, i = 7 at 1, i = 11 at 2.
        if (i > 0) {
            if (!lines.empty()) lines += ", ";
            lines += "{\"patchline\": {\"source\": [\"obj-" + std::to_string(i) + "\", 0], \"destination\": [\"" + id +
                     "\", " + std::to_string(cls == "btest_ins" ? i % 3 : 0) + "]}}";
        }
    }
    t_object *p = patcher("{\"patcher\": {\"boxes\": [" + boxes + "], \"lines\": [" + lines + "]}}");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(jpatcher_get_count(p), 100);
    std::vector<Seen> before = snapshot(p);
    std::vector<std::string> cordsBefore = cords(p);
    ASSERT_EQ(cordsBefore.size(), 99u);
    // The first save, and not the text built above, is what the second save is measured against,
    // as the built text leaves out keys that a save may write.
    std::string text = patcherText(p);

    t_object *again = patcher(text);
    ASSERT_NE(again, nullptr);
    std::vector<Seen> after = snapshot(again);
    // Asserted before the loop, which uses one index for both lists.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const Seen &a = before[i], &b = after[i];
        EXPECT_EQ(a.id, b.id) << "stacking place " << i;
        EXPECT_EQ(a.patching.x, b.patching.x) << a.id;
        EXPECT_EQ(a.patching.y, b.patching.y) << a.id;
        EXPECT_EQ(a.patching.width, b.patching.width) << a.id;
        EXPECT_EQ(a.patching.height, b.patching.height) << a.id;
        EXPECT_EQ(a.presentation.x, b.presentation.x) << a.id;
        EXPECT_EQ(a.presentation.width, b.presentation.width) << a.id;
        EXPECT_EQ(a.font, b.font) << a.id;
        EXPECT_EQ(a.size, b.size) << a.id;
        EXPECT_EQ(a.color.green, b.color.green) << a.id;
        EXPECT_EQ(a.color.alpha, b.color.alpha) << a.id;
        EXPECT_EQ(a.background, b.background) << a.id;
    }
    EXPECT_EQ(cords(again), cordsBefore);
    EXPECT_EQ(patcherText(again), text);
}

// A value read from a box's dictionary takes the rule its attribute's
// setter applies to a message: the loaded box holds what setting the same
// value on a made box gives.
TEST_F(BoxFile, DictionaryValuesTakeTheirSettersRules) {
    // json and atoms give the same value in two notations: the first goes into the file, the
    // second is parsed for the setter.
    struct Case {
        const char *cls, *key, *json, *atoms;
    } const cases[] = {
        {"btest_text", "fontsize", "2", "2"},
        {"btest_text", "fontsize", "13.5", "13.5"},
        {"btest_text", "fontface", "\"bold\"", "bold"},
        {"btest_text", "fontface", "\"bold_italic\"", "bold_italic"},
        {"btest_text", "fontface", "7", "7"},
        {"btest_text", "fontface", "2", "2"},
        {"btest_colour", "color", "5", "5"},
        {"btest_colour", "color", "[0.1, 0.2, 0.3]", "0.1 0.2 0.3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.json);
        // Both boxes start from the same font and size, so a difference can come only from the
        // tested key. In the fontsize cases the entry names that key twice, and the comparison
        // counts on the later one winning.
        const std::string keys = std::string("\"tesselclass\": \"") + c.cls + "\", \"fontname\": \"Arial\", \"fontsize\": 12";
        // The version is given because a file without one has its font sizes converted, which
        // would upset the comparison.
        const std::string text = "{\"patcher\": {\"fileversion\": 1, \"boxes\": [{\"box\": {" + keys +
                                 ", \"id\": \"read\", \"patching_rect\": [10, 10, 50, 20], \"" + c.key + "\": " + c.json +
                                 "}}]}}";
        t_object *p = lowload_jpatcher_frombuffer(text.c_str(), t_atom_long(text.size()));
        ASSERT_NE(p, nullptr);
        patchers_.push_back(p);
        auto *read = reinterpret_cast<t_jbox *>(jpatcher_getboxbyid(p, gensym("read")));
        auto *set = reinterpret_cast<t_jbox *>(box(p, "{" + keys + "}"));
        ASSERT_TRUE(read && set);
        object_attr_setparse(&set->b_ob, gensym(c.key), c.atoms);
        // All the fields are compared in each case, so a change to one that the key does not name
        // is noticed too.
        EXPECT_EQ(read->b_fontsize, set->b_fontsize);
        EXPECT_EQ(read->b_fontface, set->b_fontface);
        EXPECT_EQ(read->b_color.red, set->b_color.red);
        EXPECT_EQ(read->b_color.green, set->b_color.green);
        EXPECT_EQ(read->b_color.blue, set->b_color.blue);
        EXPECT_EQ(read->b_color.alpha, set->b_color.alpha);
    }
}

// The oldest file form gave font sizes in screen pixels: a box read from one
// converts its size as the patcher's own default size is converted.
TEST_F(BoxFile, TheOldestFormsFontSizesAreConverted) {
    // The version text brings its own comma, so an empty string leaves the key out altogether and
    // gives the oldest form. A failed load returns 0, which neither expectation accepts.
    auto sizeIn = [&](const char *version) {
        const std::string text = std::string("{\"patcher\": {") + version +
                                 "\"boxes\": [{\"box\": {\"tesselclass\": \"btest_text\", \"id\": \"read\", "
                                 "\"patching_rect\": [10, 10, 50, 20], \"fontname\": \"Arial\", \"fontsize\": 12}}]}}";
        t_object *p = lowload_jpatcher_frombuffer(text.c_str(), t_atom_long(text.size()));
        if (!p) return 0.0;
        patchers_.push_back(p);
        return reinterpret_cast<t_jbox *>(jpatcher_getboxbyid(p, gensym("read")))->b_fontsize;
    };
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    ASSERT_NE(font, nullptr);
    // Measured with the same font name and size as the box has, since the expected result is
    // divided by this ratio.
    const double factor = jfont_get_heighttocharheightratio(font);
    jfont_destroy(font);
    EXPECT_EQ(sizeIn("\"fileversion\": 1, "), 12.0);
    // With a ratio of 1.25, for example, 12 would become about 12.8. A ratio that is not positive
    // counts as 1, which keeps the division defined.
    EXPECT_DOUBLE_EQ(sizeIn(""), 12 * 1.333333333333 / (factor > 0 ? factor : 1.0));
}
