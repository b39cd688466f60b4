/*
 * Keeps the current sink in one atomic pointer that starts at the standard error writer.
 */
#include "context/log_sink.h"

#include <atomic>
#include <cstdio>

namespace tessarka {
namespace {
std::atomic<ContextLogSink> g_sink{&stderr_log_sink};
}

void stderr_log_sink(LogLevel, std::string_view line) {
    // The view need not end in a null character, so its length bounds the print.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void set_context_log_sink(ContextLogSink sink) noexcept {
    g_sink.store(sink, std::memory_order_release);
}

ContextLogSink context_log_sink() noexcept {
    return g_sink.load(std::memory_order_acquire);
}

}  // namespace tessarka
