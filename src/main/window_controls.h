// Bodies of the window-control commands of the frameless main window (start_window_drag is the
// window's own `start_drag`, which writes no log line). The tab strip page draws the window's
// buttons and drag area and calls these with the window that holds it.
//
// Each answers the failing window operation's own error text unchanged. The close request is
// queued to the event loop, so close_window answers before the window has closed.
#pragma once

#include "main/log.h"
#include "platform/window.h"
#include "support/result.h"

namespace tessarka {

// "[window-controls] minimize_window", then minimises the window.
Status minimize_window(platform::Window& window, const LogSink& log = runtime_log_sink());

// Asks whether the window is maximised (a failure answers its text and logs nothing), logs
// "[window-controls] toggle_window_maximize current_is_maximized=<true|false>", then restores a
// maximised window (answer false) or maximises it (answer true).
Result<bool> toggle_window_maximize(platform::Window& window, const LogSink& log = runtime_log_sink());

// "[window-controls] get_window_maximized" (before the query, also when it then fails), then
// whether the window is maximised.
Result<bool> get_window_maximized(platform::Window& window, const LogSink& log = runtime_log_sink());

// "[window-controls] close_window", then queues the window's close request.
Status close_window(platform::Window& window, const LogSink& log = runtime_log_sink());

}  // namespace tessarka
