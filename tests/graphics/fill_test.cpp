// Fill dictionaries and fill records: reading with their defaults, points
// and angles, writing and the flattened keys, colours along a gradient and
// their transforms, and the gradient a record draws.
#include <gtest/gtest.h>

#include <string>

#include "graphics/pattern.h"
#include "support/json_text.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/fill.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"

namespace {

// Returns a dictionary the caller must free, or null when the text doesn't give one. The atom
// starts as ATOMTYPE_NOTHING so that a failed parse isn't taken for a dictionary, and the result
// is used after the reader is freed.
t_dictionary *parse(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    result.a_type = ATOMTYPE_NOTHING;
    jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    object_free(r);
    return atomisdictionary(&result) ? static_cast<t_dictionary *>(atom_getobj(&result)) : nullptr;
}

// Puts -1 into the angle and pt2 before reading, values no test's JSON contains, so a test can
// tell a field that was left alone from one that got a default.
t_jfill readFill(const std::string &json) {
    t_jfill f{};
    f.angle = -1;
    f.pt2 = {-1, -1};
    t_dictionary *d = parse(json);
    jgraphics_fill_fromdictionary(d, &f);
    if (d) object_free(d);
    return f;
}

TEST(Fill, DictionariesReadWithTheirDefaults) {
    t_jfill red = readFill(R"({"type": "color", "color": [1, 0, 0]})");
    EXPECT_EQ(red.gradient, 0);
    EXPECT_EQ(red.color.red, 1);
    EXPECT_EQ(red.color.alpha, 1) << "three numbers: opaque";
    t_jfill bare = readFill(R"({"type": "gradient"})");
    EXPECT_EQ(bare.gradient, 1);
    EXPECT_EQ(bare.color1.alpha, 1);
    EXPECT_EQ(bare.color2.red, 0);
    EXPECT_EQ(bare.angle, 270);
    EXPECT_EQ(bare.proportion, 0.5);
    // At the default 270 degrees the gradient runs from top to bottom. The points lie 0.45 either
    // side of the centre, so y goes from 0.5 - 0.45 = 0.05 to 0.95.
    EXPECT_NEAR(bare.pt1.x, 0.5, 1e-12);
    EXPECT_NEAR(bare.pt1.y, 0.05, 1e-12);
    EXPECT_NEAR(bare.pt2.y, 0.95, 1e-12);
    EXPECT_EQ(readFill(R"({"type": 3})").gradient, 0) << "a type that is no symbol is a solid fill";
}

TEST(Fill, PointsAndAnglesGoBothWays) {
    t_jfill diagonal = readFill(R"({"type": "gradient", "pt1": [0, 0], "pt2": [1, 1]})");
    EXPECT_EQ(diagonal.points, 1);
    // Angles turn anticlockwise while y grows downwards, so the line from the top left to the
    // bottom right corner is at -45 degrees, given as 315.
    EXPECT_NEAR(diagonal.angle, 315, 1e-9);
    // "pt1" alone: pt2, the angle and the points flag stay as they were.
    t_jfill half = readFill(R"({"type": "gradient", "pt1": [0.2, 0.3]})");
    EXPECT_EQ(half.points, 0);
    EXPECT_NEAR(half.pt1.x, 0.2, 1e-12);
    EXPECT_EQ(half.pt2.x, -1);
    EXPECT_EQ(half.angle, -1);
    struct Case {
        double angle;
        t_pt pt1, pt2;
    };
    // pt1 is (0.5 - 0.45 cos, 0.5 + 0.45 sin) of the angle, and pt2 is its mirror image through
    // the centre. At 90 degrees pt1.y is 0.95 and pt2.y is 0.05, so the gradient runs upwards.
    const Case cases[] = {{0, {0.05, 0.5}, {0.95, 0.5}}, {90, {0.5, 0.95}, {0.5, 0.05}}, {270, {0.5, 0.05}, {0.5, 0.95}}};
    for (const Case &c : cases) {
        t_pt a{}, b{};
        jgraphics_fill_pointsfromangle(c.angle, &a, &b);
        EXPECT_NEAR(a.x, c.pt1.x, 1e-12) << c.angle;
        EXPECT_NEAR(a.y, c.pt1.y, 1e-12) << c.angle;
        EXPECT_NEAR(b.x, c.pt2.x, 1e-12) << c.angle;
        EXPECT_NEAR(b.y, c.pt2.y, 1e-12) << c.angle;
        EXPECT_NEAR(jgraphics_fill_anglefrompoints(a, b), c.angle, 1e-9) << c.angle;
    }
}

TEST(Fill, WrittenFillsAndTheirFlattenedKeys) {
    struct Case {
        const char *json;
        long entries;
    };
    // The two extra entries in the first case are "pt1" and "pt2", written when the record's
    // points flag is set.
    const Case cases[] = {{R"({"type": "gradient", "pt1": [0, 0], "pt2": [1, 1]})", 9}, {R"({"type": "gradient"})", 7}};
    for (const Case &c : cases) {
        t_jfill f = readFill(c.json);
        t_dictionary *written = dictionary_new();
        jgraphics_fill_todictionary(&f, written);
        EXPECT_EQ(dictionary_getentrycount(written), c.entries) << c.json;
        t_dictionary *box = dictionary_new();
        // Flattening puts the given name and an underscore before each key, so "type" becomes
        // "bgfillcolor_type", and keeps the number of entries.
        jgraphics_fill_flattentodictionary(written, gensym("bgfillcolor"), box);
        EXPECT_EQ(dictionary_getentrycount(box), c.entries) << c.json;
        const std::string text = tessel::test::jsonOf(box);
        EXPECT_NE(text.find("\"bgfillcolor_type\" : \"gradient\""), std::string::npos) << text;
        EXPECT_NE(text.find("\"bgfillcolor_color1\" : [ 0.0, 0.0, 0.0, 1.0 ]"), std::string::npos) << text;
        // Compares two truth values: the point keys must be there in the nine-entry case and
        // absent in the other.
        EXPECT_EQ(text.find("bgfillcolor_pt1") != std::string::npos, c.entries == 9) << text;
        // Read back, the record is the same.
        t_jfill again{};
        jgraphics_fill_fromdictionary(written, &again);
        EXPECT_EQ(again.points, f.points);
        EXPECT_NEAR(again.angle, f.angle, 1e-9);
        object_free(box);
        object_free(written);
    }
}

TEST(Fill, ColoursAlongAGradientAndTheirTransforms) {
    t_jfill f = readFill(R"({"type": "gradient", "color1": [1, 0, 0, 1], "color2": [0, 0, 1, 1]})");
    t_jrgba c{};
    jgraphics_fill_colorat(&f, -1, &c);
    EXPECT_EQ(c.red, 1) << "before the start: the first colour";
    jgraphics_fill_colorat(&f, 2, &c);
    EXPECT_EQ(c.blue, 1);
    jgraphics_fill_colorat(&f, 0.5, &c);
    // The tolerance is one step of an 8-bit colour channel.
    EXPECT_NEAR(c.red, 0.5, 1 / 255.0);
    EXPECT_NEAR(c.blue, 0.5, 1 / 255.0);
    t_dictionary *transform = parse(R"({"withalpha": 0.25, "overlay": [1, 1, 1]})");
    jgraphics_fill_transform(&f, transform);
    object_free(transform);
    EXPECT_EQ(f.color1.alpha, 0.25);
    // Both transforms show in the result: the overlay replaces the colour, yet the alpha is the
    // 0.25 asked for, not the overlay's 1.
    EXPECT_EQ(f.color2.alpha, 0.25);
    EXPECT_EQ(f.color2.red, 1) << "an opaque white laid over the colour";
    t_jfill solid = readFill(R"({"type": "color", "color": [0.2, 0.4, 0.6, 1]})");
    transform = parse(R"({"withalpha": 0.5})");
    jgraphics_fill_transform(&solid, transform);
    object_free(transform);
    EXPECT_EQ(solid.color.alpha, 0.5) << "a solid fill transforms its one colour";
}

TEST(Fill, AnAutomaticEndColourAndTheBlendPoint) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 10, 10);
    t_jgraphics *g = jgraphics_create(s);
    // No "color2" is given, so the end colour is made from the first by the factor: 0.8, 0.6 and
    // 0.4 times 0.5 give 0.4, 0.3 and 0.2.
    t_jfill f = readFill(R"({"type": "gradient", "color1": [0.8, 0.6, 0.4, 1], "autogradient": 0.5})");
    t_rect r{0, 0, 10, 10};
    t_jpattern *p = jgraphics_attr_setfill_impl(g, &f, &r);
    ASSERT_NE(p, nullptr);
    // The cast is unchecked and relies on the fill being a gradient; a solid fill must not be
    // looked at this way.
    auto *gradient = static_cast<tessel::graphics::GradientPattern *>(p);
    EXPECT_EQ(gradient->gradient.getNumColours(), 2) << "proportion 0.5 adds no stop";
    const juce::Colour end = gradient->gradient.getColour(1);
    EXPECT_NEAR(end.getFloatRed(), 0.4, 1 / 255.0);
    EXPECT_NEAR(end.getFloatGreen(), 0.3, 1 / 255.0);
    EXPECT_NEAR(end.getFloatBlue(), 0.2, 1 / 255.0);
    // Released in the reverse order of creation, so the surface outlives the context that draws
    // into it.
    jgraphics_pattern_destroy(p);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

} // namespace
