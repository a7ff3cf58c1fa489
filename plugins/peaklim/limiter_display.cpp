// The display values of settings: the limiter object's own two kinds, and
// the kinds of the multiband engine's settings, each a formula of the
// setting's 0..100 value quantised to a grid, or a text. Numbers in texts
// are written in the C locale's form whatever the process's locale.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>

#include "limiter_settings.h"
#include "peaklim.h"

namespace {

// The decibels of a gain, 20 / log2(10) * log2(gain) as the engine counts
// them.
constexpr double kDecibelsPerDecade = 19.93158;

// q_g(a * v + b).
struct LinearKind {
    int32_t kind;
    double g, a, b;
};
constexpr LinearKind kLinear[] = {
    {1, 4, 0.24, -12},  {2, 4, -0.24, 12}, {3, 4, 0.12, -6},   {4, 4, 0.18, 0},   {5, 4, 0.24, 0},
    {6, 2, 0.36, 0},    {7, 4, -0.12, 12}, {8, 4, 0.12, 0},    {9, 4, 0.3, 0},    {10, 4, -0.155, 12},
    {11, 4, 0.06, -3},  {12, 4, 0.3, -30}, {14, 4, 0.18, -18}, {25, 2, 0.36, -36}, {26, 2, 0.48, -48},
    {27, 4, 0.24, -24}, {29, 2, 0.72, -36}, {30, 4, 0.48, -36}, {32, 1, 0.9, -90},
};

// q_g(sign * 19.93158 * log10(base^v * scale)).
struct LogKind {
    int32_t kind;
    double g, sign, base, scale;
};
constexpr LogKind kLog[] = {
    {15, 1, 1, 1.03527, 1.0},
    {17, 4, 1, 1.02101213, 1.0},
    {18, 4, 1, 1.02812, 1024.0 / 4096.0},
    {19, 4, -1, 1.01808, 1024.0 / 4096.0},
    {20, 4, 1, 1.01396, 2048.0 / 4096.0},
    {21, 4, 1, 1.00696, 2896.0 / 4096.0},
    {22, 4, 1, 1.035264923841, 128.0 / 4096.0},
};

enum : int32_t {
    kKindRatio = 13,
    kKindNegated = 16,
    kKindSteps14 = 23,
    kKindSteps12 = 24,
    kKindSmallCounts = 28,
    kKindLast = 32,
    kTextRatio = 34,
    kTextExpansion = 35,
    kTextEnabled = 36,
    kTextCrossfade = 37,
    kTextBareRatio = 38,
};
constexpr int32_t kInfiniteSetting = 100;
constexpr int32_t kSurroundSetting = 6;

// 1.04^v on a grid that coarsens as the ratio grows.
double ratioValue(int32_t v) {
    const double r = std::pow(1.04, double(v));
    const double g = r > 20.0 ? 1.0 : r > 6.9 ? 2.0 : r > 3.6 ? 5.0 : 10.0;
    return peaklim_quantize(r, g);
}

// %.1f, in the C locale's form.
std::string oneDecimal(double x) {
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof(digits), x, std::chars_format::fixed, 1);
    return std::string(digits, result.ptr);
}

// The text of a kind that has one, or false.
bool textOf(int32_t v, int32_t kind, std::string *out) {
    switch (kind) {
    case kTextRatio:
        *out = v == kInfiniteSetting ? "Ratio: Inf:1" : "Ratio: " + oneDecimal(ratioValue(v)) + ":1";
        return true;
    case kTextExpansion:
    case kTextEnabled: {
        const bool expansion = kind == kTextExpansion;
        if (v == 0) *out = expansion ? "Downward Expansion disabled" : "Disabled";
        else if (v == kSurroundSetting) *out = expansion ? "Downward Expansion enabled up to 5.1 channels" : "Enabled up to 5.1 channels";
        else *out = std::string(expansion ? "Downward Expansion enabled" : "Enabled") + " up to " + oneDecimal(double(v)) + " channels";
        return true;
    }
    case kTextCrossfade: {
        static const char *const kSpeeds[] = {"Very Slow", "Slow", "Medium", "Quick", "Very Quick", "Instant"};
        if (v < 0 || v >= int32_t(std::size(kSpeeds))) return false;
        *out = std::string("X-fade: ") + kSpeeds[v];
        return true;
    }
    case kTextBareRatio:
        *out = v == kInfiniteSetting ? "Inf:1" : oneDecimal(ratioValue(v)) + ":1";
        return true;
    default:
        return false;
    }
}

} // namespace

double peaklim_displayvalue(int32_t value, int32_t kind) {
    const double v = double(value);
    if (kind == kDisplayDecibels) return peaklim_quantize(v * 0.48 - 24.0, 4.0);
    for (const LinearKind &k : kLinear)
        if (k.kind == kind) return peaklim_quantize(k.a * v + k.b, k.g);
    for (const LogKind &k : kLog)
        if (k.kind == kind)
            return peaklim_quantize(k.sign * kDecibelsPerDecade * std::log10(std::pow(k.base, v) * k.scale), k.g);
    switch (kind) {
    case kKindRatio: return ratioValue(value);
    case kKindNegated: return -v;
    case kKindSteps14: return double(8 - (100 - value) / 14);
    case kKindSteps12: return double(9 - (100 - value) / 12);
    case kKindSmallCounts: return value == 1 ? 2.0 : value == 2 ? 3.0 : value == 3 ? 5.0 : v;
    default: return v; // kind 0, and kinds beyond 32
    }
}

int32_t peaklim_displaytext(char *text, size_t size, int32_t value, int32_t kind) {
    std::string shown;
    if (!text || size == 0 || !textOf(value, kind, &shown)) return 0;
    const size_t length = std::min(shown.size(), size - 1);
    std::memcpy(text, shown.data(), length);
    text[length] = '\0';
    return 1;
}

double peaklim_quantize(double x, double g) {
    // Held inside the 32-bit range, so that no value makes the conversion
    // undefined (NaN counts as 0).
    constexpr double kWholeLimit = 2147483647.0;
    double t = g * x;
    t = t >= 0.0 ? t + 0.5 : t - 0.5;
    const int32_t whole = t >= kWholeLimit ? INT32_MAX : t <= -kWholeLimit ? -INT32_MAX : t == t ? int32_t(t) : 0;
    return double(whole) / g;
}
