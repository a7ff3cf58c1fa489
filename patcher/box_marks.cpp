// Temporary box marks (each nested operation pushes the next bit, so marks
// never disturb one another) and the cords chosen by which boxes their ends
// touch.
#include "box/box_internal.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

using tessel::box::asBox;
using namespace tessel::patcher;

namespace {

// Unsigned, so that popping the highest bit shifts in a zero; a signed shift would copy the sign
// bit down.
uint32_t currentBit(t_jpatcher *p) { return uint32_t(p->tempmark); }

// False for a null or non-box end, and for every box when no mark is pushed, as the bit is then
// zero.
bool marked(t_jpatcher *p, t_object *box) {
    t_jbox *b = asBox(box);
    return b && (b->b_temp & currentBit(p));
}

// Every cord whose ends pass the test, as object atoms in lines order.
template <class Test> t_max_err collect(t_jpatcher *p, Test test, t_atom_long *ac, t_atom **av) {
    std::vector<t_object *> chosen;
    for (t_object *o : linesOf(p)) {
        t_cord *c = asCord(o);
        if (c && test(marked(p, c->box1), marked(p, c->box2))) chosen.push_back(o);
    }
    // The tests read the current bit, so the pop must follow the walk. Placed before the returns
    // below, it balances the push in linesBy on every path.
    jpatcher_box_poptemp(&p->ob);
    if (chosen.empty()) return KERNEL_ERR_NONE;
    *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * chosen.size()));
    // The count is set only after the allocation succeeds, so a failure leaves the caller with a
    // null array and a count of zero.
    if (!*av) return KERNEL_ERR_OUT_OF_MEM;
    for (size_t i = 0; i < chosen.size(); ++i) atom_setobj(*av + i, chosen[i]);
    *ac = t_atom_long(chosen.size());
    return KERNEL_ERR_NONE;
}

// Marks the given boxes and lets collect test each cord by whether its box1 and box2 are marked.
// The arguments are checked before the push, so an early return leaves the mark level as it was.
template <class Test>
t_max_err linesBy(t_object *po, t_atom_long boxc, t_atom *boxv, Test test, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    *ac = 0;
    *av = nullptr;
    t_jpatcher *p = asPatcher(po);
    if (!p) return KERNEL_ERR_GENERIC;
    jpatcher_box_pushtemp(po);
    jpatcher_box_cleartemp(po);
    jpatcher_box_marktemp(po, boxc, boxv);
    return collect(p, test, ac, av);
}

} // namespace

// The level is a single bit: 0 becomes 1, then 2, then 4. Nothing is cleared here, so a push is
// followed by jpatcher_box_cleartemp.
void jpatcher_box_pushtemp(t_object *po) {
    if (t_jpatcher *p = asPatcher(po)) {
        uint32_t bit = currentBit(p);
        p->tempmark = int32_t(bit ? bit << 1 : 1u);
    }
}

void jpatcher_box_poptemp(t_object *po) {
    if (t_jpatcher *p = asPatcher(po)) p->tempmark = int32_t(currentBit(p) >> 1);
}

// Clears only the current bit, so the marks of enclosing operations survive.
void jpatcher_box_cleartemp(t_object *po) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return;
    uint32_t bit = currentBit(p);
    for (t_object *o : boxesOf(p))
        if (t_jbox *b = asBox(o)) b->b_temp &= ~bit;
}

// A symbol is taken as a box id, and an object may be the box or a reference dictionary to it;
// other atoms are skipped.
void jpatcher_box_marktemp(t_object *po, t_atom_long ac, t_atom *av) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return;
    uint32_t bit = currentBit(p);
    if (!bit) {
        object_bug(nullptr, "jpatcher_box_marktemp: not inside jpatcher_box_pushtemp!");
        return;
    }
    for (t_atom_long i = 0; av && i < ac; ++i) {
        t_object *box = nullptr;
        if (av[i].a_type == ATOMTYPE_SYM) box = jpatcher_getboxbyid(po, av[i].a_w.w_sym);
        else if (av[i].a_type == ATOMTYPE_OBJ) box = static_cast<t_object *>(jpatcher_resolveref(po, av[i].a_w.w_obj));
        // A reference can resolve to something other than a box, and a box of another patcher
        // follows that patcher's own mark level, so neither is marked.
        if (t_jbox *b = asBox(box); b && b->b_patcher == po) b->b_temp |= bit;
    }
}

t_atom_long jpatcher_box_testtemp(t_object *po, t_object *box) {
    t_jpatcher *p = asPatcher(po);
    return p && marked(p, box) ? 1 : 0;
}

// The single box goes through the same marking as a list; box1 is the end a cord leaves from.
t_max_err jpatcher_linesfrom(t_object *po, t_object *box, t_atom_long *ac, t_atom **av) {
    t_atom a;
    atom_setobj(&a, box);
    return linesBy(po, 1, &a, [](bool from, bool) { return from; }, ac, av);
}

t_max_err jpatcher_linesto(t_object *po, t_object *box, t_atom_long *ac, t_atom **av) {
    t_atom a;
    atom_setobj(&a, box);
    return linesBy(po, 1, &a, [](bool, bool to) { return to; }, ac, av);
}

// A cord with both ends in the list still appears once, as the walk is over cords, not boxes.
t_max_err jpatcher_linestouching(t_object *po, t_atom_long boxc, t_atom *boxv, t_atom_long *ac, t_atom **av) {
    return linesBy(po, boxc, boxv, [](bool from, bool to) { return from || to; }, ac, av);
}

// Both ends must be listed: for boxes A and B, a cord from A to B is chosen and one from A to C is
// not.
t_max_err jpatcher_linesconnectedto(t_object *po, t_atom_long boxc, t_atom *boxv, t_atom_long *ac, t_atom **av) {
    return linesBy(po, boxc, boxv, [](bool from, bool to) { return from && to; }, ac, av);
}
