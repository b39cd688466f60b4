// What every layer that admits or serves page calls agrees on: the calling page as the bridge
// determined it, the built-in command names and the texts of a refused or unknown command.
// Header only, so that the command grants can use it without linking the platform layer.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace tessarka::platform {

// Where the calling document came from, as the bridge determined it natively (never from
// anything the page sends).
struct PageContext {
    bool local = false;  // served from the embedded files on the own origin
    std::string url;     // otherwise: the document's address (or only its origin when that is all
                         // the backend knows; admission depends only on scheme, host and port)

    static PageContext local_content() { return {true, {}}; }
    static PageContext remote(std::string_view address) { return {false, std::string(address)}; }
};

// Built-in commands are recognised by this prefix and never reach the dispatcher.
inline constexpr std::string_view kBuiltinPrefix = "tessarka:";
inline constexpr std::string_view kCmdEventListen =
    "tessarka:event.listen";  // {event, handler} -> handler id
inline constexpr std::string_view kCmdEventUnlisten = "tessarka:event.unlisten";  // {event, id} -> null
inline constexpr std::string_view kCmdEventEmit = "tessarka:event.emit";          // {event, payload?} -> null
inline constexpr std::string_view kCmdWindowIsMaximized = "tessarka:window.is_maximized";        // -> bool
inline constexpr std::string_view kCmdWindowToggleMaximize = "tessarka:window.toggle_maximize";  // -> null
inline constexpr std::string_view kCmdWindowStartDragging = "tessarka:window.start_dragging";    // -> null

inline bool is_builtin_command(std::string_view name) noexcept {
    return name.starts_with(kBuiltinPrefix);
}

inline std::string command_not_allowed_text(std::string_view name) {
    return fmt::format("Command {} not allowed by ACL", name);
}

inline std::string command_not_found_text(std::string_view name) {
    return fmt::format("Command {} not found", name);
}

}  // namespace tessarka::platform
