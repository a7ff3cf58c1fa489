// Inside view of the extras and examples menus: the handlers of `tessel`
// that fill and open them, and the folder a translation gives the extras.
#pragma once

#include "app/tessel_object.h"
#include "tessel/app/extras.h"
#include "tessel/app/jmenu.h"

namespace tessel::app {

void *tessel_listextras(t_tessel *x, t_jmenu *menu, t_jcommand *command);
void *tessel_listexamples(t_tessel *x, t_jmenu *menu, t_jcommand *command);
// "extra" and "example": the second atom is the item's command id.
t_max_err tessel_extra(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);
t_max_err tessel_example(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);
// "extrabyname" and "examplebyname": the first atom is the file name.
void *tessel_extrabyname(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_examplebyname(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// The examples folder, otherwise looked up once in the shared product
// folder on the first listing.
void examplesSetFolder(t_pathid folder);

} // namespace tessel::app
