// The five window-control commands. They take only the calling window (the main window "main"
// for the tab strip), so they read nothing of the arguments body; a call whose window is gone is
// refused before any body runs.
#include "main/command_binding.h"
#include "main/command_bindings.h"
#include "main/window_controls.h"

namespace tessarka::bindings {
namespace {

using platform::CommandCall;

// Runs `body` with the calling window, or refuses the call when there is none.
template <typename Body>
bool with_calling_window(Shell& shell, CommandCall& call, Body&& body) {
    const auto window = calling_window(shell, call);
    if (!window) return reject(call, "window `" + call.window_label + "` not found");
    return body(*window);
}

Result<std::string> bool_json(Result<bool> value) {
    if (!value.ok()) return Err(std::move(value).error());
    return std::string(*value ? "true" : "false");
}

}  // namespace

bool start_window_drag(Shell& shell, CommandCall& call) {
    return with_calling_window(
        shell, call, [&](platform::Window& w) { return answer(call, tessarka::start_window_drag(w)); });
}

bool minimize_window(Shell& shell, CommandCall& call) {
    return with_calling_window(
        shell, call, [&](platform::Window& w) { return answer(call, tessarka::minimize_window(w)); });
}

bool toggle_window_maximize(Shell& shell, CommandCall& call) {
    return with_calling_window(shell, call, [&](platform::Window& w) {
        return answer_json(call, bool_json(tessarka::toggle_window_maximize(w)));
    });
}

bool get_window_maximized(Shell& shell, CommandCall& call) {
    return with_calling_window(shell, call, [&](platform::Window& w) {
        return answer_json(call, bool_json(tessarka::get_window_maximized(w)));
    });
}

bool close_window(Shell& shell, CommandCall& call) {
    return with_calling_window(shell, call,
                               [&](platform::Window& w) { return answer(call, tessarka::close_window(w)); });
}

}  // namespace tessarka::bindings
