/* Rectangle, point and line predicates. Rectangles are half-open: a point on
 * the right or bottom edge is outside. */
#ifndef TESSEL_GRAPHICS_GEOMETRY_H
#define TESSEL_GRAPHICS_GEOMETRY_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API long jgraphics_ptinrect(t_pt pt, t_rect rect);
/* The oval width and height act as corner radii. */
TESSEL_API long jgraphics_ptinroundedrect(t_pt pt, t_rect rect, double ovalwidth, double ovalheight);
/* -1 when they intersect and r1 has a positive size (r2's size is not
 * tested); else 0. */
TESSEL_API int32_t jgraphics_rectintersectsrect(t_rect r1, t_rect r2);
/* -1 when the inner rectangle lies within the outer one, edges included;
 * else 0 (also when any number is not a number). */
TESSEL_API int32_t jgraphics_rectcontainsrect(t_rect outer, t_rect inner);
/* 1 and the crossing point for the first edge (top, left, right, bottom)
 * that the segment crosses; else 0. */
TESSEL_API long jgraphics_rectintersectsline(double x1, double y1, double x2, double y2, t_rect rect, double *crossx,
                                             double *crossy);
/* The nearest integer, halves up. */
TESSEL_API long jgraphics_round(double d);

TESSEL_END_DECLS

#endif
