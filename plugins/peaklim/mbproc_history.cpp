// The multiband engine's meter history: one 140-byte entry per processing
// call, every value in 0..255, kept for the last 3,500 calls, and read by up
// to four readers, each of which also gets the loudest of what it missed
// since its last read.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "limiter_settings.h"
#include "mbproc.h"

namespace {

constexpr uint8_t kSlotMask[kMbprocSlots] = {kMaskLeft, kMaskRight, kMaskLeftSurround, kMaskRightSurround,
                                             kMaskCentre, kMaskLfe};

// A value truncated toward zero to a whole number and clamped to a byte;
// infinities and NaN (a level of zero against zero) land at the ends.
uint8_t byteOf(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return uint8_t(clamp_u8(int32_t(v)));
}

uint8_t levelByte(float level) { return byteOf(80.0 * log10_floor(double(level)) + 249.0); }

uint8_t reductionByte(float gain, double unitsPerDecade) { return byteOf(-unitsPerDecade * log10_floor(double(gain))); }

uint8_t complementByte(float level) {
    const double t = std::trunc(106.301699 * log10_floor(double(level) / 256.0));
    const int32_t whole = int32_t(std::clamp(t, -1e6, 1e6));
    return uint8_t(clamp_u8(~whole));
}

float ratioOf(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

} // namespace

void mbproc_snapshot(t_mbproc *e, uint8_t *entry) {
    std::memset(entry, 0, kHistCaller);
    float loudest = 0.0f;
    for (int32_t s = 0; s < kMbprocSlots; ++s) {
        t_mbproc_meter &in = e->inputMeter[s], &out = e->outputMeter[s].meter;
        entry[kHistInput + s] = levelByte(in.held[0]);
        entry[kHistFiltered + s] = s < kMbprocBandSlots ? levelByte(e->filteredMeter[s].held[0]) : 0;
        entry[kHistOutput + s] = levelByte(out.held[0]);
        if (out.held[0] > loudest) loudest = out.held[0];
        mbproc_meter_take(&in);
        mbproc_meter_take(&out);
        if (s < kMbprocBandSlots) mbproc_meter_take(&e->filteredMeter[s]);
        if (e->slot[s]) entry[kHistSlots] |= kSlotMask[s];
        t_peaklim_channel &final = e->finalLimiter[s];
        entry[kHistFinal + s] = reductionByte(final.blockMinGain, 830.0);
        final.blockMinGain = 1.0f;
        const t_gainrider &r = e->rider[s];
        entry[kHistRider + s] = reductionByte(ratioOf(r.gain, r.ceiling), 140.0);
        entry[kHistRiderLevel + s] = complementByte(r.applied);
    }
    for (int32_t s = 0; s < kMbprocBandSlots; ++s) {
        for (int32_t b = 0; b < kMbprocMaxBands; ++b) {
            t_mbproc_meter &m = e->bandMeter[s][b];
            const double scaled = double(m.held[0] * (e->bandMix[b] * 0.25f)) + 1.0;
            entry[kHistBands + s * kMbprocMaxBands + b] = byteOf(140.0 * log10_floor(scaled) + 249.0);
            mbproc_meter_take(&m);
        }
    }
    for (int32_t b = 0; b < kMbprocMaxBands; ++b) {
        entry[kHistRatios + b] = byteOf(200.0 * log10_floor(double(ratioOf(e->rider[1 + b].applied, e->rider[0].applied))));
        float least = 1.0f;
        for (t_peaklim_channel &ch : e->bandLimiter[b]) {
            if (ch.blockMinGain < least) least = ch.blockMinGain;
            ch.blockMinGain = 1.0f;
        }
        entry[kHistBandLimit + b] = reductionByte(least, 415.0);
    }
    entry[kHistRatios + kMbprocMaxBands] = byteOf(200.0 * log10_floor(double(e->width.w)));
    entry[kHistOutputLevel] = byteOf(425.0 * log10_floor(double(loudest) / 4.0) + 255.0);
}

int32_t mbproc_readhistory(t_mbproc *e, uint8_t *out, int32_t lag, int32_t reader) {
    std::memset(out, 0, kMbprocHistoryBytes);
    if (reader < 0 || reader >= kMbprocReaders) return -1;
    if (lag < kMbprocHistoryMinLag) lag = kMbprocHistoryMinLag;
    // Entries are numbered by the count at their writing; the newest is
    // count - 1 and only the last 3,500 are kept.
    const int64_t count = e->historyCount;
    const int64_t wanted = count - 1 - lag;
    if (wanted < 0 || count - wanted > kMbprocHistoryEntries) return 0;
    std::memcpy(out, e->history[wanted % kMbprocHistoryEntries], kMbprocHistoryBytes);
    const int64_t oldest = std::max({int64_t(e->readerPosition[reader]), wanted - kMbprocHistoryMerge,
                                     count - kMbprocHistoryEntries});
    for (int64_t j = oldest; j < wanted; ++j) {
        const uint8_t *entry = e->history[j % kMbprocHistoryEntries];
        for (int32_t i = 0; i < kMbprocHistoryBytes; ++i) out[i] = std::max(out[i], entry[i]);
    }
    e->readerPosition[reader] = uint32_t(wanted + 1);
    return 0;
}
