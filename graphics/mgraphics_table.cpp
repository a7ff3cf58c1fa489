// The scripted drawing object's table of drawing messages: one entry per
// message names the drawing call it forwards to (or a handler of its own),
// how many numbers it needs, how relative coordinates rewrite them and
// whether it fills the shape it made. All 48 arrive at one dispatcher.
#include <cstdint>
#include <unordered_map>

#include "graphics/mgraphics_record.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/surface.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace tessel::graphics::mgraphics {

namespace {

// Turns a scripted drawing message into a call on the object's current context. The message's
// symbol finds a row of the table through a map that registration fills, and the row decides
// everything else. Plain rows have their numbers read into a small array, rewritten in place when
// relative coordinates apply, and passed to the drawing call by count. Rows whose arguments are
// text, words, matrices or images go to a handler, which gets the raw atoms and does its own
// reading. The argument count and the context are checked before either route, so handlers rely on
// both.
constexpr int kMaxNumbers = 6;

using Converter = void (*)(const t_mgraphics *x, double *v);
using Handler = void (*)(t_mgraphics *x, t_symbol *s, long argc, t_atom *argv);
// A drawing call of any of the arities 0 to 6, cast back by the count.
using AnyCall = void (*)();

// Each row sets either `call` or `handler`, and the other is null. `count` is the least number of
// arguments accepted; for a `call` row it is also how many numbers are read and which signature is
// used, so it must match the drawing function's parameters after the context and stay within
// kMaxNumbers. A null `relative` means the numbers pass unchanged in both coordinate modes.
// `fillAfter` is looked at for `call` rows only, since handlers return earlier.
struct TableEntry {
    const char *name;
    AnyCall call;
    Converter relative;
    Handler handler;
    int count;
    bool fillAfter;
};

// Erases the signature so that functions of different arities fit one column. The result must be
// cast back to its own type before it is called, which callWith does from the count.
template <typename F> AnyCall anyCall(F f) { return reinterpret_cast<AnyCall>(f); }

// `n` has to be the arity the function was declared with, because the cast is unchecked and a
// wrong count compiles silently. Counts outside 0 to 5 take the six-number form, so `v` must then
// hold six values.
void callWith(AnyCall f, t_jgraphics *g, const double *v, int n) {
    switch (n) {
    case 0: return reinterpret_cast<void (*)(t_jgraphics *)>(f)(g);
    case 1: return reinterpret_cast<void (*)(t_jgraphics *, double)>(f)(g, v[0]);
    case 2: return reinterpret_cast<void (*)(t_jgraphics *, double, double)>(f)(g, v[0], v[1]);
    case 3: return reinterpret_cast<void (*)(t_jgraphics *, double, double, double)>(f)(g, v[0], v[1], v[2]);
    case 4:
        return reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double)>(f)(g, v[0], v[1], v[2], v[3]);
    case 5:
        return reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double, double)>(f)(g, v[0], v[1], v[2],
                                                                                                  v[3], v[4]);
    default:
        return reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double, double, double)>(f)(
            g, v[0], v[1], v[2], v[3], v[4], v[5]);
    }
}

// Relative-coordinate converters, named by what the numbers are.
double half(const t_mgraphics *x) { return x->height / 2.0; }
// Converts an x, y pair in place; the converters below step through the array by passing a pointer
// to the pair's first number.
void point(const t_mgraphics *x, double *v) { pointFromRelative(x, v, v + 1); }
void lengths(const t_mgraphics *x, double *v, int n) {
    for (int i = 0; i < n; ++i) v[i] = lengthFromRelative(x, v[i]);
}
// For displacements: scaled by half the height and y flipped, but with no shift of origin, which
// is what separates it from `point`. With a height of 200, `rel_line_to 0.5 0.5` becomes 50, -50:
// right and up on a canvas whose y grows downwards.
void vector(const t_mgraphics *x, double *v) {
    v[0] *= half(x);
    v[1] *= -half(x);
}
void oneLength(const t_mgraphics *x, double *v) { lengths(x, v, 1); }
// Converts the centre and radius of the arcs. The two angles in v[3] and v[4] are left as they
// came.
void pointLength(const t_mgraphics *x, double *v) {
    point(x, v);
    lengths(x, v + 2, 1);
}
// Touches v[0] to v[3] only, so it serves four-number shapes and also `ovalarc`, whose last two
// numbers are angles and stay unchanged.
void pointTwoLengths(const t_mgraphics *x, double *v) {
    point(x, v);
    lengths(x, v + 2, 2);
}
// Uses all six slots: the corner, then the size and the two corner-rounding lengths.
void pointFourLengths(const t_mgraphics *x, double *v) {
    point(x, v);
    lengths(x, v + 2, 4);
}
// Curve points are absolute positions, so each pair gets the full conversion with the origin
// shift.
void threePoints(const t_mgraphics *x, double *v) {
    for (int i = 0; i < 3; ++i) point(x, v + 2 * i);
}
// The relative curve's pairs are displacements from the current point, so shifting them to the
// centre of the area would misplace the curve.
void threeVectors(const t_mgraphics *x, double *v) {
    for (int i = 0; i < 3; ++i) vector(x, v + 2 * i);
}
// Translations keep their direction: y is not inverted.
void offset(const t_mgraphics *x, double *v) {
    // With a height of 200, `translate 0 0.5` moves by +50 pixels in y, where `vector` would give
    // -50.
    v[0] *= half(x);
    v[1] *= half(x);
}

// Only the first atom is used. A symbol's own text is returned without copying, so it is not cut
// to the buffer's size; other atoms are written as text into the caller's buffer. The result may
// therefore point into `buffer` and must not outlive it.
const char *textOf(long argc, t_atom *argv, char *buffer, long size) {
    if (argc < 1) return "";
    if (atom_gettype(argv) == ATOMTYPE_SYM) return atom_getsym(argv)->s_name;
    t_atom_long length = size;
    char *text = buffer;
    atom_gettext(1, argv, &length, &text, 0);
    return text;
}

void showText(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    // The buffer lives in the handler because the returned text may point into it until the
    // drawing call is done.
    char buffer[512] = "";
    jgraphics_show_text(x->context, textOf(argc, argv, buffer, sizeof buffer));
}

void textPath(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    char buffer[512] = "";
    jgraphics_text_path(x->context, textOf(argc, argv, buffer, sizeof buffer));
}

// Missing numbers keep the identity matrix's values. In relative mode only the last two entries,
// the translation, are scaled; the first four are ratios and have no unit to convert.
t_jmatrix matrixArgs(t_mgraphics *x, long argc, t_atom *argv) {
    double v[6] = {1, 0, 0, 1, 0, 0};
    readNumbers(argc, argv, v, 6);
    if (relative(x)) offset(x, v + 4);
    return t_jmatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

void transform(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    const t_jmatrix m = matrixArgs(x, argc, argv);
    jgraphics_transform(x->context, &m);
}

void setMatrix(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    const t_jmatrix m = matrixArgs(x, argc, argv);
    jgraphics_set_matrix(x->context, &m);
}

void setSource(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) { setSourcePattern(x, argc, argv); }

void setSourceSurface(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    // Must stay in scope until the source is set: its destructor frees an image that was read from
    // a file just for this message.
    ImageArgument image(argc, argv);
    if (!image.surface) return;
    double at[2] = {0, 0};
    // The constructor may have moved argv past a leading word, so the offsets are counted from the
    // image's own argument. Both are optional and default to 0, and they are handed on without
    // relative conversion.
    readNumbers(image.argc - 1, image.argv + 1, at, 2);
    jgraphics_set_source_surface(x->context, image.surface, at[0], at[1]);
}

// Yields the word's position, which the callers cast straight to the enum, so the word lists must
// keep the enum's order. A number, an unknown word or no argument gives 0, the first word.
int wordIndex(long argc, t_atom *argv, const char *const (&words)[3]) {
    if (argc < 1 || atom_gettype(argv) != ATOMTYPE_SYM) return 0;
    // Symbols are interned, so comparing pointers compares the names.
    t_symbol *s = atom_getsym(argv);
    for (int i = 0; i < 3; ++i)
        if (s == gensym(words[i])) return i;
    return 0;
}

void setLineCap(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    jgraphics_set_line_cap(x->context, t_jgraphics_line_cap(wordIndex(argc, argv, kCapWords)));
}

void setLineJoin(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    jgraphics_set_line_join(x->context, t_jgraphics_line_join(wordIndex(argc, argv, kJoinWords)));
}

void setDash(t_mgraphics *x, t_symbol *, long argc, t_atom *argv) {
    double v[2] = {0, 0};
    readNumbers(argc, argv, v, 2);
    // `set_dash 0 0` clears the pattern and gives a solid line. One zero is not enough: `set_dash
    // 4 0` still passes both lengths. The test follows readNumbers, so arguments it turned into 0
    // count as zeros here.
    if (v[0] == 0 && v[1] == 0)
        jgraphics_set_dash(x->context, nullptr, 0, 0);
    else
        jgraphics_set_dash(x->context, v, 2, 0);
}

// The map keeps pointers to these rows, so the array must have static storage. A new message needs
// only a row here and the new total in the assertion below.
const TableEntry kTable[] = {
    {"new_path", anyCall(jgraphics_new_path), nullptr, nullptr, 0, false},
    {"close_path", anyCall(jgraphics_close_path), nullptr, nullptr, 0, false},
    {"set_font_size", anyCall(jgraphics_set_font_size), nullptr, nullptr, 1, false},
    {"scale", anyCall(jgraphics_scale), nullptr, nullptr, 2, false},
    {"rotate", anyCall(jgraphics_rotate), nullptr, nullptr, 1, false},
    {"identity_matrix", anyCall(jgraphics_identity_matrix), nullptr, nullptr, 0, false},
    {"save", anyCall(jgraphics_save), nullptr, nullptr, 0, false},
    {"restore", anyCall(jgraphics_restore), nullptr, nullptr, 0, false},
    {"push_group", anyCall(jgraphics_push_group), nullptr, nullptr, 0, false},
    {"pop_group_to_source", anyCall(jgraphics_pop_group_to_source), nullptr, nullptr, 0, false},
    {"set_source_rgba", anyCall(jgraphics_set_source_rgba), nullptr, nullptr, 4, false},
    {"set_source_rgb", anyCall(jgraphics_set_source_rgb), nullptr, nullptr, 3, false},
    {"scale_source_rgba", anyCall(jgraphics_scale_source_rgba), nullptr, nullptr, 4, false},
    {"translate_source_rgba", anyCall(jgraphics_translate_source_rgba), nullptr, nullptr, 4, false},
    {"fill", anyCall(jgraphics_fill), nullptr, nullptr, 0, false},
    {"fill_preserve", anyCall(jgraphics_fill_preserve), nullptr, nullptr, 0, false},
    {"fill_with_alpha", anyCall(jgraphics_fill_with_alpha), nullptr, nullptr, 1, false},
    {"fill_preserve_with_alpha", anyCall(jgraphics_fill_preserve_with_alpha), nullptr, nullptr, 1, false},
    {"paint", anyCall(jgraphics_paint), nullptr, nullptr, 0, false},
    {"paint_with_alpha", anyCall(jgraphics_paint_with_alpha), nullptr, nullptr, 1, false},
    {"stroke", anyCall(jgraphics_stroke), nullptr, nullptr, 0, false},
    {"stroke_preserve", anyCall(jgraphics_stroke_preserve), nullptr, nullptr, 0, false},
    {"stroke_with_alpha", anyCall(jgraphics_stroke_with_alpha), nullptr, nullptr, 1, false},
    {"stroke_preserve_with_alpha", anyCall(jgraphics_stroke_preserve_with_alpha), nullptr, nullptr, 1, false},
    {"path_roundcorners", anyCall(jgraphics_path_roundcorners), oneLength, nullptr, 1, false},
    {"arc", anyCall(jgraphics_arc), pointLength, nullptr, 5, false},
    {"ovalarc", anyCall(jgraphics_ovalarc), pointTwoLengths, nullptr, 6, false},
    {"arc_negative", anyCall(jgraphics_arc_negative), pointLength, nullptr, 5, false},
    {"curve_to", anyCall(jgraphics_curve_to), threePoints, nullptr, 6, false},
    {"rel_curve_to", anyCall(jgraphics_rel_curve_to), threeVectors, nullptr, 6, false},
    {"line_to", anyCall(jgraphics_line_to), point, nullptr, 2, false},
    {"rel_line_to", anyCall(jgraphics_rel_line_to), vector, nullptr, 2, false},
    {"move_to", anyCall(jgraphics_move_to), point, nullptr, 2, false},
    {"rel_move_to", anyCall(jgraphics_rel_move_to), vector, nullptr, 2, false},
    {"rectangle", anyCall(jgraphics_rectangle), pointTwoLengths, nullptr, 4, true},
    {"rectangle_rounded", anyCall(jgraphics_rectangle_rounded), pointFourLengths, nullptr, 6, true},
    {"ellipse", anyCall(jgraphics_ellipse), pointTwoLengths, nullptr, 4, true},
    {"set_line_width", anyCall(jgraphics_set_line_width), oneLength, nullptr, 1, false},
    {"translate", anyCall(jgraphics_translate), offset, nullptr, 2, false},
    {"show_text", nullptr, nullptr, showText, 1, false},
    {"text_path", nullptr, nullptr, textPath, 1, false},
    {"transform", nullptr, nullptr, transform, 6, false},
    {"set_matrix", nullptr, nullptr, setMatrix, 6, false},
    {"set_source", nullptr, nullptr, setSource, 1, false},
    {"set_source_surface", nullptr, nullptr, setSourceSurface, 1, false},
    {"set_line_cap", nullptr, nullptr, setLineCap, 1, false},
    {"set_line_join", nullptr, nullptr, setLineJoin, 1, false},
    {"set_dash", nullptr, nullptr, setDash, 2, false},
};
static_assert(sizeof kTable / sizeof kTable[0] == 48);

// Written once while the class is registered, read without a lock after.
std::unordered_map<t_symbol *, const TableEntry *> *methodTable = nullptr;

void dispatch(t_mgraphics *x, t_symbol *s, long argc, t_atom *argv) {
    // Keys are symbol pointers. A null symbol is never a key, so it ends in the error below, which
    // prints an empty name for it.
    const auto found = methodTable ? methodTable->find(s) : decltype(methodTable->end()){};
    if (!methodTable || found == methodTable->end()) {
        error("mgraphics: %s is an unrecognized method", s ? s->s_name : "");
        return;
    }
    const TableEntry &e = *found->second;
    // Too few arguments reject the whole message, while surplus ones are ignored by the plain
    // calls. `arc` with four numbers draws nothing; with seven it uses the first five.
    if (argc < e.count) {
        error("mgraphics: not enough arguments for %s", s->s_name);
        return;
    }
    // The context can be null between paints, and no drawing call or handler below tests it again.
    if (!x->context) {
        error("mgraphics: no jgraphics context");
        return;
    }
    if (e.handler) {
        e.handler(x, s, argc, argv);
        return;
    }
    double v[kMaxNumbers] = {0, 0, 0, 0, 0, 0};
    readNumbers(argc, argv, v, e.count);
    // Conversion comes after reading, so the converters see only numbers that readNumbers has
    // already cleaned.
    if (relative(x) && e.relative) e.relative(x, v);
    callWith(e.call, x->context, v, e.count);
    if (e.fillAfter && x->autofill) {
        // The fill covers the whole current path, including segments added before this shape.
        // Starting a new path afterwards keeps the next shape from filling this one again. With
        // autofill off, the shape stays on the path for a later fill or stroke.
        jgraphics_fill_preserve(x->context);
        jgraphics_new_path(x->context);
    }
}

} // namespace

void addTableMessages(t_class *c) {
    // The map is filled before any method is registered, so a message cannot arrive ahead of it. A
    // further call skips the build but still registers the methods on the class it is given.
    if (!methodTable) {
        methodTable = new std::unordered_map<t_symbol *, const TableEntry *>();
        methodTable->reserve(29);
        for (const TableEntry &e : kTable) (*methodTable)[gensym(e.name)] = &e;
    }
    // The same names serve as map keys and as registered messages. ATOMTYPE_GIMME passes the
    // message's symbol along with the raw atoms, which is how one function can tell the messages
    // apart.
    for (const TableEntry &e : kTable) class_addmethod(c, reinterpret_cast<method>(dispatch), e.name, ATOMTYPE_GIMME, 0);
}

} // namespace tessel::graphics::mgraphics
