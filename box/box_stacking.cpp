// A box's place in its patcher's stacking order. The patcher's box list
// runs back to front, the boxes included in the background form a group at
// its start; these box messages move one box within that order and answer
// whether it can move. A move asked for while the patcher walks its list
// waits for the main thread's next pass (the deferred call belongs to the
// box, so it is dropped when the box goes first).
#include "box/box_internal.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using tessel::patcher::asPatcher;

namespace tessel::box {

namespace {

enum class Move { ToBack, ToFront, Backward, Forward };

t_linklist *boxListOf(t_jbox *b) {
    t_jpatcher *p = asPatcher(b->b_patcher);
    return p ? p->boxes : nullptr;
}

// One walk of the list: reading each box by its index would walk the list
// again for each, which a patcher of many boxes made in one go feels.
t_atom_long backgroundCount(t_linklist *list) {
    t_atom_long n = 0;
    linklist_funall(list, reinterpret_cast<method>(+[](void *o, t_atom_long *count) -> void * {
                        if (t_jbox *b = asBox(o); b && b->b_background) ++*count;
                        return nullptr;
                    }),
                    &n);
    return n;
}

// Puts a box back into its group when a move by another box's place took
// it out: a background box no further forward than the front of the
// background group, another box no further back than the back of the
// foreground.
void keepInGroup(t_linklist *list, t_jbox *b) {
    t_atom_long index = linklist_objptr2index(list, b);
    if (index < 0) return;
    t_atom_long bgcount = backgroundCount(list);
    if (b->b_background) --bgcount; // counted above, and not where it goes
    if (b->b_background ? index <= bgcount : index >= bgcount) return;
    linklist_chuckindex(list, index);
    linklist_insertindex(list, b, bgcount);
}

void zorderChanged(t_jbox *b) {
    static t_symbol *const s = gensym("zorder");
    tellPatcher(b, s);
}

t_max_err move(t_jbox *b, Move how);

void deferredMove(t_jbox *b, t_symbol *s, int16_t, t_atom *) {
    static t_symbol *const sBack = gensym("sendtoback"), *const sFront = gensym("bringtofront"),
                           *const sBackward = gensym("sendbackward");
    Move how = s == sBack ? Move::ToBack : s == sFront ? Move::ToFront : s == sBackward ? Move::Backward : Move::Forward;
    move(b, how);
}

t_symbol *moveName(Move how) {
    switch (how) {
    case Move::ToBack: return gensym("sendtoback");
    case Move::ToFront: return gensym("bringtofront");
    case Move::Backward: return gensym("sendbackward");
    case Move::Forward: return gensym("bringforward");
    }
    return nullptr;
}

t_max_err move(t_jbox *b, Move how) {
    t_linklist *list = boxListOf(b);
    if (!list) return KERNEL_ERR_GENERIC;
    if (linklist_isiterating(list)) {
        defer_low(b, reinterpret_cast<method>(deferredMove), moveName(how), 0, nullptr);
        return KERNEL_ERR_NONE;
    }
    t_atom_long index = linklist_objptr2index(list, b);
    if (index < 0) return KERNEL_ERR_GENERIC;
    if (how == Move::Backward && index == 0) return KERNEL_ERR_GENERIC;
    linklist_chuckindex(list, index);
    const t_atom_long bgcount = backgroundCount(list);
    const t_atom_long count = linklist_getsize(list) + 1; // with the box
    t_atom_long to = index;
    switch (how) {
    case Move::ToBack: to = b->b_background ? 0 : bgcount; break;
    case Move::ToFront: to = b->b_background ? bgcount : count - 1; break;
    case Move::Backward:
        if (b->b_background || bgcount < index) to = index - 1;
        break;
    case Move::Forward:
        if (index < (b->b_background ? bgcount : count - 1)) to = index + 1;
        break;
    }
    linklist_insertindex(list, b, to);
    zorderChanged(b);
    return KERNEL_ERR_NONE;
}

bool samePatcher(t_jbox *b, t_object *other) {
    t_jbox *o = asBox(other);
    return o && o->b_patcher == b->b_patcher;
}

t_max_err sendToBack(t_jbox *b) { return move(b, Move::ToBack); }
t_max_err bringToFront(t_jbox *b) { return move(b, Move::ToFront); }
t_max_err sendBackward(t_jbox *b) { return move(b, Move::Backward); }
t_max_err bringForward(t_jbox *b) { return move(b, Move::Forward); }

t_max_err orderBefore(t_jbox *b, t_object *other) {
    if (!other) return bringToFront(b);
    t_linklist *list = boxListOf(b);
    if (!list || !samePatcher(b, other)) return KERNEL_ERR_GENERIC;
    if (other != &b->b_ob) {
        linklist_movebeforeobjptr(list, b, other);
        keepInGroup(list, b);
    }
    zorderChanged(b);
    return KERNEL_ERR_NONE;
}

t_max_err orderAfter(t_jbox *b, t_object *other) {
    if (!other) return sendToBack(b);
    t_linklist *list = boxListOf(b);
    if (!list || !samePatcher(b, other)) return KERNEL_ERR_GENERIC;
    if (other != &b->b_ob) {
        linklist_moveafterobjptr(list, b, other);
        keepInGroup(list, b);
    }
    zorderChanged(b);
    return KERNEL_ERR_NONE;
}

t_max_err orderDecrement(t_jbox *b) {
    t_linklist *list = boxListOf(b);
    void *prev = nullptr;
    if (!list || linklist_prev(list, b, &prev) != KERNEL_ERR_NONE || !prev) return KERNEL_ERR_GENERIC;
    return orderBefore(b, static_cast<t_object *>(prev));
}

t_max_err orderIncrement(t_jbox *b) {
    t_linklist *list = boxListOf(b);
    void *next = nullptr;
    if (!list || linklist_next(list, b, &next) != KERNEL_ERR_NONE || !next) return KERNEL_ERR_GENERIC;
    return orderAfter(b, static_cast<t_object *>(next));
}

t_atom_long canMoveForward(t_jbox *b) {
    t_linklist *list = boxListOf(b);
    t_atom_long index = list ? linklist_objptr2index(list, b) : -1;
    if (index < 0) return 0;
    t_atom_long limit = b->b_background ? backgroundCount(list) : linklist_getsize(list);
    return index < limit - 1 ? 1 : 0;
}

t_atom_long canMoveBackward(t_jbox *b) {
    t_linklist *list = boxListOf(b);
    t_atom_long index = list ? linklist_objptr2index(list, b) : -1;
    if (index <= 0) return 0;
    return b->b_background || backgroundCount(list) < index ? 1 : 0;
}

} // namespace

bool insertNewBox(t_linklist *list, t_jbox *b, t_object *behind, bool front) {
    if (behind) {
        if (!linklist_insertbeforeobjptr(list, b, behind)) return false;
        keepInGroup(list, b);
        return true;
    }
    if (front != bool(b->b_background)) return (front ? linklist_append(list, b) : linklist_insertindex(list, b, 0)) >= 0;
    // The back of the foreground, or the front of the background: the end
    // of the background group, found by walking the group alone (the list
    // keeps it at its start), so a load stays a walk of its boxes once.
    t_atom_long at = 0;
    for (void *o = linklist_getindex(list, 0), *next = nullptr; o; o = next) {
        t_jbox *other = asBox(o);
        if (!other || !other->b_background) break;
        ++at;
        if (linklist_next(list, o, &next) != 0) break;
    }
    return linklist_insertindex(list, b, at) >= 0;
}

void declareStackingMessages(t_class *c) {
    struct Entry {
        method fn;
        const char *name;
    } entries[] = {
        {reinterpret_cast<method>(orderAfter), "orderafter"},
        {reinterpret_cast<method>(orderBefore), "orderbefore"},
        {reinterpret_cast<method>(orderIncrement), "orderincrement"},
        {reinterpret_cast<method>(orderDecrement), "orderdecrement"},
        {reinterpret_cast<method>(bringToFront), "bringtofront"},
        {reinterpret_cast<method>(bringForward), "bringforward"},
        {reinterpret_cast<method>(sendToBack), "sendtoback"},
        {reinterpret_cast<method>(sendBackward), "sendbackward"},
        {reinterpret_cast<method>(canMoveForward), "canmoveforward"},
        {reinterpret_cast<method>(canMoveBackward), "canmovebackward"},
    };
    for (const Entry &e : entries) class_addmethod(c, e.fn, e.name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::box

using namespace tessel::box;

void jbox_movetofront(t_object *box) {
    if (t_jbox *b = asBox(box)) bringToFront(b);
}

void jbox_movetoback(t_object *box) {
    if (t_jbox *b = asBox(box)) sendToBack(b);
}
