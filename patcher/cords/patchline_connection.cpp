// A cord's connection: made once both ends are known (a placeholder grows
// the outlet or inlet it needs), kept in the outlet's order of destinations,
// announced to both end objects ("patchlineupdate"), completed when a
// pending end's box appears, and taken back when the cord or a box goes.
#include "box/box_internal.h"
#include "kernel/inlet.h"
#include "kernel/outlet.h"
#include "kernel/outlet_order.h"
#include "patcher/cords/cord_geometry.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/cords/probes.h"
#include "tessel/patcher/probes.h"
#include "patcher/patcher_internal.h"
#include "patcher/ui_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/post.h"

using tessel::box::asBox;

namespace tessel::patcher {

namespace {

// The object a cord end belongs to: the box's held object, or the box. b
// is the box's record when the caller knows it, else it is asked for.
t_object *endObject(t_object *box, t_jbox *b = nullptr) {
    // The given record saves the lookup. Something that is not a box stands for itself, so a null
    // box comes back as null.
    if (!b) b = asBox(box);
    if (!b) return box;
    return b->b_object ? b->b_object : box;
}

// The centre of an inlet's or outlet's rectangle in patcher coordinates.
t_max_err ioCentre(t_object *box, int32_t index, bool outlet, double *x, double *y) {
    t_rect io{};
    if (t_max_err err = jbox_getiorect(box, index, nullptr, outlet ? 1 : 0, &io)) return err;
    // The io rectangle is relative to the box, so the box's own position is added. A box at x 100
    // with an outlet at x 10, 8 wide, gives 100 + 10 + 4 = 114.
    t_jbox *b = asBox(box);
    *x = b->b_patching_rect.x + io.x + io.width / 2;
    *y = b->b_patching_rect.y + io.y + io.height / 2;
    return KERNEL_ERR_NONE;
}

// Shortens the stored points by one without reallocating. From A, B, C, dropping the first shifts
// the others down to B, C; dropping the last only lowers the count and leaves A, B.
void removePoint(t_cord *c, bool first) {
    CordPoints *p = c->points;
    if (!p || p->count == 0) return;
    if (first)
        for (int32_t i = 1; i < p->count; ++i) p->points[i - 1] = p->points[i];
    --p->count;
}

// The type of the first ordinary outlet behind a forwarding one (the
// outlet of a subpatcher inlet), through further relays.
t_symbol *followRelay(t_outlet *o, int depth) {
    using namespace tessel::kernel;
    // The depth limit ends the recursion when relays are wired in a ring; such a chain has no
    // type, like one that leads nowhere.
    if (!o || depth > 64) return nullptr;
    if (!(o->flags & kOutletForwarding)) return o->type;
    t_inlet *in = o->forwardSource;
    if (!in || !isInlet(in)) return nullptr;
    // Only the first connected link whose sender's class is "outlet" is followed. Later links are
    // not tried, even when that one yields null.
    for (InletLink *l = in->connected; l; l = l->next)
        if (isOutlet(l->outlet) && object_classname(l->outlet) == gensym("outlet"))
            return followRelay(l->outlet, depth + 1);
    return nullptr;
}

void notifyViewsNow(t_jpatcher *p, t_symbol *msg, t_object *thing) {
    static t_symbol *const linenotify = gensym("linenotify");
    for (t_object *v : viewsOf(p)) {
        t_atom av[2];
        atom_setsym(av, msg);
        atom_setobj(av + 1, thing);
        object_method_typed(v, linenotify, 2, av, nullptr);
    }
}

// The queued half of notifyPatcherViews: the message arrives as the selector and the thing as the
// single object atom. The patcher is looked up again because this runs after the caller has
// returned.
void *deferredNotify(t_object *po, t_symbol *msg, t_atom_long argc, t_atom *argv) {
    if (argc > 0 && argv && argv->a_type == ATOMTYPE_OBJ)
        if (t_jpatcher *p = asPatcher(po)) notifyViewsNow(p, msg, argv->a_w.w_obj);
    return nullptr;
}

} // namespace

t_symbol *cordSourceType(t_cord *c) { return c && c->outlet ? followRelay(c->outlet, 0) : nullptr; }

// The cord's place among its outlet's receivers, found by inlet pointer: with receivers A, B, C
// and the inlet C it is 2. The answer is -1 for an unconnected cord, and also when the outlet does
// not list the inlet, as can happen for a disabled or inert cord that was never added to it.
int32_t cordOrder(t_cord *c) {
    if (!c || !c->outlet || !c->inlet) return -1;
    auto receivers = tessel::kernel::outletReceivers(c->outlet);
    for (size_t i = 0; i < receivers.size(); ++i)
        if (receivers[i] == c->inlet) return int32_t(i);
    return -1;
}

void completePendingCords(t_object *patcher, t_object *box) {
    t_jpatcher *p = asPatcher(patcher);
    t_jbox *b = asBox(box);
    // A box without an id must stop here, since a null id would equal the null pending field of a
    // cord that waits for nothing.
    if (!p || !b || !b->b_id) return;
    for (t_object *o : linesOf(p)) {
        t_cord *c = asCord(o);
        if (!c || c->connected) continue;
        // The index was stored on the cord when the end was still pending. The wiggle of 0
        // connects without animation.
        if (!c->box1 && c->pendingsource == b->b_id) jpatchline_completeconnection(o, box, c->outletnum, 0);
        else if (!c->box2 && c->pendingdestination == b->b_id) jpatchline_completeconnection(o, box, c->inletnum, 0);
    }
}

void dropCordsOfBox(t_object *patcher, t_object *box) {
    t_jpatcher *p = asPatcher(patcher);
    if (!p || !p->lines) return;
    for (t_object *o : linesOf(p)) {
        t_cord *c = asCord(o);
        if (c && (c->box1 == box || c->box2 == box)) {
            // Chucking takes the cord out of the list without freeing it, so the free that follows
            // is the only one and the list never holds a freed cord.
            linklist_chuckobject(p->lines, c);
            object_free(c);
        }
    }
}

// Joins the two ends and returns an error with outlet and inlet left null if that fails. A null
// outlet or inlet means the box has none at that index; only a placeholder box may then grow one,
// and any other box makes the connection fail.
t_max_err connectCord(t_cord *c, t_outlet *outlet, void *inlet, const CordEnds &ends) {
    c->outlet = nullptr;
    c->inlet = nullptr;
    if (!outlet) {
        if (!isPlaceholderBox(c->box1) || !(outlet = jbox_appendoutletpoint(c->box1, c->outletnum)))
            return KERNEL_ERR_GENERIC;
    }
    if (!inlet) {
        if (!isPlaceholderBox(c->box2) || !(inlet = jbox_appendinletpoint(c->box2, c->inletnum)))
            return KERNEL_ERR_GENERIC;
    }
    // An outlet the add left with one receiver has no order to sort.
    bool single = false;
    // A disabled or inert cord skips the add, so no messages pass through it, yet it is still
    // marked connected and announced below. jpatchline_disconnect tests the same two flags so that
    // it removes only what was added here.
    if (!c->disabled && !c->inert && tessel::kernel::outletAdd(outlet, inlet, &single) != 0) {
        t_object *source = endObject(c->box1);
        t_jbox *b2 = asBox(c->box2);
        t_symbol *name = b2 && b2->b_object ? object_classname(b2->b_object) : gensym("");
        // Indices count from 0 but the message counts from 1, so outletnum 0 is reported as outlet
        // 1.
        object_error(source, "error connecting outlet %d to %s inlet %d", int(c->outletnum + 1), name->s_name,
                     int(c->inletnum + 1));
        return KERNEL_ERR_GENERIC;
    }
    // The cord's own fields are filled in before the helpers below and the end objects are called,
    // so whoever looks at the cord from there finds it connected.
    c->connected = 1;
    c->outlet = outlet;
    c->inlet = inlet;
    reattachWatchpoint(c);
    findCordPaintMethod(c);
    if (!single) jbox_outlet_sortconnections(outlet);
    applyStraight(c);
    invalidateCord(c);
    notifyCordEnds(c, 1, ends);
    return KERNEL_ERR_NONE;
}

t_max_err completeNewCord(t_cord *c, t_outlet *outlet, void *inlet, const CordEnds &ends) {
    // Tested ahead of connectCord, which would grow a placeholder's missing outlet before finding
    // that the inlet is absent. The cord is not freed here; the caller gets the error.
    if (!inlet && !isPlaceholderBox(c->box2)) {
        object_error(c->box2, "patchcord inlet out of range: deleting patchcord");
        return KERNEL_ERR_GENERIC;
    }
    t_max_err result = connectCord(c, outlet, inlet, ends);
    if (c->animation) jpatchline_stopanimation(&c->ob);
    return result;
}

} // namespace tessel::patcher

using namespace tessel::patcher;

t_max_err jpatchline_connect(t_object *l) {
    t_cord *c = asCord(l);
    if (!c || !c->box1 || !c->box2) return KERNEL_ERR_GENERIC;
    // Empty ends make the notification look up both box records itself.
    return connectCord(c, jbox_getoutlet(c->box1, c->outletnum), jbox_getinlet(c->box2, c->inletnum), CordEnds{});
}

t_max_err jpatchline_disconnect(t_object *l) {
    t_cord *c = asCord(l);
    if (!c) return KERNEL_ERR_GENERIC;
    if (c->outlet && c->inlet) {
        // The ends are told while the outlet and inlet pointers are still set and the outlet still
        // holds its link, but with connected already 0. Boxes and indices stay, so
        // jpatchline_connect can join the cord again. A cord that was not joined is only redrawn.
        c->connected = 0;
        jpatchline_notifyupdate(l, 0);
        if (!c->disabled && !c->inert) outlet_rm(c->outlet, c->inlet);
        c->outlet = nullptr;
        c->inlet = nullptr;
    }
    jpatchline_invalidate(l);
    return KERNEL_ERR_NONE;
}

t_max_err jpatchline_completeconnection(t_object *l, t_object *box, t_atom_long index, t_atom_long wiggle) {
    t_cord *c = asCord(l);
    if (!c) return KERNEL_ERR_GENERIC;
    if (c->connected) {
        error("jpatchline_completeconnection: connection already completed.");
        return KERNEL_ERR_GENERIC;
    }
    // The point where the given end was, for its wiggle.
    t_pt was{};
    bool startGiven = false, endGiven = false;
    // The given box fills the source if that is missing, otherwise the destination. With a null
    // box or an index outside 0 to INT32_MAX nothing is assigned, and the cord connects only if
    // both boxes were already known.
    if (box && index >= 0 && index <= INT32_MAX) {
        if (!c->box1) {
            // Read before the point is removed and the box set: while the end has no box, its
            // position comes from the stored point, which is dropped because the box now supplies
            // it.
            startGiven = jpatchline_startpoint(l, &was.x, &was.y) == KERNEL_ERR_NONE;
            removePoint(c, true);
            c->box1 = box;
            c->outletnum = int32_t(index);
            c->pendingsource = nullptr;
        } else {
            endGiven = jpatchline_endpoint(l, &was.x, &was.y) == KERNEL_ERR_NONE;
            removePoint(c, false);
            c->box2 = box;
            c->inletnum = int32_t(index);
            c->pendingdestination = nullptr;
        }
    }
    if (!c->box1 || !c->box2) {
        error("jpatchline_completeeconnection: not enough information.");
        return KERNEL_ERR_GENERIC;
    }
    void *inlet = jbox_getinlet(c->box2, c->inletnum);
    if (!inlet && !isPlaceholderBox(c->box2)) {
        object_error(c->box2, "patchcord inlet out of range: deleting patchcord");
        return KERNEL_ERR_GENERIC;
    }
    t_max_err result = connectCord(c, jbox_getoutlet(c->box1, c->outletnum), inlet, CordEnds{});
    if (wiggle <= 0) {
        jpatchline_stopanimation(l);
        return result;
    }
    CordAnimation *record = startCordAnimation(l, double(wiggle));
    if (!record) return result;
    t_pt now{};
    if (startGiven) {
        record->startmoved = 1;
        jpatchline_startpoint(l, &now.x, &now.y);
    } else if (endGiven) {
        record->endmoved = 1;
        jpatchline_endpoint(l, &now.x, &now.y);
    }
    record->oldx = was.x;
    record->oldy = was.y;
    // An end that moved 10 units or less only wiggles.
    const double dx = now.x - was.x, dy = now.y - was.y;
    // Squared distances are compared. A move of 6 by 8 gives 36 + 64 = 100 and a split of 0; 8 by
    // 8 gives 128 and a split of 0.25.
    record->split = dx * dx + dy * dy <= 100 ? 0.0 : 0.25;
    return result;
}

// Finds the inlet again by pointer after the box's inlets have shifted: if one was inserted ahead
// of inlet 1, the number becomes 2. The first null from the box ends the search, and the old
// number is then kept.
void jpatchline_updateinletnum(t_object *l, t_atom_long redraw) {
    t_cord *c = asCord(l);
    if (!c || !c->connected || !c->box2) return;
    for (t_atom_long i = 0;; ++i) {
        void *in = jbox_getinlet(c->box2, i);
        if (!in) break;
        if (in == c->inlet) {
            c->inletnum = int32_t(i);
            if (redraw) jpatchline_invalidate(l);
            return;
        }
    }
    error("jpatchline_updateinletnum: inlet not found");
}

// The same search for the source end, matching the outlet pointer against the box's current
// outlets.
void jpatchline_updateoutletnum(t_object *l, t_atom_long redraw) {
    t_cord *c = asCord(l);
    if (!c || !c->connected || !c->box1) return;
    for (t_atom_long i = 0;; ++i) {
        t_outlet *o = jbox_getoutlet(c->box1, i);
        if (!o) break;
        if (o == c->outlet) {
            c->outletnum = int32_t(i);
            if (redraw) jpatchline_invalidate(l);
            return;
        }
    }
    error("jpatchline_updateoutletnum: outlet not found");
}

t_max_err jpatchline_notifyupdate(t_object *l, t_atom_long type) {
    t_cord *c = asCord(l);
    if (!c) return KERNEL_ERR_GENERIC;
    return notifyCordUpdate(c, type);
}

t_max_err tessel::patcher::notifyCordUpdate(t_cord *c, t_atom_long type) { return notifyCordEnds(c, type, CordEnds{}); }

t_max_err tessel::patcher::notifyCordEnds(t_cord *c, t_atom_long type, const CordEnds &ends) {
    t_object *l = &c->ob;
    if (!c->box1 || !c->box2) return KERNEL_ERR_GENERIC;
    // Type 2 reports a change of order, so it is sent only when the place differs from the last
    // one stored. Going from 1 to 0 stores 0 and notifies; asking again at 0 returns success
    // without a call. Types 1 (connected) and 0 (disconnected) are not filtered.
    if (type == 2 && c->outlet) {
        int32_t order = cordOrder(c);
        if (order == c->lastorder) return KERNEL_ERR_NONE;
        c->lastorder = order;
    }
    static t_symbol *const sUpdate = gensym("patchlineupdate");
    t_object *source = endObject(c->box1, ends.source), *destination = endObject(c->box2, ends.destination);
    // Both ends get the same arguments and tell their role by comparing themselves with source and
    // destination. An object corded to itself is called twice.
    for (t_object *o : {source, destination}) {
        // The lookup answers method_false for an end that is not a live
        // object, as for one without the method: neither is called.
        method m = object_getmethod(o, sUpdate);
        if (!m || m == reinterpret_cast<method>(method_false)) continue;
        // The generic method pointer is cast to the exact signature of the handler, so a handler
        // for this message must take these seven arguments in this order.
        reinterpret_cast<void *(*)(t_object *, t_object *, t_atom_long, t_object *, t_atom_long, t_object *, t_atom_long)>(
            m)(o, l, type, source, c->outletnum, destination, c->inletnum);
    }
    return KERNEL_ERR_NONE;
}

t_max_err jpatchline_startpoint(t_object *l, double *x, double *y) {
    t_cord *c = asCord(l);
    if (!c || !x || !y) return KERNEL_ERR_GENERIC;
    if (c->box1) return ioCentre(c->box1, c->outletnum, true, x, y);
    if (c->points && c->points->count > 0) {
        *x = c->points->points[0].x;
        *y = c->points->points[0].y;
        return KERNEL_ERR_NONE;
    }
    if (!c->box2) return KERNEL_ERR_GENERIC;
    // This cannot recurse forever: the end point is asked only when box2 is set, and it then
    // answers from that box without coming back here.
    return jpatchline_endpoint(l, x, y);
}

t_max_err jpatchline_endpoint(t_object *l, double *x, double *y) {
    t_cord *c = asCord(l);
    if (!c || !x || !y) return KERNEL_ERR_GENERIC;
    if (c->box2) {
        t_max_err err = ioCentre(c->box2, c->inletnum, false, x, y);
        // The cord ends one unit above the inlet's centre.
        if (err == KERNEL_ERR_NONE) *y -= 1;
        return err;
    }
    if (c->points && c->points->count > 0) {
        *x = c->points->points[c->points->count - 1].x;
        *y = c->points->points[c->points->count - 1].y;
        return KERNEL_ERR_NONE;
    }
    if (!c->box1) return KERNEL_ERR_GENERIC;
    return jpatchline_startpoint(l, x, y);
}

void jpatcher_notifyviews(t_object *po, t_object *thing, t_symbol *msg) {
    if (t_jpatcher *p = asPatcher(po)) notifyPatcherViews(p, thing, msg);
}

void tessel::patcher::notifyPatcherViews(t_jpatcher *p, t_object *thing, t_symbol *msg) {
    t_object *po = &p->ob;
    if (!msg) return;
    // Views are called directly only on the main thread. From another thread the call is queued,
    // so the views may hear of it after this function has returned.
    if (systhread_ismainthread()) {
        notifyViewsNow(p, msg, thing);
        return;
    }
    t_atom a;
    atom_setobj(&a, thing);
    defer_low(po, reinterpret_cast<method>(deferredNotify), msg, 1, &a);
}
