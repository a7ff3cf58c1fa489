// The instance record of the qlv.peaklim~ signal object: a stereo look-ahead
// peak limiter with input gain, threshold, output gain, two timing modes and
// a bypass. The message side (main thread or scheduler) and the audio side
// share the settings, the ceiling, the output-gain factor and the meter
// levels as single 32-bit values without a lock; those fields are read and
// written through the relaxed accessors below, and a mode change reaches
// the channel states through a request the audio side takes up at its next
// block, so the audio thread never sees a half-written channel.
#pragma once

#include <atomic>
#include <cstdint>

#include "limiter_channel.h"
#include "tessel/audio.h"
#include "tessel/tessel.h"

// Block length of the blocked way of running, and the vector sizes that run
// the limiter directly on the engine's vectors.
constexpr int32_t kPeaklimBlock = 64;
constexpr int32_t kPeaklimMinDirectVector = 40;
constexpr int32_t kPeaklimMaxVector = 2048;
// Room of the scratch buffers used when an output is an input.
constexpr int32_t kPeaklimScratch = 2148;

enum : int32_t { kPeaklimLeft = 0, kPeaklimRight = 1, kPeaklimChannels = 2 };

// The five parameters in the order of their records and of "saveSettings".
enum t_peaklim_param_index : int32_t {
    kParamBypass = 0,
    kParamThreshold,
    kParamMode,
    kParamInGain,
    kParamOutGain,
    kParamCount
};

// Display kinds: the value itself, or the decibel form of a 0..100 gain.
enum : int32_t { kDisplayPlain = 0, kDisplayDecibels = 31 };

// Atoms of a parameter list: [id, name, value, minimum, maximum, display, unit].
enum : int32_t { kParamListValue = 2, kParamListDisplay = 5, kParamListLength = 7 };

struct t_peaklim_param {
    int32_t id;
    char name[16];
    int32_t minimum;
    int32_t maximum;
    char unit[16];
    int32_t display; // display kind
    t_atom list[kParamListLength];
};

// The four conversion buffers of the 64-bit way.
enum : int32_t { kConvertInLeft = 0, kConvertInRight, kConvertOutLeft, kConvertOutRight, kConvertCount };

struct t_peaklim {
    t_pxobject ob;
    t_outlet *paramOutlet;
    t_outlet *meterOutlet;
    float scratch[kPeaklimChannels][kPeaklimScratch];

    // Meters: interval (ms), the clock that ticks, the queue element that
    // sends from the main thread, the levels the audio side writes (0..255,
    // 41.5 per decibel of reduction) and the list sent.
    int32_t meterInterval;
    t_clock *meterClock;
    t_qelem *meterQelem;
    float meterLevel[kPeaklimChannels];
    t_atom meterList[kPeaklimChannels];

    t_peaklim_channel channel[kPeaklimChannels];

    // Settings, as stored after clamping.
    int32_t bypass;
    int32_t threshold;
    int32_t mode;
    int32_t inGain;
    int32_t outGain;
    int32_t outGainOn;    // whether the output-gain factor is applied
    float outGainFactor;

    t_peaklim_param params[kParamCount];

    // The blocked way: 64-sample blocks in and out, and the fill position.
    float blockIn[kPeaklimChannels][kPeaklimBlock];
    float blockOut[kPeaklimChannels][kPeaklimBlock];
    int32_t blockPosition;

    // The 64-bit way's buffers, of conversionSize samples each (all four or
    // none).
    float *conversion[kConvertCount];
    t_atom_long conversionSize;

    // Handed from the message side to the audio side: the ceiling of the
    // current settings, and whether the channels must be set up anew for
    // the current mode before the next block.
    float ceiling;
    int32_t timingRequest;
};

// Relaxed access to the fields both sides share. Each is one aligned 32-bit
// value: a reader sees either the old or the new value, never a mixture.
template <class T> inline T peaklim_load(const T &field) {
    return std::atomic_ref<T>(const_cast<T &>(field)).load(std::memory_order_relaxed);
}
template <class T> inline void peaklim_store(T &field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}
