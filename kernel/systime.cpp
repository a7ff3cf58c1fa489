// System time: the 1904 epoch in local standard time, the millisecond and
// tick counters, and conversions between date records, seconds since 1904
// and time values. Every conversion goes through the same two steps: the
// constant between the epochs and the one local offset Z.
#include "kernel/systime.h"

#include <atomic>

#include "platform/clock.h"
#include "platform/local_time.h"

using tessel::platform::CalendarFields;

namespace tessel::kernel {

uint64_t ticksFromMs(uint32_t ms) { return uint64_t(double(ms) * 0.06); }

namespace {
int64_t offsetAtMidnight(int month) {
    CalendarFields midnight{2012, month, 1, 0, 0, 0, 0};
    // Whole seconds: both readings are exact seconds already.
    return (platform::utcFieldsToMs(midnight) - platform::localFieldsToMs(midnight)) / 1000;
}
} // namespace

int64_t localStandardOffset() {
    // January is winter only in the northern hemisphere; south of the equator
    // daylight saving is in force then. Daylight saving moves clocks forward,
    // so the standard offset is the smaller of the January and July readings.
    int64_t january = offsetAtMidnight(0);
    int64_t july = offsetAtMidnight(6);
    return july < january ? july : january;
}

uint64_t secondsFromTime(int64_t timeMs, int64_t z) {
    // Truncating division, as the epoch arithmetic of the file dates expects.
    return uint64_t(timeMs / 1000 + z + int64_t(SYSTIME_1904_TO_1970));
}

int64_t timeFromSeconds(uint64_t secs, int64_t z) {
    return (int64_t(secs) - z - int64_t(SYSTIME_1904_TO_1970)) * 1000;
}

namespace {
// Read on any scheduler thread: atomic, relaxed, as no other value is
// published with them.
std::atomic<double> externalTime{0.0};
std::atomic<double> smpteTime{0.0};
} // namespace

double externalTimeMs() { return externalTime.load(std::memory_order_relaxed); }
double smpteTimeMs() { return smpteTime.load(std::memory_order_relaxed); }
void setExternalTimeMs(double ms) { externalTime.store(ms, std::memory_order_relaxed); }
void setSmpteTimeMs(double ms) { smpteTime.store(ms, std::memory_order_relaxed); }

} // namespace tessel::kernel

using namespace tessel::kernel;

namespace {

CalendarFields fieldsOf(const t_datetime *d) {
    return CalendarFields{d->year, d->month - 1, d->day, d->hour, d->minute, d->second, d->millisecond};
}

int32_t fillRecord(t_datetime *d, int64_t timeMs) {
    CalendarFields f = tessel::platform::msToLocalFields(timeMs);
    d->year = f.year;
    d->month = f.month + 1;
    d->day = f.day;
    d->hour = f.hour;
    d->minute = f.minute;
    d->second = f.second;
    d->millisecond = f.millisecond;
    return d->millisecond;
}

} // namespace

uint32_t systime_ms(void) { return tessel::platform::tickCountMs(); }

uint64_t systime_ticks(void) { return ticksFromMs(systime_ms()); }

uint64_t systime_seconds(void) { return secondsFromTime(tessel::platform::wallClockMs(), localStandardOffset()); }

int32_t systime_datetime(t_datetime *d) {
    if (!d) return 0;
    return fillRecord(d, tessel::platform::wallClockMs());
}

int64_t systime_datetime_milliseconds(void) { return tessel::platform::wallClockMs(); }

uint64_t systime_datetoseconds(const t_datetime *d) {
    if (!d) return 0;
    return secondsFromTime(tessel::platform::localFieldsToMs(fieldsOf(d)), localStandardOffset());
}

int32_t systime_secondstodate(uint64_t secs, t_datetime *d) {
    if (!d) return 0;
    return fillRecord(d, timeFromSeconds(secs, localStandardOffset()));
}

int64_t systime_utcoffset(void) { return -localStandardOffset(); }

void systime_secondstotime(int64_t *time, uint64_t secs) {
    if (time) *time = timeFromSeconds(secs, localStandardOffset());
}

void systime_datetotime(int64_t *time, const t_datetime *d) {
    if (time && d) *time = tessel::platform::localFieldsToMs(fieldsOf(d));
}
