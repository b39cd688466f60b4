// Wall-clock time and its two text forms.
//
//   format_rfc3339_utc(t)   "2025-03-14T09:26:53.482917300+00:00": UTC, a fraction only when the
//                           second has one (3 digits for whole milliseconds, 6 for whole
//                           microseconds, else 9), and always the offset "+00:00", never "Z".
//   utc_now_rfc3339()       the same for the current time.
//   format_log_timestamp(t) "12.042": whole Unix seconds, ".", milliseconds cut to three digits;
//                           a time before the epoch gives "0.000". The log writes it as "[12.042] ".
//
// The current time comes from `wall_clock_now()`, the system clock unless a test has put its own
// clock in place with `ScopedWallClock`.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace tessarka {

using WallTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;
using WallClock = std::function<WallTime()>;

WallTime wall_clock_now();

std::string format_rfc3339_utc(WallTime t);
std::string utc_now_rfc3339();
std::string format_log_timestamp(WallTime t);

// Replaces the clock for as long as it lives (tests); the previous clock comes back afterwards.
class ScopedWallClock {
  public:
    explicit ScopedWallClock(WallClock clock);
    ~ScopedWallClock();
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;

  private:
    WallClock previous_;
};

}  // namespace tessarka
