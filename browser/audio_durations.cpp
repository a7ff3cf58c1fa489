// The duration table, built once from its runs of evenly spaced values.
#include "browser/audio_durations.h"

#include <array>
#include <cstdio>

namespace tessel::browser {

namespace {

// The first entries are whole sample counts at 44.1 kHz.
constexpr double kSamplesPerMs = 44.1;
constexpr double kLabelSamplesBelowMs = 200;
constexpr double kLabelMsBelowMs = 1000;
constexpr double kLabelWholeSecondsAbove = 5;

// One run of values, with both ends included; samples marks counts that makeTable turns into
// milliseconds.
struct Run {
    double from, to, step;
    bool samples;
};

// The runs give exactly 128 values, with 60 samples standing twice, at entries 5 and 6. Adding or
// dropping one shifts every later entry, and with it what the slider positions mean.
constexpr Run kRuns[] = {
    {0, 40, 10, true},      {60, 60, 1, true},      {60, 100, 10, true},    {200, 1000, 100, true},  {1200, 2000, 200, true},
    {2500, 7000, 500, true}, {8000, 8000, 1, true},  {200, 600, 25, false},   {650, 1500, 50, false},
    {1600, 3000, 100, false}, {3250, 6000, 250, false}, {6500, 10000, 500, false}, {11000, 20000, 1000, false},
    {25000, 40000, 5000, false}, {50000, 90000, 10000, false}, {300000, 300000, 1, false},
    {600000, 600000, 1, false}, {1200000, 1200000, 1, false},
};

std::array<double, kDurationEntries> makeTable() {
    std::array<double, kDurationEntries> t{};
    // The steps are whole numbers, so adding them up is exact and each run ends on its last value.
    int n = 0;
    for (const Run &r : kRuns)
        for (double v = r.from; v <= r.to && n < kDurationEntries; v += r.step) t[size_t(n++)] = r.samples ? v / kSamplesPerMs : v;
    return t;
}

} // namespace

double durationAt(int entry) {
    static const std::array<double, kDurationEntries> table = makeTable();
    return entry >= 0 && entry < kDurationEntries ? table[size_t(entry)] : 0;
}

// Whole values are cut and not rounded: 5000 ms gives "5.0 seconds", while 7500 ms gives "7
// seconds".
std::string durationLabel(double ms) {
    char text[64];
    if (ms < kLabelSamplesBelowMs) std::snprintf(text, sizeof text, "%d samples", int(ms * kSamplesPerMs));
    else if (ms < kLabelMsBelowMs) std::snprintf(text, sizeof text, "%d ms", int(ms));
    else if (ms / 1000 > kLabelWholeSecondsAbove) std::snprintf(text, sizeof text, "%d seconds", int(ms / 1000));
    else std::snprintf(text, sizeof text, "%.1f seconds", ms / 1000);
    return text;
}

} // namespace tessel::browser
