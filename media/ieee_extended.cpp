// The 80-bit extended numbers of AIFF sample rates: a sign bit, a 15-bit
// exponent biased by 16,383 and a 64-bit mantissa with an explicit integer
// bit, most significant byte first.
#include <cmath>

#include "media/sndfile_internal.h"

namespace tessel::media {

namespace {

constexpr int kBias = 16383;
constexpr int kHighShift = 16414; // kBias + 31: the high half's weight
constexpr int kLowShift = 16446;  // kBias + 63: the low half's
constexpr uint32_t kExponentMask = 0x7FFF;
constexpr uint8_t kSignBit = 0x80;

} // namespace

double ieee_extended_to_double(const uint8_t *b) {
    const int e = int(((b[0] & 0x7F) << 8) | b[1]);
    const uint32_t hi = be32(b + 2), lo = be32(b + 6);
    const bool negative = (b[0] & kSignBit) != 0;
    double v;
    if (e == 0 && hi == 0 && lo == 0) v = 0.0;
    else if (uint32_t(e) == kExponentMask) v = 1.0; // infinities and NaNs have no rate
    else v = std::ldexp(double(hi), e - kHighShift) + std::ldexp(double(lo), e - kLowShift);
    return negative ? -v : v;
}

void double_to_ieee_extended(double value, uint8_t *b) {
    const uint8_t sign = std::signbit(value) ? kSignBit : 0;
    const double a = std::fabs(value);
    if (a == 0.0) {
        b[0] = sign;
        for (int i = 1; i < 10; ++i) b[i] = 0;
        return;
    }
    // The whole part of log2(a), exactly: frexp gives a = m * 2^x, m in [0.5, 1).
    int x = 0;
    std::frexp(a, &x);
    const int e = (x - 1) + kBias;
    const double scaled = std::ldexp(a, kHighShift - e);
    const auto hi = uint32_t(scaled);
    const auto lo = uint32_t(std::ldexp(scaled - double(hi), 32));
    b[0] = uint8_t(sign | ((uint32_t(e) >> 8) & 0x7F));
    b[1] = uint8_t(e);
    putBe32(b + 2, hi);
    putBe32(b + 6, lo);
}

} // namespace tessel::media
