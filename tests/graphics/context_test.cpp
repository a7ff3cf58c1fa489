/*
 * Draws through contexts and reads back pixels, matrices and state to check what the calls did.
 * Points go through the user matrix, which the transform calls change, and then through a base
 * transform that holds the zoom or paint offset and stays hidden from callers. Saves and groups
 * stack on a context and are undone by restore, pop or destroy. Contexts are made on image
 * surfaces, on a private surface or on a juce::Graphics that outlives them, and the closing test
 * passes null in place of a context.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drawing_support.h"
#include "graphics/context.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/matrix.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"

using tessel::test::Canvas;
using tessel::test::kBlack;
using tessel::test::kRed;
using tessel::test::newSurface;
using tessel::test::pixelAt;
using tessel::test::SurfacePtr;

namespace {

// Fills with whatever source, matrix and clip the context holds at that moment, so tests set those
// first.
void fillRect(t_jgraphics *g, double x, double y, double w, double h) {
    jgraphics_rectangle(g, x, y, w, h);
    jgraphics_fill(g);
}

// Compares exactly, so it suits a matrix that was never changed, was reset or was restored, but
// not one computed back to identity with rounding.
bool isIdentity(t_jgraphics *g) {
    t_jmatrix m;
    jgraphics_get_matrix(g, &m);
    return m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1 && m.x0 == 0 && m.y0 == 0;
}

TEST(Context, AFreshContextHasTheDefaultStateAndFillsBlack) {
    Canvas c;
    EXPECT_EQ(jgraphics_get_line_width(c.g), 1.0);
    EXPECT_EQ(jgraphics_get_line_cap(c.g), JGRAPHICS_LINE_CAP_BUTT);
    EXPECT_EQ(jgraphics_get_line_join(c.g), JGRAPHICS_LINE_JOIN_MITER);
    EXPECT_EQ(jgraphics_get_fill_rule(c.g), JGRAPHICS_FILL_RULE_WINDING);
    EXPECT_TRUE(isIdentity(c.g));
    EXPECT_EQ(jgraphics_pattern_get_type(c.g->state->source), JGRAPHICS_PATTERN_TYPE_SOLID);
    EXPECT_EQ(jgraphics_get_target(c.g), c.surface.get());
    EXPECT_EQ(c.surface->refcount, 3); // creator, context, state
    fillRect(c.g, 10, 10, 20, 20);
    EXPECT_EQ(c.at(15, 15), kBlack);
    // The rectangle ends at x = 30, so this pixel stays fully transparent.
    EXPECT_EQ(c.at(35, 15), 0u);
}

TEST(Context, SettingsAreStoredAsGiven) {
    Canvas c;
    jgraphics_set_line_width(c.g, 3.5);
    // The casts pass plain numbers to show that the setters store them without checking or
    // limiting.
    jgraphics_set_line_cap(c.g, t_jgraphics_line_cap(7));
    jgraphics_set_line_join(c.g, t_jgraphics_line_join(9));
    jgraphics_set_fill_rule(c.g, t_jgraphics_fill_rule(4));
    EXPECT_EQ(jgraphics_get_line_width(c.g), 3.5);
    EXPECT_EQ(int(jgraphics_get_line_cap(c.g)), 7);
    EXPECT_EQ(int(jgraphics_get_line_join(c.g)), 9);
    EXPECT_EQ(int(jgraphics_get_fill_rule(c.g)), 4);
    const double dashes[] = {4, 2};
    jgraphics_set_dash(c.g, dashes, 2, 1.5);
    EXPECT_EQ(c.g->state->dashCount, 2);
    // A count of 0 removes the dashes, yet the new offset is still stored.
    jgraphics_set_dash(c.g, dashes, 0, 3.0);
    EXPECT_EQ(c.g->state->dashCount, 0);
    EXPECT_EQ(c.g->state->dashOffset, 3.0);
    jgraphics_set_dash(c.g, nullptr, 5, 0); // no lengths: no dashes
    EXPECT_EQ(c.g->state->dashCount, 0);
}

TEST(Context, RestoreBringsBackTheMatrixAndTheClip) {
    Canvas c;
    jgraphics_save(c.g);
    // Moving before clipping matters: the clip is given in user coordinates and is fixed on the
    // surface by the matrix in force at that time.
    jgraphics_translate(c.g, 10, 0);
    jgraphics_clip(c.g, 0, 0, 10, 10); // (10, 0)-(20, 10) on the surface
    // User x from -10 to 90 covers surface x from 0 to 100, so the clip is the one thing that
    // limits this fill.
    fillRect(c.g, -10, 0, 100, 100);
    EXPECT_EQ(c.at(15, 5), kBlack);
    EXPECT_EQ(c.at(5, 5), 0u);
    EXPECT_EQ(c.at(15, 15), 0u);
    jgraphics_restore(c.g);
    jgraphics_restore(c.g); // nothing saved: nothing happens
    EXPECT_TRUE(isIdentity(c.g));
    fillRect(c.g, 0, 0, 100, 100);
    EXPECT_EQ(c.at(5, 50), kBlack);
}

TEST(Context, TransformsApplyBeforeTheExistingMatrixAndKeepTheirInverse) {
    Canvas c;
    // Each later transform acts on a point before the earlier ones. With the scale added after the
    // move, x becomes 1 * 2 + 10 = 12 and y becomes 1 * 3 + 20 = 23.
    jgraphics_translate(c.g, 10, 20);
    jgraphics_scale(c.g, 2, 3);
    double x = 1, y = 1;
    jgraphics_user_to_device(c.g, &x, &y);
    EXPECT_NEAR(x, 12, 1e-5); // scaled first, then translated
    EXPECT_NEAR(y, 23, 1e-5);
    jgraphics_device_to_user(c.g, &x, &y);
    EXPECT_NEAR(x, 1, 1e-5);
    EXPECT_NEAR(y, 1, 1e-5);
    // The rotation now acts first: (1, 0) turns to (0, 1), is scaled to (0, 3) and moved to (10,
    // 23). Mapping back checks that the inverse was updated along with the matrix.
    jgraphics_rotate(c.g, M_PI / 2);
    x = 1, y = 0;
    jgraphics_user_to_device(c.g, &x, &y);
    EXPECT_NEAR(x, 10, 1e-5);
    EXPECT_NEAR(y, 23, 1e-5);
    jgraphics_device_to_user(c.g, &x, &y);
    EXPECT_NEAR(x, 1, 1e-5);
    EXPECT_NEAR(y, 0, 1e-5);

    t_jmatrix m;
    jgraphics_matrix_init(&m, 2, 0, 0, 2, 5, 5);
    // Setting replaces the matrix, whereas transform combines with it: 0 goes to 5, then to 5 * 2
    // + 5 = 15.
    jgraphics_set_matrix(c.g, &m);
    jgraphics_transform(c.g, &m); // (2, 2, 5, 5) first, then the same again
    x = 0, y = 0;
    jgraphics_user_to_device(c.g, &x, &y);
    EXPECT_NEAR(x, 15, 1e-5);
    jgraphics_device_to_user(c.g, &x, &y);
    EXPECT_NEAR(x, 0, 1e-5);
    jgraphics_identity_matrix(c.g);
    EXPECT_TRUE(isIdentity(c.g));
}

TEST(Context, ZoomLivesInTheBaseTransform) {
    SurfacePtr s = newSurface(100, 100);
    t_jgraphics *g = jgraphics_create_zoomed(s.get(), 2);
    // The zoom does not show in the user matrix, so code that saves or resets that matrix cannot
    // lose it. Ten units still cover twenty pixels, which puts 19 inside and 21 outside.
    EXPECT_TRUE(isIdentity(g));
    fillRect(g, 0, 0, 10, 10);
    EXPECT_EQ(pixelAt(s.get(), 19, 19), kBlack);
    EXPECT_EQ(pixelAt(s.get(), 21, 21), 0u);
    jgraphics_destroy(g);
}

TEST(Context, AClipUnderRotationIsTheUprightRectangleOfItsCorners) {
    Canvas c;
    jgraphics_translate(c.g, 50, 0);
    jgraphics_rotate(c.g, M_PI / 4);
    // Corners (0, 0) -> (50, 0) and (20, 20) -> (50, 28.3): an upright strip
    // of width 0 would clip everything, so take one that spans both axes.
    jgraphics_clip(c.g, 0, 0, 40, 0); // (50, 0)-(78.3, 28.3)
    // The clip was already turned into surface coordinates, so resetting the matrix does not move
    // it, and the fill can probe it in plain pixels.
    jgraphics_identity_matrix(c.g);
    fillRect(c.g, 0, 0, 100, 100);
    EXPECT_EQ(c.at(55, 2), kBlack);   // in the upright rectangle but outside the rotated one
    EXPECT_EQ(c.at(75, 25), kBlack);
    EXPECT_EQ(c.at(45, 10), 0u);
    EXPECT_EQ(c.at(80, 10), 0u);
    EXPECT_EQ(c.at(60, 30), 0u);
}

TEST(Context, AClipReachingBeyondTheIntRangeKeepsWhatItCovers) {
    struct Case {
        // The edges go past the int limit of 2147483647, so they have to be limited before they
        // become integers. In the second case the right edge is -1e10 + 1e10 + 50 = 50; in the
        // third it is 0, which leaves nothing of the surface.
        double x, y, width, height;
        uint32_t inside, outside; // at (25, 25) and (75, 75)
    } const cases[] = {
        {-3e9, -3e9, 6e9, 6e9, kBlack, kBlack}, // the whole surface and far beyond
        {-1e10, -1e10, 1e10 + 50, 1e10 + 50, kBlack, 0u}, // from far off up to (50, 50)
        {-1e300, 0, 1e300, 1e300, 0u, 0u},       // ends left of the surface
    };
    for (const Case &k : cases) {
        // A new canvas per case keeps the clip of one case from narrowing the next.
        Canvas c;
        jgraphics_clip(c.g, k.x, k.y, k.width, k.height);
        fillRect(c.g, 0, 0, 100, 100);
        EXPECT_EQ(c.at(25, 25), k.inside) << k.x << " " << k.width;
        EXPECT_EQ(c.at(75, 75), k.outside) << k.x << " " << k.width;
    }
}

TEST(Context, ANullTargetDrawsIntoAPrivateSurface) {
    t_jgraphics *g = jgraphics_create(nullptr);
    ASSERT_TRUE(g);
    t_jsurface *target = jgraphics_get_target(g);
    ASSERT_TRUE(target);
    EXPECT_EQ(jgraphics_image_surface_get_width(target), 1);
    // Reaches one unit past the single pixel on each side, so the pixel is covered whole.
    fillRect(g, -1, -1, 3, 3);
    // Looks at alpha, the top byte, and leaves a little room below 255.
    EXPECT_GT(pixelAt(target, 0, 0) >> 24, 250u);
    jgraphics_destroy(g); // frees the private surface (the sanitizer build checks)
    jgraphics_destroy(nullptr);
}

TEST(Context, DestroyingUndoesSavesLeftOnAPaintGraphics) {
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics paint(image);
    t_jmatrix identity;
    jgraphics_matrix_init_identity(&identity);
    t_jgraphics *g = jgraphics_create_for_paint(&paint, &identity, 40, 40);
    jgraphics_save(g);
    // Two saves are left open with a clip inside them. Destroying the context has to unwind both,
    // since the Graphics goes on being used by others.
    jgraphics_save(g);
    jgraphics_clip(g, 0, 0, 5, 5);
    jgraphics_destroy(g);
    // The next component painting through the same Graphics sees no clip.
    paint.fillAll(juce::Colours::red);
    // Lies outside the 5 by 5 clip, so it turns red only if that clip is gone.
    EXPECT_EQ(image.getPixelAt(30, 30), juce::Colours::red);
}

TEST(Context, PaintContextsDrawThroughTheirTransform) {
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics paint(image);
    t_jmatrix offset;
    // The offset becomes the base transform: the user origin lands on pixel (20, 20), while the
    // user matrix still reads as identity.
    jgraphics_matrix_init_translate(&offset, 20, 20);
    t_jgraphics *g = jgraphics_create_for_paint(&paint, &offset, 20, 20);
    EXPECT_TRUE(isIdentity(g));
    fillRect(g, 0, 0, 5, 5);
    EXPECT_EQ(image.getPixelAt(22, 22), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(2, 2), juce::Colour());
    jgraphics_destroy(g);
    // Without a Graphics to draw on, no context is made.
    EXPECT_EQ(jgraphics_create_for_paint(nullptr, &offset, 1, 1), nullptr);
}

TEST(Context, GroupsCollectDrawingAndComeBackAsASource) {
    juce::Image image(juce::Image::ARGB, 50, 30, true);
    juce::Graphics paint(image);
    t_jmatrix identity;
    jgraphics_matrix_init_identity(&identity);
    t_jgraphics *g = jgraphics_create_for_paint(&paint, &identity, 50, 30);
    jgraphics_push_group(g);
    t_jsurface *group = jgraphics_get_group_target(g);
    // While a group is open, drawing goes to a separate surface, but the plain target call still
    // answers with the original one.
    EXPECT_NE(group, jgraphics_get_target(g));
    // On a paint context the group takes its size from the width and height given at creation.
    EXPECT_EQ(jgraphics_image_surface_get_width(group), 50);
    EXPECT_EQ(jgraphics_image_surface_get_height(group), 30);
    jgraphics_set_source_rgb(g, 1, 0, 0);
    fillRect(g, 0, 0, 10, 10);
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colour()); // not on the paint Graphics yet
    // Popping makes the group the source and draws nothing by itself; the paint call below puts it
    // on the image.
    jgraphics_pop_group_to_source(g);
    EXPECT_EQ(jgraphics_get_group_target(g), jgraphics_get_target(g));
    jgraphics_paint(g);
    EXPECT_EQ(image.getPixelAt(5, 5), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(20, 20), juce::Colour());
    jgraphics_destroy(g);

    // A paint area of 0.4 x 0 still gets a group of one pixel.
    t_jgraphics *tiny = jgraphics_create_for_paint(&paint, &identity, 0.4, 0);
    jgraphics_push_group(tiny);
    EXPECT_EQ(jgraphics_image_surface_get_width(jgraphics_get_group_target(tiny)), 1);
    EXPECT_EQ(jgraphics_image_surface_get_height(jgraphics_get_group_target(tiny)), 1);
    // Popping as a surface hands it to the caller, who must destroy it.
    t_jsurface *popped = jgraphics_pop_group_surface(tiny);
    EXPECT_EQ(jgraphics_image_surface_get_width(popped), 1);
    jgraphics_surface_destroy(popped);
    jgraphics_destroy(tiny);
}

TEST(Context, AGroupOnAnImageContextCoversTheImage) {
    Canvas c(30, 20);
    // Set before the push, so the group inherits the shift. Its size still comes from the image,
    // 30 pixels wide, and not from user coordinates.
    jgraphics_translate(c.g, 5, 0);
    jgraphics_push_group(c.g);
    EXPECT_EQ(jgraphics_image_surface_get_width(jgraphics_get_group_target(c.g)), 30);
    jgraphics_set_source_rgb(c.g, 1, 0, 0);
    fillRect(c.g, 0, 0, 4, 4); // at (5, 0) in the group
    t_jpattern *p = jgraphics_pop_group(c.g);
    t_jmatrix m;
    jgraphics_pattern_get_matrix(p, &m);
    // The pattern matrix leads from user space to group pixels. User point (1, 1) is drawn at
    // surface (6, 1) and reads group pixel (6, 1), so the shift is not applied twice.
    EXPECT_EQ(m.x0, 5); // the user matrix of the state restored
    // Under that same matrix the group's pixels land where they were drawn.
    jgraphics_set_source(c.g, p);
    // The context must hold its own reference to the source, because the pattern is released here
    // before it is painted.
    jgraphics_pattern_destroy(p);
    jgraphics_paint(c.g);
    EXPECT_EQ(c.at(6, 1), kRed);
}

} // namespace

namespace {

// A plug-in may hand over a context it never got: every call takes null
// without touching memory.
TEST(Context, NullContextsAreIgnoredEverywhere) {
    t_jgraphics *g = nullptr;
    // The other arguments are valid where a call needs them, so the null context is what is being
    // tried.
    t_jmatrix m{1, 0, 0, 1, 0, 0};
    double x = 7, y = 7;
    jgraphics_save(g);
    jgraphics_restore(g);
    jgraphics_translate(g, 1, 1);
    jgraphics_scale(g, 2, 2);
    jgraphics_rotate(g, 1);
    jgraphics_transform(g, &m);
    jgraphics_set_matrix(g, &m);
    jgraphics_get_matrix(g, &m);
    jgraphics_identity_matrix(g);
    jgraphics_user_to_device(g, &x, &y);
    jgraphics_device_to_user(g, &x, &y);
    jgraphics_rectangle(g, 0, 0, 10, 10);
    jgraphics_move_to(g, 1, 1);
    jgraphics_line_to(g, 2, 2);
    jgraphics_curve_to(g, 1, 2, 3, 4, 5, 6);
    jgraphics_arc(g, 5, 5, 3, 0, 1);
    jgraphics_ellipse(g, 0, 0, 4, 4);
    jgraphics_close_path(g);
    jgraphics_new_path(g);
    jgraphics_fill(g);
    jgraphics_fill_preserve(g);
    jgraphics_stroke(g);
    jgraphics_paint(g);
    jgraphics_clip(g, 0, 0, 5, 5);
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_set_line_width(g, 3);
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
    jgraphics_set_dash(g, nullptr, 0, 0);
    jgraphics_select_font_face(g, "Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL);
    jgraphics_set_font_size(g, 12);
    jgraphics_show_text(g, "text");
    jgraphics_text_path(g, "text");
    jgraphics_rectangle_fill_fast(g, 0, 0, 2, 2);
    jgraphics_line_draw_fast(g, 0, 0, 2, 2, 1);
    jgraphics_push_group(g);
    jgraphics_pop_group_to_source(g);
    // The calls above return nothing to check and pass by not crashing. These three must still
    // answer: null for the path and the target, and 0 for the hit test.
    EXPECT_EQ(jgraphics_copy_path(g), nullptr);
    EXPECT_EQ(jgraphics_get_target(g), nullptr);
    EXPECT_EQ(jgraphics_in_fill(g, 1, 1), 0);
}

} // namespace
