// The object defaults of the editing layer in their first form: there is
// no object-defaults object yet, so class attributes with a "defaultname"
// have nothing to register with.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::editing {

// Adds or updates the object-defaults entry "<class>_<attribute>" for a class
// attribute that has a "defaultname".
void defaults_registerclassattr(t_class *c, t_object *attr);

} // namespace tessel::editing

// The default of the attribute for the object's class: 0 with the atoms
// (*owned 1: the caller frees them), or -1 when there is none.
t_max_err defaults_getattrdefault(t_object *x, t_symbol *attr, t_atom_long *argc, t_atom **argv, char *owned);
