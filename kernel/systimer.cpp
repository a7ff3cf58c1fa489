// The system timer: the kernel's high-resolution clock and, later in this
// file, the periodic tick that computes the scheduler time.
#include "tessel/kernel/systimer.h"

#include <atomic>

#include "platform/clock.h"

namespace {

// Milliseconds per counter count, computed once; the origin is the reading
// that counts as time 0, set by the first reader that finds it unset.
std::atomic<double> msPerCount{0.0};
std::atomic<double> origin{0.0};
std::atomic<double> schedulerTime{0.0};

double countFactor() {
    double f = msPerCount.load(std::memory_order_relaxed);
    if (f == 0.0) {
        int64_t freq = tessel::platform::highResFrequency();
        f = freq > 0 ? 1000.0 / double(freq) : 0.0;
        msPerCount.store(f, std::memory_order_relaxed);
    }
    return f;
}

} // namespace

double systimer_hirestime(void) {
    double f = countFactor();
    if (f == 0.0) return double(tessel::platform::tickCountMs());
    return double(tessel::platform::highResCounter()) * f;
}

double systimer_gettime(void) {
    double now = systimer_hirestime();
    double o = origin.load(std::memory_order_acquire);
    if (o == 0.0) {
        double expected = 0.0;
        // Only the first reader sets the origin; the others take its value.
        if (origin.compare_exchange_strong(expected, now, std::memory_order_acq_rel)) o = now;
        else o = expected;
    }
    return now - o;
}

void systimer_settime(double time) {
    origin.store(systimer_hirestime() - time, std::memory_order_release);
    schedulerTime.store(time, std::memory_order_relaxed);
}
