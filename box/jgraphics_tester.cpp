// The drawing test box ("jgraphics_tester"): paints one of thirty fixed
// drawings of the drawing interface, over an optional pattern, under a
// transformation its messages change, or an image or SVG file it reads.
// It lives with the boxes because it is one; everything it draws goes
// through the drawing interface below. Main thread only.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "box/box_internal.h"
#include "box/box_view_services.h"
#include "kernel/char_class.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/desktop.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/matrix.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/surface.h"
#include "tessel/graphics/svg.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/runtime/post.h"

namespace tessel::box {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sizes the drawing table and bounds the numbers testerInt accepts, so the two must change
// together. A table with fewer entries would still compile and leave null drawings at its end.
constexpr int kTestCount = 30;
// The object itself is inlet 0, it grows both ways and takes focus.
constexpr int32_t kTesterNewFlags = JBOX_DRAWFIRSTIN | JBOX_GROWBOTH | JBOX_CANHILITE;
// The class flag word its declaration uses.
constexpr int32_t kTesterClassFlags = 0x100000;
// Cursor modes of "setmouse".
constexpr long kDrawnCursor = -2;

// The field order is the argument order of "addcolorstop", because testerAddcolorstop fills this
// by position.
struct ColorStop {
    double offset, r, g, b, a;
};

struct Tester;
using TestDrawing = void (*)(t_jgraphics *g, double w, double h);

// Messages only change these fields and ask for a redraw; testerPaint later turns them into a
// picture. The box owns its pattern, image, SVG, strip and stops, and testerFree releases them.
struct Tester {
    t_jbox box;
    // Zero or above is a cursor number for jmouse_setcursor, kDrawnCursor asks for the drawn one,
    // and other negative values leave the cursor alone.
    long cursorMode;
    // Null means no drawing, so only the pattern, if there is one, is painted.
    TestDrawing test;
    double params[4];
    t_jmatrix transform;
    t_jpattern *pattern;
    // Kept apart from the pattern so that it outlives it: testerPaint puts it on whatever pattern
    // exists at that moment.
    t_jmatrix patternMatrix;
    t_jsurface *image;
    t_jsvg *svg;
    // For a linear gradient the first four values are the two end points. For a radial one all six
    // are used, as two circles of x, y and radius.
    double gradient[6];
    long radial;
    // Held by pointer because the object comes from object_alloc, not from new, so no constructor
    // would run for a vector member. testerNew creates it and testerFree deletes it.
    std::vector<ColorStop> *stops;
    // Nonzero makes testerPaint scale the context itself and hand the drawing a size of 1 by 1.
    long autoscale;
    t_symbol *text;
    t_jsurface *strip; // the strip chart of test 25, made on first use
    // Counts the paints of test 25; its remainder by the strip height picks the row of the next
    // dark pixel.
    long stripPaints;
};

t_class *testerClass = nullptr;
// The box being painted, for the tests that read its image, SVG or text.
Tester *currentTester = nullptr;

void identity(t_jmatrix *m) { jgraphics_matrix_init_identity(m); }

// Maps the box to a square from 0 to 1, so the drawings that call this fit a box of any size. The
// line width is scaled too: 0.04 in a box 128 wide is about 5 pixels. With autoscale on, w and h
// are 1 and the scaling changes nothing.
void unit(t_jgraphics *g, double w, double h) {
    jgraphics_scale(g, w, h);
    jgraphics_set_line_width(g, 0.04);
}

void black(t_jgraphics *g) { jgraphics_set_source_rgba(g, 0, 0, 0, 1); }

// ---- the thirty drawings ----

void t0(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    // The square is centred on the origin, so under an identity transform only its lower right
    // quarter falls in the box, with its corner at the middle. A "translate" message brings the
    // rest into view.
    jgraphics_rectangle(g, -0.5, -0.5, 1, 1);
    black(g);
    jgraphics_stroke(g);
}

// Draws the arc from 45 to 180 degrees, then marks its centre and its two end radii in translucent
// red. The plain arc sweeps 135 degrees through increasing angles; the negative one goes the other
// way round between the same ends, 225 degrees.
void arcTest(t_jgraphics *g, double w, double h, bool negative) {
    unit(g, w, h);
    const double xc = 0.5, yc = 0.5, r = 0.4, a1 = kPi / 4, a2 = kPi;
    (negative ? jgraphics_arc_negative : jgraphics_arc)(g, xc, yc, r, a1, a2);
    jgraphics_stroke(g);
    jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 0.6);
    jgraphics_arc(g, xc, yc, 0.05, 0, 2 * kPi);
    jgraphics_fill(g);
    jgraphics_set_line_width(g, 0.03);
    // Each radius starts with its own move_to, so the two are separate lines and no join is drawn
    // at the centre.
    jgraphics_move_to(g, xc, yc);
    jgraphics_line_to(g, xc + r * std::cos(a1), yc + r * std::sin(a1));
    jgraphics_move_to(g, xc, yc);
    jgraphics_line_to(g, xc + r * std::cos(a2), yc + r * std::sin(a2));
    jgraphics_stroke(g);
}
void t1(t_jgraphics *g, double w, double h) { arcTest(g, w, h, false); }
void t2(t_jgraphics *g, double w, double h) { arcTest(g, w, h, true); }

void t3(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    jgraphics_move_to(g, 0.1, 0.5);
    // Both control points sit on the square's corner, which pulls the curve towards it. Each curve
    // runs from the middle of one side to the middle of the next, so the line_to after it has no
    // length.
    jgraphics_curve_to(g, 0.1, 0.1, 0.1, 0.1, 0.5, 0.1);
    jgraphics_line_to(g, 0.5, 0.1);
    jgraphics_curve_to(g, 0.9, 0.1, 0.9, 0.1, 0.9, 0.5);
    jgraphics_line_to(g, 0.9, 0.5);
    jgraphics_curve_to(g, 0.9, 0.9, 0.9, 0.9, 0.5, 0.9);
    jgraphics_line_to(g, 0.5, 0.9);
    jgraphics_curve_to(g, 0.1, 0.9, 0.1, 0.9, 0.1, 0.5);
    jgraphics_close_path(g);
    jgraphics_set_source_rgba(g, 0.5, 0.5, 1, 1);
    // The path must be kept here, as the stroke below outlines the same shape.
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, 0.5, 0, 0, 0.5);
    jgraphics_stroke(g);
}

void t4(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    jgraphics_move_to(g, 0.1, 0.5);
    jgraphics_curve_to(g, 0.4, 0.9, 0.6, 0.1, 0.9, 0.5);
    jgraphics_stroke(g);
    jgraphics_set_line_width(g, 0.03);
    jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 0.6);
    // These two lines join each end of the curve to its control point, showing the tangents the
    // curve leaves and arrives on.
    jgraphics_move_to(g, 0.1, 0.5);
    jgraphics_line_to(g, 0.4, 0.9);
    jgraphics_move_to(g, 0.6, 0.1);
    jgraphics_line_to(g, 0.9, 0.5);
    jgraphics_stroke(g);
}

// Leaves the path open and unpainted at (0.5, 0.5), so that the caller decides whether to close
// it, and whether to fill, stroke or dash it.
void shape6(t_jgraphics *g) {
    jgraphics_move_to(g, 0.5, 0.1);
    jgraphics_line_to(g, 0.9, 0.9);
    jgraphics_rel_line_to(g, -0.4, 0);
    jgraphics_curve_to(g, 0.2, 0.9, 0.2, 0.5, 0.5, 0.5);
}

void fillBlueStrokeBlack(t_jgraphics *g) {
    jgraphics_set_source_rgba(g, 0, 0, 1, 1);
    jgraphics_fill_preserve(g);
    black(g);
    jgraphics_stroke(g);
}

void t5(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    shape6(g);
    jgraphics_close_path(g);
    // The move_to begins a second subpath, a diamond through (0.25, 0.1), (0.45, 0.3), (0.25, 0.5)
    // and (0.05, 0.3), so one fill and one stroke paint both shapes.
    jgraphics_move_to(g, 0.25, 0.1);
    jgraphics_rel_line_to(g, 0.2, 0.2);
    jgraphics_rel_line_to(g, -0.2, 0.2);
    jgraphics_rel_line_to(g, -0.2, -0.2);
    jgraphics_close_path(g);
    fillBlueStrokeBlack(g);
}

void t6(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    shape6(g);
    jgraphics_close_path(g);
    fillBlueStrokeBlack(g);
}

void t7(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    if (t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, 1)) {
        jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
        jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 1);
        jgraphics_rectangle(g, 0, 0, 1, 1);
        jgraphics_set_source(g, p);
        jgraphics_fill(g);
        jgraphics_pattern_destroy(p);
    }
    // The two circles have different centres, (0.45, 0.4) and (0.4, 0.4), which puts the highlight
    // off the middle of the disc and makes it look like a lit ball.
    if (t_jpattern *p = jgraphics_pattern_create_radial(0.45, 0.4, 0.1, 0.4, 0.4, 0.5)) {
        jgraphics_pattern_set_extend(p, JGRAPHICS_EXTEND_PAD);
        jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
        jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 1);
        jgraphics_set_source(g, p);
        jgraphics_arc(g, 0.5, 0.5, 0.3, 0, 2 * kPi);
        jgraphics_fill(g);
        jgraphics_pattern_destroy(p);
    }
}

// The test image, found by name, or null (posted).
t_jsurface *testImage() {
    char name[MAX_PATH_CHARS] = "prototypes1.png";
    t_pathid path = 0;
    t_fourcc type = 0;
    // The second search runs only when the first finds nothing. Either one fills in the path that
    // the load below needs.
    if (xpcoll_locatefile(name, &path, &type, nullptr, 0) != 0 && locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
        error("can't find prototypes1.png");
        return nullptr;
    }
    return jgraphics_image_surface_create_from_file(name, path);
}

void t8(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    t_jsurface *image = testImage();
    if (!image) return;
    const double iw = jgraphics_image_surface_get_width(image), ih = jgraphics_image_surface_get_height(image);
    // Read from the last call to the first: the image is shrunk to the unit square, its centre is
    // moved to the origin, it is turned by 45 degrees, and it is moved back. Without the two
    // translations it would swing about the box's corner.
    jgraphics_translate(g, 0.5, 0.5);
    jgraphics_rotate(g, kPi / 4);
    jgraphics_translate(g, -0.5, -0.5);
    // The test keeps an image with no width or height from causing a division by zero.
    if (iw > 0 && ih > 0) jgraphics_scale(g, 1 / iw, 1 / ih);
    jgraphics_set_source_surface(g, image, 0, 0);
    jgraphics_paint(g);
    jgraphics_surface_destroy(image);
}

void t9(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    t_jsurface *image = testImage();
    if (!image) return;
    const double iw = jgraphics_image_surface_get_width(image), ih = jgraphics_image_surface_get_height(image);
    if (t_jpattern *p = jgraphics_pattern_create_for_surface(image)) {
        jgraphics_pattern_set_extend(p, JGRAPHICS_EXTEND_REPEAT);
        t_jmatrix m;
        // A pattern matrix maps drawing coordinates to image pixels, not the reverse. One unit
        // therefore covers five image widths and heights, and the repeat fills the square with 5
        // by 5 copies.
        jgraphics_matrix_init_scale(&m, 5 * iw, 5 * ih);
        jgraphics_pattern_set_matrix(p, &m);
        jgraphics_translate(g, 0.5, 0.5);
        jgraphics_rotate(g, kPi / 4);
        // A unit square turned by 45 degrees is 1.414 across, so it is shrunk by that factor and
        // its corners just reach the edges of the box.
        jgraphics_scale(g, 1 / std::sqrt(2.0), 1 / std::sqrt(2.0));
        jgraphics_translate(g, -0.5, -0.5);
        jgraphics_set_source(g, p);
        jgraphics_rectangle(g, 0, 0, 1, 1);
        jgraphics_fill(g);
        jgraphics_pattern_destroy(p);
    }
    jgraphics_surface_destroy(image);
}

void t10(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    shape6(g);
    jgraphics_stroke(g);
}

void t11(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    const t_jgraphics_line_cap caps[3] = {JGRAPHICS_LINE_CAP_BUTT, JGRAPHICS_LINE_CAP_ROUND, JGRAPHICS_LINE_CAP_SQUARE};
    const double xs[3] = {0.25, 0.5, 0.75};
    jgraphics_set_line_width(g, 0.12);
    // Each line needs its own stroke, because the cap in force at the stroke applies to the whole
    // path.
    for (int i = 0; i < 3; ++i) {
        jgraphics_set_line_cap(g, caps[i]);
        jgraphics_move_to(g, xs[i], 0.2);
        jgraphics_line_to(g, xs[i], 0.8);
        jgraphics_stroke(g);
    }
    // The thin red lines show the true ends at 0.2 and 0.8. The round and square caps reach half
    // the line width further, to 0.14 and 0.86, while the butt cap stops level with the red line.
    jgraphics_set_line_width(g, 0.01);
    jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 1);
    for (double x : xs) {
        jgraphics_move_to(g, x, 0.2);
        jgraphics_line_to(g, x, 0.8);
    }
    jgraphics_stroke(g);
}

void t12(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    const t_jgraphics_line_join joins[3] = {JGRAPHICS_LINE_JOIN_MITER, JGRAPHICS_LINE_JOIN_BEVEL,
                                            JGRAPHICS_LINE_JOIN_ROUND};
    const double ys[3] = {0.33, 0.63, 0.93};
    jgraphics_set_line_width(g, 0.16);
    for (int i = 0; i < 3; ++i) {
        jgraphics_move_to(g, 0.3, ys[i]);
        jgraphics_rel_line_to(g, 0.2, -0.2);
        jgraphics_rel_line_to(g, 0.2, 0.2);
        // Setting the join after the path is built is enough, since the stroke is what reads it.
        jgraphics_set_line_join(g, joins[i]);
        jgraphics_stroke(g);
    }
}

void t13(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    // On and off lengths in turn: a dash of 0.2, a gap of 0.05, a dash of 0.05 and a gap of 0.05.
    // The pattern repeats every 0.35 units along the path.
    const double dashes[4] = {0.2, 0.05, 0.05, 0.05};
    jgraphics_set_dash(g, dashes, 4, 0);
    shape6(g);
    jgraphics_stroke(g);
}

void t14(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    // The reach is 50 to 80 times the height of the box on either side, so nearly all of each line
    // lies outside it and has to be clipped.
    const double xs[4] = {0.1, 0.2, 0.3, 0.4}, reach[4] = {50, 60, 70, 80};
    const double colours[4][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        jgraphics_move_to(g, xs[i], -reach[i]);
        jgraphics_line_to(g, xs[i], reach[i]);
        jgraphics_set_source_rgba(g, colours[i][0], colours[i][1], colours[i][2], 1);
        jgraphics_stroke(g);
    }
}

void t15(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    // One path holds three separate lines, and the width and cap set after the loop apply to all
    // of them.
    for (double y : {0.3, 0.5, 0.7}) {
        jgraphics_move_to(g, 0.2, y);
        jgraphics_line_to(g, 0.8, y);
    }
    jgraphics_set_line_width(g, 0.12);
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
    jgraphics_stroke(g);
}

void t16(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    jgraphics_move_to(g, 0.3, 0.3);
    jgraphics_line_to(g, 0.7, 0.3);
    // The path doubles back over its own bar before going down, which makes a T from one unbroken
    // line. The round join has to cover both the full reversal at 0.7 and the right angle at 0.5.
    jgraphics_line_to(g, 0.5, 0.3);
    jgraphics_line_to(g, 0.5, 0.7);
    jgraphics_set_line_width(g, 0.22);
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
    jgraphics_set_line_join(g, JGRAPHICS_LINE_JOIN_ROUND);
    jgraphics_stroke(g);
}

// Angles run clockwise from twelve o'clock, since y grows downwards and the cosine is negated. For
// example, 300 degrees at length 0.4 ends at about (-0.35, -0.2), which is ten o'clock. It only
// adds to the path; the caller strokes.
void hand(t_jgraphics *g, double degrees, double length) {
    const double a = degrees * kPi / 180;
    jgraphics_move_to(g, 0, 0);
    jgraphics_line_to(g, length * std::sin(a), -length * std::cos(a));
}

void t17(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    jgraphics_set_source_rgba(g, 1, 1, 1, 1);
    jgraphics_paint(g);
    jgraphics_translate(g, 0.5, 0.5);
    jgraphics_set_line_width(g, 0.1);
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
    black(g);
    jgraphics_arc(g, 0, 0, 0.4, 0, 2 * kPi);
    jgraphics_stroke(g);
    jgraphics_set_source_rgba(g, 1, 1, 1, 0.6);
    // The translucent white dot sits on the ring at six o'clock.
    jgraphics_arc(g, 0, 0.4, 0.05, 0, 2 * kPi);
    jgraphics_fill(g);
    jgraphics_set_source_rgba(g, 0.2, 0.2, 1, 0.6);
    hand(g, 300, 0.4);
    hand(g, 84, 0.2);
    jgraphics_stroke(g);
}

void greenSquare(t_jgraphics *g) {
    jgraphics_rectangle(g, 0.2, 0.2, 0.6, 0.6);
    jgraphics_set_source_rgba(g, 0, 1, 0, 1);
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, 0, 0, 1, 1);
    jgraphics_stroke(g);
}

void t18(t_jgraphics *g, double w, double h) {
    unit(g, w, h);
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_paint(g);
    // The square is painted into a group first and the group is then laid down at half strength as
    // one picture. Halving the fill and the stroke separately would let the green show through the
    // inner half of the blue outline.
    jgraphics_push_group(g);
    greenSquare(g);
    jgraphics_pop_group_to_source(g);
    jgraphics_paint_with_alpha(g, 0.5);
}

void t19(t_jgraphics *g, double w, double h) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, int(w), int(h));
    unit(g, w, h);
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_paint(g);
    if (!s) return;
    if (t_jgraphics *sg = jgraphics_create(s)) {
        t_jmatrix m;
        // Copying the matrix makes the square land on the same pixels in the surface as it would
        // in the box. The line width is set again because it belongs to the context, not to the
        // matrix.
        jgraphics_get_matrix(g, &m);
        jgraphics_set_matrix(sg, &m);
        jgraphics_set_line_width(sg, 0.04);
        greenSquare(sg);
        jgraphics_destroy(sg);
    }
    // The surface already holds transformed pixels, so the matrix is reset before it is painted;
    // otherwise the transformation would apply twice.
    jgraphics_identity_matrix(g);
    jgraphics_set_source_surface(g, s, 0, 0);
    jgraphics_paint_with_alpha(g, 0.5);
    jgraphics_surface_destroy(s);
}

void t20(t_jgraphics *g, double w, double h) {
    // With this rule the part where the squares overlap is left empty. In a box of 128 by 128 the
    // second square starts at 28, so the area from 28 to 100 both ways is a hole.
    jgraphics_set_fill_rule(g, JGRAPHICS_FILL_RULE_EVEN_ODD);
    jgraphics_rectangle(g, 0, 0, 100, 100);
    jgraphics_rectangle(g, w - 100, h - 100, 100, 100);
    jgraphics_set_source_rgba(g, 0.2, 0.8, 0, 1);
    jgraphics_fill(g);
}

void t21(t_jgraphics *g, double w, double h) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, int(w), int(h));
    if (!s) return;
    if (t_jgraphics *sg = jgraphics_create(s)) {
        jgraphics_set_line_width(sg, 5);
        black(sg);
        // Each line climbs from the bottom edge to the top while moving h to the right. Starting
        // at -h is what lets the stripes cover the left side too: a surface of 100 by 100 takes 16
        // lines, from -100 to 87.5.
        for (double x = -h; x < w; x += 12.5) {
            jgraphics_move_to(sg, x, h);
            jgraphics_line_to(sg, x + h, 0);
        }
        jgraphics_stroke(sg);
        jgraphics_destroy(sg);
    }
    jgraphics_set_source_surface(g, s, 0, 0);
    jgraphics_rectangle_rounded(g, 0, 0, w, h, w, h);
    jgraphics_fill_preserve(g);
    black(g);
    jgraphics_set_line_width(g, 2);
    jgraphics_stroke(g);
    jgraphics_surface_destroy(s);
}

void t22(t_jgraphics *g, double w, double h) {
    black(g);
    jgraphics_set_line_width(g, 1);
    // The half pixel matters when the matrix is the identity. In a box 128 wide this line is
    // centred on 64.5 and fills one pixel column, while the next one, at 74, straddles two columns
    // and comes out softer.
    jgraphics_move_to(g, w / 2 + 0.5, 0);
    jgraphics_line_to(g, w / 2 + 0.5, h);
    jgraphics_move_to(g, w / 2 + 10, 0);
    jgraphics_line_to(g, w / 2 + 10, h);
    jgraphics_move_to(g, w / 2 + 10, 0);
    jgraphics_line_to(g, w / 2 + 100, h);
    jgraphics_move_to(g, w / 2 - 10.5, 0);
    jgraphics_line_to(g, w / 2 - 100.5, h);
    jgraphics_stroke(g);
}

void t23(t_jgraphics *g, double w, double h) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 256, 256);
    if (!s) return;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) jgraphics_image_surface_set_pixel(s, x, y, t_jrgba{0.1, 0.1, 1, 1});
    // The surface stays 256 by 256 and is stretched to the box, so this exercises scaled drawing
    // as well as setting single pixels.
    jgraphics_image_surface_draw(g, s, t_rect{0, 0, 256, 256}, t_rect{0, 0, w, h});
    jgraphics_surface_destroy(s);
}

// The built-in words are used when no box is being painted or it has no text, so the layout never
// receives a null string.
const char *currentText() {
    return currentTester && currentTester->text ? currentTester->text->s_name : "testing the textlayout stuff";
}

void t24(t_jgraphics *g, double w, double h) {
    const long justifications[9] = {9, 10, 12, 17, 18, 20, 33, 34, 36};
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 16);
    t_jtextlayout *layout = jtextlayout_create();
    for (int i = 0; i < 9; ++i) {
        // Lays the nine cells out in three rows of three: cell 5 has column 2 and row 1.
        const double x = (i % 3) * w / 3, y = (i / 3) * h / 3;
        black(g);
        jgraphics_rectangle(g, x, y, w / 3, h / 3);
        jgraphics_stroke(g);
        // Skips only the text, so the grid still appears when the font or the layout could not be
        // made.
        if (!layout || !font) continue;
        jtextlayout_set(layout, currentText(), font, x, y, w / 3, h / 3, justifications[i], 0);
        jtextlayout_draw(layout, g);
    }
    if (layout) jtextlayout_destroy(layout);
    if (font) jfont_destroy(font);
}

// Each paint moves the chart on by one column, so its contents depend on how often the box has
// been painted, whatever caused the paint.
void t25(t_jgraphics *g, double w, double h) {
    Tester *x = currentTester;
    if (!x) return;
    // The strip takes the size of the box at the first paint and keeps it; later sizes only
    // stretch it in the draw at the end.
    if (!x->strip) {
        x->strip = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, int(w), int(h));
        if (!x->strip) return;
        if (t_jgraphics *sg = jgraphics_create(x->strip)) {
            jgraphics_set_source_rgba(sg, 0.7, 0.7, 0.7, 1);
            jgraphics_paint(sg);
            jgraphics_destroy(sg);
        }
    }
    const int sw = jgraphics_image_surface_get_width(x->strip), sh = jgraphics_image_surface_get_height(x->strip);
    jgraphics_image_surface_scroll(x->strip, 0, 0, sw, sh, 1, 0, nullptr);
    // Column 0 is cleared to light grey after the scroll, so the dark pixel set below is the only
    // mark in it.
    for (int y = 0; y < sh; ++y) jgraphics_image_surface_set_pixel(x->strip, 0, y, t_jrgba{0.9, 0.9, 0.9, 1});
    // The row goes down by one per paint and wraps. With a height of 128, the paint that finds the
    // count at 128 is back on row 0. The test also avoids a remainder by zero.
    if (sh > 0) jgraphics_image_surface_set_pixel(x->strip, 0, int(x->stripPaints % sh), t_jrgba{0.3, 0.3, 0.3, 1});
    ++x->stripPaints;
    jgraphics_image_surface_draw(g, x->strip, t_rect{0, 0, double(sw), double(sh)}, t_rect{0, 0, w, h});
}

void t26(t_jgraphics *g, double, double) {
    jgraphics_set_source_rgba(g, 0.7, 0.7, 0.7, 1);
    jgraphics_select_font_face(g, "Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD);
    jgraphics_set_font_size(g, 8);
    jgraphics_set_line_width(g, 2);
    jgraphics_move_to(g, 5, 13);
    jgraphics_show_text(g, "f");
}

void t27(t_jgraphics *g, double w, double h) {
    black(g);
    jgraphics_set_line_width(g, 50);
    // The stroke is centred on the path, so half of its 50 lies outside and the outer edge is 25
    // from the box's edge. In a box of 128 by 128 the path is only 28 across, and the stroke
    // closes over the middle.
    jgraphics_rectangle_rounded(g, 50, 50, w - 100, h - 100, 10, 10);
    jgraphics_stroke(g);
}

void t28(t_jgraphics *g, double w, double h) {
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 16);
    t_jtextlayout *layout = jtextlayout_create();
    if (font && layout) {
        jtextlayout_set(layout, "herding cats", font, 0, 0, w, h / 2, 36, 0);
        jtextlayout_draw(layout, g);
        // The layout is not set again: only the context moves, which shows that a layout can be
        // drawn twice and follows the matrix.
        jgraphics_translate(g, 0, h / 2);
        jtextlayout_draw(layout, g);
    }
    if (layout) jtextlayout_destroy(layout);
    if (font) jfont_destroy(font);
}

void t29(t_jgraphics *g, double w, double h) {
    // Halving the scale leaves room for a "translate" or "rotate" message to move the shapes
    // without cutting them off at once.
    jgraphics_scale(g, 0.5, 0.5);
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_oval(g, 0, 0, w, h);
    jgraphics_stroke(g);
    // The same rectangle goes to both calls, so wherever the two outlines agree the green covers
    // the red, and any red left showing marks a difference.
    jgraphics_set_source_rgba(g, 0, 1, 0, 1);
    jgraphics_ellipse(g, 0, 0, w, h);
    jgraphics_stroke(g);
}

// The position in this table is the number an "int" message selects, so reordering it changes what
// existing patches show.
const TestDrawing kTests[kTestCount] = {t0,  t1,  t2,  t3,  t4,  t5,  t6,  t7,  t8,  t9,  t10, t11, t12, t13, t14,
                                        t15, t16, t17, t18, t19, t20, t21, t22, t23, t24, t25, t26, t27, t28, t29};

// The two drawings only "read" chooses.
void imageTest(t_jgraphics *g, double w, double h) {
    Tester *x = currentTester;
    if (!x || !x->image) return;
    unit(g, w, h);
    const double iw = jgraphics_image_surface_get_width(x->image), ih = jgraphics_image_surface_get_height(x->image);
    if (iw > 0 && ih > 0) jgraphics_scale(g, 1 / iw, 1 / ih);
    jgraphics_set_source_surface(g, x->image, 0, 0);
    jgraphics_paint(g);
}

void svgTest(t_jgraphics *g, double w, double h) {
    Tester *x = currentTester;
    // The height is tested because the number of copies below divides by a value built from it.
    if (!x || !x->svg || h <= 0) return;
    double right = 0, bottom = 0;
    jsvg_get_size(x->svg, &right, &bottom);
    if (right <= 0 || bottom <= 0) return;
    jgraphics_scale(g, h, h);
    // Together the two scales fit the whole document into a square of side h, whatever its own
    // proportions.
    jgraphics_scale(g, 1 / right, 1 / bottom);
    // As many copies as fit side by side, and at least one. With w at 300 and h at 100, 300 / 105
    // + 1 is 3.86, which is cut to 3. Under autoscale both are 1 and a single copy is drawn.
    const long copies = long(std::trunc(w / (h + 5) + 1));
    for (long i = 0; i < copies; ++i) {
        jsvg_render(x->svg, g);
        // The step is in document units, because the context is already scaled: one document width
        // and a gap of 5.
        jgraphics_translate(g, right + 5, 0);
    }
}

// ---- the box ----

void dropPattern(Tester *x) {
    if (x->pattern) jgraphics_pattern_destroy(x->pattern);
    x->pattern = nullptr;
}

// Fewer than two stops make no gradient (and no redraw).
void remakeGradient(Tester *x) {
    dropPattern(x);
    if (x->stops->size() < 2) return;
    const double *v = x->gradient;
    x->pattern = x->radial ? jgraphics_pattern_create_radial(v[0], v[1], v[2], v[3], v[4], v[5])
                           : jgraphics_pattern_create_linear(v[0], v[1], v[2], v[3]);
    if (x->pattern)
        for (const ColorStop &s : *x->stops) jgraphics_pattern_add_color_stop_rgba(x->pattern, s.offset, s.r, s.g, s.b, s.a);
    jbox_redraw(&x->box);
}

void *testerNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Tester *>(object_alloc(testerClass));
    if (!x) return nullptr;
    x->stops = new (std::nothrow) std::vector<ColorStop>();
    // A failure here gives up the object through object_free, so testerFree has to cope with one
    // whose stops may still be null.
    if (!x->stops || jbox_new(&x->box, kTesterNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // The default of -1 leaves the cursor as it is when the mouse enters.
    x->cursorMode = -1;
    identity(&x->transform);
    identity(&x->patternMatrix);
    x->text = gensym("testing the textlayout stuff");
    // Comes last, once the matrices and the text that a paint would read have been set.
    jbox_ready(&x->box);
    return x;
}

void testerFree(Tester *x) {
    jbox_free(&x->box);
    dropPattern(x);
    // The image, strip and SVG exist only if a message or test made them, hence the tests for
    // null.
    if (x->image) jgraphics_surface_destroy(x->image);
    if (x->strip) jgraphics_surface_destroy(x->strip);
    if (x->svg) jsvg_destroy(x->svg);
    delete x->stops;
    x->stops = nullptr;
}

void *testerPaint(Tester *x, t_object *view) {
    t_jgraphics *g = tessel::box::viewDrawingContext(view);
    if (!g) return nullptr;
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    double w = r.width, h = r.height;
    if (x->autoscale) {
        t_jmatrix m;
        jgraphics_matrix_init_scale(&m, w, h);
        t_jmatrix both;
        // The scale acts first and the transform of the messages after it, so a "translate" still
        // counts in the units of the unscaled box.
        jgraphics_matrix_multiply(&both, &m, &x->transform);
        jgraphics_set_matrix(g, &both);
    } else {
        jgraphics_set_matrix(g, &x->transform);
    }
    if (x->pattern) {
        // Set on each paint, so matrix messages need not rebuild the pattern and a new pattern
        // takes up the matrix already in force. The pattern is painted before the drawing and so
        // lies beneath it.
        jgraphics_pattern_set_matrix(x->pattern, &x->patternMatrix);
        jgraphics_set_source(g, x->pattern);
        jgraphics_paint_with_alpha(g, 1);
    }
    if (x->test) {
        // The matrix already holds the size of the box, so the drawing must not scale by it again.
        if (x->autoscale) w = h = 1;
        // Replaces the pattern as the source; several drawings stroke without setting a colour and
        // would otherwise be painted with the pattern.
        black(g);
        currentTester = x;
        x->test(g, w, h);
        currentTester = nullptr;
    }
    return nullptr;
}

void *testerInt(Tester *x, t_atom_long n) {
    // A number outside the table keeps the current drawing but still causes a redraw. It also
    // leads back from a picture chosen by "read", whose drawings are not in the table.
    if (n >= 0 && n < kTestCount) x->test = kTests[n];
    jbox_redraw(&x->box);
    return nullptr;
}

void *testerPaintmeth(Tester *x, t_symbol *s) {
    // Any other name clears the drawing and leaves just the pattern.
    x->test = s == gensym("rectangle") ? kTests[0] : nullptr;
    jbox_redraw(&x->box);
    return nullptr;
}

// Values that were not sent keep what the caller put in out, so the callers' initialisers are the
// defaults of the messages.
void readDoubles(t_atom_long argc, t_atom *argv, double *out, int n) {
    for (int i = 0; i < n && i < argc; ++i) out[i] = atom_getfloat(argv + i);
}

// One handler serves both matrices, and the selector's prefix tells which: "patternscale" changes
// the pattern's matrix, "scale" the drawing's.
t_jmatrix *matrixOf(Tester *x, t_symbol *s) {
    return std::strncmp(s->s_name, "pattern", 7) == 0 ? &x->patternMatrix : &x->transform;
}

void *testerMatrix(Tester *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_jmatrix *m = matrixOf(x, s);
    // Skips the seven letters of the prefix, so "patternrotate" and "rotate" compare as the same
    // operation.
    const char *op = std::strncmp(s->s_name, "pattern", 7) == 0 ? s->s_name + 7 : s->s_name;
    double v[3] = {0, 0, 0};
    if (!std::strcmp(op, "identity")) {
        identity(m);
    } else if (!std::strcmp(op, "translate")) {
        readDoubles(argc, argv, v, 2);
        // Changes build on the matrix as it stands, so repeated messages add up until an
        // "identity" resets it.
        jgraphics_matrix_translate(m, v[0], v[1]);
    } else if (!std::strcmp(op, "scale")) {
        readDoubles(argc, argv, v, 2);
        jgraphics_matrix_scale(m, v[0], v[1]);
    } else if (!std::strcmp(op, "rotate")) {
        // The pattern turns about its origin only.
        readDoubles(argc, argv, v, m == &x->patternMatrix ? 1 : 3);
        jgraphics_matrix_translate(m, -v[1], -v[2]);
        // The message gives degrees: 90 becomes about 1.571 radians.
        jgraphics_matrix_rotate(m, v[0] * kPi / 180);
        jgraphics_matrix_translate(m, v[1], v[2]);
    }
    jbox_redraw(&x->box);
    return nullptr;
}

void *testerSetpattern(Tester *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv) return nullptr;
    // The old pattern goes before the arguments are looked at, so a word that is neither "linear"
    // nor "radial" serves to remove it.
    dropPattern(x);
    if (argv[0].a_type == ATOMTYPE_FLOAT || argv[0].a_type == ATOMTYPE_LONG) {
        // A missing alpha means opaque: "setpattern 1 0 0" gives solid red.
        double c[4] = {0, 0, 0, 1};
        readDoubles(argc, argv, c, 4);
        x->pattern = jgraphics_pattern_create_rgba(c[0], c[1], c[2], c[3]);
        jbox_redraw(&x->box);
    } else if (atom_getsym(argv) == gensym("linear")) {
        double v[4] = {0, 0, 0, 0};
        readDoubles(argc - 1, argv + 1, v, 4);
        // Stored rather than used at once, because each later "addcolorstop" makes the gradient
        // again from these values.
        std::memcpy(x->gradient, v, sizeof v);
        x->radial = 0;
        remakeGradient(x);
    } else if (atom_getsym(argv) == gensym("radial")) {
        double v[6] = {0, 0, 1, 0, 0, 1};
        readDoubles(argc - 1, argv + 1, v, 6);
        std::memcpy(x->gradient, v, sizeof v);
        x->radial = 1;
        remakeGradient(x);
    } else {
        jbox_redraw(&x->box);
    }
    return nullptr;
}

void *testerAddcolorstop(Tester *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Missing values give opaque black at offset 0; "addcolorstop 0.5 1 0 0" puts opaque red
    // halfway.
    double v[5] = {0, 0, 0, 0, 1};
    readDoubles(argc, argv, v, 5);
    x->stops->push_back(ColorStop{v[0], v[1], v[2], v[3], v[4]});
    remakeGradient(x);
    return nullptr;
}

void *testerClearcolorstops(Tester *x) {
    x->stops->clear();
    if (x->pattern) {
        // Only gradients depend on the stops, so a plain colour stays in place.
        const t_jgraphics_pattern_type t = jgraphics_pattern_get_type(x->pattern);
        if (t == JGRAPHICS_PATTERN_TYPE_LINEAR || t == JGRAPHICS_PATTERN_TYPE_RADIAL) dropPattern(x);
    }
    return nullptr;
}

void *testerAutoscale(Tester *x, t_atom_long on) {
    x->autoscale = on;
    jbox_redraw(&x->box);
    return nullptr;
}

void *testerSize(Tester *x, t_atom_long w, t_atom_long h) {
    double size[2] = {double(w), double(h)};
    // The patching size is set only if the presentation size was accepted.
    if (object_attr_setdouble_array(x, gensym("presentation_size"), 2, size) == KERNEL_ERR_NONE)
        object_attr_setdouble_array(x, gensym("patching_size"), 2, size);
    jbox_redraw(&x->box);
    return nullptr;
}

void *testerParam(Tester *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // The selector's sixth character is the digit, so "param3" gives index 2. This relies on the
    // method being registered only under names of that form.
    const int i = s->s_name[5] - '1';
    if (i >= 0 && i < 4 && argc > 0) x->params[i] = atom_getfloat(argv);
    return nullptr;
}

void *testerSettext(Tester *x, t_symbol *s) {
    x->text = s ? s : gensym("");
    jbox_redraw(&x->box);
    return nullptr;
}

bool endsWithSvg(const char *name) {
    // A name before the suffix, too.
    return std::strlen(name) > 4 && tessel::kernel::endsWithIgnoringCase(name, ".svg");
}

void testerReadNow(Tester *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    char name[MAX_PATH_CHARS] = "";
    t_pathid path = 0;
    t_fourcc type = 0;
    if (argc > 0 && argv && argv[0].a_type == ATOMTYPE_SYM) {
        std::snprintf(name, sizeof name, "%s", argv[0].a_w.w_sym->s_name);
        // The name is normalised before the search, so that a differently composed spelling of the
        // same characters can match.
        path_nfcnormalize(name);
        if (xpcoll_locatefile(name, &path, &type, nullptr, 0) != 0 &&
            locatefile_extended(name, &path, &type, nullptr, 0) != 0)
            return;
    } else if (open_dialog(name, &path, &type, nullptr, 0) != 0) {
        return;
    }
    if (endsWithSvg(name)) {
        t_jsvg *svg = jsvg_create_from_file(name, path);
        // The new file is loaded before the old one is released, so a failed read keeps both the
        // previous picture and the current drawing.
        if (!svg) return;
        if (x->svg) jsvg_destroy(x->svg);
        x->svg = svg;
        x->test = svgTest;
    } else {
        t_jsurface *image = jgraphics_image_surface_create_from_file(name, path);
        if (!image) return;
        if (x->image) jgraphics_surface_destroy(x->image);
        x->image = image;
        // An earlier SVG is kept when an image is read, and the reverse; test alone decides which
        // is shown.
        x->test = imageTest;
    }
    jbox_redraw(&x->box);
}

void *testerRead(Tester *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // Puts the dialog and file work off to the low-priority queue, so the message returns before
    // anything has been read and the picture changes later.
    defer_low(x, reinterpret_cast<method>(testerReadNow), s, int16_t(argc), argv);
    return nullptr;
}

void *testerSetmouse(Tester *x, t_atom_long mode) {
    // Takes effect the next time the mouse enters the box, as nothing is applied here.
    x->cursorMode = long(mode);
    return nullptr;
}

void *testerMouseenter(Tester *x, t_object *view, t_pt, long) {
    if (x->cursorMode >= 0) {
        jmouse_setcursor(view, &x->box.b_ob, x->cursorMode);
    } else if (x->cursorMode == kDrawnCursor) {
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 32, 32);
        if (!s) return nullptr;
        if (t_jgraphics *g = jgraphics_create(s)) {
            // A radius of 15 about the centre, plus half the line width, reaches 15.5 and so stays
            // inside the 32 by 32 surface. The hot spot given below is the same centre.
            jgraphics_arc(g, 16, 16, 15, 0, 2 * kPi);
            jgraphics_set_source_rgba(g, 0.8, 0.1, 0.1, 0.5);
            jgraphics_fill_preserve(g);
            black(g);
            jgraphics_set_line_width(g, 1);
            jgraphics_stroke(g);
            jgraphics_destroy(g);
        }
        jmouse_setcursor_surface(view, &x->box.b_ob, s, 16, 16);
        jgraphics_surface_destroy(s);
    }
    return nullptr;
}

} // namespace

void jgraphicsTesterInitClass() {
    // Makes a second call harmless. As testerClass is set last, a call that failed to create the
    // class can be repeated.
    if (testerClass) return;
    t_class *c = class_new("jgraphics_tester", reinterpret_cast<method>(testerNew),
                           reinterpret_cast<method>(testerFree), int32_t(sizeof(Tester)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    jbox_initclass(c, kTesterClassFlags);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 128. 128.");
    using M = method;
    class_addmethod(c, M(testerPaint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(testerInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(testerPaintmeth), "paintmeth", ATOMTYPE_SYM, 0);
    // All eight selectors share one method, which reads its own name to tell them apart; a new
    // name here needs a matching branch in testerMatrix.
    for (const char *name : {"identity", "translate", "scale", "rotate", "patternidentity", "patterntranslate",
                             "patternscale", "patternrotate"})
        class_addmethod(c, M(testerMatrix), name, ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(testerSetpattern), "setpattern", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(testerAddcolorstop), "addcolorstop", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(testerClearcolorstops), "clearcolorstops", 0);
    class_addmethod(c, M(testerAutoscale), "autoscale", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(testerSize), "size", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    for (const char *name : {"param1", "param2", "param3", "param4"})
        class_addmethod(c, M(testerParam), name, ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(testerSettext), "settext", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(testerRead), "read", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(testerSetmouse), "setmouse", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(testerMouseenter), "mouseenter", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    testerClass = c;
}

} // namespace tessel::box
