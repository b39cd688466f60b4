// The main window's event handler: resizes and scale changes lay the views out again; native
// file drops reach the pages as "tessarka-file-drop".
//
// Payload of "tessarka-file-drop", keys in this order:
//   {"eventType":"enter"|"over"|"drop"|"leave","paths":[...],"position":{"x":..,"y":..}|null}
// `paths` holds the dragged files for "enter" and "drop" and is empty for "over" and "leave";
// `position` is the pointer in physical pixels exactly as the window reported it, null for
// "leave". The paths of a drop are recorded in dropped_path_registry() before the event goes out,
// so read_dropped_files reads those files and no others.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/log.h"
#include "platform/window.h"

namespace tessarka {

class Shell;

inline constexpr std::string_view kFileDropEvent = "tessarka-file-drop";

// The paths as texts of the same length and order; a byte that is not part of well-formed UTF-8
// becomes U+FFFD (such a path names no file afterwards, so reading it skips it).
std::vector<std::string> drop_paths_to_strings(const std::vector<std::string>& paths);

// The "tessarka-file-drop" payload of a drag phase; none for the other window events.
std::optional<std::string> file_drop_payload(const platform::WindowEvent& event);

// Called on the UI thread for every event of the main window (installed by the set-up hook).
// A failed emit is logged as "[dnd/native] emit_failed event=tessarka-file-drop error=<text>".
void handle_main_window_event(Shell& shell, const std::shared_ptr<platform::Window>& window,
                              const platform::WindowEvent& event, const LogSink& log = runtime_log_sink());

}  // namespace tessarka
