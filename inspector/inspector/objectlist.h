// The object list ("objectlist" in "nobox"): the objects one inspector, or
// one of its rows, works on at once, and the operations that ask or change
// all of them together. Lists hold plain pointers; whoever keeps a list
// attaches to its objects and takes a freed one out. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

struct t_objectlist {
    t_object ob;
    t_atom_long count;
    t_object **objects; // owned block of count pointers (null when empty)
};

namespace tessel::inspector {

void objectlist_initclass();

t_objectlist *objectlist_new(t_atom_long count, t_object **objects);
// Atoms that are objects, or (with the pointer flag) longs holding object
// addresses; an address that is not a live object is left out.
t_objectlist *objectlist_new_fromatoms(t_atom_long count, t_atom *atoms, bool pointers);
// Each box replaced by the object inside it (a box without one stays).
t_objectlist *objectlist_new_targets(t_objectlist *boxes);
t_object *objectlist_first(t_objectlist *x);
void objectlist_remove(t_objectlist *x, t_object *o);
bool objectlist_contains(t_objectlist *x, t_object *o);
// A new block of object atoms (count set); the caller frees it.
t_atom *objectlist_toatoms(t_objectlist *x, t_atom_long *count);
bool objectlist_equal(t_objectlist *a, t_objectlist *b);
// The same objects in the same order / in any order.
bool objectlist_matchesatoms(t_objectlist *x, t_atom_long count, t_atom *atoms);
bool objectlist_matchesset(t_objectlist *x, t_atom_long count, t_atom *atoms);
bool objectlist_sameclass(t_objectlist *x);
// The common class name, or the empty symbol.
t_symbol *objectlist_getclass(t_objectlist *x);

// Attribute names in a new block the caller frees (sysmem_freeptr). Common:
// the first object's inspectable attributes, in its order, that every other
// object has inspectable and none marks "unique". Inspectable: those of the
// first object when all share one class that is not the patcher's.
void objectlist_getcommonattrs(t_objectlist *x, t_atom_long *count, t_symbol ***names);
void objectlist_getinspectableattrs(t_objectlist *x, t_atom_long *count, t_symbol ***names);

// Sets the value on every object: a patcher through its controller as an
// undoable step, any other object directly, each inside an event context of
// its top patcher.
void objectlist_setattr(t_objectlist *x, t_symbol *name, t_atom_long count, t_atom *atoms);
// One undoable change on all the boxes through the controller (a single
// dictionary atom through the controller's dictionary path).
void objectlist_setattr_each(t_objectlist *x, t_symbol *name, t_object *controller, t_atom_long count,
                             t_atom *atoms);
// Adds an instance attribute (type atom) with the value to every object,
// marked "instanceattr"; the first object's new attribute.
t_object *objectlist_addattr(t_objectlist *x, t_symbol *name, t_symbol *type, t_atom_long count, t_atom *atoms);
// Deletes it from every object, which is told "attr_deleted".
void objectlist_deleteattr(t_objectlist *x, t_symbol *name);
void objectlist_notifyall(t_objectlist *x, t_symbol *selector, void *data);
void objectlist_redraw(t_objectlist *x);
void objectlist_attach(t_objectlist *x, t_object *client);
void objectlist_detach(t_objectlist *x, t_object *client);

} // namespace tessel::inspector
