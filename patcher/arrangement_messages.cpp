// The patcher's messages that rearrange boxes and cords without the editing
// canvas: z-order and background membership, moving, sizing and scaling
// boxes, connecting and disconnecting by box, and the follow-up that keeps a
// box's cords in step when it moves or its inlets and outlets change.
#include <algorithm>
#include <string_view>
#include <cstdint>
#include <vector>

#include "box/box_internal.h"
#include "kernel/send_guard.h"
#include "patcher/arrangement.h"
#include "patcher/cords/cord_geometry.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "patcher/ui_symbols.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/post.h"

using tessel::box::asBox;

namespace tessel::patcher {

namespace {

bool isBackground(t_object *box) {
    t_jbox *b = asBox(box);
    return b && b->b_background;
}

// Moves one box within the patcher's list (first element the back, last the
// front) among the boxes of its own background membership, since background
// boxes always stay behind the others. A box class with its own z-order
// message handles it itself.
void restack(t_jpatcher *p, t_object *box, t_symbol *how) {
    if (!p) return;
    if (zgetfn(box, how)) {
        object_method_imp(box, how, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    std::vector<t_object *> order = boxesOf(p);
    auto at = std::find(order.begin(), order.end(), box);
    if (at == order.end()) return;
    const bool bg = isBackground(box);
    auto same = [bg](t_object *o) { return isBackground(o) == bg; };
    const std::string_view name = how->s_name;
    t_object *anchor = nullptr;
    bool after = false;
    if (name == "bringtofront") {
        auto last = std::find_if(order.rbegin(), order.rend(), same);
        anchor = *last;
        after = true;
    } else if (name == "sendtoback") {
        anchor = *std::find_if(order.begin(), order.end(), same);
    } else if (name == "bringforward") {
        auto next = std::find_if(at + 1, order.end(), same);
        if (next != order.end()) anchor = *next;
        after = true;
    } else {
        auto prev = std::find_if(std::make_reverse_iterator(at), order.rend(), same);
        if (prev != order.rend()) anchor = *prev;
    }
    if (!anchor || anchor == box) return;
    if (after) linklist_moveafterobjptr(p->boxes, box, anchor);
    else linklist_movebeforeobjptr(p->boxes, box, anchor);
}

// A box joining or leaving the background moves to the border between the
// background boxes and the others, unless its class placed it already.
void setBackground(t_jpatcher *p, t_object *box, t_symbol *how) {
    const bool bg = how == gensym("includebg");
    object_attr_setlong(box, gensym("background"), bg ? 1 : 0);
    std::vector<t_object *> order = boxesOf(p);
    auto at = std::find(order.begin(), order.end(), box);
    if (at == order.end()) return;
    if (bg) {
        auto other = std::find_if(order.begin(), at, [](t_object *o) { return !isBackground(o); });
        if (other != at) linklist_movebeforeobjptr(p->boxes, box, *other);
    } else {
        auto behind = std::find_if(order.rbegin(), std::make_reverse_iterator(at + 1), isBackground);
        if (behind != std::make_reverse_iterator(at + 1)) linklist_moveafterobjptr(p->boxes, box, *behind);
    }
}

bool rectOf(t_object *box, t_symbol *which, t_rect *r) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(box, which, &ac, &av) != KERNEL_ERR_NONE || !av) return false;
    bool ok = ac >= 4;
    if (ok) *r = t_rect{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    sysmem_freeptr(av);
    return ok;
}

t_max_err setRect(t_object *box, t_symbol *which, const t_rect &r) {
    t_atom av[4];
    atom_setfloat(av, float(r.x));
    atom_setfloat(av + 1, float(r.y));
    atom_setfloat(av + 2, float(r.width));
    atom_setfloat(av + 3, float(r.height));
    return object_attr_setvalueof(box, which, 4, av);
}

// The boxes the atoms name (ids, boxes, object references), in atom order,
// each once; references that name no box of this patcher are skipped.
std::vector<t_object *> namedBoxes(t_jpatcher *p, t_atom_long argc, t_atom *argv) {
    std::vector<t_object *> out;
    for (t_atom_long i = 0; argv && i < argc; ++i) {
        t_object *box = nullptr;
        if (argv[i].a_type == ATOMTYPE_SYM) box = jpatcher_getboxbyid(&p->ob, argv[i].a_w.w_sym);
        else if (argv[i].a_type == ATOMTYPE_OBJ)
            box = static_cast<t_object *>(jpatcher_resolveref(&p->ob, argv[i].a_w.w_obj));
        t_jbox *b = asBox(box);
        if (b && b->b_patcher == &p->ob && std::find(out.begin(), out.end(), box) == out.end()) out.push_back(box);
    }
    return out;
}

// A cord joins two boxes of its own patcher: an object that is no box of
// this patcher names nothing (a cord to another patcher's box would outlive
// that box, and one to a non-box would be made with a missing end).
t_object *boxAtIndexOrObject(t_jpatcher *p, const t_atom &a) {
    if (a.a_type == ATOMTYPE_LONG) return a.a_w.w_long < 0 ? nullptr : static_cast<t_object *>(linklist_getindex(p->boxes, a.a_w.w_long));
    if (a.a_type == ATOMTYPE_OBJ) {
        t_jbox *b = asBox(a.a_w.w_obj);
        return b && b->b_patcher == &p->ob ? a.a_w.w_obj : nullptr;
    }
    return nullptr;
}

// While the message system unwinds from a stack overflow nothing may be sent
// to or taken from a cord.
bool messagesHalted() {
    kernel::SendState *st = kernel::sendState();
    return st && st->overflowFlag;
}

t_cord *matchingCord(t_jpatcher *p, t_atom_long argc, t_atom *argv) {
    if (argc < 4 || !argv || argv[0].a_type != ATOMTYPE_OBJ || argv[2].a_type != ATOMTYPE_OBJ) return nullptr;
    t_object *box1 = argv[0].a_w.w_obj, *box2 = argv[2].a_w.w_obj;
    t_atom_long outlet = atom_getlong(argv + 1), inlet = atom_getlong(argv + 3);
    for (t_object *o : linesOf(p))
        if (t_cord *c = asCord(o); c && c->box1 == box1 && c->box2 == box2 && c->outletnum == outlet && c->inletnum == inlet)
            return c;
    return nullptr;
}

void followCord(t_jpatcher *p, t_cord *c, bool destinationMoved) {
    jpatchline_updateinletnum(&c->ob, 0);
    if (c->connected && c->box1 && c->outlet) {
        t_atom_long n = jbox_countoutlets(c->box1), found = -1;
        for (t_atom_long i = 0; i < n && found < 0; ++i)
            if (jbox_getoutlet(c->box1, i) == c->outlet) found = i;
        if (found >= 0) c->outletnum = int32_t(found);
        else error("jpatchline_updateoutletnum: outlet not found");
    }
    if (destinationMoved && c->outlet) {
        jbox_outlet_sortconnections(c->outlet);
        jpatchline_notifyupdate(&c->ob, 2);
    }
    object_method_imp(c, gensym("straighten"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    dropCordPath(c);
    jpatcher_notifylinechanged(&p->ob, &c->ob);
}

} // namespace

void restackBox(t_object *box, t_symbol *how) {
    if (t_jbox *b = asBox(box)) restack(asPatcher(b->b_patcher), box, how);
}

void followCordsOfBox(t_jpatcher *p, t_object *box) {
    if (!p || !box) return;
    for (t_object *o : linesOf(p))
        if (t_cord *c = asCord(o); c && (c->box1 == box || c->box2 == box)) followCord(p, c, c->box2 == box);
}

void followCordsOfMarkedBoxes(t_jpatcher *p) {
    if (!p) return;
    for (t_object *o : linesOf(p)) {
        t_cord *c = asCord(o);
        if (!c) continue;
        bool from = jpatcher_box_testtemp(&p->ob, c->box1) != 0, to = jpatcher_box_testtemp(&p->ob, c->box2) != 0;
        if (from || to) followCord(p, c, to);
    }
}

void freedInletOrOutlet(t_jpatcher *p, t_object *box) {
    t_jbox *b = asBox(box);
    if (!p || !b) return;
    followCordsOfBox(p, box);
    jpatcher_boxnotify(&p->ob, box, gensym("inletoutlet"));
    b->b_redraw = 2;
}

// Z-order and background messages. Boxes are marked first and each is acted
// on once, walking in the direction that keeps the named boxes' own order.
void *zorderMethod(t_jpatcher *p, t_symbol *s, t_atom_long argc, t_atom *argv) {
    const std::string_view name = s->s_name;
    const bool forward = name == "bringtofront" || name == "bringforward";
    const bool bg = name == "includebg" || name == "excludebg";
    t_object *po = &p->ob;
    jpatcher_box_pushtemp(po);
    jpatcher_box_cleartemp(po);
    jpatcher_box_marktemp(po, argc, argv);
    const uint32_t bit = uint32_t(p->tempmark);
    std::vector<t_object *> order = boxesOf(p);
    if (!forward) std::reverse(order.begin(), order.end());
    for (t_object *box : order) {
        t_jbox *b = asBox(box);
        if (!b || !(b->b_temp & bit)) continue;
        if (bg) setBackground(p, box, s);
        else restack(p, box, s);
        b->b_temp &= ~bit;
    }
    jpatcher_box_poptemp(po);
    return nullptr;
}

t_max_err moveboxesMethod(t_jpatcher *p, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 4 || !argv) return KERNEL_ERR_GENERIC;
    t_symbol *which = atom_getsym(argv);
    double dx = atom_getfloat(argv + 1), dy = atom_getfloat(argv + 2);
    std::vector<t_object *> boxes = namedBoxes(p, argc - 3, argv + 3);
    t_max_err result = KERNEL_ERR_NONE;
    for (t_object *box : boxes) {
        t_rect r{};
        if (!rectOf(box, which, &r)) continue;
        r.x += dx;
        r.y += dy;
        result = setRect(box, which, r);
    }
    if (which == ui.patching_rect) {
        // A cord between two moved boxes keeps its shape: its midpoints move
        // once, with its source.
        for (t_object *o : linesOf(p)) {
            t_cord *c = asCord(o);
            if (!c || !c->points || c->points->count == 0) continue;
            auto in = [&boxes](t_object *b) { return std::find(boxes.begin(), boxes.end(), b) != boxes.end(); };
            if (!in(c->box1) || !in(c->box2)) continue;
            t_atom d[2];
            atom_setfloat(d, dx);
            atom_setfloat(d + 1, dy);
            object_method_typed(c, gensym("offsetmidpoints"), 2, d, nullptr);
        }
    }
    return result;
}

t_max_err sizeboxesMethod(t_jpatcher *p, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 4 || !argv) return KERNEL_ERR_GENERIC;
    t_symbol *which = atom_getsym(argv);
    double dw = atom_getfloat(argv + 1), dh = atom_getfloat(argv + 2);
    for (t_object *box : namedBoxes(p, argc - 3, argv + 3)) {
        t_rect r{};
        if (!rectOf(box, which, &r)) continue;
        r.width += dw;
        r.height += dh;
        setRect(box, which, r);
    }
    return KERNEL_ERR_NONE;
}

// Scaling is relative to the last factor, so the same factor twice scales
// once and 1 restores the unscaled sizes.
void *scaleMethod(t_jpatcher *p, double f) {
    f = std::clamp(f, 1.0, 10.0);
    double factor = p->boxscale > 0 ? f / p->boxscale : f;
    for (t_object *box : boxesOf(p)) {
        for (t_symbol *which : {ui.patching_rect, ui.presentation_rect}) {
            t_rect r{};
            if (!rectOf(box, which, &r)) continue;
            setRect(box, which, t_rect{r.x * factor, r.y * factor, r.width * factor, r.height * factor});
        }
    }
    p->boxscale = f;
    return nullptr;
}

void *scalefontsMethod(t_jpatcher *p, double f) {
    f = std::clamp(f, 1.0, 10.0);
    double factor = p->fontscale > 0 ? f / p->fontscale : f;
    for (t_object *box : boxesOf(p)) object_attr_setfloat(box, ui.fontsize, jbox_get_fontsize(box) * factor);
    p->fontscale = f;
    return nullptr;
}

t_max_err connectMethod(t_jpatcher *p, t_symbol *, t_atom_long argc, t_atom *argv) {
    auto invalid = [] {
        error("patcher: connect: invalid arguments");
        return t_max_err(KERNEL_ERR_GENERIC);
    };
    auto boxArg = [](const t_atom &a) { return a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_OBJ; };
    if (argc < 4 || !argv || !boxArg(argv[0]) || !boxArg(argv[2]) || argv[1].a_type != ATOMTYPE_LONG ||
        argv[3].a_type != ATOMTYPE_LONG)
        return invalid();
    if (argc >= 5 && argv[4].a_type != ATOMTYPE_LONG) return invalid();
    t_object *box1 = boxAtIndexOrObject(p, argv[0]), *box2 = boxAtIndexOrObject(p, argv[2]);
    t_object *cord = jpatcher_makeline(&p->ob, box1, argv[1].a_w.w_long, box2, argv[3].a_w.w_long);
    if (!cord) return KERNEL_ERR_GENERIC;
    if (argc == 4) {
        if (p->createhidden) object_attr_setlong(cord, gensym("hidden"), 1);
        return KERNEL_ERR_NONE;
    }
    t_atom_long extra = argv[4].a_w.w_long;
    if (int16_t(extra) < 0) {
        object_attr_setlong(cord, gensym("hidden"), 1);
    } else if (extra != 0) {
        const t_jrgba &row = BOX_COLOR_RGBA[extra >= 2 && extra <= 17 ? extra - 2 : 0];
        t_atom c[4];
        atom_setfloat(c, float(row.red));
        atom_setfloat(c + 1, float(row.green));
        atom_setfloat(c + 2, float(row.blue));
        atom_setfloat(c + 3, float(row.alpha));
        // Cords keep their colour as "patchlinecolor"; they have no "color".
        object_attr_setvalueof(cord, gensym("patchlinecolor"), 4, c);
    }
    return KERNEL_ERR_NONE;
}

t_max_err disconnectMethod(t_jpatcher *p, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (messagesHalted()) return KERNEL_ERR_GENERIC;
    t_cord *c = matchingCord(p, argc, argv);
    if (!c) return KERNEL_ERR_GENERIC;
    object_free(c);
    return KERNEL_ERR_NONE;
}

t_max_err sendpatchlineMethod(t_jpatcher *p, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (messagesHalted() || argc < 5 || !argv || argv[4].a_type != ATOMTYPE_SYM) return KERNEL_ERR_GENERIC;
    t_cord *c = matchingCord(p, argc, argv);
    if (!c) return KERNEL_ERR_GENERIC;
    object_method_typed(c, argv[4].a_w.w_sym, argc - 5, argv + 5, nullptr);
    return KERNEL_ERR_NONE;
}

} // namespace tessel::patcher

using namespace tessel::patcher;

t_object *jpatcher_makeline(t_object *po, t_object *box1, t_atom_long outlet, t_object *box2, t_atom_long inlet) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !box1 || !box2 || jpatcher_findline(po, box1, outlet, box2, inlet)) return nullptr;
    t_atom av[5];
    atom_setobj(av, po);
    atom_setobj(av + 1, box1);
    atom_setlong(av + 2, outlet);
    atom_setobj(av + 3, box2);
    atom_setlong(av + 4, inlet);
    auto *cord = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
    if (cord) p->lastline = cord;
    return cord;
}

void jpatcher_notifylinechanged(t_object *p, t_object *cord) { jpatcher_notifyviews(p, cord, ui.linechanged); }
