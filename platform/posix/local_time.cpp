// Local time through the C library. tzset runs before each conversion so that
// a change of the TZ variable takes effect at once (localtime_r need not read
// it again by itself, and glibc's does not once the zone has been read).
#include "platform/local_time.h"

#include <climits>
#include <ctime>
#include <time.h>

namespace tessel::platform {

namespace {

// Floor division, so that times before 1970 break into the right second.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::tm toTm(const CalendarFields &f) {
    std::tm t{};
    t.tm_year = f.year < INT_MIN + 1900 ? INT_MIN : f.year - 1900;
    t.tm_mon = f.month;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    t.tm_isdst = -1; // the system decides whether daylight saving applies
    return t;
}

// Milliseconds of a time in seconds; a year hundreds of millions away is
// beyond them, and stays at the end of their range.
int64_t toMs(time_t seconds, int millisecond) {
    int64_t ms = 0;
    if (__builtin_mul_overflow(int64_t(seconds), int64_t(1000), &ms) || __builtin_add_overflow(ms, millisecond, &ms))
        return seconds < 0 ? INT64_MIN : INT64_MAX;
    return ms;
}

} // namespace

int64_t wallClockMs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t localFieldsToMs(const CalendarFields &f) {
    tzset();
    std::tm t = toTm(f);
    time_t s = mktime(&t);
    return toMs(s, f.millisecond);
}

int64_t utcFieldsToMs(const CalendarFields &f) {
    std::tm t = toTm(f);
    t.tm_isdst = 0;
    time_t s = timegm(&t);
    return toMs(s, f.millisecond);
}

CalendarFields msToLocalFields(int64_t ms) {
    tzset();
    time_t s = time_t(floorDiv(ms, 1000));
    std::tm t{};
    localtime_r(&s, &t);
    return CalendarFields{t.tm_year + 1900, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                          int(ms - int64_t(s) * 1000)};
}

int32_t localOffsetAt(int64_t ms) {
    tzset();
    return localOffsetInZoneRead(ms);
}

int32_t localOffsetInZoneRead(int64_t ms) {
    time_t s = time_t(floorDiv(ms, 1000));
    std::tm t{};
    localtime_r(&s, &t);
    return int32_t(t.tm_gmtoff);
}

} // namespace tessel::platform
