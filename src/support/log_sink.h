// Where components send their finished log lines. Components take a LogSink so that tests can
// watch their lines; the program passes the runtime log's sink.
#pragma once

#include <functional>
#include <string_view>

namespace tessarka {

// The weight of a line, for sinks that keep only some (the runtime log drops debug lines).
enum class LogLevel { debug, info, warn, error };

// Receives one finished message without a trailing newline. An empty sink drops every line.
using LogSink = std::function<void(std::string_view)>;

}  // namespace tessarka
