// Fill dictionaries and fill records: reading one into the other and back,
// the flattened form a box or patcher dictionary carries, colours along a
// gradient and their transforms. Angles run counter-clockwise on the screen
// (y grows downwards): 0 is left to right, 270 top to bottom; points derived
// from an angle lie on a circle of radius 0.45 around the rectangle's
// centre.
#include "tessel/graphics/fill.h"

#include <cmath>
#include <string>

#include "kernel/symbol.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

using tessel::kernel::interned;

namespace {

constexpr double kPi = 3.14159265358979323846;

const t_jrgba kOpaqueBlack{0, 0, 0, 1};

// A missing entry gives opaque black; an entry of fewer than three numbers
// leaves the colour as it was.
void readColour(t_dictionary *d, t_symbol *key, t_jrgba *c) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (dictionary_getatoms(d, key, &argc, &argv) != KERNEL_ERR_NONE) {
        *c = kOpaqueBlack;
        return;
    }
    if (argc < 3) return;
    *c = t_jrgba{atom_getfloat(&argv[0]), atom_getfloat(&argv[1]), atom_getfloat(&argv[2]),
                 argc > 3 ? atom_getfloat(&argv[3]) : 1.0};
}

// The first two numbers of an entry, or false when it holds fewer.
bool readPoint(t_dictionary *d, t_symbol *key, t_pt *p) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (dictionary_getatoms(d, key, &argc, &argv) != KERNEL_ERR_NONE || argc < 2) return false;
    // Both types are checked before anything is written, so the point is either set whole or left
    // as it was.
    for (int i = 0; i < 2; ++i)
        if (argv[i].a_type != ATOMTYPE_LONG && argv[i].a_type != ATOMTYPE_FLOAT) return false;
    *p = t_pt{atom_getfloat(&argv[0]), atom_getfloat(&argv[1])};
    return true;
}

// A point's distance from the centre when it is derived from an angle.
constexpr double kAngleRadius = 0.45;

// Writes red, green, blue and alpha, the order in which readColour takes them, so a colour's alpha
// survives being written and read back.
void appendColour(t_dictionary *d, t_symbol *key, const t_jrgba &c) {
    t_atom av[4];
    atom_setfloat(av, c.red);
    atom_setfloat(av + 1, c.green);
    atom_setfloat(av + 2, c.blue);
    atom_setfloat(av + 3, c.alpha);
    dictionary_appendatoms(d, key, 4, av);
}

void appendPoint(t_dictionary *d, t_symbol *key, const t_pt &p) {
    t_atom av[2];
    atom_setfloat(av, p.x);
    atom_setfloat(av + 1, p.y);
    dictionary_appendatoms(d, key, 2, av);
}

// A colour a transform names: up to four numbers, missing red, green or
// blue 0 and a missing alpha 1.
t_jrgba transformColour(t_dictionary *d, t_symbol *key) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // An entry holding only 0.2 gives red 0.2, green 0, blue 0 and alpha 1. Unlike readColour, a
    // short entry still makes a colour here.
    double v[4] = {0, 0, 0, 1};
    if (dictionary_getatoms(d, key, &ac, &av) == KERNEL_ERR_NONE && av)
        for (t_atom_long i = 0; i < ac && i < 4; ++i) v[i] = atom_getfloat(av + i);
    return t_jrgba{v[0], v[1], v[2], v[3]};
}

// An amount a transform names; one that cannot be read is 0.
double transformAmount(t_dictionary *d, t_symbol *key) {
    double v = 0;
    // Set again on failure, so that nothing the call may have left in `v` is used.
    if (dictionary_getfloat(d, key, &v) != KERNEL_ERR_NONE) v = 0;
    return v;
}

} // namespace

// Either pointer may be null when only one end is wanted. For 270, r is -3pi/2 with cosine 0 and
// sine 1, so pt1 is (0.5, 0.05) and pt2 is (0.5, 0.95).
void jgraphics_fill_pointsfromangle(double angle, t_pt *pt1, t_pt *pt2) {
    const double r = -angle * kPi / 180.0;
    if (pt1) *pt1 = t_pt{0.5 - kAngleRadius * std::cos(r), 0.5 - kAngleRadius * std::sin(r)};
    if (pt2) *pt2 = t_pt{0.5 + kAngleRadius * std::cos(r), 0.5 + kAngleRadius * std::sin(r)};
}

double jgraphics_fill_anglefrompoints(t_pt pt1, t_pt pt2) {
    // The inverse of jgraphics_fill_pointsfromangle. Points (0.5, 0.05) and (0.5, 0.95) give
    // atan2(0.9, 0), which is 90 degrees; negated and with 360 added it is 270. Adding 360 before
    // the remainder keeps negative angles out of the result. Two equal points give 0.
    return std::fmod(std::atan2(pt2.y - pt1.y, pt2.x - pt1.x) * (-180.0 / kPi) + 360.0, 360.0);
}

void jgraphics_fill_fromdictionary(t_dictionary *d, t_jfill *fill) {
    if (!fill) return;
    // Without a dictionary only the colours and the points flag are set; the gradient flag, angle,
    // proportion and autogradient keep what the record held. The caller should therefore pass a
    // filled record, as fillOf does with opaqueBlack.
    if (!d) {
        fill->points = 0;
        fill->color = fill->color1 = fill->color2 = kOpaqueBlack;
        return;
    }
    t_symbol *color = gensym("color");
    t_symbol *type = nullptr;
    // A dictionary that names no type is read as a solid fill.
    if (dictionary_getsym(d, gensym("type"), &type) != KERNEL_ERR_NONE || !type) type = color;
    // Symbols are unique for each name, so comparing pointers is enough. A type other than "color"
    // makes a gradient, whatever its name.
    fill->gradient = type != color;
    readColour(d, color, &fill->color);
    readColour(d, gensym("color1"), &fill->color1);
    readColour(d, gensym("color2"), &fill->color2);
    // The presence of pt1 decides which form is read. With it, an angle entry is ignored and the
    // angle is worked out from the two points; without it, the points are worked out from the
    // angle.
    if (dictionary_hasentry(d, gensym("pt1"))) {
        readPoint(d, gensym("pt1"), &fill->pt1);
        if (readPoint(d, gensym("pt2"), &fill->pt2)) {
            fill->angle = jgraphics_fill_anglefrompoints(fill->pt1, fill->pt2);
            fill->points = 1;
        }
    } else {
        fill->points = 0;
        dictionary_getdeffloat(d, gensym("angle"), &fill->angle, 270.0);
        jgraphics_fill_pointsfromangle(fill->angle, &fill->pt1, &fill->pt2);
    }
    // These defaults change nothing when drawn: 0 turns autogradient off, and 0.5 leaves the
    // middle colour in the middle.
    dictionary_getdeffloat(d, gensym("autogradient"), &fill->autogradient, 0.0);
    dictionary_getdeffloat(d, gensym("proportion"), &fill->proportion, 0.5);
}

void jgraphics_fill_todictionary(const t_jfill *fill, t_dictionary *d) {
    if (!fill || !d) return;
    dictionary_appendsym(d, interned<"type">(), fill->gradient ? interned<"gradient">() : interned<"color">());
    appendColour(d, interned<"color">(), fill->color);
    appendColour(d, interned<"color1">(), fill->color1);
    appendColour(d, interned<"color2">(), fill->color2);
    dictionary_appendfloat(d, interned<"angle">(), fill->angle);
    dictionary_appendfloat(d, interned<"proportion">(), fill->proportion);
    dictionary_appendfloat(d, interned<"autogradient">(), fill->autogradient);
    // Points derived from the angle are not written. Were they there,
    // jgraphics_fill_fromdictionary would find pt1, take the points as given and set the flag.
    if (!fill->points) return;
    appendPoint(d, interned<"pt1">(), fill->pt1);
    appendPoint(d, interned<"pt2">(), fill->pt2);
}

void jgraphics_fill_flattentodictionary(t_dictionary *fill, t_symbol *attrname, t_dictionary *dest) {
    if (!fill || !attrname || !dest) return;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    // The ordered key list lets `dest` receive the entries in the order the fill dictionary gives
    // them.
    if (dictionary_getkeys_ordered(fill, &n, &keys) != KERNEL_ERR_NONE) return;
    std::string key;
    for (t_atom_long i = 0; i < n; ++i) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // An entry that has no atoms is skipped with `continue`, so the loop still ends at the
        // call that frees the keys.
        if (!keys[i] || dictionary_getatoms(fill, keys[i], &ac, &av) != KERNEL_ERR_NONE || ac < 1 || !av) continue;
        // An attribute "bgfill" with an entry "angle" gives the key "bgfill_angle".
        key.assign(attrname->s_name).append("_").append(keys[i]->s_name);
        // A single value is stored as a plain atom; only longer entries, such as colours and
        // points, become an array.
        if (ac == 1) {
            dictionary_appendatom(dest, gensym(key.c_str()), av);
            continue;
        }
        // The array owns the objects among its atoms, as the saved form does.
        t_atomarray *list = atomarray_new(ac, av);
        if (!list) continue;
        atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
        // Once the append succeeds the array belongs to `dest`; it is freed here only when the
        // append fails.
        if (dictionary_appendatomarray(dest, gensym(key.c_str()), reinterpret_cast<t_object *>(list)) !=
            KERNEL_ERR_NONE)
            object_free(list);
    }
    dictionary_freekeys(fill, n, keys);
}

void jgraphics_fill_colorat(const t_jfill *fill, double position, t_jrgba *color) {
    if (!fill || !color) return;
    // A solid fill has the same colour at each position. For a gradient the position goes straight
    // into the blend of the two stored colours; proportion and autogradient play no part.
    if (!fill->gradient) {
        *color = fill->color;
        return;
    }
    jgraphics_jrgba_interpolate(color, &fill->color1, &fill->color2, position);
}

// Changes the record in place. The steps run in the order written here, not in the order of the
// dictionary, and each one works on the result of the step before.
void jgraphics_fill_transform(t_jfill *fill, t_dictionary *transform) {
    if (!fill || !transform) return;
    // A gradient's two colours, or a solid fill's one.
    t_jrgba *colours[2] = {fill->gradient ? &fill->color1 : &fill->color, &fill->color2};
    // The second slot is used only for a gradient; a solid fill's color2 stays untouched.
    const int count = fill->gradient ? 2 : 1;
    auto apply = [&](t_symbol *key, auto change) {
        // An absent entry must be skipped here, because the readers above return a usable value
        // for it too: a missing "withalpha" reads as 0 and would make the fill transparent.
        if (!dictionary_hasentry(transform, key)) return;
        for (int i = 0; i < count; ++i) {
            // A copy is passed as input, so a change may write its output while it still reads the
            // old colour.
            const t_jrgba in = *colours[i];
            change(colours[i], &in);
        }
    };
    const double darker = transformAmount(transform, interned<"darker">());
    apply(interned<"darker">(), [&](t_jrgba *out, const t_jrgba *in) { jgraphics_jrgba_darker(out, in, darker); });
    const double brighter = transformAmount(transform, interned<"brighter">());
    apply(interned<"brighter">(),
          [&](t_jrgba *out, const t_jrgba *in) { jgraphics_jrgba_brighter(out, in, brighter); });
    const double contrasting = transformAmount(transform, interned<"contrasting">());
    apply(interned<"contrasting">(),
          [&](t_jrgba *out, const t_jrgba *in) { jgraphics_jrgba_contrasting(out, in, contrasting); });
    const t_jrgba with = transformColour(transform, interned<"contrastwith">());
    apply(interned<"contrastwith">(),
          [&](t_jrgba *out, const t_jrgba *in) { jgraphics_jrgba_contrastwith(out, in, &with); });
    const t_jrgba towards = transformColour(transform, interned<"interpolated">());
    // Proportion only says how far "interpolated" goes; without that entry it has no effect.
    double proportion = 0.5;
    dictionary_getdeffloat(transform, interned<"proportion">(), &proportion, 0.5);
    apply(interned<"interpolated">(),
          [&](t_jrgba *out, const t_jrgba *in) { jgraphics_jrgba_interpolate(out, in, &towards, proportion); });
    const t_jrgba over = transformColour(transform, interned<"overlay">());
    apply(interned<"overlay">(), [&](t_jrgba *out, const t_jrgba *in) { jgraphics_jrgba_overlay(out, in, &over); });
    // Last, so that the given alpha replaces whatever the earlier steps left.
    const double alpha = transformAmount(transform, interned<"withalpha">());
    apply(interned<"withalpha">(), [&](t_jrgba *out, const t_jrgba *) { out->alpha = alpha; });
}
