// The wall clock and the system's local-time calendar: time values are
// milliseconds since 1970-01-01 00:00 UTC.
#pragma once

#include <cstdint>

namespace tessel::platform {

struct CalendarFields {
    int year;   // four digits
    int month;  // 0 to 11
    int day;    // 1 to 31
    int hour;
    int minute;
    int second;
    int millisecond;
};

// Now, as milliseconds since 1970 (UTC).
int64_t wallClockMs();

// The fields taken as local time (daylight saving as the system decides for
// that date), as milliseconds since 1970. Fields out of range carry over.
int64_t localFieldsToMs(const CalendarFields &fields);
// The same fields taken as UTC.
int64_t utcFieldsToMs(const CalendarFields &fields);
// A time value broken into local fields.
CalendarFields msToLocalFields(int64_t ms);
// The local time's offset east of UTC, in seconds, at that instant
// (daylight saving included when in force).
int32_t localOffsetAt(int64_t ms);
// The same in the zone as the last of the calls above read it, without
// reading the TZ variable and the zone file again: for many probes made
// in a row right after one `localOffsetAt`.
int32_t localOffsetInZoneRead(int64_t ms);

} // namespace tessel::platform
