// Inside view of the recent items: the handlers of `tessel` that fill the
// recent menus, answer the recent messages and send the lists.
#pragma once

#include "app/tessel_object.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/recent.h"

namespace tessel::app {

void *tessel_recentfile(t_tessel *x, t_symbol *name, t_symbol *type, t_atom_long number);
void *tessel_listrecent(t_tessel *x, t_jmenu *menu, t_jcommand *command);
void *tessel_openrecent(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_sendrecentlist(t_tessel *x, t_symbol *receiver);
void *tessel_sendrecentprojectlist(t_tessel *x, t_symbol *receiver);

// Makes the next use of the lists replay "recentitems.txt" again, as the
// first use of a run does (for tests).
void recentItemsReplayAgain();

} // namespace tessel::app
