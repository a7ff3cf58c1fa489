// What the toolbar's calendar button asks of the calendar window, which
// lies above this layer: toggling it for a view, whether it is open, and
// the state of today (2 a completed lesson, 1 entries, 0 nothing). While
// nothing is installed no calendar window opens, none is open and today has
// nothing.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::inspector {

struct CalendarWindowServices {
    void *(*toggle)(t_object *view) = nullptr;
    bool (*isOpen)(t_object *view) = nullptr;
    int (*todayState)() = nullptr;
};

void setCalendarWindowServices(const CalendarWindowServices &services);
const CalendarWindowServices &calendarWindowServices();

} // namespace tessel::inspector
