// DSP chains: the perform routines a signal object adds when the engine asks
// for its "dsp" or "dsp64" method, run one vector at a time over a host's
// buffers. Each run has its own chain and its own vectors; outputs never
// share an input's buffer, so objects that may not run in place are safe.
#include <algorithm>
#include <cstdarg>
#include <vector>

#include "tessel/audio.h"
#include "tessel/tessel.h"

namespace {

struct Routine {
    t_perfroutine f32 = nullptr;
    std::vector<t_int> words; // words[0] is the routine, as it expects
    t_perfroutine64 f64 = nullptr;
    t_object *object = nullptr;
    t_atom_long flags = 0;
    void *user = nullptr;
};

struct Chain {
    std::vector<Routine> routines;
};

// The chain whose set-up is running; dsp_add has no chain argument.
thread_local Chain *building = nullptr;

template <class Sample> struct Vectors {
    std::vector<std::vector<Sample>> storage;
    std::vector<Sample *> pointers;
    Vectors(int32_t count, int32_t size) : storage(size_t(count), std::vector<Sample>(size_t(size))) {
        for (auto &v : storage) pointers.push_back(v.data());
    }
};

void runVector(Chain &chain, double **ins, int32_t numins, double **outs, int32_t numouts, int32_t n) {
    for (Routine &r : chain.routines) {
        if (r.f64) r.f64(r.object, reinterpret_cast<t_object *>(&chain), ins, numins, outs, numouts, n, r.flags, r.user);
        else if (r.f32) r.f32(r.words.data());
    }
}

// Copies frames [at, at+n) of each channel into the vectors, silence after.
template <class Sample>
void takeInput(Vectors<Sample> &v, const Sample *const *channels, t_atom_long at, int32_t n, int32_t size) {
    for (size_t c = 0; c < v.pointers.size(); ++c) {
        Sample *dst = v.pointers[c];
        std::fill(dst, dst + size, Sample(0));
        if (channels && channels[c]) std::copy(channels[c] + at, channels[c] + at + n, dst);
    }
}

template <class Sample>
void giveOutput(Vectors<Sample> &v, Sample *const *channels, t_atom_long at, int32_t n) {
    for (size_t c = 0; c < v.pointers.size(); ++c)
        if (channels && channels[c]) std::copy(v.pointers[c], v.pointers[c] + n, channels[c] + at);
}

bool usable(t_object *x, int32_t vectorsize, int32_t numins, int32_t numouts, t_atom_long frames) {
    return x && vectorsize > 0 && numins >= 0 && numouts >= 0 && frames >= 0;
}

} // namespace

void dsp_add(t_perfroutine f, int32_t n, ...) {
    if (!building || !f || n < 0) return;
    Routine r;
    r.f32 = f;
    r.words.push_back(reinterpret_cast<t_int>(f));
    va_list ap;
    va_start(ap, n);
    for (int32_t i = 0; i < n; ++i) r.words.push_back(va_arg(ap, t_int));
    va_end(ap);
    building->routines.push_back(std::move(r));
}

void dsp_add64(t_object *chain, t_object *x, t_perfroutine64 f, t_atom_long flags, void *userparam) {
    if (!chain || !f) return;
    Routine r;
    r.f64 = f;
    r.object = x;
    r.flags = flags;
    r.user = userparam;
    reinterpret_cast<Chain *>(chain)->routines.push_back(std::move(r));
}

void set_zero(float *dst, t_atom_long n) {
    if (dst && n > 0) std::fill(dst, dst + n, 0.0f);
}

void copy_32from64(float *dst, const double *src, t_atom_long n) {
    for (t_atom_long i = 0; i < n; ++i) dst[i] = float(src[i]);
}

void copy_64from32(double *dst, const float *src, t_atom_long n) {
    for (t_atom_long i = 0; i < n; ++i) dst[i] = double(src[i]);
}

t_max_err dsp_offline_run64(t_object *x, double samplerate, int32_t vectorsize, int32_t numins,
                            const double *const *ins, int32_t numouts, double *const *outs, t_atom_long frames) {
    if (!usable(x, vectorsize, numins, numouts, frames)) return -1;
    auto dsp64 = reinterpret_cast<t_dsp64method>(zgetfn(x, gensym("dsp64")));
    if (!dsp64) return -1;
    Chain chain;
    std::vector<int16_t> count(size_t(numins + numouts), 1);
    building = &chain;
    dsp64(x, reinterpret_cast<t_object *>(&chain), count.data(), samplerate, vectorsize, 0);
    building = nullptr;
    if (chain.routines.empty()) return -1;
    Vectors<double> in(numins, vectorsize), out(numouts, vectorsize);
    for (t_atom_long at = 0; at < frames; at += vectorsize) {
        auto n = int32_t(std::min<t_atom_long>(vectorsize, frames - at));
        takeInput(in, ins, at, n, vectorsize);
        for (auto &v : out.storage) std::fill(v.begin(), v.end(), 0.0);
        runVector(chain, in.pointers.data(), numins, out.pointers.data(), numouts, vectorsize);
        giveOutput(out, outs, at, n);
    }
    return 0;
}

t_max_err dsp_offline_run32(t_object *x, double samplerate, int32_t vectorsize, int32_t numins,
                            const float *const *ins, int32_t numouts, float *const *outs, t_atom_long frames) {
    if (!usable(x, vectorsize, numins, numouts, frames)) return -1;
    auto dsp = reinterpret_cast<t_dspmethod>(zgetfn(x, gensym("dsp")));
    if (!dsp) return -1;
    Vectors<float> in(numins, vectorsize), out(numouts, vectorsize);
    std::vector<t_signal> signals(size_t(numins + numouts));
    std::vector<t_signal *> sp;
    for (int32_t i = 0; i < numins + numouts; ++i) {
        float *vec = i < numins ? in.pointers[size_t(i)] : out.pointers[size_t(i - numins)];
        signals[size_t(i)] = t_signal{vectorsize, vec, samplerate};
        sp.push_back(&signals[size_t(i)]);
    }
    Chain chain;
    std::vector<int16_t> count(size_t(numins + numouts), 1);
    building = &chain;
    dsp(x, sp.data(), count.data());
    building = nullptr;
    if (chain.routines.empty()) return -1;
    for (t_atom_long at = 0; at < frames; at += vectorsize) {
        auto n = int32_t(std::min<t_atom_long>(vectorsize, frames - at));
        takeInput(in, ins, at, n, vectorsize);
        for (auto &v : out.storage) std::fill(v.begin(), v.end(), 0.0f);
        runVector(chain, nullptr, 0, nullptr, 0, vectorsize);
        giveOutput(out, outs, at, n);
    }
    return 0;
}
