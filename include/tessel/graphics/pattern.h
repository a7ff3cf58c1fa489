/* Patterns: the sources that fills, strokes, paints and text draw with (a
 * solid colour, a linear or radial gradient, a tiled surface), how a
 * context's source is set, and the colour transform of a context's state. */
#ifndef TESSEL_GRAPHICS_PATTERN_H
#define TESSEL_GRAPHICS_PATTERN_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* Channels are kept unclamped until drawn. Null when memory runs out. */
TESSEL_API t_jpattern *jgraphics_pattern_create_rgba(double r, double g, double b, double a);
/* Gradients start without colour stops and with extend PAD. */
TESSEL_API t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1);
/* Centred on (x0, y0), reaching its last stop at the distance to (x1, y1);
 * when the two centres coincide, at the distance r1. r0 is stored only. */
TESSEL_API t_jpattern *jgraphics_pattern_create_radial(double x0, double y0, double r0, double x1, double y1,
                                                       double r1);
/* A tiled surface, holding one reference to it; extend NONE. */
TESSEL_API t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *s);
/* Gradients only; offsets are clamped to 0..1. A gradient with no stop
 * paints nothing, one with one stop paints that colour. */
TESSEL_API void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double r, double g, double b,
                                                      double a);
TESSEL_API t_jpattern *jgraphics_pattern_reference(t_jpattern *p);
TESSEL_API void jgraphics_pattern_destroy(t_jpattern *p);
TESSEL_API t_jgraphics_pattern_type jgraphics_pattern_get_type(t_jpattern *p);
/* The surface of a surface pattern (no reference added), else null. */
TESSEL_API t_jsurface *jgraphics_pattern_get_surface(t_jpattern *p);
TESSEL_API void jgraphics_pattern_set_extend(t_jpattern *p, t_jgraphics_pattern_extend extend);
TESSEL_API t_jgraphics_pattern_extend jgraphics_pattern_get_extend(t_jpattern *p);
/* The pattern matrix maps user space to pattern space. */
TESSEL_API void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jmatrix *matrix);
TESSEL_API void jgraphics_pattern_get_matrix(t_jpattern *p, t_jmatrix *matrix);
/* Applied after the pattern matrix, as jgraphics_matrix_translate and its
 * kin do. */
TESSEL_API void jgraphics_pattern_translate(t_jpattern *p, double tx, double ty);
TESSEL_API void jgraphics_pattern_scale(t_jpattern *p, double sx, double sy);
TESSEL_API void jgraphics_pattern_rotate(t_jpattern *p, double angle);

/* Makes the pattern the source (null: none, the toolkit's own fill then
 * applies); the user matrix of this moment goes with it. */
TESSEL_API void jgraphics_set_source(t_jgraphics *g, t_jpattern *p);
/* A solid source of the colour after the state's colour transform, which is
 * also the colour of the fast primitives. */
TESSEL_API void jgraphics_set_source_rgba(t_jgraphics *g, double r, double gr, double b, double a);
TESSEL_API void jgraphics_set_source_rgb(t_jgraphics *g, double r, double gr, double b);
TESSEL_API void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *c);
/* The surface with its origin at user point (x, y). */
TESSEL_API void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *s, double x, double y);
/* Index 0: a checkerboard of single pixels, black at the top left. */
TESSEL_API void jgraphics_set_source_shared(t_jgraphics *g, long index);
/* The colour transform: later colours become value * scale + offset. */
TESSEL_API void jgraphics_translate_source_rgba(t_jgraphics *g, double r, double gr, double b, double a);
TESSEL_API void jgraphics_scale_source_rgba(t_jgraphics *g, double r, double gr, double b, double a);

TESSEL_END_DECLS

#endif
