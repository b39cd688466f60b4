// Where the lines that the application context writes go (today: the embedded file
// resolution's misses). The runtime log installs its writer here at start-up; until then
// every line goes to standard error.
#pragma once

#include <string_view>

namespace tessarka {

enum class LogLevel { debug, info, warn, error };

// Receives one complete line without a trailing newline. May be called from any thread.
using ContextLogSink = void (*)(LogLevel level, std::string_view line);

// Writes "<line>\n" to standard error (the default sink).
void stderr_log_sink(LogLevel level, std::string_view line);

// Replaces the sink; nullptr discards every line (and skips formatting them).
void set_context_log_sink(ContextLogSink sink) noexcept;
ContextLogSink context_log_sink() noexcept;

}  // namespace tessarka
