// The multiband engine's record: made with its work buffers, readied by the
// reset, freed, and the small accessors that read or set parts of it.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mbproc.h"

// Builds the engine in two steps: creation allocates zeroed memory and fills the rider tables, and
// mbproc_reset then sets meter caps, seeds and unity gains, so it has to run before the first
// block. Until then a cap of zero would clamp every meter peak to zero. The maxBlock kept here is
// the longest block mbproc_process accepts. The settings record lives inside the engine and is
// copied out whole.
t_mbproc *mbproc_new(int32_t maxBlock) {
    if (maxBlock < 1 || maxBlock > kMbprocMaxBlock) return nullptr;
    auto *e = static_cast<t_mbproc *>(std::calloc(1, sizeof(t_mbproc)));
    if (!e) return nullptr;
    e->maxBlock = maxBlock;
    for (float *&buffer : e->work) {
        buffer = static_cast<float *>(std::calloc(size_t(maxBlock + kMbprocWorkRoom), sizeof(float)));
        if (!buffer) {
            // The zeroed record leaves later buffer pointers null, and std::free accepts null, so
            // a half-built engine can be released here.
            mbproc_free(e);
            return nullptr;
        }
    }
    for (t_gainrider &r : e->rider) gainrider_buildtable(&r, kRiderTableStartAtCreation);
    return e;
}

void mbproc_free(t_mbproc *e) {
    if (!e) return;
    for (float *buffer : e->work) std::free(buffer);
    std::free(e);
}

void mbproc_reset(t_mbproc *e) {
    e->noise = kMbprocNoiseSeed;
    e->random = kMbprocRandomSeed;
    for (t_mbproc_meter &m : e->inputMeter) m.cap = kMbprocWideCap;
    for (t_mbproc_richmeter &m : e->outputMeter) m.meter.cap = kMbprocWideCap;
    for (t_mbproc_meter &m : e->filteredMeter) m.cap = kMbprocBandCap;
    for (auto &slot : e->bandMeter)
        for (t_mbproc_meter &m : slot) m.cap = kMbprocBandCap;
    for (auto &slot : e->expander)
        for (t_mbproc_expander &x : slot) mbproc_expander_reset(&x);
    for (t_gainrider &r : e->rider) gainrider_reset(&r);
    mbproc_width_reset(&e->width);
    e->sampleRate = kMbprocRateAtReset;
    e->samplesSinceReset = 0;
    mbproc_update(e);
    mbproc_apply(e, &e->settings);
    std::memset(e->settings.name, 0, kMbprocNameSize);
    std::strncpy(e->settings.name, kMbprocReferenceName, kMbprocNameSize - 1);
    // gainrider_reset leaves this flag alone; it speeds rise and fall tenfold until mbproc_process
    // has counted past kMbprocFastSamples.
    for (t_gainrider &r : e->rider) r.fast = 1;
}

void mbproc_setenabled(t_mbproc *e, int32_t on) { e->enabled = on != 0; }

void mbproc_getsettings(const t_mbproc *e, t_mbproc_settings *out) {
    std::memcpy(out, &e->settings, sizeof(t_mbproc_settings));
}

uint32_t mbproc_historycount(const t_mbproc *e) { return e->historyCount; }

int32_t mbproc_setlevels(t_mbproc *e, const uint8_t *levels, int32_t count) {
    const int32_t written = std::clamp(count, 0, kMbprocHistoryBytes - kHistCaller);
    // This is the entry the next block will complete: mbproc_snapshot clears only the bytes before
    // kHistCaller, so levels stored now survive into it.
    uint8_t *entry = e->history[e->historyCount % kMbprocHistoryEntries];
    std::memcpy(entry + kHistCaller, levels, size_t(written));
    return written;
}

void mbproc_setfilterstarts(t_mbproc *e, float value) {
    for (t_mbproc_filter &f : e->highpass) std::fill(f.state, f.state + kMbprocMaxOrder, value);
    std::fill(e->lfeLowpass.state, e->lfeLowpass.state + kMbprocMaxOrder, value);
}
