// The application context logs through a plain function pointer of its own (context/log_sink.h),
// whose type name clashes with the shell's LogSink; this file therefore includes only the
// context's header and declares the one runtime-log function it calls.
#include "context/log_sink.h"

namespace tessarka {

void write_runtime_log(std::string_view message);  // main/log.h

void route_context_log_to_runtime_log() {
    set_context_log_sink([](LogLevel level, std::string_view line) {
        if (level != LogLevel::debug) write_runtime_log(line);
    });
}

}  // namespace tessarka
