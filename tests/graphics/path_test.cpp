/*
 * Builds paths through the C drawing calls and checks them in three ways: as the element list of a
 * copied path, as the path object inside the context, and as pixels on the surface after a fill or
 * stroke. The small helpers cover the first two and Canvas supplies a context with pixel reads.
 * Path, matrix, source and line settings stay in the context between calls, so a test that reuses
 * one canvas starts a new path, resets the matrix or clears the surface between steps. Expected
 * numbers come from plain geometry on small shapes, with tolerances where curves or blending are
 * involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "drawing_support.h"
#include "graphics/context.h"
#include "graphics/path.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/memory.h"

using tessel::test::argb;
using tessel::test::Canvas;
using tessel::test::kBlack;
using tessel::test::newSurface;
using tessel::test::pixelAt;
using tessel::test::SurfacePtr;

namespace {

// Works on a copy of the context's path, so reading it leaves the context untouched. Both the copy
// and the element array belong to the caller: the array is released with sysmem_freeptr, the copy
// with jgraphics_path_destroy.
std::vector<t_jgraphics_path_elem> elements(t_jgraphics *g) {
    t_jpath *copy = jgraphics_copy_path(g);
    t_jgraphics_path_elem *e = nullptr;
    long n = jgraphics_path_getpathelems(copy, &e);
    // The vector takes its own copy of the elements, so it has to be built before the array is
    // freed. For an empty path e is null and n is 0, which gives an empty range.
    std::vector<t_jgraphics_path_elem> out(e, e + n);
    sysmem_freeptr(e);
    jgraphics_path_destroy(copy);
    return out;
}

std::vector<int> types(t_jgraphics *g) {
    std::vector<int> out;
    for (const auto &e : elements(g)) out.push_back(e.type);
    return out;
}

// Reads the stored path directly, with no conversion back to user space. The result is in device
// coordinates: an ellipse 10 wide under a scale of 2 measures 20 here.
juce::Rectangle<float> bounds(t_jgraphics *g) { return g->path.getBounds(); }

void currentPoint(t_jgraphics *g, double *x, double *y) { jgraphics_get_current_point(g, x, y); }

TEST(Path, RectanglesAreNormalised) {
    Canvas c;
    // A width of -10 from x 20 spans x 10 to 20, the same area as x 10 with width 10. The element
    // lists must match in order too, so the start corner may not depend on the sign.
    jgraphics_rectangle(c.g, 20, 5, -10, 8);
    auto flipped = elements(c.g);
    jgraphics_new_path(c.g);
    jgraphics_rectangle(c.g, 10, 5, 10, 8);
    auto plain = elements(c.g);
    ASSERT_EQ(flipped.size(), plain.size());
    EXPECT_EQ(plain.size(), 6u); // move, four lines, close
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(flipped[i].type, plain[i].type);
        EXPECT_EQ(flipped[i].x1, plain[i].x1);
        EXPECT_EQ(flipped[i].y1, plain[i].y1);
    }
    EXPECT_EQ(plain[0].type, JGRAPHICS_PATH_MOVETO);
    EXPECT_EQ(plain[5].type, JGRAPHICS_PATH_CLOSEPATH);
    EXPECT_EQ(jgraphics_path_getpathelems(nullptr, nullptr), 0);
    jgraphics_new_path(c.g);
    // Starts as a non-null address that is never dereferenced, so the null check below proves that
    // the call wrote the pointer even though there was nothing to return.
    t_jgraphics_path_elem *none = reinterpret_cast<t_jgraphics_path_elem *>(&c);
    t_jpath *empty = jgraphics_copy_path(c.g);
    EXPECT_EQ(jgraphics_path_getpathelems(empty, &none), 0);
    EXPECT_EQ(none, nullptr);
    jgraphics_path_destroy(empty);
}

// Angles are in radians with y growing downwards, so a point at angle a is (50 + 20 cos a, 50 + 20
// sin a) and growing angles run clockwise on screen. Uncut, 7π would end at x 30; the expected x
// 70 is the start point again, reached after a single turn.
TEST(Path, ArcsRunClockwiseAndAtMostOneTurn) {
    struct Case {
        double a1, a2, endX, endY;
    } const cases[] = {
        {0, -M_PI / 2, 50, 30},   // three quarters clockwise, ending at the top
        {0, M_PI / 2, 50, 70},    // a quarter, ending at the bottom
        {0, 7 * M_PI, 70, 50},    // one full turn, not three and a half
    };
    for (const auto &c : cases) {
        Canvas canvas;
        jgraphics_arc(canvas.g, 50, 50, 20, c.a1, c.a2);
        double x = 0, y = 0;
        currentPoint(canvas.g, &x, &y);
        EXPECT_NEAR(x, c.endX, 0.01) << c.a1 << " " << c.a2;
        EXPECT_NEAR(y, c.endY, 0.01) << c.a1 << " " << c.a2;
    }
    // Far-off angles are reduced at once, not a turn at a time: the arc ends
    // somewhere on its circle.
    Canvas far;
    // Adding 2π to -1e300 gives -1e300 again in a double, so a loop that added one turn at a time
    // would never finish.
    jgraphics_arc(far.g, 50, 50, 20, M_PI, -1e300);
    double fx = 0, fy = 0;
    currentPoint(far.g, &fx, &fy);
    EXPECT_NEAR(std::hypot(fx - 50, fy - 50), 20, 0.01);

    Canvas ccw;
    jgraphics_arc_negative(ccw.g, 50, 50, 20, 0, M_PI / 2); // three quarters counter-clockwise
    double x = 0, y = 0;
    currentPoint(ccw.g, &x, &y);
    EXPECT_NEAR(x, 50, 0.01);
    EXPECT_NEAR(y, 70, 0.01);
    // The end point is the same whichever way the arc runs, so the height tells the directions
    // apart. Three quarters counter-clockwise passes the top and spans y 30 to 70, which is 40;
    // the clockwise quarter would span only 50 to 70.
    EXPECT_NEAR(ccw.g->path.getBounds().getHeight(), 40, 0.5);
}

// Far from 0 a single float no longer changes by the toolkit's step along
// an arc. Arcs there (a phase that keeps growing, say) must still end, on
// the same circle points as near 0. Run in a child with an alarm, so an arc
// that never ends fails the test.
TEST(Path, ArcsFarFromZeroEndWhereTheyWouldNearZero) {
    // Returns the number of wrong results, which becomes the child's exit code, so 0 means
    // success.
    auto check = [] {
        // If an arc never returns, SIGALRM kills the child after ten seconds. Death by signal is
        // not an exit with code 0, so the expectation fails instead of the test run hanging.
        alarm(10);
        int wrong = 0;
        for (double a1 : {2e6, -5e7, 1e9}) {
            Canvas arc;
            // Floats near 2e6 are 0.125 apart and near 1e9 they are 64 apart, so there the whole
            // one-radian span would vanish in a float. The expected end is therefore computed in
            // double.
            jgraphics_arc(arc.g, 50, 50, 20, a1, a1 + 1);
            double x = 0, y = 0;
            currentPoint(arc.g, &x, &y);
            wrong += std::hypot(x - (50 + 20 * std::cos(a1 + 1)), y - (50 + 20 * std::sin(a1 + 1))) > 0.01;
            Canvas back;
            jgraphics_arc_negative(back.g, 50, 50, 20, a1, a1 - 1);
            currentPoint(back.g, &x, &y);
            wrong += std::hypot(x - (50 + 20 * std::cos(a1 - 1)), y - (50 + 20 * std::sin(a1 - 1))) > 0.01;
            Canvas pie;
            jgraphics_piesegment(pie.g, 50, 50, 20, a1, a1 + 1, 0.5);
            // The full circle's box runs from 30 to 70. Widened by 0.1 on each side it becomes
            // 29.9 to 70.1, and no part of the pie segment may leave it.
            wrong += !juce::Rectangle<float>(29.9f, 29.9f, 40.2f, 40.2f).contains(bounds(pie.g));
        }
        // Angles so far apart that their whole turns cannot be counted in a
        // double: the arc still ends, somewhere on its circle.
        for (double a1 : {3e17, 1e25, -1e300})
            for (double a2 : {-1e300, 1e300}) {
                Canvas arc;
                jgraphics_arc(arc.g, 50, 50, 20, a1, a2);
                double x = 0, y = 0;
                currentPoint(arc.g, &x, &y);
                wrong += std::abs(std::hypot(x - 50, y - 50) - 20) > 0.01;
                // These two calls have no position check; what counts is that they return before
                // the alarm.
                jgraphics_arc_negative(arc.g, 50, 50, 20, a1, a2);
                jgraphics_piesegment(arc.g, 50, 50, 20, a1, a2, 0.5);
            }
        return wrong;
    };
    // The count can reach at most 3 × 3 + 6 = 15, which fits an exit status without wrapping to 0.
    // _Exit ends the child without running exit handlers or static destructors inherited from the
    // test program.
    EXPECT_EXIT(std::_Exit(check()), ::testing::ExitedWithCode(0), "");
}

TEST(Path, AnArcJoinsTheCurrentPathUnlessItIsEmpty) {
    Canvas c;
    jgraphics_move_to(c.g, 0, 0); // a lone move leaves the path empty
    jgraphics_arc(c.g, 50, 50, 10, 0, M_PI);
    auto afterMove = types(c.g);
    ASSERT_GE(afterMove.size(), 3u);
    // Element 0 is the lone move to (0, 0), and element 1 is the arc's own move, so no line runs
    // from the origin to the arc.
    EXPECT_EQ(afterMove[1], JGRAPHICS_PATH_MOVETO);
    jgraphics_new_path(c.g);
    jgraphics_move_to(c.g, 0, 0);
    jgraphics_line_to(c.g, 10, 0);
    jgraphics_arc(c.g, 50, 50, 10, 0, M_PI);
    auto afterLine = elements(c.g);
    EXPECT_EQ(afterLine[2].type, JGRAPHICS_PATH_LINETO); // a line to the arc's start
    // The arc starts at angle 0, so the joining line ends at x 50 + 10 = 60.
    EXPECT_NEAR(afterLine[2].x1, 60, 0.01);
}

TEST(Path, OvalsIgnoreTheUserMatrixAndEllipsesFollowIt) {
    Canvas c;
    jgraphics_scale(c.g, 2, 2);
    jgraphics_oval(c.g, 0, 0, 10, 10);
    EXPECT_NEAR(bounds(c.g).getWidth(), 10, 0.1);
    jgraphics_new_path(c.g);
    jgraphics_ellipse(c.g, 0, 0, 10, 10);
    EXPECT_NEAR(bounds(c.g).getWidth(), 20, 0.1);
}

TEST(Path, RoundedRectanglesClampTheirCorners) {
    Canvas c;
    jgraphics_rectangle_rounded(c.g, 10, 10, 40, 20, 0, 0);
    // With corner size 0 no curve elements may appear, just the straight outline.
    for (int t : types(c.g)) EXPECT_TRUE(t == JGRAPHICS_PATH_MOVETO || t == JGRAPHICS_PATH_LINETO || t == JGRAPHICS_PATH_CLOSEPATH);
    jgraphics_new_path(c.g);
    jgraphics_rectangle_rounded(c.g, 10, 10, 40, 20, 100, 100); // clamped to 40 x 20
    EXPECT_EQ(bounds(c.g), juce::Rectangle<float>(10, 10, 40, 20));
    jgraphics_fill(c.g);
    EXPECT_EQ(c.at(30, 20), kBlack); // the middle
    // Corners clamped to the full 40 by 20 leave roughly an ellipse around (30, 20) with half axes
    // 20 and 10. Pixel (11, 11) lies well outside it although it is inside the rectangle.
    EXPECT_EQ(c.at(11, 11), 0u);     // a corner cut off
}

TEST(Path, StrokesScaleWithTheZoomWhetherOrNotDashed) {
    for (bool dashed : {false, true}) {
        SurfacePtr s = newSurface(100, 100);
        t_jgraphics *g = jgraphics_create_zoomed(s.get(), 3);
        jgraphics_set_line_width(g, 2);
        if (dashed) {
            const double dashes[] = {20, 2};
            jgraphics_set_dash(g, dashes, 2, 0);
        }
        jgraphics_move_to(g, 2, 16);
        jgraphics_line_to(g, 30, 16); // toolkit y 48, 6 units wide: 45..51
        jgraphics_stroke(g);
        // Rows 45 and 50 are the first and last full rows of the band. Rows 43 and 52 lie clear of
        // it, which leaves a row of slack on each side.
        EXPECT_EQ(pixelAt(s.get(), 20, 45), kBlack) << dashed;
        EXPECT_EQ(pixelAt(s.get(), 20, 50), kBlack) << dashed;
        EXPECT_EQ(pixelAt(s.get(), 20, 43), 0u) << dashed;
        EXPECT_EQ(pixelAt(s.get(), 20, 52), 0u) << dashed;
        // The zoom scales the dashes as well: the line starts at x 6, the first dash is 20 × 3 =
        // 60 long, and the gap runs from 66 to 72. Pixel 69 is its middle, empty when dashed and
        // painted when solid.
        EXPECT_EQ(pixelAt(s.get(), 6 + 60 + 3, 48) == 0, dashed) << "the gap after the first dash";
        jgraphics_destroy(g);
    }
}

TEST(Path, DashesThatCannotBeWalkedStrokeSolid) {
    // A pattern of zeros makes no progress along the line, a negative or NaN length has no meaning
    // as a distance, and 1e-9 would cut the 80 unit line into some 8e10 pieces.
    const std::vector<double> cases[] = {{0, 0}, {-1, 4}, {NAN, 2}, {1e-9}};
    for (const auto &dashes : cases) {
        Canvas c;
        jgraphics_set_dash(c.g, dashes.data(), int(dashes.size()), 0);
        jgraphics_set_line_width(c.g, 4);
        jgraphics_move_to(c.g, 10, 50);
        jgraphics_line_to(c.g, 90, 50);
        jgraphics_stroke(c.g);
        EXPECT_EQ(c.at(50, 50), kBlack);
    }
}

TEST(Path, JoinsAndCapsOutsideTheNamedValuesBevelAndSquare) {
    Canvas c;
    jgraphics_set_line_width(c.g, 10);
    auto corner = [&](int join) {
        jgraphics_set_line_join(c.g, t_jgraphics_line_join(join));
        jgraphics_move_to(c.g, 10, 50);
        jgraphics_line_to(c.g, 50, 10);
        jgraphics_line_to(c.g, 90, 50);
        jgraphics_stroke(c.g);
    };
    // The corner at (50, 10) is a right angle and the line is 10 wide. A mitre tip stands 5 × √2 ≈
    // 7.07 above it, at y 2.93, and a bevel 5 / √2 ≈ 3.54, at y 6.46. Row 4 lies between the two
    // and separates the joins.
    corner(JGRAPHICS_LINE_JOIN_MITER);
    EXPECT_EQ(c.alpha(50, 4), 255u); // the mitre's tip reaches y 2.9
    // Without the clear, the mitre's pixels would still be there and hide the bevel.
    jgraphics_image_surface_clear(c.surface.get(), 0, 0, 100, 100);
    corner(7);
    EXPECT_EQ(c.alpha(50, 4), 0u);   // a bevel stops at y 6.5

    auto line = [&](int cap) {
        jgraphics_image_surface_clear(c.surface.get(), 0, 0, 100, 100);
        jgraphics_set_line_cap(c.g, t_jgraphics_line_cap(cap));
        jgraphics_move_to(c.g, 20, 50);
        jgraphics_line_to(c.g, 80, 50);
        jgraphics_stroke(c.g);
    };
    // The line ends at x 80 with a half width of 5. A butt cap stops there, a round cap reaches x
    // 85 on the centre line, and a square cap fills the box up to (85, 55). Pixel (84, 54) is more
    // than 5 from the end point, so it is painted by the square cap but not by the round one.
    line(JGRAPHICS_LINE_CAP_BUTT);
    EXPECT_EQ(c.alpha(82, 50), 0u);
    line(JGRAPHICS_LINE_CAP_ROUND);
    EXPECT_EQ(c.alpha(82, 50), 255u);
    EXPECT_EQ(c.alpha(84, 54), 0u);
    line(7);
    EXPECT_EQ(c.alpha(84, 54), 255u);
}

TEST(Path, QueriesAnswerInUserSpace) {
    Canvas c;
    jgraphics_move_to(c.g, 1, 2);
    jgraphics_line_to(c.g, 5, 9);
    double x1, y1, x2, y2;
    jgraphics_fill_extents(c.g, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(y1, 2);
    EXPECT_EQ(x2, 5);
    EXPECT_EQ(y2, 9);
    jgraphics_fill_extents(c.g, nullptr, nullptr, nullptr, nullptr);

    jgraphics_new_path(c.g);
    jgraphics_translate(c.g, 10, 10);
    jgraphics_rectangle(c.g, 0, 0, 20, 20);
    // The translation puts the rectangle at 10 to 30 in device space. The query point (5, 5) is
    // moved the same way to (15, 15), inside, while (25, 5) becomes (35, 15), outside.
    EXPECT_TRUE(jgraphics_in_fill(c.g, 5, 5));
    EXPECT_FALSE(jgraphics_in_fill(c.g, 25, 5));
    EXPECT_TRUE(jgraphics_path_intersects_line(c.g, -5, 10, 5, 10));
    EXPECT_FALSE(jgraphics_path_intersects_line(c.g, 30, 0, 30, 30));
    jgraphics_fill_extents(c.g, &x1, &y1, &x2, &y2);
    // The extents are converted back through the matrix: 10 to 30 on the device reads as 0 to 20.
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 20);
    double px = -1, py = -1;
    jgraphics_rel_move_to(c.g, 3, 4);
    jgraphics_get_current_point(c.g, &px, &py);
    EXPECT_NEAR(px, 3, 1e-5); // after the close, the current point is the start
    EXPECT_NEAR(py, 4, 1e-5);
    jgraphics_rel_line_to(c.g, 1, 1);
    // The curve's offsets count from the current point (4, 5), not from one another, so it ends at
    // (6, 7).
    jgraphics_rel_curve_to(c.g, 1, 0, 1, 1, 2, 2);
    jgraphics_get_current_point(c.g, &px, nullptr);
    EXPECT_NEAR(px, 6, 1e-5);

    t_jpath *raw = jgraphics_copy_path(c.g);
    EXPECT_TRUE(jgraphics_rawpath_intersects_line(raw, 0, 20, 40, 20)); // device space
    t_jpath *outline = jgraphics_path_createstroked(raw, 4, 1);
    // A stroke 4 wide reaches about 2 beyond the path on each side, so its outline is wider than
    // the path itself.
    EXPECT_GT(outline->path.getBounds().getWidth(), raw->path.getBounds().getWidth());
    jgraphics_path_destroy(outline);
    jgraphics_new_path(c.g);
    // The copy already holds device coordinates. Appended under the identity matrix, its left edge
    // stays at 10.
    jgraphics_identity_matrix(c.g);
    jgraphics_append_path(c.g, raw);
    EXPECT_EQ(bounds(c.g).getX(), 10);
    jgraphics_path_destroy(raw);
    jgraphics_path_roundcorners(c.g, 3);
    // Rounding cuts corners but leaves the straight part of the left edge in place, so the bounds
    // still start at 10.
    EXPECT_EQ(bounds(c.g).getX(), 10);
}

TEST(Path, BubblesPointTheirArrowFromTheChosenSide) {
    struct Case {
        int side;
        double tipX, tipY, inX, inY;
    } const cases[] = {{0, 50, 2, 50, 8}, {1, 2, 50, 8, 50}, {2, 50, 98, 50, 92}, {3, 98, 50, 92, 50}};
    for (const auto &c : cases) {
        Canvas canvas;
        // The body covers 20 to 80 both ways and the tip lies outside it, 2 from the canvas edge.
        // The inner point, 8 from that edge, can only be hit through the arrow, and its mirror
        // image about (50, 50) must miss.
        jgraphics_bubble(canvas.g, 20, 20, 60, 60, 8, c.tipX, c.tipY, c.side, 0.5, 20);
        EXPECT_TRUE(jgraphics_in_fill(canvas.g, 50, 50)) << c.side;
        EXPECT_TRUE(jgraphics_in_fill(canvas.g, c.inX, c.inY)) << c.side;    // inside the arrow
        EXPECT_FALSE(jgraphics_in_fill(canvas.g, 100 - c.inX, 100 - c.inY)) << c.side; // no arrow opposite
    }
}

TEST(Path, FastPrimitivesUseTheLastColourGivenAsNumbers) {
    Canvas c;
    t_jpattern *gradient = jgraphics_pattern_create_linear(0, 0, 100, 0);
    jgraphics_pattern_add_color_stop_rgba(gradient, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(gradient, 1, 0, 1, 0, 1);
    jgraphics_set_source(c.g, gradient);
    jgraphics_pattern_destroy(gradient);
    jgraphics_rectangle_fill_fast(c.g, 10, 10, 10, 10);
    EXPECT_EQ(c.at(15, 15), kBlack); // opaque black: no colour was given yet
    jgraphics_set_source_rgb(c.g, 0, 0, 1);
    jgraphics_translate(c.g, 30.4, 0);
    // The edge at 30.4 snaps to 30, so pixels 30 to 39 are full and 40 is empty. Unrounded, both
    // end pixels would be partly covered.
    jgraphics_rectangle_fill_fast(c.g, 0, 10, 10, 10); // rounded to whole pixels
    EXPECT_EQ(c.at(30, 10), argb(255, 0, 0, 255));
    EXPECT_EQ(c.at(40, 10), 0u);
    jgraphics_identity_matrix(c.g);
    jgraphics_rectangle_draw_fast(c.g, 50, 50, 20, 20, 2);
    EXPECT_EQ(c.at(51, 60), argb(255, 0, 0, 255));
    EXPECT_EQ(c.at(60, 60), 0u);
    jgraphics_line_draw_fast(c.g, 0, 90, 100, 90, 2);
    EXPECT_EQ(c.at(50, 90), argb(255, 0, 0, 255));
    // The fast calls must not leave anything in the context's path, or a later fill would paint it
    // again.
    EXPECT_TRUE(c.g->path.isEmpty());
}

TEST(Path, PaintFillsTheClipAndHatchingDrawsDiagonals) {
    Canvas c;
    jgraphics_clip(c.g, 10, 10, 20, 20);
    jgraphics_paint(c.g);
    EXPECT_EQ(c.at(15, 15), kBlack);
    EXPECT_EQ(c.at(5, 5), 0u);

    Canvas h;
    jgraphics_diagonal_line_fill(h.g, 1, 0, 0, 40, 40);
    // Lines one unit wide, 2.5 apart, at 45 degrees: a row is about half covered.
    double coverage = 0;
    // Summing alpha counts partly covered pixels in proportion. A line one unit wide at 45 degrees
    // crosses a row over about 1.41 units, or 0.57 of 2.5 when the spacing is measured along the
    // row; the limits leave room around that.
    for (int x = 0; x < 40; ++x) coverage += h.alpha(x, 20) / 255.0;
    EXPECT_GT(coverage / 40, 0.35);
    EXPECT_LT(coverage / 40, 0.75);
    // An empty stack shows that the call undid whatever state it saved. The same check after the
    // degenerate calls below covers their early ways out.
    EXPECT_TRUE(h.g->saved.isEmpty());
    jgraphics_diagonal_line_fill(h.g, 0, 0, 0, 40, 40); // no spacing: nothing, and no endless loop
    jgraphics_diagonal_line_fill(h.g, 1, 0, 0, 0, 40);
    // A step that vanishes against an endless limit still ends.
    jgraphics_diagonal_line_fill(h.g, 1e-300, 0, 0, 1e300, 1e-300);
    jgraphics_diagonal_line_fill(h.g, 1e-300, 0, 0, 1e-300, 1e300);
    // Added to a position near 1, a step of 1e-200 changes nothing, so ordinary limits can stall a
    // loop as well.
    jgraphics_diagonal_line_fill(h.g, 1e-200, 0, 0, 40, 40);
    EXPECT_TRUE(h.g->saved.isEmpty());
}

TEST(Path, ImagesDrawAtTheOpacityOfTheLastColour) {
    Canvas c;
    SurfacePtr red = newSurface(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) jgraphics_image_surface_set_pixel(red.get(), x, y, t_jrgba{1, 0, 0, 1});
    jgraphics_set_source_rgba(c.g, 0, 0, 0, 0.5);
    jgraphics_image_surface_draw(c.g, red.get(), t_rect{0, 0, 10, 10}, t_rect{20, 20, 20, 20});
    // Half opacity is 127.5 of 255, hence the tolerance of 1.
    EXPECT_NEAR(c.alpha(30, 30), 128, 1);
    EXPECT_NEAR(c.alpha(39, 39), 128, 1); // stretched to the destination
    EXPECT_EQ(c.alpha(41, 30), 0u);
    jgraphics_set_source_rgb(c.g, 0, 0, 0);
    jgraphics_translate(c.g, 60, 60);
    jgraphics_image_surface_draw_fast(c.g, red.get());
    // Just the opacity of the current colour counts here: the source is opaque black, yet the
    // image keeps its own red. Without a destination rectangle it lands at the user origin, now
    // (60, 60), and covers 60 to 69.
    EXPECT_EQ(c.at(60, 60), argb(255, 255, 0, 0));
    EXPECT_EQ(c.at(70, 70), 0u);
    jgraphics_image_surface_draw(c.g, nullptr, t_rect{}, t_rect{});
}

// A single-channel surface is a mask painted in the source colour, drawn
// either way.
TEST(Path, SingleChannelImagesDrawInTheSourceColour) {
    Canvas c;
    SurfacePtr mask = newSurface(10, 10, JGRAPHICS_FORMAT_A8);
    int linestride = 0, pixelstride = 0;
    unsigned char *pix = jgraphics_image_surface_lockpixels(mask.get(), 0, 0, 10, 10, &linestride, &pixelstride);
    ASSERT_NE(pix, nullptr);
    // Offsets use the strides reported by the lock, since a row in memory may be longer than ten
    // pixels.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) pix[y * linestride + x * pixelstride] = 255;
    jgraphics_image_surface_unlockpixels(mask.get());
    jgraphics_set_source_rgb(c.g, 0, 0, 1);
    jgraphics_image_surface_draw(c.g, mask.get(), t_rect{0, 0, 10, 10}, t_rect{20, 20, 10, 10});
    EXPECT_EQ(c.at(25, 25), argb(255, 0, 0, 255));
    jgraphics_set_source_rgb(c.g, 0, 1, 0);
    jgraphics_translate(c.g, 60, 60);
    jgraphics_image_surface_draw_fast(c.g, mask.get());
    EXPECT_EQ(c.at(65, 65), argb(255, 0, 255, 0));
}

} // namespace
