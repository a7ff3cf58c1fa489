// A cord's entry {"patchline": ...} in the patcher dictionary, and its
// editable state as a dictionary. A pending end writes the id it was given,
// so a cord to a box that failed to load survives a save.
#include "box/box_internal.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "kernel/outlet_order.h"
#include "kernel/symbol.h"
#include "object/attribute.h"
#include "object/dictionary_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/patchline.h"

using tessel::box::asBox;
using tessel::kernel::interned;
using namespace tessel::patcher;

namespace {

// A cord end as it is written: the box's id and the outlet's or inlet's
// number; a pending end, the id it was given.
void endAtoms(t_object *box, t_symbol *pending, int32_t index, t_atom *av) {
    t_jbox *b = asBox(box);
    atom_setsym(av, b ? b->b_id : (pending ? pending : gensym("")));
    atom_setlong(av + 1, index);
}

void appendEnd(t_dictionary *d, t_symbol *key, t_object *box, t_symbol *pending, int32_t index) {
    t_atom av[2];
    endAtoms(box, pending, index, av);
    dictionary_appendatoms(d, key, 2, av);
}

// The cord's keys, its colour's question (the patcher's "imprint" unless its
// colour is set) answered by the caller.
void appendCord(t_cord *c, t_object *l, t_dictionary *d, bool color) {
    appendEnd(d, interned<"source">(), c->box1, c->pendingsource, c->outletnum);
    appendEnd(d, interned<"destination">(), c->box2, c->pendingdestination, c->inletnum);
    if (c->hidden) dictionary_appendlong(d, gensym("hidden"), 1);
    if (color) dictionary_appendattribute(d, gensym("color"), gensym("patchlinecolor"), l);
    if (c->points && c->points->count > 0) dictionary_appendattribute(d, gensym("midpoints"), gensym("midpoints"), l);
    if (c->watchid || c->watchflags) {
        dictionary_appendlong(d, gensym("watchpoint_id"), c->watchid);
        dictionary_appendlong(d, gensym("watchpoint_flags"), c->watchflags);
    }
    if (c->disabled) dictionary_appendlong(d, gensym("disabled"), 1);
    if (c->outlet && tessel::kernel::outletHasSeveralReceivers(c->outlet)) {
        int32_t order = cordOrder(c);
        if (order >= 0) dictionary_appendlong(d, gensym("order"), order);
    }
}

bool writesColor(t_cord *c) {
    return c->colorset || tessel::object::attributeLongAskedOften(c->patcher, interned<"imprint">());
}

// The same, the patcher's answer taken from the save's last cord of it.
bool writesColor(t_cord *c, tessel::patcher::CordImprint *imprint) {
    if (c->colorset) return true;
    if (imprint->patcher != c->patcher || imprint->value < 0) {
        imprint->patcher = c->patcher;
        imprint->value = tessel::object::attributeLongAskedOften(c->patcher, interned<"imprint">()) != 0 ? 1 : 0;
    }
    return imprint->value != 0;
}

} // namespace

namespace tessel::patcher {

bool cordSavesOwnWay(t_object *l) {
    return asCord(l) && zgetfn(l, interned<"appendtodictionary">()) == reinterpret_cast<method>(jpatchline_appendtodictionary);
}

bool cordSaveRecord(t_object *l, t_symbol *wrapper, t_atom *out, bool *color, CordImprint *imprint) {
    t_cord *c = asCord(l);
    *color = c && (imprint ? writesColor(c, imprint) : writesColor(c));
    // Anything but the two ends takes the dictionary.
    if (!c || *color || c->hidden || (c->points && c->points->count > 0) || c->watchid || c->watchflags ||
        c->disabled || (c->outlet && tessel::kernel::outletHasSeveralReceivers(c->outlet)))
        return false;
    t_atom source[2], destination[2];
    endAtoms(c->box1, c->pendingsource, c->outletnum, source);
    endAtoms(c->box2, c->pendingdestination, c->inletnum, destination);
    const tessel::object::SaveList lists[2] = {{interned<"source">(), 2, source},
                                               {interned<"destination">(), 2, destination}};
    return tessel::object::saveRecordOfLists(2, lists, wrapper, out);
}

void cordAppendToDictionary(t_object *l, t_dictionary *d, bool color) {
    if (t_cord *c = asCord(l)) appendCord(c, l, d, color);
}

} // namespace tessel::patcher

t_max_err jpatchline_appendtodictionary(t_object *l, t_dictionary *d) {
    t_cord *c = asCord(l);
    if (!c || !d) return KERNEL_ERR_GENERIC;
    appendCord(c, l, d, writesColor(c));
    return KERNEL_ERR_NONE;
}

t_dictionary *jpatchline_statedictionary(t_object *l) {
    t_cord *c = asCord(l);
    if (!c) return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    if (c->colorset) dictionary_appendattribute(d, gensym("patchlinecolor"), gensym("patchlinecolor"), l);
    dictionary_appendlong(d, gensym("disabled"), c->disabled ? 1 : 0);
    dictionary_appendlong(d, gensym("hidden"), c->hidden ? 1 : 0);
    return d;
}

void jpatchline_applystatedictionary(t_object *l, t_dictionary *d) {
    if (!asCord(l) || !d) return;
    for (const char *key : {"patchlinecolor", "hidden", "disabled"}) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms_ext(d, gensym(key), 1, &ac, &av) == KERNEL_ERR_NONE)
            object_attr_setvalueof(l, gensym(key), ac, av);
    }
}
