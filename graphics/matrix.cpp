// Affine matrices. The steps after init run on the toolkit's transform in
// single precision, the new step applied after the existing matrix (unlike a
// context's own transforms, which apply first).
#include "tessel/graphics/matrix.h"

#include <cmath>

#include "graphics/toolkit.h"

using tessel::graphics::matrixFromToolkit;
using tessel::graphics::toolkitTransform;

// Fills, combines, inverts and applies affine matrices held in the caller's structs. The init
// functions write the six fields directly in double precision; the others read a filled matrix,
// compute through a toolkit transform and write the result back. A null pointer argument makes the
// call do nothing.
void jgraphics_matrix_init(t_jmatrix *m, double xx, double yx, double xy, double yy, double x0, double y0) {
    if (m) *m = t_jmatrix{xx, yx, xy, yy, x0, y0};
}

void jgraphics_matrix_init_identity(t_jmatrix *m) { jgraphics_matrix_init(m, 1, 0, 0, 1, 0, 0); }

void jgraphics_matrix_init_translate(t_jmatrix *m, double tx, double ty) { jgraphics_matrix_init(m, 1, 0, 0, 1, tx, ty); }

void jgraphics_matrix_init_scale(t_jmatrix *m, double sx, double sy) { jgraphics_matrix_init(m, sx, 0, 0, sy, 0, 0); }

void jgraphics_matrix_init_rotate(t_jmatrix *m, double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    jgraphics_matrix_init(m, c, s, -s, c, 0, 0);
}

void jgraphics_matrix_translate(t_jmatrix *m, double tx, double ty) {
    // Scaled by 2 and then translated by 10, a matrix takes x = 1 to 12, not 22.
    if (m) *m = matrixFromToolkit(toolkitTransform(*m).translated(float(tx), float(ty)));
}

void jgraphics_matrix_scale(t_jmatrix *m, double sx, double sy) {
    // The offset is scaled as well: x0 = 10 scaled by 2 becomes 20.
    if (m) *m = matrixFromToolkit(toolkitTransform(*m).scaled(float(sx), float(sy)));
}

void jgraphics_matrix_rotate(t_jmatrix *m, double radians) {
    if (m) *m = matrixFromToolkit(toolkitTransform(*m).rotated(float(radians)));
}

void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b) {
    // The product is complete before it is assigned, so result may be the same matrix as a or b.
    if (result && a && b) *result = matrixFromToolkit(toolkitTransform(*a).followedBy(toolkitTransform(*b)));
}

void jgraphics_matrix_invert(t_jmatrix *m) {
    if (!m) return;
    juce::AffineTransform t = toolkitTransform(*m);
    if (t.getDeterminant() == 0.0f) return; // a singular matrix stays as it is
    *m = matrixFromToolkit(t.inverted());
}

void jgraphics_matrix_transform_point(const t_jmatrix *m, double *x, double *y) {
    if (!m || !x || !y) return;
    // Whole coordinates above 16777216 may be rounded here.
    float px = float(*x), py = float(*y);
    toolkitTransform(*m).transformPoint(px, py);
    *x = px;
    *y = py;
}
