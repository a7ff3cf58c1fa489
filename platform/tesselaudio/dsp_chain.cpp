// DSP chains: the perform routines a signal object adds when the engine asks
// for its "dsp" or "dsp64" method, run one vector at a time; and the sample
// helpers signal objects call from their perform routines.
#include "dsp_chain.h"

#include <algorithm>
#include <cstdarg>

namespace tessel::audio {

namespace {
thread_local DspChain *building = nullptr;
}

ChainBuilding::ChainBuilding(DspChain &chain) : previous_(building) { building = &chain; }
ChainBuilding::~ChainBuilding() { building = previous_; }

void runChain(DspChain &chain, double **ins, int32_t numins, double **outs, int32_t numouts, int32_t n) {
    for (PerformRoutine &r : chain.routines) {
        if (r.f64) r.f64(r.object, chain.asObject(), ins, numins, outs, numouts, n, r.flags, r.user);
        else if (r.f32) r.f32(r.words.data());
    }
}

} // namespace tessel::audio

using tessel::audio::building;
using tessel::audio::DspChain;
using tessel::audio::PerformRoutine;

void dsp_add(t_perfroutine f, int32_t n, ...) {
    if (!building || !f || n < 0) return;
    PerformRoutine r;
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
    PerformRoutine r;
    r.f64 = f;
    r.object = x;
    r.flags = flags;
    r.user = userparam;
    DspChain::fromObject(chain)->routines.push_back(std::move(r));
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
