#include "main/window_events.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "main/drop.h"
#include "main/shell.h"
#include "main/tabs/tab_layout.h"
#include "support/utf8.h"

namespace tessarka {
namespace {

using platform::WindowEventKind;

// Lays the views out again from the window's current size and scale factor (the values the event
// carries are not used). The handles are copied under the lock and placed after releasing it.
void relayout(Shell& shell, const std::shared_ptr<platform::Window>& window) {
    std::shared_ptr<platform::WebView> tabbar;
    std::vector<std::shared_ptr<platform::WebView>> views;
    bool visible = false;
    {
        auto guard = shell.tabs.lock();
        if (!guard.ok()) return;
        tabbar = (*guard)->tabbar_webview;
        visible = (*guard)->tabbar_visible;
        for (const auto& [id, view] : (*guard)->tab_webviews) views.push_back(view);
    }
    if (!tabbar) return;  // an event before the set-up hook has stored the strip
    (void)apply_tab_layout(shell.app(), window, std::move(tabbar), std::move(views), visible);
}

const char* phase_name(WindowEventKind kind) {
    switch (kind) {
        case WindowEventKind::DragEnter:
            return "enter";
        case WindowEventKind::DragOver:
            return "over";
        case WindowEventKind::Drop:
            return "drop";
        case WindowEventKind::DragLeave:
            return "leave";
        default:
            return nullptr;
    }
}

}  // namespace

std::vector<std::string> drop_paths_to_strings(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const auto& p : paths) out.push_back(utf8::lossy(p));
    return out;
}

std::optional<std::string> file_drop_payload(const platform::WindowEvent& event) {
    const char* phase = phase_name(event.kind);
    if (!phase) return std::nullopt;
    const bool carries_paths =
        event.kind == WindowEventKind::DragEnter || event.kind == WindowEventKind::Drop;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["eventType"] = phase;
    payload["paths"] = carries_paths ? drop_paths_to_strings(event.paths) : std::vector<std::string>{};
    if (event.kind != WindowEventKind::DragLeave && event.position) {
        payload["position"] = {{"x", event.position->x}, {"y", event.position->y}};
    } else {
        payload["position"] = nullptr;
    }
    return payload.dump();
}

void handle_main_window_event(Shell& shell, const std::shared_ptr<platform::Window>& window,
                              const platform::WindowEvent& event, const LogSink& log) {
    if (event.kind == WindowEventKind::Resized || event.kind == WindowEventKind::ScaleFactorChanged) {
        relayout(shell, window);
        return;
    }
    const auto payload = file_drop_payload(event);
    if (!payload) return;
    // Only what a native drop delivered may be read back by read_dropped_files; the registry holds
    // the same texts the page receives.
    if (event.kind == WindowEventKind::Drop)
        dropped_path_registry().record(drop_paths_to_strings(event.paths));
    const Status emitted = shell.app().emit(kFileDropEvent, *payload);
    if (!emitted) {
        log(fmt::format("[dnd/native] emit_failed event={} error={}", kFileDropEvent, emitted.error()));
    }
}

}  // namespace tessarka
