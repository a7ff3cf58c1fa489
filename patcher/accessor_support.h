// The read and write steps every exported accessor shares: one attribute,
// named by a shared symbol, through the attribute interface; a missing
// object or a symbol not made yet answers as missing.
#pragma once

#include "tessel/graphics/geometry.h"
#include "tessel/kernel/types.h"

namespace tessel::patcher {

char getFlag(t_object *o, t_symbol *name);
t_symbol *getSymbol(t_object *o, t_symbol *name);
t_object *getObject(t_object *o, t_symbol *name);
double getNumber(t_object *o, t_symbol *name);
t_atom_long getLong(t_object *o, t_symbol *name);

t_max_err setFlag(t_object *o, t_symbol *name, char v);
t_max_err setSymbol(t_object *o, t_symbol *name, t_symbol *v);
t_max_err setNumber(t_object *o, t_symbol *name, double v);

// Exactly n numbers of the attribute into the outputs (each may be null);
// -1 unless the attribute holds exactly n values.
t_max_err getNumbers(t_object *o, t_symbol *name, int n, double **out);
// n numbers, each through single precision.
t_max_err setSingles(t_object *o, t_symbol *name, int n, const double *values);

t_max_err getPair(t_object *o, t_symbol *name, double *a, double *b);
t_max_err setPair(t_object *o, t_symbol *name, double a, double b);

} // namespace tessel::patcher
