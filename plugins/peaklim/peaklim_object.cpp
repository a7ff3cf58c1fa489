// The qlv.peaklim~ class: its declaration through the older class
// interface, the instance's life, the setting messages with their lists,
// the meters and the assist texts. The plug-in carries the properties that
// mark it as one of the runtime's own plug-ins and its product version,
// which the loader compares with the runtime's.
//
// Settings reach the audio thread as single 32-bit values through
// std::atomic_ref; the message side never writes a channel's state: it hands
// over the ceiling and, for a new mode, a request that the block routine
// takes up before its next block.
#include <cstring>

#include "limiter_settings.h"
#include "peaklim_object.h"

TESSEL_OBJECT_PROPERTIES("{\"h31factoryexternal\" : \"yes\"}");
TESSEL_PRODUCT_VERSION(7, 3, 5, 0);

namespace {

t_messlist *peaklimClass = nullptr;

constexpr int32_t kMeterIntervalAtStart = 25; // ms
constexpr int32_t kMeterIntervalMin = 1;
constexpr int32_t kMeterIntervalMax = 1000;
// A meter reads this minus the channel's level: 250 is no reduction.
constexpr float kMeterNoReduction = 250.0f;
constexpr t_atom_long kSettingsSentMarker = 2;
constexpr t_atom_long kAssistInlet = 1;

// At or above the maximum gives the maximum, else below the minimum the
// minimum.
int32_t peaklimClampSetting(const t_peaklim *x, t_peaklim_param_index which, t_atom_long v) {
    const t_peaklim_param &p = x->params[which];
    if (v >= p.maximum) return p.maximum;
    if (v < p.minimum) return p.minimum;
    return int32_t(v);
}

// Stores a setting, sends its list, then recomputes what depends on it.
void peaklimSetSetting(t_peaklim *x, t_peaklim_param_index which, int32_t &field, t_atom_long v, int32_t reinit) {
    peaklim_store(field, peaklimClampSetting(x, which, v));
    peaklim_sendparam(x, which);
    peaklim_updategains(x, reinit);
}

void peaklimThreshold(t_peaklim *x, t_atom_long v) { peaklimSetSetting(x, kParamThreshold, x->threshold, v, 0); }
void peaklimInGain(t_peaklim *x, t_atom_long v) { peaklimSetSetting(x, kParamInGain, x->inGain, v, 0); }
void peaklimOutGain(t_peaklim *x, t_atom_long v) { peaklimSetSetting(x, kParamOutGain, x->outGain, v, 0); }
// A new mode empties the look-ahead and resets the gains: requested here,
// done by the audio side before its next block.
void peaklimMode(t_peaklim *x, t_atom_long v) { peaklimSetSetting(x, kParamMode, x->mode, v, 1); }

void peaklimSaveSettings(t_peaklim *x) {
    for (int32_t i = 0; i < kParamCount; ++i) peaklim_sendparam(x, t_peaklim_param_index(i));
    peaklim_sendmarker(x, kSettingsSentMarker);
}

void peaklimSendMeters(t_peaklim *x) {
    for (int32_t c = 0; c < kPeaklimChannels; ++c)
        atom_setlong(&x->meterList[c], t_atom_long(kMeterNoReduction - peaklim_load(x->meterLevel[c])));
    outlet_list(x->meterOutlet, nullptr, kPeaklimChannels, x->meterList);
}

// The clock re-arms itself first, so the interval holds whatever the send
// costs; a queue element still pending is not queued twice, so a slow main
// thread sends one list, not a backlog.
void peaklimMeterTick(t_peaklim *x) {
    clock_delay(x->meterClock, peaklim_load(x->meterInterval));
    qelem_set(x->meterQelem);
}

void peaklimMeters(t_peaklim *x, t_atom_long on) {
    if (on) clock_delay(x->meterClock, 0);
    else clock_unset(x->meterClock);
}

void peaklimMeterRate(t_peaklim *x, t_atom_long ms) {
    const int32_t interval = ms < kMeterIntervalMin   ? kMeterIntervalMin
                             : ms > kMeterIntervalMax ? kMeterIntervalMax
                                                      : int32_t(ms);
    peaklim_store(x->meterInterval, interval); // the next tick takes it up
}

void peaklimAssist(t_peaklim *, void *, t_atom_long kind, t_atom_long index, char *text) {
    static const char *const inlets[] = {"(signal) Left Input Channel", "(signal) Right Input Channel"};
    static const char *const outlets[] = {"(signal) Left Output Channel", "(signal) Right Output Channel",
                                          "(list) Parameter Output", "(list) Meter Output"};
    const char *const *texts = kind == kAssistInlet ? inlets : outlets;
    const t_atom_long count = kind == kAssistInlet ? 2 : 4;
    if (text && index >= 0 && index < count) std::strcpy(text, texts[index]);
}

void *peaklimNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<t_peaklim *>(newobject(peaklimClass));
    if (!x) return nullptr;
    x->bypass = 0;
    x->threshold = 50;
    x->mode = 0;
    x->inGain = 50;
    x->outGain = 50;
    peaklim_updategains(x, 1);
    peaklim_applypending(x); // no audio runs yet: set the channels up now
    peaklim_initparams(x);
    x->meterClock = clock_new(x, reinterpret_cast<method>(peaklimMeterTick));
    x->meterInterval = kMeterIntervalAtStart;
    x->meterQelem = qelem_new(x, reinterpret_cast<method>(peaklimSendMeters));
    z_dsp_setup(&x->ob, 2);
    x->ob.z_misc = 1; // outputs must not share the inputs' buffers
    // Each new outlet stands left of the others: made right to left.
    x->meterOutlet = outlet_new(x, "list");
    x->paramOutlet = outlet_new(x, "list");
    outlet_new(x, "signal");
    outlet_new(x, "signal");
    return x;
}

void peaklimFree(t_peaklim *x) {
    z_dsp_free(&x->ob);
    if (x->meterQelem) qelem_free(x->meterQelem);
    if (x->meterClock) freeobject(reinterpret_cast<t_object *>(x->meterClock));
    peaklim_freeconversion(x);
}

} // namespace

void peaklim_bypass(t_peaklim *x, t_atom_long v) { peaklimSetSetting(x, kParamBypass, x->bypass, v, 0); }

extern "C" TESSEL_API void ext_main(void *) {
    setup(&peaklimClass, reinterpret_cast<method>(peaklimNew), reinterpret_cast<method>(peaklimFree),
          int32_t(sizeof(t_peaklim)), nullptr, ATOMTYPE_GIMME, 0);
    addmess(reinterpret_cast<method>(peaklimSaveSettings), "saveSettings", 0);
    addmess(reinterpret_cast<method>(peaklimSendMeters), "meterData", 0);
    addmess(reinterpret_cast<method>(peaklimMeters), "meters", ATOMTYPE_LONG, 0);
    addmess(reinterpret_cast<method>(peaklimMeterRate), "meterRate", ATOMTYPE_LONG, 0);
    addmess(reinterpret_cast<method>(peaklim_bypass), "bypass", ATOMTYPE_LONG, 0);
    addmess(reinterpret_cast<method>(peaklimThreshold), "threshold", ATOMTYPE_LONG, 0);
    addmess(reinterpret_cast<method>(peaklimOutGain), "outgain", ATOMTYPE_LONG, 0);
    addmess(reinterpret_cast<method>(peaklimInGain), "ingain", ATOMTYPE_LONG, 0);
    addmess(reinterpret_cast<method>(peaklimMode), "mode", ATOMTYPE_LONG, 0);
    addmess(reinterpret_cast<method>(peaklim_dsp), "dsp", ATOMTYPE_CANT, 0);
    addmess(reinterpret_cast<method>(peaklim_dsp64), "dsp64", ATOMTYPE_CANT, 0);
    addmess(reinterpret_cast<method>(peaklimAssist), "assist", ATOMTYPE_CANT, 0);
    z_add_signalmethod();
}
