/* Box layers: cached pictures of part of a box's drawing, one per box,
 * layer name and view, so that a box redraws expensive parts only when
 * they change. In a box's paint: start the layer (a context to draw it with
 * when it must be redrawn, else null), draw and end it, then paint it into
 * the current paint. Main thread only. */
#ifndef TESSEL_PATCHERVIEW_BOXLAYER_H
#define TESSEL_PATCHERVIEW_BOXLAYER_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* A context over the layer's picture (canvas units, 0, 0 its top-left) when
 * the layer must be drawn again, else null. A width or height of 0 takes
 * the box's own. */
TESSEL_API t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width, double height);
/* 0, or -1 when the layer has no open context. */
TESSEL_API t_max_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name);
/* Draws the picture at (x, y) of the current paint: 0, or -1 without a
 * picture or outside a paint. */
TESSEL_API t_max_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y);
/* Marks the layer (every layer of the box without a name) stale in the view,
 * or in every view of the box's patcher without one. */
TESSEL_API t_max_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name);
TESSEL_API t_max_err jbox_remove_layer(t_object *box, t_object *view, t_symbol *name);

TESSEL_END_DECLS

#endif
