// Dates and times in the form of the user's own locale (the one the
// environment names), whatever locale the process itself runs in.
#pragma once

#include <string>

#include "platform/local_time.h"

namespace tessel::platform {

// The locale's short date of the fields; false when it cannot be made.
bool formatUserShortDate(const CalendarFields &fields, std::string *out);
// The locale's time of day of the fields without the seconds.
bool formatUserTimeOfDay(const CalendarFields &fields, std::string *out);
// The first day of the locale's week, 0 for Monday to 6 for Sunday; -1 when
// the locale cannot be read.
int userFirstWeekday();

} // namespace tessel::platform
