// The object collections' inside: the nobox class "objectcollection", one
// object per kind and name, kept in a table by "kind|name" and rebuilt from
// the simple preferences at start-up. Main thread only.
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::browser {

// The collection of kind and name, made and entered when missing.
t_object *objectcollection_findorcreate(t_symbol *kind, t_symbol *name);
// 1 when the list changed, 0 when the text was empty or already there.
t_atom_long objectcollection_append(t_object *collection, t_symbol *list, t_symbol *text);
// The list's texts in order (empty when there is none).
std::vector<t_symbol *> objectcollection_list(t_object *collection, t_symbol *list);
// Registers the class, makes the table and loads the stored collections;
// also starts listening to the texts entered into object boxes. Once.
void objectcollection_initclass();
// Makes the collections stored in the simple preferences (the start-up's
// load): each key "kind|name" a collection, each of its atom arrays a list.
void objectcollection_loadstored();

} // namespace tessel::browser
