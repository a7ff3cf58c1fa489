/* A patcher's side of the workspace: the dictionary that remembers an open
 * top patcher (its file or name, its views, the state of its subpatchers),
 * the restore from it, and the marks that tell a restored patcher. */
#ifndef TESSEL_PATCHER_WORKSPACE_H
#define TESSEL_PATCHER_WORKSPACE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Fills w for a top patcher; leaves it empty when the patcher takes no part
 * (an associated object, no view, an owner that refuses, or no file and
 * nothing unsaved). */
TESSEL_API void jpatcher_gettesselworkspacedata(t_object *p, t_dictionary *w);
/* Restores one top patcher from w; returns it, or null. */
TESSEL_API t_object *jpatcher_restorefromtesselworkspace(t_dictionary *w);
/* During a restore: gives a subpatcher made by a box its own part of the
 * workspace dictionary being restored. */
TESSEL_API void jpatcher_restoresubpatcher(t_object *sub);
TESSEL_API t_atom_long jpatcher_wasrestored(t_object *p);
TESSEL_API void jpatcher_setwasrestored(t_object *p);
/* "" for a top patcher; the box path of its box; with ".index" for an
 * instance held by a multi-instance object. */
TESSEL_API t_symbol *jpatcher_workspacekey(t_object *p);

TESSEL_END_DECLS

#endif
