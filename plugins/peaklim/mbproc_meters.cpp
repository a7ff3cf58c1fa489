// The multiband engine's peak meters: a block's magnitude peak with its
// running and held maxima, and the output meters' richer form that also
// counts samples at full scale and keeps the last hundred block peaks.
// NaN samples never raise a peak.
#include <cmath>

#include "mbproc_blocks.h"

namespace {

float blockPeak(const float *in, int32_t n, float cap) {
    float peak = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float a = std::fabs(in[i]);
        if (a > peak) peak = a;
    }
    return peak > cap ? cap : peak;
}

} // namespace

void mbproc_meter(t_mbproc_meter *m, const float *in, int32_t n) {
    const float peak = blockPeak(in, n, m->cap);
    m->peak = peak;
    if (peak > m->maximum) m->maximum = peak;
    if (peak > m->held[0]) m->held[0] = peak;
}

void mbproc_meter_take(t_mbproc_meter *m) {
    m->held[1] = m->held[0];
    m->held[0] = 0.0f;
}

void mbproc_richmeter(t_mbproc_richmeter *m, const float *in, int32_t n) {
    if (n <= 0) return;
    mbproc_meter(&m->meter, in, n);
    int32_t overs = 0;
    for (int32_t i = 0; i < n; ++i)
        if (std::fabs(in[i]) > kMbprocOverLevel) ++overs;
    m->overShare = float(overs) / float(n);
    const float peak = m->meter.peak;
    m->peaks[m->next] = peak;
    m->next = (m->next + 1) % kMbprocMeterPeaks;
    if (m->filled < kMbprocMeterPeaks) ++m->filled;
    float sum = 0.0f, maximum = 0.0f;
    for (int32_t i = 0; i < m->filled; ++i) {
        sum = sum + m->peaks[i];
        if (m->peaks[i] > maximum) maximum = m->peaks[i];
    }
    m->mean = sum / float(m->filled);
    m->maximum = maximum;
    const float decayed = m->decaying * kMbprocPeakDecay;
    m->decaying = peak > decayed ? peak : decayed;
}
