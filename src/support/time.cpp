/*
 * Reads the current time through a replaceable clock and renders times as text. The installed
 * clock is shared by the whole process and guarded by one mutex; an empty one selects the system
 * clock. The formatters work only on the time they are given.
 */
#include "support/time.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace tessarka {

namespace {

std::mutex& clock_mutex() {
    static std::mutex m;
    return m;
}

// Callers hold clock_mutex() while they use the returned reference.
WallClock& installed_clock() {
    static WallClock clock;  // empty: the system clock
    return clock;
}

}  // namespace

WallTime wall_clock_now() {
    WallClock clock;
    {
        std::lock_guard lock(clock_mutex());
        clock = installed_clock();
    }
    // The copy is called after the lock is released, so a clock that itself asks for the time does
    // not deadlock.
    if (clock) return clock();
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

// Nested replacements must end in reverse order, since each puts back the clock it found.
ScopedWallClock::ScopedWallClock(WallClock clock) {
    std::lock_guard lock(clock_mutex());
    previous_ = std::exchange(installed_clock(), std::move(clock));
}

ScopedWallClock::~ScopedWallClock() {
    std::lock_guard lock(clock_mutex());
    installed_clock() = std::move(previous_);
}

std::string format_rfc3339_utc(WallTime t) {
    using namespace std::chrono;
    // floor rounds towards the past, which keeps the time of day non-negative: one nanosecond
    // before the epoch is 23:59:59.999999999 on 1969-12-31.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<nanoseconds> tod{t - day};
    const long long nanos = tod.subseconds().count();

    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                          static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                          static_cast<int>(tod.hours().count()), static_cast<int>(tod.minutes().count()),
                          static_cast<int>(tod.seconds().count()));
    std::string out(buf, static_cast<std::size_t>(n));
    if (nanos != 0) {
        // The widest unit that loses nothing wins: 120000000 gives ".120", while 482917300 needs
        // all nine digits.
        if (nanos % 1'000'000 == 0) {
            n = std::snprintf(buf, sizeof buf, ".%03lld", nanos / 1'000'000);
        } else if (nanos % 1'000 == 0) {
            n = std::snprintf(buf, sizeof buf, ".%06lld", nanos / 1'000);
        } else {
            n = std::snprintf(buf, sizeof buf, ".%09lld", nanos);
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    out += "+00:00";
    return out;
}

std::string utc_now_rfc3339() {
    return format_rfc3339_utc(wall_clock_now());
}

std::string format_log_timestamp(WallTime t) {
    using namespace std::chrono;
    const auto since_epoch = t.time_since_epoch();
    if (since_epoch.count() < 0) return "0.000";
    const auto secs = duration_cast<seconds>(since_epoch);
    const auto millis = duration_cast<milliseconds>(since_epoch - secs);
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "%lld.%03lld", static_cast<long long>(secs.count()),
                                static_cast<long long>(millis.count()));
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace tessarka
