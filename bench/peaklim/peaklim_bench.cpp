// The qlv.peaklim~ limiter's cost: stereo processing at vector size 64
// beside a one-pole smoothing loop over the same buffers (the same serial
// dependency from sample to sample, and the least a per-sample gain
// follower can cost), the multiband engine on the same stereo blocks at
// 48 kHz, each also as its processor time per second of audio, and ten
// minutes of a stereo signal at 48 kHz run offline through the plug-in
// loaded by class name, as its real-time factor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "limiter_block.h"
#include "limiter_settings.h"
#include "mbproc.h"
#include "peaklim.h"
#include "tessel/audio.h"
#include "tessel/tessel.h"

namespace {

constexpr int kVector = 64;
constexpr int kRate = 48000;
constexpr size_t kSignalLength = 48000; // one second at 48 kHz, reused

// Processor seconds per second of audio: the counter's rate, inverted.
void reportAudioCost(benchmark::State &state) {
    state.counters["cpu_s_per_audio_s"] = benchmark::Counter(
        double(state.iterations()) * kVector / kRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Speech-like levels: quiet noise with loud bursts that the limiter holds
// and releases.
std::vector<float> benchSignal(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> v(kSignalLength);
    for (size_t i = 0; i < v.size(); ++i) v[i] = noise(rng) * ((i / 2400) % 4 == 1 ? 3.0f : 0.5f);
    return v;
}

struct BenchBuffers {
    std::vector<float> inL = benchSignal(1), inR = benchSignal(2);
    std::vector<float> outL = std::vector<float>(kSignalLength), outR = std::vector<float>(kSignalLength);
};

void BM_PeaklimStereoVector64(benchmark::State &state) {
    BenchBuffers b;
    auto *x = static_cast<t_peaklim *>(std::calloc(1, sizeof(t_peaklim)));
    x->threshold = 45;
    x->inGain = 55;
    x->outGain = 50;
    peaklim_updategains(x, 1);
    peaklim_applypending(x);
    size_t at = 0;
    for (auto _ : state) {
        peaklim_process(x, &b.inL[at], &b.inR[at], &b.outL[at], &b.outR[at], kVector);
        benchmark::DoNotOptimize(b.outL[at]);
        at = at + 2 * kVector <= kSignalLength ? at + kVector : 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVector); // stereo samples
    reportAudioCost(state);
    std::free(x);
}
BENCHMARK(BM_PeaklimStereoVector64);

// The multiband engine in its factory settings on the same stereo blocks.
void BM_MbprocStereoVector64(benchmark::State &state) {
    BenchBuffers b;
    t_mbproc *e = mbproc_new(kVector);
    if (!e) {
        state.SkipWithError("no engine");
        return;
    }
    mbproc_reset(e);
    mbproc_loadreference(e);
    mbproc_setenabled(e, 1);
    float left[kVector], right[kVector];
    float *slots[kSlotLfe + 1] = {left, right, nullptr, nullptr, nullptr, nullptr};
    size_t at = 0;
    for (auto _ : state) {
        std::copy(&b.inL[at], &b.inL[at] + kVector, left);
        std::copy(&b.inR[at], &b.inR[at] + kVector, right);
        mbproc_process(e, slots, 2, kRate, kVector);
        benchmark::DoNotOptimize(left[0]);
        at = at + 2 * kVector <= kSignalLength ? at + kVector : 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVector);
    reportAudioCost(state);
    mbproc_free(e);
}
BENCHMARK(BM_MbprocStereoVector64);

// y := y + (x - y) * k on both channels: one dependent multiply-add chain
// per channel and sample, as the limiter's smoothed gain has.
void BM_OnePoleStereoVector64(benchmark::State &state) {
    BenchBuffers b;
    float yL = 0.0f, yR = 0.0f;
    const float k = 0.25f;
    size_t at = 0;
    for (auto _ : state) {
        const float *inL = &b.inL[at], *inR = &b.inR[at];
        float *outL = &b.outL[at], *outR = &b.outR[at];
        for (int i = 0; i < kVector; ++i) outL[i] = yL = yL + (inL[i] - yL) * k;
        for (int i = 0; i < kVector; ++i) outR[i] = yR = yR + (inR[i] - yR) * k;
        benchmark::DoNotOptimize(b.outL[at]);
        at = at + 2 * kVector <= kSignalLength ? at + kVector : 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVector);
}
BENCHMARK(BM_OnePoleStereoVector64);

// Ten minutes of stereo at 48 kHz through the object in the audio engine,
// a second at a time; the counter is seconds of signal per second of run.
void BM_PeaklimTenMinutesOffline(benchmark::State &state) {
    const bool wide = state.range(0) == 64;
    t_object *x = newobj_create_byname(gensym("qlv.peaklim~"), 0, nullptr, nullptr);
    if (!x) {
        state.SkipWithError("qlv.peaklim~ did not load");
        return;
    }
    t_atom a;
    atom_setlong(&a, 45);
    typedmess(x, gensym("threshold"), 1, &a);
    BenchBuffers b;
    std::vector<double> inL(b.inL.begin(), b.inL.end()), inR(b.inR.begin(), b.inR.end());
    std::vector<double> outL(kSignalLength), outR(kSignalLength);
    const int seconds = 600;
    double elapsed = 0;
    for (auto _ : state) {
        t_dsp_offline *s = dsp_offline_new(x, 48000, kVector, 2, 2, wide ? 64 : 32);
        const auto start = std::chrono::steady_clock::now();
        for (int second = 0; second < seconds; ++second) {
            if (wide) {
                const double *ins[] = {inL.data(), inR.data()};
                double *outs[] = {outL.data(), outR.data()};
                dsp_offline_process64(s, ins, outs, t_atom_long(kSignalLength));
            } else {
                const float *ins[] = {b.inL.data(), b.inR.data()};
                float *outs[] = {b.outL.data(), b.outR.data()};
                dsp_offline_process32(s, ins, outs, t_atom_long(kSignalLength));
            }
        }
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dsp_offline_free(s);
    }
    state.counters["realtime_factor"] = double(seconds) * double(state.iterations()) / elapsed;
    freeobject(x);
}
BENCHMARK(BM_PeaklimTenMinutesOffline)->Arg(32)->Arg(64)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
    runtime_startup();
    path_addnamed(PATHLIST_SEARCH, PEAKLIM_PLUGIN_DIR, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    runtime_shutdown();
    return 0;
}
