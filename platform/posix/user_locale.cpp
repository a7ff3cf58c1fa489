// The user's locale from the environment (LC_ALL, LC_TIME, LANG), read
// afresh on each call through a locale object of its own, so the process's
// own locale (the C locale for numbers) is never touched.
#include "platform/user_locale.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <cstdint>
#include <ctime>

namespace tessel::platform {

namespace {

class UserTimeLocale {
public:
    UserTimeLocale() : loc_(newlocale(LC_TIME_MASK, "", nullptr)) {
        // An environment naming a locale the system lacks: the C one.
        if (!loc_) loc_ = newlocale(LC_TIME_MASK, "C", nullptr);
    }
    ~UserTimeLocale() {
        if (loc_) freelocale(loc_);
    }
    UserTimeLocale(const UserTimeLocale &) = delete;
    UserTimeLocale &operator=(const UserTimeLocale &) = delete;
    locale_t get() const { return loc_; }

private:
    locale_t loc_;
};

std::tm toTm(const CalendarFields &f) {
    std::tm t{};
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    t.tm_isdst = -1;
    // The weekday and day of the year, which some formats print.
    std::tm copy = t;
    timegm(&copy);
    t.tm_wday = copy.tm_wday;
    t.tm_yday = copy.tm_yday;
    return t;
}

bool format(locale_t loc, const std::string &fmt, const CalendarFields &f, std::string *out) {
    if (!loc) return false;
    std::tm t = toTm(f);
    char buf[256];
    size_t n = strftime_l(buf, sizeof buf, fmt.c_str(), &t, loc);
    if (n == 0) return false;
    out->assign(buf, n);
    return true;
}

// The locale's time format with every seconds field taken out, together
// with the separator before it.
std::string withoutSeconds(locale_t loc) {
    std::string fmt = nl_langinfo_l(T_FMT, loc);
    for (;;) { // the composite fields, spelled out
        size_t at = fmt.find("%r");
        if (at != std::string::npos) {
            fmt.replace(at, 2, nl_langinfo_l(T_FMT_AMPM, loc));
            continue;
        }
        at = fmt.find("%T");
        if (at != std::string::npos) {
            fmt.replace(at, 2, "%H:%M:%S");
            continue;
        }
        break;
    }
    for (size_t at; (at = fmt.find("%S")) != std::string::npos;) {
        size_t from = at;
        if (from > 0 && (fmt[from - 1] == ':' || fmt[from - 1] == '.')) --from;
        fmt.erase(from, at + 2 - from);
    }
    if (fmt.empty()) fmt = "%H:%M";
    return fmt;
}

} // namespace

bool formatUserShortDate(const CalendarFields &fields, std::string *out) {
    UserTimeLocale loc;
    return format(loc.get(), "%x", fields, out);
}

bool formatUserTimeOfDay(const CalendarFields &fields, std::string *out) {
    UserTimeLocale loc;
    return loc.get() && format(loc.get(), withoutSeconds(loc.get()), fields, out);
}

int userFirstWeekday() {
    UserTimeLocale loc;
    if (!loc.get()) return -1;
    // glibc: the week's reference day (19971130, a Sunday, or 19971201, a
    // Monday) and the first weekday counted from it, 1 being that day.
    auto reference = static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_TIME_WEEK_1STDAY, loc.get())));
    int first = static_cast<unsigned char>(nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc.get())[0]);
    if (first < 1 || first > 7) return -1;
    int base = reference == 19971201 ? 0 : 6; // Monday or Sunday, with 0 for Monday
    return (base + first - 1) % 7;
}

} // namespace tessel::platform
