/* Drawing contexts: a state machine in the path-and-source drawing model
 * (current path, source, line settings, user matrix, saved states) over an
 * image surface or over the toolkit Graphics of a paint call. Transforms
 * given to a context apply first, in user space, before the existing user
 * matrix. */
#ifndef TESSEL_GRAPHICS_CONTEXT_H
#define TESSEL_GRAPHICS_CONTEXT_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* Draws into the surface; with null, into a private 1 x 1 surface. */
TESSEL_API t_jgraphics *jgraphics_create(t_jsurface *target);
/* The same, with every drawing scaled by the zoom (the user matrix stays
 * identity). */
TESSEL_API t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom);
/* A context over the toolkit Graphics of a paint call (not owned), its
 * transform from device space to that Graphics, and the painted size. */
TESSEL_API t_jgraphics *jgraphics_create_for_paint(void *toolkit_graphics, const t_jmatrix *transform, double width,
                                                   double height);
TESSEL_API t_jgraphics *jgraphics_reference(t_jgraphics *g);
/* The last reference undoes every save still outstanding on the toolkit
 * Graphics, so nothing of this context's clip or state outlives it there. */
TESSEL_API void jgraphics_destroy(t_jgraphics *g);
/* The context's own surface, or the current group's; no reference added. */
TESSEL_API t_jsurface *jgraphics_get_target(t_jgraphics *g);
TESSEL_API t_jsurface *jgraphics_get_group_target(t_jgraphics *g);

/* Save pushes a copy of the state and the toolkit's clip; restore brings
 * both back (nothing on an empty stack). The current path is untouched. */
TESSEL_API void jgraphics_save(t_jgraphics *g);
TESSEL_API void jgraphics_restore(t_jgraphics *g);

TESSEL_API void jgraphics_translate(t_jgraphics *g, double tx, double ty);
TESSEL_API void jgraphics_scale(t_jgraphics *g, double sx, double sy);
TESSEL_API void jgraphics_rotate(t_jgraphics *g, double angle);
TESSEL_API void jgraphics_transform(t_jgraphics *g, const t_jmatrix *matrix);
TESSEL_API void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *matrix);
TESSEL_API void jgraphics_identity_matrix(t_jgraphics *g);
/* The user matrix (never the zoom or paint transform). */
TESSEL_API void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *matrix);
/* Through the user matrix or its inverse, in single precision. */
TESSEL_API void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y);
TESSEL_API void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y);

/* Any value is stored; caps other than 0 and 1 are square, joins other than
 * 0 and 1 bevelled, fill rules other than 0 even-odd. */
TESSEL_API void jgraphics_set_line_width(t_jgraphics *g, double width);
TESSEL_API double jgraphics_get_line_width(t_jgraphics *g);
TESSEL_API void jgraphics_set_line_cap(t_jgraphics *g, t_jgraphics_line_cap cap);
TESSEL_API t_jgraphics_line_cap jgraphics_get_line_cap(t_jgraphics *g);
TESSEL_API void jgraphics_set_line_join(t_jgraphics *g, t_jgraphics_line_join join);
TESSEL_API t_jgraphics_line_join jgraphics_get_line_join(t_jgraphics *g);
TESSEL_API void jgraphics_set_fill_rule(t_jgraphics *g, t_jgraphics_fill_rule rule);
TESSEL_API t_jgraphics_fill_rule jgraphics_get_fill_rule(t_jgraphics *g);
/* Count 0 turns dashing off; the offset is stored. */
TESSEL_API void jgraphics_set_dash(t_jgraphics *g, const double *dashes, int numdashes, double offset);
/* Intersects the clip with the axis-aligned rectangle between the two
 * mapped corners (x, y) and (x + width, y + height). */
TESSEL_API void jgraphics_clip(t_jgraphics *g, double x, double y, double width, double height);

/* Groups: drawing goes into a new surface of the painted size until popped,
 * as a pattern, as a surface (one reference for the caller each) or
 * straight into the source. */
TESSEL_API void jgraphics_push_group(t_jgraphics *g);
TESSEL_API t_jpattern *jgraphics_pop_group(t_jgraphics *g);
TESSEL_API t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g);
TESSEL_API void jgraphics_pop_group_to_source(t_jgraphics *g);

/* Once, at the registration of the interface classes: the font scale back
 * to 1 and the shared sources built. */
TESSEL_API void jgraphics_init_shared_sources(void);

TESSEL_END_DECLS

#endif
