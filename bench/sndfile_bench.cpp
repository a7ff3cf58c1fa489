// Reading a sound file as floats: a 60-second stereo 16-bit WAVE opened and
// read whole through the sound-file object jsoundfile (the toolkit's WAVE
// reader behind it), beside libsndfile's sf_readf_float of the same file in
// the same run, and the header reader sndfile_info on it.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/sndfile.h"
#include "tessel/object/object.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr size_t kFrames = size_t(kRate) * kSeconds;

// The file, written once per run by libsndfile (the reference writes it,
// so that the object under test reads a file it did not make).
struct BenchFile {
    std::string folder, path;
    t_pathid id = 0;
    BenchFile() {
        char pattern[] = "/tmp/sndfile_bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder = pattern;
        path = folder + "/speech.wav";
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *f = sf_open(path.c_str(), SFM_WRITE, &info);
        std::vector<short> samples(kFrames * 2);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = short(8000.0 * std::sin(0.0005 * double(i)));
        sf_writef_short(f, samples.data(), sf_count_t(kFrames));
        sf_close(f);
        char name[MAX_PATH_CHARS];
        path_frompathname(folder.c_str(), &id, name);
    }
    ~BenchFile() {
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
};

BenchFile &benchFile() {
    static BenchFile f;
    return f;
}

void *asWord(intptr_t v) { return reinterpret_cast<void *>(v); }

void BM_JsoundfileReadFloats60sStereo(benchmark::State &state) {
    BenchFile &file = benchFile();
    std::vector<float> out(kFrames * 2);
    for (auto _ : state) {
        auto *s = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsoundfile")));
        if (object_method(s, gensym("open"), asWord(file.id), const_cast<char *>("speech.wav"), asWord(-1), asWord(0))) {
            state.SkipWithError("jsoundfile could not open the file");
            object_free(s);
            return;
        }
        object_method(s, gensym("readfloats"), out.data(), asWord(0), asWord(intptr_t(kFrames)), asWord(2));
        benchmark::DoNotOptimize(out[kFrames]);
        object_free(s);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}
BENCHMARK(BM_JsoundfileReadFloats60sStereo)->Unit(benchmark::kMillisecond);

void BM_LibsndfileReadfFloat60sStereo(benchmark::State &state) {
    BenchFile &file = benchFile();
    std::vector<float> out(kFrames * 2);
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE *f = sf_open(file.path.c_str(), SFM_READ, &info);
        sf_readf_float(f, out.data(), sf_count_t(kFrames));
        benchmark::DoNotOptimize(out[kFrames]);
        sf_close(f);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFrames));
}
BENCHMARK(BM_LibsndfileReadfFloat60sStereo)->Unit(benchmark::kMillisecond);

void BM_SndfileInfo(benchmark::State &state) {
    BenchFile &file = benchFile();
    for (auto _ : state) {
        t_sndfile_info info{};
        benchmark::DoNotOptimize(sndfile_info("speech.wav", file.id, SNDFILE_TYPE_WAVE, &info));
    }
}
BENCHMARK(BM_SndfileInfo)->Unit(benchmark::kMicrosecond);

} // namespace
