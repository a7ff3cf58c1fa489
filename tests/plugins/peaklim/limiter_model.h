// An independent float32 model of the stereo peak limiter, written for the
// tests straight from the limiter's rules: gains in double precision
// rounded to single, the channel limiter step by step in single precision.
// The plug-in's outputs must equal the model's bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace peaklim_model {

inline double gainLaw(int v) { return std::pow(1.05701804056138, double(v)) * 0.0625; }

struct Settings {
    int threshold = 50;
    int inGain = 50;
    int outGain = 50;
    int mode = 0;
    int bypass = 0;
};

// Ceiling, output-gain switch and factor of a set of settings.
struct Gains {
    float ceiling;
    bool outGainOn;
    float factor;
};

inline Gains gainsOf(const Settings &s, float previousFactor = 0.0f) {
    Gains g{0.0f, false, previousFactor};
    float inverse = 1.0f;
    if (s.inGain != 50 || s.outGain != 50) {
        float a = float(gainLaw(s.inGain));
        inverse = 1.0f / a;
        g.factor = float(gainLaw(s.outGain)) * a;
        g.outGainOn = true;
    }
    g.ceiling = float(std::pow(1.05701804056138, double(s.threshold)) * double(inverse * 0.0625f));
    return g;
}

// One channel limiter, its delay line kept as a plain history of inputs.
struct Channel {
    int lookAhead = 9, hold = 11, holdCounter = 0;
    float smoothing = 0.25f, release = 1.001953125f;
    float ceiling = 1.0f, peak = 1.0f, smoothed = 1.0f, slow = 1.0f, blockMin = 1.0f;
    std::vector<float> history; // the last lookAhead inputs, oldest first

    void setMode(int mode, float c) {
        lookAhead = mode ? 39 : 9;
        hold = mode ? 41 : 11;
        smoothing = mode ? 0.125f : 0.25f;
        release = mode ? 1.0009765625f : 1.001953125f;
        ceiling = c;
        peak = smoothed = slow = blockMin = 1.0f;
        history.assign(size_t(lookAhead), 0.0f);
    }

    // One sample in, one (delayed, limited) sample out.
    float step(float x) {
        history.push_back(x);
        float y = history.front();
        history.erase(history.begin());
        if (holdCounter > 0) {
            holdCounter = holdCounter - 1;
        } else if (peak < 1.0f) {
            peak = peak * release;
            if (peak > 1.0f) peak = 1.0f;
        }
        smoothed = smoothed + (peak - smoothed) * smoothing;
        slow = slow + (smoothed - slow) * (1.0f / 1024.0f);
        float g = std::fmin(smoothed, slow);
        float out = g * y;
        if (out < -ceiling) out = -ceiling;
        if (out > ceiling) out = ceiling;
        if (g < blockMin) blockMin = g;
        if (x * peak > ceiling || x * peak < -ceiling) {
            peak = x > 0.0f ? ceiling / x : (-1.0f / x) * ceiling;
            holdCounter = hold;
            if (peak > 1.0f) peak = 1.0f;
        }
        return out;
    }

    // The meter level of the block just run, and a new block begins.
    float takeMeter() {
        double units = std::log10(std::fmax(double(blockMin), 0.000001)) * -830.0;
        int u = int(units);
        blockMin = 1.0f;
        return float(u < 0 ? 0 : u > 255 ? 255 : u);
    }
};

// The stereo limiter run over blocks of a given size (40..2048), the way the
// direct path runs it.
struct Stereo {
    Settings settings;
    Gains gains{};
    Channel left, right;
    float meters[2] = {0, 0};

    explicit Stereo(const Settings &s) : settings(s), gains(gainsOf(s)) {
        left.setMode(s.mode, gains.ceiling);
        right.setMode(s.mode, gains.ceiling);
    }

    void block(const float *inL, const float *inR, float *outL, float *outR, int n) {
        if (settings.bypass) {
            for (int i = 0; i < n; ++i) outL[i] = inL[i], outR[i] = inR[i];
            meters[0] = meters[1] = 0.0f;
            return;
        }
        for (int i = 0; i < n; ++i) {
            outL[i] = left.step(inL[i]);
            outR[i] = right.step(inR[i]);
            if (gains.outGainOn) outL[i] = outL[i] * gains.factor, outR[i] = outR[i] * gains.factor;
        }
        meters[0] = left.takeMeter();
        meters[1] = right.takeMeter();
    }

    void run(const std::vector<float> &inL, const std::vector<float> &inR, std::vector<float> &outL,
             std::vector<float> &outR, int vector) {
        outL.assign(inL.size(), 0.0f);
        outR.assign(inR.size(), 0.0f);
        for (size_t at = 0; at < inL.size(); at += size_t(vector)) {
            int n = int(std::min(inL.size() - at, size_t(vector)));
            block(&inL[at], &inR[at], &outL[at], &outR[at], n);
        }
    }
};

} // namespace peaklim_model
