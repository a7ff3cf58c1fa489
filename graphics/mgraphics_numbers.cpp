// How the scripted drawing object reads numbers from atoms and maps them
// between its relative frame and pixels.
#include <cstdio>
#include <cstring>
#include <cmath>

#include "graphics/mgraphics_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/runtime/post.h"

namespace tessel::graphics::mgraphics {

namespace {

// The binary exponent field: 0 and 1 hold zero and the denormals (and the
// smallest normals), 0x7FE and 0x7FF the largest values, infinities and NaN.
double sanitised(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const unsigned exponent = unsigned(bits >> 52) & 0x7FF;
    if (exponent <= 1 || exponent >= 0x7FE) return 0;
    return v;
}

double readNumber(const t_atom &a) {
    switch (atom_gettype(&a)) {
    case ATOMTYPE_LONG:
        return double(atom_getlong(&a));
    case ATOMTYPE_FLOAT:
        return atom_getfloat(&a);
    case ATOMTYPE_SYM: {
        const char *text = atom_getsym(&a)->s_name;
        double v = 0;
        if (std::sscanf(text, "%lf", &v) != 1) {
            post_warning("%s: bad number", text);
            return 0;
        }
        return v;
    }
    default:
        return 0;
    }
}

} // namespace

void readNumbers(long argc, const t_atom *argv, double *out, int k) {
    const long n = argc < k ? argc : k;
    for (long i = 0; i < n && argv; ++i) out[i] = readNumber(argv[i]);
    for (int i = 0; i < k; ++i) out[i] = sanitised(out[i]);
}

bool relative(const t_mgraphics *x) { return x->relative_coords != 0 && x->height > 0; }

void pointToRelative(const t_mgraphics *x, double *px, double *py) {
    if (!relative(x)) return;
    const double w = x->width, h = x->height;
    *px = 2 * *px / h - w / h;
    *py = 1 - 2 * *py / h;
}

void pointFromRelative(const t_mgraphics *x, double *px, double *py) {
    if (!relative(x)) return;
    const double w = x->width, h = x->height;
    *px = (*px * h + w) / 2;
    *py = (1 - *py) * h / 2;
}

double lengthFromRelative(const t_mgraphics *x, double l) { return relative(x) ? l * x->height / 2.0 : l; }

} // namespace tessel::graphics::mgraphics
