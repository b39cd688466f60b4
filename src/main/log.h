// The runtime log: every message goes to standard error, and once the log is set up also to
// `logs/desktop-runtime.log` in the application data folder, each line prefixed with the wall
// clock as "[<unix seconds>.<milliseconds>] " (format_log_timestamp of support/time.h).
//
// The process-wide log is set up once by `runtime_log().init`; before that, messages reach standard
// error only. RuntimeLog is the same writer as an object, for tests and tools that need their own.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "support/log_sink.h"
#include "support/result.h"
#include "support/time.h"

namespace tessarka {

class RuntimeLog {
  public:
    using Clock = WallClock;

    // `stderr_fd` receives the copy of each message (-1: no copy). No clock: wall_clock_now().
    explicit RuntimeLog(int stderr_fd = 2, Clock clock = {});

    // Creates `app_data_dir` and its `logs` folder and records the log file path. The first
    // successful call wins; later calls change nothing and succeed.
    Status init(const std::filesystem::path& app_data_dir);

    // Never fails; a line that cannot be written is dropped.
    void write(std::string_view message);

    std::optional<std::filesystem::path> file() const;

  private:
    int stderr_fd_;
    Clock clock_;
    mutable std::mutex init_mutex_;
    std::optional<std::filesystem::path> file_;  // set at most once, under init_mutex_
    std::mutex file_mutex_;                      // serialises every access to the file
};

// The process-wide log, set up once at start-up (`runtime_log().init(dir)`) under the application
// data folder ($XDG_DATA_HOME or ~/.local/share, joined with the application identifier, as the
// platform resolves it). Written from any thread, any time.
RuntimeLog& runtime_log();

// The process-wide log as a sink.
LogSink runtime_log_sink();

// Sends the application context's log lines (context/log_sink.h) to the process-wide log: its
// informational, warning and error lines; its debug lines (every miss of the embedded-file
// lookup) are dropped.
void route_context_log_to_runtime_log();

// Body of the write_frontend_log command: "[frontend/<level>] <message>", nothing at all when
// the message is only white space. Level and message are used exactly as received.
void write_frontend_log(std::string_view level, std::string_view message, const LogSink& log);

}  // namespace tessarka
