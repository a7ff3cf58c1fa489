// A stereo block through the limiter: both channel limiters, the output
// gain, and the meter levels of the block.
#pragma once

#include <cstdint>

struct t_peaklim;

// Processes n samples of both channels (32-bit buffers). Outputs may be the
// inputs' buffers. While bypassed, or for n outside 40..2048, the inputs
// are copied to the outputs and the meters read no reduction.
void peaklim_process(t_peaklim *x, const float *inL, const float *inR, float *outL, float *outR, int32_t n);
