// The atom forms of times: itm_format shows a time in one of the eight
// units, itm_parse reads what users type (a number, a number and a unit,
// several numbers, or a symbol such as 4n, 1:02:03.250 or 2.1.240) into
// ticks or milliseconds under a transport's tempo.
//
// Numbers in symbols are read with strtoll, so out-of-range fields saturate.
// "0:0:1.5" reads as 1005 ms, kept as it is: the field after the point is a
// count of milliseconds, as the hh:mm:ss.ms form means everywhere else
// ("1:02:03.250" is 250 ms).
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "builtins/time/transport_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::builtins::time;

namespace {

// Converts between lists of atoms and time values held as ticks or milliseconds. itm_parse picks a
// reader by the shape of its input: parseSymbol for a symbol, parseNumberWithUnit for a number and
// a unit, parseNumbers for longer lists. These readers fill a ParseOut, which itm_parse clamps if
// asked and copies to the caller's pointers on success. itm_format goes the other way, choosing
// the atom count and the stored form by unit. The TIME_OPT flags steer both directions, and unit
// names are interned symbols compared by pointer.
struct Units {
    t_symbol *ms, *hms, *hz, *samples, *ticks, *bbuLong, *bbu, *notevalues;
};
// The symbols are made once, on the first call, and not during static initialisation, when the
// symbol table might not be ready.
const Units &units() {
    static const Units u{gensym("ms"),    gensym("hh:mm:ss"),         gensym("hz"),  gensym("samples"),
                         gensym("ticks"), gensym("bars.beats.units"), gensym("bbu"), gensym("notevalues")};
    return u;
}

// Decides in itm_parse whether a trailing symbol is a unit. Both "bars.beats.units" and its short
// form "bbu" count.
bool isUnitName(t_symbol *s) {
    const Units &u = units();
    return s == u.ms || s == u.hms || s == u.hz || s == u.samples || s == u.ticks || s == u.bbuLong || s == u.bbu ||
           s == u.notevalues;
}

bool isBbuUnit(t_symbol *s) { return s == units().bbu || s == units().bbuLong; }

// Up to `count` integers separated by the given characters in turn, as
// sscanf's "%ld" reads them (leading blanks, a sign); fields that are not
// there stay 0. Values beyond the 64-bit range saturate.
void readTimeFields(const char *text, const char *separators, int64_t *fields, int count) {
    for (int i = 0; i < count; ++i) fields[i] = 0;
    const char *p = text;
    for (int i = 0; i < count; ++i) {
        char *end = nullptr;
        errno = 0;
        long long v = std::strtoll(p, &end, 10);
        // Without digits this field and those after it keep 0.
        if (end == p) return;
        fields[i] = v;
        p = end;
        // The separator must match its place. With "::." the text 1:02:03.250 gives 1, 2, 3, 250,
        // but 1:2.5 stops after 1, 2, because a colon is expected where the point stands.
        if (i + 1 == count || *p != separators[i]) return;
        ++p;
    }
}

// 1:02:03.250 gives 3600000 + 120000 + 3000 + 250 = 3723250 ms. Fields are not limited to 59, so
// 90 seconds simply count as 90000 ms.
double msOfClock(double hours, double minutes, double seconds, double millis) {
    return hours * 3600000.0 + minutes * 60000.0 + seconds * 1000.0 + millis;
}

// Result of one reading. Often only one of ticks and ms is filled, and the other stays 0 rather
// than being converted.
struct ParseOut {
    double ticks = 0;
    double ms = 0;
    t_symbol *unit = nullptr; // null: leave the caller's unit as it is
    t_itm_bbu triple{0, 0, 0};
    int32_t hasTriple = 0;
};

// As a duration in 4/4 with a resolution of 480, the triple 2.1.240 is 2 x 1920 + 480 + 240 = 4560
// ticks. With the position flag the bars and beats count from 1 and are measured from the
// transport's bar reference instead.
double tripleTicks(t_itm *x, const t_itm_bbu &t, int32_t flags) {
    double ticks = 0;
    if (flags & TIME_OPT_POSITION) itm_barbeatunitstoticks(x, t.bars, t.beats, t.units, &ticks, 1);
    else itm_barbeatunitstoticks(x, t.bars, t.beats, t.units, &ticks, 0);
    return ticks;
}

// A symbol: a note value, a clock time or a bars.beats.units triple; -1
// when it is none of them.
t_max_err parseSymbol(t_itm *x, t_symbol *s, t_symbol *given, int32_t flags, ParseOut &out) {
    const Units &u = units();
    const char *text = s && s->s_name ? s->s_name : "";
    double value = 0;
    t_symbol *decoded = nullptr;
    // The order of the tests matters: a clock time may also hold a point, so the colon is looked
    // for before it. Any text with an n is taken as a note value, and one that is not in the table
    // reads as 0 ticks with success.
    if (std::strchr(text, 'n')) {
        bool found = false;
        double v = noteValueTicks(s, &found);
        // The table counts 480 ticks per quarter, so the value is scaled to the process
        // resolution: at 960, 8n goes from 240 to 480 ticks.
        value = found ? resolution() / kMsTicksPerQuarter * v : 0;
        decoded = u.notevalues;
    } else if (std::strchr(text, ':')) {
        int64_t f[4];
        readTimeFields(text, "::.", f, 4);
        value = msOfClock(double(f[0]), double(f[1]), double(f[2]), double(f[3]));
        decoded = u.hms;
    } else if (std::strchr(text, '.')) {
        int64_t f[3];
        readTimeFields(text, "..", f, 3);
        out.hasTriple = 1;
        // Going through truncate32 saturates at the 32-bit limits instead of wrapping, so a bar
        // number of 5000000000 becomes INT32_MAX.
        out.triple = t_itm_bbu{truncate32(double(f[0])), truncate32(double(f[1])), truncate32(double(f[2]))};
        value = tripleTicks(x, out.triple, flags);
        decoded = u.bbu;
    } else {
        return KERNEL_ERR_GENERIC;
    }
    bool clock = decoded == u.hms;
    // Fixed units store milliseconds, so tempo-relative input is converted at the current tempo:
    // 480 ticks at 120 beats per minute become 500 ms. The result does not follow later tempo
    // changes.
    if (flags & TIME_OPT_FIXEDUNITS) {
        out.ms = clock ? value : itm_tickstoms(x, value);
        out.unit = clock ? u.hms : u.ms;
    } else if (flags & TIME_OPT_TICKUNITS) {
        // The reverse case: the clock time 0:0:1 at tempo 120 becomes 960 ticks, and its unit
        // changes to ticks because hh:mm:ss is not a tick unit.
        out.ticks = clock ? itm_mstoticks(x, value) : value;
        out.unit = clock ? u.ticks : decoded;
    } else {
        // With neither restriction, a unit given after the symbol decides the stored form. A fixed
        // one turns 4n into milliseconds, and the given unit is kept as the one to show.
        if (given && itm_isunitfixed(given)) {
            out.ms = clock ? value : itm_tickstoms(x, value);
        } else if (clock) {
            out.ms = value;
            out.ticks = itm_mstoticks(x, value);
        } else {
            out.ticks = value;
        }
        out.unit = given ? given : decoded;
    }
    return KERNEL_ERR_NONE;
}

void parseNumberWithUnit(t_itm *x, double v, t_symbol *unit, int32_t flags, ParseOut &out) {
    const Units &u = units();
    // Frequencies are stored as their period, so 4 hz is 250 ms. Zero is kept as 0 to avoid the
    // division.
    double period = v != 0 ? 1000.0 / v : 0;
    if (flags & TIME_OPT_TICKUNITS) {
        // Fixed amounts pass through milliseconds on their way to ticks: 500 ms at tempo 120 is
        // 480 ticks. The unit becomes ticks, since the one typed is not offered in this mode.
        if (unit == u.ms || unit == u.hz || unit == u.samples) {
            double ms = unit == u.ms ? v : unit == u.hz ? period : itm_sampstoms(x, v);
            out.ticks = itm_mstoticks(x, ms);
            out.unit = u.ticks;
        } else {
            out.ticks = v;
            out.unit = unit;
        }
    } else if (flags & TIME_OPT_FIXEDUNITS) {
        if (unit == u.ms) {
            out.ms = v;
            out.unit = u.ms;
        } else if (unit == u.hz) {
            out.ms = period;
            out.unit = u.hz;
        } else if (unit == u.ticks) {
            out.ms = itm_tickstoms(x, v);
            out.unit = u.ms;
        } else if (unit == u.samples) {
            out.ms = itm_sampstoms(x, v);
            out.unit = u.samples;
        } else {
            // Names with no single-number meaning in fixed time, such as notevalues, give 0 ms.
            out.ms = 0;
            out.unit = u.ms;
        }
    } else {
        out.unit = unit;
        if (unit == u.ms) out.ms = v;
        else if (unit == u.hz) out.ms = period;
        else if (unit == u.ticks) out.ticks = v;
        else if (unit == u.samples) out.ms = itm_sampstoms(x, v);
        // "hh:mm:ss" and the tempo-relative names keep their value at 0.
    }
}

// Fields align to the right: two numbers are minutes and seconds, or beats and units. So 1 30 with
// a fixed unit is 90000 ms, while 1 30 without a unit or a fixed-unit flag is one beat and 30
// units.
void parseNumbers(t_itm *x, t_atom_long k, t_atom *av, t_symbol *unit, int32_t flags, ParseOut &out) {
    const Units &u = units();
    int64_t n[4] = {0, 0, 0, 0};
    // Fields are read as whole numbers, and numbers after the fourth are ignored.
    for (t_atom_long i = 0; i < k && i < 4; ++i) n[i] = atom_getlong(av + i);
    bool fixedUnit = unit && itm_isunitfixed(unit);
    if ((flags & TIME_OPT_FIXEDUNITS) || fixedUnit) {
        switch (k) {
        case 1: out.ms = msOfClock(0, 0, double(n[0]), 0); break;
        case 2: out.ms = msOfClock(0, double(n[0]), double(n[1]), 0); break;
        case 3: out.ms = msOfClock(double(n[0]), double(n[1]), double(n[2]), 0); break;
        default: out.ms = msOfClock(double(n[0]), double(n[1]), double(n[2]), double(n[3])); break;
        }
        out.unit = fixedUnit ? unit : u.hms;
        return;
    }
    t_itm_bbu t{0, 0, 0};
    switch (k) {
    case 1: t.units = truncate32(double(n[0])); break;
    case 2: t = t_itm_bbu{0, truncate32(double(n[0])), truncate32(double(n[1]))}; break;
    // Three fields make a full triple; a fourth number has no place in it and is dropped.
    default: t = t_itm_bbu{truncate32(double(n[0])), truncate32(double(n[1])), truncate32(double(n[2]))}; break;
    }
    // The triple is reported beside the ticks, so the caller also gets the bars, beats and units
    // as they were typed.
    out.hasTriple = 1;
    out.triple = t;
    out.ticks = tripleTicks(x, t, flags);
    out.unit = unit ? unit : u.bbuLong;
}

bool isNumberAtom(const t_atom *a) { return a->a_type == ATOMTYPE_LONG || a->a_type == ATOMTYPE_FLOAT; }

// Atoms of a newly made array that a unit leaves unwritten hold nothing.
void clearFormatAtoms(t_atom *av, t_atom_long n) {
    for (t_atom_long i = 0; i < n; ++i) {
        av[i].a_type = ATOMTYPE_NOTHING;
        av[i].a_w.w_long = 0;
    }
}

} // namespace

void itm_format(t_itm *x, double ms, double ticks, int32_t flags, t_symbol *unit, t_atom_long *argc, t_atom **argv) {
    if (!argc || !argv) return;
    const Units &u = units();
    // Clock times need four fields and a unit, triples three and a unit, and the rest one value
    // and a unit. Without the unit each count drops by one.
    t_atom_long k = unit == u.hms ? 5 : isBbuUnit(unit) ? 4 : 2;
    bool withUnit = !(flags & TIME_OPT_NOUNIT);
    if (!withUnit) --k;
    char alloc = 0;
    if (atom_alloc_array(k, argc, argv, &alloc) != KERNEL_ERR_NONE) return;
    t_atom *av = *argv;
    // A unit matched by none of the branches below, null for example, writes no value, so a fresh
    // array must not show leftover memory.
    if (alloc) clearFormatAtoms(av, k);
    if (unit == u.hms) {
        // Takes off the largest field first: 3723250 ms gives 1, 2, 3, 250. Truncation is toward
        // zero, so a negative time has its sign on each nonzero field: -90000 gives 0, -1, -30, 0.
        // Fractions of a millisecond are dropped.
        double rest = ms;
        int32_t h = truncate32(rest / 3600000.0);
        rest -= double(h) * 3600000.0;
        int32_t m = truncate32(rest / 60000.0);
        rest -= double(m) * 60000.0;
        int32_t s = truncate32(rest / 1000.0);
        rest -= double(s) * 1000.0;
        atom_setlong(av, h);
        atom_setlong(av + 1, m);
        atom_setlong(av + 2, s);
        atom_setlong(av + 3, truncate32(rest));
    } else if (isBbuUnit(unit)) {
        int32_t bars = 0, beats = 0;
        double un = 0;
        // Without a transport there is no time signature to count by, and the three fields show 0.
        if (x) itm_tickstobarbeatunits(x, ticks, &bars, &beats, &un, (flags & TIME_OPT_POSITION) ? 1 : 0);
        atom_setlong(av, bars);
        atom_setlong(av + 1, beats);
        atom_setlong(av + 2, truncate32(un));
    } else if (unit == u.ms) {
        atom_setfloat(av, ms);
    } else if (unit == u.ticks) {
        atom_setfloat(av, ticks);
    } else if (unit == u.hz) {
        // A period of 0 has no frequency; 0 reads back as 0 ms.
        atom_setfloat(av, ms != 0 ? 1000.0 / ms : 0.0);
    } else if (unit == u.samples) {
        atom_setfloat(av, itm_mstosamps(x, ms));
    } else if (unit == u.notevalues) {
        // Only a tick count that matches a table entry after truncation has a name: 480.7 shows as
        // 4n, while 500 shows as 0.
        if (t_symbol *name = noteValueName(truncate32(ticks))) atom_setsym(av, name);
        else atom_setfloat(av, 0.0);
    }
    // The unit goes in the last slot, which is k - 1 here because k was not reduced. A null unit
    // is written as the empty symbol.
    if (withUnit) atom_setsym(av + k - 1, unit ? unit : gensym(""));
}

t_max_err itm_parse(t_itm *x, t_atom_long argc, t_atom *argv, int32_t flags, double *ticks, double *ms, t_symbol **unit,
                    t_itm_bbu *triple, int32_t *hastriple) {
    if (!x) x = itm_getglobal();
    // The outputs are cleared before the input is checked, so a failed parse leaves 0 in them. The
    // caller's unit is not touched on failure.
    if (ticks) *ticks = 0;
    if (ms) *ms = 0;
    if (hastriple) *hastriple = 0;
    if (argc <= 0 || !argv || !x) return KERNEL_ERR_GENERIC;
    const Units &u = units();
    ParseOut out;
    if (argc == 1) {
        const t_atom *a = argv;
        if (a->a_type == ATOMTYPE_SYM) {
            if (parseSymbol(x, a->a_w.w_sym, nullptr, flags, out) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
        } else if (isNumberAtom(a)) {
            double v = atom_getfloat(a);
            // A bare number has no unit of its own, so the flags choose: ticks in tick mode,
            // otherwise milliseconds.
            if (flags & TIME_OPT_TICKUNITS) {
                out.ticks = v;
                out.unit = u.ticks;
            } else {
                out.ms = v;
                out.unit = u.ms;
            }
        } else {
            return KERNEL_ERR_GENERIC;
        }
    } else {
        t_symbol *last = argv[argc - 1].a_type == ATOMTYPE_SYM ? argv[argc - 1].a_w.w_sym : nullptr;
        if (last && isUnitName(last)) {
            // With a leading symbol, as in 4n ms, the first atom is the whole value, and atoms
            // between it and the unit are not read.
            if (argv[0].a_type == ATOMTYPE_SYM) {
                // Not passed on: an unreadable symbol before a unit reads
                // as 0 and leaves the unit as it was.
                if (parseSymbol(x, argv[0].a_w.w_sym, last, flags, out) != KERNEL_ERR_NONE) out = ParseOut{};
            } else if (argc == 2) {
                parseNumberWithUnit(x, atom_getfloat(argv), last, flags, out);
            } else {
                // The count leaves out the trailing unit, which is passed separately.
                parseNumbers(x, argc - 1, argv, last, flags, out);
            }
        } else {
            parseNumbers(x, argc, argv, nullptr, flags, out);
        }
    }
    // Clamping comes after conversion, so it covers whichever form the reader filled. The triple
    // keeps its values as read.
    if (flags & TIME_OPT_POSITIVE) {
        if (out.ticks < 0) out.ticks = 0;
        if (out.ms < 0) out.ms = 0;
    }
    if (ticks) *ticks = out.ticks;
    if (ms) *ms = out.ms;
    // A null unit means the reader recognised none, and the caller's unit stays in force.
    if (unit && out.unit) *unit = out.unit;
    // For other input the caller's triple is left unwritten, so hastriple has to be checked before
    // it is used.
    if (out.hasTriple) {
        if (triple) *triple = out.triple;
        if (hastriple) *hastriple = 1;
    }
    return KERNEL_ERR_NONE;
}
