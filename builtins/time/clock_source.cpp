// Clock sources: where a transport's position, running state, tempo, time
// signature and sample rate come from. The built-in source "internal" reads
// them from the transport itself; a named source made for outside code (a
// plug-in host) answers with stand-in values until its provider fills in
// the operations, and tells attached transports about changes by
// notification. Sources stay for the whole run.
//
// "internal" computes the position from the scheduler's milliseconds and a
// reference point (reference ticks at a reference time, moved by start, stop,
// seek and every tempo change); a named source calls the five operations its
// provider filled in. Until then (no plug-in host runs here) a named source
// reports position 0, stopped, tempo 127 (a value no caller depends on, which
// shows at once that no provider is there) and 4/4. The sample rate is the
// "getsr" answer of the object bound to "dsp", 44100 while none is.
#include <cstring>
#include <vector>

#include "builtins/time/transport_record.h"
#include "object/liveness.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace {

using namespace tessel::builtins::time;

// A new named source reports this tempo until its provider fills it in.
constexpr double kUnfilledSourceTempo = 127.0;

t_class *clockSourceClass = nullptr;
t_itm_clocksource *internalSourceRecord = nullptr;
t_itm_clocksource *defaultSourceRecord = nullptr;

// In the order they were made; never freed, as the sources.
std::vector<t_itm_clocksource *> &clockSources() {
    static auto *all = new std::vector<t_itm_clocksource *>;
    return *all;
}

// The audio engine's sample rate: "getsr" of the object bound to "dsp";
// 0 (read as 44100) when none is bound.
double engineSampleRate() {
    double sr = 0;
    auto *dsp = static_cast<t_object *>(gensym("dsp")->s_thing);
    if (dsp && tessel::object::isLiveObject(dsp)) object_method(dsp, gensym("getsr"), &sr);
    return sr;
}

void internalTicks(t_itm_clocksource *, t_itm *x, double *ticks) {
    if (!ticks) return;
    if (!x->running) {
        *ticks = x->refticks;
    } else if (x->currenttasktime != 0) {
        *ticks = x->currenttasktime;
    } else {
        *ticks = (transportNow(x) - x->refsystime) * x->ticksperms + x->refticks;
    }
}
t_atom_long internalState(t_itm_clocksource *, t_itm *x) { return x->running; }
void internalTempo(t_itm_clocksource *, t_itm *x, double *bpm) {
    if (bpm) *bpm = x->tempo;
}
void internalSignature(t_itm_clocksource *, t_itm *x, int32_t *n, int32_t *d) {
    if (n) *n = x->numerator;
    if (d) *d = x->denominator;
}
void engineRate(t_itm_clocksource *, t_itm *, double *sr) {
    if (sr) *sr = engineSampleRate();
}

void unfilledTicks(t_itm_clocksource *, t_itm *, double *ticks) {
    if (ticks) *ticks = 0;
}
t_atom_long unfilledState(t_itm_clocksource *, t_itm *) { return 0; }
void unfilledTempo(t_itm_clocksource *, t_itm *, double *bpm) {
    if (bpm) *bpm = kUnfilledSourceTempo;
}
void unfilledSignature(t_itm_clocksource *, t_itm *, int32_t *n, int32_t *d) {
    if (n) *n = 4;
    if (d) *d = 4;
}

t_itm_clocksource *makeClockSource(t_symbol *name) {
    auto *s = static_cast<t_itm_clocksource *>(object_alloc(clockSourceClass));
    if (!s) return nullptr;
    s->name = name;
    s->getticks = unfilledTicks;
    s->getstate = unfilledState;
    s->gettempo = unfilledTempo;
    s->gettimesignature = unfilledSignature;
    s->getsamplerate = engineRate;
    object_register(gensym("nobox"), symbol_unique(), s);
    clockSources().push_back(s);
    return s;
}

} // namespace

namespace tessel::builtins::time {

void clockSourcesInit() {
    if (clockSourceClass) return;
    clockSourceClass = class_new("itm_clocksource", nullptr, nullptr, int32_t(sizeof(t_itm_clocksource)), nullptr, 0);
    class_register(gensym("nobox"), clockSourceClass);
    internalSourceRecord = makeClockSource(gensym("internal"));
    if (internalSourceRecord) {
        internalSourceRecord->getticks = internalTicks;
        internalSourceRecord->getstate = internalState;
        internalSourceRecord->gettempo = internalTempo;
        internalSourceRecord->gettimesignature = internalSignature;
    }
    defaultSourceRecord = internalSourceRecord;
}

t_itm_clocksource *internalSource() { return internalSourceRecord; }
t_itm_clocksource *defaultClockSource() { return defaultSourceRecord; }

} // namespace tessel::builtins::time

t_itm_clocksource *itm_clocksource_getnamed(t_symbol *name, t_atom_long create) {
    ensureTimingClasses();
    if (!name) return nullptr;
    for (t_itm_clocksource *s : clockSources())
        if (s->name == name) return s;
    return create ? makeClockSource(name) : nullptr;
}

void itm_getclocksources(int32_t *count, t_symbol ***names) {
    ensureTimingClasses();
    if (count) *count = 0;
    if (names) *names = nullptr;
    if (!count || !names) return;
    const auto &all = clockSources();
    if (all.empty()) return;
    auto **out = reinterpret_cast<t_symbol **>(sysmem_newptr(t_atom_long(sizeof(t_symbol *) * all.size())));
    if (!out) return;
    for (size_t i = 0; i < all.size(); ++i) out[i] = all[i]->name;
    *count = int32_t(all.size());
    *names = out;
}
