/*
 * Checks the matrix and rectangle functions against values worked out by hand; no surface or
 * display is needed. The matrix tests build a t_jmatrix through the calls under test, then compare
 * its six coefficients in expectMatrix or send a point through it. The geometry tests walk tables
 * of inputs with their expected answers, or make single calls. Nothing is shared between tests,
 * but inside a matrix test each step works on the result of the one before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tessel/graphics/geometry.h"
#include "tessel/graphics/matrix.h"

namespace {

// The wanted matrix is written as xx, yx, xy, yy, x0, y0. A tolerance is needed because the cosine
// of M_PI / 2 is not exactly 0 in floating point.
void expectMatrix(const t_jmatrix &m, const t_jmatrix &want) {
    EXPECT_NEAR(m.xx, want.xx, 1e-6);
    EXPECT_NEAR(m.yx, want.yx, 1e-6);
    EXPECT_NEAR(m.xy, want.xy, 1e-6);
    EXPECT_NEAR(m.yy, want.yy, 1e-6);
    EXPECT_NEAR(m.x0, want.x0, 1e-5);
    EXPECT_NEAR(m.y0, want.y0, 1e-5);
}

TEST(Matrix, StepsApplyAfterTheExistingMatrix) {
    t_jmatrix m;
    jgraphics_matrix_init_translate(&m, 5, 7);
    // The scale also reaches the offset already there: 5 * 2 = 10 and 7 * 2 = 14.
    jgraphics_matrix_scale(&m, 2, 2);
    expectMatrix(m, {2, 0, 0, 2, 10, 14});

    jgraphics_matrix_init_scale(&m, 2, 3);
    // The offset is added after the scale and stays (1, 1); applied first it would be (2, 3).
    jgraphics_matrix_translate(&m, 1, 1);
    expectMatrix(m, {2, 0, 0, 3, 1, 1});

    jgraphics_matrix_init_rotate(&m, M_PI / 2);
    expectMatrix(m, {0, 1, -1, 0, 0, 0});
    jgraphics_matrix_init_identity(&m);
    jgraphics_matrix_rotate(&m, M_PI / 2);
    double x = 1, y = 0;
    jgraphics_matrix_transform_point(&m, &x, &y);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);

    // a followed by b: translate first, then scale.
    t_jmatrix a, b, r;
    jgraphics_matrix_init_translate(&a, 1, 0);
    jgraphics_matrix_init_scale(&b, 10, 10);
    // The origin goes to (1, 0), then to (10, 0). In the other order x would end at 1.
    jgraphics_matrix_multiply(&r, &a, &b);
    x = 0, y = 0;
    jgraphics_matrix_transform_point(&r, &x, &y);
    EXPECT_NEAR(x, 10, 1e-6);
}

TEST(Matrix, InvertingLeavesASingularMatrixAlone) {
    t_jmatrix zero;
    // The determinant is 0, so there is no inverse, and the offsets 3 and 4 must survive as well.
    jgraphics_matrix_init(&zero, 0, 0, 0, 0, 3, 4);
    jgraphics_matrix_invert(&zero);
    expectMatrix(zero, {0, 0, 0, 0, 3, 4});
    t_jmatrix m;
    jgraphics_matrix_init(&m, 2, 0, 0, 4, 6, 8);
    jgraphics_matrix_invert(&m);
    // The offsets follow from the inverted scale: -6 * 0.5 = -3 and -8 * 0.25 = -2.
    expectMatrix(m, {0.5, 0, 0, 0.25, -3, -2});
}

struct PointCase {
    t_pt pt;
    long inRect;
    long inRounded;
};

TEST(Geometry, PointsInRectanglesAreHalfOpen) {
    const t_rect r{0, 0, 100, 100};
    const PointCase cases[] = {
        {{0, 0}, 1, 0},        // the corner itself is cut off a rounded rectangle
        {{1, 1}, 1, 0},        // still in the cut-off corner
        {{50, 1}, 1, 1},       // the band through the middle
        {{1, 50}, 1, 1},
        {{99.9, 99.9}, 1, 0},
        {{100, 50}, 0, 0},     // right edge
        {{50, 100}, 0, 0},     // bottom edge
        {{-0.1, 50}, 0, 0},
        {{9, 9}, 1, 1},        // inside the corner's curve
    };
    for (const auto &c : cases) {
        EXPECT_EQ(jgraphics_ptinrect(c.pt, r), c.inRect) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(jgraphics_ptinroundedrect(c.pt, r, 10, 10), c.inRounded) << c.pt.x << "," << c.pt.y;
    }
}

struct RectCase {
    t_rect a, b;
    // True is -1 here, while the point tests answer 1, so the exact value is compared.
    int32_t intersects, contains;
};

TEST(Geometry, RectanglePredicates) {
    const RectCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, -1, 0},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, -1, -1},
        {{0, 0, 10, 10}, {0, 0, 11, 10}, -1, 0},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, 0, 0},       // touching edges do not intersect
        {{0, 0, 0, 10}, {-5, -5, 20, 20}, 0, 0},     // a first rectangle of width 0 never does
        {{0, 0, 10, 10}, {2, 2, 0, 0}, -1, -1},      // the second's size is not tested
        {{0, 0, 10, 10}, {NAN, 0, 1, 1}, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(jgraphics_rectintersectsrect(c.a, c.b), c.intersects);
        EXPECT_EQ(jgraphics_rectcontainsrect(c.a, c.b), c.contains);
    }
}

TEST(Geometry, ALineMeetsTheFirstEdgeItCrossesInOrderTopLeftRightBottom) {
    t_rect r{0, 0, 10, 10};
    double x = -1, y = -1;
    EXPECT_EQ(jgraphics_rectintersectsline(5, -5, 5, 15, r, &x, &y), 1);
    EXPECT_NEAR(x, 5, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6); // top before bottom
    EXPECT_EQ(jgraphics_rectintersectsline(-5, 5, 15, 5, r, &x, &y), 1);
    EXPECT_NEAR(x, 0, 1e-6); // left before right
    EXPECT_EQ(jgraphics_rectintersectsline(2, 2, 8, 8, r, nullptr, nullptr), 0); // wholly inside
}

TEST(Geometry, RoundingGoesHalvesUp) {
    EXPECT_EQ(jgraphics_round(2.5), 3);
    // Halves go towards positive infinity, not away from zero: -2.5 gives -2, yet -0.6 still gives
    // -1.
    EXPECT_EQ(jgraphics_round(-2.5), -2);
    EXPECT_EQ(jgraphics_round(2.4999999999), 3); // within the rounding allowance
    EXPECT_EQ(jgraphics_round(-0.6), -1);
    EXPECT_EQ(jgraphics_round(NAN), 0);
}

} // namespace
