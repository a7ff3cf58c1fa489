// The sketch's shapes: tessellated circles, ellipses, spheres, cylinders,
// tori, cubes, planes and rounded planes centred at the pen and turned by
// the shape orientation, every vertex with a normal and a texture
// coordinate; and the shape settings.
#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "graphics/sketch/sketch_record.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"

namespace tessel::graphics::sketch {

namespace {

// Most handlers here read their message arguments, then hand a drawing lambda to shape(), which
// applies the pen position and orientation and undoes them afterwards. The surfaces are built from
// bands: each band is its own glBegin/glEnd pair, and every step along it emits one vertex on each
// of its two edges, the order a triangle or quad strip needs. How finely they are cut and which
// primitive joins the vertices come from shapeslice and shapeprim in the record. The shapeorient,
// shapeslice and shapeprim messages only store those settings, so they affect shapes drawn later.
constexpr double kDegrees = 2.0 * std::numbers::pi / 360.0;

// The normal and texture coordinate must come before glVertex3f, because GL attaches the values
// current at that moment to the vertex.
void emit(double nx, double ny, double nz, double s, double t, double x, double y, double z) {
    glNormal3f(float(nx), float(ny), float(nz));
    glTexCoord2f(float(s), float(t));
    glVertex3f(float(x), float(y), float(z));
}

// Runs the drawing with the shape's transform: pen position and orientation.
template <typename Draw> void shape(Sketch *x, Draw draw) {
    // Has to come first: the matrix calls below are not allowed between glBegin and glEnd, and
    // this closes a sequence the user left open.
    beginDrawing(x);
    if (!x->context) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // GL applies the last transform first, so a vertex is turned about z, then y, then x, and only
    // then moved to the pen. Changing the order of these calls turns the shape differently or
    // swings it around the origin.
    glTranslatef(x->penpos[0], x->penpos[1], x->penpos[2]);
    glRotatef(x->shapeorient[0], 1, 0, 0);
    glRotatef(x->shapeorient[1], 0, 1, 0);
    glRotatef(x->shapeorient[2], 0, 0, 1);
    // A return inside the lambda leaves only the lambda, so a shape that gives up early still
    // reaches glPopMatrix and the matrix stack stays balanced.
    draw();
    glPopMatrix();
}

// Filled, the disc is a triangle fan around its centre; framed, it is just the rim. Angles are in
// degrees, counter-clockwise from the x axis.
void disc(Sketch *x, bool frame, double rx, double ry, double start, double end) {
    shape(x, [&] {
        const int n = x->shapeslice[0];
        // A strip rather than a loop keeps a partial arc open. A full circle still closes, since
        // its last point at 360 degrees falls on the first.
        glBegin(frame ? GL_LINE_STRIP : GL_TRIANGLE_FAN);
        if (!frame) {
            glNormal3f(0, 0, 1);
            glVertex3f(0, 0, 0);
        }
        if (n >= 0) {
            for (int i = 0; i <= n; ++i) {
                // Both ends are included, so n slices take n + 1 points: 4 slices from 0 to 360
                // give 0, 90, 180, 270 and 360. With n of 0 the single point sits at the start
                // angle and the division is avoided.
                const double th = (start + (n ? i * (end - start) / n : 0)) * kDegrees;
                glNormal3f(0, 0, 1);
                glVertex3f(float(rx * std::cos(th)), float(ry * std::sin(th)), 0);
            }
        }
        glEnd();
    });
}

// Serves both "circle" and "framecircle"; the message name in s decides whether the disc is
// filled.
void *circle(Sketch *x, t_symbol *s, long ac, t_atom *av) {
    const double r = floatArg(ac, av, 0, 1);
    disc(x, s == gensym("framecircle"), r, r, floatArg(ac, av, 1, 0), floatArg(ac, av, 2, 360));
    return nullptr;
}
void *ellipse(Sketch *x, t_symbol *s, long ac, t_atom *av) {
    const double rx = floatArg(ac, av, 0, 1);
    // The second radius falls back to the first, so one argument gives a circle.
    disc(x, s == gensym("frameellipse"), rx, floatArg(ac, av, 1, float(rx)), floatArg(ac, av, 2, 0),
         floatArg(ac, av, 3, 360));
    return nullptr;
}

void *sphere(Sketch *x, t_symbol *, long ac, t_atom *av) {
    // Longitude runs around the z axis, 0 to 360 by default. Latitude is measured from the +z
    // pole, so the default 0 to 180 reaches from pole to pole and 90 is the equator.
    const double r = floatArg(ac, av, 0, 1), lon0 = floatArg(ac, av, 1, 0), lon1 = floatArg(ac, av, 2, 360),
                 lat0 = floatArg(ac, av, 3, 0), lat1 = floatArg(ac, av, 4, 180);
    shape(x, [&] {
        const int S1 = x->shapeslice[0], S2 = x->shapeslice[1];
        // Leaves before the division by S2 just below.
        if (S2 <= 0) return;
        const double step = (lat1 - lat0) / S2;
        for (int k = 0; k < S2; ++k) {
            // The upper and lower edge of band k. With latitudes 0 to 180 and 4 bands the step is
            // 45, so band 1 spans 45 to 90 and starts exactly where band 0 ended.
            const double phi[2] = {(lat0 + k * step) * std::numbers::pi / 180.0,
                                   (lat0 + (k + 1) * step) * std::numbers::pi / 180.0};
            glBegin(GLenum(x->shapeprim));
            for (int i = 0; i <= S1; ++i) {
                const double lam = (lon0 + i * (lon1 - lon0) / S1) * kDegrees;
                for (int e = 0; e < 2; ++e) {
                    // On a sphere about the origin the unit normal is also the direction of the
                    // point, so the position is this vector times r.
                    const double nx = std::sin(phi[e]) * std::cos(lam), ny = std::sin(phi[e]) * std::sin(lam),
                                 nz = std::cos(phi[e]);
                    emit(nx, ny, nz, double(i) / S1, double(k + e) / S2, r * nx, r * ny, r * nz);
                }
            }
            glEnd();
        }
    });
    return nullptr;
}

void *torus(Sketch *x, t_symbol *, long ac, t_atom *av) {
    // R is the distance from the centre to the middle of the tube and r the tube's own radius. The
    // first pair of angles limits the sweep around the tube, the second the sweep around the ring.
    const double R = floatArg(ac, av, 0, 1), r = floatArg(ac, av, 1, 0.25f), t0 = floatArg(ac, av, 2, 0),
                 t1 = floatArg(ac, av, 3, 360), g0 = floatArg(ac, av, 4, 0), g1 = floatArg(ac, av, 5, 360);
    shape(x, [&] {
        const int S1 = x->shapeslice[0], S2 = x->shapeslice[1];
        if (S2 <= 0) return;
        const double step = (g1 - g0) / S2;
        for (int k = 0; k < S2; ++k) {
            // Each band is one slice of the ring between two ring angles; the inner loop walks
            // around the tube at both of them.
            const double th[2] = {(g0 + k * step) * kDegrees, (g0 + (k + 1) * step) * kDegrees};
            glBegin(GLenum(x->shapeprim));
            for (int i = 0; i <= S1; ++i) {
                const double psi = (t0 + i * (t1 - t0) / S1) * kDegrees;
                // Distance of the point from the z axis. With R 1 and r 0.25 it is 1.25 on the
                // outer side (psi 0) and 0.75 on the inner side (psi 180).
                const double rho = R + r * std::cos(psi);
                for (int e = 0; e < 2; ++e)
                    emit(std::cos(psi) * std::cos(th[e]), std::cos(psi) * std::sin(th[e]), std::sin(psi),
                         double(i) / S1, double(k + e) / S2, rho * std::cos(th[e]), rho * std::sin(th[e]),
                         r * std::sin(psi));
            }
            glEnd();
        }
    });
    return nullptr;
}

void *cylinder(Sketch *x, t_symbol *, long ac, t_atom *av) {
    // A missing bottom radius takes the top one, giving a straight cylinder. The height argument
    // is half the full height, since the wall runs from h down to -h, and its sign is dropped.
    // Only the wall is drawn, without end caps.
    const double top = floatArg(ac, av, 0, 1), bottom = floatArg(ac, av, 1, float(top)),
                 h = std::fabs(floatArg(ac, av, 2, 1)), a0 = floatArg(ac, av, 3, 0), a1 = floatArg(ac, av, 4, 360);
    const double g = top > bottom ? 1 - bottom / top : top < bottom ? top / bottom - 1 : 0;
    shape(x, [&] {
        const int S1 = x->shapeslice[0], S2 = x->shapeslice[1];
        for (int k = 0; k < S2; ++k) {
            const double z[2] = {h - k * 2 * h / S2, h - k * 2 * h / S2 - 2 * h / S2};
            // The radius changes linearly from top to bottom. With top 2, bottom 1 and two bands
            // it goes 2, 1.5, 1, while z goes h, 0, -h.
            const double rad[2] = {top * (1 - double(k) / S2) + bottom * k / S2,
                                   top * (1 - double(k + 1) / S2) + bottom * (k + 1) / S2};
            glBegin(GLenum(x->shapeprim));
            for (int i = 0; i <= S1; ++i) {
                const double al = (a0 + i * (a1 - a0) / S1) * kDegrees;
                for (int e = 0; e < 2; ++e)
                    emit(std::cos(al), std::sin(al), g, double(i) / S1, double(k + e) / S2, rad[e] * std::cos(al),
                         rad[e] * std::sin(al), z[e]);
            }
            glEnd();
        }
    });
    return nullptr;
}

void *cube(Sketch *x, t_symbol *, long ac, t_atom *av) {
    // The sizes are half extents: 1 makes a side reach from -1 to 1. Missing y and z sizes take
    // the x size.
    const double sx = floatArg(ac, av, 0, 1), sy = floatArg(ac, av, 1, float(sx)), sz = floatArg(ac, av, 2, float(sx));
    shape(x, [&] {
        // Each face gets half the slice count in both directions, rounded down: 20 slices make 10
        // by 10 cells, and 1 slice makes none, so nothing is drawn.
        const int n = x->shapeslice[0] / 2;
        // One side of the cube: its normal and a function from (u, v), both 0 to 1, to a point on
        // it. Some faces mirror u so that, for positive sizes, strips on all six wind
        // counter-clockwise seen from outside. Keep that when changing a mapping, or face culling
        // will treat the sides differently.
        struct Face {
            double nx, ny, nz;
            void (*at)(double u, double v, double sx, double sy, double sz, double *p);
        } const faces[] = {
            {0, 0, 1, [](double u, double v, double a, double b, double c, double *p) { p[0] = (1 - 2 * u) * a; p[1] = (2 * v - 1) * b; p[2] = c; }},
            {0, 0, -1, [](double u, double v, double a, double b, double c, double *p) { p[0] = (2 * u - 1) * a; p[1] = (2 * v - 1) * b; p[2] = -c; }},
            {0, -1, 0, [](double u, double v, double a, double b, double c, double *p) { p[0] = (1 - 2 * u) * a; p[1] = -b; p[2] = (2 * v - 1) * c; }},
            {0, 1, 0, [](double u, double v, double a, double b, double c, double *p) { p[0] = (2 * u - 1) * a; p[1] = b; p[2] = (2 * v - 1) * c; }},
            {-1, 0, 0, [](double u, double v, double a, double b, double c, double *p) { p[0] = -a; p[1] = (2 * u - 1) * b; p[2] = (2 * v - 1) * c; }},
            {1, 0, 0, [](double u, double v, double a, double b, double c, double *p) { p[0] = a; p[1] = (1 - 2 * u) * b; p[2] = (2 * v - 1) * c; }},
        };
        for (const Face &f : faces) {
            for (int k = 0; k < n; ++k) {
                glBegin(GLenum(x->shapeprim));
                for (int j = 0; j <= n; ++j) {
                    const double u = double(j) / n;
                    for (int e = 0; e < 2; ++e) {
                        const double v = double(k + e) / n;
                        double p[3];
                        f.at(u, v, sx, sy, sz, p);
                        emit(f.nx, f.ny, f.nz, u, v, p[0], p[1], p[2]);
                    }
                }
                glEnd();
            }
        }
    });
    return nullptr;
}

void *plane(Sketch *x, t_symbol *, long ac, t_atom *av) {
    // a and c are the half widths of the top and bottom edges, b and d the half heights at the
    // left and right. Each missing value falls back to an earlier one, so a single argument gives
    // a square.
    const double a = floatArg(ac, av, 0, 1), b = floatArg(ac, av, 1, float(a)), c = floatArg(ac, av, 2, float(a)),
                 d = floatArg(ac, av, 3, float(b));
    shape(x, [&] {
        const int S1 = x->shapeslice[0], S2 = x->shapeslice[1];
        // Bilinear blend of the four corners: u first finds a point on the top edge and one on the
        // bottom edge, then v moves between the two. At u 1 and v 0 this gives the top-right
        // corner (a, d).
        auto blend = [&](double u, double v, double *p) {
            // top-left (-a, b), top-right (a, d), bottom-left (-c, -b), bottom-right (c, -d)
            const double tx = -a + u * 2 * a, ty = b + u * (d - b);
            const double bx = -c + u * 2 * c, by = -b + u * (b - d);
            p[0] = tx + v * (bx - tx);
            p[1] = ty + v * (by - ty);
        };
        for (int k = 0; k < S2; ++k) {
            glBegin(GLenum(x->shapeprim));
            for (int j = 0; j <= S1; ++j) {
                const double u = double(j) / S1;
                for (int e = 0; e < 2; ++e) {
                    const double v = double(k + e) / S2;
                    double p[2];
                    blend(u, v, p);
                    emit(0, 0, 1, u, v, p[0], p[1], 0);
                }
            }
            glEnd();
        }
    });
    return nullptr;
}

void *roundedplane(Sketch *x, t_symbol *, long ac, t_atom *av) {
    double r = floatArg(ac, av, 0, 0.1f);
    const double hw = floatArg(ac, av, 1, 1), hh = floatArg(ac, av, 2, float(hw));
    if (r < 0) r = 0;
    // The corner radius may not exceed a half size, or the inner rectangle would turn inside out.
    // With hw 0.05 the default radius 0.1 drops to 0.05 and the inner rectangle has no width.
    if (hw >= 0 && hw < r) r = hw;
    if (hh >= 0 && hh < r) r = hh;
    // Edges of the inner rectangle, which are also the centres of the corner arcs. With hw 1 and r
    // 0.1 they lie at -0.9 and 0.9.
    const double xL = r - hw, xR = hw - r, yT = hh - r, yB = r - hh;
    // Texture space counts the inner rectangle as 1 wide with a border of r on each side, and e
    // scales that total to 1. With r 0.1 the inner part runs from 0.1/1.2, about 0.083, to
    // 1.1/1.2, about 0.917.
    const double e = 1.0 / (2 * r + 1);
    shape(x, [&] {
        const int S1 = x->shapeslice[0], S2 = x->shapeslice[1];
        auto flat = [](double s, double t, double px, double py) { emit(0, 0, 1, s, t, px, py, 0); };
        // Draws a quarter disc around an inner corner. The centre's texture coordinate (cs, ct)
        // arrives already scaled by e, while (ts, tt) is the same point unscaled, because the
        // radius is added to it before scaling.
        auto corner = [&](double cx, double cy, double cs, double ct, double from, double to, double ts, double tt) {
            glBegin(GL_TRIANGLE_FAN);
            flat(cs, ct, cx, cy);
            const int n = 2 * S2;
            for (int i = 0; i <= n; ++i) {
                const double th = (from + (n ? i * (to - from) / n : 0)) * kDegrees;
                // The sine is subtracted for t because t grows downwards while y grows upwards.
                flat((ts + r * std::cos(th)) * e, (tt - r * std::sin(th)) * e, cx + r * std::cos(th),
                     cy + r * std::sin(th));
            }
            glEnd();
        };
        // Draws one border side: pair receives a fraction from 0 to 1 and emits the inner and the
        // outer vertex there.
        auto strip = [&](int n, auto pair) {
            glBegin(GLenum(x->shapeprim));
            for (int i = 0; i <= n; ++i) pair(n ? double(i) / n : 0.0);
            glEnd();
        };
        // The border is walked clockwise from the top left, corner and side in turn. Each side
        // starts at the inner corner whose arc was just drawn, so the pieces meet without gaps;
        // the inner rectangle follows last.
        corner(xL, yT, r * e, r * e, 180, 90, r, r);
        strip(S1, [&](double f) {
            const double px = xL + f * (xR - xL);
            flat((r + f) * e, r * e, px, yT);
            flat((r + f) * e, 0, px, yT + r);
        });
        corner(xR, yT, (r + 1) * e, r * e, 90, 0, r + 1, r);
        strip(S2, [&](double f) {
            const double py = yT + f * (yB - yT);
            flat((r + 1) * e, (r + f) * e, xR, py);
            flat(1, (r + f) * e, xR + r, py);
        });
        corner(xR, yB, (r + 1) * e, (r + 1) * e, 0, -90, r + 1, r + 1);
        strip(S1, [&](double f) {
            const double px = xR + f * (xL - xR);
            flat((r + 1 - f) * e, (r + 1) * e, px, yB);
            flat((r + 1 - f) * e, 1, px, yB - r);
        });
        corner(xL, yB, r * e, (r + 1) * e, -90, -180, r, r + 1);
        strip(S2, [&](double f) {
            const double py = yB + f * (yT - yB);
            flat(r * e, (r + 1 - f) * e, xL, py);
            flat(0, (r + 1 - f) * e, xL - r, py);
        });
        for (int k = 0; k < S2; ++k) {
            glBegin(GLenum(x->shapeprim));
            for (int j = 0; j <= S1; ++j) {
                const double u = double(j) / S1;
                for (int q = 0; q < 2; ++q) {
                    const double w = double(k + q) / S2;
                    flat((r + u) * e, (r + w) * e, xL + u * (xR - xL), yT + w * (yB - yT));
                }
            }
            glEnd();
        }
    });
    return nullptr;
}

void *shapeorient(Sketch *x, t_symbol *, long ac, t_atom *av) {
    // Angles in degrees about x, y and z. Missing ones become 0, so the bare message resets the
    // orientation.
    for (int i = 0; i < 3; ++i) x->shapeorient[i] = floatArg(ac, av, i);
    return nullptr;
}
void *shapeslice(Sketch *x, t_symbol *, long ac, t_atom *av) {
    const int32_t a = int32_t(longArg(ac, av, 0));
    x->shapeslice[0] = a;
    // Missing counts repeat the first one: "shapeslice 8 4" stores 8, 4, 8, 8. Without arguments
    // all four become 0.
    for (int i = 1; i < 4; ++i) x->shapeslice[i] = int32_t(longArg(ac, av, i, a));
    return nullptr;
}
void *shapeprim(Sketch *x, t_symbol *, long ac, t_atom *av) {
    struct Name {
        const char *name;
        int32_t prim;
    } static const names[] = {{"points", GL_POINTS},         {"lines", GL_LINES},         {"line_loop", GL_LINE_LOOP},
                              {"line_strip", GL_LINE_STRIP}, {"triangles", GL_TRIANGLES}, {"tri_strip", GL_TRIANGLE_STRIP},
                              {"tri_grid", GL_TRIANGLE_STRIP}, {"tri_fan", GL_TRIANGLE_FAN}, {"quads", GL_QUADS},
                              {"quad_strip", GL_QUAD_STRIP}, {"quad_grid", GL_QUAD_STRIP}, {"polygon", GL_POLYGON}};
    t_symbol *s = nameArg(ac, av, 0);
    // Stays in force when the name is missing or unknown.
    x->shapeprim = GL_QUAD_STRIP;
    // Symbols are unique per name, so comparing pointers compares names.
    for (const Name &n : names)
        if (s == gensym(n.name)) x->shapeprim = n.prim;
    return nullptr;
}

} // namespace

void addShapeMessages(t_class *c) {
    struct Entry {
        const char *name;
        void *(*fn)(Sketch *, t_symbol *, long, t_atom *);
    } const entries[] = {
        {"circle", circle},       {"framecircle", circle},   {"ellipse", ellipse},   {"frameellipse", ellipse},
        {"sphere", sphere},       {"cylinder", cylinder},     {"torus", torus},       {"cube", cube},
        {"plane", plane},         {"roundedplane", roundedplane}, {"shapeorient", shapeorient},
        {"shapeslice", shapeslice}, {"shapeprim", shapeprim},
    };
    // ATOMTYPE_GIMME passes the message name along with the arguments, which circle and ellipse
    // rely on to tell their framed variants apart.
    for (const Entry &e : entries) class_addmethod(c, reinterpret_cast<method>(e.fn), e.name, ATOMTYPE_GIMME, 0);
}

} // namespace tessel::graphics::sketch
