// Separable resampling of 32-bit pictures: each output pixel is the
// normalised, filter-weighted sum of the source pixels under the filter,
// which widens with the scale when shrinking so that no detail aliases.
#include "graphics/bitwrap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessel::graphics {

namespace {

// Mitchell-Netravali with B = C = 1/3.
double mitchell(double t) {
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    t = std::fabs(t);
    if (t < 1)
        return ((12 - 9 * B - 6 * C) * t * t * t + (-18 + 12 * B + 6 * C) * t * t + (6 - 2 * B)) / 6;
    if (t < 2)
        return ((-B - 6 * C) * t * t * t + (6 * B + 30 * C) * t * t + (-12 * B - 48 * C) * t + (8 * B + 24 * C)) / 6;
    return 0;
}

const t_bitwrap_filter mitchellFilter{mitchell, 2.0};

// Weights of the source samples for each of `out` positions along an axis.
struct Tap {
    int first;
    std::vector<double> weights;
};

std::vector<Tap> taps(int in, int out, const t_bitwrap_filter &f) {
    std::vector<Tap> result(static_cast<size_t>(out));
    const double scale = double(in) / out;
    const double widen = std::max(scale, 1.0);
    const double support = f.support * widen;
    for (int o = 0; o < out; ++o) {
        const double centre = (o + 0.5) * scale - 0.5;
        const int lo = int(std::floor(centre - support)), hi = int(std::ceil(centre + support));
        Tap &t = result[size_t(o)];
        t.first = std::max(lo, 0);
        double sum = 0;
        for (int i = t.first; i <= std::min(hi, in - 1); ++i) {
            const double w = f.weight((i - centre) / widen);
            t.weights.push_back(w);
            sum += w;
        }
        if (sum != 0)
            for (double &w : t.weights) w /= sum;
    }
    return result;
}

} // namespace

const t_bitwrap_filter *const bitwrap_mitchell_filter = &mitchellFilter;

void bitwrap_interp(const t_bitwrap_desc *from, const t_bitwrap_desc *to, const t_bitwrap_filter *filter, long) {
    if (!from || !to || !from->pixels || !to->pixels || from->bytesperpixel != 4 || to->bytesperpixel != 4 ||
        from->width < 1 || from->height < 1 || to->width < 1 || to->height < 1)
        return;
    const t_bitwrap_filter &f = filter ? *filter : mitchellFilter;
    const std::vector<Tap> across = taps(from->width, to->width, f), down = taps(from->height, to->height, f);
    // Rows first, into a float picture of the output width.
    std::vector<double> mid(size_t(to->width) * size_t(from->height) * 4);
    for (int y = 0; y < from->height; ++y) {
        const unsigned char *src = from->pixels + long(y) * from->rowstride;
        for (int x = 0; x < to->width; ++x) {
            const Tap &t = across[size_t(x)];
            double acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k)
                for (int c = 0; c < 4; ++c) acc[c] += t.weights[k] * src[4 * (t.first + int(k)) + c];
            for (int c = 0; c < 4; ++c) mid[(size_t(y) * size_t(to->width) + size_t(x)) * 4 + size_t(c)] = acc[c];
        }
    }
    for (int y = 0; y < to->height; ++y) {
        unsigned char *dst = to->pixels + long(y) * to->rowstride;
        const Tap &t = down[size_t(y)];
        for (int x = 0; x < to->width; ++x) {
            double acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k)
                for (int c = 0; c < 4; ++c)
                    acc[c] += t.weights[k] * mid[(size_t(t.first + int(k)) * size_t(to->width) + size_t(x)) * 4 + size_t(c)];
            for (int c = 0; c < 4; ++c) dst[4 * x + c] = static_cast<unsigned char>(std::clamp(std::lround(acc[c]), 0L, 255L));
        }
    }
}

} // namespace tessel::graphics
