/*
 * Checks how wall-clock times are written as text and how the clock behind them can be swapped for
 * a test. Both formatters are run over tables of times, many of them built from a calendar day
 * plus an offset within it.
 */
#include "support/time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono;
using tessarka::WallTime;

namespace {

WallTime at(sys_days day, nanoseconds since_midnight) {
    return WallTime(day.time_since_epoch()) + since_midnight;
}

}  // namespace

TEST(Time, Rfc3339UtcShowsTheFewestFractionDigitsAndAPlusZeroOffset) {
    const sys_days d = 2025y / March / 14;
    const nanoseconds base = hours(9) + minutes(26) + seconds(53);
    struct Case {
        WallTime t;
        std::string text;
    };
    // The fraction grows in steps of three digits: 250 ms needs 3, 482917 microseconds need 6 and
    // 1 ns needs 9. One nanosecond before the epoch belongs to the previous second, so it prints
    // as 23:59:59.999999999.
    const std::vector<Case> cases = {
        {at(d, base), "2025-03-14T09:26:53+00:00"},
        {at(d, base + milliseconds(250)), "2025-03-14T09:26:53.250+00:00"},
        {at(d, base + milliseconds(5)), "2025-03-14T09:26:53.005+00:00"},
        {at(d, base + microseconds(482917)), "2025-03-14T09:26:53.482917+00:00"},
        {at(d, base + nanoseconds(482917300)), "2025-03-14T09:26:53.482917300+00:00"},
        {at(d, base + nanoseconds(1)), "2025-03-14T09:26:53.000000001+00:00"},
        {at(d, base + microseconds(1)), "2025-03-14T09:26:53.000001+00:00"},
        {WallTime{}, "1970-01-01T00:00:00+00:00"},
        {WallTime{} - nanoseconds(1), "1969-12-31T23:59:59.999999999+00:00"},
        {at(2024y / February / 29, hours(23) + minutes(59) + seconds(59)), "2024-02-29T23:59:59+00:00"},
        {at(sys_days(2000y / January / 1), nanoseconds(0)), "2000-01-01T00:00:00+00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tessarka::format_rfc3339_utc(c.t), c.text);
    }
}

TEST(Time, LogTimestampIsUnixSecondsWithThreeDigitMilliseconds) {
    struct Case {
        WallTime t;
        std::string text;
    };
    // The milliseconds are cut off, not rounded: 999900 microseconds stay 0.999. A time before the
    // epoch is written as zero.
    const std::vector<Case> cases = {
        {WallTime{} + microseconds(12042700), "12.042"},
        {WallTime{} + milliseconds(5), "0.005"},
        {WallTime{} + microseconds(999900), "0.999"},
        {WallTime{}, "0.000"},
        {WallTime{} - seconds(3), "0.000"},
        {at(2025y / March / 14, seconds(1)), "1741910401.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tessarka::format_log_timestamp(c.t), c.text);
    }
}

TEST(Time, ClockCanBeReplacedAndComesBack) {
    const WallTime fixed = at(2025y / March / 4, hours(5) + minutes(6) + seconds(7) + nanoseconds(504216300));
    {
        tessarka::ScopedWallClock clock([fixed] { return fixed; });
        EXPECT_EQ(tessarka::utc_now_rfc3339(), "2025-03-04T05:06:07.504216300+00:00");
        EXPECT_EQ(tessarka::wall_clock_now(), fixed);
    }
    // Taken first, after the scoped clock is gone, so the real clock should read no earlier; the
    // minute's margin allows for a slow machine.
    const auto before = system_clock::now();
    const auto now = tessarka::wall_clock_now();
    EXPECT_GE(now, time_point_cast<nanoseconds>(before));
    EXPECT_LE(now - before, seconds(60));
}
