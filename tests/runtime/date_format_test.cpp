/*
 * Checks that date records turn into text and database date texts into records, with the current
 * time passed in as a number so that no formatted result depends on the day of the run. Records
 * are UTC and the text is local time, so each test that formats one first fixes TZ, and LC_ALL too
 * where the layout matters. The last test does read the real clock, but it compares only zone
 * offsets.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <ctime>
#include <string>

#include "platform/local_time.h"
#include "runtime/date_format.h"
#include "support/scoped_env.h"
#include "tessel/runtime/dateformat.h"

namespace {

using tessel::test::ScopedEnv;


// newlocale returns null for a locale that is not installed. The probe object is freed at once and
// the process's own locale is not touched.
bool hasLocale(const char *name) {
    locale_t l = newlocale(LC_TIME_MASK, name, nullptr);
    if (l) freelocale(l);
    return l != nullptr;
}

// Months are 1 to 12 here but 0 to 11 in the platform fields, so March goes in as 2. Noon is the
// default hour.
int64_t utcMs(int y, int m, int d, int h = 12, int min = 0) {
    return tessel::platform::utcFieldsToMs({y, m - 1, d, h, min, 0, 0});
}

// The buffer starts with a known text so that a call which writes nothing can be told apart. A
// size above 64 would overstate the buffer.
std::string formatted(t_datetime d, int64_t now, int32_t flags = SYSDATEFORMAT_RELATIVE, int32_t size = 64) {
    char buf[64] = "untouched";
    tessel::runtime::formatDateTime(d, flags, now, buf, size);
    return buf;
}

} // namespace

TEST(DateFormat, TodayAndYesterdayFollowTheCalendarAcrossMonthsYearsAndLeapYears) {
    ScopedEnv tz("TZ", "UTC0");
    ScopedEnv locale("LC_ALL", "C");
    struct Case {
        const char *what;
        t_datetime record;
        int64_t now;
        const char *text;
    };
    // Days are counted on the calendar, not in hours: 23:30 and 00:05 are 35 minutes apart and
    // still give "Yesterday". From 28 February to 1 March is one day in 1900 and two in 2000.
    const Case cases[] = {
        {"the same day", {2016, 3, 1, 9, 15, 0, 0}, utcMs(2016, 3, 1), "Today 09:15"},
        {"after a leap day", {2016, 2, 29, 23, 30, 0, 0}, utcMs(2016, 3, 1, 0, 5), "Yesterday 23:30"},
        {"the end of a year", {2015, 12, 31, 8, 0, 0, 0}, utcMs(2016, 1, 1), "Yesterday 08:00"},
        {"1900 has no leap day", {1900, 2, 28, 8, 0, 0, 0}, utcMs(1900, 3, 1), "Yesterday 08:00"},
        {"2000 has one", {2000, 2, 28, 8, 0, 0, 0}, utcMs(2000, 3, 1), "02/28/00 08:00"},
        {"two days back", {2016, 2, 28, 8, 0, 0, 0}, utcMs(2016, 3, 1), "02/28/16 08:00"},
        {"a day ahead", {2016, 3, 2, 8, 0, 0, 0}, utcMs(2016, 3, 1), "03/02/16 08:00"},
    };
    for (const Case &c : cases) EXPECT_EQ(formatted(c.record, c.now), c.text) << c.what;
    EXPECT_EQ(formatted({2016, 3, 1, 9, 15, 0, 0}, utcMs(2016, 3, 1), 0), "03/01/16 09:15");
}

TEST(DateFormat, TheRecordIsUtcAndShownInLocalTime) {
    // POSIX zones count west as positive, so JST-9 lies nine hours ahead of UTC: 23:30 becomes
    // 08:30 the next day.
    ScopedEnv tz("TZ", "JST-9");
    ScopedEnv locale("LC_ALL", "C");
    t_datetime d{2016, 2, 29, 23, 30, 0, 1500};
    // 08:30 on 1 March in Tokyo: today there, not yesterday.
    EXPECT_EQ(formatted(d, utcMs(2016, 3, 1, 2, 0)), "Today 08:30");
    // The caller's record is left as it was.
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(d.hour, 23);
    EXPECT_EQ(d.millisecond, 1500);
}

TEST(DateFormat, TheUsersLocaleShapesTheDateAndTime) {
    ScopedEnv tz("TZ", "UTC0");
    ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
    if (!hasLocale("de_DE.UTF-8")) GTEST_SKIP() << "no German locale on this system";
    EXPECT_EQ(formatted({2016, 2, 27, 18, 5, 42, 0}, utcMs(2016, 3, 1)), "27.02.2016 18:05");
}

TEST(DateFormat, TheTextIsCutToTheDestination) {
    ScopedEnv tz("TZ", "UTC0");
    // Six bytes hold five characters and the terminator, so "Today 09:15" ends after "Today". With
    // size 0 not even a terminator is written.
    EXPECT_EQ(formatted({2016, 3, 1, 9, 15, 0, 0}, utcMs(2016, 3, 1), SYSDATEFORMAT_RELATIVE, 6), "Today");
    EXPECT_EQ(formatted({2016, 3, 1, 9, 15, 0, 0}, utcMs(2016, 3, 1), SYSDATEFORMAT_RELATIVE, 0), "untouched");
    sysdateformat_formatdatetime(nullptr, 0, nullptr, nullptr, 0); // nothing to write to: no fault
}

TEST(DateFormat, AYearBeyondTheClocksRangeShowsThePlaceholders) {
    ScopedEnv tz("TZ", "UTC0");
    ScopedEnv locale("LC_ALL", "C");
    for (int32_t year : {2000000000, -2000000000, INT32_MIN})
        EXPECT_EQ(formatted({year, 1, 1, 0, 0, 0, 0}, utcMs(2016, 3, 1)), "????" "-??" "-?? ??:??") << year;
    // Far, but within the range: a date as any other.
    EXPECT_EQ(formatted({200000, 1, 2, 3, 4, 0, 0}, utcMs(2016, 3, 1)), "01/02/00 03:04");
}

TEST(DateFormat, ConvertingARecordDropsAnImpossibleMillisecond) {
    // calendarOf writes through its pointer: the 1500 becomes 0 in the record itself as well as in
    // the returned fields.
    t_datetime d{2016, 3, 1, 9, 15, 0, 1500};
    tessel::platform::CalendarFields f = tessel::runtime::calendarOf(&d);
    EXPECT_EQ(d.millisecond, 0);
    EXPECT_EQ(f.millisecond, 0);
    EXPECT_EQ(f.month, 2);
    t_datetime back = tessel::runtime::datetimeOf(f);
    EXPECT_EQ(back.month, 3);
    EXPECT_EQ(back.day, 1);
}

TEST(DateFormat, DatabaseDateTextsReadIntoRecords) {
    struct Case {
        const char *text;
        t_datetime expected;
    };
    const Case cases[] = {
        {"2014-05-06 07:08:09", {2014, 5, 6, 7, 8, 9, 0}},
        {"2014-05", {2014, 5, 0, 0, 0, 0, 0}},
        {"not a date", {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        // Every field starts at 1, so one the parser failed to write would differ from an expected
        // 0, such as the day of "2014-05".
        t_datetime d{1, 1, 1, 1, 1, 1, 1};
        sysdateformat_strftimetodatetime(c.text, &d);
        EXPECT_EQ(d.year, c.expected.year) << c.text;
        EXPECT_EQ(d.month, c.expected.month) << c.text;
        EXPECT_EQ(d.day, c.expected.day) << c.text;
        EXPECT_EQ(d.hour, c.expected.hour) << c.text;
        EXPECT_EQ(d.minute, c.expected.minute) << c.text;
        EXPECT_EQ(d.second, c.expected.second) << c.text;
        EXPECT_EQ(d.millisecond, 0) << c.text;
    }
}

TEST(DateFormat, TheFirstDayOfTheWeekIsTheLocales) {
    if (hasLocale("de_DE.UTF-8")) {
        ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(sysdateformat_firstdayofweek(), 2); // Monday
    }
    ScopedEnv locale("LC_ALL", "C");
    EXPECT_EQ(sysdateformat_firstdayofweek(), 1); // Sunday, as the C locale has it
}

// Each offset asked for with a read of the zone follows a change of TZ made
// without a tzset of its own; the probes after it answer in the zone just
// read (a crash dump's local-time rule reads the zone once for all its
// probes, and again for every rule).
TEST(LocalTime, AnOffsetReadsTheZoneAgainAndTheProbesAfterItAnswerInThatZone) {
    ScopedEnv zone("TZ", "XST-2");
    const int64_t now = tessel::platform::wallClockMs();
    EXPECT_EQ(tessel::platform::localOffsetAt(now), 7200);
    EXPECT_EQ(tessel::platform::localOffsetInZoneRead(now + 86400000), 7200);
    // Only the environment changes here. localOffsetAt must come first, since
    // localOffsetInZoneRead answers from the zone last read: 5 hours west is -18000 seconds.
    setenv("TZ", "YST5", 1);
    EXPECT_EQ(tessel::platform::localOffsetAt(now), -18000);
    EXPECT_EQ(tessel::platform::localOffsetInZoneRead(now - 86400000), -18000);
}
