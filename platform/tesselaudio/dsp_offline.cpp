// Offline runs: a session asks one signal object for its chain at a sample
// rate and vector size, 32- or 64-bit, and then runs the chain over the
// host's buffers vector by vector, as often as the host hands it samples.
// The session's vectors are its own: outputs never share an input's
// buffer, so objects that may not run in place are safe.
#include <algorithm>
#include <new>
#include <vector>

#include "dsp_chain.h"
#include "tessel/tessel.h"

using tessel::audio::ChainBuilding;
using tessel::audio::DspChain;

namespace {

constexpr int32_t kOfflineBits32 = 32;
constexpr int32_t kOfflineBits64 = 64;

// The vectors of one side of a session: first one per channel of the host,
// then scratch vectors for the object's inlets or outlets beyond them
// (silent inputs, outputs that go nowhere).
template <class Sample> struct OfflineVectors {
    std::vector<std::vector<Sample>> storage;
    std::vector<Sample *> pointers;
    size_t hostChannels;
    int32_t size;
    OfflineVectors(int32_t count, int32_t vectorsize)
        : storage(size_t(count), std::vector<Sample>(size_t(vectorsize))), hostChannels(size_t(count)),
          size(vectorsize) {
        for (auto &v : storage) pointers.push_back(v.data());
    }
    // Scratch vectors up to `total` in all. A vector's buffer stays where it
    // is when the list of them grows, so the pointers stay good.
    void growTo(int32_t total) {
        while (int32_t(storage.size()) < total) {
            storage.emplace_back(size_t(size));
            pointers.push_back(storage.back().data());
        }
    }
    void clear() {
        for (auto &v : storage) std::fill(v.begin(), v.end(), Sample(0));
    }
    // Frames [at, at+n) of each channel, silence after them and for a
    // missing channel.
    void take(const Sample *const *channels, t_atom_long at, int32_t n) {
        clear();
        for (size_t c = 0; c < hostChannels; ++c)
            if (channels && channels[c]) std::copy(channels[c] + at, channels[c] + at + n, pointers[c]);
    }
    void give(Sample *const *channels, t_atom_long at, int32_t n) const {
        for (size_t c = 0; c < hostChannels; ++c)
            if (channels && channels[c]) std::copy(pointers[c], pointers[c] + n, channels[c] + at);
    }
};

// A set-up method is handed one entry per signal inlet and outlet the
// object has (a connection count, and in the older interface its signal
// record), with no count beside them: a session that carries fewer
// channels than that must still give it an entry for each, or the object
// reads past the end. Outlets are counted whatever they send; an entry too
// many is never read.
int32_t ownSignalInlets(t_object *x) { return std::max<int32_t>(reinterpret_cast<t_pxobject *>(x)->z_in, 0); }
int32_t ownOutlets(t_object *x) { return int32_t(std::max<t_atom_long>(outlet_count(x), 0)); }

bool offlineArgumentsUsable(t_object *x, int32_t vectorsize, int32_t numins, int32_t numouts, int32_t bits) {
    return x && vectorsize > 0 && numins >= 0 && numouts >= 0 && (bits == kOfflineBits32 || bits == kOfflineBits64);
}

} // namespace

struct _dsp_offline {
    int32_t bits;
    int32_t vectorsize;
    DspChain chain;
    OfflineVectors<double> in64, out64;
    OfflineVectors<float> in32, out32;
    std::vector<t_signal> signals;

    _dsp_offline(int32_t b, int32_t vs, int32_t numins, int32_t numouts)
        : bits(b), vectorsize(vs), in64(b == kOfflineBits64 ? numins : 0, vs),
          out64(b == kOfflineBits64 ? numouts : 0, vs), in32(b == kOfflineBits32 ? numins : 0, vs),
          out32(b == kOfflineBits32 ? numouts : 0, vs) {}

    // Asks the object for its chain: 0, or -1 when it has no set-up method
    // of this width or added nothing.
    t_max_err build(t_object *x, double samplerate, int32_t numins, int32_t numouts) {
        auto dsp64 = reinterpret_cast<t_dsp64method>(zgetfn(x, gensym("dsp64")));
        auto dsp = reinterpret_cast<t_dspmethod>(zgetfn(x, gensym("dsp")));
        if (bits == kOfflineBits64 ? !dsp64 : !dsp) return -1;
        // A signal object from here on. Each of its inlets and outlets has
        // an entry; those beyond the session's channels are connected to
        // nothing.
        int32_t inputs = std::max(numins, ownSignalInlets(x)), outputs = std::max(numouts, ownOutlets(x));
        std::vector<int16_t> connected;
        for (int32_t i = 0; i < inputs + outputs; ++i)
            connected.push_back(int16_t(i < inputs ? i < numins : i - inputs < numouts));
        if (bits == kOfflineBits64) {
            // The routines are told how many vectors they get: one per
            // signal inlet, and the session's outputs.
            in64.growTo(inputs);
            dsp64(x, chain.asObject(), connected.data(), samplerate, vectorsize, 0);
        } else {
            in32.growTo(inputs);
            out32.growTo(outputs);
            for (int32_t i = 0; i < inputs + outputs; ++i) {
                float *vec = i < inputs ? in32.pointers[size_t(i)] : out32.pointers[size_t(i - inputs)];
                signals.push_back(t_signal{vectorsize, vec, samplerate});
            }
            std::vector<t_signal *> records;
            for (t_signal &s : signals) records.push_back(&s);
            ChainBuilding building(chain);
            dsp(x, records.data(), connected.data());
        }
        return chain.routines.empty() ? -1 : 0;
    }

    template <class Sample>
    void process(OfflineVectors<Sample> &in, OfflineVectors<Sample> &out, const Sample *const *ins,
                 Sample *const *outs, t_atom_long frames) {
        for (t_atom_long at = 0; at < frames; at += vectorsize) {
            auto n = int32_t(std::min<t_atom_long>(vectorsize, frames - at));
            in.take(ins, at, n);
            out.clear();
            if constexpr (sizeof(Sample) == sizeof(double))
                runChain(chain, in.pointers.data(), int32_t(in.pointers.size()), out.pointers.data(),
                         int32_t(out.pointers.size()), vectorsize);
            else
                runChain(chain, nullptr, 0, nullptr, 0, vectorsize);
            out.give(outs, at, n);
        }
    }
};

t_dsp_offline *dsp_offline_new(t_object *x, double samplerate, int32_t vectorsize, int32_t numins, int32_t numouts,
                               int32_t bits) {
    if (!offlineArgumentsUsable(x, vectorsize, numins, numouts, bits)) return nullptr;
    t_dsp_offline *s = nullptr;
    try {
        s = new _dsp_offline(bits, vectorsize, numins, numouts);
        if (s->build(x, samplerate, numins, numouts) == 0) return s;
    } catch (const std::bad_alloc &) {
    }
    delete s;
    return nullptr;
}

t_max_err dsp_offline_process64(t_dsp_offline *s, const double *const *ins, double *const *outs, t_atom_long frames) {
    if (!s || s->bits != kOfflineBits64 || frames < 0) return -1;
    s->process(s->in64, s->out64, ins, outs, frames);
    return 0;
}

t_max_err dsp_offline_process32(t_dsp_offline *s, const float *const *ins, float *const *outs, t_atom_long frames) {
    if (!s || s->bits != kOfflineBits32 || frames < 0) return -1;
    s->process(s->in32, s->out32, ins, outs, frames);
    return 0;
}

void dsp_offline_free(t_dsp_offline *s) { delete s; }

t_max_err dsp_offline_run64(t_object *x, double samplerate, int32_t vectorsize, int32_t numins,
                            const double *const *ins, int32_t numouts, double *const *outs, t_atom_long frames) {
    if (frames < 0) return -1;
    t_dsp_offline *s = dsp_offline_new(x, samplerate, vectorsize, numins, numouts, kOfflineBits64);
    t_max_err err = dsp_offline_process64(s, ins, outs, frames);
    dsp_offline_free(s);
    return err;
}

t_max_err dsp_offline_run32(t_object *x, double samplerate, int32_t vectorsize, int32_t numins,
                            const float *const *ins, int32_t numouts, float *const *outs, t_atom_long frames) {
    if (frames < 0) return -1;
    t_dsp_offline *s = dsp_offline_new(x, samplerate, vectorsize, numins, numouts, kOfflineBits32);
    t_max_err err = dsp_offline_process32(s, ins, outs, frames);
    dsp_offline_free(s);
    return err;
}
