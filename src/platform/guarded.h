// Calling code that must not throw past the caller: jobs and handlers run from GLib or GTK
// callbacks, pool tasks, and the listeners of one event, each in turn.
#pragma once

#include <cstdio>
#include <exception>
#include <string_view>

namespace tessarka::platform {

// Runs `job`. An exception it throws goes no further: it is written to standard error as
// "<who><whose> failed: <what>", or "<who><whose> failed" for one that is no std::exception.
template <typename Job>
void run_guarded(std::string_view who, std::string_view whose, Job&& job) {
    try {
        job();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%.*s%.*s failed: %s\n", static_cast<int>(who.size()), who.data(),
                     static_cast<int>(whose.size()), whose.data(), e.what());
    } catch (...) {
        std::fprintf(stderr, "%.*s%.*s failed\n", static_cast<int>(who.size()), who.data(),
                     static_cast<int>(whose.size()), whose.data());
    }
}

template <typename Job>
void run_guarded(std::string_view who, Job&& job) {
    run_guarded(who, "", job);
}

}  // namespace tessarka::platform
