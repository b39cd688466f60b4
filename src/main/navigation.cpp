/*
 * Moves the workspace to a route in two halves: tab state changes under the tabs lock, then window
 * and view work runs as a UI job from copies taken under that lock. The layout and its event
 * follow once the job has been accepted.
 */
#include "main/navigation.h"

#include <memory>

#include "main/app_url.h"
#include "main/shell.h"
#include "main/tabs/tab_commands.h"
#include "main/tabs/tab_layout.h"
#include "support/json_writer.h"

namespace tessarka {
namespace {

// The UI half of a navigation: the window to the front, only the workspace shown, then the
// workspace sent to its new page. Each step's failure is dropped; the next still runs.
void show_workspace_tab(platform::Window& window, platform::WebView& workspace, const std::string& script,
                        const TabWebViews& tab_webviews) {
    (void)window.unminimize();
    (void)window.show();
    (void)window.focus();
    // Views are switched before the script runs, so the workspace is already the shown tab when
    // its page changes.
    switch_tab_views(tab_webviews, kWorkspaceTabId);
    (void)workspace.eval(script);
}

}  // namespace

std::string navigation_script(std::string_view target) {
    // The literal brings its own quotes and escapes those in the target, so a quote in an address
    // cannot end the script's string early.
    const std::string j = json_string_literal(target);
    std::string out;
    out.reserve(2 * j.size() + 48);
    out.append("try{location.replace(").append(j).append(");}catch(_){location.href=").append(j).append(";}");
    return out;
}

std::string error_to_message(Status error) {
    return error.ok() ? std::string() : std::move(error).error();
}

Status navigate_workspace(Shell& shell, std::string_view route) {
    platform::App& app = shell.app();
    std::shared_ptr<platform::WebView> workspace;
    TabsUiCopy ui;
    {
        // All checks come before the first assignment, so an early return leaves the state as it
        // was.
        auto guard = shell.tabs.lock();
        if (!guard.ok()) return Err(guard.error());
        TabsState& state = **guard;
        if (!state.main_window) return Err("main window not available");
        const auto found = state.tab_webviews.find(kWorkspaceTabId);
        if (found == state.tab_webviews.end() || !found->second) return Err("workspace tab missing");
        workspace = found->second;
        if (!state.tabbar_webview) return Err("tabbar not available");

        state.active_tab_id = kWorkspaceTabId;
        // A missing info entry is skipped, not created.
        if (auto info = state.tab_infos.find(kWorkspaceTabId); info != state.tab_infos.end()) {
            info->second.url = std::string(route);
        }
        ui = copy_for_ui(state, nullptr);  // the main window, checked above
    }

    const auto target = packaged_app_url(resolve_app_url(route));
    if (!target) return Err(kPackagedOriginFailed);
    const std::string script = navigation_script(*target);

    // The job captures copies, including shared ownership of the workspace view, so it needs
    // neither the lock nor this function's locals, and `ui` stays whole for the relayout.
    TSR_TRY(app.run_on_ui([window = ui.window, workspace, script, tab_webviews = ui.tab_webviews] {
        show_workspace_tab(*window, *workspace, script, tab_webviews);
    }));
    return relayout_and_emit(app, ui);
}

}  // namespace tessarka
