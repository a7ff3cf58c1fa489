// Inside view of the patchers `tessel` opens under a name: "openfile" binds
// the name's symbol to the patcher, "openfilefront" keeps its own table so
// that a second request brings the same patcher to the front.
#pragma once

#include "app/tessel_object.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

void *tessel_openfile(t_tessel *x, t_symbol *name, t_symbol *file, t_atom_long path);
void *tessel_openfilefront(t_tessel *x, t_symbol *name, t_symbol *file, t_atom_long path);
t_max_err tessel_notify(t_tessel *x, t_symbol *sendername, t_symbol *msg, void *sender, void *data);
void *tessel_tinge(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_showtinge(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_closefile(t_tessel *x, t_symbol *name);
void *tessel_exportimage(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// The patcher recorded under a name by "openfilefront", or null.
t_object *openFrontPatcher(t_symbol *name);

} // namespace tessel::app
