// The multiband engine's two number sequences: the anti-denormal noise, far
// below any signal (about -100 dB) so that silent filters never sink into
// denormal numbers, and the 15-bit sequence behind the dither, our own so
// that the results are the same whatever the C library's rand() gives.
#include "mbproc_blocks.h"

namespace {

constexpr uint32_t kNoiseMultiplier = 196314165u;
constexpr uint32_t kNoiseIncrement = 907633515u;
constexpr float kNoiseScale = 0x1p-48f;

constexpr uint32_t kRandomMultiplier = 1103515245u;
constexpr uint32_t kRandomIncrement = 12345u;
constexpr int32_t kRandomShift = 16;
constexpr uint32_t kRandomMask = 0x7FFFu;

} // namespace

float mbproc_noisesample(uint32_t *state) {
    *state = *state * kNoiseMultiplier + kNoiseIncrement;
    return float(int32_t(*state)) * kNoiseScale;
}

void mbproc_noise(uint32_t *state, float *out, int32_t n, t_mbproc_loop loop) {
    uint32_t s = *state;
    mbproc_each(n, loop, [&](int32_t i) { out[i] = mbproc_noisesample(&s); });
    *state = s;
}

void mbproc_addnoise(uint32_t *state, float *buf, int32_t n, t_mbproc_loop loop) {
    uint32_t s = *state;
    mbproc_each(n, loop, [&](int32_t i) { buf[i] = buf[i] + mbproc_noisesample(&s); });
    *state = s;
}

void mbproc_noiseplus(uint32_t *state, const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    uint32_t s = *state;
    mbproc_each(n, loop, [&](int32_t i) { out[i] = in[i] + mbproc_noisesample(&s); });
    *state = s;
}

int32_t mbproc_random15(uint32_t *state) {
    *state = *state * kRandomMultiplier + kRandomIncrement;
    return int32_t((*state >> kRandomShift) & kRandomMask);
}
