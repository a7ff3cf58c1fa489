/* Patcher queries that other subsystems call directly. */
#ifndef TESSEL_PATCHER_QUERIES_H
#define TESSEL_PATCHER_QUERIES_H

#include "tessel/graphics/geometry.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The patcher whose "patcherid" the symbol is, or null. */
TESSEL_API t_object *jpatcher_findbypatcherid(t_symbol *id);
/* 1 (after an obtrusive error) when an object of the patcher is in use by a
 * message on the calling thread's stack, so the patcher may not close now;
 * else 0. */
TESSEL_API t_atom_long jpatcher_closeblockedbystack(t_object *p);
/* Adjusts the background colour of a patcher shown inside its box by the
 * box's "bgmode": 0 transparent, 1 unchanged, 2 the box's "bgcolor". */
TESSEL_API void jpatcher_boxviewbgcolor(t_object *p, t_jrgba *color);
/* The dictionary of the style the patcher uses under that name, as an
 * object atom; the atom is left when there is no such style. */
TESSEL_API void jpatcher_styleentry(t_object *p, t_symbol *name, t_atom *a);
/* The object default of a colour attribute for the object's class; the
 * colour is left when there is none of at least four values. */
TESSEL_API void jpatcher_getdefaultcolor(t_object *x, t_symbol *attr, t_jrgba *color);

TESSEL_END_DECLS

#endif
