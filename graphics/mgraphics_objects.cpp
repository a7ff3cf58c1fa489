// The values a client of "mgraphics" holds as objects: "mgraphics_pattern"
// (a source pattern, one reference held), "mgraphics_path" (a path copied
// from a context, owned) and "mgraphics_svg" (a parsed SVG document with an
// optional colour map); and the "mgraphics" messages that make and use
// them, with the owner's redraw and fill. Main thread only.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "graphics/mgraphics_record.h"
#include "kernel/main_thread.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/fill.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/svg.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

// Wraps patterns, copied paths and SVG documents as objects a script can hold, and adds the
// drawing object's messages that make or use them. A wrapper's free method releases the raw
// handles it holds; a handle may be null, and the methods check for that. Makers create the raw
// value first, wrap it and hand the wrapper back through the result atom. Users compare the
// argument's class before they cast it, because a script can pass an object of another kind. The
// classes must be registered before a wrapper is made, which addObjectMessages sees to.
struct _mgraphics_pattern {
    t_object ob;
    t_jpattern *pattern; // one reference held, or null
};

// Filled by copyPath and read by appendPath. The class has no messages of its own, so to a script
// it is just a value to pass back.
struct _mgraphics_path {
    t_object ob;
    t_jpath *path; // owned, or null
};

struct _mgraphics_svg {
    t_object ob;
    void *obex;
    t_jsvg *document;    // owned, or null
    int32_t loaded;      // 1 when a document was made
    // Made on the first mapcolor from the document above, and dropped by mapreset or with the
    // object.
    t_jsvg_remap *remap; // colour replacements for drawing, or null
};

namespace tessel::graphics::mgraphics {

namespace {

// Null until registerClasses has run. The wrapper constructors return null until then, and isA
// matches nothing.
t_class *patternClass = nullptr, *pathClass = nullptr, *svgClass = nullptr;
// Set through installOwnerRedraw. While it is null the redraw message does nothing.
OwnerRedraw ownerRedraw = nullptr;

// The longest SVG file name looked up.
constexpr size_t kMaxNameChars = 2047;

// In both tables the position is the library's numeric value for the type or extend mode, so the
// order is fixed. setExtend also uses it in the other direction, from word to value.
const char *const kPatternTypeWords[4] = {"solid", "surface", "linear", "radial"};
const char *const kExtendWords[4] = {"none", "repeat", "reflect", "pad"};

// Compares class pointers exactly. It must pass before an argument is cast to a wrapper type,
// since the cast itself checks nothing.
bool isA(t_object *o, t_class *c) { return o && c && object_class(o) == c; }

// Gives null for a missing argument or one that is not an object; isA takes that null and answers
// false.
t_object *objectArgument(long argc, t_atom *argv) {
    return argc > 0 && argv && atom_gettype(argv) == ATOMTYPE_OBJ ? static_cast<t_object *>(atom_getobj(argv))
                                                                 : nullptr;
}

t_max_err answerObject(t_atom *rv, t_object *o) {
    if (!rv || !o) return KERNEL_ERR_NONE; // nothing made: no result
    atom_setobj(rv, o);
    return KERNEL_ERR_NONE;
}

// ---- mgraphics_pattern ----

void *patternNew(t_symbol *, long, t_atom *) { return patternClass ? object_alloc(patternClass) : nullptr; }

void patternFree(t_mgraphics_pattern *x) {
    if (x->pattern) jgraphics_pattern_destroy(x->pattern);
    x->pattern = nullptr;
}

void addColorStop(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
    if (!x->pattern || argc < 1) return;
    // The position comes first, then the colour, with alpha 1 if left out: "0.5 1" puts opaque red
    // at the middle.
    double v[5] = {0, 0, 0, 0, 1};
    readNumbers(argc, argv, v, 5);
    jgraphics_pattern_add_color_stop_rgba(x->pattern, v[0], v[1], v[2], v[3], v[4]);
}

t_max_err getType(t_mgraphics_pattern *x, t_symbol *, long, t_atom *, t_atom *rv) {
    if (!x->pattern || !rv) return -1;
    const int t = int(jgraphics_pattern_get_type(x->pattern));
    atom_setsym(rv, gensym(kPatternTypeWords[t >= 0 && t < 4 ? t : 0]));
    return 0;
}

void setExtend(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
    if (!x->pattern || argc < 1) return;
    // A number or an unknown word leaves the mode at 0, so it sets "none" instead of keeping the
    // current mode.
    int mode = 0;
    if (atom_gettype(argv) == ATOMTYPE_SYM)
        for (int i = 0; i < 4; ++i)
            if (atom_getsym(argv) == gensym(kExtendWords[i])) mode = i;
    jgraphics_pattern_set_extend(x->pattern, t_jgraphics_pattern_extend(mode));
}

t_max_err getExtend(t_mgraphics_pattern *x, t_symbol *, long, t_atom *, t_atom *rv) {
    if (!x->pattern || !rv) return -1;
    const int e = int(jgraphics_pattern_get_extend(x->pattern));
    atom_setsym(rv, gensym(kExtendWords[e >= 0 && e < 4 ? e : 0]));
    return 0;
}

void patternSetMatrix(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
    if (!x->pattern) return;
    // Starts from the identity, so a short list changes just its leading fields: "2" sets xx to 2
    // and leaves the rest as identity.
    double v[6] = {1, 0, 0, 1, 0, 0};
    readNumbers(argc, argv, v, 6);
    const t_jmatrix m{v[0], v[1], v[2], v[3], v[4], v[5]};
    jgraphics_pattern_set_matrix(x->pattern, &m);
}

t_max_err patternGetMatrix(t_mgraphics_pattern *x, t_symbol *, long, t_atom *, t_atom *rv) {
    if (!rv) return -1;
    // A wrapper without a pattern still answers with a list, of six zeros, while getType and
    // getExtend fail in that case.
    t_jmatrix m{0, 0, 0, 0, 0, 0};
    if (x->pattern) jgraphics_pattern_get_matrix(x->pattern, &m);
    t_atom a[6];
    const double v[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    for (int i = 0; i < 6; ++i) atom_setfloat(a + i, v[i]);
    t_atomarray *list = atomarray_new(6, a);
    if (!list) return -1;
    atom_setobj(rv, list);
    return 0;
}

void patternTranslate(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
    if (!x->pattern) return;
    double v[2] = {0, 0};
    readNumbers(argc, argv, v, 2);
    jgraphics_pattern_translate(x->pattern, v[0], v[1]);
}

void patternScale(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
    if (!x->pattern) return;
    // A factor left out stays 1, so "2" stretches x alone; both factors must be given for an even
    // scale.
    double v[2] = {1, 1};
    readNumbers(argc, argv, v, 2);
    jgraphics_pattern_scale(x->pattern, v[0], v[1]);
}

void patternRotate(t_mgraphics_pattern *x, t_symbol *, long argc, t_atom *argv) {
    if (!x->pattern) return;
    double v[1] = {0};
    readNumbers(argc, argv, v, 1);
    jgraphics_pattern_rotate(x->pattern, v[0]);
}

void patternIdentity(t_mgraphics_pattern *x) {
    if (!x->pattern) return;
    const t_jmatrix m{1, 0, 0, 1, 0, 0};
    jgraphics_pattern_set_matrix(x->pattern, &m);
}

void *patternSurface(t_mgraphics_pattern *x) {
    // The type is checked first because a solid or gradient pattern has no surface to give.
    if (!x->pattern || jgraphics_pattern_get_type(x->pattern) != JGRAPHICS_PATTERN_TYPE_SURFACE) return nullptr;
    return jgraphics_pattern_get_surface(x->pattern);
}

// ---- mgraphics_path ----

void *pathNew(t_symbol *, long, t_atom *) { return pathClass ? object_alloc(pathClass) : nullptr; }

void pathFree(t_mgraphics_path *x) {
    if (x->path) jgraphics_path_destroy(x->path);
    x->path = nullptr;
}

// ---- mgraphics_svg ----

bool isMarkup(const char *text) {
    // Looks for a tag anywhere in the text, so markup may begin with an XML declaration. A plain
    // name such as "drawing.svg" contains none of the three and is treated as a file.
    return std::strstr(text, "<svg") || std::strstr(text, "<SVG") || std::strstr(text, "</");
}

void *svgNew(t_symbol *, long argc, t_atom *argv) {
    TESSEL_ASSERT_MAIN_THREAD();
    // Checked here because mgraphics_svg_new calls this function directly, not through the class.
    if (!svgClass) return nullptr;
    auto *x = static_cast<t_mgraphics_svg *>(object_alloc(svgClass));
    // Without an argument the object stays empty; its methods and the drawing code check for a
    // missing document.
    if (!x || argc < 1 || !argv) return x;
    t_symbol *s = atom_gettype(argv) == ATOMTYPE_SYM ? atom_getsym(argv) : gensym("");
    const char *text = s ? s->s_name : "";
    if (isMarkup(text)) {
        x->document = jsvg_create_from_xmlstring(text);
        if (!x->document) error("could not create svg object from XML string");
    } else {
        // The name is normalised in place, so it needs a writable copy: a symbol's text is shared
        // by everything that uses the symbol. A longer name is cut at 2047 bytes.
        char name[kMaxNameChars + 1];
        std::snprintf(name, sizeof name, "%s", text);
        path_nfcnormalize(name);
        t_pathid path = 0;
        t_fourcc type = 0;
        // The loading patcher's container first, then the project or the
        // search path.
        bool found = xpcoll_locatefile(name, &path, &type, nullptr, 0) == 0;
        if (!found) found = locatefile_extended(name, &path, &type, nullptr, 0) == 0;
        if (!found) {
            error("could not locate svg file: %s", name);
        } else {
            x->document = jsvg_create_from_file(name, path);
            if (!x->document) error("could not create svg object for file: %s", name);
        }
    }
    // A failed load still returns an object, so loaded is how a script finds out; drawing such an
    // object does nothing.
    x->loaded = x->document ? 1 : 0;
    return x;
}

void svgFree(t_mgraphics_svg *x) {
    // The colour map was created from the document, so it is destroyed first.
    if (x->remap) jsvg_remap_destroy(x->remap);
    if (x->document) jsvg_destroy(x->document);
    x->remap = nullptr;
    x->document = nullptr;
}

t_max_err svgGetSize(t_mgraphics_svg *x, t_object *, t_atom_long *ac, t_atom **av) {
    double w = 0, h = 0;
    // Without a document the size reads 0 by 0, and the attribute call itself still succeeds.
    if (x->document) jsvg_get_size(x->document, &w, &h);
    char alloc = 0;
    if (atom_alloc_array(2, ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    atom_setfloat(*av, float(w));
    atom_setfloat(*av + 1, float(h));
    return KERNEL_ERR_NONE;
}

// A component as the 8-bit value a colour key holds.
double eightBit(double v) { return std::round(std::clamp(v, 0.0, 1.0) * 255.0) / 255.0; }

void svgMapcolor(t_mgraphics_svg *x, t_symbol *, long argc, t_atom *argv) {
    // A replacement needs all eight numbers, four for the old colour and four for the new. A
    // shorter list is ignored as a whole.
    if (argc < 8 || !x->document) return;
    double v[8] = {};
    readNumbers(argc, argv, v, 8);
    // Kept between calls, so successive mapcolor messages add to one map until mapreset drops it.
    if (!x->remap) x->remap = jsvg_remap_create(x->document);
    if (!x->remap) return;
    // Rounding to 8 bits lets a typed fraction equal a colour stored in bytes: 0.5 becomes
    // 128/255, about 0.502. Values outside 0 to 1 are clamped first.
    const t_jrgba from{eightBit(v[0]), eightBit(v[1]), eightBit(v[2]), eightBit(v[3])};
    const t_jrgba to{eightBit(v[4]), eightBit(v[5]), eightBit(v[6]), eightBit(v[7])};
    jsvg_remap_addcolor(x->remap, &from, &to);
}

void svgMapreset(t_mgraphics_svg *x) {
    if (x->remap) jsvg_remap_destroy(x->remap);
    x->remap = nullptr;
}

void registerClasses() {
    // The pattern class stands for all three, since they are registered together in one run.
    if (patternClass) return;
    using M = method;
    t_class *p = class_new("mgraphics_pattern", M(patternNew), M(patternFree), int32_t(sizeof(t_mgraphics_pattern)),
                           nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(p, M(addColorStop), "add_color_stop_rgba", ATOMTYPE_GIMME, 0);
    class_addmethod(p, M(getType), "get_type", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(p, M(setExtend), "set_extend", ATOMTYPE_GIMME, 0);
    class_addmethod(p, M(getExtend), "get_extend", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(p, M(patternSetMatrix), "set_matrix", ATOMTYPE_GIMME, 0);
    class_addmethod(p, M(patternGetMatrix), "get_matrix", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(p, M(patternTranslate), "translate", ATOMTYPE_GIMME, 0);
    class_addmethod(p, M(patternScale), "scale", ATOMTYPE_GIMME, 0);
    class_addmethod(p, M(patternRotate), "rotate", ATOMTYPE_GIMME, 0);
    class_addmethod(p, M(patternIdentity), "identity_matrix", 0);
    class_addmethod(p, M(patternSurface), "get_surface_private", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), p);
    patternClass = p;

    t_class *q = class_new("mgraphics_path", M(pathNew), M(pathFree), int32_t(sizeof(t_mgraphics_path)), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), q);
    pathClass = q;

    t_class *s = class_new("mgraphics_svg", M(svgNew), M(svgFree), int32_t(sizeof(t_mgraphics_svg)), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_obexoffset_set(s, int32_t(offsetof(t_mgraphics_svg, obex)));
    // Read straight from the field by its offset, and not writable by the user, so it keeps what
    // svgNew stored.
    class_addattr(s, attr_offset_new("loaded", gensym("long"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(t_mgraphics_svg, loaded))));
    // Has no field behind it: svgGetSize asks the document each time the attribute is read.
    class_addattr(s, attribute_new("size", gensym("float32"), ATTR_FLAG_USER_NO_SET, M(svgGetSize), nullptr));
    class_addmethod(s, M(svgMapcolor), "mapcolor", ATOMTYPE_GIMME, 0);
    class_addmethod(s, M(svgMapreset), "mapreset", 0);
    class_register(gensym("nobox"), s);
    svgClass = s;
}

// Takes over the caller's reference: it ends up in the new wrapper, or is destroyed if the wrapper
// cannot be made. Makers can therefore pass a fresh pattern straight in and need no cleanup. A
// null pattern gives null, which they turn into no result.
t_mgraphics_pattern *patternAround(t_jpattern *pattern) {
    if (!pattern) return nullptr;
    auto *o = static_cast<t_mgraphics_pattern *>(object_new(gensym("nobox"), gensym("mgraphics_pattern")));
    if (!o) {
        jgraphics_pattern_destroy(pattern);
        return nullptr;
    }
    o->pattern = pattern;
    return o;
}

// ---- mgraphics messages ----

#define MG_QUERY(fn) t_max_err fn(t_mgraphics *x, t_symbol *, long argc, t_atom *argv, t_atom *rv)

MG_QUERY(copyPath) {
    (void)argc, (void)argv;
    if (!x->context) return 0;
    // The raw path is made before the wrapper, so a script does not receive an empty path object.
    // If the wrapper then fails, the path has no holder and is destroyed here. Failures return 0
    // and leave the result atom untouched.
    t_jpath *path = jgraphics_copy_path(x->context);
    if (!path) return 0;
    auto *o = static_cast<t_mgraphics_path *>(object_new(gensym("nobox"), gensym("mgraphics_path")));
    if (!o) {
        jgraphics_path_destroy(path);
        return 0;
    }
    o->path = path;
    return answerObject(rv, &o->ob);
}

void appendPath(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    t_object *o = objectArgument(argc, argv);
    if (!x->context || !isA(o, pathClass)) return;
    // The wrapper keeps its path, so the same path can be appended again, also to another drawing
    // object.
    if (t_jpath *path = reinterpret_cast<t_mgraphics_path *>(o)->path) jgraphics_append_path(x->context, path);
}

MG_QUERY(popGroup) {
    (void)argc, (void)argv;
    if (!x->context) return 0;
    // What was drawn since the group began comes back as a pattern, and its reference moves into
    // the wrapper.
    t_mgraphics_pattern *o = patternAround(jgraphics_pop_group(x->context));
    return o ? answerObject(rv, &o->ob) : 0;
}

MG_QUERY(patternCreateRgba) {
    // Without a colour there is no pattern to make (missing later values are
    // 0, 0, 0, 1).
    if (argc < 1) return 0;
    double v[4] = {0, 0, 0, 1};
    readNumbers(argc, argv, v, 4);
    (void)x;
    t_mgraphics_pattern *o = patternAround(jgraphics_pattern_create_rgba(v[0], v[1], v[2], v[3]));
    return o ? answerObject(rv, &o->ob) : 0;
}

MG_QUERY(patternCreateForSurface) {
    (void)x;
    // Lives until the end of the function, so an image loaded just for this call still exists
    // while the pattern is made from its surface.
    ImageArgument image(argc, argv);
    if (!image.surface) return 0;
    t_mgraphics_pattern *o = patternAround(jgraphics_pattern_create_for_surface(image.surface));
    return o ? answerObject(rv, &o->ob) : 0;
}

MG_QUERY(patternCreateLinear) {
    (void)x;
    if (argc < 1) return 0;
    // The start point and then the end point, passed on without conversion from the relative
    // frame. The gradient has no colours until add_color_stop_rgba messages follow.
    double v[4] = {0, 0, 0, 0};
    readNumbers(argc, argv, v, 4);
    t_mgraphics_pattern *o = patternAround(jgraphics_pattern_create_linear(v[0], v[1], v[2], v[3]));
    return o ? answerObject(rv, &o->ob) : 0;
}

MG_QUERY(patternCreateRadial) {
    (void)x;
    if (argc < 1) return 0;
    // Two circles, each as centre x, centre y and radius: "50 50 0 50 50 40" runs from the point
    // (50, 50) out to a radius of 40.
    double v[6] = {0, 0, 0, 0, 0, 0};
    readNumbers(argc, argv, v, 6);
    t_mgraphics_pattern *o = patternAround(jgraphics_pattern_create_radial(v[0], v[1], v[2], v[3], v[4], v[5]));
    return o ? answerObject(rv, &o->ob) : 0;
}

// The document, through its colour map when it has one; a recoloured copy
// is drawn and dropped, the object's own document left as it was.
void drawDocument(t_mgraphics *x, t_mgraphics_svg *svg, long argc, t_atom *argv) {
    if (!svg || !svg->document) return;
    t_jsvg *drawn = svg->document;
    t_jsvg *copy = nullptr;
    if (svg->remap) {
        // If no recoloured copy comes back, the original document is drawn.
        jsvg_remap_perform(svg->remap, &copy);
        if (copy) drawn = copy;
    }
    // The count includes the SVG atom: five atoms add x, y, width and height, and a sixth supplies
    // the last argument of the draw call. With fewer than five the document is rendered without a
    // rectangle.
    if (argc >= 5) {
        double v[5] = {0, 0, 0, 0, 1};
        readNumbers(argc - 1, argv + 1, v, 5);
        t_rect r{v[0], v[1], v[2], v[3]};
        jgraphics_draw_jsvg(x->context, drawn, &r, 0, argc >= 6 ? v[4] : 1.0);
    } else {
        jsvg_render(drawn, x->context);
    }
    if (copy) jsvg_destroy(copy);
}

void svgRender(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    if (!x->context || argc < 1) return;
    t_object *o = objectArgument(argc, argv);
    if (isA(o, svgClass)) {
        drawDocument(x, reinterpret_cast<t_mgraphics_svg *>(o), argc, argv);
        return;
    }
    // A name or markup is loaded into an object that lasts for this one drawing, so it is read and
    // parsed again on each message. A script that draws often does better to hold an mgraphics_svg
    // object.
    auto *temporary = static_cast<t_mgraphics_svg *>(object_new_typed(gensym("nobox"), gensym("mgraphics_svg"), 1, argv));
    if (!temporary) return;
    drawDocument(x, temporary, argc, argv);
    object_free(temporary);
}

void redraw(t_mgraphics *x) {
    // An object with a private surface has no owner, so the message has no effect there.
    if (x->owner && ownerRedraw) ownerRedraw(x->owner);
}

// The context's source from the owner's fill attribute: a fill dictionary
// (solid or gradient over the rectangle), or a colour.
void attrSetfill(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    if (!x->owner || !x->context || argc < 1 || atom_gettype(argv) != ATOMTYPE_SYM) return;
    t_symbol *name = atom_getsym(argv);
    if (!name || !*name->s_name) return;
    // Without four numbers the fill covers the object's whole width and height; a gradient is laid
    // out over this rectangle.
    double r[4] = {0, 0, double(x->width), double(x->height)};
    if (argc >= 5) readNumbers(argc - 1, argv + 1, r, 4);
    t_rect rect{r[0], r[1], r[2], r[3]};
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // The attribute's value arrives in an array that has to be freed here, so this exit and the
    // end of the function both do it.
    if (object_attr_getvalueof(x->owner, name, &ac, &av) != KERNEL_ERR_NONE || ac < 1 || !av) {
        sysmem_freeptr(av);
        return;
    }
    // The class name is checked before the cast, because an attribute can hold an object that is
    // not a dictionary.
    if (ac == 1 && atom_gettype(av) == ATOMTYPE_OBJ && atom_getobj(av) &&
        object_classname(static_cast<t_object *>(atom_getobj(av))) == gensym("dictionary")) {
        t_jfill fill{};
        jgraphics_fill_fromdictionary(static_cast<t_dictionary *>(atom_getobj(av)), &fill);
        // The call sets the context's source and may also return the pattern it made; nothing here
        // needs that pattern afterwards, so its reference is dropped at once.
        if (t_jpattern *made = jgraphics_attr_setfill_impl(x->context, &fill, &rect)) jgraphics_pattern_destroy(made);
    } else if (ac >= 3) {
        // Three numbers make an opaque colour and a fourth is its alpha. A value of one or two
        // numbers leaves the source as it was.
        jgraphics_set_source_rgba(x->context, atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2),
                                  ac > 3 ? atom_getfloat(av + 3) : 1.0);
    }
    sysmem_freeptr(av);
}

} // namespace

// Not registered as a message here, but offered to the rest of the drawing class. Arguments that
// are not a pattern wrapper leave the context's source unchanged.
void setSourcePattern(t_mgraphics *x, long argc, t_atom *argv) {
    t_object *o = objectArgument(argc, argv);
    if (!x->context || !isA(o, patternClass)) return;
    if (t_jpattern *pattern = reinterpret_cast<t_mgraphics_pattern *>(o)->pattern) jgraphics_set_source(x->context, pattern);
}

// There is one callback for all drawing objects, so a later call replaces the earlier one.
void installOwnerRedraw(OwnerRedraw redraw) { ownerRedraw = redraw; }

void addObjectMessages(t_class *c) {
    // Comes first, so that the wrapper classes exist before a message added below can try to
    // create one.
    registerClasses();
    using M = method;
    struct Query {
        const char *name;
        t_max_err (*fn)(t_mgraphics *, t_symbol *, long, t_atom *, t_atom *);
    } const queries[] = {
        {"copy_path", copyPath},
        {"pop_group", popGroup},
        {"pattern_create_rgba", patternCreateRgba},
        {"pattern_create_for_surface", patternCreateForSurface},
        {"pattern_create_linear", patternCreateLinear},
        {"pattern_create_radial", patternCreateRadial},
    };
    for (const Query &q : queries) class_addmethod(c, M(q.fn), q.name, ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, M(appendPath), "append_path", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(svgRender), "svg_render", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(redraw), "redraw", 0);
    class_addmethod(c, M(attrSetfill), "attr_setfill", ATOMTYPE_GIMME, 0);
}

} // namespace tessel::graphics::mgraphics

t_mgraphics_svg *mgraphics_svg_new(t_symbol *s, long argc, t_atom *argv) {
    // Registers the classes if no drawing object has been made yet; without this svgNew would find
    // no class and return null.
    tessel::graphics::mgraphics_initclass();
    return static_cast<t_mgraphics_svg *>(tessel::graphics::mgraphics::svgNew(s, argc, argv));
}
