// B-spline evaluation of stroke channels with de Boor's algorithm, over a
// clamped knot vector for open strokes and a wrapped one for closed strokes.
// Splines, points and results are kernel memory blocks, so plug-ins
// and the stroke classes share them.
#include "tessel/graphics/sketch.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/object.h"

namespace {

// Turns the control points of a spline into sampled curves, one channel at a time.
// sketch_spline_evaluate gathers the points from the list, has sampleChannel build control values
// and knots for each channel of degree 1 or more, and deBoor computes each sample. Samples collect
// in vectors first and are copied into a result block at the end, so a spline that cannot be
// evaluated allocates no result. Splines, points and results each have their own free function.
uint64_t pointBytes(int32_t channels) {
    return offsetof(t_sketch_point, values) + sizeof(double) * uint64_t(std::max(channels, 1));
}

// The value at u of the degree-k B-spline with control values d[0..k] on
// span l of the knot vector T.
double deBoor(const std::vector<double> &T, int l, int k, double u, std::vector<double> d) {
    for (int r = 1; r <= k; ++r) {
        // j runs downward because d is updated in place: d[j] needs the d[j - 1] of the previous
        // round.
        for (int j = k; j >= r; --j) {
            const double lo = T[size_t(j + l - k)], hi = T[size_t(j + 1 + l - r)];
            // Wrapped knots can coincide: with 2 closed points at degree 3, round 2 meets lo = hi
            // = 1. Alpha 0 then avoids a division by zero.
            const double alpha = hi != lo ? (u - lo) / (hi - lo) : 0.0;
            d[size_t(j)] = (1.0 - alpha) * d[size_t(j - 1)] + alpha * d[size_t(j)];
        }
    }
    return d[size_t(k)];
}

// The samples of one channel of degree k >= 1 over c >= 1 points.
void sampleChannel(const std::vector<const t_sketch_point *> &points, int32_t ch, int k, bool closed, int m,
                   std::vector<double> &samples) {
    const int c = int(points.size());
    // A point with too few values counts as 0 in the channels it lacks.
    auto value = [&](int i) { return ch < points[size_t(i)]->count ? points[size_t(i)]->values[ch] : 0.0; };
    std::vector<double> Q;
    Q.reserve(size_t(c + k - 1));
    for (int i = 0; i < c; ++i) Q.push_back(value(i));
    // Adds k - 1 values so that the last span still finds its k + 1. Four open points at degree 3
    // give P0 P1 P2 P3 P3 P3.
    for (int j = 0; j <= k - 2; ++j) Q.push_back(closed ? Q[size_t((c + j - 1) % c)] : Q[size_t(c - 1)]);

    const int knots = c + 2 * k - 2;
    std::vector<double> t(static_cast<size_t>(knots));
    if (!closed) {
        // For c = 4 and k = 3 this gives 0 0 0 1 2 3 3 3; the repeated end knots make the curve
        // start on the first point and end on the last.
        for (int j = 0; j < knots; ++j) t[size_t(j)] = std::clamp(j - k + 1, 0, c - 1);
    } else {
        // Chosen so that t[k - 1] is 0, where the sampled spans begin: c = 4 and k = 3 give 2 3 0
        // 1 2 3 0 1. The loop keeps e from being negative, as % would keep the sign.
        int e = c - k + 1;
        while (e < 0) e += c;
        t[0] = e % c;
        for (int j = 0; j + 1 < knots; ++j) t[size_t(j + 1)] = double((int(t[size_t(j)]) + 1) % c);
    }
    // The first knot doubled.
    std::vector<double> T;
    T.reserve(t.size() + 1);
    T.push_back(t[0]);
    T.insert(T.end(), t.begin(), t.end());

    // Covers the c - 1 spans from knot 0 to knot c - 1. A single point has no span, so its channel
    // stays empty.
    for (int s = k - 1; s <= k + c - 3; ++s) {
        if (!(t[size_t(s + 1)] > t[size_t(s)])) continue;
        std::vector<double> d(Q.begin() + (s + 1 - k), Q.begin() + (s + 2));
        // Both ends are sampled, so inner knots appear twice: 4 points with m = 10 give 3 * 11 =
        // 33 samples.
        for (int i = 0; i <= m; ++i) {
            const double u = t[size_t(s)] + i * (t[size_t(s + 1)] - t[size_t(s)]) / m;
            // Span s of t is span s + 1 of T because of the extra first knot.
            samples.push_back(deBoor(T, s + 1, k, u, d));
        }
    }
}

} // namespace

t_sketch_spline *sketch_spline_new(int32_t channels) {
    if (channels < 0) return nullptr;
    auto *s = reinterpret_cast<t_sketch_spline *>(sysmem_newptrclear(sizeof(t_sketch_spline)));
    if (!s) return nullptr;
    s->count = channels;
    s->orders = reinterpret_cast<int32_t *>(sysmem_newptr(sizeof(int32_t) * uint64_t(std::max(channels, 1))));
    s->points = linklist_new();
    // The record was cleared and both members are assigned by now, so the free function sees no
    // stray pointers.
    if (!s->orders || !s->points) {
        sketch_spline_free(s);
        return nullptr;
    }
    linklist_flags(s->points, COLLFLAG_MEMORY);
    for (int32_t i = 0; i < channels; ++i) s->orders[i] = 3;
    return s;
}

void sketch_spline_free(t_sketch_spline *spline) {
    if (!spline) return;
    if (spline->points) object_free(spline->points);
    sysmem_freeptr(spline->orders);
    sysmem_freeptr(spline);
}

t_sketch_point *sketch_point_new(int32_t channels, const t_sketch_point *from) {
    if (channels < 0) return nullptr;
    auto *p = reinterpret_cast<t_sketch_point *>(sysmem_newptrclear(pointBytes(channels)));
    if (!p) return nullptr;
    p->count = channels;
    // All or nothing: a source with fewer values is ignored, tag included.
    if (from && from->count >= channels) {
        p->tag = from->tag;
        std::copy(from->values, from->values + channels, p->values);
    }
    return p;
}

void sketch_point_free(t_sketch_point *point) { sysmem_freeptr(point); }

// The returned block and *out are the same one, to be freed once with sketch_spline_result_free.
t_sketch_spline_result *sketch_spline_evaluate(const t_sketch_spline *spline, int32_t m,
                                               t_sketch_spline_result **out) {
    if (out) *out = nullptr;
    if (!spline || spline->count < 0 || (spline->count > 0 && !spline->orders)) return nullptr;
    // sampleChannel divides by m.
    m = std::max(m, 1);
    std::vector<const t_sketch_point *> points;
    if (const t_atom_long n = spline->points ? linklist_getsize(spline->points) : 0; n > 0) {
        std::vector<void *> all(size_t(n), nullptr);
        linklist_makearray(spline->points, all.data(), n);
        for (void *p : all)
            if (p) points.push_back(static_cast<const t_sketch_point *>(p));
    }
    const bool closed = spline->flags & SKETCH_SPLINE_CLOSED;
    std::vector<std::vector<double>> channels(size_t(spline->count));
    for (int32_t ch = 0; ch < spline->count; ++ch) {
        const int k = spline->orders[ch];
        if (k < 1) {
            const t_sketch_point *first = points.empty() ? nullptr : points.front();
            channels[size_t(ch)].push_back(first && ch < first->count ? first->values[ch] : 0.0);
            continue;
        }
        // Without points, a spline still evaluates if all its channels are constant.
        if (points.empty()) return nullptr;
        sampleChannel(points, ch, k, closed, m, channels[size_t(ch)]);
    }

    auto *r = reinterpret_cast<t_sketch_spline_result *>(sysmem_newptrclear(sizeof(t_sketch_spline_result)));
    if (!r) return nullptr;
    r->channels = reinterpret_cast<t_sketch_spline_channel *>(
        sysmem_newptrclear(sizeof(t_sketch_spline_channel) * uint64_t(std::max(spline->count, 1))));
    if (!r->channels) {
        sketch_spline_result_free(r);
        return nullptr;
    }
    r->count = spline->count;
    for (int32_t ch = 0; ch < spline->count; ++ch) {
        const std::vector<double> &v = channels[size_t(ch)];
        t_sketch_spline_channel &c = r->channels[ch];
        // Room for at least one value, so an empty channel gets a block too and null means only
        // failure.
        c.values = reinterpret_cast<double *>(sysmem_newptr(sizeof(double) * uint64_t(std::max<size_t>(v.size(), 1))));
        if (!c.values) {
            sketch_spline_result_free(r);
            return nullptr;
        }
        c.capacity = int32_t(std::max<size_t>(v.size(), 1));
        c.count = int32_t(v.size());
        std::copy(v.begin(), v.end(), c.values);
    }
    if (out) *out = r;
    return r;
}

void sketch_spline_result_free(t_sketch_spline_result *result) {
    if (!result) return;
    if (result->channels)
        for (int32_t ch = 0; ch < result->count; ++ch) sysmem_freeptr(result->channels[ch].values);
    sysmem_freeptr(result->channels);
    sysmem_freeptr(result);
}
