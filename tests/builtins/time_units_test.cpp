// Time units: conversions under a transport's tempo and sample rate, the
// bars.beats.units grid from tick 0 and from a bar reference, note values,
// the distance to the next grid line, and the atom forms of times both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/attribute_access.h"
#include "time_support.h"

using tessel::test::TimingFixture;

namespace {

// Gives the tests below the transport x. Their figures rest on a quarter note of 480 ticks lasting
// 500 ms, which is 120 beats a minute or 0.96 ticks per ms, and on 44100 samples a second.
class TimeUnits : public TimingFixture {
  protected:
    void SetUp() override {
        TimingFixture::SetUp();
        x = transport("units_transport");
    }
    t_itm *x = nullptr;
};

TEST_F(TimeUnits, MillisecondsTicksAndSamplesConvertAtTheTempoAndRate) {
    EXPECT_DOUBLE_EQ(itm_mstoticks(x, 500), 480);
    EXPECT_DOUBLE_EQ(itm_tickstoms(x, 960), 1000);
    EXPECT_DOUBLE_EQ(itm_mstosamps(x, 10), 441);
    EXPECT_DOUBLE_EQ(itm_sampstoms(x, 441), 10);
    object_attr_setfloat(x, gensym("tempo"), 60);
    EXPECT_DOUBLE_EQ(itm_mstoticks(x, 1000), 480);
    EXPECT_DOUBLE_EQ(itm_tickstoms(x, 480), 1000);
}

TEST_F(TimeUnits, TheResolutionScalesNoteValuesButNotMilliseconds) {
    ASSERT_DOUBLE_EQ(itm_getresolution(), 480);
    EXPECT_DOUBLE_EQ(itm_setresolution(960), 960);
    double ticks = 0, ms = 0;
    t_atom a;
    atom_setsym(&a, gensym("4n"));
    EXPECT_EQ(itm_parse(x, 1, &a, 0, &ticks, &ms, nullptr, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(ticks, 960);
    // A quarter note is now 960 ticks, yet 480 ticks still last 500 ms: the change reaches the
    // parsing of note values, not this conversion.
    EXPECT_DOUBLE_EQ(itm_tickstoms(x, 480), 500);
    // Nothing that is not a positive number is taken.
    EXPECT_DOUBLE_EQ(itm_setresolution(0), 960);
    EXPECT_DOUBLE_EQ(itm_setresolution(-1), 960);
    // The resolution is set without naming a transport, so it is put back for tests that count 480
    // ticks to a quarter note.
    EXPECT_DOUBLE_EQ(itm_setresolution(480), 480);
}

TEST_F(TimeUnits, FixedUnitsAreTheClockUnits) {
    for (const char *u : {"ms", "hz", "hh:mm:ss", "samples"}) EXPECT_EQ(itm_isunitfixed(gensym(u)), 1) << u;
    for (const char *u : {"ticks", "bbu", "bars.beats.units", "notevalues", "parsecs"})
        EXPECT_EQ(itm_isunitfixed(gensym(u)), 0) << u;
    EXPECT_EQ(itm_isunitfixed(nullptr), 0);
}

struct GridCase {
    int32_t n, d;
    double ticks;
    // 1 counts bars and beats from 1, as a place on the timeline; 0 counts them from 0, as a
    // length.
    int position;
    int32_t bars, beats;
    double units;
};

TEST_F(TimeUnits, TicksAndBarsBeatsUnitsFromTickZero) {
    // The beat is the note of the denominator: 480 ticks in x/4, 240 in x/8. In 4/4, 2400 ticks
    // are 1920 + 480, so position 2.2.0 but length 1.1.0. In 6/8, 250 ticks are one beat and 10
    // units. Below tick 0 the beats and units still count upwards: -100 lies 1820 ticks into the
    // bar before, which is 3 * 480 + 380.
    const GridCase cases[] = {
        {4, 4, 2400, 1, 2, 2, 0}, {4, 4, 2400, 0, 1, 1, 0}, {4, 4, -100, 0, 0, 3, 380},
        {4, 4, 1920, 1, 2, 1, 0}, {4, 4, 4320, 0, 2, 1, 0}, {3, 4, 1440, 1, 2, 1, 0},
        {6, 8, 250, 0, 0, 1, 10}, {4, 4, 0, 1, 1, 1, 0},    {7, 8, 1680, 0, 1, 0, 0},
    };
    for (const GridCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + "/" + std::to_string(c.d) + " " + std::to_string(c.ticks));
        int32_t bars = -9, beats = -9;
        double units = -9;
        itm_tickstobarbeatunits_timesig(c.n, c.d, c.ticks, &bars, &beats, &units, c.position);
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(beats, c.beats);
        EXPECT_DOUBLE_EQ(units, c.units);
        if (c.ticks < 0) continue;
        double back = -1;
        itm_barbeatunitstoticks_timesig(c.n, c.d, c.bars, c.beats, c.units, &back, c.position);
        EXPECT_DOUBLE_EQ(back, c.ticks);
    }
}

TEST_F(TimeUnits, NegativeBarsCountBackFromTickZero) {
    double ticks = 0;
    // As a position, bar -1 starts one 4/4 bar before tick 0, directly ahead of bar 1.
    itm_barbeatunitstoticks_timesig(4, 4, -1, 1, 0, &ticks, 1);
    EXPECT_DOUBLE_EQ(ticks, -1920);
    itm_barbeatunitstoticks_timesig(4, 4, -1, 0, 0, &ticks, 0);
    EXPECT_DOUBLE_EQ(ticks, -3840);
    // A signature with a zero denominator reads as n/1 rather than dividing by zero.
    itm_barbeatunitstoticks_timesig(2, 0, 1, 0, 0, &ticks, 0);
    EXPECT_DOUBLE_EQ(ticks, 2 * 1920);
}

TEST_F(TimeUnits, CountsAtTheEndOfTheIntegerRangeSaturate) {
    // Positions far off in either direction, from tick 0 and from the bar
    // reference: the bar count stops at the 32-bit limits.
    const struct {
        double ticks;
        bool fromReference;
        int32_t bars;
    } positions[] = {{1e300, false, INT32_MAX}, {-1e300, false, INT32_MIN}, {-1e300, true, INT32_MIN}};
    for (const auto &c : positions) {
        SCOPED_TRACE(c.ticks);
        int32_t bars = 0, beats = 0;
        double units = 0;
        if (c.fromReference) itm_tickstobarbeatunits(x, c.ticks, &bars, &beats, &units, 1);
        else itm_tickstobarbeatunits_timesig(4, 4, c.ticks, &bars, &beats, &units, 1);
        EXPECT_EQ(bars, c.bars);
    }
    // The lowest bar and beat as a position: counted from tick 0 without
    // wrapping round to the other end.
    double ticks = 0;
    itm_barbeatunitstoticks(x, INT32_MIN, INT32_MIN, 0, &ticks, 1);
    // This is bar * 1920 + (beat - 1) * 480 with both at -2147483648; the 4 beats make up the one
    // bar missing from the first factor. The beat less one is -2147483649, below the 32-bit range,
    // so the sum has to be worked out in a wider type.
    EXPECT_DOUBLE_EQ(ticks, -2147483647.0 * 1920 - (4 + 2147483649.0) * 480);
}

TEST_F(TimeUnits, PositionsCountFromTheBarReference) {
    at(0, [&] { itm_resume(x); });
    at(4000, [&] { itm_settimesignature(x, 3, 4); }); // 3840 ticks is bar 3, beat 1
    struct Case {
        double ticks;
        int32_t bars, beats;
        double units;
    } cases[] = {
        {5760, 4, 2, 0}, {3840, 3, 1, 0}, {3840 + 1440 * 2 + 500, 5, 2, 20}, {3000, 2, 2, 120}, {1920, 1, 3, 0}};
    // In 3/4 a bar is 1440 ticks. Tick 5760 is 1920 past the reference, a bar and a beat, so
    // 4.2.0. Earlier ticks are counted back in the new signature too: 3000 is 840 before the
    // reference, which is 600 into the bar before, so 2.2.120.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ticks);
        int32_t bars = 0, beats = 0;
        double units = -1;
        itm_tickstobarbeatunits(x, c.ticks, &bars, &beats, &units, 1);
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(beats, c.beats);
        EXPECT_DOUBLE_EQ(units, c.units);
        if (c.ticks < 3840) continue;
        double back = 0;
        itm_barbeatunitstoticks(x, c.bars, c.beats, c.units, &back, 1);
        EXPECT_DOUBLE_EQ(back, c.ticks);
    }
    // Durations ignore the reference and take the current signature.
    int32_t bars = 0, beats = 0;
    double units = 0;
    itm_tickstobarbeatunits(x, 1440 + 480, &bars, &beats, &units, 0);
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(beats, 1);
}

TEST_F(TimeUnits, TheNextGridLineIsCountedFromTheCurrentTicks) {
    at(0, [&] {
        // Puts the position at tick 100. The eighth-note beat of 6/8 has its next line at 240, so
        // 140 away; on a grid of 480 it is 380 away.
        itm_seek(x, 0, 100, 0);
        itm_settimesignature(x, 6, 8);
        EXPECT_DOUBLE_EQ(itm_nextbeat(x), 140);
        EXPECT_DOUBLE_EQ(itm_nextunit(x, 480), 380);
        // 100 is itself a multiple of 50, so the distance is 0 and not a full step.
        EXPECT_DOUBLE_EQ(itm_nextunit(x, 50), 0);
        EXPECT_DOUBLE_EQ(itm_nextunit(x, 0), 0);
    });
}

// The atoms of a test case: numbers and symbols by their text.
std::vector<t_atom> timeAtoms(const std::vector<std::string> &words) {
    std::vector<t_atom> out(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string &w = words[i];
        char *end = nullptr;
        double v = std::strtod(w.c_str(), &end);
        // A word counts as a number if strtod reads it to the end, so "4n" and "2.1.0" stay
        // symbols: in the latter it stops after 2.1.
        bool number = !w.empty() && *end == 0 && w.find(':') == std::string::npos;
        if (number && w.find('.') == std::string::npos) atom_setlong(&out[i], t_atom_long(v));
        else if (number && std::count(w.begin(), w.end(), '.') == 1) atom_setfloat(&out[i], v);
        else atom_setsym(&out[i], gensym(w.c_str()));
    }
    return out;
}

struct ParseCase {
    std::vector<std::string> atoms;
    int32_t flags;
    t_max_err result;
    // The side not used is expected as 0, and since the test starts both at -1 the parser has to
    // write both, on failure too.
    double ticks, ms;
    const char *unit; // "-" when the unit is left as it was
    int hasTriple;
};

TEST_F(TimeUnits, ParsingReadsEveryFormOfTime) {
    // A length of 2.1.0 is 2 * 1920 + 480 = 4320 ticks, but as a position it is the start of bar
    // 2, 1920. Two bare numbers are beats and units: 3 * 480 + 2 = 1442. With hh:mm:ss the last of
    // two numbers is seconds, so 1 30 is 90000 ms. The digits after the dot in 0:0:1.5 count as
    // milliseconds, giving 1005. 3n, which is no note value, parses without error to 0 ticks.
    const ParseCase cases[] = {
        {{"4n"}, 0, 0, 480, 0, "notevalues", 0},
        {{"8nd"}, 0, 0, 360, 0, "notevalues", 0},
        {{"3n"}, 0, 0, 0, 0, "notevalues", 0},
        {{"1:02:03.250"}, 0, 0, 3723250 * 0.96, 3723250, "hh:mm:ss", 0},
        {{"0:0:1.5"}, 0, 0, 1005 * 0.96, 1005, "hh:mm:ss", 0},
        {{"2.1.0"}, TIME_OPT_POSITION, 0, 1920, 0, "bbu", 1},
        {{"2.1.0"}, 0, 0, 4320, 0, "bbu", 1},
        {{"1", "2", "240"}, 0, 0, 3120, 0, "bars.beats.units", 1},
        {{"3", "2"}, 0, 0, 1442, 0, "bars.beats.units", 1},
        {{"5", "hz"}, 0, 0, 0, 200, "hz", 0},
        {{"0", "hz"}, 0, 0, 0, 0, "hz", 0},
        {{"90", "ms"}, TIME_OPT_TICKUNITS, 0, 86.4, 0, "ticks", 0},
        {{"441", "samples"}, 0, 0, 0, 10, "samples", 0},
        {{"960", "ticks"}, TIME_OPT_FIXEDUNITS, 0, 0, 1000, "ms", 0},
        {{"960", "ticks"}, 0, 0, 960, 0, "ticks", 0},
        {{"250"}, 0, 0, 0, 250, "ms", 0},
        {{"250"}, TIME_OPT_TICKUNITS, 0, 250, 0, "ticks", 0},
        {{"4n", "ms"}, 0, 0, 0, 500, "ms", 0},
        {{"4n"}, TIME_OPT_FIXEDUNITS, 0, 0, 500, "ms", 0},
        {{"1:00:00"}, TIME_OPT_TICKUNITS, 0, 3456000, 0, "ticks", 0},
        {{"1", "30", "hh:mm:ss"}, 0, 0, 0, 90000, "hh:mm:ss", 0},
        {{"1", "2", "3", "4"}, TIME_OPT_FIXEDUNITS, 0, 0, 3723004, "hh:mm:ss", 0},
        {{"-5", "ms"}, TIME_OPT_POSITIVE, 0, 0, 0, "ms", 0},
        {{"foo", "ms"}, 0, 0, 0, 0, "-", 0},
        {{"foo"}, 0, -1, 0, 0, "-", 0},
        {{}, 0, -1, 0, 0, "-", 0},
    };
    for (const ParseCase &c : cases) {
        std::string label;
        for (const std::string &w : c.atoms) label += w + " ";
        SCOPED_TRACE(label + "flags " + std::to_string(c.flags));
        std::vector<t_atom> av = timeAtoms(c.atoms);
        double ticks = -1, ms = -1;
        t_symbol *unit = gensym("untouched");
        t_itm_bbu triple{-1, -1, -1};
        int32_t hasTriple = -1;
        t_max_err r = itm_parse(x, t_atom_long(av.size()), av.data(), c.flags, &ticks, &ms, &unit, &triple, &hasTriple);
        EXPECT_EQ(r, c.result);
        EXPECT_DOUBLE_EQ(ticks, c.ticks);
        EXPECT_DOUBLE_EQ(ms, c.ms);
        EXPECT_STREQ(unit->s_name, std::string(c.unit) == "-" ? "untouched" : c.unit);
        EXPECT_EQ(hasTriple, c.hasTriple);
    }
}

TEST_F(TimeUnits, ParsingKeepsTheTripleItRead) {
    std::vector<t_atom> av = timeAtoms({"1", "2", "240"});
    t_itm_bbu triple{0, 0, 0};
    int32_t has = 0;
    itm_parse(x, 3, av.data(), 0, nullptr, nullptr, nullptr, &triple, &has);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(triple.bars, 1);
    EXPECT_EQ(triple.beats, 2);
    EXPECT_EQ(triple.units, 240);
}

std::string formattedText(t_atom_long n, const t_atom *av) {
    std::string s;
    for (t_atom_long i = 0; i < n; ++i) {
        if (i) s += " ";
        // Floats get an "f" in front so that they cannot pass for longs; "?" stands for an atom of
        // another type.
        if (av[i].a_type == ATOMTYPE_LONG) s += std::to_string(av[i].a_w.w_long);
        else if (av[i].a_type == ATOMTYPE_FLOAT) s += "f" + std::to_string(av[i].a_w.w_float);
        else if (av[i].a_type == ATOMTYPE_SYM) s += av[i].a_w.w_sym->s_name;
        else s += "?";
    }
    return s;
}

TEST_F(TimeUnits, FormattingShowsATimeInEachUnit) {
    // Clock units are made from the ms, musical ones from the ticks. 200 ms is 1000 / 200 = 5 hz,
    // and 0 ms gives 0 hz instead of dividing by zero. 500 ticks match no note value and come out
    // as a float 0.
    struct Case {
        double ms, ticks;
        int32_t flags;
        const char *unit;
        std::string text;
    } cases[] = {
        {3723250, 0, 0, "hh:mm:ss", "1 2 3 250 hh:mm:ss"},
        {0, 480, 0, "notevalues", "4n notevalues"},
        {0, 500, 0, "notevalues", "f0.000000 notevalues"},
        {250, 0, 0, "ms", "f250.000000 ms"},
        {250, 0, TIME_OPT_NOUNIT, "ms", "f250.000000"},
        {0, 2400, TIME_OPT_POSITION, "bbu", "2 2 0 bbu"},
        {0, 2400, 0, "bars.beats.units", "1 1 0 bars.beats.units"},
        {200, 0, 0, "hz", "f5.000000 hz"},
        {0, 0, 0, "hz", "f0.000000 hz"},
        {10, 0, 0, "samples", "f441.000000 samples"},
        {0, 123, 0, "ticks", "f123.000000 ticks"},
        {5, 5, 0, "parsecs", "? parsecs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        t_atom_long n = 0;
        // With a null array and a count of 0 the formatter allocates the atoms, and the caller has
        // to free them.
        t_atom *av = nullptr;
        itm_format(x, c.ms, c.ticks, c.flags, gensym(c.unit), &n, &av);
        EXPECT_EQ(formattedText(n, av), c.text);
        sysmem_freeptr(av);
    }
}

TEST_F(TimeUnits, FormattingReusesTheCallersArrayWhenItIsLargeEnough) {
    t_atom mine[5];
    t_atom *av = mine;
    // On the way in n is the room in the array, on the way out the atoms used, here 2. Nothing is
    // freed, as the array lives on the stack.
    t_atom_long n = 5;
    itm_format(x, 250, 0, 0, gensym("ms"), &n, &av);
    EXPECT_EQ(av, mine);
    EXPECT_EQ(formattedText(n, av), "f250.000000 ms");
}

} // namespace
