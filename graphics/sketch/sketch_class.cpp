// The "sketch" class: its record and attributes, the re-creation of the
// off-screen buffer and GL context, the three default states, the GL error
// report and the direct calls that hand out the pixels.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <initializer_list>

#include "graphics/sketch.h"
#include "graphics/sketch/sketch_record.h"
#include "object/liveness.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::graphics::sketch {

namespace {

// Stays null until sketch_initclass has registered the class; sketchNew and asSketch answer null
// until then.
t_class *sketchClass = nullptr;

void releaseAll(Sketch *x);

void applyDefaults(Sketch *x, int mode);

// Runs both when the object is freed and before each rebuild, so the pointers are cleared for the
// next use. The order matters: the texture can only be deleted while its context exists, and the
// context renders into the offscreen's pixels, so the buffer goes last.
void releaseAll(Sketch *x) {
    if (x->stroke) {
        freeobject(x->stroke);
        x->stroke = nullptr;
    }
    if (x->texturemade) {
        // Deleting a texture acts on the bound context. The guard puts the previous one back at
        // the end of this block, before freeContext runs.
        Borrow use(x->context);
        if (x->context) {
            glDeleteTextures(1, &x->texturename);
            glError("glDeleteTextures");
        }
        x->texturemade = 0;
        x->texturewidth = x->textureheight = 0;
    }
    sysmem_freeptr(x->texturebuffer);
    x->texturebuffer = nullptr;
    freeContext(x->context);
    x->context = nullptr;
    sketch_offscreen_free(x->offscreen);
    x->offscreen = nullptr;
}

// Mode 0 is flat drawing, 1 is lit with perspective, and 2 is lit with a parallel projection. The
// sketch's context stays current afterwards. The mode is stored even without a context, so a later
// rebuild picks it up.
void applyDefaults(Sketch *x, int mode) {
    makeCurrent(x->context);
    x->mode = mode;
    if (!x->context) return;
    x->insidebegin = 0;
    syncForDrawing(x->context);
    const bool three = mode != 0;
    glPolygonMode(GL_FRONT, GL_FILL);
    glPolygonMode(GL_BACK, GL_FILL);
    glError("sketch poly_mode");
    // A supersampled buffer has twice the pixels each way, so points and lines are doubled to keep
    // their apparent width.
    const float size = supersampled(x) ? 2.f : 1.f;
    glPointSize(size);
    glLineWidth(size);
    glError("pointsize/linewidth");
    if (three) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glError("depthtest");
    glDisable(GL_FOG);
    glError("fog");
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glDisable(GL_TEXTURE_2D);
    glError("texture");
    glColor4fv(x->pencolor);
    glShadeModel(GL_SMOOTH);
    if (three) {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        // With lighting on, GL takes the surface color from the material and not from glColor, so
        // the pen color has to be set here as well.
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, x->pencolor);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, x->pencolor);
    } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_NORMALIZE);
    }
    glError("lighting/shading");
    // Uses the nominal size, as the supersampling factor would cancel out. At 640x480 the aspect
    // is 1.333, and the parallel view spans -1.333..1.333 by -1..1.
    const double aspect = double(x->width) / double(x->height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The eye sits 2 units from the origin, and 2 * tan(26.5 degrees) is about 1. Perspective
    // therefore shows nearly the same -1..1 height at z = 0 as the parallel projection does.
    if (mode == 1) gluPerspective(53., aspect, 0.1, 100.);
    else glOrtho(-aspect, aspect, -1., 1., -1., 100.);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 2, 0, 0, 0, 0, 1, 0);
    glError("camera/view/lookat");
    glClearColor(1, 1, 1, 1);
    // Each of the default messages, and each successful rebuild, thus wipes the picture to white.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Takes width and height, each 32 when absent and held to 8..2048: a single argument of 4000 gives
// 2048 by 32.
void *sketchNew(t_symbol *, t_atom_long ac, t_atom *av) {
    if (!sketchClass) return nullptr;
    auto *x = static_cast<Sketch *>(object_alloc(sketchClass));
    if (!x) return nullptr;
    auto size = [&](long i) {
        return int32_t(std::clamp<t_atom_long>(ac > i ? atom_getlong(av + i) : 32, 8, 2048));
    };
    x->width = size(0);
    x->height = size(1);
    x->mode = 0;
    x->depthbuffer = 1;
    x->fsaa = 1;
    x->pencolor[3] = 1.f;
    for (int32_t &s : x->shapeslice) s = 40;
    x->shapeprim = GL_QUAD_STRIP;
    x->fontname = gensym("Arial");
    x->fontsize = 9.f;
    x->halign = gensym("left");
    x->valign = gensym("bottom");
    // The fields above have to be set by now, since the rebuild reads them. If it fails, the
    // object is still returned, just without a context.
    sketch_rebuild(&x->ob);
    return x;
}

void sketchFree(Sketch *x) { releaseAll(x); }

// Attributes.

t_max_err setLongs(t_atom_long *ac, t_atom **av, std::initializer_list<t_atom_long> values) {
    // On entry *ac is the room in the caller's array, on return the number of values. An array
    // that is missing or too short is replaced by a new one: room for 1 is not enough for the two
    // values of "size".
    if (!ac || !av) return KERNEL_ERR_INVALID_PTR;
    if (*ac < t_atom_long(values.size()) || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * values.size()));
        if (!*av) {
            *ac = 0;
            return KERNEL_ERR_OUT_OF_MEM;
        }
    }
    *ac = t_atom_long(values.size());
    t_atom *a = *av;
    for (t_atom_long v : values) atom_setlong(a++, v);
    return KERNEL_ERR_NONE;
}

t_max_err sizeGet(Sketch *x, t_object *, t_atom_long *ac, t_atom **av) { return setLongs(ac, av, {x->width, x->height}); }
// One value makes a square. A side below 1 gets no buffer from sketch_offscreen_new, which leaves
// the sketch without a context.
t_max_err sizeSet(Sketch *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_NONE;
    x->width = int32_t(atom_getlong(av));
    x->height = int32_t(atom_getlong(ac > 1 ? av + 1 : av));
    sketch_rebuild(&x->ob);
    return KERNEL_ERR_NONE;
}
// Answers with what supersampled() says and not with the stored field.
t_max_err fsaaGet(Sketch *x, t_object *, t_atom_long *ac, t_atom **av) { return setLongs(ac, av, {supersampled(x)}); }
t_max_err fsaaSet(Sketch *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_NONE;
    x->fsaa = atom_getlong(av) != 0;
    // While nofsaa is set the new value is only stored; it is taken into account by the rebuild
    // that follows when nofsaa is cleared.
    if (!x->nofsaa) sketch_rebuild(&x->ob);
    return KERNEL_ERR_NONE;
}

template <int32_t Sketch::*Field> t_max_err flagGet(Sketch *x, t_object *, t_atom_long *ac, t_atom **av) {
    return setLongs(ac, av, {x->*Field});
}
// One setter serves several fields through the member pointer. The value is reduced to 0 or 1, and
// the rebuild discards the current picture even when the value did not change.
template <int32_t Sketch::*Field> t_max_err flagSet(Sketch *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_NONE;
    x->*Field = atom_getlong(av) != 0;
    sketch_rebuild(&x->ob);
    return KERNEL_ERR_NONE;
}
// Stores the number as given. The rebuild treats anything but 1 and 2 as 0 and writes that back
// once a context exists, so 7 then reads as 0.
t_max_err modeSet(Sketch *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_NONE;
    x->mode = int32_t(atom_getlong(av));
    sketch_rebuild(&x->ob);
    return KERNEL_ERR_NONE;
}

// Messages of the record itself.

void *default2d(Sketch *x) { applyDefaults(x, 0); return nullptr; }
void *default3d(Sketch *x) { applyDefaults(x, 1); return nullptr; }
void *ortho3d(Sketch *x) { applyDefaults(x, 2); return nullptr; }
void *setcontext(Sketch *x) { makeCurrent(x->context); return nullptr; }
void *restorecontext(Sketch *) { return nullptr; }

// The bitmap still belongs to the sketch, and the next rebuild frees it.
void *getoffscreen(Sketch *x) {
    if (!x->offscreen) return nullptr;
    // glFinish is not allowed between glBegin and glEnd, so during an open shape the bitmap is
    // handed out as it stands.
    if (x->context && !x->insidebegin) {
        Borrow use(x->context);
        finish(x->context);
    }
    return x->offscreen->bitmap;
}
void *getnative(Sketch *x) {
    syncForPixels(x->context);
    return x->offscreen;
}
// Points at the top row, so it has to be used together with the negative stride from
// getnativerowbytes.
void *getnativedata(Sketch *x) {
    syncForPixels(x->context);
    return x->offscreen ? x->offscreen->data : nullptr;
}
// The stride travels inside the pointer value, and the reader has to take it back as a signed
// number because it is negative.
void *getnativerowbytes(Sketch *x) {
    return reinterpret_cast<void *>(intptr_t(x->offscreen ? x->offscreen->rowstride : 0));
}
void *nofsaa(Sketch *x, t_atom_long v) {
    const int32_t n = v != 0;
    // Leaves early when nothing changes, since a rebuild would erase the picture.
    if (n == x->nofsaa) return nullptr;
    x->nofsaa = n;
    sketch_rebuild(&x->ob);
    return nullptr;
}

void addLongAttr(t_class *c, const char *name, method get, method set, int32_t size = 1) {
    class_addattr(c, size == 1 ? attr_offset_new(name, gensym("long"), 0, get, set, 0)
                               : attr_offset_array_new(name, gensym("long"), size, 0, get, set, 0, 0));
}

} // namespace

// Takes one pending GL error per call, which also clears it. It is called after each group of GL
// calls, so the label names the step just done, though an error left over from earlier appears
// under the next label.
void glError(const char *label) {
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR) return;
    char prefix[256];
    if (label) std::snprintf(prefix, sizeof prefix, "sketch - %s:", label);
    else std::snprintf(prefix, sizeof prefix, "sketch: ");
    switch (code) {
    case GL_INVALID_ENUM: error("%s: GL Error: Invalid enumeration", prefix); break;
    case GL_INVALID_VALUE: error("%s: GL Error: Invalid value", prefix); break;
    case GL_INVALID_OPERATION: error("%s: GL Error: Invalid operation", prefix); break;
    case GL_STACK_OVERFLOW: error("%s: GL Error: Stack overflow", prefix); break;
    case GL_STACK_UNDERFLOW: error("%s: GL Error: Stack underflow", prefix); break;
    case GL_OUT_OF_MEMORY: error("%s: GL Error: Out of memory", prefix); break;
    default: error("%s: GL Error: %d, hex %x", prefix, int(code), unsigned(code)); break;
    }
}

// Called before drawing. It avoids rebinding a context that is already current, and holds back the
// pixel upload while a glBegin is open, where GL does not allow it.
void makeCurrentIfNeeded(Sketch *x) {
    if (currentContext() != x->context) makeCurrent(x->context);
    if (!x->insidebegin) syncForDrawing(x->context);
}

// Ends a shape left open and brings GL and the bitmap into step, leaving the sketch's context
// current. glEnd has to come before finish, because neither the upload nor glFinish may run inside
// a begin.
void beginDrawing(Sketch *x) {
    makeCurrentIfNeeded(x);
    if (!x->context) {
        x->insidebegin = 0;
        return;
    }
    if (x->insidebegin) glEnd();
    x->insidebegin = 0;
    finish(x->context);
}

// A missing argument, or no argument list at all, gives the default.
float floatArg(long ac, const t_atom *av, long i, float def) {
    return av && i < ac ? float(atom_getfloat(av + i)) : def;
}
t_atom_long longArg(long ac, const t_atom *av, long i, t_atom_long def) {
    return av && i < ac ? atom_getlong(av + i) : def;
}
// Accepts a symbol or a string object, whose text is turned into a symbol. Anything else, numbers
// included, gives null.
t_symbol *nameArg(long ac, const t_atom *av, long i) {
    if (!av || i >= ac) return nullptr;
    const t_atom *a = av + i;
    if (atom_gettype(a) == ATOMTYPE_SYM) return atom_getsym(a);
    if (atom_gettype(a) == ATOMTYPE_OBJ) {
        void *o = atom_getobj(a);
        if (o && object_classname(o) == gensym("string"))
            if (const char *text = string_getptr(static_cast<t_string *>(o))) return gensym(text);
    }
    return nullptr;
}

// The result is a new atomarray object placed in rv; without an rv nothing is created.
void returnFloats(t_atom *rv, const float *values, int count) {
    if (!rv) return;
    t_atom a[16];
    for (int i = 0; i < count && i < 16; ++i) atom_setfloat(a + i, values[i]);
    atom_setobj(rv, atomarray_new(count, a));
}

// Liveness is tested before the class is read, because object_class on a pointer that is no longer
// an object would look into freed memory.
Sketch *asSketch(void *x) {
    if (!sketchClass || !x || !object::isLiveObject(x) || object_class(x) != sketchClass) return nullptr;
    return static_cast<Sketch *>(x);
}

} // namespace tessel::graphics::sketch

using namespace tessel::graphics::sketch;

// Everything is released first, so pointers handed out by getoffscreen, getnative or getnativedata
// are dead after this call, even if creating the new buffer fails.
void sketch_rebuild(t_object *o) {
    Sketch *x = asSketch(o);
    if (!x) return;
    releaseAll(x);
    // A 320x240 sketch gets a 640x480 buffer when supersampled.
    const int32_t scale = supersampled(x) ? 2 : 1;
    x->offscreen = sketch_offscreen_new(x->width * scale, x->height * scale);
    if (!x->offscreen) error("sketch: could not create offscreen");
    else
        x->context = createContext(x->offscreen->bitmap,
                                   (x->quality > 0 ? kContextQuality : 0) | (x->depthbuffer ? kContextDepth : 0));
    // Also reached when the buffer itself failed, in which case both messages are posted. If only
    // the context failed, the buffer stays and its pixels can still be used.
    if (!x->context) {
        error("sketch: could not create context");
        return;
    }
    applyDefaults(x, x->mode == 1 || x->mode == 2 ? x->mode : 0);
}

namespace tessel::graphics {

// Later calls return at once. The class pointer is stored only after registration, so a call that
// failed in class_new can be repeated.
void sketch_initclass() {
    if (sketchClass) return;
    t_class *c = class_new("sketch", reinterpret_cast<method>(sketchNew), reinterpret_cast<method>(sketchFree),
                           int32_t(sizeof(Sketch)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    class_obexoffset_set(c, int32_t(offsetof(Sketch, obex)));
    addLongAttr(c, "size", reinterpret_cast<method>(sizeGet), reinterpret_cast<method>(sizeSet), 2);
    addLongAttr(c, "fsaa", reinterpret_cast<method>(fsaaGet), reinterpret_cast<method>(fsaaSet));
    addLongAttr(c, "depthbuffer", reinterpret_cast<method>(flagGet<&Sketch::depthbuffer>),
                reinterpret_cast<method>(flagSet<&Sketch::depthbuffer>));
    addLongAttr(c, "quality", reinterpret_cast<method>(flagGet<&Sketch::quality>),
                reinterpret_cast<method>(flagSet<&Sketch::quality>));
    addLongAttr(c, "defaultmode", reinterpret_cast<method>(flagGet<&Sketch::mode>), reinterpret_cast<method>(modeSet));
    class_addmethod(c, reinterpret_cast<method>(default2d), "default2d", 0);
    class_addmethod(c, reinterpret_cast<method>(default3d), "default3d", 0);
    class_addmethod(c, reinterpret_cast<method>(ortho3d), "ortho3d", 0);
    class_addmethod(c, reinterpret_cast<method>(setcontext), "setcontext", 0);
    class_addmethod(c, reinterpret_cast<method>(restorecontext), "restorecontext", 0);
    class_addmethod(c, reinterpret_cast<method>(getoffscreen), "getoffscreen", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(getnative), "getnative", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(getnativedata), "getnativedata", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(getnativerowbytes), "getnativerowbytes", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(nofsaa), "nofsaa", ATOMTYPE_CANT, 0);
    // The remaining message groups are attached before class_register, so the class is complete
    // when it becomes known by name.
    addPenMessages(c);
    addQueryMessages(c);
    addShapeMessages(c);
    addTextMessages(c);
    addGlMessages(c);
    class_register(gensym("nobox"), c);
    sketchClass = c;
    // Reached only in the pass that registers the sketch class, so these two run once.
    imageClassInit();
    strokeClassesInit();
}

} // namespace tessel::graphics
