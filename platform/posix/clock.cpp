// Monotonic clocks over clock_gettime.
#include "platform/clock.h"

#include <time.h>

namespace tessel::platform {

namespace {
int64_t nowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
const int64_t processStartNs = nowNs();
} // namespace

int64_t monotonicNs() { return nowNs(); }
double monotonicMs() { return double(nowNs()) / 1e6; }
int64_t highResCounter() { return nowNs(); }
int64_t highResFrequency() { return 1000000000; }
// Counts from processStartNs in whole milliseconds, truncated: 1,999,999 ns after it gives 1. The
// cast keeps the low 32 bits, so the count returns to 0 after about 49.7 days.
uint32_t tickCountMs() { return uint32_t((nowNs() - processStartNs) / 1000000); }

} // namespace tessel::platform
