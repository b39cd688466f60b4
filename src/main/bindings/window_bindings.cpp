// The five window-control commands. They take only the calling window (the main window "main"
// for the tab strip), so they read nothing of the arguments body; a call whose window is gone is
// refused before any body runs.
#include <fmt/format.h>

#include "main/bindings/bindings.h"
#include "main/bindings/call_args.h"
#include "main/window_controls.h"

namespace tessarka::bindings {
namespace {

using platform::CommandCall;

// Runs `body` with the calling window, or refuses the call when there is none.
template <typename Body>
void with_calling_window(Shell& shell, CommandCall& call, Body&& body) {
    const auto window = calling_window(shell, call);
    if (!window) return reject(call, fmt::format("window `{}` not found", call.window_label));
    body(*window);
}

Result<std::string> bool_json(Result<bool> value) {
    if (!value.ok()) return Err(std::move(value).error());
    return std::string(*value ? "true" : "false");
}

}  // namespace

void start_window_drag(Shell& shell, CommandCall& call) {
    with_calling_window(shell, call, [&](platform::Window& w) { answer(call, w.start_drag()); });
}

void minimize_window(Shell& shell, CommandCall& call) {
    with_calling_window(shell, call,
                        [&](platform::Window& w) { answer(call, tessarka::minimize_window(w)); });
}

void toggle_window_maximize(Shell& shell, CommandCall& call) {
    with_calling_window(shell, call, [&](platform::Window& w) {
        answer_json(call, bool_json(tessarka::toggle_window_maximize(w)));
    });
}

void get_window_maximized(Shell& shell, CommandCall& call) {
    with_calling_window(shell, call, [&](platform::Window& w) {
        answer_json(call, bool_json(tessarka::get_window_maximized(w)));
    });
}

void close_window(Shell& shell, CommandCall& call) {
    with_calling_window(shell, call, [&](platform::Window& w) { answer(call, tessarka::close_window(w)); });
}

}  // namespace tessarka::bindings
