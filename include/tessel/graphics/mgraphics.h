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
/* The values a client holds as objects: a source pattern ("mgraphics_pattern"),
 * a copied path ("mgraphics_path") and an SVG document with an optional
 * colour map ("mgraphics_svg"). */
typedef struct _mgraphics_pattern t_mgraphics_pattern;
typedef struct _mgraphics_path t_mgraphics_path;
typedef struct _mgraphics_svg t_mgraphics_svg;

/* An object atom first makes an object working for that owner (no surface
 * or context of its own). Otherwise width and height (the width twice when
 * one is given, 64 x 64 when none; below 1 becomes 1) size a private ARGB
 * surface with a context on it. Registers the class when it is not yet. */
TESSEL_API t_mgraphics *mgraphics_new(t_symbol *s, long argc, t_atom *argv);
/* Drops the private context and surface; an owned object releases nothing. */
TESSEL_API void mgraphics_free(t_mgraphics *x);
/* An SVG document object from its first argument: SVG markup (the text
 * holds "<svg", "<SVG" or "</"), else a file name looked up in the loading
 * patcher's container, then through the project or on the search path.
 * Without a document it stays empty, its "loaded" 0. */
TESSEL_API t_mgraphics_svg *mgraphics_svg_new(t_symbol *s, long argc, t_atom *argv);

TESSEL_END_DECLS

#endif
