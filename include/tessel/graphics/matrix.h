/* Affine matrices. The init calls store values; translate, scale, rotate and
 * multiply run in the toolkit's single precision and apply the new step
 * after the existing matrix (a point is mapped by the old matrix first). */
#ifndef TESSEL_GRAPHICS_MATRIX_H
#define TESSEL_GRAPHICS_MATRIX_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API void jgraphics_matrix_init(t_jmatrix *m, double xx, double yx, double xy, double yy, double x0, double y0);
TESSEL_API void jgraphics_matrix_init_identity(t_jmatrix *m);
TESSEL_API void jgraphics_matrix_init_translate(t_jmatrix *m, double tx, double ty);
TESSEL_API void jgraphics_matrix_init_scale(t_jmatrix *m, double sx, double sy);
/* Radians, double precision. */
TESSEL_API void jgraphics_matrix_init_rotate(t_jmatrix *m, double radians);
TESSEL_API void jgraphics_matrix_translate(t_jmatrix *m, double tx, double ty);
TESSEL_API void jgraphics_matrix_scale(t_jmatrix *m, double sx, double sy);
TESSEL_API void jgraphics_matrix_rotate(t_jmatrix *m, double radians);
/* result = a followed by b. */
TESSEL_API void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b);
/* In place; a matrix with determinant 0 stays as it is. */
TESSEL_API void jgraphics_matrix_invert(t_jmatrix *m);
TESSEL_API void jgraphics_matrix_transform_point(const t_jmatrix *m, double *x, double *y);

TESSEL_END_DECLS

#endif
