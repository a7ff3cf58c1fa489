/* Patch cord probes and animations. */
#ifndef TESSEL_PATCHER_PROBES_H
#define TESSEL_PATCHER_PROBES_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* 1 when the cord carries messages of the type: the type of one of its
 * source outlets (through subpatcher inlets), or, without an outlet, of
 * its inlet. */
TESSEL_API t_atom_long jpatchline_carriestype(t_object *l, t_symbol *type);
/* Starts an animation of the cord for the duration (replacing a running
 * one); nothing happens when its patcher has no animator. */
TESSEL_API void jpatchline_startanimation(t_object *l, double duration);
TESSEL_API void jpatchline_stopanimation(t_object *l);
/* A dragged cord dropped on nothing: its loose end glides back over the
 * duration, then the cord frees itself. */
TESSEL_API void jpatchline_retract(t_object *l, double duration);

TESSEL_END_DECLS

#endif
