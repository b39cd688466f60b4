#include "main/setup.h"

#include <memory>

#include "main/app_url.h"
#include "main/deep_link.h"
#include "main/desktop_marker.h"
#include "main/log.h"
#include "main/shell.h"
#include "main/tabs/tab_layout.h"
#include "main/tabs/tab_meta.h"
#include "main/tabs/tabs_state.h"
#include "main/window_events.h"

namespace tessarka {

platform::Menu shell_menu() {
    using platform::MenuItem;
    using platform::MenuRole;
    platform::Submenu edit{"Edit",
                           {MenuItem{MenuRole::Cut}, MenuItem{MenuRole::Copy}, MenuItem{MenuRole::Paste},
                            MenuItem{MenuRole::SelectAll}}};
    platform::Submenu view{
        "View", {MenuItem{MenuRole::Custom, "toggle-devtools", "Toggle Developer Tools", "CmdOrCtrl+Alt+I"}}};
    return platform::Menu{{std::move(edit), std::move(view)}};
}

std::string cache_stamp(std::chrono::system_clock::time_point now) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return std::to_string(ms > 0 ? ms : 0);
}

// The background colours of the pages the views show first (the pages' own CSS), so that a view
// that has not painted yet shows its page's colour, never black: the tab strip
// (shell/tabs.css), the workspace's frame (the layout's background in index.html) and a new
// tab's page (the engine's white, which the blank page of the pooled views takes once shown).
// The window shows the workspace's colour where no view has painted yet (a start whose web
// processes are still starting), not a dark window.
constexpr platform::Rgba kTabStripBackground{15, 17, 21, 255};
constexpr platform::Rgba kWorkspaceBackground{243, 251, 247, 255};
constexpr platform::Rgba kNewTabBackground{255, 255, 255, 255};

Status create_tab_pool(Shell& shell, platform::App& app, platform::Window& window, const std::string& page) {
    auto layout = compute_tab_layout(window, true);
    if (!layout.ok()) return Err(std::move(layout).error());
    for (std::uint32_t id = kFirstPooledTabId; id <= kLastPooledTabId; ++id) {
        const std::string label = pooled_tab_label(id);
        auto view = window.add_webview({.label = label,
                                        .url = page,
                                        .init_scripts = {external_tab_init_script(label)},
                                        .bounds = layout->content_rect(),
                                        .background = kNewTabBackground,
                                        .failure_page = std::string(kTabFailurePage)});
        if (!view.ok()) return Err(std::move(view).error());
        (void)hide_pooled_webview(app, *view);
        auto guard = shell.tabs.lock();
        if (!guard.ok()) continue;
        (*guard)->tab_webviews[id] = *view;
        (*guard)->pooled_tab_ids.push_back(id);
    }
    return Ok();
}

void create_tab_pool_at_first_page(Shell& shell, const platform::PageLoad& load) {
    if (!shell.pending_tab_pool || load.event != platform::PageLoadEvent::Started) return;
    if (load.webview_label != "tabbar" && load.webview_label != "app") return;
    const std::string page = std::move(*shell.pending_tab_pool);
    shell.pending_tab_pool.reset();
    platform::App& app = shell.app();
    const auto window = app.window(load.window_label);
    const Status created =
        window ? create_tab_pool(shell, app, *window, page) : Status(Err("main window not available"));
    if (created.ok()) return;
    // As a failure of the set-up hook would: the program ends, saying why.
    runtime_log().write("[setup] tab pool not created: " + created.error());
    (void)app.exit(101);
}

Status app_setup(Shell& shell, platform::App& app) {
    shell.attach(app);

    // 1. Log file.
    {
        auto dir = app.app_data_dir();
        if (!dir.ok()) return Err(std::move(dir).error());
        TSR_TRY(runtime_log().init(*dir));
    }

    // 2. Initial route. Reading the launch deep links cannot fail here.
    std::string route(kDefaultRoute);
    if (const auto links = app.deep_links(); !links.empty()) {
        if (auto from_link = deep_link_route(links)) route = std::move(*from_link);
    }

    // 3. Menu; a failure to install it leaves the program without one.
    (void)app.set_menu(shell_menu());

    // 4. Main window.
    auto created = app.create_window(platform::WindowOptions{.label = "main",
                                                             .title = "Tessarka",
                                                             .size = {1280, 800},
                                                             .decorations = false,
                                                             .background = kWorkspaceBackground});
    if (!created.ok()) return Err(std::move(created).error());
    std::shared_ptr<platform::Window> window = std::move(created).value();

    // 5. Layout, with the strip shown.
    auto layout = compute_tab_layout(*window, true);
    if (!layout.ok()) return Err(std::move(layout).error());

    // 6.-7. Cache stamp and addresses.
    const std::string stamp = cache_stamp(app.now());
    const std::string tabs_page = "shell/tabs.html?v=" + stamp;
    const std::string workspace_page = app_url_for_route("index.html", route);
    const std::string blank_page = "shell/blank.html?v=" + stamp;

    // 8. Tab strip.
    auto tabbar = window->add_webview({.label = "tabbar",
                                       .url = tabs_page,
                                       .init_scripts = {std::string(DESKTOP_MARKER_SCRIPT)},
                                       .bounds = layout->tabbar_rect(),
                                       .background = kTabStripBackground});
    if (!tabbar.ok()) return Err(std::move(tabbar).error());

    // 9. Workspace.
    auto workspace = window->add_webview({.label = "app",
                                          .url = workspace_page,
                                          .init_scripts = {app_tab_init_script("app")},
                                          .bounds = layout->content_rect(),
                                          .background = kWorkspaceBackground});
    if (!workspace.ok()) return Err(std::move(workspace).error());

    // 10. Tab state.
    {
        auto guard = shell.tabs.lock();
        if (guard.ok()) {
            TabsState& state = **guard;
            state.main_window = window;
            state.tabbar_webview = *tabbar;
            state.tab_webviews[kWorkspaceTabId] = *workspace;
            state.tab_infos[kWorkspaceTabId] = TabInfo{kWorkspaceTabId, "workspace", route};
            state.tab_order.push_back(kWorkspaceTabId);
            state.active_tab_id = kWorkspaceTabId;
            state.tabbar_visible = true;
        }
    }

    // 11. The pool of tab web views: created once the first page of the strip or the workspace
    // has committed (create_tab_pool_at_first_page).
    shell.pending_tab_pool = blank_page;

    // 12. Main-window events. The handler holds the window weakly: the window owns the handler.
    window->set_event_handler(
        [&shell, weak = std::weak_ptr<platform::Window>(window)](const platform::WindowEvent& e) {
            if (const auto w = weak.lock()) handle_main_window_event(shell, w, e);
        });

    // 13. Tab metadata from the tab scripts.
    (void)app.listen(std::string(kTabMetaEvent),
                     [&shell](const platform::Event& e) { handle_tab_meta(shell, e); });

    // 14. First "tabs-changed".
    TSR_TRY(get_tabs(shell.tabs, app));

    // 15. Later deep links.
    app.on_deep_link([&shell](const std::vector<std::string>& urls) { handle_deep_link(shell, urls); });
    return Ok();
}

}  // namespace tessarka
