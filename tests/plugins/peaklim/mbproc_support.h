// Signals and comparisons shared by the multiband engine's tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace mbproc_test {

// Equal bit for bit; two NaNs count as equal whatever their payload.
inline bool sameBits(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(float)) == 0;
}

// The first index where the two differ, or -1.
inline long firstDifference(const std::vector<float> &a, const std::vector<float> &b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!sameBits(a[i], b[i])) return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

enum class Signal { Bursts, Silence, Dc, NonFinite };

inline const char *signalName(Signal s) {
    switch (s) {
    case Signal::Bursts: return "bursts";
    case Signal::Silence: return "silence";
    case Signal::Dc: return "dc";
    case Signal::NonFinite: return "nan and infinity";
    }
    return "?";
}

// The same as a test name's part.
inline const char *signalTestName(Signal s) {
    const char *names[] = {"Bursts", "Silence", "Dc", "NonFinite"};
    return names[int(s)];
}

// Quiet noise with loud bursts; silence; a DC of 0.7; bursts with NaN and
// infinities scattered in.
inline std::vector<float> signal(Signal kind, size_t length, uint32_t seed) {
    std::vector<float> v(length, 0.0f);
    if (kind == Signal::Silence) return v;
    if (kind == Signal::Dc) return std::vector<float>(length, 0.7f);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (size_t i = 0; i < length; ++i) v[i] = noise(rng) * ((i / 300) % 3 == 1 ? 3.0f : 0.3f);
    if (kind == Signal::NonFinite) {
        for (size_t i = 17; i < length; i += 211) v[i] = std::nanf("");
        for (size_t i = 50; i < length; i += 307) v[i] = (i & 1) ? INFINITY : -INFINITY;
    }
    return v;
}

// Block sizes that walk the edges: single samples, sizes around the
// unrolled step of four, around 64, and the largest the caller allows.
inline std::vector<int> blockSizes(int largest) { return {1, 3, 4, 5, 7, 63, 64, 65, largest}; }

} // namespace mbproc_test
