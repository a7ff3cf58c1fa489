// The "mgraphics" class: creation over a private surface or for an owner
// box, its attributes, and the messages it answers directly (queries with
// a result atom, the owner's paint, clearing the private surface). The
// drawing messages go through its table (mgraphics_table.cpp).
#include <cstddef>
#include <vector>

#include "graphics/mgraphics_record.h"
#include "tessel/graphics/boxfont.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace tessel::graphics::mgraphics {

// Creates the scripted drawing object, registers its class once and answers the messages that
// return a value. Creation takes one of two routes: with an owner object it records the owner and
// makes no surface, otherwise it makes a private surface and a context on it. Handlers check the
// context before they use it, and convert between pixels and the relative frame where a coordinate
// needs it. Answers go back through one result atom, as a number, a symbol or an atom array.
const char *const kCapWords[3] = {"butt", "round", "square"};
// In both tables the position is the numeric value that the context's getter returns, cast to int,
// so the order of the words must not change.
const char *const kJoinWords[3] = {"miter", "round", "bevel"};

// Finds the surface of the image a message names. A leading wft_matrix word is skipped, and argv
// and argc then start at the image atom itself; imageSurfaceDraw counts its rectangles from there.
ImageArgument::ImageArgument(long ac, t_atom *av) : argc(ac), argv(av) {
    if (argc > 0 && atom_gettype(argv) == ATOMTYPE_SYM && atom_getsym(argv) == gensym("wft_matrix")) {
        ++argv;
        --argc;
    }
    if (argc < 1) return;
    t_object *image = nullptr;
    if (atom_gettype(argv) == ATOMTYPE_OBJ) {
        image = static_cast<t_object *>(atom_getobj(argv));
    } else if (atom_gettype(argv) == ATOMTYPE_SYM) {
        // A registered object of that name is preferred. If there is none, the same atom is used
        // to make an image object, which is kept in temporary as well so that the destructor can
        // tell it from a borrowed one.
        image = static_cast<t_object *>(object_findregistered(gensym("weft"), atom_getsym(argv)));
        if (!image)
            image = temporary = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("sketch_image"), 1, argv));
    }
    if (image) surface = static_cast<t_jsurface *>(object_method(image, gensym("get_image_surface")));
}

// Frees just the image made by the constructor; an object passed in or found by name stays with
// its holder. Drawing from the surface has to happen while the ImageArgument is in scope.
ImageArgument::~ImageArgument() {
    if (temporary) object_free(temporary);
}

} // namespace tessel::graphics::mgraphics

namespace {

using namespace tessel::graphics::mgraphics;

// Null until registration has succeeded, so it also serves as the mark that the class exists.
t_class *mgraphicsClass = nullptr;

constexpr int32_t kDefaultSide = 64;

// A list of float atoms as a new atom array in the result.
t_max_err answerFloats(t_atom *rv, const double *values, int count) {
    if (!rv) return -1;
    // Six is the longest answer sent through here, the matrix; a query with more values needs a
    // larger array.
    t_atom a[6];
    for (int i = 0; i < count; ++i) atom_setfloat(a + i, values[i]);
    t_atomarray *list = atomarray_new(count, a);
    if (!list) return -1;
    atom_setobj(rv, list);
    return 0;
}

// The one signature that addDirect registers as ATOMTYPE_GIMMEBACK: the arguments come in through
// argc and argv, the answer leaves through rv, and a nonzero return means failure.
#define MG_QUERY(fn) t_max_err fn(t_mgraphics *x, t_symbol *, long argc, t_atom *argv, t_atom *rv)

MG_QUERY(getMatrix) {
    (void)argc, (void)argv;
    if (!x->context) return -1;
    t_jmatrix m{};
    jgraphics_get_matrix(x->context, &m);
    double v[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    // The two offsets are rescaled as lengths, without the origin shift and y flip that points
    // get: at height 200 an offset of 50 is answered as 0.5.
    if (relative(x))
        for (int i = 4; i < 6; ++i) v[i] *= 2.0 / x->height;
    return answerFloats(rv, v, 6);
}

MG_QUERY(getCurrentPoint) {
    (void)argc, (void)argv;
    if (!x->context) return -1;
    double v[2] = {0, 0};
    jgraphics_get_current_point(x->context, v, v + 1);
    // On a 200 by 100 area the pixel (100, 50) becomes (0, 0), and the top left pixel (0, 0)
    // becomes (-2, 1).
    pointToRelative(x, v, v + 1);
    return answerFloats(rv, v, 2);
}

// Points through the matrix or its inverse; without a context they pass.
t_max_err mapped(t_mgraphics *x, long argc, t_atom *argv, t_atom *rv, bool toDevice) {
    double v[2] = {0, 0};
    readNumbers(argc, argv, v, 2);
    if (x->context) (toDevice ? jgraphics_user_to_device : jgraphics_device_to_user)(x->context, v, v + 1);
    pointToRelative(x, v, v + 1);
    return answerFloats(rv, v, 2);
}
MG_QUERY(userToDevice) { return mapped(x, argc, argv, rv, true); }
MG_QUERY(deviceToUser) { return mapped(x, argc, argv, rv, false); }

t_max_err answerWord(t_atom *rv, const char *const (&words)[3], int value) {
    if (!rv) return -1;
    // A value outside the table falls back to its first word, so the index stays in range whatever
    // the context returns.
    atom_setsym(rv, gensym(words[value >= 0 && value < 3 ? value : 0]));
    return 0;
}
MG_QUERY(getLineCap) {
    (void)argc, (void)argv;
    if (!x->context) return -1;
    return answerWord(rv, kCapWords, int(jgraphics_get_line_cap(x->context)));
}
MG_QUERY(getLineJoin) {
    (void)argc, (void)argv;
    if (!x->context) return -1;
    return answerWord(rv, kJoinWords, int(jgraphics_get_line_join(x->context)));
}
MG_QUERY(getLineWidth) {
    (void)argc, (void)argv;
    if (!x->context || !rv) return -1;
    atom_setfloat(rv, jgraphics_get_line_width(x->context));
    return 0;
}

MG_QUERY(inFill) {
    if (argc < 2) {
        error("mgraphics: in_fill needs x and y args");
        return -1;
    }
    if (!x->context || !rv) return -1;
    double v[2] = {0, 0};
    readNumbers(argc, argv, v, 2);
    // The context tests pixels, so a relative point is converted first: on a 200 by 100 area (1,
    // 0) becomes (150, 50).
    pointFromRelative(x, v, v + 1);
    atom_setlong(rv, jgraphics_in_fill(x->context, v[0], v[1]) ? 1 : 0);
    return 0;
}

MG_QUERY(fillExtents) {
    (void)argc, (void)argv;
    double v[4] = {0, 0, 0, 0};
    if (x->context) jgraphics_fill_extents(x->context, v, v + 1, v + 2, v + 3);
    // Both corners are converted as points, which turns y over: on a 200 by 100 area the corners
    // (50, 25) and (150, 75) become (-1, 0.5) and (1, -0.5), so the first corner then has the
    // larger y.
    pointToRelative(x, v, v + 1);
    pointToRelative(x, v + 2, v + 3);
    return answerFloats(rv, v, 4);
}

MG_QUERY(fontExtents) {
    (void)argc, (void)argv;
    if (!x->context) return -1;
    t_jgraphics_font_extents e{};
    jgraphics_font_extents(x->context, &e);
    const double v[3] = {e.ascent, e.descent, e.height};
    return answerFloats(rv, v, 3);
}

MG_QUERY(textMeasure) {
    if (!x->context || argc < 1) return -1;
    char buffer[512] = "";
    const char *text = buffer;
    // A symbol's text is measured in place at its full length; other atoms are first written as
    // text into the 512-byte buffer.
    if (atom_gettype(argv) == ATOMTYPE_SYM) {
        text = atom_getsym(argv)->s_name;
    } else {
        t_atom_long size = sizeof buffer;
        char *out = buffer;
        atom_gettext(1, argv, &size, &out, 0);
        text = out;
    }
    double v[2] = {0, 0};
    jgraphics_text_measure(x->context, text, v, v + 1);
    return answerFloats(rv, v, 2);
}

// The installed families, at most this many.
constexpr long kMaxFontNames = 512;

MG_QUERY(getFontList) {
    (void)argc, (void)argv;
    long count = 0;
    t_symbol **names = nullptr;
    jfont_getfontlist(&count, &names);
    // The name array has to be freed here, on this early exit as well as after the copy below. The
    // message is posted for an empty list, not for a missing result atom.
    if (count <= 0 || !names || !rv) {
        if (names) sysmem_freeptr(names);
        if (count <= 0) object_error(&x->ob, "no fonts available");
        return -1;
    }
    if (count > kMaxFontNames) count = kMaxFontNames;
    std::vector<t_atom> atoms(static_cast<size_t>(count));
    // The atoms take the symbols themselves, so the array that listed them can go before the atom
    // array is made.
    for (long i = 0; i < count; ++i) atom_setsym(&atoms[size_t(i)], names[i]);
    sysmem_freeptr(names);
    t_atomarray *list = atomarray_new(count, atoms.data());
    if (!list) return -1;
    atom_setobj(rv, list);
    return 0;
}

// Slant and weight may come in either order after the family: "bold italic" and "italic bold"
// select the same face. Other words are ignored and leave the normal style.
void selectFontFace(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    if (!x->context || argc < 1) return;
    t_symbol *family = atom_getsym(argv);
    bool italic = false, bold = false;
    // The index is checked against argc, so a message with just a family does not read past its
    // atoms.
    auto word = [&](long i) { return i < argc ? atom_getsym(argv + i) : gensym(""); };
    if (word(1) == gensym("italic"))
        italic = true;
    else if (word(1) == gensym("bold"))
        bold = true;
    if (word(2) == gensym("italic"))
        italic = true;
    else if (word(2) == gensym("bold"))
        bold = true;
    jgraphics_select_font_face(x->context, family->s_name,
                               italic ? JGRAPHICS_FONT_SLANT_ITALIC : JGRAPHICS_FONT_SLANT_NORMAL,
                               bold ? JGRAPHICS_FONT_WEIGHT_BOLD : JGRAPHICS_FONT_WEIGHT_NORMAL);
}

// Creation sets autosketch to 1; this message turns it off and autopaint on, and leaves the other
// attributes as they are.
void init(t_mgraphics *x) {
    x->autosketch = 0;
    x->autopaint = 1;
}

void clearSurface(t_mgraphics *x) {
    if (x->surface) jgraphics_image_surface_clear(x->surface, 0, 0, x->width, x->height);
}

void imageSurfaceDrawFast(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    if (!x->context) return;
    ImageArgument image(argc, argv);
    if (image.surface) jgraphics_image_surface_draw_fast(x->context, image.surface);
}

void imageSurfaceDraw(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    if (!x->context) return;
    ImageArgument image(argc, argv);
    if (!image.surface) return;
    const double w = jgraphics_image_surface_get_width(image.surface), h = jgraphics_image_surface_get_height(image.surface);
    double src[4] = {0, 0, w, h};
    // The count includes the image atom: five atoms give a source rectangle, nine add a
    // destination. With fewer than nine the destination starts as a copy of the source.
    if (image.argc >= 5) readNumbers(image.argc - 1, image.argv + 1, src, 4);
    double dst[4] = {src[0], src[1], src[2], src[3]};
    if (image.argc >= 9) readNumbers(image.argc - 5, image.argv + 5, dst, 4);
    // Only the destination is in the relative frame; the source rectangle stays in the image's
    // pixels. On a 200 by 100 area the destination 0 0 1 1 becomes 100 50 50 50.
    pointFromRelative(x, dst, dst + 1);
    dst[2] = lengthFromRelative(x, dst[2]);
    dst[3] = lengthFromRelative(x, dst[3]);
    jgraphics_image_surface_draw(x->context, image.surface, t_rect{src[0], src[1], src[2], src[3]},
                                 t_rect{dst[0], dst[1], dst[2], dst[3]});
}

void parentPaint(t_mgraphics *x) {
    if (!x->owner || !x->context || !x->view) return;
    method paint = object_getmethod(x->owner, gensym("paint"));
    if (!paint) return;
    // Saved and restored around the owner's paint, so that the colour, matrix or clip it sets does
    // not carry over into the script's own drawing.
    jgraphics_save(x->context);
    reinterpret_cast<void (*)(t_object *, t_object *)>(paint)(x->owner, x->view);
    jgraphics_restore(x->context);
}

// Asks the context for its target instead of returning the private surface, so it also answers for
// an owner's context.
void *getSurfacePrivate(t_mgraphics *x) { return x->context ? jgraphics_get_target(x->context) : nullptr; }

void addAttributes(t_class *c) {
    auto longAttr = [c](const char *name, size_t offset) {
        class_addattr(c, attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, int32_t(offset)));
    };
    longAttr("autosketch", offsetof(t_mgraphics, autosketch));
    longAttr("autopaint", offsetof(t_mgraphics, autopaint));
    longAttr("autofill", offsetof(t_mgraphics, autofill));
    longAttr("relative_coords", offsetof(t_mgraphics, relative_coords));
    // One attribute covers two fields by offset, so height must directly follow width in the
    // record and both must keep the same type.
    class_addattr(c, attr_offset_array_new("size", gensym("long"), 2, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(t_mgraphics, width))));
    const int32_t hidden = ATTR_FLAG_USER_NO_GET | ATTR_FLAG_USER_NO_SET;
    class_addattr(c, attr_offset_new("jgraphics", gensym("object"), hidden, nullptr, nullptr,
                                     int32_t(offsetof(t_mgraphics, context))));
    class_addattr(c, attr_offset_new("view", gensym("object"), hidden, nullptr, nullptr,
                                     int32_t(offsetof(t_mgraphics, view))));
}

void addDirect(t_class *c) {
    // The typed pointer lets the compiler check each query's signature before the cast to method
    // hides it.
    struct Query {
        const char *name;
        t_max_err (*fn)(t_mgraphics *, t_symbol *, long, t_atom *, t_atom *);
    } const queries[] = {
        {"get_matrix", getMatrix},         {"get_current_point", getCurrentPoint},
        {"user_to_device", userToDevice},  {"device_to_user", deviceToUser},
        {"get_line_cap", getLineCap},      {"get_line_join", getLineJoin},
        {"get_line_width", getLineWidth},  {"in_fill", inFill},
        {"fill_extents", fillExtents},     {"font_extents", fontExtents},
        {"text_measure", textMeasure},     {"getfontlist", getFontList},
    };
    for (const Query &q : queries) class_addmethod(c, reinterpret_cast<method>(q.fn), q.name, ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, reinterpret_cast<method>(selectFontFace), "select_font_face", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(imageSurfaceDraw), "image_surface_draw", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(imageSurfaceDrawFast), "image_surface_draw_fast", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(init), "init", 0);
    class_addmethod(c, reinterpret_cast<method>(clearSurface), "clear_surface", 0);
    class_addmethod(c, reinterpret_cast<method>(parentPaint), "parentpaint", 0);
    class_addmethod(c, reinterpret_cast<method>(getSurfacePrivate), "get_surface_private", ATOMTYPE_CANT, 0);
}

} // namespace

namespace tessel::graphics {

// Can be called repeatedly. The class pointer is stored last, so if class_new fails a later call
// tries again.
void mgraphics_initclass() {
    if (mgraphicsClass) return;
    t_class *c = class_new("mgraphics", reinterpret_cast<method>(mgraphics_new), reinterpret_cast<method>(mgraphics_free),
                           int32_t(sizeof(t_mgraphics)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    class_obexoffset_set(c, int32_t(offsetof(t_mgraphics, obex)));
    addAttributes(c);
    mgraphics::addTableMessages(c);
    addDirect(c);
    // This also registers the pattern, path and SVG classes, so they exist as soon as the drawing
    // class does.
    mgraphics::addObjectMessages(c);
    class_register(gensym("nobox"), c);
    mgraphicsClass = c;
}

} // namespace tessel::graphics

t_mgraphics *mgraphics_new(t_symbol *, long argc, t_atom *argv) {
    tessel::graphics::mgraphics_initclass();
    if (!mgraphicsClass) return nullptr;
    auto *x = static_cast<t_mgraphics *>(object_alloc(mgraphicsClass));
    if (!x) return nullptr;
    x->autosketch = 1;
    // An owner's object gets no size, surface or context here; until a context is set, drawing
    // messages do nothing.
    if (argc > 0 && argv && atom_gettype(argv) == ATOMTYPE_OBJ) {
        x->owner = static_cast<t_object *>(atom_getobj(argv));
        return x;
    }
    int32_t w = kDefaultSide, h = kDefaultSide;
    if (argc > 0 && argv) {
        w = int32_t(atom_getlong(argv));
        // One number gives a square: no numbers make 64 by 64, "100" makes 100 by 100, and "0 50"
        // makes 1 by 50 after the lower limit below.
        h = argc > 1 ? int32_t(atom_getlong(argv + 1)) : w;
    }
    x->width = w > 0 ? w : 1;
    x->height = h > 0 ? h : 1;
    x->surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, x->width, x->height);
    // If the surface cannot be made the object is still returned, with a null context that the
    // handlers check for.
    x->context = x->surface ? jgraphics_create(x->surface) : nullptr;
    return x;
}

void mgraphics_free(t_mgraphics *x) {
    // With an owner, this object created neither context nor surface, so it releases neither.
    // Otherwise the context goes first, since it draws on the surface.
    if (!x || x->owner) return;
    jgraphics_destroy(x->context);
    jgraphics_surface_destroy(x->surface);
    x->context = nullptr;
    x->surface = nullptr;
}
