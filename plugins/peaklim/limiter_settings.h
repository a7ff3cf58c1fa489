// From the limiter object's 0..100 settings to what the signal path uses:
// the ceiling, the output-gain factor and the timing of each mode; and the
// display values the parameter lists carry.
#pragma once

#include <cstddef>
#include <cstdint>

struct t_peaklim;

// The gain law of every 0..100 setting, 16^((v - 50)/50), in double
// precision: 0.0625 at 0, 1 at 50, 16 at 100.
double peaklim_gain(int32_t v);

// Recomputes the output-gain switch and factor and the ceiling from the
// settings and hands the ceiling to the audio side; with reinit non-zero it
// also asks for both channel limiters to be set up for the current mode.
// The channels take either up at the start of the next processing call
// (peaklim_applypending).
void peaklim_updategains(t_peaklim *x, int32_t reinit);
// Gives both channels what peaklim_updategains handed over. The audio side
// calls it before each block; the constructor calls it once, before any.
void peaklim_applypending(t_peaklim *x);

// The display value of a setting of the given kind: the value itself for
// kind 0, decibels in quarter steps from -24 to +24 for kind 31; the other
// kinds are the multiband engine's settings (limiter_display.cpp).
double peaklim_displayvalue(int32_t value, int32_t kind);
// The text form of the kinds that show as words (34 to 38), written into
// text (of size bytes, NUL-terminated); returns 1 when it wrote, 0 for other
// kinds, which leave the buffer untouched.
int32_t peaklim_displaytext(char *text, size_t size, int32_t value, int32_t kind);
// x to the nearest multiple of 1/g, halves away from zero.
double peaklim_quantize(double x, double g);

// The base-10 logarithm of the larger of x and 0.000001, in double
// precision (the block minimum gain is widened from single precision).
double log10_floor(double x);
// Clamps to 0..255.
int32_t clamp_u8(int32_t v);
