/* Object commands: named operations a class declares, which the
 * application's command handling can run on an object and ask whether they
 * are enabled. A command is also a message of the class. */
#ifndef TESSEL_OBJECT_COMMAND_H
#define TESSEL_OBJECT_COMMAND_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* command(object, name, a, b, c) -> result; enabler(object, name) -> nonzero
 * while enabled. The message `name` calls the message function, or the
 * command function when that is null. */
TESSEL_API t_max_err class_addcommand(t_class *c, method cmd, method enabler, method handler, const char *name);
TESSEL_API t_max_err object_getcommand(t_object *x, t_symbol *name, method *cmd);
TESSEL_API t_max_err object_getenabler(t_object *x, t_symbol *name, method *enabler);
/* The command's result; null when the object has no such command. */
TESSEL_API void *object_handlecommand(t_object *x, t_symbol *name, void *a, void *b, void *c);
/* The enabler's result; 0 when the command has none. */
TESSEL_API t_atom_long object_commandenabled(t_object *x, t_symbol *name);

TESSEL_END_DECLS

#endif
