// The Preferences window's side of the application: the answers the class
// of `tessel` gives the single inspector that shows its preferences (title,
// size, fonts, toolbar, common tab), the window's one toolbar command, and
// the menu of preference-editor patchers. The window itself is the
// inspector's (`inspector/inspector/single_inspector.h`), opened by "preferences".
#pragma once

#include "app/tessel_object.h"
#include "tessel/app/jmenu.h"

namespace tessel::app {

// The inspector's direct methods on the class of `tessel`.
void preferencesWindowAddMethods(t_class *c);

// "listeditors" and "editor" of `tessel`.
void *tessel_listeditors(t_tessel *x, t_jmenu *menu, t_jcommand *command);
void *tessel_editor(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);

} // namespace tessel::app
