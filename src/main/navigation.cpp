// A small workspace navigation: the route is loaded from the own origin's workspace page (the
// account pages for "/logout"). The full address resolution replaces this file.
#include "main/navigation.h"

#include <memory>
#include <vector>

#include "main/app_url.h"
#include "main/shell.h"
#include "main/tab_layout.h"
#include "platform/origin.h"
#include "platform/page_api.h"

namespace tessarka {

std::string navigation_script(std::string_view address) {
    const std::string j = platform::js_string_literal(address);
    return "try{location.replace(" + j + ");}catch(_){location.href=" + j + ";}";
}

Status navigate_workspace(Shell& shell, std::string_view route) {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::WebView> workspace;
    std::shared_ptr<platform::WebView> tabbar;
    std::vector<std::shared_ptr<platform::WebView>> others;
    std::vector<std::shared_ptr<platform::WebView>> all;
    bool tabbar_visible = false;
    TabsSnapshot snapshot;
    {
        auto guard = shell.tabs.lock();
        if (!guard.ok()) return Err(guard.error());
        TabsState& state = **guard;
        if (!state.main_window) return Err("main window not available");
        const auto it = state.tab_webviews.find(kWorkspaceTabId);
        if (it == state.tab_webviews.end() || !it->second) return Err("workspace tab missing");
        if (!state.tabbar_webview) return Err("tabbar not available");
        state.active_tab_id = kWorkspaceTabId;
        if (const auto info = state.tab_infos.find(kWorkspaceTabId); info != state.tab_infos.end())
            info->second.url = std::string(route);
        snapshot = snapshot_tabs(state);
        window = state.main_window;
        workspace = it->second;
        tabbar = state.tabbar_webview;
        tabbar_visible = state.tabbar_visible;
        for (const auto& [id, view] : state.tab_webviews) {
            all.push_back(view);
            if (id != kWorkspaceTabId) others.push_back(view);
        }
    }
    const bool logout = route == "/logout" || route == "/logout/";
    const std::string address = platform::own_url(
        logout ? app_url_for_route("base/index.html", "/logout") : app_url_for_route("index.html", route));
    TSR_TRY(shell.app().run_on_ui([&] {
        (void)window->unminimize();
        (void)window->show();
        (void)window->focus();
        (void)workspace->show();
        for (const auto& view : others) (void)view->hide();
        (void)workspace->eval(navigation_script(address));
    }));
    TSR_TRY(apply_tab_layout(shell.app(), window, tabbar, all, tabbar_visible));
    emit_tabs_changed(shell.app(), snapshot);
    return Ok();
}

}  // namespace tessarka
