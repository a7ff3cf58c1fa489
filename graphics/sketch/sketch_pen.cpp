// The sketch's pen: points, lines, triangles and quads drawn at once in
// immediate mode from world coordinates, a current pen position for
// relative moves, and the strokes handed to a stroke object.
#include <GL/gl.h>

#include <cmath>
#include <initializer_list>

#include "graphics/sketch/sketch_record.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::graphics::sketch {

namespace {

// Draws simple shapes in immediate mode and keeps the pen position in the sketch up to date. Each
// message turns its atoms into Vec points, draws them after beginDrawing if there is a context,
// and leaves the pen on the last point, so that line and lineto can go on from there. Strokes take
// another path: beginstroke creates a helper object, strokepoint and strokeparam are forwarded to
// it, and endstroke lets it draw and frees it.
struct Vec {
    float v[3];
};

// Reads three consecutive arguments starting at first, so the corners of a shape are found at 0,
// 3, 6 and 9.
Vec vertexArg(long ac, const t_atom *av, long first) {
    return {{floatArg(ac, av, first), floatArg(ac, av, first + 1), floatArg(ac, av, first + 2)}};
}
Vec sub(const Vec &a, const Vec &b) { return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}}; }
// The normalized cross product; a zero vector stays zero.
Vec normal(const Vec &a, const Vec &b) {
    // For (2, 0, 0) and (0, 3, 0) the product is (0, 0, 6) and its length 6, giving (0, 0, 1).
    // Swapping the arguments turns the normal round.
    Vec n{{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]}};
    const float len = std::sqrt(n.v[0] * n.v[0] + n.v[1] * n.v[1] + n.v[2] * n.v[2]);
    // Points that coincide or lie on one line give length 0; dividing by it would put NaN into the
    // normal.
    if (len != 0.f)
        for (float &c : n.v) c /= len;
    return n;
}
void setPen(Sketch *x, const Vec &p) {
    for (int i = 0; i < 3; ++i) x->penpos[i] = p.v[i];
}
Vec pen(const Sketch *x) { return {{x->penpos[0], x->penpos[1], x->penpos[2]}}; }

// For shapes that need no normals. Without a context nothing is drawn, but the callers still move
// the pen, so later relative moves come out the same.
void drawPrimitive(Sketch *x, GLenum prim, std::initializer_list<Vec> points) {
    beginDrawing(x);
    if (!x->context) return;
    glBegin(prim);
    for (const Vec &p : points) glVertex3fv(p.v);
    glEnd();
}

// Adds to the pen position without drawing; moveto replaces it.
void *move(Sketch *x, t_symbol *, long ac, t_atom *av) {
    const Vec d = vertexArg(ac, av, 0);
    for (int i = 0; i < 3; ++i) x->penpos[i] += d.v[i];
    return nullptr;
}
void *moveto(Sketch *x, t_symbol *, long ac, t_atom *av) {
    setPen(x, vertexArg(ac, av, 0));
    return nullptr;
}
void *point(Sketch *x, t_symbol *, long ac, t_atom *av) {
    const Vec p = vertexArg(ac, av, 0);
    drawPrimitive(x, GL_POINTS, {p});
    setPen(x, p);
    return nullptr;
}
void *line(Sketch *x, t_symbol *, long ac, t_atom *av) {
    const Vec a = pen(x), d = vertexArg(ac, av, 0);
    // The arguments are an offset from the pen: with the pen at (1, 0, 0), the offset (0, 2, 0)
    // draws to (1, 2, 0). In lineto they are the end point itself.
    const Vec b{{a.v[0] + d.v[0], a.v[1] + d.v[1], a.v[2] + d.v[2]}};
    drawPrimitive(x, GL_LINES, {a, b});
    setPen(x, b);
    return nullptr;
}
void *lineto(Sketch *x, t_symbol *, long ac, t_atom *av) {
    const Vec a = pen(x), b = vertexArg(ac, av, 0);
    drawPrimitive(x, GL_LINES, {a, b});
    setPen(x, b);
    return nullptr;
}
// Takes both ends from the arguments and ignores the old pen position, but leaves the pen on the
// second end.
void *linesegment(Sketch *x, t_symbol *, long ac, t_atom *av) {
    const Vec a = vertexArg(ac, av, 0), b = vertexArg(ac, av, 3);
    drawPrimitive(x, GL_LINES, {a, b});
    setPen(x, b);
    return nullptr;
}

// Serves the filled and the outlined form, which differ only in the primitive; GL_LINE_LOOP joins
// the last corner to the first by itself.
void triangle(Sketch *x, GLenum prim, long ac, t_atom *av) {
    const Vec a = vertexArg(ac, av, 0), b = vertexArg(ac, av, 3), c = vertexArg(ac, av, 6);
    // One normal for the whole face. Corners listed counterclockwise as seen by the viewer give a
    // normal that points towards the viewer.
    const Vec n = normal(sub(b, a), sub(c, a));
    beginDrawing(x);
    if (x->context) {
        glBegin(prim);
        for (const Vec *p : {&a, &b, &c}) {
            glNormal3fv(n.v);
            glVertex3fv(p->v);
        }
        glEnd();
    }
    setPen(x, c);
}
void *tri(Sketch *x, t_symbol *, long ac, t_atom *av) { triangle(x, GL_TRIANGLES, ac, av); return nullptr; }
void *frametri(Sketch *x, t_symbol *, long ac, t_atom *av) { triangle(x, GL_LINE_LOOP, ac, av); return nullptr; }

// Like triangle, but with a normal for each corner, because four points need not lie in one plane.
void quadrangle(Sketch *x, GLenum prim, long ac, t_atom *av) {
    const Vec a = vertexArg(ac, av, 0), b = vertexArg(ac, av, 3), c = vertexArg(ac, av, 6), d = vertexArg(ac, av, 9);
    // Each normal comes from the two edges that meet at its corner, taken in the same turning
    // direction. For the square (0, 0), (1, 0), (1, 1), (0, 1) all four come out as (0, 0, 1).
    const Vec na = normal(sub(b, a), sub(d, a)), nb = normal(sub(b, a), sub(c, b)), nc = normal(sub(c, b), sub(d, c)),
              nd = normal(sub(d, c), sub(a, d));
    beginDrawing(x);
    if (x->context) {
        glBegin(prim);
        // Pairs each normal with its corner, since glNormal3fv has to come before the vertex it
        // applies to.
        const Vec *corners[4][2] = {{&na, &a}, {&nb, &b}, {&nc, &c}, {&nd, &d}};
        for (auto &corner : corners) {
            glNormal3fv(corner[0]->v);
            glVertex3fv(corner[1]->v);
        }
        glEnd();
    }
    setPen(x, d);
}
void *quad(Sketch *x, t_symbol *, long ac, t_atom *av) { quadrangle(x, GL_QUADS, ac, av); return nullptr; }
void *framequad(Sketch *x, t_symbol *, long ac, t_atom *av) { quadrangle(x, GL_LINE_LOOP, ac, av); return nullptr; }

// Does nothing when no stroke is open, so an extra endstroke is harmless.
void *endstroke(Sketch *x) {
    if (!x->stroke) return nullptr;
    beginDrawing(x);
    // Without a context the stroke would draw into no picture at all.
    if (x->context) object_method(x->stroke, gensym("endstroke"));
    // The stroke object is freed whether or not it could draw, and the pointer is cleared so that
    // later stroke messages do not reach it.
    freeobject(x->stroke);
    x->stroke = nullptr;
    return nullptr;
}
void *beginstroke(Sketch *x, t_symbol *, long ac, t_atom *av) {
    // A stroke still open is finished and drawn first; overwriting the pointer would leak its
    // object.
    if (x->stroke) endstroke(x);
    t_symbol *kind = ac > 0 && av && atom_gettype(av) == ATOMTYPE_SYM ? atom_getsym(av) : nullptr;
    // Any kind other than basic2d, including a missing one, gives the line stroke.
    t_symbol *cls = kind == gensym("basic2d") ? gensym("sketch_stroke_basic2d") : gensym("sketch_stroke_line");
    // If the class is not registered, stroke stays null, and strokepoint, strokeparam and
    // endstroke then do nothing.
    x->stroke = class_findbyname(gensym("nobox"), cls)
                    ? static_cast<t_object *>(object_new_typed(gensym("nobox"), cls, 0, nullptr))
                    : nullptr;
    return nullptr;
}
// Passes on the selector it was called with, so one function serves both strokepoint and
// strokeparam. Without an open stroke the message is dropped.
void *forwardToStroke(Sketch *x, t_symbol *s, long ac, t_atom *av) {
    if (x->stroke) object_method_typed(x->stroke, s, ac, av, nullptr);
    return nullptr;
}

} // namespace

void addPenMessages(t_class *c) {
    struct Entry {
        const char *name;
        void *(*fn)(Sketch *, t_symbol *, long, t_atom *);
    } const gimme[] = {
        {"move", move},         {"moveto", moveto}, {"point", point},           {"line", line},
        {"lineto", lineto},     {"linesegment", linesegment}, {"tri", tri},     {"frametri", frametri},
        {"quad", quad},         {"framequad", framequad},     {"beginstroke", beginstroke},
        {"strokepoint", forwardToStroke}, {"strokeparam", forwardToStroke},
    };
    for (const Entry &e : gimme) class_addmethod(c, reinterpret_cast<method>(e.fn), e.name, ATOMTYPE_GIMME, 0);
    // endstroke takes no arguments and has another signature, so it cannot go into the table.
    class_addmethod(c, reinterpret_cast<method>(endstroke), "endstroke", 0);
}

} // namespace tessel::graphics::sketch
