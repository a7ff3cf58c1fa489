// The shape of a calendar month: the weekday of its first day and its
// number of days, for any year of the proleptic Gregorian calendar. It lies
// here, below the calendar window and the toolbar's calendar button that
// both draw months, so that they read one rule.
#pragma once

#include <cstdint>

namespace tessel::runtime {

// For month 1..12 of the year: the weekday of the 1st (0 Sunday .. 6
// Saturday) and the number of days. False, outputs untouched, for a month
// outside 1..12.
bool calendar_monthinfo(int32_t year, int32_t month, int32_t *firstWeekday, int32_t *days);

} // namespace tessel::runtime
