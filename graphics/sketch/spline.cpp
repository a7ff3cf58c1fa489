// B-spline evaluation of stroke channels with de Boor's algorithm, over a
// clamped knot vector for open strokes and a wrapped one for closed strokes.
#include "graphics/sketch/spline.h"

#include <algorithm>

namespace tessel::graphics::sketch {

SplineSpec sketch_spline_new(int32_t channels) {
    SplineSpec s;
    s.orders.assign(size_t(std::max(channels, 0)), 3);
    return s;
}

SplinePoint sketch_point_new(int32_t channels, const SplinePoint *from) {
    SplinePoint p;
    const size_t n = size_t(std::max(channels, 0));
    if (from && from->values.size() >= n) {
        p.tag = from->tag;
        p.values.assign(from->values.begin(), from->values.begin() + long(n));
    } else {
        p.values.assign(n, 0.0);
    }
    return p;
}

namespace {

// The value at u of the degree-k B-spline with control values d[0..k] on
// span l of the knot vector T.
double deBoor(const std::vector<double> &T, int l, int k, double u, std::vector<double> d) {
    for (int r = 1; r <= k; ++r) {
        for (int j = k; j >= r; --j) {
            const double lo = T[size_t(j + l - k)], hi = T[size_t(j + 1 + l - r)];
            const double alpha = hi != lo ? (u - lo) / (hi - lo) : 0.0;
            d[size_t(j)] = (1.0 - alpha) * d[size_t(j - 1)] + alpha * d[size_t(j)];
        }
    }
    return d[size_t(k)];
}

} // namespace

bool sketch_spline_evaluate(const SplineSpec &spec, int32_t m, SplineResult &out) {
    m = std::max(m, 1);
    const int c = int(spec.points.size());
    const bool closed = spec.flags & kSplineClosed;
    out.channels.assign(spec.orders.size(), {});
    for (size_t ch = 0; ch < spec.orders.size(); ++ch) {
        const int k = spec.orders[ch];
        auto value = [&](int i) { return ch < spec.points[size_t(i)].values.size() ? spec.points[size_t(i)].values[ch] : 0.0; };
        if (k < 1) {
            out.channels[ch].push_back(c > 0 ? value(0) : 0.0);
            continue;
        }
        if (c == 0) return false;
        std::vector<double> Q;
        Q.reserve(size_t(c + k - 1));
        for (int i = 0; i < c; ++i) Q.push_back(value(i));
        for (int j = 0; j <= k - 2; ++j) Q.push_back(closed ? Q[size_t((c + j - 1) % c)] : Q[size_t(c - 1)]);

        const int knots = c + 2 * k - 2;
        std::vector<double> t(static_cast<size_t>(knots));
        if (!closed) {
            for (int j = 0; j < knots; ++j) t[size_t(j)] = std::clamp(j - k + 1, 0, c - 1);
        } else {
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

        std::vector<double> &samples = out.channels[ch];
        for (int s = k - 1; s <= k + c - 3; ++s) {
            if (!(t[size_t(s + 1)] > t[size_t(s)])) continue;
            std::vector<double> d(Q.begin() + (s + 1 - k), Q.begin() + (s + 2));
            for (int i = 0; i <= m; ++i) {
                const double u = t[size_t(s)] + i * (t[size_t(s + 1)] - t[size_t(s)]) / m;
                samples.push_back(deBoor(T, s + 1, k, u, d));
            }
        }
    }
    return true;
}

} // namespace tessel::graphics::sketch
