#include "main/navigation.h"

#include <memory>

#include "main/app_url.h"
#include "main/shell.h"
#include "main/tab_commands.h"
#include "main/tab_layout.h"

namespace tessarka {
namespace {


// The UI half of a navigation: the window to the front, only the workspace shown, then the
// workspace sent to its new page. Each step's failure is dropped; the next still runs.
void show_workspace_tab(platform::Window& window, platform::WebView& workspace, const std::string& script,
                        const TabWebViews& tab_webviews) {
    (void)window.unminimize();
    (void)window.show();
    (void)window.focus();
    for (const auto& [id, view] : tab_webviews) {
        if (!view) continue;
        (void)(id == kWorkspaceTabId ? view->show() : view->hide());
    }
    (void)workspace.eval(script);
}

}  // namespace

std::string navigation_script(std::string_view target) {
    const std::string j = json_string_literal(target);
    std::string out;
    out.reserve(2 * j.size() + 48);
    out.append("try{location.replace(").append(j).append(");}catch(_){location.href=").append(j).append(";}");
    return out;
}

std::string error_to_message(Status error) { return error.ok() ? std::string() : std::move(error).error(); }

Status navigate_workspace(Shell& shell, std::string_view route) {
    platform::App& app = shell.app();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::WebView> workspace;
    std::shared_ptr<platform::WebView> tabbar;
    TabWebViews tab_webviews;
    bool tabbar_visible = false;
    TabsSnapshot snapshot;
    {
        auto guard = shell.tabs.lock();
        if (!guard.ok()) return Err(guard.error());
        TabsState& state = **guard;
        if (!state.main_window) return Err("main window not available");
        window = state.main_window;
        const auto found = state.tab_webviews.find(kWorkspaceTabId);
        if (found == state.tab_webviews.end() || !found->second) return Err("workspace tab missing");
        workspace = found->second;
        if (!state.tabbar_webview) return Err("tabbar not available");
        tabbar = state.tabbar_webview;

        state.active_tab_id = kWorkspaceTabId;
        if (auto info = state.tab_infos.find(kWorkspaceTabId); info != state.tab_infos.end()) {
            info->second.url = std::string(route);
        }
        tab_webviews = state.tab_webviews;
        tabbar_visible = state.tabbar_visible;
        snapshot = snapshot_tabs(state);
    }

    const auto target = packaged_app_url(resolve_app_url(route));
    if (!target) return Err(kPackagedOriginFailed);
    const std::string script = navigation_script(*target);

    const Status handed = app.run_on_ui(
        [window, workspace, script, tab_webviews] { show_workspace_tab(*window, *workspace, script, tab_webviews); });
    if (!handed.ok()) return Err(error_to_message(handed));

    TSR_TRY(apply_tab_layout(app, window, tabbar, tab_views_of(tab_webviews), tabbar_visible));
    emit_tabs_changed(app, snapshot);
    return Ok();
}

}  // namespace tessarka
