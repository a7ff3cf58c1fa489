/* Fill values of the style system applied to drawing: as a context's source,
 * or straight into a toolkit Graphics. */
#ifndef TESSEL_GRAPHICS_FILL_H
#define TESSEL_GRAPHICS_FILL_H

#include "tessel/editing/fill.h"
#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* Sets the context's source from the fill over the rectangle's size (its x
 * and y are not added): a solid colour (null result) or a linear gradient
 * (the new pattern, whose reference the caller releases). */
TESSEL_API t_jpattern *jgraphics_attr_setfill_impl(t_jgraphics *g, t_jfill *fill, t_rect *rect);
/* Sets the fill into a toolkit Graphics over the rectangle. */
TESSEL_API void jfill_setgraphicsfill(t_jfill *fill, double x, double y, double width, double height,
                                      void *toolkit_graphics);

TESSEL_END_DECLS

#endif
