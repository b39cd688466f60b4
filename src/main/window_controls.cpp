/*
 * Writes a log line, passes each command to the platform window and hands its failure back. Only
 * the toggle queries the window's state first, because that decides which operation it calls.
 */
#include "main/window_controls.h"

namespace tessarka {

Status minimize_window(platform::Window& window, const LogSink& log) {
    log("[window-controls] minimize_window");
    return window.minimize();
}

Result<bool> toggle_window_maximize(platform::Window& window, const LogSink& log) {
    auto maximized = window.is_maximized();
    if (!maximized) return Err(std::move(maximized).error());
    log(std::string("[window-controls] toggle_window_maximize current_is_maximized=") +
        (*maximized ? "true" : "false"));
    if (*maximized) {
        // A failed call leaves here with its error, so an answer means that the change went
        // through.
        TSR_TRY(window.unmaximize());
        return false;
    }
    TSR_TRY(window.maximize());
    return true;
}

Result<bool> get_window_maximized(platform::Window& window, const LogSink& log) {
    log("[window-controls] get_window_maximized");
    return window.is_maximized();
}

Status close_window(platform::Window& window, const LogSink& log) {
    log("[window-controls] close_window");
    return window.close();
}

}  // namespace tessarka
