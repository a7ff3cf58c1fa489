// A box's inlets and outlets, as the patch cords see them: those of the
// object an object box holds, else the box's own (inlet 0 is the object
// itself); a placeholder grows them on demand; and the order in which an
// outlet delivers, rightmost destination first.
#include <cmath>

#include "box/box_internal.h"
#include "kernel/inlet.h"
#include "kernel/outlet_order.h"
#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

using tessel::object::isLiveObject;

namespace tessel::box {

namespace {

// The object whose inlets and outlets a box shows.
t_object *ioOwner(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b) return box && isLiveObject(box) ? box : nullptr;
    return b->b_object ? b->b_object : box;
}

constexpr double kIoHeight = 3.0;

// Where an inlet receiver stands: its box, and the box-relative x of the
// inlet. Objects that stand in no box are delivered last.
struct Place {
    bool known = false;
    double x = 0, y = 0;
};

t_object *boxHolding(t_object *object) {
    if (asBox(object)) return object;
    void *box = nullptr;
    object_obex_lookup(object, gensym("#B"), &box);
    return asBox(box) ? static_cast<t_object *>(box) : nullptr;
}

Place placeOf(t_object *receiver) {
    Place p;
    t_object *object = receiver;
    t_atom_long index = 0;
    if (tessel::kernel::isInlet(receiver)) {
        auto *in = reinterpret_cast<t_inlet *>(receiver);
        object = in->owner;
        for (t_atom_long i = 1; i < 4096; ++i) {
            void *nth = inlet_nth(object, i);
            if (!nth) break;
            if (nth == receiver) {
                index = i;
                break;
            }
        }
    }
    t_object *box = boxHolding(object);
    if (!box) return p;
    t_jbox *b = asBox(box);
    t_rect io{};
    jbox_getiorect(box, index, nullptr, 0, &io);
    p.known = true;
    p.x = b->b_patching_rect.x + io.x;
    p.y = b->b_patching_rect.y;
    return p;
}

// Right to left; at equal x the lower (larger y) first.
bool deliveredBefore(t_object *a, t_object *b, void *) {
    Place pa = placeOf(a), pb = placeOf(b);
    if (pa.known != pb.known) return pa.known;
    if (!pa.known) return false;
    if (pa.x != pb.x) return pa.x > pb.x;
    return pa.y > pb.y;
}

} // namespace

} // namespace tessel::box

using namespace tessel::box;

void *jbox_getinlet(t_object *box, t_atom_long n) {
    t_object *owner = ioOwner(box);
    if (!owner || n < 0) return nullptr;
    return inlet_nth(owner, n);
}

t_outlet *jbox_getoutlet(t_object *box, t_atom_long n) {
    t_object *owner = ioOwner(box);
    if (!owner || n < 0) return nullptr;
    return outlet_nth(owner, n);
}

t_atom_long jbox_countinlets(t_object *box) {
    t_object *owner = ioOwner(box);
    return owner ? inlet_count(owner) : 0;
}

t_atom_long jbox_countoutlets(t_object *box) {
    t_object *owner = ioOwner(box);
    return owner ? outlet_count(owner) : 0;
}

t_max_err jbox_getiorect(t_object *box, t_atom_long n, t_object *, int32_t outlet, t_rect *rect) {
    t_jbox *b = asBox(box);
    if (!b || !rect) return KERNEL_ERR_GENERIC;
    t_atom_long count = outlet ? jbox_countoutlets(box) : jbox_countinlets(box);
    if (n < 0 || n >= count) return KERNEL_ERR_GENERIC;
    t_jpatcher *p = tessel::patcher::asPatcher(b->b_patcher);
    double w = p ? p->inlettargetwidth : 7.0;
    double span = b->b_patching_rect.width - w;
    double x = count > 1 ? std::floor(span * double(n) / double(count - 1)) : 0.0;
    double y = outlet ? b->b_patching_rect.height - kIoHeight : 0.0;
    *rect = t_rect{x, y, w, kIoHeight};
    return KERNEL_ERR_NONE;
}

void *jbox_appendinletpoint(t_object *box, t_atom_long n) {
    t_jbox *b = asBox(box);
    if (!b || !b->b_placeholder || n < 0 || n > 4096) return nullptr;
    while (inlet_count(box) <= n)
        if (!inlet_append(box, box, nullptr, nullptr)) return nullptr;
    return inlet_nth(box, n);
}

t_outlet *jbox_appendoutletpoint(t_object *box, t_atom_long n) {
    t_jbox *b = asBox(box);
    if (!b || !b->b_placeholder || n < 0 || n > 4096) return nullptr;
    while (outlet_count(box) <= n)
        if (!outlet_append(box, nullptr, nullptr)) return nullptr;
    return outlet_nth(box, n);
}

void jbox_outlet_sortconnections(t_outlet *outlet) {
    tessel::kernel::outletSortConnections(outlet, deliveredBefore, nullptr);
}
