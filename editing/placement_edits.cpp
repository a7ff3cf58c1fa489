// Placing new boxes and connecting them automatically, two steps of the
// new-box finisher: new boxes pushed right until they cover no other box,
// and a box made while one box or one cord was selected connected to it
// (below an outlet, above an inlet, or put into the cord). Both run inside
// the transaction that made the boxes, whose re-creation record, made at
// the end of the finisher, already holds the final positions and cords: the
// moves here set rectangles directly and the cords are made plainly. Lining
// up a connection moves through "setboxrect" and records its own undo.
#include <cmath>
#include <vector>

#include "editing/controller_edits.h"
#include "object/liveness.h"
#include "tessel/app/preferences.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/desktop.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::editing;

namespace {

// Push aside: the margin kept around the new boxes, and the furthest they
// are pushed before they are left where they were made.
constexpr double kPushMargin = 3;
constexpr double kLongestPush = 500;
// The automatic connection's gap between the boxes is the vertical grid,
// at most this much; a box without a height counts as this tall.
constexpr double kLargestGap = 10;
constexpr double kHeightOfNone = 25;

t_symbol *rectAttrOf(t_object *view) {
    return view && object_attr_getlong(view, gensym("presentation")) ? gensym("presentation_rect")
                                                                      : gensym("patching_rect");
}

t_rect rectOf(t_object *box, t_symbol *attr) {
    t_rect r{};
    object_attr_get_rect(box, attr, &r);
    return r;
}

// Sets the rectangle as a message would, each value in single precision.
void setRect(t_object *box, t_symbol *attr, const t_rect &r) { object_attr_set_rect(box, attr, &r); }

t_atom boxAtom(t_object *box) {
    t_atom a;
    atom_setobj(&a, box);
    return a;
}

// The centre of an inlet or outlet, relative to the box.
bool ioCentre(t_object *box, t_atom_long index, bool outlet, double &x, double &y) {
    t_rect io{};
    if (jbox_getiorect(box, index, nullptr, outlet ? 1 : 0, &io) != KERNEL_ERR_NONE) return false;
    x = io.x + io.width / 2;
    y = io.y + io.height / 2;
    return true;
}

// The inlet or outlet of the box nearest to the point (the first on a
// tie); -1 when it has none.
t_atom_long nearestIo(t_object *box, const t_rect &r, bool outlets, double px, double py) {
    const t_atom_long n = outlets ? jbox_countoutlets(box) : jbox_countinlets(box);
    t_atom_long best = -1;
    double bestDistance = 0;
    for (t_atom_long i = 0; i < n; ++i) {
        double x = 0, y = 0;
        if (!ioCentre(box, i, outlets, x, y)) continue;
        const double dx = r.x + x - px, dy = r.y + y - py;
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The left edge of an inlet or outlet relative to its box (0 when the box
// has no such one).
double ioLeft(t_object *box, t_atom_long index, bool outlet) {
    t_rect io{};
    return index >= 0 && jbox_getiorect(box, index, nullptr, outlet ? 1 : 0, &io) == KERNEL_ERR_NONE ? io.x : 0;
}

// The pointer's place on the view's canvas.
void mouseOnCanvas(t_object *view, double &x, double &y) {
    int sx = 0, sy = 0;
    jmouse_getposition_global(&sx, &sy);
    x = sx;
    y = sy;
    if (view)
        object_method(view, gensym("screentocanvas"), reinterpret_cast<void *>(intptr_t(sx)),
                      reinterpret_cast<void *>(intptr_t(sy)), &x, &y);
}

// y moved onto the grid line nearest to it.
double snapToGrid(double y, double g) {
    y += y > 0 ? g / 2 : -g / 2;
    return y - std::fmod(y, g);
}

// Mouse mode: the new box goes above the selected box when the pointer is
// above its middle (from its outlet 0 into the nearest inlet), else below
// it (from the nearest outlet into its inlet 0).
void connectByMouse(t_jpatchercontroller *c, t_object *view, t_symbol *attr, t_object *selected, t_object *made,
                    double px, double py, double gap, double grid) {
    const t_rect s = rectOf(selected, attr);
    t_rect n = rectOf(made, attr);
    const bool above = py < s.y + s.height / 2;
    t_atom_long index = -1;
    if (above) {
        if (n.height == 0) n.height = kHeightOfNone;
        index = nearestIo(selected, s, false, px, py);
        n.y = s.y - n.height - gap;
        n.x = s.x + ioLeft(selected, index, false) - ioLeft(made, 0, true);
    } else {
        index = nearestIo(selected, s, true, px, py);
        n.y = s.y + s.height + gap;
        n.x = s.x + ioLeft(selected, index, true) - ioLeft(made, 0, false);
    }
    if (view && object_attr_getlong(view, gensym("gridsnap")) && grid > 0) n.y = snapToGrid(n.y, grid);
    setRect(made, attr, n);
    // A box without the inlet or outlet asked for gives index -1, which the
    // patcher refuses.
    if (above) jpatcher_makeline(c->patcher, made, 0, selected, index);
    else jpatcher_makeline(c->patcher, selected, index, made, 0);
}

// Cord mode: the new box goes into the cord, half-way down between its
// ends, takes the cord's look for both new cords, lines up under the
// source and stands at equal gaps between the two ends.
void putIntoCord(t_object *controller, t_jpatchercontroller *c, t_symbol *attr, t_object *cord, t_object *made) {
    t_object *from = jpatchline_get_box1(cord), *to = jpatchline_get_box2(cord);
    const t_atom_long outlet = jpatchline_get_outletnum(cord), inlet = jpatchline_get_inletnum(cord);
    if (!from || !to) return;
    t_dictionary *look = jpatchline_statedictionary(cord);
    const t_rect a = rectOf(from, attr), z = rectOf(to, attr);
    t_rect n = rectOf(made, attr);
    n.y = (z.y - a.y) / 2 + a.y;
    setRect(made, attr, n);
    t_atom k = boxAtom(cord);
    jpatchercontroller_removelines(controller, 1, &k);
    t_object *first = jpatcher_makeline(c->patcher, from, outlet, made, 0);
    t_object *second = jpatcher_makeline(c->patcher, made, 0, to, inlet);
    if (look) {
        if (first) jpatchline_applystatedictionary(first, look);
        if (second) jpatchline_applystatedictionary(second, look);
    }
    jpatchercontroller_lineupconnections(controller, from, made);
    t_atom three[3] = {boxAtom(from), boxAtom(made), boxAtom(to)};
    jpatchercontroller_distributeboxes(controller, gensym("patching_rect"), gensym("distribute_vertically"), three);
    if (look) object_free(look);
}

} // namespace

t_max_err jpatchercontroller_pushaside(t_object *controller, t_atom_long argc, t_atom *argv, t_object *view) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher) return KERNEL_ERR_GENERIC;
    if (argc <= 0 || !argv || !jpatcher_get_firstobject(c->patcher)) return KERNEL_ERR_NONE;
    t_rect span{};
    if (jpatcher_boxspan(c->patcher, view, argc, argv, &span) != KERNEL_ERR_NONE) return KERNEL_ERR_NONE;
    t_rect search{span.x - kPushMargin, span.y - kPushMargin, span.width + 2 * kPushMargin,
                  span.height + 2 * kPushMargin};
    std::vector<t_atom> others;
    for (t_object *b = jpatcher_get_firstobject(c->patcher); b; b = jbox_get_nextobject(b)) others.push_back(boxAtom(b));
    int32_t count = int32_t(others.size());
    jpatcher_boxlist_exclude(c->patcher, int32_t(argc), argv, &count, others.data());
    t_symbol *attr = rectAttrOf(view);
    const double start = search.x;
    // Each pass starts at the right edge of what it hit, which lies right
    // of where the pass started: the search only moves right and ends.
    for (;;) {
        bool hit = false;
        double right = search.x;
        for (int32_t i = 0; i < count; ++i) {
            t_object *other = objectOf(&others[size_t(i)]);
            if (!jbox_intersectsrect(other, attr, search)) continue;
            const t_rect r = rectOf(other, attr);
            right = hit ? std::fmax(right, r.x + r.width) : r.x + r.width;
            hit = true;
        }
        if (!hit) break;
        search.x = right;
        if (search.x - start > kLongestPush) return KERNEL_ERR_NONE;
    }
    const double shift = search.x - start;
    if (shift == 0) return KERNEL_ERR_NONE;
    std::vector<t_atom> move(size_t(argc) + 3);
    atom_setsym(&move[0], attr);
    atom_setfloat(&move[1], shift);
    atom_setfloat(&move[2], 0);
    for (t_atom_long i = 0; i < argc; ++i) move[size_t(i) + 3] = argv[i];
    t_atom rv;
    object_method_typed(c->patcher, gensym("moveboxes"), t_atom_long(move.size()), move.data(), &rv);
    return KERNEL_ERR_NONE;
}

void jpatchercontroller_autoconnect(t_object *controller) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher) return;
    const bool oneBox = c->savedboxcount == 1 && c->savedlinecount == 0;
    const bool oneCord = c->savedboxcount == 0 && c->savedlinecount == 1;
    if (!oneBox && !oneCord) return;
    t_atom_long n = 0;
    t_atom *made = nullptr;
    if (jpatcher_newboxes_get(c->patcher, &n, &made) != KERNEL_ERR_NONE || n < 1 || !made) {
        sysmem_freeptr(made);
        return;
    }
    t_object *box = objectOf(made);
    t_object *view = c->view && tessel::object::isLiveObject(c->view) ? c->view : nullptr;
    t_symbol *attr = rectAttrOf(view);
    t_object *selected = oneBox ? resolveBoxAtom(c, c->savedboxes[0]) : nullptr;
    t_object *cord = oneCord ? resolveBoxAtom(c, c->savedlines[0]) : nullptr;
    const bool byMouse = preferences_getlong("autoconnectusesmouseposition") != 0;
    double grid[2] = {0, 0};
    object_attr_getdouble_array(c->patcher, gensym("gridsize"), 2, grid);
    const double gap = std::fmin(grid[1], kLargestGap);
    if (box && selected && box != selected) {
        if (byMouse) {
            double px = 0, py = 0;
            mouseOnCanvas(view, px, py);
            connectByMouse(c, view, attr, selected, box, px, py, gap, grid[1]);
        } else if (rectOf(box, attr).y >= rectOf(selected, attr).y) {
            jpatcher_makeline(c->patcher, selected, 0, box, 0);
        } else {
            jpatcher_makeline(c->patcher, box, 0, selected, 0);
        }
    } else if (box && cord && object_classname(cord) == gensym("jpatchline")) {
        putIntoCord(controller, c, attr, cord, box);
    }
    sysmem_freeptr(made);
}

t_max_err jpatchercontroller_lineupconnections(t_object *controller, t_object *a, t_object *b) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher || !a || !b) return KERNEL_ERR_GENERIC;
    t_atom ends[2] = {boxAtom(a), boxAtom(b)};
    t_atom_long n = 0;
    t_atom *cords = nullptr;
    if (jpatcher_linesconnectedto(c->patcher, 2, ends, &n, &cords) != KERNEL_ERR_NONE || n <= 0 || !cords) {
        sysmem_freeptr(cords);
        return KERNEL_ERR_NONE;
    }
    jpatcher_box_pushtemp(c->patcher);
    jpatcher_box_cleartemp(c->patcher);
    bool begun = false;
    t_symbol *patching = gensym("patching_rect");
    for (t_atom_long i = 0; i < n; ++i) {
        t_object *cord = objectOf(cords + i);
        const t_atom_long outlet = jpatchline_get_outletnum(cord), inlet = jpatchline_get_inletnum(cord);
        if (outlet != 0 && inlet != 0) continue;
        t_object *source = jpatchline_get_box1(cord), *destination = jpatchline_get_box2(cord);
        t_rect o{}, in{};
        if (!source || !destination || jbox_getiorect(source, outlet, nullptr, 1, &o) != KERNEL_ERR_NONE ||
            jbox_getiorect(destination, inlet, nullptr, 0, &in) != KERNEL_ERR_NONE)
            continue;
        const t_rect e = rectOf(source, patching), g = rectOf(destination, patching);
        const double u = (e.x + o.x + o.width / 2) - (g.x + in.x + in.width / 2);
        if (!begun) begun = jpatchercontroller_begintransaction_command(controller, gensym("lineupconnections")) ==
                            KERNEL_ERR_NONE;
        // A marked box is an anchor: a chain settles instead of swinging.
        t_atom moved;
        t_rect r{};
        if (inlet == 0) {
            if (jpatcher_box_testtemp(c->patcher, destination)) continue;
            t_atom anchor = boxAtom(source);
            jpatcher_box_marktemp(c->patcher, 1, &anchor);
            moved = boxAtom(destination);
            r = g;
            r.x = g.x + u;
        } else {
            if (jpatcher_box_testtemp(c->patcher, source)) continue;
            t_atom anchor = boxAtom(destination);
            jpatcher_box_marktemp(c->patcher, 1, &anchor);
            moved = boxAtom(source);
            r = e;
            r.x = e.x - u;
        }
        jpatchercontroller_setboxrectfor(controller, 1, &moved, patching, &r);
    }
    if (begun) jpatchercontroller_endtransaction(controller);
    jpatcher_box_poptemp(c->patcher);
    sysmem_freeptr(cords);
    return KERNEL_ERR_NONE;
}
