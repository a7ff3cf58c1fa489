// One block through the multiband engine, stage by stage in the order the
// engine is built around: input conditioning, the wideband gain rider, the
// band split with its expanders, riders and limiters, clipping,
// recombination, the final limiters and the outputs, then one history
// entry. Only the slots of the call's configuration are touched.
#include <cmath>
#include <cstring>

#include "mbproc.h"

namespace {

constexpr uint32_t kActive[kMbprocConfigurations + 1] = {
    0,
    1u << kSlotCentre,
    (1u << kSlotLeft) | (1u << kSlotRight),
    (1u << kSlotLeft) | (1u << kSlotRight) | (1u << kSlotCentre),
    (1u << kSlotLeft) | (1u << kSlotRight) | (1u << kSlotLeftSurround) | (1u << kSlotRightSurround),
    (1u << kSlotLeft) | (1u << kSlotRight) | (1u << kSlotLeftSurround) | (1u << kSlotRightSurround) |
        (1u << kSlotCentre),
    0x3Fu,
};
constexpr int32_t kStereo = 2;
constexpr int32_t kSurround = 6;
constexpr int32_t kBandBuffers = 6;   // the first band buffer's index
constexpr int32_t kNoiseScratch = 31; // scratch buffers
constexpr int32_t kLfeScratch = 32;

bool active(uint32_t slots, int32_t s) { return (slots >> s) & 1u; }

float *band(t_mbproc *e, int32_t s, int32_t b) { return e->work[kBandBuffers + s * kMbprocMaxBands + b]; }

// Non-finite samples would poison every filter state after them for good:
// they enter as silence.
void takeInput(t_mbproc *e, const float *in, float *out, int32_t n) {
    float *clean = e->work[kNoiseScratch];
    for (int32_t i = 0; i < n; ++i) clean[i] = std::isfinite(in[i]) ? in[i] : 0.0f;
    mbproc_noiseplus(&e->noise, clean, out, n);
}

int32_t gateOf(const t_mbproc *e, uint32_t slots) {
    bool high = false, low = false;
    for (int32_t s = 0; s < kMbprocBandSlots; ++s) {
        const float level = active(slots, s) ? e->filteredMeter[s].peak : 0.0f;
        if (level >= e->gateHigh) high = true;
        if (level >= e->gateLow) low = true;
    }
    return high ? kRiderGateNormal : !low ? kRiderGateFrozen : kRiderGateSlow;
}

void splitBands(t_mbproc *e, int32_t s, int32_t n) {
    t_mbproc_bandsplit &split = e->split[s];
    float *x = e->work[s];
    if (e->bandsInUse == 5) {
        float *rest = e->work[kLfeScratch];
        mbproc_split3(&split.first, kMbprocSplit3Positive, x, band(e, s, 0), band(e, s, 1), rest, n);
        mbproc_split3(&split.rest3, kMbprocSplit3Positive, rest, band(e, s, 2), band(e, s, 3), band(e, s, 4), n);
    } else {
        float *rest = band(e, s, 3);
        mbproc_split3(&split.first, kMbprocSplit3Positive, x, band(e, s, 0), band(e, s, 1), rest, n);
        mbproc_split2(&split.rest2, rest, band(e, s, 2), band(e, s, 3), n);
    }
}

} // namespace

uint32_t mbproc_activeslots(int32_t configuration) {
    return configuration >= 1 && configuration <= kMbprocConfigurations ? kActive[configuration] : 0;
}

void mbproc_process(t_mbproc *e, float *const *slots, int32_t configuration, int32_t sampleRate, int32_t n) {
    const uint32_t on = mbproc_activeslots(configuration);
    if (!e || !slots || !on || n < 1 || n > e->maxBlock) return;
    for (int32_t s = 0; s < kMbprocSlots; ++s)
        if (active(on, s) && !slots[s]) return;
    for (int32_t s = 0; s < kMbprocSlots; ++s) e->slot[s] = active(on, s) ? slots[s] : nullptr;

    // 1. Counting and re-tuning.
    if (e->enabled) {
        e->samplesSinceReset += n;
        const int32_t rate = mbproc_snaprate(sampleRate);
        if (rate != e->sampleRate || (e->settings.value[kSetBandCount] ? 5 : 4) != e->bandsInUse) {
            e->sampleRate = rate;
            mbproc_update(e);
            mbproc_apply(e, &e->settings);
        }
        if (e->samplesSinceReset > kMbprocFastSamples)
            for (t_gainrider &r : e->rider) r.fast = 0;
    }
    e->lastConfiguration = configuration;
    const int32_t bands = e->bandsInUse;

    // 2. Input: noise, meters, DC blockers, the stereo width.
    for (int32_t s = 0; s < kMbprocSlots; ++s) {
        if (!active(on, s)) continue;
        takeInput(e, slots[s], e->work[s], n);
        mbproc_meter(&e->inputMeter[s], e->work[s], n);
        mbproc_dcblock(&e->dcBlocker[s], e->work[s], e->work[s], n);
    }
    if (configuration == kStereo && e->widthOn) mbproc_width(&e->width, e->work[kSlotLeft], e->work[kSlotRight], n);

    // 3. High-pass of the non-LFE slots.
    for (int32_t s = 0; s < kMbprocBandSlots; ++s) {
        if (!active(on, s)) continue;
        mbproc_highpass(&e->highpass[s], e->work[s], e->work[s], n);
        mbproc_meter(&e->filteredMeter[s], e->work[s], n);
    }

    // 4. The gate of every rider.
    const int32_t gate = gateOf(e, on);
    for (t_gainrider &r : e->rider) r.gate = gate;

    // 5. Shelving, then the wideband rider over all active slots.
    float *linked[kMbprocSlots];
    int32_t count = 0;
    for (int32_t s = 0; s < kMbprocSlots; ++s) {
        if (!active(on, s)) continue;
        mbproc_shelf(&e->shelf[s], e->work[s], e->work[s], n);
        linked[count++] = e->work[s];
    }
    if (!e->wideRiderOff) gainrider_run(&e->rider[0], linked, count, n);

    // 6. Bands: split, expanders, the LFE's own filter, the band riders.
    const bool expand = e->expanderChannels > 0 && configuration <= e->expanderChannels;
    for (int32_t s = 0; s < kMbprocBandSlots; ++s) {
        if (!active(on, s)) continue;
        splitBands(e, s, n);
        if (expand)
            for (int32_t b = 0; b < bands; ++b) mbproc_expand(&e->expander[s][b], band(e, s, b), band(e, s, b), n);
    }
    if (active(on, kSlotLfe))
        mbproc_lowpass(&e->lfeLowpass, kMbprocLowpassMixed, e->work[kSlotLfe], e->work[kSlotLfe], n);
    for (int32_t b = 0; b < bands; ++b) {
        count = 0;
        for (int32_t s = 0; s < kMbprocBandSlots; ++s)
            if (active(on, s)) linked[count++] = band(e, s, b);
        if (count) gainrider_run(&e->rider[1 + b], linked, count, n);
    }

    // 7. Band limiters, and the LFE delayed by as much.
    if (e->bandLimiting) {
        for (int32_t b = 0; b < bands; ++b)
            for (int32_t s = 0; s < kMbprocBandSlots; ++s)
                if (active(on, s)) peaklim_limit_inplace(&e->bandLimiter[b][s], band(e, s, b), n, 1);
        if (active(on, kSlotLfe)) mbproc_lfedelay(&e->lfeDelay, e->work[kSlotLfe], e->work[kSlotLfe], n);
    }

    // 8. The soft clipper on the lowest band (the LFE's own buffer), muted
    // bands, band meters.
    for (int32_t s = 0; s < kMbprocBandSlots; ++s) {
        if (!active(on, s)) continue;
        mbproc_softclip(&e->clip, band(e, s, 0), band(e, s, 0), n);
        for (int32_t b = 0; b < bands; ++b) {
            if (e->bandMute[b]) mbproc_noise(&e->noise, band(e, s, b), n);
            mbproc_meter(&e->bandMeter[s][b], band(e, s, b), n);
        }
    }
    if (active(on, kSlotLfe)) mbproc_softclip(&e->clip, e->work[kSlotLfe], e->work[kSlotLfe], n);

    // 9. Recombination.
    for (int32_t s = 0; s < kMbprocBandSlots; ++s) {
        if (!active(on, s)) continue;
        const float *in[kMbprocMaxBands];
        for (int32_t b = 0; b < bands; ++b) in[b] = band(e, s, b);
        mbproc_mix(in, e->bandMix, bands, e->work[s], n);
        mbproc_quarter(e->work[s], e->work[s], n);
    }

    // 10. The LFE mix, final limiters, clip, output gain, outputs.
    if (configuration == kSurround && e->lfeMix) {
        const float *in[] = {e->work[kSlotLfe], band(e, kSlotLeft, 0), band(e, kSlotRight, 0), band(e, kSlotCentre, 0)};
        const float g = e->lfeGain.gain;
        const float gains[] = {1.0f, g, g, g};
        mbproc_mix(in, gains, 4, e->work[kSlotLfe], n);
    }
    for (int32_t s = 0; s < kMbprocSlots; ++s) {
        if (!active(on, s)) continue;
        float *x = e->work[s];
        peaklim_limit_inplace(&e->finalLimiter[s], x, n, 1);
        mbproc_hardclip(x, x, n);
        mbproc_scale(&e->outputGain, x, x, n);
        if (e->outputMute[s]) mbproc_noise(&e->noise, x, n);
        std::memcpy(slots[s], x, size_t(n) * sizeof(float));
        mbproc_richmeter(&e->outputMeter[s], slots[s], n);
    }

    // 11. The history.
    mbproc_snapshot(e, e->history[e->historyCount % kMbprocHistoryEntries]);
    ++e->historyCount;
    // The next entry's caller bytes start empty, not with those of the
    // entry 3,500 calls back.
    uint8_t *next = e->history[e->historyCount % kMbprocHistoryEntries];
    std::memset(next + kHistCaller, 0, kMbprocHistoryBytes - kHistCaller);
}
