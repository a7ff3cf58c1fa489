// Reading fill dictionaries into fill records. Angles run counter-clockwise
// on the screen (y grows downwards): 0 is left to right, 270 top to bottom;
// points derived from an angle lie on a circle of radius 0.45 around the
// rectangle's centre.
#include "tessel/graphics/fill.h"

#include <cmath>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"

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
    for (int i = 0; i < 2; ++i)
        if (argv[i].a_type != ATOMTYPE_LONG && argv[i].a_type != ATOMTYPE_FLOAT) return false;
    *p = t_pt{atom_getfloat(&argv[0]), atom_getfloat(&argv[1])};
    return true;
}

void pointsFromAngle(double angle, t_pt *pt1, t_pt *pt2) {
    double r = -angle * kPi / 180.0;
    *pt1 = t_pt{0.5 - 0.45 * std::cos(r), 0.5 - 0.45 * std::sin(r)};
    *pt2 = t_pt{0.5 + 0.45 * std::cos(r), 0.5 + 0.45 * std::sin(r)};
}

double angleFromPoints(const t_pt &pt1, const t_pt &pt2) {
    return std::fmod(std::atan2(pt2.y - pt1.y, pt2.x - pt1.x) * (-180.0 / kPi) + 360.0, 360.0);
}

} // namespace

void jgraphics_fill_fromdictionary(t_dictionary *d, t_jfill *fill) {
    if (!fill) return;
    if (!d) {
        fill->points = 0;
        fill->color = fill->color1 = fill->color2 = kOpaqueBlack;
        return;
    }
    t_symbol *color = gensym("color");
    t_symbol *type = nullptr;
    if (dictionary_getsym(d, gensym("type"), &type) != KERNEL_ERR_NONE || !type) type = color;
    fill->gradient = type != color;
    readColour(d, color, &fill->color);
    readColour(d, gensym("color1"), &fill->color1);
    readColour(d, gensym("color2"), &fill->color2);
    if (dictionary_hasentry(d, gensym("pt1"))) {
        readPoint(d, gensym("pt1"), &fill->pt1);
        if (readPoint(d, gensym("pt2"), &fill->pt2)) {
            fill->angle = angleFromPoints(fill->pt1, fill->pt2);
            fill->points = 1;
        }
    } else {
        fill->points = 0;
        dictionary_getdeffloat(d, gensym("angle"), &fill->angle, 270.0);
        pointsFromAngle(fill->angle, &fill->pt1, &fill->pt2);
    }
    dictionary_getdeffloat(d, gensym("autogradient"), &fill->autogradient, 0.0);
    dictionary_getdeffloat(d, gensym("proportion"), &fill->proportion, 0.5);
}
