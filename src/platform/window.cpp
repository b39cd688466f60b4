/*
 * Decides whether an operation on a window or web-view handle may reach its backend hook: the
 * handle's state is turned into an error text or Ok, and only a usable handle goes on to the
 * injected failure.
 */
#include "platform/window.h"

#include <fmt/format.h>

namespace tessarka::platform {

// The first match wins: a closed handle used off the UI thread reports OffUiThread, not Closed.
HandleState handle_state(bool app_alive, bool on_ui_thread, bool closed) {
    if (!app_alive) return HandleState::AppGone;
    if (!on_ui_thread) return HandleState::OffUiThread;
    return closed ? HandleState::Closed : HandleState::Usable;
}

Status handle_error(HandleState state, std::string_view kind, const std::string& label,
                    std::string_view operation) {
    switch (state) {
        case HandleState::AppGone:
            return Err("the application is gone");
        case HandleState::OffUiThread:
            return Err(fmt::format("{} operation {} called outside the UI thread", kind, operation));
        case HandleState::Closed:
            return Err(fmt::format("{} `{}` is closed", kind, label));
        case HandleState::Usable:
            break;
    }
    return Ok();
}

Status Handle::check(std::string_view operation) const {
    TSR_TRY(handle_error(state(), kind_, label(), operation));
    return injected_failure(fmt::format("{}.{}", prefix_, operation), label());
}

// ---- Window

Result<std::shared_ptr<WebView>> Window::add_webview(const WebViewOptions& options) {
    // Not routed through checked(), because the injected failure is named "webview.add" and
    // carries the new view's label, not the window's.
    TSR_TRY(handle_error(state(), "window", label(), "add"));
    TSR_TRY(injected_failure("webview.add", options.label));
    if (options.label.empty()) return Err("a web view needs a label");
    // After this test do_add_webview can rely on a new, non-empty label.
    if (webview_exists(options.label))
        return Err(fmt::format("a web view labelled `{}` already exists", options.label));
    return do_add_webview(options);
}

}  // namespace tessarka::platform
