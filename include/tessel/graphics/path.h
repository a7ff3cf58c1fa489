/* Paths of a drawing context and painting them: the current path is built
 * in user coordinates and kept mapped through the user matrix; fills,
 * strokes and paints use the source. The fast primitives draw without a
 * path in the last colour given as numbers. Angles are radians, clockwise on
 * the screen, 0 pointing right. */
#ifndef TESSEL_GRAPHICS_PATH_H
#define TESSEL_GRAPHICS_PATH_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* One element of a path: 0 move to (x1, y1), 1 line to (x1, y1), 2
 * quadratic (control x1, y1; end x2, y2), 3 cubic (controls x1, y1 and
 * x2, y2; end x3, y3), 4 close; unused coordinates are 0. */
typedef struct _jgraphics_path_elem {
    float x1, y1, x2, y2, x3, y3;
    int32_t type;
} t_jgraphics_path_elem;

enum {
    JGRAPHICS_PATH_MOVETO = 0,
    JGRAPHICS_PATH_LINETO = 1,
    JGRAPHICS_PATH_QUADTO = 2,
    JGRAPHICS_PATH_CURVETO = 3,
    JGRAPHICS_PATH_CLOSEPATH = 4
};

TESSEL_API void jgraphics_new_path(t_jgraphics *g);
TESSEL_API void jgraphics_move_to(t_jgraphics *g, double x, double y);
TESSEL_API void jgraphics_line_to(t_jgraphics *g, double x, double y);
TESSEL_API void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3);
TESSEL_API void jgraphics_rel_move_to(t_jgraphics *g, double dx, double dy);
TESSEL_API void jgraphics_rel_line_to(t_jgraphics *g, double dx, double dy);
TESSEL_API void jgraphics_rel_curve_to(t_jgraphics *g, double dx1, double dy1, double dx2, double dy2, double dx3,
                                       double dy3);
TESSEL_API void jgraphics_close_path(t_jgraphics *g);
/* A negative width or height extends left or up. */
TESSEL_API void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height);
/* Corner ovals larger than the rectangle are clamped to it; 0 gives plain
 * corners. */
TESSEL_API void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height,
                                            double ovalwidth, double ovalheight);
TESSEL_API void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height);
/* The inscribed ellipse, ignoring the user matrix. */
TESSEL_API void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height);
TESSEL_API void jgraphics_triangle(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3);
/* A rounded body with an arrow to the tip on one side (0 top, 1 left, 2
 * bottom, 3 right), its base centred at the given proportion along that
 * side and the given width. */
TESSEL_API void jgraphics_bubble(t_jgraphics *g, double bodyx, double bodyy, double bodywidth, double bodyheight,
                                 double cornersize, double arrowtipx, double arrowtipy, int whichside,
                                 double arrowedgeprop, double arrowwidth);
/* Clockwise from angle1 to angle2 (at most one turn); an arc joins the
 * current path with a line unless the path is empty. */
TESSEL_API void jgraphics_arc(t_jgraphics *g, double x, double y, double radius, double angle1, double angle2);
TESSEL_API void jgraphics_arc_negative(t_jgraphics *g, double x, double y, double radius, double angle1,
                                       double angle2);
TESSEL_API void jgraphics_ovalarc(t_jgraphics *g, double x, double y, double radiusx, double radiusy, double angle1,
                                  double angle2);
/* Closed; a ring segment when the inner proportion is above 0. */
TESSEL_API void jgraphics_piesegment(t_jgraphics *g, double x, double y, double radius, double angle1,
                                     double angle2, double innercircleproportionalsize);
TESSEL_API void jgraphics_append_path(t_jgraphics *g, t_jpath *path);
TESSEL_API void jgraphics_path_roundcorners(t_jgraphics *g, double cornerradius);

/* A copy of the current path, in device coordinates; the caller destroys it. */
TESSEL_API t_jpath *jgraphics_copy_path(t_jgraphics *g);
TESSEL_API void jgraphics_path_destroy(t_jpath *path);
/* The number of elements, with a new cleared kernel block of them (null
 * for an empty path) that the caller frees with sysmem_freeptr. */
TESSEL_API long jgraphics_path_getpathelems(t_jpath *path, t_jgraphics_path_elem **elems);
/* The outline of stroking a path (mitred joins; cap 0 butt, 1 round, else
 * square). */
TESSEL_API t_jpath *jgraphics_path_createstroked(t_jpath *path, double thickness, long endcaps);
TESSEL_API long jgraphics_rawpath_intersects_line(t_jpath *path, double x1, double y1, double x2, double y2);
TESSEL_API void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y);
TESSEL_API int jgraphics_in_fill(t_jgraphics *g, double x, double y);
TESSEL_API long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2);
/* The bounds of the current path in user coordinates; all four 0 for an
 * empty path. */
TESSEL_API void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2);

/* The _preserve forms keep the path; the others clear it. */
TESSEL_API void jgraphics_fill(t_jgraphics *g);
TESSEL_API void jgraphics_fill_preserve(t_jgraphics *g);
TESSEL_API void jgraphics_fill_with_alpha(t_jgraphics *g, double alpha);
TESSEL_API void jgraphics_fill_preserve_with_alpha(t_jgraphics *g, double alpha);
TESSEL_API void jgraphics_stroke(t_jgraphics *g);
TESSEL_API void jgraphics_stroke_preserve(t_jgraphics *g);
TESSEL_API void jgraphics_stroke_with_alpha(t_jgraphics *g, double alpha);
TESSEL_API void jgraphics_stroke_preserve_with_alpha(t_jgraphics *g, double alpha);
/* Fills the whole clip with the source. */
TESSEL_API void jgraphics_paint(t_jgraphics *g);
TESSEL_API void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha);

TESSEL_API void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height);
TESSEL_API void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height,
                                              double linewidth);
TESSEL_API void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2,
                                         double linewidth);
/* 45-degree hatching across the rectangle, 2.5 line widths apart. */
TESSEL_API void jgraphics_diagonal_line_fill(t_jgraphics *g, double linewidth, double x, double y, double width,
                                             double height);

TESSEL_END_DECLS

#endif
