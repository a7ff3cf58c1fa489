/* What the application commands of `tessel` offer other code: the setter of
 * the "overdrive" preference, the refresh of every window, the active
 * windows, and the symbols that command updates compare against. */
#ifndef TESSEL_APP_APP_COMMANDS_H
#define TESSEL_APP_APP_COMMANDS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Switches the scheduler's overdrive, ticks the "overdrive" command and
 * greys it while overdrive is locked. */
TESSEL_API void tessel_setoverdrive(t_object *x, t_atom_long state);
/* Sends "refresh" to every top-level window, the last first. */
TESSEL_API void tessel_refreshwindows(void);
/* The object held by the attribute "activewindow" (or
 * "activenonfloatingwindow") of `tessel`, or null. */
TESSEL_API t_object *tessel_get_activewindow(void);
TESSEL_API t_object *tessel_get_activenonfloatingwindow(void);
/* Interns, once, the command names that "updatecommand" compares. */
TESSEL_API void tessel_cachecommandsymbols(void);

TESSEL_END_DECLS

#endif
