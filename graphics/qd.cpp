// The older QuickDraw-style drawing calls over a drawing context: a state
// with a pen, two colours and a recording mode, 16-bit rectangles turned
// into the context's fast rectangles or paths, lines offset by half the pen
// so that a pen of width p covers the p pixels right of and below its
// location, and regions and polygons kept as path copies.
#include "graphics/qd.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "graphics/context.h"
#include "graphics/path.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/qd.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::graphics {

namespace {

// Draws QuickDraw-style shapes through a context, using a small state of pen, colours and
// recording mode. Normally a call draws at once; between an open call and the matching close,
// moves and lines instead extend the context's current path, which the close copies and hands to
// the caller. The foreground is kept both in the state and as the context's source colour, while
// the background is only stored until an erase needs it. qd_initclass must have run before qd_new
// can return an object.
t_class *qdClass = nullptr;

constexpr double kChannelMax = 65535.0;
constexpr t_jrgba kOpaqueBlack{0, 0, 0, 1};
constexpr t_jrgba kOpaqueWhite{1, 1, 1, 1};

// RGBColor has no alpha, so the result is always opaque.
t_jrgba fromRGB(const RGBColor &c) { return {c.red / kChannelMax, c.green / kChannelMax, c.blue / kChannelMax, 1}; }

// Adding 0.5 before the cast rounds to the nearest value: 0.5 gives 32768 and 1 gives 65535. The
// channel must lie between 0 and 1 to fit the result.
uint16_t toChannel(double c) { return uint16_t(c * kChannelMax + 0.5); }

RGBColor toRGB(const t_jrgba &c) { return {toChannel(c.red), toChannel(c.green), toChannel(c.blue)}; }

// 16-bit arithmetic that wraps, as the older rectangles did.
int16_t wrapped(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

// A double toward zero into 16 bits, held at the ends (a NaN gives 0), so a
// rectangle beyond the 16-bit range cannot make the conversion undefined.
int16_t truncated(double v) {
    // NaN has to be caught first: it fails both range tests below and would reach the cast.
    if (!(v == v)) return 0;
    // Drops the fraction toward zero, so -1.7 becomes -1, while 40000.9 ends up held at 32767.
    v = std::trunc(v);
    if (v <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    if (v >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return int16_t(v);
}

// Taken in double, so the full span from -32768 to 32767 gives 65535 without wrapping. Reversed
// edges give a negative width.
double width(const Rect &r) { return double(r.right) - double(r.left); }
double height(const Rect &r) { return double(r.bottom) - double(r.top); }

// Keeps the stored colour and the context's source in step; qd_EraseRect relies on the stored one
// to restore the source.
void setForeground(t_qd *qd, const t_jrgba &c) {
    qd->forecolor = c;
    jgraphics_set_source_jrgba(qd->context, &c);
}

// Writes only the state. The context's own source colour is not changed until a foreground call or
// an erase.
void clearState(t_qd *qd, t_jgraphics *context) {
    qd->penx = qd->peny = 0;
    qd->context = context;
    qd->forecolor = qd->backcolor = kOpaqueBlack;
    qd->penwidth = qd->penheight = 1;
    qd->recording = QD_RECORD_NONE;
    qd->reserved1[0] = qd->reserved1[1] = 0;
    qd->polyword = 0;
    qd->reserved3[0] = qd->reserved3[1] = qd->reserved3[2] = 0;
}

bool recording(const t_qd *qd) { return qd->recording != QD_RECORD_NONE; }

// QuickDraw's degrees (0 at twelve o'clock, clockwise) as the context's
// radians (0 at three o'clock, clockwise on the screen).
double startRadians(double degrees) { return degrees * std::numbers::pi / 180 + 3 * std::numbers::pi / 2; }

// The inset pulls the arc inwards: half the pen when framing, so the stroke's outer edge meets the
// rectangle, and 0 when filling.
void arcPath(t_qd *qd, const Rect &r, double startangle, double arcangle, double inset) {
    const double cx = r.left + width(r) / 2, cy = r.top + height(r) / 2;
    // A start of 0 with an arc of 90 runs from 3π/2 to 2π, which is the quarter from twelve to
    // three o'clock.
    const double start = startRadians(startangle), end = start + arcangle * std::numbers::pi / 180;
    jgraphics_ovalarc(qd->context, cx, cy, width(r) / 2 - inset, height(r) / 2 - inset, start, end);
}

void strokeWithPen(t_qd *qd) {
    jgraphics_set_line_width(qd->context, qd->penwidth);
    jgraphics_stroke(qd->context);
}

t_jpath *closeRecording(t_qd *qd, int16_t kind) {
    // A close of the wrong kind returns null and leaves the running recording open, so closing a
    // polygon cannot end a region.
    if (qd->recording != kind) return nullptr;
    jgraphics_close_path(qd->context);
    // The caller owns the copy and gives it back through qd_DisposeRgn or qd_KillPoly.
    t_jpath *copy = jgraphics_copy_path(qd->context);
    qd->recording = QD_RECORD_NONE;
    return copy;
}

void openRecording(t_qd *qd, int16_t kind) {
    // Opening again during a recording is ignored, so the path gathered so far and its kind are
    // kept.
    if (recording(qd)) return;
    // The recording lives in the context's current path, so leftovers must go first or they would
    // become part of the shape.
    jgraphics_new_path(qd->context);
    qd->recording = kind;
}

// Draws a recorded path: the context's path is cleared first and after.
void drawRecorded(t_qd *qd, t_jpath *p, bool fill) {
    jgraphics_new_path(qd->context);
    jgraphics_append_path(qd->context, p);
    if (fill)
        jgraphics_fill(qd->context);
    else
        jgraphics_stroke(qd->context);
    jgraphics_new_path(qd->context);
}

} // namespace

void qd_initclass() {
    // Repeated calls do nothing once the class exists; after a failed class_new the pointer is
    // still null and a later call tries again.
    if (qdClass) return;
    t_class *c = class_new("qd", nullptr, nullptr, int32_t(sizeof(t_qd)), nullptr, 0, 0);
    if (!c) return;
    class_register(gensym("nobox"), c);
    qdClass = c;
}

} // namespace tessel::graphics

using namespace tessel::graphics;

t_qd *qd_new(t_jgraphics *context) {
    if (!qdClass) return nullptr;
    auto *qd = static_cast<t_qd *>(object_alloc(qdClass));
    // The new object is usable only after this, as it sets the context and a 1 by 1 pen.
    if (qd) clearState(qd, context);
    return qd;
}

void qd_initialize(t_qd *qd, t_jgraphics *context) {
    if (qd) clearState(qd, context);
}

void qd_copystate(t_qd *dst, const t_qd *src) {
    // dst keeps its own context, so a state can be carried over to another drawing target.
    if (!dst || !src || dst == src) return;
    dst->penx = src->penx;
    dst->peny = src->peny;
    dst->forecolor = src->forecolor;
    dst->backcolor = src->backcolor;
    dst->penwidth = src->penwidth;
    dst->penheight = src->penheight;
    dst->recording = src->recording;
    for (int i = 0; i < 2; ++i) dst->reserved1[i] = src->reserved1[i];
    for (int i = 0; i < 3; ++i) dst->reserved2[i] = src->reserved2[i];
    for (int i = 0; i < 4; ++i) dst->reserved3[i] = src->reserved3[i];
}

void qd_MoveTo(t_qd *qd, double x, double y) {
    if (!qd) return;
    if (recording(qd)) jgraphics_move_to(qd->context, x, y);
    // The pen location follows in both modes, because qd_Move, qd_Line and the next qd_LineTo
    // start from it.
    qd->penx = x;
    qd->peny = y;
}

void qd_LineTo(t_qd *qd, double x, double y) {
    if (!qd) return;
    if (recording(qd))
        jgraphics_line_to(qd->context, x, y);
    else
        qd_LineSegment(qd, qd->penx, qd->peny, x, y);
    qd->penx = x;
    qd->peny = y;
}

void qd_Move(t_qd *qd, double dx, double dy) {
    if (qd) qd_MoveTo(qd, qd->penx + dx, qd->peny + dy);
}

void qd_Line(t_qd *qd, double dx, double dy) {
    if (qd) qd_LineTo(qd, qd->penx + dx, qd->peny + dy);
}

void qd_LineSegment(t_qd *qd, double x1, double y1, double x2, double y2) {
    if (!qd) return;
    t_jgraphics *g = qd->context;
    if (recording(qd)) {
        // Recorded points are stored without the half-pen shift, which matters only for a stroke.
        // The move makes each segment a part of its own in the path.
        jgraphics_move_to(g, x1, y1);
        jgraphics_line_to(g, x2, y2);
        return;
    }
    // A pen of 1 from (10, 10) to (20, 10) is stroked from (10.5, 10.5) to (20.5, 10.5). With half
    // a pixel of square cap at each end it covers x 10 to 21 and y 10 to 11.
    const double h = qd->penwidth / 2;
    jgraphics_new_path(g);
    jgraphics_move_to(g, x1 + h, y1 + h);
    jgraphics_line_to(g, x2 + h, y2 + h);
    jgraphics_set_line_width(g, qd->penwidth);
    // Square caps fill whole pixels on horizontal and vertical lines, but would stick out as
    // tilted corners on a slanted one, which gets round caps. A segment of no length counts as not
    // diagonal.
    const bool diagonal = x1 != x2 && y1 != y2;
    jgraphics_set_line_cap(g, diagonal ? JGRAPHICS_LINE_CAP_ROUND : JGRAPHICS_LINE_CAP_SQUARE);
    jgraphics_stroke_with_alpha(g, 1);
    // Leaves no path behind for the next shape to pick up.
    jgraphics_new_path(g);
}

void qd_GetPenLoc(t_qd *qd, double *x, double *y) {
    if (!qd) return;
    // Either output may be null when the caller wants just one coordinate.
    if (x) *x = qd->penx;
    if (y) *y = qd->peny;
}

void qd_PenSize(t_qd *qd, double width, double height) {
    if (!qd) return;
    qd->penwidth = width;
    qd->penheight = height;
}

void qd_PenNormal(t_qd *qd) { qd_PenSize(qd, 1, 1); }

void qd_FrameRect(t_qd *qd, const Rect *r) {
    if (qd && r) jgraphics_rectangle_draw_fast(qd->context, r->left, r->top, width(*r), height(*r), qd->penwidth);
}

void qd_PaintRect(t_qd *qd, const Rect *r) {
    if (qd && r) jgraphics_rectangle_fill_fast(qd->context, r->left, r->top, width(*r), height(*r));
}

void qd_PaintTRect(t_qd *qd, const t_rect *r) {
    if (qd && r) jgraphics_rectangle_fill_fast(qd->context, r->x, r->y, r->width, r->height);
}

void qd_EraseRect(t_qd *qd, const Rect *r) {
    if (!qd || !r) return;
    // The fill uses the context's source, so the background is lent to it for this one call and
    // the stored foreground put back after. A source set on the context directly, past this state,
    // is not restored.
    jgraphics_set_source_jrgba(qd->context, &qd->backcolor);
    jgraphics_rectangle_fill_fast(qd->context, r->left, r->top, width(*r), height(*r));
    jgraphics_set_source_jrgba(qd->context, &qd->forecolor);
}

void qd_FrameOval(t_qd *qd, const Rect *r) {
    if (!qd || !r) return;
    const double p = qd->penwidth;
    // A stroke lies half on each side of its path, so the oval is inset by half the pen. For a 20
    // wide rectangle and a pen of 2 it starts 1 in and is 18 wide, and the stroke reaches from 0
    // to 20.
    jgraphics_ellipse(qd->context, r->left + p / 2, r->top + p / 2, width(*r) - p, height(*r) - p);
    strokeWithPen(qd);
}

void qd_PaintOval(t_qd *qd, const Rect *r) {
    if (!qd || !r) return;
    jgraphics_ellipse(qd->context, r->left, r->top, width(*r), height(*r));
    jgraphics_fill(qd->context);
}

namespace {

void roundRectPath(t_qd *qd, const Rect &r, int16_t ovalwidth, int16_t ovalheight) {
    // Inset by half the pen as in qd_FrameOval, for framing and painting alike; the corner sizes
    // are passed on unreduced.
    const double p = qd->penwidth;
    jgraphics_rectangle_rounded(qd->context, r.left + p / 2, r.top + p / 2, width(r) - p, height(r) - p, ovalwidth,
                                ovalheight);
}

} // namespace

void qd_FrameRoundRect(t_qd *qd, const Rect *r, int16_t ovalwidth, int16_t ovalheight) {
    if (!qd || !r) return;
    roundRectPath(qd, *r, ovalwidth, ovalheight);
    strokeWithPen(qd);
}

void qd_PaintRoundRect(t_qd *qd, const Rect *r, int16_t ovalwidth, int16_t ovalheight) {
    if (!qd || !r) return;
    roundRectPath(qd, *r, ovalwidth, ovalheight);
    // The fill must keep the path, because the stroke runs along the same outline to cover the
    // band outside it that the inset left out.
    jgraphics_fill_preserve(qd->context);
    jgraphics_stroke(qd->context);
}

void qd_FrameArc(t_qd *qd, const Rect *r, double startangle, double arcangle) {
    if (!qd || !r) return;
    arcPath(qd, *r, startangle, arcangle, qd->penwidth / 2);
    strokeWithPen(qd);
}

void qd_PaintArc(t_qd *qd, const Rect *r, double startangle, double arcangle) {
    if (!qd || !r) return;
    arcPath(qd, *r, startangle, arcangle, 0);
    // The line to the centre makes a wedge. Without it the fill would join the arc's two ends by a
    // straight chord.
    jgraphics_line_to(qd->context, r->left + width(*r) / 2, r->top + height(*r) / 2);
    jgraphics_close_path(qd->context);
    jgraphics_fill(qd->context);
}

void qd_OpenRgn(t_qd *qd) {
    if (qd) openRecording(qd, QD_RECORD_RGN);
}

// Null means that no region was being recorded; otherwise the caller has to dispose of the path.
t_jpath *qd_CloseRgn(t_qd *qd) { return qd ? closeRecording(qd, QD_RECORD_RGN) : nullptr; }

void qd_FrameRgn(t_qd *qd, t_jpath *region) {
    if (qd) drawRecorded(qd, region, false);
}

void qd_PaintRgn(t_qd *qd, t_jpath *region) {
    if (qd) drawRecorded(qd, region, true);
}

void qd_DisposeRgn(t_qd *, t_jpath *region) { jgraphics_path_destroy(region); }

void qd_OpenPoly(t_qd *qd) {
    if (qd) openRecording(qd, QD_RECORD_POLY);
}

t_jpath *qd_ClosePoly(t_qd *qd) {
    if (!qd) return nullptr;
    t_jpath *p = closeRecording(qd, QD_RECORD_POLY);
    if (p) qd->polyword = 0;
    return p;
}

void qd_FramePoly(t_qd *qd, t_jpath *polygon) {
    if (!qd) return;
    // Set before drawing, since drawRecorded strokes with whatever width the context has at the
    // time.
    jgraphics_set_line_width(qd->context, qd->penwidth);
    drawRecorded(qd, polygon, false);
}

void qd_PaintPoly(t_qd *qd, t_jpath *polygon) {
    if (qd) drawRecorded(qd, polygon, true);
}

void qd_KillPoly(t_qd *, t_jpath *polygon) { jgraphics_path_destroy(polygon); }

void qd_RGBForeColor(t_qd *qd, const RGBColor *c) {
    if (qd && c) setForeground(qd, fromRGB(*c));
}

void qd_RGBBackColor(t_qd *qd, const RGBColor *c) {
    // Only stored: the context's source stays the foreground, and qd_EraseRect applies this colour
    // when it needs it.
    if (qd && c) qd->backcolor = fromRGB(*c);
}

void qd_GetForeColor(t_qd *qd, RGBColor *c) {
    // Read from the state, not from the context. A colour set through qd_RGBForeColor comes back
    // with the same 16-bit values, but an alpha set through qd_SetForeJColor is lost here.
    if (qd && c) *c = toRGB(qd->forecolor);
}

void qd_GetBackColor(t_qd *qd, RGBColor *c) {
    if (qd && c) *c = toRGB(qd->backcolor);
}

void qd_SetForeJColor(t_qd *qd, const t_jrgba *c) {
    // Unlike the RGBColor form, this keeps the caller's alpha in both the state and the source.
    if (qd && c) setForeground(qd, *c);
}

void qd_SetBackJColor(t_qd *qd, const t_jrgba *c) {
    if (qd && c) qd->backcolor = *c;
}

void qd_GetForeJColor(t_qd *qd, t_jrgba *c) {
    if (qd && c) *c = qd->forecolor;
}

void qd_GetBackJColor(t_qd *qd, t_jrgba *c) {
    if (qd && c) *c = qd->backcolor;
}

void qd_White(t_qd *qd) {
    if (qd) setForeground(qd, kOpaqueWhite);
}

void qd_Black(t_qd *qd) {
    if (qd) setForeground(qd, kOpaqueBlack);
}

void qd_BoxcolorIndexForeColor(t_qd *qd, long index) {
    if (!qd) return;
    // The box colours of older patchers, numbered from 1: the boxes' own
    // fixed table, so a box and a shim drawing of one index agree.
    if (index < 1 || index > 16) return setForeground(qd, kOpaqueWhite);
    t_jrgba c;
    set_jrgba_from_boxcolor_index(int16_t(index), &c);
    setForeground(qd, c);
}

void qd_RGBColorToJRGBA(const RGBColor *rgb, t_jrgba *jrgba) {
    if (rgb && jrgba) *jrgba = fromRGB(*rgb);
}

void qd_JRGBAToRGBColor(const t_jrgba *jrgba, RGBColor *rgb) {
    if (rgb && jrgba) *rgb = toRGB(*jrgba);
}

void qd_GetCPixel(t_jsurface *surface, double x, double y, RGBColor *c) {
    if (!c) return;
    // Starts at zero, so the result is black if the read writes nothing.
    t_jrgba pixel{};
    // Coordinates lose their fraction and are held to 16 bits, so x 12.9 reads column 12.
    jgraphics_image_surface_get_pixel(surface, truncated(x), truncated(y), &pixel);
    // The surface's 8-bit channels, each as value / 255.
    *c = toRGB(pixel);
}

void qd_SetCPixel(t_jsurface *surface, int16_t x, int16_t y, const RGBColor *c) {
    if (c) jgraphics_image_surface_set_pixel(surface, x, y, fromRGB(*c));
}

void qd_SetRect(Rect *r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    // Rect stores top before left and bottom before right, unlike the order of the arguments.
    if (r) *r = Rect{top, left, bottom, right};
}

void qd_OffsetRect(Rect *r, int16_t dh, int16_t dv) {
    if (!r) return;
    // The sum is made in int and then wrapped: 32760 moved by 10 is 32770, stored as -32766.
    r->left = wrapped(r->left + dh);
    r->right = wrapped(r->right + dh);
    r->top = wrapped(r->top + dv);
    r->bottom = wrapped(r->bottom + dv);
}

void qd_InsetRect(Rect *r, int16_t dh, int16_t dv) {
    if (!r) return;
    // Positive amounts shrink and negative ones grow: edges 10 and 20 inset by 3 become 13 and 17.
    // Nothing stops the edges from crossing, so 6 gives 16 and 14.
    r->left = wrapped(r->left + dh);
    r->right = wrapped(r->right - dh);
    r->top = wrapped(r->top + dv);
    r->bottom = wrapped(r->bottom - dv);
}

void qd_RectToTRect(const Rect *r, t_rect *t) {
    // Goes from four edges to an origin with a size; reversed edges come out as a negative width
    // or height.
    if (r && t) *t = t_rect{double(r->left), double(r->top), width(*r), height(*r)};
}

void qd_TRectToRect(const t_rect *t, Rect *r) {
    // The far edges are summed before truncation, not the size: x 1.6 with width 2.6 gives edges 1
    // and 4, so 3 wide, although the width alone would truncate to 2.
    if (t && r)
        *r = Rect{truncated(t->y), truncated(t->x), truncated(t->y + t->height), truncated(t->x + t->width)};
}

void qd_TRectToRectZero(const t_rect *t, Rect *r) {
    // Drops the origin and truncates the size itself, so a width of 2.6 gives 2 here wherever the
    // rectangle was.
    if (t && r) *r = Rect{0, 0, truncated(t->height), truncated(t->width)};
}

void qd_OffsetTRect(t_rect *t, double dx, double dy) {
    if (!t) return;
    t->x += dx;
    t->y += dy;
}

void qd_InsetTRect(t_rect *t, double dx, double dy) {
    if (!t) return;
    t->x += dx;
    t->y += dy;
    // Twice the amount, because the origin moved in by dx and the far edge must move in as well: x
    // 0 and width 10 inset by 3 become 3 and 4.
    t->width -= 2 * dx;
    t->height -= 2 * dy;
}

long qd_TPtInTRect(t_pt p, const t_rect *t) {
    if (!t) return 0;
    // Both edges count as inside, so with x 0 and width 10 the point at 10 is a hit, and two
    // rectangles that touch share their common edge. A negative size contains no point.
    return p.x >= t->x && p.x <= t->x + t->width && p.y >= t->y && p.y <= t->y + t->height;
}

long qd_EqualTRect(const t_rect *a, const t_rect *b) {
    if (!a || !b) return 0;
    // Compared exactly, with no tolerance, so values that differ only by rounding are unequal. Two
    // null pointers also give 0.
    return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}
