/*
 * Checks the conversions between calendar records, whole seconds since 1904 in local standard
 * time, and milliseconds since 1970 in UTC. Tests on the fixture choose a time zone first, because
 * the results depend on the process-wide TZ setting; the tick and null tests need none. Known
 * dates pin the absolute values, and round trips in several zones check that both directions
 * agree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "kernel/systime.h"

using namespace tessel::kernel;

namespace {

// Runs each test in a chosen time zone and puts the machine's back after.
class SysTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char *tz = getenv("TZ");
        hadTz_ = tz != nullptr;
        // The text is copied because a later setenv may invalidate the pointer getenv gave.
        if (tz) savedTz_ = tz;
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void zone(const char *tz) {
        setenv("TZ", tz, 1);
        // The C library may go on using the old zone until tzset reads TZ again.
        tzset();
    }

private:
    bool hadTz_ = false;
    std::string savedTz_;
};

constexpr const char *kUtc = "UTC0";
constexpr const char *kPlusOne = "XST-1"; // UTC+1 all year
// The offset in these strings counts west of UTC, so -1 is one hour ahead. Daylight saving runs
// from the last Sunday of March to the last Sunday of October.
constexpr const char *kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
// Daylight saving spans the new year here, so January's offset is not the standard one.
constexpr const char *kSydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";
constexpr const char *kNewYork = "EST5EDT,M3.2.0,M11.1.0";

t_datetime date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return t_datetime{y, mo, d, h, mi, s, ms};
}

} // namespace

TEST_F(SysTime, UnixEpochInUtcPlusOneIsTheSecondsOf1904PlusOneHour) {
    zone(kPlusOne);
    EXPECT_EQ(localStandardOffset(), 3600);
    // From 1904 to 1970 there are 24107 days, or 2082844800 seconds; the zone adds 3600.
    EXPECT_EQ(secondsFromTime(0, localStandardOffset()), 2082848400u);
    EXPECT_EQ(systime_utcoffset(), -3600);
}

TEST_F(SysTime, StandardOffsetLeavesDaylightSavingOut) {
    struct Case {
        const char *tz;
        int64_t z;
    } cases[] = {{kUtc, 0}, {kPlusOne, 3600}, {kCentralEurope, 3600}, {kNewYork, -18000}, {kSydney, 36000}};
    for (const Case &c : cases) {
        zone(c.tz);
        EXPECT_EQ(localStandardOffset(), c.z) << c.tz;
        EXPECT_EQ(systime_utcoffset(), -c.z) << c.tz;
    }
}

TEST_F(SysTime, SummerSecondsAddOnlyTheStandardOffset) {
    zone(kCentralEurope);
    // 2016-07-01 10:00:00 UTC is 12:00 summer time in Central Europe.
    int64_t summerUtcMs = 1467367200000LL;
    // Summer clocks are two hours ahead of UTC, but only the standard hour is added, so the
    // seconds do not jump when the clocks change.
    EXPECT_EQ(secondsFromTime(summerUtcMs, localStandardOffset()), uint64_t(1467367200 + 3600) + SYSTIME_1904_TO_1970);
    t_datetime noonSummer = date(2016, 7, 1, 12);
    EXPECT_EQ(systime_datetoseconds(&noonSummer), uint64_t(1467367200 + 3600) + SYSTIME_1904_TO_1970);
}

TEST_F(SysTime, The1904EpochIsSecondZeroInLocalStandardTime) {
    for (const char *tz : {kUtc, kPlusOne, kNewYork}) {
        zone(tz);
        t_datetime start = date(1904, 1, 1);
        EXPECT_EQ(systime_datetoseconds(&start), 0u) << tz;
    }
}

TEST_F(SysTime, DateToSecondsAndBackGiveTheSameFields) {
    const t_datetime dates[] = {date(1970, 1, 2, 3, 4, 5),   date(1999, 12, 31, 23, 59, 59), date(2000, 2, 29, 12),
                                date(2016, 3, 3, 14, 5, 9),  date(2016, 7, 1, 12, 30),       date(2038, 1, 19, 3, 14, 8),
                                date(2041, 8, 15, 6, 7, 8, 999)};
    for (const char *tz : {kUtc, kPlusOne, kCentralEurope, kSydney, kNewYork}) {
        zone(tz);
        for (const t_datetime &d : dates) {
            t_datetime back{};
            EXPECT_EQ(systime_secondstodate(systime_datetoseconds(&d), &back), 0);
            EXPECT_EQ(back.year, d.year) << tz;
            EXPECT_EQ(back.month, d.month) << tz;
            EXPECT_EQ(back.day, d.day) << tz;
            EXPECT_EQ(back.hour, d.hour) << tz << " " << d.year << "-" << d.month;
            EXPECT_EQ(back.minute, d.minute) << tz;
            EXPECT_EQ(back.second, d.second) << tz;
            EXPECT_EQ(back.millisecond, 0) << tz;
        }
    }
}

TEST_F(SysTime, TimeValuesAgreeWithSeconds) {
    zone(kCentralEurope);
    t_datetime winter = date(2016, 1, 15, 8, 30, 0, 250);
    int64_t fromDate = 0, fromSeconds = 0;
    systime_datetotime(&fromDate, &winter);
    EXPECT_EQ(fromDate, 1452843000250LL); // 07:30:00.250 UTC
    // Going through whole seconds drops the 250 ms.
    systime_secondstotime(&fromSeconds, systime_datetoseconds(&winter));
    EXPECT_EQ(fromSeconds, 1452843000000LL);
}

TEST_F(SysTime, JanuaryIsMonthOne) {
    zone(kUtc);
    t_datetime d{};
    systime_secondstodate(SYSTIME_1904_TO_1970 + 86400 * 10, &d);
    EXPECT_EQ(d.year, 1970);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 11);
}

TEST_F(SysTime, NowAsARecordMatchesNowAsSeconds) {
    zone(kUtc);
    t_datetime now{};
    int32_t ms = systime_datetime(&now);
    EXPECT_EQ(ms, now.millisecond);
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    uint64_t secs = systime_datetoseconds(&now);
    // Both readings are of one wall clock; between them at most a few seconds
    // can pass even on a loaded machine.
    uint64_t later = systime_seconds();
    EXPECT_LE(secs, later);
    // An error of even one hour, 3600 seconds, would break this bound.
    EXPECT_LT(later - secs, 600u);
    int64_t nowMs = systime_datetime_milliseconds();
    // The two readings differ only by the epoch shift because the zone here is UTC.
    EXPECT_GE(nowMs / 1000 + int64_t(SYSTIME_1904_TO_1970), int64_t(secs));
}

TEST(SysTimeTicks, SixtyTicksPerSecondTruncated) {
    struct Case {
        uint32_t ms;
        // Ticks are ms * 60 / 1000 rounded down: 16 ms gives 0.96, so 0, and 17 ms gives 1.02, so
        // 1. For the largest input, ms * 60 is 257698037700, beyond 32 bits.
        uint64_t ticks;
    } cases[] = {{0, 0}, {16, 0}, {17, 1}, {1000, 60}, {60000, 3600}, {UINT32_MAX, 257698037}};
    for (const Case &c : cases) EXPECT_EQ(ticksFromMs(c.ms), c.ticks) << c.ms;
}

TEST(SysTimeNulls, NullRecordsAreIgnored) {
    EXPECT_EQ(systime_datetime(nullptr), 0);
    EXPECT_EQ(systime_datetoseconds(nullptr), 0u);
    EXPECT_EQ(systime_secondstodate(0, nullptr), 0);
    systime_secondstotime(nullptr, 0);
    int64_t t = 5;
    systime_datetotime(&t, nullptr);
    // With no record to read, the output keeps its earlier value.
    EXPECT_EQ(t, 5);
}
