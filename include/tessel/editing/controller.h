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

/* The clipboard. Each paste is one step of the history; a paste lands the
 * controller's paste offset from where the boxes were copied: 15 units
 * right and down after a copy, 15 more with each paste, 0 after a cut. The
 * flags are those of the new-box finisher (0x53 from the canvas). */
TESSEL_API t_max_err jpatchercontroller_copyselection(t_object *controller, t_atom_long argc, t_atom *argv,
                                                      t_atom_long compressed);
TESSEL_API t_max_err jpatchercontroller_cutselection(t_object *controller, t_atom_long argc, t_atom *argv);
TESSEL_API t_max_err jpatchercontroller_duplicateselection(t_object *controller, t_atom_long argc, t_atom *argv);
/* The clipboard pasted with its boxes' top-left corner at the canvas point. */
TESSEL_API t_max_err jpatchercontroller_pasteat(t_object *controller, double x, double y);
TESSEL_API t_max_err jpatchercontroller_pastedictionaryat(t_object *controller, t_dictionary *d, double x, double y);
/* The boxes and cords of a patcher dictionary, or of a message list of the
 * older text form (header: its first patcher is the pasting one), as new
 * boxes: one step. */
TESSEL_API t_max_err jpatchercontroller_pastefromdictionary(t_object *controller, t_dictionary *d,
                                                            t_atom_long flags);
TESSEL_API t_max_err jpatchercontroller_pastefrombinbuf(t_object *controller, t_binbuf *b, t_atom_long header,
                                                        t_atom_long flags);
/* A patcher file found by name (the open containers first, then the
 * project's files or the search path) pasted with its boxes' top-left
 * corner at the canvas point; the boxes of a file into every patcher inside
 * a box (a subpatcher made for a dropped file). Both answer null. */
TESSEL_API void *jpatchercontroller_pastefileat(t_object *controller, const char *filename, double x, double y);
TESSEL_API void *jpatchercontroller_pastefileintoobject(void *unused, t_object *box, const char *filename);

TESSEL_END_DECLS

#endif
