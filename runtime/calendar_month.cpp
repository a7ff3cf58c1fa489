// Month geometry from the standard calendar arithmetic, so that every year
// has its own weekdays rather than those of a fixed table of years.
#include "runtime/calendar_month.h"

#include <chrono>

namespace tessel::runtime {

bool calendar_monthinfo(int32_t year, int32_t month, int32_t *firstWeekday, int32_t *days) {
    if (month < 1 || month > 12) return false;
    using namespace std::chrono;
    const year_month ym{std::chrono::year{int(year)}, std::chrono::month{unsigned(month)}};
    if (firstWeekday) *firstWeekday = int32_t(weekday{sys_days{ym / 1}}.c_encoding());
    if (days) *days = int32_t(unsigned((ym / last).day()));
    return true;
}

} // namespace tessel::runtime
