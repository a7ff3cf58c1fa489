// The sketch's pixel and coordinate queries: single pixels in logical
// coordinates whatever the supersampling, the depth at a pixel, projections
// between world and pixel coordinates, and rectangles copied in from a
// sketch image or another sketch.
#include <GL/gl.h>
#include <GL/glu.h>

#include "graphics/saturating.h"
#include "graphics/sketch/sketch_record.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::graphics::sketch {

namespace {

// The stored pixels of one logical pixel of a supersampled sketch, in the
// order they are read.
constexpr struct { int x, y; } kBlock[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

// The GL state that gluProject and gluUnProject need, in the element types they expect.
struct Matrices {
    GLint viewport[4];
    GLdouble modelview[16];
    GLdouble projection[16];
};

// Reads from whichever context is current, so the caller has to hold a Borrow of the sketch's
// context, as sketch_project and sketch_unproject do.
Matrices readMatrices() {
    Matrices m{};
    glGetIntegerv(GL_VIEWPORT, m.viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, m.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, m.projection);
    return m;
}

t_max_err getpixel(Sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
    // Opaque black is the answer when there is no offscreen buffer.
    float rgba[4] = {0, 0, 0, 1};
    const long px = long(longArg(ac, av, 0)), py = long(longArg(ac, av, 1));
    if (x->offscreen) {
        // Comes before any read of the stored pixels, as in setpixel and copypixels.
        syncForPixels(x->context);
        if (!supersampled(x)) {
            sketch_offscreen_getpixel(x->offscreen, px, py, rgba, rgba + 1, rgba + 2, rgba + 3);
        } else {
            float sum[4] = {0, 0, 0, 0};
            bool inside = true;
            // Logical pixel (3, 2) covers the stored pixels (6, 4), (7, 4), (6, 5) and (7, 5).
            for (auto [ox, oy] : kBlock) {
                float c[4];
                if (sketch_offscreen_getpixel(x->offscreen, 2 * px + ox, 2 * py + oy, c, c + 1, c + 2, c + 3)) {
                    // One stored pixel that cannot be read discards the whole sum, so the answer
                    // is opaque black and not a partial average.
                    inside = false;
                    break;
                }
                for (int i = 0; i < 4; ++i) sum[i] += c[i];
            }
            if (inside)
                for (int i = 0; i < 4; ++i) rgba[i] = sum[i] * 0.25f;
        }
    }
    returnFloats(rv, rgba, 4);
    return 0;
}

// With supersampling the colour goes into all four stored pixels, so the average taken by getpixel
// sees one uniform block.
void *setpixel(Sketch *x, t_symbol *, long ac, t_atom *av) {
    if (!x->offscreen) return nullptr;
    const long px = long(longArg(ac, av, 0)), py = long(longArg(ac, av, 1));
    const float r = floatArg(ac, av, 2), g = floatArg(ac, av, 3), b = floatArg(ac, av, 4), a = floatArg(ac, av, 5, 1.f);
    syncForPixels(x->context);
    if (!supersampled(x)) {
        sketch_offscreen_setpixel(x->offscreen, px, py, r, g, b, a);
    } else {
        for (auto [ox, oy] : kBlock)
            sketch_offscreen_setpixel(x->offscreen, 2 * px + ox, 2 * py + oy, r, g, b, a);
    }
    // Has to follow the last write, as the counterpart of syncForPixels before the first.
    markPixelsWritten(x->context);
    return nullptr;
}

// Reads the depth buffer at a logical pixel. Without a context, or after a GL error, the answer is
// 0.
t_max_err depthatpixel(Sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
    float depth = 0.f;
    if (x->context) {
        // Held until the end of the block, so the viewport query and the read both use this
        // sketch's context.
        Borrow use(x->context);
        syncForDrawing(x->context);
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        double px = floatArg(ac, av, 0), py = floatArg(ac, av, 1);
        // The viewport is measured in stored pixels, so logical coordinates are doubled before the
        // flip below.
        if (supersampled(x)) {
            px *= 2;
            py *= 2;
        }
        // GL counts rows from the bottom, while the argument counts from the top. In a viewport
        // 200 high, row 50 is read at 150; for a supersampled sketch with a viewport of 400 it is
        // read at 400 - 100, which is 300.
        glReadPixels(GLint(px), GLint(vp[3] - py), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (glGetError() != GL_NO_ERROR) depth = 0.f;
    }
    if (rv) atom_setfloat(rv, depth);
    return 0;
}

t_max_err worldtoscreen(Sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
    const double world[3] = {floatArg(ac, av, 0), floatArg(ac, av, 1), floatArg(ac, av, 2)};
    double pixel[3];
    // sketch_project clears pixel before anything can fail, so on an error the script gets three
    // zeros and the function returns -1.
    const long result = sketch_project(&x->ob, world, pixel);
    const float out[3] = {float(pixel[0]), float(pixel[1]), float(pixel[2])};
    returnFloats(rv, out, 3);
    return t_max_err(result);
}

t_max_err screentoworld(Sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv) {
    const double origin[3] = {0, 0, 0};
    double pixel[3];
    // Projects the world origin to get defaults for missing coordinates. With only x and y given,
    // the point is thus unprojected at the depth of the origin.
    sketch_project(&x->ob, origin, pixel);
    for (long i = 0; i < 3 && i < ac; ++i) pixel[i] = floatArg(ac, av, i);
    double world[3];
    const long result = sketch_unproject(&x->ob, pixel, world);
    const float out[3] = {float(world[0]), float(world[1]), float(world[2])};
    returnFloats(rv, out, 3);
    return t_max_err(result);
}

// Copies a rectangle from a sketch image or another sketch. The GL blend state decides between
// copying and blending, and the current colour supplies the alpha.
void *copypixels(Sketch *x, t_symbol *, long ac, t_atom *av) {
    if (ac < 1 || !av || atom_gettype(av) != ATOMTYPE_OBJ) return nullptr;
    t_object *source = static_cast<t_object *>(atom_getobj(av));
    if (!source) return nullptr;
    t_symbol *cls = object_classname(source);
    const bool fromImage = cls == gensym("sketch_image");
    const bool fromSketch = cls == gensym("sketch");
    // The cast is valid only because the class name has been checked.
    Sketch *other = fromSketch ? reinterpret_cast<Sketch *>(source) : nullptr;
    long n[6];
    for (long i = 0; i < 6; ++i) n[i] = long(longArg(ac, av, i + 1));
    t_sketch_offscreen *src = nullptr;
    if (fromImage) src = static_cast<t_sketch_offscreen *>(object_method(source, gensym("getnative")));
    else if (other) {
        // The source's pixels are synced before this sketch's own context is borrowed below.
        syncForPixels(other->context);
        src = other->offscreen;
    }
    if (!src || !x->offscreen || !x->context) return nullptr;

    Borrow use(x->context);
    syncForPixels(x->context);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    GLfloat colour[4] = {0, 0, 0, 1};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    long flags = 0;
    if (other) {
        // With equal pixel density no scaling is needed. If both are supersampled, all six numbers
        // are doubled into stored pixels, so a width of 10 becomes 20.
        if (supersampled(other) == supersampled(x)) {
            if (supersampled(x))
                for (long &v : n) v *= 2;
        } else {
            // With different densities the numbers stay logical, and the flag tells the blit which
            // side is doubled.
            flags = supersampled(other) ? SKETCH_BLIT_SOURCE_DOUBLED : SKETCH_BLIT_DEST_DOUBLED;
        }
        // A blended sketch uses only the alpha of the current colour; the branch for images sets
        // no constant-alpha flag.
        if (blending) flags |= SKETCH_BLIT_BLEND | SKETCH_BLIT_CONSTANT_ALPHA;
    } else {
        if (supersampled(x)) flags = SKETCH_BLIT_DEST_DOUBLED;
        if (blending) flags |= SKETCH_BLIT_BLEND;
    }
    // n[4] and n[5] are passed as the size with both positions, as in the image's own blitFrom.
    sketch_offscreen_blit(x->offscreen, src, flags, n[0], n[1], n[4], n[5], n[2], n[3], n[4], n[5], colour[3]);
    markPixelsWritten(x->context);
    return nullptr;
}

} // namespace

// The four queries that answer through an atom are registered with ATOMTYPE_GIMMEBACK; setpixel
// and copypixels answer nothing.
void addQueryMessages(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(getpixel), "getpixel", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, reinterpret_cast<method>(setpixel), "setpixel", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(depthatpixel), "depthatpixel", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, reinterpret_cast<method>(worldtoscreen), "worldtoscreen", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, reinterpret_cast<method>(screentoworld), "screentoworld", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, reinterpret_cast<method>(copypixels), "copypixels", ATOMTYPE_GIMME, 0);
}

} // namespace tessel::graphics::sketch

using namespace tessel::graphics::sketch;

long sketch_project(t_object *o, const double *world, double *pixel) {
    if (!pixel) return -1;
    // Cleared before the other checks, so a caller that ignores the result still reads defined
    // values.
    pixel[0] = pixel[1] = pixel[2] = 0;
    Sketch *x = asSketch(o);
    if (!x || !world || !x->context) return -1;
    Borrow use(x->context);
    const Matrices m = readMatrices();
    double wx, wy, wz;
    if (gluProject(world[0], world[1], world[2], m.modelview, m.projection, m.viewport, &wx, &wy, &wz) != GL_TRUE)
        return -1;
    const double h = m.viewport[3];
    if (!supersampled(x)) {
        pixel[0] = wx;
        // GL's window origin is at the bottom left, while pixel coordinates count down from the
        // top.
        pixel[1] = h - wy;
    } else {
        // Not symmetric with x: scripts and stored pictures rely on this form.
        pixel[0] = double(tessel::graphics::saturatingLong((wx + 0.5) * 0.5));
        // Here the halving follows the conversion to a whole number, so y can end in .5 while x
        // cannot. With h 400 and wy 99, 301.5 becomes 301 and then 150.5.
        pixel[1] = double(tessel::graphics::saturatingLong(h - wy + 0.5)) * 0.5;
    }
    // The depth is passed on unchanged, and sketch_unproject expects it in this form.
    pixel[2] = wz;
    return 0;
}

// The way back from pixel coordinates to the world. As in sketch_project, the result is cleared
// first and stays zero on failure.
long sketch_unproject(t_object *o, const double *pixel, double *world) {
    if (!world) return -1;
    world[0] = world[1] = world[2] = 0;
    Sketch *x = asSketch(o);
    if (!x || !pixel || !x->context) return -1;
    Borrow use(x->context);
    const Matrices m = readMatrices();
    const double h = m.viewport[3];
    const bool ss = supersampled(x);
    const double wx = ss ? 2 * pixel[0] : pixel[0];
    // Undoes the flip in stored pixels: with h 400 and supersampling, a pixel y of 150 gives 400 -
    // 300, which is 100.
    const double wy = ss ? h - 2 * pixel[1] : h - pixel[1];
    double ox, oy, oz;
    // Fails when the combined matrix cannot be inverted. The results go through local variables,
    // so world keeps its zeros in that case.
    if (gluUnProject(wx, wy, pixel[2], m.modelview, m.projection, m.viewport, &ox, &oy, &oz) != GL_TRUE) return -1;
    world[0] = ox;
    world[1] = oy;
    world[2] = oz;
    return 0;
}
