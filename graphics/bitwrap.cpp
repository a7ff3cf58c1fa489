// Separable resampling of 8-bit, four-channel pixel buffers: a horizontal
// pass into a float buffer of the source's rows at the destination's width,
// then a vertical pass into the destination, each with one precomputed
// contributor list per output column or row. Weights come straight from the
// kernel and are not normalised; edges mirror.
#include "graphics/bitwrap.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <exception>
#include <numbers>
#include <vector>

#include "kernel/main_thread.h"
#include "tessel/graphics/bitwrap.h"
#include "tessel/runtime/post.h"

namespace tessel::graphics {

namespace {

// Samples per unit of support in a prepared table.
constexpr double kTableSamplesPerUnit = 16384.0;

struct BuiltinKernel {
    t_bitwrap_kernel kernel;
    double support;
};

const BuiltinKernel kBuiltins[] = {
    {bitwrap_box_filter, 0.5},       {bitwrap_triangle_filter, 1.0}, {bitwrap_bell_filter, 1.5},
    {bitwrap_bspline_filter, 2.0},   {bitwrap_mitchell_filter, 2.0}, {bitwrap_lanczos3_filter, 3.0},
    {bitwrap_filter_filter, 1.0},
};
constexpr size_t kBuiltinCount = sizeof kBuiltins / sizeof kBuiltins[0];

// Main thread only: start-up makes the built-in kernels usable, shutdown
// frees their tables and refuses them again. A kernel's table is made when
// the kernel is first used: the seven take 1.4 MB, which a run that never
// resamples would carry (and fill) from its start.
bool builtinsReady = false;
std::vector<double> preparedTables[kBuiltinCount];

// False when its table cannot be had.
bool prepareTable(size_t i) {
    std::vector<double> &table = preparedTables[i];
    if (!table.empty()) return true;
    const BuiltinKernel &b = kBuiltins[i];
    const auto samples = size_t(1 + std::trunc(kTableSamplesPerUnit * b.support));
    try {
        table.resize(samples);
    } catch (const std::exception &) {
        return false;
    }
    for (size_t s = 0; s < samples; ++s) table[s] = b.kernel(double(s) * b.support / double(samples - 1));
    return true;
}

// The built-in row of a kernel, or -1.
int builtinIndex(t_bitwrap_kernel kernel) {
    for (size_t i = 0; i < kBuiltinCount; ++i)
        if (kBuiltins[i].kernel == kernel) return int(i);
    return -1;
}

double sinc(double x) {
    if (x == 0) return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

bool usable(const t_bitwrap *b) {
    return b && b->data && b->width >= 1 && b->height >= 1 && b->planecount == 4 &&
           std::llabs(int64_t(b->rowbytes)) >= int64_t(b->width) * 4;
}

// One output position's source samples (already mirrored into range) and
// their weights.
struct Contributors {
    std::vector<int32_t> index;
    std::vector<double> weight;
};

// The source index a contributor reads: mirrored about the first pixel on
// the left and about the outer border of the last pixel on the right, then
// held inside the image, since a window wider than a small image mirrors
// past its far side.
int32_t mirrored(int64_t j, int32_t size) {
    if (j < 0) j = -j;
    if (j >= size) j = 2 * int64_t(size) - j - 1;
    if (j < 0) return 0;
    if (j >= size) return size - 1;
    return int32_t(j);
}

// Contributor lists for every destination position along one axis. The
// scale maps the first and last pixel centres onto each other; a
// one-pixel source has no span to map (every output reads its one
// pixel), and a one-pixel destination, which has none either, takes the
// whole source's filtered middle.
std::vector<Contributors> contributorsFor(int32_t sourceSize, int32_t destSize, t_bitwrap_kernel kernel,
                                          double support) {
    std::vector<Contributors> lists(static_cast<size_t>(destSize));
    double scale;
    double fixedCentre = -1;
    if (sourceSize == 1) {
        scale = 1;
        fixedCentre = 0;
    } else if (destSize == 1) {
        scale = 1.0 / sourceSize;
        fixedCentre = (sourceSize - 1) / 2.0;
    } else {
        scale = double(destSize - 1) / double(sourceSize - 1);
    }
    const bool shrinking = scale < 1;
    const double halfWidth = shrinking ? support / scale : support;
    for (int32_t i = 0; i < destSize; ++i) {
        const double centre = fixedCentre >= 0 ? fixedCentre : i / scale;
        Contributors &c = lists[size_t(i)];
        const auto first = int64_t(std::ceil(centre - halfWidth)), last = int64_t(std::floor(centre + halfWidth));
        c.index.reserve(size_t(last - first + 1));
        c.weight.reserve(size_t(last - first + 1));
        for (int64_t j = first; j <= last; ++j) {
            c.index.push_back(mirrored(j, sourceSize));
            c.weight.push_back(shrinking ? kernel((centre - double(j)) * scale) * scale : kernel(centre - double(j)));
        }
    }
    return lists;
}

// v + 0.5 held to 0..255 (a NaN reads as 0), truncated.
unsigned char toByte(double v) {
    v += 0.5;
    if (!(v > 0)) return 0;
    if (!(v < 255)) return 255;
    return static_cast<unsigned char>(v);
}

void resample(const t_bitwrap &src, t_bitwrap &dst, t_bitwrap_kernel kernel, double support) {
    const std::vector<Contributors> across = contributorsFor(src.width, dst.width, kernel, support);
    const std::vector<Contributors> down = contributorsFor(src.height, dst.height, kernel, support);
    const size_t midWidth = size_t(dst.width);
    std::vector<float> mid(size_t(src.height) * midWidth * 4);
    for (int32_t row = 0; row < src.height; ++row) {
        const unsigned char *line = src.data + int64_t(row) * src.rowbytes;
        float *out = mid.data() + size_t(row) * midWidth * 4;
        for (size_t col = 0; col < midWidth; ++col) {
            const Contributors &c = across[col];
            double sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < c.index.size(); ++k) {
                const unsigned char *p = line + size_t(c.index[k]) * 4;
                for (int ch = 0; ch < 4; ++ch) sum[ch] += c.weight[k] * p[ch];
            }
            for (int ch = 0; ch < 4; ++ch) out[col * 4 + size_t(ch)] = float(sum[ch]);
        }
    }
    for (size_t col = 0; col < midWidth; ++col) {
        for (int32_t row = 0; row < dst.height; ++row) {
            const Contributors &c = down[size_t(row)];
            double sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < c.index.size(); ++k) {
                const float *p = mid.data() + (size_t(c.index[k]) * midWidth + col) * 4;
                for (int ch = 0; ch < 4; ++ch) sum[ch] += c.weight[k] * p[ch];
            }
            unsigned char *out = dst.data + int64_t(row) * dst.rowbytes + int64_t(col) * 4;
            for (int ch = 0; ch < 4; ++ch) out[ch] = toByte(sum[ch]);
        }
    }
}

} // namespace

void bitwrap_setup() {
    TESSEL_ASSERT_MAIN_THREAD();
    builtinsReady = true;
}

void bitwrap_release() {
    TESSEL_ASSERT_MAIN_THREAD();
    builtinsReady = false;
    for (std::vector<double> &table : preparedTables) std::vector<double>().swap(table);
}

} // namespace tessel::graphics

using namespace tessel::graphics;

double bitwrap_box_filter(double t) { return t > -0.5 && t <= 0.5 ? 1.0 : 0.0; }

double bitwrap_triangle_filter(double t) {
    t = std::fabs(t);
    return t < 1 ? 1 - t : 0;
}

double bitwrap_bell_filter(double t) {
    t = std::fabs(t);
    if (t < 0.5) return 0.75 - t * t;
    if (t < 1.5) return 0.5 * (t - 1.5) * (t - 1.5);
    return 0;
}

double bitwrap_bspline_filter(double t) {
    t = std::fabs(t);
    if (t < 1) return 0.5 * t * t * t - t * t + 2.0 / 3.0;
    if (t < 2) return (2 - t) * (2 - t) * (2 - t) / 6.0;
    return 0;
}

double bitwrap_mitchell_filter(double t) {
    t = std::fabs(t);
    if (t < 1) return (7 * t * t * t - 12 * t * t + 16.0 / 3.0) / 6.0;
    if (t < 2) return (-(7.0 / 3.0) * t * t * t + 12 * t * t - 20 * t + 32.0 / 3.0) / 6.0;
    return 0;
}

double bitwrap_lanczos3_filter(double t) {
    t = std::fabs(t);
    return t < 3 ? sinc(t) * sinc(t / 3) : 0;
}

double bitwrap_filter_filter(double t) {
    t = std::fabs(t);
    return t < 1 ? (2 * t - 3) * t * t + 1 : 0;
}

t_bitwrap_kernel bitwrap_filter_default(void) { return bitwrap_mitchell_filter; }

t_max_err bitwrap_interp(const t_bitwrap *src, t_bitwrap *dst, t_bitwrap_kernel kernel, double support) {
    if (!usable(src) || !usable(dst) || src->format != dst->format || !kernel) return -1;
    const int builtin = builtinIndex(kernel);
    if (builtin >= 0) {
        if (!builtinsReady || !prepareTable(size_t(builtin))) return -1;
        support = kBuiltins[builtin].support;
    } else if (!(std::isfinite(support) && support > 0)) {
        return -1;
    }
    try {
        resample(*src, *dst, kernel, support);
    } catch (const std::exception &) {
        return -1; // no memory for the lists or the intermediate rows; nothing was written yet
    }
    return 0;
}

t_max_err bitwrap_wrap_gworld(void *, ...) {
    post_bug("bitwrap_wrap_gworld: no longer supported on windows");
    return -1;
}
