// Inside view of the listings and diagnostics messages of `tessel`: they
// post the runtime's state to the console or the debug output and change
// nothing else.
#pragma once

#include "app/tessel_object.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

void *tessel_paths(t_tessel *x);
void *tessel_externs(t_tessel *x);
void *tessel_size(t_tessel *x);
void *tessel_goto(t_tessel *x, t_atom_long month, t_atom_long day, t_atom_long year);
void *tessel_printsymvalue(t_tessel *x, t_symbol *s);
void *tessel_printproperty(t_tessel *x, t_symbol *classname, t_symbol *property);
void *tessel_test2floats(t_tessel *x, double f1, double f2);
void *tessel_test3floats(t_tessel *x, double f1, double f2, double f3);
void *tessel_test4floats(t_tessel *x, double f1, double f2, double f3, double f4);
void *tessel_test5floats(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_reportnonfactoryexternals(t_tessel *x);
void *tessel_membench(t_tessel *x);

} // namespace tessel::app
