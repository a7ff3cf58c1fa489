/* The scripted drawing object "mgraphics": a drawing context driven by
 * message name ("move_to", "arc", "fill", ...), drawing on a private image
 * surface of its own or on the context an owner box hands it at paint time,
 * with optional relative coordinates (a square of side 2 centred in the
 * area, y pointing up). */
#ifndef TESSEL_GRAPHICS_MGRAPHICS_H
#define TESSEL_GRAPHICS_MGRAPHICS_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

typedef struct _mgraphics t_mgraphics;

/* An object atom first makes an object working for that owner (no surface
 * or context of its own). Otherwise width and height (the width twice when
 * one is given, 64 x 64 when none; below 1 becomes 1) size a private ARGB
 * surface with a context on it. Registers the class when it is not yet. */
TESSEL_API t_mgraphics *mgraphics_new(t_symbol *s, long argc, t_atom *argv);
/* Drops the private context and surface; an owned object releases nothing. */
TESSEL_API void mgraphics_free(t_mgraphics *x);

TESSEL_END_DECLS

#endif
