/* What kind of patcher a patcher is: an inner patcher of a code-export or
 * code-generation object, or a device patcher, and the follow-up a device
 * patcher runs once it is built. */
#ifndef TESSEL_PATCHER_KINDS_H
#define TESSEL_PATCHER_KINDS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* True when the patcher's owning object is of the class "vexopatcher". */
TESSEL_API t_atom_long jpatcher_isvexopatcher(t_object *p);
/* True when the patcher's owning object is of the class "kyt.patcher". */
TESSEL_API t_atom_long jpatcher_iskytpatcher(t_object *p);
/* Deferred after a device patcher is named: merges the device's frozen
 * container back into its project and tells the project. */
TESSEL_API void jpatcher_deviceready(t_object *p);
/* Records the patcher's folder under "vol" in its extension table and sends
 * the target "parentpatcher_changed" with the patcher. */
TESSEL_API void jpatcher_notifyparentpatcher(t_object *p, t_object *target);

TESSEL_END_DECLS

#endif
