// Time units and the bar grid: milliseconds, samples and ticks under a
// transport's tempo and sample rate; bars, beats and units from tick 0
// under a time signature, or from the transport's bar reference; the
// note-value names; the distance to the next grid line. Beat length b is
// resolution x 4 / denominator, bar length numerator x b.
//
// Milliseconds count 480 ticks per quarter note, bars, beats and note values
// the process-wide resolution (a read-only quickmap of the 22 names).
// Positions before the bar reference count bars back from the reference (the
// bar truncated toward zero would be one bar late there).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "builtins/time/transport_record.h"
#include "tessel/kernel/quickmap.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::builtins::time;

namespace {

// The position form counts bars and beats from 1, the duration form from 0.
int32_t positionBase(t_atom_long position) { return position ? 1 : 0; }

// Bars and beats are counted in 64 bits, so a count at the end of the 32-bit
// range (a triple of huge numbers, a position far off) does not overflow on
// its way, and saturates where it is stored.
int32_t saturate32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

struct Grid {
    int32_t numerator;
    double beat;       // b
    double bar;        // B
    int32_t wholeBeat; // b truncated
};

Grid gridOf(int32_t numerator, int32_t denominator) {
    if (denominator == 0) denominator = 1;
    Grid g;
    g.numerator = numerator;
    g.beat = resolution() * 4.0 / double(denominator);
    g.bar = double(numerator) * g.beat;
    g.wholeBeat = truncate32(g.beat);
    return g;
}

Grid gridOf(t_itm *x) {
    int32_t n = 4, d = 4;
    itm_gettimesignature(x, &n, &d);
    return gridOf(n, d);
}

// Whole ticks within the beat, from the truncated magnitude.
int32_t beatRemainder(double ticks, const Grid &g) {
    if (g.wholeBeat <= 0) return 0;
    return truncate32(std::fabs(ticks)) % g.wholeBeat;
}

double bbuToTicksFromZero(const Grid &g, int32_t bars, int32_t beats, double units, int32_t p) {
    int64_t beatsCounted = (p == 1 && beats != 0) ? int64_t(beats) - 1 : beats;
    if (bars >= 0) {
        int64_t barsCounted = (p == 1 && bars != 0) ? int64_t(bars) - 1 : bars;
        return double(barsCounted) * g.bar + double(beatsCounted) * g.beat + units;
    }
    int64_t k = g.numerator - beatsCounted;
    if (k < 0) k = 0;
    return double(int64_t(bars) + p) * g.bar - double(k) * g.beat + units;
}

void ticksToBbuFromZero(const Grid &g, double c, int32_t p, int32_t *bars, int32_t *beats, double *units) {
    int32_t x = g.bar != 0 ? truncate32(c / g.bar) : 0;
    int32_t r = beatRemainder(c, g);
    int64_t outBars;
    int32_t outBeats;
    double outUnits;
    if (c >= 0) {
        outBars = int64_t(x) + p;
        outBeats = truncate32((c - double(x) * g.bar) / g.beat + p);
        outUnits = r;
    } else {
        outBars = int64_t(x) - p;
        outBeats = truncate32(g.numerator + p - (std::fabs(c) - std::fabs(double(x)) * g.bar) / g.beat);
        outUnits = r != 0 ? g.beat - r : 0;
    }
    if (bars) *bars = saturate32(outBars);
    if (beats) *beats = outBeats;
    if (units) *units = outUnits;
}

// Ticks per note value, plain ("n"), dotted ("nd") and triplet ("nt"), at
// 480 ticks per quarter note.
struct NoteValue {
    const char *name;
    int32_t ticks;
};
constexpr NoteValue kNoteValues[] = {
    {"1nd", 2880}, {"1n", 1920}, {"2nd", 1440}, {"1nt", 1280}, {"2n", 960},   {"4nd", 720}, {"2nt", 640}, {"4n", 480},
    {"8nd", 360},  {"4nt", 320}, {"8n", 240},   {"16nd", 180}, {"8nt", 160},  {"16n", 120}, {"32nd", 90}, {"16nt", 80},
    {"32n", 60},   {"64nd", 45}, {"32nt", 40},  {"64n", 30},   {"128nd", 22}, {"128n", 15},
};

t_quickmap *noteValues = nullptr;

t_symbol *ticksKey(int32_t ticks) { return reinterpret_cast<t_symbol *>(intptr_t(ticks)); }

} // namespace

namespace tessel::builtins::time {

int32_t truncate32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(INT32_MAX)) return INT32_MAX;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(v);
}

void buildNoteValues() {
    if (noteValues) return;
    noteValues = quickmap_new();
    if (!noteValues) return;
    quickmap_readonly(noteValues, 1);
    for (const NoteValue &v : kNoteValues) quickmap_add(noteValues, gensym(v.name), ticksKey(v.ticks));
}

double noteValueTicks(t_symbol *name, bool *found) {
    t_symbol *value = nullptr;
    bool ok = noteValues && name && quickmap_lookup_key1(noteValues, name, &value) == KERNEL_ERR_NONE;
    if (found) *found = ok;
    return ok ? double(reinterpret_cast<intptr_t>(value)) : 0;
}

t_symbol *noteValueName(int32_t ticks) {
    t_symbol *name = nullptr;
    if (!noteValues || ticks <= 0) return nullptr;
    if (quickmap_lookup_key2(noteValues, ticksKey(ticks), &name) != KERNEL_ERR_NONE) return nullptr;
    return name;
}

void ticksToPosition(t_itm *x, double ticks, int32_t *bars, int32_t *beats, double *units) {
    Grid g = gridOf(x);
    const BarReference &ref = x->barref;
    double d = ticks - ref.ticks;
    int64_t whole = g.bar != 0 ? truncate32(d / g.bar) : 0;
    int32_t r = beatRemainder(d, g);
    int64_t outBeats;
    double outUnits;
    if (d < 0) {
        outBeats = truncate32(g.numerator - (std::fabs(d) - std::fabs(double(whole)) * g.bar) / g.beat);
        outUnits = r != 0 ? g.beat - r : 0;
    } else {
        outBeats = truncate32((d - double(whole) * g.bar) / g.beat);
        outUnits = r;
    }
    outUnits += ref.units + (d - std::trunc(d));
    // The carry is at the resolution, not at the beat length.
    if (outUnits >= resolution()) {
        outBeats += 1;
        outUnits -= resolution();
    }
    outBeats += ref.beat;
    if (outBeats > g.numerator) {
        whole += 1;
        outBeats -= g.numerator;
    }
    // Before the reference the bar count truncates toward it, which is one
    // bar late: the beats were counted back from the bar after.
    if (d < 0) whole -= 1;
    if (bars) *bars = saturate32(ref.bar + whole);
    if (beats) *beats = saturate32(outBeats);
    if (units) *units = outUnits;
}

double positionToTicks(t_itm *x, int32_t bars, int32_t beats, double units) {
    Grid g = gridOf(x);
    const BarReference &ref = x->barref;
    int64_t c = int64_t(bars) - ref.bar;
    if (c < 0) return bbuToTicksFromZero(g, bars, beats, units, 1);
    double f = units - ref.units;
    int64_t beatsFrom = int64_t(beats) - ref.beat;
    if (f < 0) {
        beatsFrom -= 1;
        f += resolution();
    }
    if (beatsFrom < 0) {
        beatsFrom += g.numerator;
        c -= 1;
    }
    double t;
    if (c >= 0) {
        t = double(c) * g.bar + double(beatsFrom) * g.beat + f;
    } else {
        int64_t k = g.numerator - beatsFrom;
        if (k < 0) k = 0;
        t = double(c) * g.bar - double(k) * g.beat + f;
    }
    if (t < 0) return bbuToTicksFromZero(g, bars, beats, units, 1);
    return t + ref.ticks;
}

void itm_updatebarref(t_itm *x, double from, double to) {
    if (!isInternal(x) || to < 0) return;
    if (to < from) {
        Grid g = gridOf(x);
        int32_t bars = g.bar != 0 ? truncate32(to / g.bar) : 0;
        int32_t beats = truncate32((to - double(bars) * g.bar) / g.beat);
        int32_t units = g.wholeBeat > 0 ? truncate32(to) % g.wholeBeat : 0;
        int32_t bar = saturate32(int64_t(bars) + 1);
        x->barref = x->resetbarcount ? BarReference{to, bar, 1, 0}
                                     : BarReference{to, bar, saturate32(int64_t(beats) + 1), double(units)};
        return;
    }
    int32_t bar = 0, beat = 0;
    double units = 0;
    ticksToPosition(x, to, &bar, &beat, &units);
    if (!x->resetbarcount) {
        x->barref = BarReference{to, bar, beat, units};
    } else if (beat > 1 || units > 240.0) {
        x->barref = BarReference{to, saturate32(int64_t(bar) + 1), 1, 0};
    } else {
        x->barref = BarReference{to, bar, beat, 0};
    }
}

} // namespace tessel::builtins::time

t_atom_long itm_isunitfixed(t_symbol *unit) {
    return unit && (unit == gensym("ms") || unit == gensym("hz") || unit == gensym("hh:mm:ss") ||
                    unit == gensym("samples"))
               ? 1
               : 0;
}

double itm_mstoticks(t_itm *x, double ms) {
    double t = x ? sourceTempo(x) : kDefaultTempo;
    return t / 60000.0 * ms * kMsTicksPerQuarter;
}

double itm_tickstoms(t_itm *x, double ticks) {
    double t = x ? sourceTempo(x) : kDefaultTempo;
    return 60000.0 / t * (ticks / kMsTicksPerQuarter);
}

double itm_mstosamps(t_itm *x, double ms) {
    double f = x ? sourceSampleRate(x) : kDefaultSampleRate;
    return f * ms * 0.001;
}

double itm_sampstoms(t_itm *x, double samples) {
    double f = x ? sourceSampleRate(x) : kDefaultSampleRate;
    return samples / (f * 0.001);
}

void itm_barbeatunitstoticks_timesig(int32_t numerator, int32_t denominator, int32_t bars, int32_t beats, double units,
                                     double *ticks, t_atom_long position) {
    if (ticks) *ticks = bbuToTicksFromZero(gridOf(numerator, denominator), bars, beats, units, positionBase(position));
}

void itm_tickstobarbeatunits_timesig(int32_t numerator, int32_t denominator, double ticks, int32_t *bars,
                                     int32_t *beats, double *units, t_atom_long position) {
    ticksToBbuFromZero(gridOf(numerator, denominator), ticks, positionBase(position), bars, beats, units);
}

void itm_barbeatunitstoticks(t_itm *x, int32_t bars, int32_t beats, double units, double *ticks, t_atom_long position) {
    if (!x || !ticks) return;
    if (position) *ticks = positionToTicks(x, bars, beats, units);
    else *ticks = bbuToTicksFromZero(gridOf(x), bars, beats, units, 0);
}

void itm_tickstobarbeatunits(t_itm *x, double ticks, int32_t *bars, int32_t *beats, double *units,
                             t_atom_long position) {
    if (!x) return;
    if (position) ticksToPosition(x, ticks, bars, beats, units);
    else ticksToBbuFromZero(gridOf(x), ticks, 0, bars, beats, units);
}

double itm_nextunit(t_itm *x, double unitticks) {
    if (!x || unitticks == 0 || !std::isfinite(unitticks)) return 0;
    double n = itm_getticks(x);
    double ratio = n / unitticks;
    int32_t q = truncate32(ratio);
    if (double(q) == ratio) return 0;
    return double(q) * unitticks + unitticks - n;
}

double itm_nextbeat(t_itm *x) {
    if (!x) return 0;
    int32_t n = 4, d = 4;
    itm_gettimesignature(x, &n, &d);
    if (d == 0) d = 1;
    return itm_nextunit(x, resolution() * 4.0 / double(d));
}
