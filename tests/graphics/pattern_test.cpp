/*
 * Checks what patterns paint and how the context holds them: solid colours, surfaces, gradients,
 * the shared source and the style fills turned into sources. Most tests create a pattern, set it
 * as the source, fill a rectangle and read pixels back; others cast the source to its concrete
 * class and look at its fields. Patterns are reference counted and the context keeps its own
 * reference, so a test may release its pattern right after setting it. The last group passes null
 * records to pattern, surface, font and layout calls, which must ignore them or give an empty
 * answer.
 */
#include <gtest/gtest.h>

#include "drawing_support.h"
#include "graphics/context.h"
#include "tessel/graphics/fill.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/symbol.h"

using tessel::test::argb;
using tessel::test::Canvas;
using tessel::test::newSurface;
using tessel::test::pixelAt;
using tessel::test::SurfacePtr;

namespace {

// Relies on the fill using up the path. If an earlier rectangle stayed in it, a later call at full
// alpha would paint over the first one and the half-alpha checks would read 255.
void fillRectWithAlpha(t_jgraphics *g, double x, double y, double w, double h, double alpha = 1) {
    jgraphics_rectangle(g, x, y, w, h);
    jgraphics_fill_with_alpha(g, alpha);
}

// Pixels are packed as 0xAARRGGBB, so red sits in bits 16 to 23 and blue in the lowest eight.
unsigned red(uint32_t c) { return (c >> 16) & 0xff; }
unsigned blue(uint32_t c) { return c & 0xff; }

TEST(Pattern, AlphaBelongsToOnePaintingCall) {
    Canvas c;
    jgraphics_set_source_rgb(c.g, 1, 0, 0);
    fillRectWithAlpha(c.g, 0, 0, 10, 10, 0.5);
    fillRectWithAlpha(c.g, 20, 0, 10, 10);
    EXPECT_NEAR(c.alpha(5, 5), 128, 1);
    EXPECT_EQ(c.alpha(25, 5), 255u);

    SurfacePtr tile = newSurface(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) jgraphics_image_surface_set_pixel(tile.get(), x, y, t_jrgba{0, 0, 1, 1});
    jgraphics_set_source_surface(c.g, tile.get(), 0, 0);
    fillRectWithAlpha(c.g, 0, 40, 10, 10, 0.5);
    // The same surface source is filled twice at 0.5. If the alpha stuck to the pattern, the
    // second fill would come out at a quarter, near 64 instead of 128.
    fillRectWithAlpha(c.g, 20, 40, 10, 10, 0.5);
    // The tile covers just 4 by 4 pixels at the origin, so paint at (5, 45) also shows that the
    // fill repeats it.
    EXPECT_NEAR(c.alpha(5, 45), 128, 1);
    EXPECT_NEAR(c.alpha(25, 45), 128, 1);
    EXPECT_EQ(blue(c.at(25, 45)), 255u);
}

TEST(Pattern, TheColourTransformAppliesToLaterColours) {
    Canvas c;
    jgraphics_scale_source_rgba(c.g, 0.5, 0.5, 0.5, 1);
    jgraphics_translate_source_rgba(c.g, 0.1, 0, 0, 0);
    jgraphics_set_source_rgb(c.g, 1, 1, 1);
    // The cast is unchecked. It holds because setting a colour by numbers makes a solid pattern
    // the current source.
    auto *solid = static_cast<tessel::graphics::SolidPattern *>(c.g->state->source);
    // The calls apply in the order made: 1 × 0.5 + 0.1 = 0.6. Translating before scaling would
    // give (1 + 0.1) × 0.5 = 0.55.
    EXPECT_DOUBLE_EQ(solid->red, 0.6);
    EXPECT_DOUBLE_EQ(solid->green, 0.5);
    EXPECT_DOUBLE_EQ(solid->alpha, 1.0);
    // It is part of the state.
    jgraphics_save(c.g);
    // Between save and restore this would turn later colours black. After the restore, the earlier
    // factor 0.5 must be back in force.
    jgraphics_scale_source_rgba(c.g, 0, 0, 0, 1);
    jgraphics_restore(c.g);
    // The transform acts when a colour is set and does not alter a source already in place, so the
    // colour is given again before it is read.
    jgraphics_set_source_rgb(c.g, 1, 1, 1);
    EXPECT_DOUBLE_EQ(static_cast<tessel::graphics::SolidPattern *>(c.g->state->source)->blue, 0.5);
}

TEST(Pattern, SettingTheSameSourceKeepsIt) {
    Canvas c;
    t_jpattern *p = jgraphics_pattern_create_rgba(0, 1, 0, 1);
    jgraphics_set_source(c.g, p);
    // One reference belongs to the test and one to the context. Setting the same pattern again
    // must neither add a reference nor drop the one held.
    EXPECT_EQ(p->refcount, 2);
    jgraphics_set_source(c.g, p);
    EXPECT_EQ(p->refcount, 2);
    // Gives up the test's reference; the fill below works on the context's remaining one.
    jgraphics_pattern_destroy(p);
    fillRectWithAlpha(c.g, 0, 0, 10, 10);
    EXPECT_EQ(c.at(5, 5), argb(255, 0, 255, 0));
    // No source at all: the toolkit's own fill applies.
    jgraphics_set_source(c.g, nullptr);
    EXPECT_EQ(c.g->state->source, nullptr);
    fillRectWithAlpha(c.g, 20, 0, 10, 10);
    EXPECT_EQ(c.at(25, 5), argb(255, 0, 0, 0));
}

TEST(Pattern, ASurfaceSourceHasItsOriginAtTheGivenPoint) {
    Canvas c;
    SurfacePtr dot = newSurface(3, 3);
    // Just the top left pixel of the dot is coloured, so finding red at (10, 20) shows that the
    // surface's origin, and no other part of it, lies there.
    jgraphics_image_surface_set_pixel(dot.get(), 0, 0, t_jrgba{1, 0, 0, 1});
    jgraphics_set_source_surface(c.g, dot.get(), 10, 20);
    EXPECT_EQ(jgraphics_pattern_get_surface(c.g->state->source), dot.get());
    EXPECT_EQ(jgraphics_pattern_get_extend(c.g->state->source), JGRAPHICS_EXTEND_NONE);
    fillRectWithAlpha(c.g, 10, 20, 1, 1);
    EXPECT_EQ(c.at(10, 20), argb(255, 255, 0, 0));
    EXPECT_EQ(pixelAt(c.surface.get(), 11, 20), 0u);
}

TEST(Pattern, GradientsBlendAlongTheirLine) {
    Canvas c;
    t_jpattern *linear = jgraphics_pattern_create_linear(0, 0, 100, 0);
    EXPECT_EQ(jgraphics_pattern_get_type(linear), JGRAPHICS_PATTERN_TYPE_LINEAR);
    // Gradients start out with pad, whereas a surface source starts out with none.
    EXPECT_EQ(jgraphics_pattern_get_extend(linear), JGRAPHICS_EXTEND_PAD);
    jgraphics_pattern_add_color_stop_rgba(linear, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(linear, 1, 0, 0, 1, 1);
    jgraphics_set_source(c.g, linear);
    jgraphics_pattern_destroy(linear);
    fillRectWithAlpha(c.g, 0, 0, 100, 10);
    EXPECT_GT(red(c.at(2, 5)), 240u);
    EXPECT_GT(blue(c.at(97, 5)), 240u);
    // Halfway along the line, red has fallen to about half of 255.
    EXPECT_NEAR(red(c.at(50, 5)), 128, 4);
}

TEST(Pattern, AConcentricRadialGradientReachesItsOuterRadius) {
    Canvas c;
    t_jpattern *radial = jgraphics_pattern_create_radial(50, 50, 0, 50, 50, 40);
    EXPECT_EQ(jgraphics_pattern_get_type(radial), JGRAPHICS_PATTERN_TYPE_RADIAL);
    jgraphics_pattern_add_color_stop_rgba(radial, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(radial, 1, 0, 0, 1, 1);
    jgraphics_set_source(c.g, radial);
    jgraphics_pattern_destroy(radial);
    jgraphics_paint(c.g);
    EXPECT_GT(red(c.at(50, 50)), 240u);
    // Pixel 70 is 20 from the centre, half of the outer radius 40, so red is near 128. Pixel 95 is
    // 45 away, past the last stop, and keeps that stop's blue.
    EXPECT_NEAR(red(c.at(70, 50)), 128, 8); // halfway out
    EXPECT_GT(blue(c.at(95, 50)), 250u);     // beyond the reach
}

TEST(Pattern, GradientsWithoutEnoughStopsPaintWhatTheStopsSay) {
    Canvas c;
    t_jpattern *none = jgraphics_pattern_create_linear(0, 0, 10, 0);
    jgraphics_set_source(c.g, none);
    fillRectWithAlpha(c.g, 0, 0, 10, 10);
    // Without stops a gradient paints nothing, not even black.
    EXPECT_EQ(c.at(5, 5), 0u);
    // The pattern is already the context's source. The stop added through the test's reference
    // shows in the next fill because both refer to the same object, and a single stop gives one
    // flat colour.
    jgraphics_pattern_add_color_stop_rgba(none, 7, 0, 1, 0, 1); // offsets clamp to 0..1
    fillRectWithAlpha(c.g, 0, 0, 10, 10);
    EXPECT_EQ(c.at(5, 5), argb(255, 0, 255, 0));
    jgraphics_pattern_destroy(none);

    // Start and end coincide, so there is no line to blend along, and the last stop's colour fills
    // the area.
    t_jpattern *flat = jgraphics_pattern_create_linear(5, 5, 5, 5);
    jgraphics_pattern_add_color_stop_rgba(flat, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(flat, 1, 0, 0, 1, 1);
    jgraphics_set_source(c.g, flat);
    jgraphics_pattern_destroy(flat);
    fillRectWithAlpha(c.g, 20, 0, 10, 10);
    EXPECT_EQ(c.at(25, 5), argb(255, 0, 0, 255));
}

TEST(Pattern, StopsAndMatricesOnlyWhereTheyBelong) {
    t_jpattern *solid = jgraphics_pattern_create_rgba(0.25, 0.5, 0.75, 2.0);
    // A solid pattern has no stops, so this call must leave its colour as it was.
    jgraphics_pattern_add_color_stop_rgba(solid, 0.5, 1, 1, 1, 1);
    auto *s = static_cast<tessel::graphics::SolidPattern *>(solid);
    EXPECT_EQ(s->red, 0.25);
    EXPECT_EQ(s->alpha, 2.0); // unclamped
    // The scale acts after the translation and multiplies it too: (3, 4) becomes (6, 8). In the
    // other order the offset would stay (3, 4).
    jgraphics_pattern_translate(solid, 3, 4);
    jgraphics_pattern_scale(solid, 2, 2);
    t_jmatrix m;
    jgraphics_pattern_get_matrix(solid, &m);
    EXPECT_EQ(m.x0, 6);
    EXPECT_EQ(m.y0, 8);
    EXPECT_EQ(m.xx, 2);
    jgraphics_pattern_rotate(solid, 0);
    t_jmatrix set{1, 0, 0, 1, -1, -2};
    // Setting a matrix replaces the accumulated one instead of combining with it.
    jgraphics_pattern_set_matrix(solid, &set);
    jgraphics_pattern_get_matrix(solid, &m);
    EXPECT_EQ(m.y0, -2);
    jgraphics_pattern_set_extend(solid, JGRAPHICS_EXTEND_REFLECT);
    EXPECT_EQ(jgraphics_pattern_get_extend(solid), JGRAPHICS_EXTEND_REFLECT);
    EXPECT_EQ(jgraphics_pattern_get_surface(solid), nullptr);
    // The call returns its argument and adds a reference, which is why two destroys follow for one
    // create.
    EXPECT_EQ(jgraphics_pattern_reference(solid), solid);
    jgraphics_pattern_destroy(solid);
    jgraphics_pattern_destroy(solid);
    jgraphics_pattern_destroy(nullptr);
    jgraphics_pattern_translate(nullptr, 1, 1);
    EXPECT_EQ(jgraphics_pattern_get_surface(nullptr), nullptr);
}

TEST(Pattern, TheSharedSourceIsAOnePixelCheckerboard) {
    // Has to run before the shared source is selected by index below.
    jgraphics_init_shared_sources();
    Canvas c(8, 8);
    jgraphics_set_source_shared(c.g, 0);
    jgraphics_paint(c.g);
    // The colour follows the parity of x + y: even is black and odd is white, so (7, 6) with sum
    // 13 is white.
    EXPECT_EQ(c.at(0, 0), argb(255, 0, 0, 0));
    EXPECT_EQ(c.at(1, 0), argb(255, 255, 255, 255));
    EXPECT_EQ(c.at(1, 1), argb(255, 0, 0, 0));
    EXPECT_EQ(c.at(7, 6), argb(255, 255, 255, 255));
    t_jpattern *before = c.g->state->source;
    // An index outside the table leaves the current source in place instead of clearing it.
    jgraphics_set_source_shared(c.g, 3); // no such entry
    EXPECT_EQ(c.g->state->source, before);
}

// Value initialisation zeroes the fields not set here, including autogradient, so the second
// colour is used as given, from red to blue.
t_jfill gradientFill(double angle, double proportion) {
    t_jfill f{};
    f.gradient = 1;
    f.angle = angle;
    f.proportion = proportion;
    f.color1 = {1, 0, 0, 1};
    f.color2 = {0, 0, 1, 1};
    return f;
}

TEST(Pattern, StyleFillsBecomeSourcesOverTheRectanglesSize) {
    Canvas c;
    t_jfill f = gradientFill(0, 0.5);
    t_rect r{0, 0, 100, 20};
    t_jpattern *p = jgraphics_attr_setfill_impl(c.g, &f, &r);
    ASSERT_TRUE(p);
    auto *g = static_cast<tessel::graphics::GradientPattern *>(p);
    // Angle 0 runs left to right at half height, from (0, 10) to (100, 10) in the 100 by 20
    // rectangle. A proportion of 0.5 is the natural middle and needs no third colour.
    EXPECT_NEAR(g->gradient.point1.x, 0, 1e-4);
    EXPECT_NEAR(g->gradient.point1.y, 10, 1e-4);
    EXPECT_NEAR(g->gradient.point2.x, 100, 1e-4);
    EXPECT_NEAR(g->gradient.point2.y, 10, 1e-4);
    EXPECT_EQ(g->gradient.getNumColours(), 2);
    // The call both installs the pattern as the source and returns it with a reference for the
    // caller, which the test then releases.
    EXPECT_EQ(c.g->state->source, p);
    jgraphics_pattern_destroy(p);

    // 90 degrees runs bottom to top; a proportion moves the middle colour.
    t_jfill up = gradientFill(90, 0.25);
    p = jgraphics_attr_setfill_impl(c.g, &up, &r);
    g = static_cast<tessel::graphics::GradientPattern *>(p);
    EXPECT_NEAR(g->gradient.point1.y, 20, 1e-4);
    EXPECT_NEAR(g->gradient.point2.y, 0, 1e-4);
    // With proportion 0.25 a middle stop is added at position 0.25, hence three colours instead of
    // two.
    EXPECT_EQ(g->gradient.getNumColours(), 3);
    EXPECT_NEAR(g->gradient.getColourPosition(1), 0.25, 1e-9);
    jgraphics_pattern_destroy(p);

    // The automatic end colour is colour 1 scaled.
    t_jfill autoFill = gradientFill(0, 0.5);
    autoFill.autogradient = 0.5;
    p = jgraphics_attr_setfill_impl(c.g, &autoFill, &r);
    g = static_cast<tessel::graphics::GradientPattern *>(p);
    // Colour 1 is full red, and scaled by 0.5 it gives 128. The blue of color2 is not used.
    EXPECT_EQ(g->gradient.getColour(1), juce::Colour(128, 0, 0));
    jgraphics_pattern_destroy(p);

    t_jfill solid{};
    solid.color = {0, 1, 0, 1};
    // A plain fill creates no pattern: null is returned, there is nothing to release, and the
    // colour is found in the context's state.
    EXPECT_EQ(jgraphics_attr_setfill_impl(c.g, &solid, &r), nullptr);
    EXPECT_EQ(c.g->state->sourceColour, juce::Colours::lime);
}

TEST(Pattern, StyleFillsGoStraightIntoAToolkitGraphics) {
    juce::Image image(juce::Image::ARGB, 100, 10, true);
    juce::Graphics g(image);
    t_jfill f = gradientFill(0, 0.5);
    // Besides the angle, this test fills in pt1 and pt2, running from 0 to 1 at half height. Red
    // at the left edge and blue at the right show that the blend spans the whole 100 pixels.
    f.pt1 = {0, 0.5};
    f.pt2 = {1, 0.5};
    // Sets the fill of the graphics object without painting; fillAll then applies it to the image.
    jfill_setgraphicsfill(&f, 0, 0, 100, 10, &g);
    g.fillAll();
    EXPECT_GT(image.getPixelAt(1, 5).getRed(), 240);
    EXPECT_GT(image.getPixelAt(98, 5).getBlue(), 240);
    t_jfill solid{};
    solid.color = {0, 1, 0, 1};
    jfill_setgraphicsfill(&solid, 0, 0, 100, 10, &g);
    g.fillAll();
    EXPECT_EQ(image.getPixelAt(50, 5), juce::Colours::lime);
}

} // namespace

namespace {

// Null patterns, surfaces, fonts and layouts from a plug-in are ignored or
// answer nothing.
TEST(NullRecords, PatternsSurfacesFontsAndLayoutsTakeNull) {
    t_jmatrix m{2, 0, 0, 2, 0, 0};
    jgraphics_pattern_add_color_stop_rgba(nullptr, 0.5, 1, 0, 0, 1);
    jgraphics_pattern_destroy(nullptr);
    EXPECT_EQ(jgraphics_pattern_reference(nullptr), nullptr);
    EXPECT_EQ(jgraphics_pattern_get_surface(nullptr), nullptr);
    jgraphics_pattern_set_matrix(nullptr, &m);
    jgraphics_pattern_get_matrix(nullptr, &m);
    jgraphics_pattern_translate(nullptr, 1, 1);
    jgraphics_pattern_set_extend(nullptr, JGRAPHICS_EXTEND_REPEAT);
    // Whatever comes back for a null surface can go straight to destroy, which accepts null as
    // well.
    t_jpattern *p = jgraphics_pattern_create_for_surface(nullptr);
    jgraphics_pattern_destroy(p);

    jgraphics_surface_destroy(nullptr);
    EXPECT_EQ(jgraphics_surface_reference(nullptr), nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(nullptr), 0);
    t_jrgba c{1, 1, 1, 1};
    jgraphics_image_surface_get_pixel(nullptr, 0, 0, &c);
    jgraphics_image_surface_set_pixel(nullptr, 0, 0, c);

    jfont_destroy(nullptr);
    double w = 5, h = 5;
    jfont_text_measure(nullptr, "abc", &w, &h);
    EXPECT_EQ(jfont_get_family(nullptr), gensym(""));
    EXPECT_EQ(jfont_get_font_size(nullptr), 0);

    jtextlayout_destroy(nullptr);
    jtextlayout_settext(nullptr, "abc", nullptr);
    jtextlayout_draw(nullptr, nullptr);
    EXPECT_EQ(jtextlayout_getnumchars(nullptr), 0);
    t_jpath *empty = jtextlayout_createpath(nullptr);
    // Unlike the other getters, this one must return a real, empty path even for a null layout,
    // and the caller has to destroy it.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(jgraphics_path_getpathelems(empty, nullptr), 0);
    jgraphics_path_destroy(empty);
    t_jtextlayout *layout = jtextlayout_create();
    jtextlayout_settext(layout, "abc", nullptr);
    // Here the layout is real and the context is null, the reverse of a missing layout.
    jtextlayout_draw(layout, nullptr);
    jtextlayout_destroy(layout);
}

} // namespace
