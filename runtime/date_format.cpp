// Dates in the user's form: records taken as UTC are shown in local time as
// the locale's short date, or "Today" / "Yesterday", and its time of day.
// Relative days are found by counting days in the proleptic Gregorian
// calendar, so month and year ends and leap years need no cases of their own.
#include "runtime/date_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/user_locale.h"
#include "tessel/runtime/dateformat.h"

namespace tessel::runtime {

namespace {

// What stands for a date or a time of day that cannot be shown (split: "??-"
// would read as a trigraph).
constexpr char kUnknownDate[] = "????" "-??" "-??";
constexpr char kUnknownTime[] = "??:??";

// Days since 1970-01-01 of a Gregorian date (month 1 to 12).
int64_t dayNumber(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t dayNumber(const platform::CalendarFields &f) { return dayNumber(f.year, f.month + 1, f.day); }

void copyOut(const std::string &text, char *dst, int32_t size) {
    if (!dst || size <= 0) return;
    size_t n = std::min(text.size(), size_t(size) - 1);
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

} // namespace

platform::CalendarFields calendarOf(t_datetime *d) {
    if (d->millisecond >= 1000 || d->millisecond < 0) d->millisecond = 0;
    return platform::CalendarFields{d->year, d->month - 1, d->day, d->hour, d->minute, d->second, d->millisecond};
}

t_datetime datetimeOf(const platform::CalendarFields &f) {
    return t_datetime{f.year, f.month + 1, f.day, f.hour, f.minute, f.second, f.millisecond};
}

void formatDateTime(const t_datetime &record, int32_t flags, int64_t nowMs, char *dst, int32_t size) {
    t_datetime copy = record; // the caller's record stays as it was
    const int64_t ms = platform::utcFieldsToMs(calendarOf(&copy));
    // A year hundreds of millions away lies beyond the clock's range (it
    // comes back as the range's end): no calendar can show it.
    if (ms == INT64_MAX || ms == INT64_MIN) {
        std::string unknown = kUnknownDate;
        unknown.append(" ").append(kUnknownTime);
        copyOut(unknown, dst, size);
        return;
    }
    platform::CalendarFields local = platform::msToLocalFields(ms);

    std::string date;
    if (flags & SYSDATEFORMAT_RELATIVE) {
        int64_t days = dayNumber(platform::msToLocalFields(nowMs)) - dayNumber(local);
        if (days == 0) date = "Today";
        else if (days == 1) date = "Yesterday";
    }
    if (date.empty() && !platform::formatUserShortDate(local, &date)) date = kUnknownDate;
    std::string time;
    if (!platform::formatUserTimeOfDay(local, &time)) time = kUnknownTime;
    copyOut(date + " " + time, dst, size);
}

} // namespace tessel::runtime

void sysdateformat_formatdatetime(t_datetime *d, int32_t flags, void *, char *dst, int32_t size) {
    if (!d) {
        if (dst && size > 0) dst[0] = '\0';
        return;
    }
    tessel::runtime::formatDateTime(*d, flags, tessel::platform::wallClockMs(), dst, size);
}

void sysdateformat_strftimetodatetime(const char *text, t_datetime *d) {
    if (!d) return;
    int f[6] = {0, 0, 0, 0, 0, 0};
    if (text) std::sscanf(text, "%d-%d-%d %d:%d:%d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    *d = t_datetime{f[0], f[1], f[2], f[3], f[4], f[5], 0};
}

int32_t sysdateformat_firstdayofweek(void) {
    int v = tessel::platform::userFirstWeekday(); // 0 for Monday
    if (v < 0) return 1;
    return (v + 1) % 7 + 1;
}
