// The parameter records of qlv.peaklim~ and the lists its parameter outlet
// sends: [id, name, value, minimum, maximum, display value, unit], the
// display value truncated toward zero to a whole number.
#include <cstring>

#include "limiter_settings.h"
#include "peaklim_object.h"

namespace {

// Builds each parameter's record from a constant table and sends its value as a seven-atom list.
// peaklim_initparams fills the fixed atoms once; peaklim_sendparam then rewrites just the value
// and display atoms before sending. The records must be filled before a setting message arrives,
// because the object clamps against their minimum and maximum.
struct PeaklimParamSpec {
    const char *name;
    int32_t minimum;
    int32_t maximum;
    const char *unit;
    int32_t display;
};

// Rows must follow t_peaklim_param_index, since that index picks both the row and the record.
constexpr PeaklimParamSpec kPeaklimParamSpecs[kParamCount] = {
    {"bypass", 0, 1, "toggle", kDisplayPlain},   {"threshold", 0, 100, "dB", kDisplayDecibels},
    {"mode", 0, 1, "setting", kDisplayPlain},    {"ingain", 0, 100, "dB", kDisplayDecibels},
    {"outgain", 0, 100, "dB", kDisplayDecibels},
};

// Taking the array by reference makes sizeof give 16 rather than a pointer's size. Longer names
// are cut to 15 characters, and the last byte is always zero.
void peaklimCopyName(char (&to)[16], const char *from) {
    std::strncpy(to, from, sizeof to - 1);
    to[sizeof to - 1] = 0;
}

void peaklim_param_fill(t_peaklim_param *p) {
    atom_setlong(&p->list[0], p->id);
    atom_setsym(&p->list[1], gensym(p->name));
    atom_setlong(&p->list[kParamListValue], 0);
    atom_setlong(&p->list[3], p->minimum);
    atom_setlong(&p->list[4], p->maximum);
    atom_setlong(&p->list[kParamListDisplay], 0);
    atom_setsym(&p->list[6], gensym(p->unit));
}

} // namespace

void peaklim_initparams(t_peaklim *x) {
    for (int32_t i = 0; i < kParamCount; ++i) {
        t_peaklim_param &p = x->params[i];
        const PeaklimParamSpec &spec = kPeaklimParamSpecs[i];
        // All records share id 0, so a receiver tells the lists apart by the name atom.
        p.id = 0;
        peaklimCopyName(p.name, spec.name);
        p.minimum = spec.minimum;
        p.maximum = spec.maximum;
        peaklimCopyName(p.unit, spec.unit);
        p.display = spec.display;
        peaklim_param_fill(&p);
    }
}

int32_t peaklim_paramvalue(const t_peaklim *x, t_peaklim_param_index which) {
    switch (which) {
    case kParamBypass: return peaklim_load(x->bypass);
    case kParamThreshold: return peaklim_load(x->threshold);
    case kParamMode: return peaklim_load(x->mode);
    case kParamInGain: return peaklim_load(x->inGain);
    case kParamOutGain: return peaklim_load(x->outGain);
    // Listed without a default, so a compiler that checks enum switches can point out a newly
    // added parameter; this value returns 0.
    case kParamCount: break;
    }
    return 0;
}

void peaklim_sendparam(t_peaklim *x, t_peaklim_param_index which) {
    t_peaklim_param &p = x->params[which];
    // Loaded once, so the value and display atoms agree even if the setting changes meanwhile.
    const int32_t value = peaklim_paramvalue(x, which);
    atom_setlong(&p.list[kParamListValue], value);
    atom_setlong(&p.list[kParamListDisplay], t_atom_long(peaklim_displayvalue(value, p.display)));
    outlet_list(x->paramOutlet, nullptr, kParamListLength, p.list);
}

void peaklim_sendmarker(t_peaklim *x, t_atom_long marker) {
    t_atom a;
    atom_setlong(&a, marker);
    // A length of one distinguishes a marker from the parameter lists on the same outlet.
    outlet_list(x->paramOutlet, nullptr, 1, &a);
}
