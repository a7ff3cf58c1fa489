// How qlv.peaklim~ runs in the audio engine. Vector sizes of 40 to 2,048
// run the limiter directly on the engine's vectors; smaller ones run it on
// 64-sample blocks filled from the vectors, which adds 64 samples of
// latency; larger ones pass the signal through with the bypass forced on.
// The 64-bit way converts through buffers of the vector size, allocated by
// each set-up; without them it passes the signal through.
#include <algorithm>
#include <cstring>

#include "limiter_block.h"
#include "peaklim_object.h"

namespace {

constexpr t_atom_long kDspSetUpMarker = 3;

bool peaklimRunsBlocked(t_atom_long n) { return n < kPeaklimMinDirectVector; }

// Sample moves between the engine's vectors (float or double) and the
// limiter's 32-bit buffers.
void peaklimTake(float *to, const float *from, t_atom_long n) {
    if (to != from) std::memmove(to, from, size_t(n) * sizeof(float));
}
void peaklimTake(float *to, const double *from, t_atom_long n) { copy_32from64(to, from, n); }
void peaklimGive(float *to, const float *from, t_atom_long n) { peaklimTake(to, from, n); }
void peaklimGive(double *to, const float *from, t_atom_long n) { copy_64from32(to, from, n); }

// The blocked way: the vectors' samples go into the input blocks at the
// fill position and the output blocks' samples at the same position come
// out; a full block is processed before the next sample enters it. Any
// vector size works, also one that does not divide the block: a vector
// may straddle two blocks.
template <class Sample>
void peaklimRunBlocked(t_peaklim *x, const Sample *inL, const Sample *inR, Sample *outL, Sample *outR,
                       t_atom_long n) {
    int32_t position = x->blockPosition;
    for (t_atom_long done = 0; done < n;) {
        if (position >= kPeaklimBlock) {
            peaklim_process(x, x->blockIn[kPeaklimLeft], x->blockIn[kPeaklimRight], x->blockOut[kPeaklimLeft],
                            x->blockOut[kPeaklimRight], kPeaklimBlock);
            position = 0;
        }
        const auto chunk = int32_t(std::min<t_atom_long>(n - done, kPeaklimBlock - position));
        // In before out, so a vector that is both input and output works.
        peaklimTake(x->blockIn[kPeaklimLeft] + position, inL + done, chunk);
        peaklimTake(x->blockIn[kPeaklimRight] + position, inR + done, chunk);
        peaklimGive(outL + done, x->blockOut[kPeaklimLeft] + position, chunk);
        peaklimGive(outR + done, x->blockOut[kPeaklimRight] + position, chunk);
        position += chunk;
        done += chunk;
    }
    x->blockPosition = position;
}

// w: the routine, left in, right in, left out, right out, vector size, instance.
t_int *peaklimPerform(t_int *w) {
    auto *x = reinterpret_cast<t_peaklim *>(w[6]);
    peaklim_process(x, reinterpret_cast<const float *>(w[1]), reinterpret_cast<const float *>(w[2]),
                    reinterpret_cast<float *>(w[3]), reinterpret_cast<float *>(w[4]), int32_t(w[5]));
    return w + 7;
}

t_int *peaklimPerformBlocked(t_int *w) {
    auto *x = reinterpret_cast<t_peaklim *>(w[6]);
    peaklimRunBlocked(x, reinterpret_cast<const float *>(w[1]), reinterpret_cast<const float *>(w[2]),
                      reinterpret_cast<float *>(w[3]), reinterpret_cast<float *>(w[4]), t_atom_long(w[5]));
    return w + 7;
}

bool peaklimStereo(double **ins, t_atom_long numins, double **outs, t_atom_long numouts) {
    return numins >= kPeaklimChannels && numouts >= kPeaklimChannels && ins && outs && ins[0] && ins[1] &&
           outs[0] && outs[1];
}

void peaklimPassThrough64(t_peaklim *x, double **ins, double **outs, t_atom_long frames) {
    for (float &level : x->meterLevel) peaklim_store(level, 0.0f);
    for (int32_t c = 0; c < kPeaklimChannels; ++c)
        if (outs[c] != ins[c]) std::memmove(outs[c], ins[c], size_t(frames) * sizeof(double));
}

void peaklimPerform64(t_object *o, t_object *, double **ins, t_atom_long numins, double **outs,
                      t_atom_long numouts, t_atom_long frames, t_atom_long, void *) {
    auto *x = reinterpret_cast<t_peaklim *>(o);
    if (!peaklimStereo(ins, numins, outs, numouts) || frames <= 0) return;
    float **conv = x->conversion;
    if (!conv[kConvertInLeft] || frames > x->conversionSize) {
        peaklimPassThrough64(x, ins, outs, frames);
        return;
    }
    copy_32from64(conv[kConvertInLeft], ins[0], frames);
    copy_32from64(conv[kConvertInRight], ins[1], frames);
    peaklim_process(x, conv[kConvertInLeft], conv[kConvertInRight], conv[kConvertOutLeft], conv[kConvertOutRight],
                    int32_t(std::min<t_atom_long>(frames, INT32_MAX)));
    copy_64from32(outs[0], conv[kConvertOutLeft], frames);
    copy_64from32(outs[1], conv[kConvertOutRight], frames);
}

void peaklimPerform64Blocked(t_object *o, t_object *, double **ins, t_atom_long numins, double **outs,
                             t_atom_long numouts, t_atom_long frames, t_atom_long, void *) {
    auto *x = reinterpret_cast<t_peaklim *>(o);
    if (!peaklimStereo(ins, numins, outs, numouts) || frames <= 0) return;
    peaklimRunBlocked(x, ins[0], ins[1], outs[0], outs[1], frames);
}

void peaklimStartBlocked(t_peaklim *x) {
    set_zero(x->blockOut[kPeaklimLeft], kPeaklimBlock);
    set_zero(x->blockOut[kPeaklimRight], kPeaklimBlock);
    x->blockPosition = 0;
}

void peaklimRefuseVectorSize(t_peaklim *x, t_object *reporter, t_atom_long n) {
    object_error(reporter, "%s: Processing disabled. Signal vector size needs to be less than %ld (currently %ld)",
                 kPeaklimDisplayName, long(kPeaklimMaxVector), long(n));
    peaklim_bypass(x, 1);
}

// Tells what the set-up chose: the bypass as it now stands, then [3].
void peaklimReportSetUp(t_peaklim *x) {
    peaklim_sendparam(x, kParamBypass);
    peaklim_sendmarker(x, kDspSetUpMarker);
}

// Four buffers of n samples, or none: on failure the signal passes through
// with the bypass on, as for an oversized vector.
void peaklimAllocateConversion(t_peaklim *x, t_atom_long n) {
    peaklim_freeconversion(x);
    const bool sizeUsable = n > 0 && uint64_t(n) <= UINT64_MAX / sizeof(float);
    bool complete = sizeUsable;
    for (float *&buffer : x->conversion) {
        buffer = complete ? reinterpret_cast<float *>(sysmem_newptr(uint64_t(n) * sizeof(float))) : nullptr;
        complete = complete && buffer;
    }
    if (complete) {
        x->conversionSize = n;
        return;
    }
    peaklim_freeconversion(x);
    object_error(&x->ob.z_ob, "%s: Processing disabled. No memory for signal vector size %ld", kPeaklimDisplayName,
                 long(n));
    peaklim_bypass(x, 1);
}

} // namespace

void peaklim_freeconversion(t_peaklim *x) {
    for (float *&buffer : x->conversion) {
        sysmem_freeptr(buffer);
        buffer = nullptr;
    }
    x->conversionSize = 0;
}

void peaklim_dsp(t_peaklim *x, t_signal **sp, int16_t *) {
    const t_atom_long n = sp[0]->s_n;
    auto word = [](const void *p) { return reinterpret_cast<t_int>(p); };
    const t_int args[] = {word(sp[0]->s_vec), word(sp[1]->s_vec), word(sp[2]->s_vec), word(sp[3]->s_vec), t_int(n),
                          word(x)};
    if (peaklimRunsBlocked(n)) {
        dsp_add(peaklimPerformBlocked, 6, args[0], args[1], args[2], args[3], args[4], args[5]);
        peaklimStartBlocked(x);
    } else if (n > kPeaklimMaxVector) {
        peaklimRefuseVectorSize(x, nullptr, n);
    }
    peaklimReportSetUp(x);
    if (!peaklimRunsBlocked(n)) dsp_add(peaklimPerform, 6, args[0], args[1], args[2], args[3], args[4], args[5]);
}

void peaklim_dsp64(t_peaklim *x, t_object *chain, int16_t *, double, t_atom_long maxvectorsize, t_atom_long) {
    const t_atom_long n = maxvectorsize;
    if (peaklimRunsBlocked(n)) {
        dsp_add64(chain, &x->ob.z_ob, peaklimPerform64Blocked, 0, nullptr);
        peaklimStartBlocked(x);
    } else if (n > kPeaklimMaxVector) {
        peaklimRefuseVectorSize(x, &x->ob.z_ob, n);
    }
    peaklimReportSetUp(x);
    peaklimAllocateConversion(x, n);
    if (!peaklimRunsBlocked(n)) dsp_add64(chain, &x->ob.z_ob, peaklimPerform64, 0, nullptr);
}
