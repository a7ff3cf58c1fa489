/* Global symbols: a process-wide directory of objects bound under a name
 * and their class's name. Clients reference a name (also before anything is
 * bound) and are told through their "notify" method, with
 * "globalsymbol_binding" or "globalsymbol_unbinding" and the object, when an
 * object of that class binds or unbinds. Each entry is an object of the
 * class "globalsymbol", registered under a unique name in the "nobox"
 * namespace, that answers "getname". Safe from any thread. */
#ifndef TESSEL_RUNTIME_GLOBALSYMBOL_H
#define TESSEL_RUNTIME_GLOBALSYMBOL_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Makes the class, the table and the lock; run once at start-up. */
TESSEL_API void globalsymbol_initclass(void);
/* Binds the object under the name with its own class's name: 0; -1 for an
 * empty name or an entry of the key bound for another class (reported). */
TESSEL_API t_max_err globalsymbol_bind(t_object *x, const char *name);
TESSEL_API void globalsymbol_unbind(t_object *x, const char *name);
/* Attaches the client to the entry (made when missing) and returns what is
 * bound there, or null. */
TESSEL_API void *globalsymbol_reference(t_object *client, const char *name, const char *classname);
TESSEL_API void globalsymbol_dereference(t_object *client, const char *name, const char *classname);
/* Sends the message with the data to the clients of the entry of the name
 * and the object's class: the notification's result, 0 without an entry. */
TESSEL_API t_max_err globalsymbol_notify(t_object *x, const char *name, t_symbol *message, void *data);

TESSEL_END_DECLS

#endif
