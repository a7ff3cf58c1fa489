// A box's inlets and outlets, as the patch cords see them: those of the
// object a container box holds, else the box's own (the leftmost inlet is
// the object itself); a box standing in for a missing class grows them on
// demand; and the order in which an outlet delivers: the rightmost
// receiver first, at an equal x the lower one first.
//
// Inlet 0 is the object itself unless its class has no inlet of its own
// (patchers, subpatcher inlet and outlet boxes), whose lists then count from
// 0. Each inlet after the first and each outlet keeps where it stands in its
// box (jbox_updateiooffsets, 16 bits, refreshed whenever the box's rectangle
// or lists change); outlets deliver right to left by box x plus that offset,
// compared in doubles. A container box takes the object its text made through
// jbox_adoptnewobject (an object answering "imbed" places itself).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "box/box_geometry.h"
#include "box/box_internal.h"
#include "kernel/inlet.h"
#include "kernel/outlet.h"
#include "kernel/outlet_order.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

using tessel::object::isLiveObject;

namespace tessel::box {

namespace {

// Inlet and outlet lists longer than this are not walked.
constexpr t_atom_long kMaxIoCount = 4096;

// Where a connection's receiver stands: its box's patching position plus,
// for an inlet, the inlet's offset in the box.
struct ReceiverPlace {
    double x = 0, y = 0;
};

t_object *boxHolding(t_object *object) {
    if (asBox(object)) return object;
    void *box = nullptr;
    object_obex_lookup(object, gensym("#B"), &box);
    return asBox(box) ? static_cast<t_object *>(box) : nullptr;
}

ReceiverPlace placeOf(t_object *receiver) {
    ReceiverPlace place;
    t_object *object = receiver;
    if (tessel::kernel::isInlet(receiver)) object = reinterpret_cast<t_inlet *>(receiver)->owner;
    // An inlet after the first stands where its box last placed it.
    if (tessel::kernel::isInlet(receiver)) place.x = reinterpret_cast<t_inlet *>(receiver)->offset;
    t_object *box = boxHolding(object);
    if (!box) return place;
    t_jbox *b = asBox(box);
    place.x += b->b_patching_rect.x;
    place.y = b->b_patching_rect.y;
    return place;
}

// Whether the receiver being placed goes before one already placed: right
// to left, and where the whole units of x are equal the lower first; a
// difference of less than a unit places nothing. Differences are taken and
// truncated in double, so coordinates beyond the integer range compare too.
bool deliveredBefore(t_object *placing, t_object *placed, void *) {
    ReceiverPlace a = placeOf(placed), b = placeOf(placing);
    if (std::trunc(a.x) == std::trunc(b.x)) return std::trunc(b.y - a.y) > 0;
    return std::trunc(b.x - a.x) > 0;
}

// Re-sorts the outlets that deliver to the box's object or its inlets,
// after the box moved or its inlets changed.
void resortConnectionsInto(t_jbox *b) {
    t_jpatcher *p = tessel::patcher::asPatcher(b->b_patcher);
    if (!p || p->freeingcontents || !p->lines) return;
    for (t_object *o : tessel::patcher::linesOf(p)) {
        t_cord *c = tessel::patcher::asCord(o);
        if (c && c->box2 == &b->b_ob && c->outlet) jbox_outlet_sortconnections(c->outlet);
    }
}

} // namespace

bool noInletOfItsOwn(t_object *owner) {
    t_class *c = owner ? object_class(owner) : nullptr;
    return c && c->no_inlet;
}

bool liveOwnerHasNoInletOfItsOwn(t_object *owner) {
    const t_class *c = tessel::object::classOf(owner);
    return c && c->no_inlet;
}

t_object *ioOwnerOf(t_jbox *b) {
    // A held object distinct from the box lends its lists; an interface
    // object keeps its own.
    if (b->b_object && b->b_object != &b->b_ob && isLiveObject(b->b_object)) return b->b_object;
    return &b->b_ob;
}

t_object *ioOwner(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b) return box && isLiveObject(box) ? box : nullptr;
    return ioOwnerOf(b);
}

namespace {

// A placement in whole units that fits the 16-bit field: a box far beyond
// its range keeps the nearest value instead of an undefined one.
int16_t storedOffset(double x) {
    double whole = std::trunc(x);
    if (!(whole >= -32768.0)) return INT16_MIN;
    return whole > 32767.0 ? INT16_MAX : int16_t(whole);
}

} // namespace

void updateContainer(t_jbox *b) {
    if (!b) return;
    jbox_updateiooffsets(&b->b_ob);
    resortConnectionsInto(b);
}

void updateContainerAfterMove(t_jbox *b) {
    if (!b) return;
    jbox_updateiooffsets(&b->b_ob);
    // In a batch of moves on the main thread the patcher marks the box when
    // told of the move, and the batch's end re-sorts every outlet reaching a
    // marked box: sorting here too would walk all the patcher's cords once
    // per moved box.
    t_jpatcher *p = tessel::patcher::asPatcher(b->b_patcher);
    if (p && p->batchmove && systhread_ismainthread()) return;
    resortConnectionsInto(b);
}

} // namespace tessel::box

using namespace tessel::box;

void *jbox_getinlet(t_object *box, t_atom_long n) {
    t_object *owner = ioOwner(box);
    if (!owner || n < 0) return nullptr;
    // An object whose class has no inlet of its own is not its inlet 0:
    // its inlet list counts from 0.
    if (noInletOfItsOwn(owner)) return inlet_nth(owner, n + 1);
    return inlet_nth(owner, n);
}

t_outlet *jbox_getoutlet(t_object *box, t_atom_long n) {
    t_object *owner = ioOwner(box);
    if (!owner || n < 0) return nullptr;
    return outlet_nth(owner, n);
}

// The owner ioOwnerOf gives is live (the box, which the caller found live,
// or a held object it found live): it is not asked about again.
void *tessel::box::boxInletOf(t_jbox *b, t_atom_long n) {
    t_object *owner = ioOwnerOf(b);
    return tessel::kernel::inletNthOfLive(owner, liveOwnerHasNoInletOfItsOwn(owner) && n >= 0 ? n + 1 : n);
}
t_outlet *tessel::box::boxOutletOf(t_jbox *b, t_atom_long n) {
    return tessel::kernel::outletNthOfLive(ioOwnerOf(b), n);
}

t_atom_long jbox_countinlets(t_object *box) {
    t_object *owner = ioOwner(box);
    return owner ? inlet_count(owner) : 0;
}

t_atom_long jbox_countoutlets(t_object *box) {
    t_object *owner = ioOwner(box);
    return owner ? outlet_count(owner) : 0;
}

double jbox_minimumiowidth(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b) return 0;
    t_jpatcher *p = tessel::patcher::asPatcher(b->b_patcher);
    const double T = p ? p->inlettargetwidth : 7.0;
    const double I = p ? p->inletinset : 6.0;
    const double k = double(std::max(jbox_countinlets(box), jbox_countoutlets(box)));
    // Each inlet at its target width, half that between neighbours, and
    // the inset at both ends.
    return std::max(0.0, k * T + 2 * I + 0.5 * T * (k - 1));
}

void *jbox_appendinletpoint(t_object *box, t_atom_long n) {
    t_jbox *b = asBox(box);
    if (!b || !b->b_containerstate || n < 0 || n > kMaxIoCount) return nullptr;
    t_object *owner = ioOwner(box);
    while (jbox_countinlets(box) <= n)
        if (!inlet_append(owner, owner, nullptr, nullptr)) return nullptr;
    return jbox_getinlet(box, n);
}

t_outlet *jbox_appendoutletpoint(t_object *box, t_atom_long n) {
    t_jbox *b = asBox(box);
    if (!b || !b->b_containerstate || n < 0 || n > kMaxIoCount) return nullptr;
    t_object *owner = ioOwner(box);
    while (outlet_count(owner) <= n)
        if (!outlet_append(owner, nullptr, nullptr)) return nullptr;
    return outlet_nth(owner, n);
}

void jbox_updateiooffsets(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b) return;
    // Live: the box itself, or the held object ioOwnerOf found live.
    t_object *owner = ioOwnerOf(b);
    // The proxies follow the object's own inlet; an object that is not its
    // own first inlet has its proxies counted from the box's inlet 0.
    const t_atom_long first = liveOwnerHasNoInletOfItsOwn(owner) ? 0 : 1;
    // Each list is walked once to count it (as inlet_count and outlet_count
    // count it from the same first entry) and once to place its entries.
    auto *firstProxy = static_cast<t_inlet *>(inlet_nth(owner, 1));
    t_atom_long inletCount = 0;
    if (firstProxy) {
        inletCount = first;
        for (t_inlet *in = firstProxy; in; in = in->next) ++inletCount;
    } else {
        inletCount = inlet_count(owner);
    }
    t_outlet *firstOutlet = outlet_nth(owner, 0);
    t_atom_long outletCount = 0;
    for (t_outlet *out = firstOutlet; out; out = out->next) ++outletCount;
    // What each rectangle depends on, found once for all of them.
    IoLayout inlets, outlets;
    ioLayoutsOf(b, inletCount, outletCount, &inlets, &outlets);
    t_rect io{};
    // Inlet i is the one after inlet i - 1 (inlet_nth walks the same list).
    t_inlet *in = firstProxy;
    for (t_atom_long i = 1; i < kMaxIoCount && in && in != static_cast<void *>(owner); ++i, in = in->next) {
        t_atom_long index = first + i - 1;
        in->offset = ioRectIn(inlets, index, &io) == KERNEL_ERR_NONE ? storedOffset(io.x) : 0;
    }
    t_atom_long n = 0;
    for (t_outlet *out = firstOutlet; out && n < kMaxIoCount; out = out->next, ++n)
        out->offset = ioRectIn(outlets, n, &io) == KERNEL_ERR_NONE ? storedOffset(io.x) : 0;
}

void jbox_outlet_sortconnections(t_outlet *outlet) {
    tessel::kernel::outletSortConnections(outlet, deliveredBefore, nullptr);
}
