// The fill preview box "filldemo": a rectangle that paints its own fill
// ("bgcolor", a fill attribute looked up as "bgfillcolor") and, in edit
// mode, lets the user drag the gradient's two points and its blend point.
// The box keeps a fill record as its working copy: a drag or "points"
// writes the record back into the attribute, and a change of the attribute
// is read back into the record. The colour palette shows one in a window of
// its own and follows its notifications.
#include "editing/filldemo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "box/box_making.h"
#include "box/box_view_services.h"
#include "kernel/main_thread.h"
#include "kernel/symbol.h"
#include "object/attribute.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/fill.h"
#include "tessel/graphics/geometry.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/styles.h"

using tessel::kernel::interned;

namespace {

// The handle being dragged.
enum Handle : int32_t { kNoHandle = -1, kFirstPoint = 0, kSecondPoint = 1, kBlendPoint = 2 };

constexpr int32_t kBoxFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH;
// Handles: a point's circle and the square it answers a click in, the blend
// point's circle, and how far the blend point keeps from the line's ends.
constexpr double kPointDiameter = 8;
// Half the side of the square, measured from the handle's centre. It equals the circle's radius (8
// / 2), so the square just encloses the circle.
constexpr double kPointHit = 4;
constexpr double kBlendDiameter = 6;
// Also measured from the centre, one pixel more than the circle's radius of 3.
constexpr double kBlendHit = 4;
// In pixels. blendShare turns it into a share of the line, so the limit it sets depends on how
// long the line is drawn.
constexpr double kBlendEndGap = 8;
constexpr double kLineWidth = 2;
// A dragged blend point stays this far inside the line.
constexpr double kLeastProportion = 0.01, kMostProportion = 0.99;
const t_jrgba kLineGrey{0.8, 0.8, 0.8, 1};
const t_jrgba kOutsideRing{0.85, 0.85, 0.85, 1};
const t_jrgba kInsideRing{0.25, 0.25, 0.25, 1};

// The box must stay the first member, since the kernel handles a FillDemo through its t_jbox. The
// attributes "bgcolor", "points" and "proportion" are declared by offset straight into `fill`, so
// moving or retyping these fields changes what the attributes read and write.
struct FillDemo {
    t_jbox b;
    char editmode;
    int32_t handle;
    t_jfill fill;
    // One flag for each point, cached from `fill`. Code that moves a point must bring its flag up
    // to date before handlePosition runs again.
    char outside[2];
    t_pt shown[2];     // the last handle positions, relative
    double linelength; // on screen, in pixels, as "paint" drew it
};

// Null until the class is registered; filldemo_initclass also uses it to run its set-up once.
t_class *fillDemoClass = nullptr;

// Limits v to lo..hi, whatever that range is, not just to 0..1.
double clampUnit(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

// The box is half-open: a coordinate of 0 is inside and one of exactly 1 is outside, matching the
// pixel test in filldemoMousedrag.
bool pointOutside(const t_pt &p) { return p.x < 0 || p.x >= 1 || p.y < 0 || p.y >= 1; }

void updateOutside(FillDemo *x) {
    x->outside[0] = pointOutside(x->fill.pt1) ? 1 : 0;
    x->outside[1] = pointOutside(x->fill.pt2) ? 1 : 0;
}

// Overwrites the working copy from the attribute, so a change made to the record alone is lost
// unless storeFill ran first.
void readFill(FillDemo *x) {
    jgraphics_fill_fromattr(&x->b.b_ob, interned<"bgcolor">(), &x->fill);
    updateOutside(x);
}

// The record written back into "bgcolor" as a dictionary, which the style
// setter keeps as the box's own fill.
void storeFill(FillDemo *x) {
    t_dictionary *d = dictionary_new();
    if (!d) return;
    jgraphics_fill_todictionary(&x->fill, d);
    t_atom a;
    atom_setobj(&a, d);
    object_attr_setvalueof(&x->b.b_ob, interned<"bgcolor">(), 1, &a);
    // The dictionary made above stays this function's to free, after the setter has returned.
    object_free(d);
}

// Where handle i is shown, relative to the box: on the border, where the
// line between the points leaves it, when its point lies outside.
t_pt handlePosition(FillDemo *x, int i) {
    t_pt points[2] = {x->fill.pt1, x->fill.pt2};
    const int other = 1 - i;
    // With both points outside, the line between them may miss the box altogether. The other end
    // is therefore replaced by its last shown position, pulled just inside, so that the line has
    // to cross the border. Points (-0.5, 0.5) and (1.5, 0.5) with the second last shown at (1,
    // 0.5): the line runs from x = -0.5 to 0.99 and handle 0 lands at (0, 0.5).
    if (x->outside[0] && x->outside[1])
        points[other] = t_pt{clampUnit(x->shown[other].x, 0.01, 0.99), clampUnit(x->shown[other].y, 0.01, 0.99)};
    t_pt at = points[i];
    if (x->outside[i]) {
        double cx = 0, cy = 0;
        if (jgraphics_rectintersectsline(points[0].x, points[0].y, points[1].x, points[1].y, t_rect{0, 0, 1, 1}, &cx,
                                         &cy))
            at = t_pt{cx, cy};
    }
    // Remembered for the other handle's next call. Asking for a position thus changes state, even
    // from a hit test.
    x->shown[i] = at;
    return at;
}

// The blend point's share of the line, kept clear of the handles.
double blendShare(FillDemo *x) {
    const double l = x->linelength;
    // At 16 pixels the two limits below meet at 0.5, so a shorter line shows the blend point in
    // its middle. The test is also true for a length of 0, as before the first painting in edit
    // mode. For a line of 100 pixels the limits are 0.08 and 0.92: a stored proportion of 0.01 is
    // shown at 0.08 but not changed.
    if (!(l > 2 * kBlendEndGap)) return 0.5;
    return clampUnit(x->fill.proportion, kBlendEndGap / l, 1 - kBlendEndGap / l);
}

// Just the size matters: the origin is zeroed because drawing and mouse positions are relative to
// the box. Without a view the patching rectangle is used.
t_rect boxRect(FillDemo *x, t_object *view) {
    t_rect r{};
    const bool presentation = view && patcherview_get_presentation(view);
    object_attr_get_rect(&x->b.b_ob, presentation ? interned<"presentation_rect">() : interned<"patching_rect">(), &r);
    r.x = r.y = 0;
    return r;
}

// Returns a Handle value for a position in box pixels. The end points are tested before the blend
// point, and the first before the second, so that order decides where handles overlap. The blend
// point is looked for where the last painting put it, as blendShare uses the length stored there.
int32_t hitTest(FillDemo *x, double w, double h, t_pt p) {
    t_pt handles[2];
    for (int i = 0; i < 2; ++i) {
        const t_pt rel = handlePosition(x, i);
        handles[i] = t_pt{rel.x * w, rel.y * h};
        if (p.x >= handles[i].x - kPointHit && p.x < handles[i].x + kPointHit && p.y >= handles[i].y - kPointHit &&
            p.y < handles[i].y + kPointHit)
            return i;
    }
    const double t = blendShare(x);
    const t_pt q{handles[0].x + t * (handles[1].x - handles[0].x), handles[0].y + t * (handles[1].y - handles[0].y)};
    if (std::abs(p.x - q.x) <= kBlendHit && std::abs(p.y - q.y) <= kBlendHit) return kBlendPoint;
    return kNoHandle;
}

// Projects the mouse onto the line between the handles as shown, not between the stored points,
// which may lie outside. For a line from (0, 0) to (100, 0), a mouse at (30, 40) gives 3000 /
// 10000 = 0.3. Handles that coincide give 0, which avoids a division by zero.
double proportionAt(FillDemo *x, const t_rect &r, t_pt p) {
    const t_pt a0 = handlePosition(x, 0), b0 = handlePosition(x, 1);
    const t_pt a{a0.x * r.width, a0.y * r.height}, b{b0.x * r.width, b0.y * r.height};
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    if (length2 == 0) return 0;
    return clampUnit(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, kLeastProportion, kMostProportion);
}

void tell(FillDemo *x, t_symbol *what) { object_notify(&x->b.b_ob, what, nullptr); }

// --- messages ---

void *filldemoPaint(FillDemo *x, t_object *view) {
    t_jgraphics *g = tessel::box::viewDrawingContext(view);
    if (!g) return nullptr;
    t_rect r = boxRect(x, view);
    // The rectangle is painted from the attribute, while the handles below come from the record.
    // An edit must be stored before the redraw for the two to agree.
    jgraphics_attr_fillrect(&x->b.b_ob, g, interned<"bgcolor">(), &r);
    if (!x->editmode) return nullptr;
    jgraphics_set_line_width(g, kLineWidth);
    jgraphics_set_source_jrgba(g, &kLineGrey);
    t_pt h[2];
    for (int i = 0; i < 2; ++i) {
        const t_pt rel = handlePosition(x, i);
        h[i] = t_pt{rel.x * r.width, rel.y * r.height};
    }
    jgraphics_move_to(g, h[0].x, h[0].y);
    jgraphics_line_to(g, h[1].x, h[1].y);
    jgraphics_stroke_preserve_with_alpha(g, 1);
    // The stroke above kept its path; without a new one the line would become part of the
    // ellipse's path.
    jgraphics_new_path(g);
    // Has to be set before blendShare is called, which would otherwise use the length of the
    // previous painting.
    x->linelength = std::hypot(h[1].x - h[0].x, h[1].y - h[0].y);
    const double t = blendShare(x);
    const t_pt q{h[0].x + t * (h[1].x - h[0].x), h[0].y + t * (h[1].y - h[0].y)};
    jgraphics_ellipse(g, q.x - kBlendDiameter / 2, q.y - kBlendDiameter / 2, kBlendDiameter, kBlendDiameter);
    jgraphics_fill_preserve(g);
    jgraphics_new_path(g);
    // Drawn last, so the white discs cover the line's ends. The ring is light for a point outside
    // the box and dark for one inside.
    for (int i = 0; i < 2; ++i) {
        jgraphics_ellipse(g, h[i].x - kPointDiameter / 2, h[i].y - kPointDiameter / 2, kPointDiameter, kPointDiameter);
        jgraphics_set_source_rgba(g, 1, 1, 1, 1);
        jgraphics_fill_preserve(g);
        jgraphics_set_line_width(g, kLineWidth);
        jgraphics_set_source_jrgba(g, x->outside[i] ? &kOutsideRing : &kInsideRing);
        jgraphics_stroke_preserve_with_alpha(g, 1);
        jgraphics_new_path(g);
    }
    return nullptr;
}

// Acts on the handle that filldemoMousedown chose; a press that hit nothing leaves the drag
// without effect.
void *filldemoMousedrag(FillDemo *x, t_object *view, t_pt p, long) {
    if (!x->editmode || x->handle == kNoHandle) return nullptr;
    const t_rect r = boxRect(x, view);
    if (x->handle == kBlendPoint) {
        x->fill.proportion = proportionAt(x, r, p);
    } else {
        const int i = x->handle;
        t_pt &pt = i == 0 ? x->fill.pt1 : x->fill.pt2;
        // Stored relative to the box and not limited, so a point can be dragged out of it: x = 250
        // in a box 200 wide becomes 1.25. A side of zero length gives 0 instead of a division by
        // zero.
        pt = t_pt{r.width > 0 ? p.x / r.width : 0, r.height > 0 ? p.y / r.height : 0};
        x->fill.points = 1;
        x->outside[i] = p.x >= 0 && p.x < r.width && p.y >= 0 && p.y < r.height ? 0 : 1;
    }
    // Stored before the notification and the redraw, since listeners may read the attribute and
    // "paint" does.
    storeFill(x);
    tell(x, interned<"fill_dictionary_changed">());
    jbox_redraw(&x->b);
    return nullptr;
}

void *filldemoMousedown(FillDemo *x, t_object *view, t_pt p, long) {
    if (!x->editmode) return nullptr;
    const t_rect r = boxRect(x, view);
    x->handle = hitTest(x, r.width, r.height, p);
    // Sent even when no handle was hit, as is the matching end in filldemoMouseup.
    tell(x, interned<"fill_dictionary_drag_start">());
    return nullptr;
}

void *filldemoMouseup(FillDemo *x, t_object *view, t_pt p, long modifiers) {
    if (!x->editmode) return nullptr;
    // Applies the release position as a last drag step, so a click on a handle without movement
    // also stores the fill and reports a change.
    filldemoMousedrag(x, view, p, modifiers);
    tell(x, interned<"fill_dictionary_drag_end">());
    return nullptr;
}

// Reads the record back when "bgcolor" changes, then passes every message on to the box's own
// handling.
t_max_err filldemoNotify(FillDemo *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    if (msg == interned<"attr_modified">() && data &&
        tessel::object::attributeName(static_cast<t_object *>(data)) == interned<"bgcolor">())
        readFill(x);
    return jbox_notify(&x->b, s, msg, sender, data);
}

// No angle is stored: it is worked out from the two points at each request, and setAngle turns one
// back into points.
t_max_err getAngle(FillDemo *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom_long n = 0;
    t_max_err err = tessel::object::attrGetterOut(1, ac, av, &n);
    if (err == KERNEL_ERR_NONE && n > 0) atom_setfloat(*av, jgraphics_fill_anglefrompoints(x->fill.pt1, x->fill.pt2));
    return err;
}

t_max_err setAngle(FillDemo *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac != 1 || !av) return KERNEL_ERR_NONE;
    jgraphics_fill_pointsfromangle(atom_getfloat(av), &x->fill.pt1, &x->fill.pt2);
    x->outside[0] = x->outside[1] = 0;
    return KERNEL_ERR_NONE;
}

// Takes x1 y1 x2 y2 relative to the box; any other count is ignored without an error. The flags
// are renewed before the redraw because handlePosition depends on them: 0.2 0.5 1.2 0.5 marks the
// second point as outside and shows its handle at (1, 0.5).
t_max_err setPoints(FillDemo *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac != 4 || !av) return KERNEL_ERR_NONE;
    x->fill.pt1 = t_pt{atom_getfloat(av), atom_getfloat(av + 1)};
    x->fill.pt2 = t_pt{atom_getfloat(av + 2), atom_getfloat(av + 3)};
    updateOutside(x);
    storeFill(x);
    jbox_redraw(&x->b);
    return KERNEL_ERR_NONE;
}

void *filldemoNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto init = [](FillDemo *x) {
        x->editmode = 0;
        // Has to be set explicitly, as zero would mean the first point.
        x->handle = kNoHandle;
        x->fill.proportion = 0.5;
        x->fill.gradient = 0;
        x->fill.points = 1;
    };
    // The fill is read from the box's "bgcolor" once the box is ready.
    auto *x = tessel::box::newBoxFromDictionary<FillDemo>(fillDemoClass, kBoxFlags, tessel::box::kBoxClearSetFlags,
                                                          argc, argv, init);
    if (x) readFill(x);
    return x;
}

// The fields added to the box are held in place and own nothing; a field that does must be
// released here.
void filldemoFree(FillDemo *x) { jbox_free(&x->b); }

} // namespace

void filldemo_initclass() {
    TESSEL_ASSERT_MAIN_THREAD();
    if (fillDemoClass) return;
    t_class *c = class_new("filldemo", reinterpret_cast<method>(filldemoNew), reinterpret_cast<method>(filldemoFree),
                           int32_t(sizeof(FillDemo)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    jbox_initclass(c, 0);
    // Lies over the colour inside the record's fill. The style calls below name the attribute, so
    // it has to be added first.
    class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr,
                                           reinterpret_cast<method>(jgraphics_attr_setrgba), 0,
                                           int32_t(offsetof(FillDemo, fill) + offsetof(t_jfill, color))));
    class_attr_addattr_parse(c, "bgcolor", "paint", gensym("long"), 0, "1");
    class_attr_setstyle(c, "bgcolor");
    class_attr_stylemap(c, "bgcolor", "bgfillcolor");
    // Makes the attribute a fill, which is what lets storeFill hand it a dictionary instead of
    // four numbers.
    class_attr_setfill(c, "bgcolor", 0);
    class_attr_addattr_parse(c, "bgcolor", "label", gensym("symbol"), 0, "Fill");
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    class_addattr(c, attr_offset_new("editmode", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(FillDemo, editmode))));
    // The offset is a formality here: both accessors work on the record's points.
    class_addattr(c, attr_offset_new("angle", gensym("float64"), 0, reinterpret_cast<method>(getAngle),
                                     reinterpret_cast<method>(setAngle), int32_t(offsetof(FillDemo, fill))));
    // Without a getter of its own, the attribute is read as four doubles starting at pt1, which
    // relies on pt2 following it directly in t_jfill.
    class_addattr(c, attr_offset_array_new("points", gensym("float64"), 4, 0, nullptr,
                                           reinterpret_cast<method>(setPoints), 0,
                                           int32_t(offsetof(FillDemo, fill) + offsetof(t_jfill, pt1))));
    class_addattr(c, attr_offset_new("proportion", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(FillDemo, fill) + offsetof(t_jfill, proportion))));
    class_addmethod(c, reinterpret_cast<method>(filldemoPaint), "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(filldemoMousedown), "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(filldemoMousedrag), "mousedrag", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(filldemoMouseup), "mouseup", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(filldemoNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    // Set last, so if class_new fails the pointer stays null and a later call tries again.
    fillDemoClass = c;
}
