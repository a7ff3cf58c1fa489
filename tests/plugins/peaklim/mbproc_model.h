// An independent float32 model of the multiband dynamics engine, written for
// the tests from the engine's rules (the stages, their order, each block's
// formula and constants, the settings' laws and their table in mbproc.h),
// one sample at a time with plain containers. The engine's outputs, states
// and history must equal the model's bit for bit.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace mbproc_model {

// ---- blocks ----------------------------------------------------------------

struct Noise {
    uint32_t state = 22222;
    float next() {
        // The state wraps modulo 2^32. Read as signed and scaled by 2^-48, the values stay within
        // 2^-17. One generator serves the inputs and the mutes, so the order in which the stages
        // draw decides which sample gets which value.
        state = state * 196314165u + 907633515u;
        return float(int32_t(state)) * 0x1p-48f;
    }
};

// The ISO C example generator, RAND_MAX 32,767.
struct Rand15 {
    uint32_t next_ = 1;
    int next() {
        // Unsigned arithmetic wraps modulo 2^32 and the upper half supplies the result, 0 to
        // 32,767. From the state 1 the first value is 16838.
        next_ = next_ * 1103515245u + 12345u;
        return int((next_ / 65536u) % 32768u);
    }
};

// Moves the state towards x by the share k and returns the new state: from 0 with x = 1 and k =
// 0.25 it gives 0.25, then 0.4375. Rearranging the expression could round differently and break
// the bit-for-bit comparison.
inline float lowpassStep(float &a, float x, float k) {
    a = a + (x - a) * k;
    return a;
}

// Three equal low-passes in series; each state is fed with the output of the one before.
struct ThirdOrder {
    float s[3] = {0, 0, 0};
    float step(float x, float k) {
        float y = x;
        for (float &v : s) y = lowpassStep(v, y, k);
        return y;
    }
};

struct Dc {
    float a = 0;
    // Subtracts a very slow average, updated with x first. A NaN would never leave that average
    // again, which is why process replaces non-finite input before this stage.
    float step(float x) { return x - lowpassStep(a, x, 0.0019f); }
};

// Cascades: high-pass (each stage minus its low-pass) and low-pass.
struct Cascade {
    // dry is the share of the untouched input added to the result. The engine model leaves it at 0
    // for both of its uses.
    float k = 0, dry = 0;
    int order = 0;
    float s[5] = {0, 0, 0, 0, 0};
    float high(float x) {
        float y = x;
        // The order is held to the five states that exist. With order 0 the input passes
        // unfiltered.
        for (int j = 0; j < std::clamp(order, 0, 5); ++j) y = y - lowpassStep(s[j], y, k);
        return x * dry + y;
    }
    float low(float x, int kind) { // 0 mixed, 1 alone, 2 negative
        float y = x;
        for (int j = 0; j < std::clamp(order, 0, 5); ++j) y = lowpassStep(s[j], y, k);
        return kind == 0 ? x * dry + y : kind == 1 ? y : -y;
    }
};

struct Shelf {
    float k1 = 0, k2 = 0, gain = 0;
    int order = 0;
    float lo1[3] = {0, 0, 0}, lo2[3] = {0, 0, 0};
    float step(float x) {
        for (int j = 0; j < std::clamp(order, 0, 3); ++j) {
            // Both low-passes take the stage's input x: h is what lies above the k2 filter, and
            // the k1 filter puts the low part back. A steady input settles to h = 0 and a low part
            // of x, so before the gain it comes out unchanged.
            float h = x - lowpassStep(lo2[j], x, k2);
            x = h + lowpassStep(lo1[j], x, k1);
        }
        return x * gain;
    }
};

inline float hardClip(float x) {
    if (x > 1.0f) return 1.0f;
    // Both comparisons are false for NaN, so it needs its own test, and it comes out as -1.
    if (x < -1.0f || std::isnan(x)) return -1.0f;
    return x;
}

inline float softClipFixed(float x) {
    // Straight up to 0.5, then a curve that approaches 1.4733887 without reaching it: 1.0 gives
    // about 0.835. The negative side mirrors it.
    if (x > 0.5f) return 1.4733887f - 0.9313226f / (x + 0.45776367f);
    if (x < -0.5f) return -(1.4733887f - 0.9313226f / (-x + 0.45776367f));
    return x;
}

struct SoftClip {
    float a = 0, b = 0, c = 0, d = 0;
    // Scales the curve of softClipFixed by s in both directions: knee at s/2, b and c proportional
    // to s, d to its square. The factory byte 67 gives s of about 1.58 and so a knee near 0.79.
    void drive(float s) {
        a = s / 2.0f;
        b = s * (48280.0f / 32768.0f);
        c = s * (15000.0f / 32768.0f);
        d = s * (20000.0f / 32768.0f) * (s * (100000.0f / 65536.0f));
    }
    float step(float x) const {
        float m = std::fabs(x);
        // Written as a negated comparison so that NaN, for which m > a is false, is passed on
        // unchanged.
        if (!(m > a)) return x;
        float y = b - d / (m + c);
        return x < 0 ? -y : y;
    }
};

// One channel limiter of any type and window kind, as a line of inputs.
struct Limiter {
    // The look-ahead and window are kept in bytes, four per sample. L() and W() convert them: 316
    // bytes are 79 samples and 320 are 80.
    int hold = 0, holdCounter = 0, lookAheadBytes = 0, windowBytes = 0;
    float smoothing = 0, release = 0, ceiling = 0;
    // peak is a gain, not a level: the target set by the last sample over the ceiling. smoothed
    // follows peak, slow follows smoothed, and blockMin is the lowest gain used since snapshot
    // last put it back to 1.
    float peak = 0, smoothed = 0, slow = 0, blockMin = 0;
    std::deque<float> line; // in place: the last W inputs; separate: the last L

    // An unknown type keeps hold, smoothing and look-ahead, and an unknown kind keeps the window.
    // The call puts the gains back to 1 and empties the delay, so samples still in it are lost,
    // but holdCounter runs on.
    void setMode(int type, float r, int kind, float c) {
        ceiling = c;
        switch (type) {
        case 1: hold = 11, smoothing = 0.25f, lookAheadBytes = 36; break;
        case 2: hold = 41, smoothing = 0.125f, lookAheadBytes = 156; break;
        case 3: hold = 81, smoothing = 0.0625f, lookAheadBytes = 316; break;
        case 4: hold = 161, smoothing = 0.0625f, lookAheadBytes = 316; break;
        default: break;
        }
        if (kind == 1) windowBytes = 40;
        else if (kind == 2) windowBytes = 160;
        else if (kind == 3 || kind == 4) windowBytes = 320;
        release = r;
        smoothed = peak = blockMin = slow = 1.0f;
        line.clear();
    }
    int L() const { return lookAheadBytes / 4; }
    int W() const { return windowBytes / 4; }

    void blockStart() {
        // The order matters: a negative or NaN target first becomes 0, and the last line then
        // turns 0 into 1. A spoiled target thus restarts at full gain with the next block.
        if (peak < 0 || std::isnan(peak)) peak = 0;
        if (blockMin == 0) blockMin = 1;
        if (peak == 0) peak = 1;
    }
    // The step of one sample: y delayed, x the detector's.
    float step(float y, float x, bool useSlow, bool clamped) {
        // The target stays put while the hold counts down. Only then does it grow by the release
        // factor per sample, up to 1.
        if (holdCounter > 0) holdCounter--;
        else if (peak < 1.0f) peak = std::min(peak * release, 1.0f);
        smoothed = smoothed + (peak - smoothed) * smoothing;
        float g = smoothed;
        // slow moves by 1/1024 per sample. On the way down the smaller value is smoothed, so the
        // limiter acts quickly; on the way up slow lags behind and holds the recovery back.
        if (useSlow) {
            slow = slow + (smoothed - slow) * (1.0f / 1024.0f);
            g = std::min(smoothed, slow);
        }
        float limit = clamped ? 1.0f : ceiling;
        // The gain still approaches its target when the peak arrives, so the clamp guarantees the
        // limit for any finite sample.
        float out = std::clamp(g * y, -limit, limit);
        if (g < blockMin) blockMin = g;
        // Detection comes after the output, so a sample found here changes the gain from the next
        // step on. In the clamped form the new target is 1/|x|, held between 1/64 and 1.
        if (clamped) {
            if (std::fabs(x) * peak > ceiling) {
                peak = std::clamp(1.0f / std::fabs(x), 1.0f / 64.0f, 1.0f);
                holdCounter = hold;
            }
        } else if (x * peak > ceiling) {
            // With ceiling 0.5 and target 1, a detector sample of 2 gives the new target 0.25 and
            // restarts the hold.
            peak = std::min(ceiling / x, 1.0f);
            holdCounter = hold;
        } else if (x * peak < -ceiling) {
            // The negative side multiplies 1/x by the ceiling instead of dividing the ceiling by
            // x. The two can differ in the last bit, so they must not be merged.
            peak = std::min((-1.0f / x) * ceiling, 1.0f);
            holdCounter = hold;
        }
        return out;
    }
    // In place: output delayed by the window, detector look-ahead later.
    void inPlace(std::vector<float> &buf, bool useSlow) {
        // The look-ahead cannot exceed the window, because the detector reads from the same line.
        // After setMode the line is empty and gets filled up with zeros.
        int w = std::clamp(W(), 0, 500), l = std::clamp(L(), 0, w);
        while (int(line.size()) < w) line.push_front(0.0f);
        blockStart();
        for (float &v : buf) {
            line.push_back(v);
            // With a window of 80 and a look-ahead of 79, line[0] is the sample from 80 steps ago
            // and line[79] the one from the step before. The detector thus sees a sample 79 steps
            // before it is put out.
            float y = line[0], x = line[size_t(l)];
            line.pop_front();
            v = step(y, x, useSlow, false);
        }
    }
    // Separate buffers, delayed by the look-ahead (n at least L).
    std::vector<float> separate(const std::vector<float> &in, bool clamped) {
        // Here the delay is the look-ahead itself, cut to the block's length if that is shorter,
        // and the detector reads the newest sample. A line left longer by an earlier mode loses
        // its oldest samples.
        int l = std::clamp(L(), 0, std::min(int(in.size()), 500));
        while (int(line.size()) < l) line.push_front(0.0f);
        while (int(line.size()) > l) line.pop_front();
        blockStart();
        std::vector<float> out;
        for (float x : in) {
            line.push_back(x);
            float y = line.front();
            line.pop_front();
            out.push_back(step(y, x, true, clamped));
        }
        return out;
    }
};

struct Expander {
    float level = 0, held = 0, b = 0, threshold = 0, drive = 0;
    int phase = 0;
    // The base is the sixth root of 2, so this is 2^7 * 2^-17, about 0.00098.
    static float start() { return float(std::pow(1.12246204830937, 42.0) * 0x1p-17); }
    // Threshold and b start equal, which makes the expander's gain exactly 1 until settings
    // arrive.
    void reset() { level = held = 0, threshold = b = start(), phase = 0; }
    float step(float x) {
        level = level + (std::fabs(x * drive) - level) / 16.0f;
        phase = phase + 1;
        // Only every fourth sample moves the gain. The level is tracked on each one, and phase
        // carries over from block to block.
        if (phase == 4) {
            phase = 0;
            // held keeps the largest level, at most the threshold, and fades by 1/512 per update.
            held = std::min(std::max(held, level), threshold);
            // b climbs by 1/32 as soon as it is below held, but sinks by 1/256 only once held has
            // dropped under half of it, so small changes in level leave the gain alone. The floor
            // of 1e-10 keeps b from reaching zero, from where no factor could raise it.
            if (b < held) b = b * 1.03125f;
            else if (held < b / 2.0f) b = std::max(b * 0.99609375f, 1e-10f);
            // Keeps the gain b / threshold at 1 or less, also right after a setting has lowered
            // the threshold.
            b = std::min(b, threshold);
            held = held * 0.998046875f;
        }
        return x * b / threshold;
    }
};

struct Rider {
    // gain is what the level control moves; applied is what the samples are multiplied by, after
    // the exponent.
    float gain = 1, ceiling = 1, step = 0, fall = 0, rise = 0, applied = 1, inverse = 1, exponent = 1;
    bool exponentOn = true;
    int counter = 0, gate = 0;
    bool fast = false;
    float threshold = 0, limit = 128;
    std::array<float, 64> table{};
    int tableStart = 0;
    float gain2 = 1, threshold2 = 0, fall2 = 0;

    void buildTable(int m0) {
        // The division is done in integers and drops the fraction: for m0 = 128001 and i = 0 it
        // gives 15359, plus 5000 makes 20359, times 2^-17 about 0.155.
        for (int i = 0; i < 64; ++i) table[size_t(i)] = float(1966080000 / (m0 + 6000 * i) + 5000) * 0x1p-17f;
        tableStart = m0;
    }
    void setTable(int s) {
        // The added 1 keeps the divisor above zero at s = 100. Factory byte 75 gives 25 * 2560 + 1
        // = 64001. The table is rebuilt only when this start value changes.
        int m0 = (100 - std::clamp(s, 0, 100)) * 2560 + 1;
        if (m0 != tableStart) buildTable(m0);
    }
    // One channel over the threshold is enough. The gain then falls for the whole group, which
    // keeps the balance between its channels.
    bool over(const std::vector<std::vector<float> *> &ch, size_t i, float g, float thr) const {
        bool any = false;
        for (auto *c : ch) any = any || std::fabs((*c)[i] * g * 1.0f) > thr;
        return any;
    }
    // The gain moves sample by sample against the unprocessed input, but only its value at the end
    // is applied, to the whole block. The output therefore depends on how the signal is cut into
    // blocks.
    void run(const std::vector<std::vector<float> *> &ch, bool twoStage) {
        float f = fast ? fall * 10.0f : fall, f2 = fast ? fall2 * 10.0f : fall2;
        size_t n = ch.empty() ? 0 : ch[0]->size();
        for (size_t i = 0; i < n; ++i) {
            // The rise is worked out anew every 64 samples. counter lives on between blocks, so
            // the moment does not depend on the block length.
            if (counter <= 0) {
                counter = 64;
                float rate = rise;
                if (fast) rate = rate * 10.0f;
                // The gate slows or stops only the rise: state 1 allows a third of it, state 2
                // none. The fall goes on in either state.
                if (gate == 1) rate = rate / 3.0f;
                if (gate == 2) rate = 0;
                // The table gives the rise by current gain, in quarters: a gain of 1.0 reads entry
                // 4, and 15.75 or more the last one. At the ceiling or the limit the step is 0.
                step = gain < ceiling && gain < limit ? rate / 64.0f * table[size_t(std::min(int(gain * 4.0f), 63))] : 0.0f;
            }
            counter--;
            gain = std::min(gain + step * gain, ceiling);
            // Tested with the gain just raised. The constant 2^-17 is taken off besides the
            // proportional part, so that a falling gain can reach 0 instead of only nearing it.
            if (over(ch, i, gain, threshold)) gain = std::max(gain - f * gain - 0x1p-17f, 0.0f);
            if (twoStage) {
                // The second gain may not rise above the first, which has already been moved for
                // this sample.
                gain2 = std::min(gain2 + step * gain2, gain);
                if (over(ch, i, gain2, threshold2)) gain2 = std::max(gain2 - f2 * gain2 - 0x1p-17f, 0.0f);
            }
        }
        float g = twoStage ? gain2 : gain;
        // The exponent sets how much of the gain takes effect: ratio byte 50 gives 1 - 1/1.04^50,
        // about 0.86, and 0 gives an exponent of 0, so a gain of 1. Ratio 100 switches the
        // exponent off.
        applied = (!exponentOn && g < 1.0f) ? g : std::pow(g, exponent);
        inverse = applied == 0 ? 0 : 1.0f / applied;
        for (auto *c : ch)
            for (float &v : *c) v = v * applied;
    }
};

struct Width {
    float w = 1, sLow = 0, mLow = 0, sEnv = 0, mEnv = 0, step = 0, target = 0, limit = 0, cap = 0;
    int counter = 0;
    void run(std::vector<float> &l, std::vector<float> &r) {
        for (size_t i = 0; i < l.size(); ++i) {
            // S already contains the current width, so the envelopes below compare the widened
            // side signal with the middle.
            float S = (l[i] - r[i]) * w, M = l[i] + r[i];
            sEnv = sEnv + (std::fabs(S - lowpassStep(sLow, S, 0.25f)) - sEnv) * (1.0f / 256.0f);
            mEnv = mEnv + (std::fabs(M - lowpassStep(mLow, M, 0.25f)) - mEnv) * (1.0f / 256.0f);
            if (++counter == 64) {
                counter = 0;
                // The floor of 1e-7 keeps a mono signal from dividing by zero. The wish is then
                // held between 1 and limit.
                float want = target * mEnv / std::max(sEnv, 1e-7f);
                want = std::max(want, 1.0f);
                want = std::min(want, limit);
                // w approaches the wish by at most one step every 64 samples and stops on it
                // rather than overshooting.
                if (w < want) w = std::min(w + step, want);
                else if (w > want) w = std::max(w - step, want);
                w = std::min(w, cap);
            }
            // With w = 1 this gives back l and r, apart from rounding. For l = 0.5, r = 0.1 and w
            // = 2, M is 0.6 and S is 0.8, so the outputs are 0.7 and -0.1.
            l[i] = (M + S) / 2.0f;
            r[i] = (M - S) / 2.0f;
        }
    }
};

struct Meter {
    float cap = 0, peak = 0, maximum = 0, held0 = 0, held1 = 0;
    void run(const std::vector<float> &v) {
        // A NaN sample never compares greater, so it does not enter the peak.
        float p = 0;
        for (float x : v)
            if (std::fabs(x) > p) p = std::fabs(x);
        peak = std::min(p, cap);
        maximum = std::max(maximum, peak);
        held0 = std::max(held0, peak);
    }
    // Starts a new holding period: held0 has gathered the peak since the last history entry and
    // moves to held1.
    void take() { held1 = held0, held0 = 0; }
};

struct RichMeter {
    Meter m;
    float overShare = 0, mean = 0, maximum = 0, decaying = 0;
    std::vector<float> peaks; // in storage order, the ring of 100
    size_t next = 0;
    void run(const std::vector<float> &v) {
        m.run(v);
        int overs = 0;
        for (float x : v)
            if (std::fabs(x) > 0.9999f) overs++;
        overShare = float(overs) / float(v.size());
        // While the ring fills, next runs along with the size. After 100 blocks it is back at 0
        // and points at the oldest peak.
        if (peaks.size() < 100) peaks.push_back(m.peak);
        else peaks[next] = m.peak;
        next = (next + 1) % 100;
        float sum = 0;
        maximum = 0;
        // Added up in storage order, not by age, because the order of float additions decides the
        // last bits of the mean.
        for (float p : peaks) sum = sum + p, maximum = std::max(maximum, p);
        mean = sum / float(peaks.size());
        decaying = std::max(decaying * 0.9f, m.peak);
    }
};

struct LfeDelay {
    std::deque<float> line = std::deque<float>(256, 0.0f); // the last 256 inputs, newest last
    int length = 0;
    float step(float x) {
        line.push_back(x);
        line.pop_front();
        // Index 255 is the input just stored, so length 0 means no delay, and 80 reads index 175.
        // The length must stay within 0 to 255.
        return line[size_t(255 - length)];
    }
};

// ---- the engine ------------------------------------------------------------

// The factory settings from byte 76 on.
inline const uint8_t kReference[62] = {100, 28, 46, 50, 37, 50, 88, 60, 37, 50, 88, 86, 38, 50, 88, 88,
                                       37,  50, 92, 92, 37, 50, 64, 65, 46, 26, 25, 75, 216, 216, 216, 216,
                                       206, 6,  63, 66, 21, 47, 11, 50, 50, 50, 50, 50, 67, 85, 216, 196,
                                       0,   0,  67, 49, 50, 0,  0,  50, 50, 1,  1,  0,  0,  0};

// The configuration's number is not a channel count: 3 is left, right and centre (0x13), 4 is the
// two front and two surround slots (0x0F). An unknown number gives an empty mask.
inline uint32_t activeSlots(int configuration) {
    // L, R, LS, RS, C, LFE bits 0..5.
    static const uint32_t table[7] = {0, 0x10, 0x03, 0x13, 0x0F, 0x1F, 0x3F};
    return configuration >= 1 && configuration <= 6 ? table[configuration] : 0;
}

struct Engine {
    int rate = 44100, bands = 4;
    bool enabled = false;
    long long counted = 0;
    std::array<uint8_t, 62> v{};
    Noise noise;
    Dc dc[6];
    Cascade highpass[5], lfeLow;
    Shelf shelf[6];
    ThirdOrder firstLow[5], firstMid[5], restLow[5], restMid[5], restTwo[5]; // the rest split in two has its own chain
    float cross[4] = {0, 0, 0, 0};
    float mixGain[5] = {0, 0, 0, 0, 0};
    Expander expander[5][5];
    Rider rider[6];
    // The indices are turned round here: limiters go by band, then slot, whereas expanders and
    // band meters go by slot, then band.
    Limiter bandLim[5][5], finalLim[6];
    LfeDelay lfeDelay;
    Width width;
    SoftClip clip;
    Meter in[6], filtered[5], band[5][5];
    RichMeter out[6];
    float gateHigh = 0, gateLow = 0, lfeGain = 0, outGain = 0;
    bool widthOn = false, wideOff = false, bandLimiting = false, lfeMix = false;
    int expanderChannels = 0;
    uint8_t bandMutes = 0, outMutes = 0;
    std::vector<std::array<uint8_t, 140>> history;

    // The tables need their start value before the first settings, because setTable compares only
    // tableStart and does not look at the contents.
    Engine() {
        for (Rider &r : rider) r.buildTable(128001);
    }

    static double pw(double b, double e) { return std::pow(b, e); }
    // Per-sample steps shrink as the rate grows, so a movement takes the same time: at 48 kHz they
    // are 0.91875 of their value at 44.1 kHz. The sum is done in double and rounded to float once.
    float rated(double x) const { return float(x * 44100.0 / double(rate)); }

    // Bands count from 1. The release exponent p stands for the factor 1 + 2^-p, and type 0
    // touches nothing but the ceiling, so the running gains and delays survive.
    void setBand(int b, int type, int p, int kind, float ceiling) {
        for (Limiter &l : bandLim[b - 1]) {
            if (type == 0) l.ceiling = ceiling;
            else l.setMode(type, float(1.0 + std::ldexp(1.0, -p)), kind, ceiling);
        }
        // The LFE has no band limiter and has to wait as long as the bands do; band 1's window
        // sets that time.
        if (b == 1 && type) lfeDelay.length = bandLim[0][0].W();
    }

    // Derives what depends on band count and rate. The band limiters get a new mode here, which
    // restarts their gains and empties their delays.
    void update(int count) {
        bands = count;
        for (Cascade &c : highpass) c.k = float(std::min(1.0, 0.0029296875 * 44100.0 / double(rate))), c.order = 2, c.dry = 0;
        for (Shelf &s : shelf) {
            s.k1 = float(std::min(1.0, 0.03125 * 44100.0 / double(rate)));
            s.k2 = float(std::min(1.0, 0.5 * 44100.0 / double(rate)));
        }
        if (count == 4) {
            setBand(1, 4, 10, 4, 0.8515625f), setBand(2, 4, 10, 4, 1.703125f);
            setBand(3, 1, 9, 4, 1.703125f), setBand(4, 1, 9, 4, 0.73046875f);
        } else {
            setBand(1, 4, 11, 4, 0.8515625f), setBand(2, 4, 10, 4, 1.703125f), setBand(3, 4, 10, 4, 1.703125f);
            setBand(4, 3, 9, 4, 1.703125f), setBand(5, 1, 9, 4, 0.73046875f);
        }
        static const int table[2][2][4] = {{{4, 32, 196, 0}, {4, 29, 182, 0}}, {{3, 19, 87, 206}, {3, 15, 81, 193}}};
        // At any other rate the crossovers and the LFE low-pass keep their earlier values. reset
        // runs this at 44,100, so they are set before the first block.
        if (rate == 44100 || rate == 48000) {
            for (int i = 0; i < 4; ++i) cross[i] = float(table[count == 5][rate == 48000][i]) / 256.0f;
            lfeLow.k = 0.036621094f, lfeLow.order = 5;
        }
    }

    void setRider(Rider &r, int target, int ratio, int rise, int fall) {
        // Target byte 37 gives 1.02101213^37 * 0.125, a threshold of about 0.27.
        r.threshold = float(pw(1.02101213, target) * 0.125);
        r.exponentOn = ratio != 100;
        r.exponent = ratio == 100 ? 1.0f : float(1.0 - 1.0 / pw(1.04, ratio));
        r.rise = rated(pw(1.06437, rise) * 3.0 * 0x1p-19);
        r.fall = rated(pw(1.06437, fall) * 0x1p-13);
    }

    // Turns the bytes of v into the values the stages use. Byte and rate must be in place before
    // the call, since the rider and width steps go through rated().
    void apply() {
        // For the bytes that hold negative numbers: 216 becomes -40.
        auto sv = [&](int i) { return int(int8_t(v[size_t(i)])); };
        rider[0].setTable(v[0]);
        setRider(rider[0], v[1], v[26], v[2], v[3]);
        rider[0].ceiling = float(pw(1.042465761, v[24]));
        for (int b = 0; b < 5; ++b) {
            rider[1 + b].setTable(v[27]);
            // Each band has four bytes in a row from index 4: target, ratio, rise and fall. The
            // wideband rider's ratio sits apart, at 26.
            setRider(rider[1 + b], v[size_t(4 + 4 * b)], v[size_t(5 + 4 * b)], v[size_t(6 + 4 * b)], v[size_t(7 + 4 * b)]);
            rider[1 + b].ceiling = float(pw(1.042465761, v[25]));
            mixGain[b] = float(pw(1.028113826657, v[size_t(39 + b)]));
            for (auto &slot : expander) {
                slot[b].threshold = float(pw(1.12246204830937, sv(28 + b) + 90) * 0x1p-17);
                slot[b].drive = float(pw(1.028113826657, 100 - v[34]));
            }
        }
        expanderChannels = v[33];
        width.target = float(pw(1.01395947979, 100 - v[35]));
        width.limit = float(pw(1.042465761, v[36]));
        width.step = rated(pw(1.06437, v[37]) * 0x1p-13);
        width.cap = float(pw(1.042465761, v[38]));
        widthOn = v[38] != 0;
        clip.drive(float(pw(1.01395947979, 100 - v[44])));
        gateHigh = float(pw(1.12246201, sv(46) + 96) * 0x1p-16);
        gateLow = float(pw(1.12246201, sv(47) + 96) * 0x1p-16);
        wideOff = v[48] != 0;
        // Order bytes 0, 1 and 2 mean one, two and three stages, and higher ones stay at three.
        // Gain byte 50 gives about 1, since the base to the power of 50 is 2.
        for (Shelf &s : shelf) s.order = 1 + std::min<int>(v[54], 2), s.gain = float(pw(1.01395948, v[50]) * 0.5);
        lfeGain = float(pw(1.01395948, v[51]) * 0.5);
        outGain = float(pw(1.01395948, v[52]) * 0.5);
        bandLimiting = v[57] != 0;
        lfeMix = v[58] != 0;
        bandMutes = v[59];
        outMutes = v[60];
        float ceiling = float(pw(1.02101213, v[45]) * 0.125);
        // Runs on every apply, so any change of a setting restarts the final limiters and drops
        // the samples in their delays. The band limiters restart only through update.
        for (Limiter &l : finalLim) {
            if (v[49]) l.setMode(1, 1.001953125f, 1, ceiling);
            else l.setMode(4, 1.00048828125f, 4, ceiling);
        }
        // Comes last, and only on a change of the band count; update would otherwise interrupt the
        // band limiters for every setting.
        int count = v[53] ? 5 : 4;
        if (count != bands) update(count);
    }

    // mbproc_new, then mbproc_reset, then optionally the factory settings.
    void reset(bool reference) {
        noise = Noise{};
        for (Meter &m : in) m.cap = 256;
        for (RichMeter &m : out) m.m.cap = 256;
        for (Meter &m : filtered) m.cap = 1;
        for (auto &s : band)
            for (Meter &m : s) m.cap = 1;
        for (auto &s : expander)
            for (Expander &e : s) e.reset();
        for (Rider &r : rider) {
            // Table and start value have to survive together. If only the start value were kept,
            // setTable would find it unchanged and leave an empty table in use.
            int m0 = r.tableStart;
            auto table = r.table;
            r = Rider{};
            r.table = table, r.tableStart = m0;
        }
        width = Width{};
        rate = 44100;
        // Called outright because apply skips it while the count is unchanged, and the
        // coefficients would then stay unset.
        update(v[53] ? 5 : 4);
        apply();
        for (Rider &r : rider) r.fast = true;
        if (reference) {
            std::memcpy(v.data(), kReference, 62);
            apply();
        }
    }

    using Buffers = std::vector<std::vector<float>>;

    // One block; slots holds six buffers of n samples (inactive ones are
    // left alone).
    void process(Buffers &slots, int configuration, int sampleRate) {
        uint32_t on = activeSlots(configuration);
        auto act = [&](int s) { return (on >> s) & 1u; };
        size_t n = 0;
        for (int s = 0; s < 6; ++s)
            if (act(s)) n = slots[size_t(s)].size();
        if (enabled) {
            counted += (long long)n;
            // Rates are moved to one of six: 50,000 becomes 48,000, 38,001 is the lowest that
            // becomes 44,100, and anything below 28,001 becomes 22,050.
            int snapped = sampleRate > 90000 ? 96000 : sampleRate > 80000 ? 88200 : sampleRate > 46000 ? 48000
                          : sampleRate >= 38001 ? 44100 : sampleRate < 28001 ? 22050 : 32000;
            // Both calls are needed for a new rate: update for the filters, apply for the steps
            // that go through rated().
            if (snapped != rate || (v[53] ? 5 : 4) != bands) {
                rate = snapped;
                update(v[53] ? 5 : 4);
                apply();
            }
            // The block has been counted already, so the one that takes the count past 20,000 is
            // the first to run at normal speed.
            if (counted > 20000)
                for (Rider &r : rider) r.fast = false;
        }
        Buffers x(6), b(25, std::vector<float>(n, 0.0f));
        auto B = [&](int s, int k) -> std::vector<float> & { return b[size_t(s * 5 + k)]; };
        for (int s = 0; s < 6; ++s) {
            if (!act(s)) continue;
            x[size_t(s)] = slots[size_t(s)];
            // The noise is drawn for a replaced sample too, so bad input does not shift the
            // sequence. The draws go slot by slot through whole blocks, not across the slots.
            for (float &t : x[size_t(s)]) t = (std::isfinite(t) ? t : 0.0f) + noise.next();
            in[s].run(x[size_t(s)]);
            for (float &t : x[size_t(s)]) t = dc[s].step(t);
        }
        if (configuration == 2 && widthOn) width.run(x[0], x[1]);
        for (int s = 0; s < 5; ++s) {
            if (!act(s)) continue;
            for (float &t : x[size_t(s)]) t = highpass[s].high(t);
            filtered[s].run(x[size_t(s)]);
        }
        // The gate is decided once per block from the peaks of the high-passed slots. The LFE
        // takes no part, and one slot at or above a threshold is enough.
        bool hi = false, lo = false;
        for (int s = 0; s < 5; ++s) {
            float level = act(s) ? filtered[s].peak : 0.0f;
            hi = hi || level >= gateHigh;
            lo = lo || level >= gateLow;
        }
        for (Rider &r : rider) r.gate = hi ? 0 : lo ? 1 : 2;
        std::vector<std::vector<float> *> linked;
        for (int s = 0; s < 6; ++s)
            if (act(s)) {
                for (float &t : x[size_t(s)]) t = shelf[s].step(t);
                linked.push_back(&x[size_t(s)]);
            }
        // The wideband rider links the active slots including the LFE and moves them by one gain.
        // When it is off, the shelving still runs.
        if (!wideOff) rider[0].run(linked, false);
        // Compares configuration numbers: a setting of 2 lets the expanders work in configurations
        // 1 and 2, and 0 switches them off.
        bool expand = expanderChannels > 0 && configuration <= expanderChannels;
        for (int s = 0; s < 5; ++s) {
            if (!act(s)) continue;
            for (size_t i = 0; i < n; ++i) {
                float t = x[size_t(s)][i];
                float a = firstLow[s].step(t, cross[0]);
                float m = firstMid[s].step(t - a, cross[1]);
                // The remainder is found by subtraction, so the bands add up to the input again,
                // apart from rounding.
                float rest = t - a - m;
                B(s, 0)[i] = 1.0f * a, B(s, 1)[i] = 1.0f * m;
                if (bands == 5) {
                    float a2 = restLow[s].step(rest, cross[2]);
                    float m2 = restMid[s].step(rest - a2, cross[3]);
                    B(s, 2)[i] = 1.0f * a2, B(s, 3)[i] = 1.0f * m2, B(s, 4)[i] = (rest - a2 - m2) * 1.0f;
                } else {
                    float c = restTwo[s].step(rest, cross[2]);
                    B(s, 2)[i] = 1.0f * c, B(s, 3)[i] = (rest - c) * 1.0f;
                }
            }
            if (expand)
                for (int k = 0; k < bands; ++k)
                    for (float &t : B(s, k)) t = expander[s][k].step(t);
        }
        if (act(5))
            for (float &t : x[5]) t = lfeLow.low(t, 0);
        // Each band has one rider for the slots of that band, so a loud left channel also lowers
        // the same band on the right.
        for (int k = 0; k < bands; ++k) {
            linked.clear();
            for (int s = 0; s < 5; ++s)
                if (act(s)) linked.push_back(&B(s, k));
            if (!linked.empty()) rider[1 + k].run(linked, false);
        }
        if (bandLimiting) {
            for (int k = 0; k < bands; ++k)
                for (int s = 0; s < 5; ++s)
                    if (act(s)) bandLim[k][s].inPlace(B(s, k), true);
            // Delayed only together with the bands; with band limiting off neither waits and they
            // stay aligned.
            if (act(5))
                for (float &t : x[5]) t = lfeDelay.step(t);
        }
        for (int s = 0; s < 5; ++s) {
            if (!act(s)) continue;
            // Only the lowest band is soft-clipped, and further down the LFE.
            for (float &t : B(s, 0)) t = clip.step(t);
            for (int k = 0; k < bands; ++k) {
                // A muted band gets noise rather than zeros, before its meter and the mix. These
                // draws advance the shared generator, so a mute also changes the noise that later
                // blocks receive.
                if ((bandMutes >> k) & 1)
                    for (float &t : B(s, k)) t = noise.next();
                band[s][k].run(B(s, k));
            }
        }
        if (act(5))
            for (float &t : x[5]) t = clip.step(t);
        for (int s = 0; s < 5; ++s) {
            if (!act(s)) continue;
            for (size_t i = 0; i < n; ++i) {
                // The sum starts from the first band and adds in rising order; another grouping
                // could change the last bit.
                float sum = mixGain[0] * B(s, 0)[i];
                for (int k = 1; k < bands; ++k) sum = sum + mixGain[k] * B(s, k)[i];
                x[size_t(s)][i] = sum * 0.25f;
            }
        }
        // Takes the lowest band of left, right and centre, after the soft clip and any mute.
        if (configuration == 6 && lfeMix)
            for (size_t i = 0; i < n; ++i)
                x[5][i] = 1.0f * x[5][i] + lfeGain * B(0, 0)[i] + lfeGain * B(1, 0)[i] + lfeGain * B(4, 0)[i];
        for (int s = 0; s < 6; ++s) {
            if (!act(s)) continue;
            finalLim[s].inPlace(x[size_t(s)], true);
            for (float &t : x[size_t(s)]) {
                // The clip comes before the output gain, so a gain above 1 can lift the result
                // past full scale.
                t = hardClip(t) * outGain;
                if ((outMutes >> s) & 1) t = noise.next();
            }
            slots[size_t(s)] = x[size_t(s)];
            out[s].run(slots[size_t(s)]);
        }
        snapshot(on);
    }

    static uint8_t byteOf(double d) {
        // The negated comparison also sends NaN to 0. Fractions are cut off, not rounded.
        if (!(d > 0)) return 0;
        if (d >= 255) return 255;
        return uint8_t(int(d));
    }
    // The floor makes silence -6 instead of minus infinity. In the level bytes, 1.0 gives 249, 0.1
    // gives 169, and silence goes below zero and is stored as 0.
    static double lg(double d) { return std::log10(std::max(d, 0.000001)); }

    void snapshot(uint32_t on) {
        std::array<uint8_t, 140> e{};
        // The history has its own bit order: left is 2 and centre 4, unlike the masks of
        // activeSlots.
        static const uint8_t bits[6] = {2, 8, 1, 16, 4, 32};
        float loudest = 0;
        for (int s = 0; s < 6; ++s) {
            e[size_t(s)] = byteOf(80 * lg(in[s].held0) + 249);
            e[size_t(6 + s)] = s < 5 ? byteOf(80 * lg(filtered[s].held0) + 249) : 0;
            e[size_t(12 + s)] = byteOf(80 * lg(out[s].m.held0) + 249);
            loudest = std::max(loudest, out[s].m.held0);
            in[s].take(), out[s].m.take();
            if (s < 5) filtered[s].take();
            if ((on >> s) & 1) e[18] |= bits[s];
            // A lowest gain of 0.5 is stored as 249. Setting blockMin back to 1 makes the next
            // entry cover only what follows.
            e[size_t(19 + s)] = byteOf(-830 * lg(finalLim[s].blockMin));
            finalLim[s].blockMin = 1;
            Rider &r = rider[s];
            e[size_t(25 + s)] = byteOf(-140 * lg(r.ceiling != 0 ? r.gain / r.ceiling : 0.0f));
            int t = int(std::clamp(std::trunc(106.301699 * lg(double(r.applied) / 256.0)), -1e6, 1e6));
            // The complement turns the negative t into a byte: -200 becomes 199. Gains of 256 and
            // more give t of 0 or above and are stored as 0.
            e[size_t(31 + s)] = uint8_t(std::clamp(~t, 0, 255));
        }
        for (int s = 0; s < 5; ++s)
            for (int k = 0; k < 5; ++k) {
                e[size_t(37 + s * 5 + k)] = byteOf(140 * lg(double(band[s][k].held0 * (mixGain[k] * 0.25f)) + 1.0) + 249);
                band[s][k].take();
            }
        for (int k = 0; k < 5; ++k) {
            float a = rider[1 + k].applied, bb = rider[0].applied;
            e[size_t(62 + k)] = byteOf(200 * lg(bb != 0 ? a / bb : 0.0f));
            // One byte per band, taken from the slot whose limiter cut most. Half the level gives
            // 124.
            float least = 1;
            for (Limiter &l : bandLim[k]) least = std::min(least, l.blockMin), l.blockMin = 1;
            e[size_t(68 + k)] = byteOf(-415 * lg(least));
        }
        e[67] = byteOf(200 * lg(width.w));
        // The scale is set for a loudest output of 4, which gives 255; 2 gives 127.
        e[73] = byteOf(425 * lg(double(loudest) / 4.0) + 255);
        history.push_back(e);
    }
};

} // namespace mbproc_model
