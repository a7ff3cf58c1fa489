// What the parts of the qlv.peaklim~ object share: the parameter lists and
// the setting handlers its DSP set-up calls, and the set-up methods its
// class declares.
#pragma once

#include "peaklim.h"

// The name the console errors give the object.
inline constexpr const char *kPeaklimDisplayName = "Quorvex Peak Limiter";

// The five parameter records with their names, ranges, units and display
// kinds, and their lists (value and display atoms 0 until first sent).
void peaklim_initparams(t_peaklim *x);
// The stored value of a parameter.
int32_t peaklim_paramvalue(const t_peaklim *x, t_peaklim_param_index which);
// Sends a parameter's list with its current value and display value.
void peaklim_sendparam(t_peaklim *x, t_peaklim_param_index which);
// Sends a one-element list on the parameter outlet: 2 after the settings,
// 3 after a DSP set-up.
void peaklim_sendmarker(t_peaklim *x, t_atom_long marker);

// The "bypass" handler.
void peaklim_bypass(t_peaklim *x, t_atom_long v);

// The DSP set-up methods, "dsp" (32-bit) and "dsp64".
void peaklim_dsp(t_peaklim *x, t_signal **sp, int16_t *count);
void peaklim_dsp64(t_peaklim *x, t_object *chain, int16_t *count, double samplerate, t_atom_long maxvectorsize,
                   t_atom_long flags);
// Frees the 64-bit way's buffers.
void peaklim_freeconversion(t_peaklim *x);
