/* The editing controller of a patcher (`jpatcher_get_controller`): the
 * calls of it that plug-ins make. Every edit made through it is one step of
 * the patcher's undo history. Main thread only. */
#ifndef TESSEL_EDITING_CONTROLLER_H
#define TESSEL_EDITING_CONTROLLER_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The view the next edits are made in (null: none in particular): the
 * transaction notifications go to it alone. */
TESSEL_API void jpatchercontroller_setpatcherview(t_object *controller, t_object *view);
/* Connects the source box's outlet to the destination box's inlet as one
 * step named by the key (null: "insertobject") of the element table
 * "transactions"; an existing connection is left alone. 0. */
TESSEL_API t_max_err jpatchercontroller_connectobjects(t_object *controller, t_object *source, t_atom_long outlet,
                                                       t_object *destination, t_atom_long inlet, t_symbol *key);
/* A new box from a box dictionary (the keys of a box, without the "box"
 * level) as one step, made with the flags of "newobjects"; null when the
 * patcher made none. */
TESSEL_API t_object *jpatchercontroller_createobject(t_object *controller, t_dictionary *box, t_atom_long flags);

TESSEL_END_DECLS

#endif
