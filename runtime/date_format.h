// Inside view of the date formats: the conversion of date records to the
// platform's calendar fields, and formatting against a chosen "now" (the
// tests' clock).
#pragma once

#include <cstdint>

#include "platform/local_time.h"
#include "tessel/kernel/systime.h"

namespace tessel::runtime {

// The record's fields for the platform. A millisecond of 1,000 or more is
// taken as 0 and stored back as 0.
platform::CalendarFields calendarOf(t_datetime *d);
// A record of the platform's fields.
t_datetime datetimeOf(const platform::CalendarFields &f);

// sysdateformat_formatdatetime with the current time given (milliseconds
// since 1970, UTC).
void formatDateTime(const t_datetime &d, int32_t flags, int64_t nowMs, char *dst, int32_t size);

} // namespace tessel::runtime
