// The styles of the style system in their first form, which the object
// model and the patcher need: setting an object's style from a box
// dictionary, and the styles local to a patcher with the table of the names
// some of them had to take when they were read. They ask nothing of the
// editing layer, which reaches them as editing::style_*.
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::patcher {

// When the object has a "style" attribute and the dictionary a "style"
// entry, sets the attribute from the entry.
void style_setfromdictionary(t_object *x, t_dictionary *d);

// Adds a style read from a dictionary (its "name" and the rest) to the
// patcher's local styles. A name already used by one of them takes the
// first free "name.N" instead, recorded in the patcher's rename table;
// answers whether it was renamed. A style without a name is skipped.
bool style_addtotable(t_object *patcher, t_dictionary *style);
// The patcher's local styles in the order they were added (owned by the
// table).
std::vector<t_dictionary *> style_getstylenames(t_object *patcher);
// The name an old style name was given in the patcher, or null.
t_symbol *style_renamed(t_object *patcher, t_symbol *name);
// Drops the patcher's rename table; its styles stay.
void style_clearrenames(t_object *patcher);
// Drops everything the style table keeps for the patcher (its end).
void style_forgetpatcher(t_object *patcher);

} // namespace tessel::patcher
