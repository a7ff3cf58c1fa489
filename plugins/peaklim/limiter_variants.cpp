// The channel limiter's variants that the multiband engine runs: in place on
// a band buffer that has room for the window's history in front of the
// block, with or without the slow follower, and the variant clamped to full
// scale. They share the channel limiter's per-sample registers.
#include <algorithm>
#include <cstring>

#include "limiter_channel.h"
#include "limiter_registers.h"

using peaklim_detail::LimiterRegisters;
using peaklim_detail::LimiterStep;

namespace {

template <LimiterStep Kind> void limitInPlace(t_peaklim_channel *ch, float *buf, int32_t n) {
    // The window is the delay; the detector cannot look past the newest
    // sample.
    const int32_t W = std::clamp(peaklim_window(ch), 0, kLimiterDelayCapacity);
    const int32_t L = std::clamp(peaklim_lookahead(ch), 0, W);
    // buf becomes the window's history followed by the block, and the last
    // W samples of that run are the next call's history.
    std::memmove(buf + W, buf, size_t(n) * sizeof(float));
    std::memcpy(buf, ch->second, size_t(W) * sizeof(float));
    std::memcpy(ch->second, buf + n, size_t(W) * sizeof(float));
    LimiterRegisters g = LimiterRegisters::load(ch);
    for (int32_t i = 0; i < n; ++i) {
        // Read the detector sample first: with no look-ahead it is the one
        // about to be overwritten.
        const float x = buf[i + L];
        buf[i] = g.step<Kind>(buf[i], x);
    }
    g.store(ch);
}

} // namespace

void peaklim_limit_inplace(t_peaklim_channel *ch, float *buf, int32_t n, int32_t slow) {
    if (n <= 0) return;
    if (slow) limitInPlace<LimiterStep::Slow>(ch, buf, n);
    else limitInPlace<LimiterStep::NoSlow>(ch, buf, n);
}

void peaklim_limit_clamped(t_peaklim_channel *ch, const float *in, float *out, int32_t n) {
    if (n <= 0) return;
    const int32_t L = std::clamp(peaklim_lookahead(ch), 0, std::min(n, kLimiterDelayCapacity));
    LimiterRegisters g = LimiterRegisters::load(ch);
    for (int32_t i = 0; i < L; ++i) out[i] = g.step<LimiterStep::Clamped>(ch->delay[i], in[i]);
    for (int32_t i = L; i < n; ++i) out[i] = g.step<LimiterStep::Clamped>(in[i - L], in[i]);
    std::copy(in + (n - L), in + n, ch->delay);
    g.store(ch);
}
