// Where the lines that the application context writes go (today: the embedded file
// resolution's misses). The runtime log installs its writer here at start-up; until then
// every line goes to standard error.
#pragma once

#include <string_view>

#include "support/log_sink.h"

namespace tessarka {

// Receives one complete line without a trailing newline, from any thread. The context's lines keep
// their level and may be written while the sink is being replaced, so this sink is a plain
// function swapped atomically rather than a LogSink.
using ContextLogSink = void (*)(LogLevel level, std::string_view line);

// Writes "<line>\n" to standard error (the default sink).
void stderr_log_sink(LogLevel level, std::string_view line);

// Replaces the sink; nullptr discards every line (and skips formatting them).
void set_context_log_sink(ContextLogSink sink) noexcept;
ContextLogSink context_log_sink() noexcept;

}  // namespace tessarka
