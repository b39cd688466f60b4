/*
 * Reacts to page loads, menu picks and run events by working on state the shell shares, with each
 * part behind its own lock. For the web views, handles are copied out under the tabs lock and the
 * lock is released before the views are used, whereas the exit clean-ups hold theirs until they
 * return. A finished load leads through a new layout to a fresh tab list, and an exit event
 * empties the two process slots.
 */
#include "main/handlers.h"

#include <memory>
#include <vector>

#include "main/navigation.h"
#include "main/shell.h"
#include "main/tabs/tab_layout.h"
#include "support/url.h"

namespace tessarka {
namespace {

bool is_logout_path(std::string_view address) {
    const auto parsed = url::parse(address);
    if (!parsed.ok()) return false;
    const std::string_view path = parsed->pathname();
    return path == "/logout" || path == "/logout/";
}

}  // namespace

void handle_app_page_load(Shell& shell, const platform::PageLoad& load) {
    if (load.webview_label != "app") return;
    // Tested before the event kind, so a logout is acted on as soon as its load starts.
    if (is_logout_path(load.url)) {
        (void)navigate_workspace(shell, "/logout");
        return;
    }
    if (load.event != platform::PageLoadEvent::Finished) return;

    platform::App& app = shell.app();
    std::shared_ptr<platform::Window> window = app.window(load.window_label);
    std::shared_ptr<platform::WebView> tabbar;
    std::vector<std::shared_ptr<platform::WebView>> views;
    {
        // The guard ends with this block because get_tabs below takes the same lock again; holding
        // it across that call would block on itself.
        auto guard = shell.tabs.lock();
        if (!guard.ok()) return;
        TabsState& state = **guard;
        state.tabbar_visible = true;
        tabbar = state.tabbar_webview;
        views.reserve(state.tab_webviews.size());
        for (const auto& [id, view] : state.tab_webviews) views.push_back(view);
    }
    if (!tabbar) return;
    (void)apply_tab_layout(app, window, std::move(tabbar), std::move(views), true);
    (void)get_tabs(shell.tabs, app);  // a poisoned lock emits nothing
}

void toggle_devtools(TabsStateMutex& tabs) {
    std::vector<std::shared_ptr<platform::WebView>> targets;
    {
        auto guard = tabs.lock();
        if (!guard.ok()) return;
        const TabsState& state = **guard;
        if (state.tabbar_webview) targets.push_back(state.tabbar_webview);
        if (state.active_tab_id) {
            const auto it = state.tab_webviews.find(*state.active_tab_id);
            if (it != state.tab_webviews.end() && it->second) targets.push_back(it->second);
        }
    }
    for (const auto& view : targets) {
        const auto open = view->is_inspector_open();
        (void)(open.ok() && *open ? view->close_inspector() : view->open_inspector());
    }
}

void handle_menu_event(Shell& shell, const std::string& id) {
    if (id == "toggle-devtools") {
        toggle_devtools(shell.tabs);
    } else if (id == "check-for-updates") {
        (void)shell.app().emit(kCheckForUpdatesEvent, "null");
    }
}

void handle_run_event(Shell& shell, platform::RunEvent& event) {
    if (event.kind() != platform::RunEventKind::ExitRequested && event.kind() != platform::RunEventKind::Exit)
        return;
    stop_proxy_process(shell);
    stop_ssr_process(shell);
}

void stop_proxy_process(Shell& shell) {
    auto guard = shell.proxy_process.lock();
    if (!guard.ok()) return;
    // Empties the slot before aborting, so that a later exit event finds nothing left to stop. The
    // explicit reset matters because a moved-from holder may still test as full.
    auto task = std::move((*guard)->task);
    (*guard)->task.reset();
    if (task) task->abort();
}

void stop_ssr_process(Shell& shell) {
    auto guard = shell.ssr_process.lock();
    if (!guard.ok()) return;
    auto child = std::move((*guard)->child);
    (*guard)->child.reset();
    if (child && child->kill) (void)child->kill();
}

}  // namespace tessarka
