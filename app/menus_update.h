// Handlers of `tessel` that keep the menus current: "updatemenu" before a
// native menu opens, "refreshmenu" to rebuild a command's enumerations, and
// "dbupdated", after which the context menus list their clippings anew.
#pragma once

#include "app/tessel_object.h"
#include "tessel/app/jmenu.h"

namespace tessel::app {

void *tessel_updatemenu(t_tessel *x, t_sysmenu *native);
void *tessel_refreshmenu(t_tessel *x, t_symbol *command);
void *tessel_dbupdated(t_tessel *x);

// Enables and greys the commands for the context (the running command's,
// else the active window) and updates the menu owning the native menu.
void tessel_updatemenus(t_sysmenu *native);

} // namespace tessel::app
