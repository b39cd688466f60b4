/*
 * Copies each message to a descriptor and, once init has recorded a path, appends a timestamped
 * line to the log file. The file is opened and closed for every message, so no handle is held
 * between writes. The free functions wrap one process-wide instance for callers that want a sink.
 */
#include "main/log.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "context/log_sink.h"
#include "support/fd.h"
#include "support/fs.h"
#include "support/unicode.h"

namespace tessarka {
namespace {

// Codes of these two categories are errno values on this platform, which is what os_error_text
// takes; a code of another category has to explain itself.
std::string fs_error_text(const std::error_code& ec) {
    if (ec.category() == std::system_category() || ec.category() == std::generic_category()) {
        return os_error_text(ec.value());
    }
    return ec.message();
}

}  // namespace

RuntimeLog::RuntimeLog(int stderr_fd, Clock clock) : stderr_fd_(stderr_fd), clock_(std::move(clock)) {
    // An empty clock is replaced here so that write can call it without a check.
    if (!clock_) clock_ = wall_clock_now;
}

Status RuntimeLog::init(const std::filesystem::path& app_data_dir) {
    std::lock_guard lock(init_mutex_);
    if (file_) return Ok();
    std::error_code ec;
    std::filesystem::create_directories(app_data_dir, ec);
    if (ec) return Err(fs_error_text(ec));
    const auto logs = app_data_dir / "logs";
    std::filesystem::create_directories(logs, ec);
    if (ec) return Err(fs_error_text(ec));
    // Recorded only after both folders exist, so a failed init leaves the log without a file and
    // may be tried again.
    file_ = logs / "desktop-runtime.log";
    return Ok();
}

std::optional<std::filesystem::path> RuntimeLog::file() const {
    std::lock_guard lock(init_mutex_);
    return file_;
}

void RuntimeLog::write(std::string_view message) {
    if (stderr_fd_ >= 0) {
        // One write per message so that copies from different threads do not interleave.
        const std::string copy = fmt::format("{}\n", message);
        (void)write_all(stderr_fd_, copy.data(), copy.size());  // a copy that cannot be written is dropped
    }
    // file() returns a copy and releases init_mutex_ before file_mutex_ is taken, so the two locks
    // are never held together.
    const auto path = file();
    if (!path) return;

    std::lock_guard lock(file_mutex_);
    std::error_code ec;
    // Recreates the folder when it was deleted while the program runs.
    std::filesystem::create_directories(path->parent_path(), ec);
    // O_APPEND makes each write land at the current end of the file, and O_CREAT brings back a
    // file deleted since the last message.
    const Fd fd(::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.is_open()) return;
    const std::string line = fmt::format("[{}] {}\n", format_log_timestamp(clock_()), message);
    (void)write_all(fd.get(), line.data(), line.size());
}

RuntimeLog& runtime_log() {
    // Built on first use, and the language guarantees that threads racing here get one fully
    // constructed object.
    static RuntimeLog log;
    return log;
}

LogSink runtime_log_sink() {
    return [](std::string_view message) { runtime_log().write(message); };
}

void route_context_log_to_runtime_log() {
    set_context_log_sink([](LogLevel level, std::string_view line) {
        if (level != LogLevel::debug) runtime_log().write(line);
    });
}

void write_frontend_log(std::string_view level, std::string_view message, const LogSink& log) {
    if (trim_white_space(message).empty()) return;
    log(fmt::format("[frontend/{}] {}", level, message));
}

}  // namespace tessarka
