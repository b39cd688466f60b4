// open_tab.
#include <string>
#include <vector>

#include "main/app_url.h"
#include "main/navigation.h"
#include "main/tabs/tab_commands.h"
#include "main/tabs/tab_layout.h"
#include "main/tabs/tab_meta.h"
#include "main/tabs/url_key.h"
#include "support/unicode.h"
#include "support/url.h"

namespace tessarka {
namespace {

// Agent pages load exactly as written: their addresses carry state the standard serialization
// would change.
constexpr std::string_view kAgentRoutes[] = {"/agents/kestrin", "/agents/literature-matrix"};

bool names_agent_route(std::string_view address) {
    for (std::string_view route : kAgentRoutes) {
        if (address.find(route) != std::string_view::npos) return true;
    }
    return false;
}

// The UI half of opening a tab: every view placed (strip at the top, tabs in the content area),
// only the new tab shown, then the new tab sent to its address. Single failures are dropped. When
// the window cannot give its size or scale factor the placement is skipped, and the views are
// still shown, hidden and navigated, so the tab opens where the views already lie.
void layout_active_tab(platform::Window* window, platform::WebView& tabbar, platform::WebView& view,
                       const std::string& script, const TabWebViews& tab_webviews, std::uint32_t active,
                       bool tabbar_visible) {
    std::optional<TabLayout> layout;
    if (window != nullptr) {
        if (auto computed = compute_tab_layout(*window, tabbar_visible); computed.ok()) layout = *computed;
    }
    if (layout) {
        (void)tabbar.set_position({0, 0});
        (void)tabbar.set_size({layout->tabbar_width, layout->tabbar_height});
    }
    for (const auto& [id, tab_view] : tab_webviews) {
        if (!tab_view) continue;
        if (layout) {
            (void)tab_view->set_position({0, layout->content_y});
            (void)tab_view->set_size({layout->content_width, layout->content_height});
        }
        (void)(id == active ? tab_view->show() : tab_view->hide());
    }
    (void)view.eval(script);
}

}  // namespace

Result<std::uint32_t> open_tab(TabsStateMutex& tabs, platform::App& app,
                               std::shared_ptr<platform::Window> calling_window, std::string_view url) {
    auto requested = parse_url(url);
    if (!requested.ok()) return Err(std::move(requested).error());

    // An open tab that already shows the address (by key) is reused.
    std::optional<std::uint32_t> reuse;
    {
        auto guard = tabs.lock();
        if (!guard.ok()) return Err(guard.error());
        for (const auto& [id, info] : (*guard)->tab_infos) {
            auto key = parse_url(info.url);
            if (key.ok() && *key == *requested) {
                reuse = id;
                break;
            }
        }
    }
    if (reuse) {
        TabsUiCopy ui;
        {
            auto guard = tabs.lock();
            if (!guard.ok()) return Err(guard.error());
            TabsState& state = **guard;
            state.active_tab_id = *reuse;
            ui = copy_for_ui(state, nullptr);
        }
        TSR_TRY(switch_tab_views_on_ui(app, ui.tab_webviews, *reuse));
        emit_tabs_changed(app, ui.snapshot);
        return *reuse;
    }

    const std::string address(trim_white_space(url));
    std::string target;
    if (address.starts_with("http://") || address.starts_with("https://")) {
        if (names_agent_route(address)) {
            target = address;
        } else {
            auto parsed = url::parse(address);  // parse_url accepted the same text
            if (!parsed.ok()) return Err("Invalid URL: " + parsed.error());
            target = parsed->href();
        }
    } else {
        const std::string path = address.starts_with('/') ? address : "/" + address;
        const std::string relative = resolve_app_url(path);
        {
            auto guard = tabs.lock();
            if (!guard.ok()) return Err(guard.error());
            const auto& views = (*guard)->tab_webviews;
            const auto workspace = views.find(kWorkspaceTabId);
            if (workspace == views.end() || !workspace->second) return Err("workspace tab missing");
        }
        auto absolute = packaged_app_url(relative);
        if (!absolute) return Err(kPackagedOriginFailed);
        target = std::move(*absolute);
    }
    const std::string script = navigation_script(target);

    std::uint32_t id = 0;
    std::shared_ptr<platform::WebView> view;
    TabsUiCopy ui;
    {
        auto guard = tabs.lock();
        if (!guard.ok()) return Err(guard.error());
        TabsState& state = **guard;
        if (state.pooled_tab_ids.empty()) return Err(kNoPooledTabs);
        id = state.pooled_tab_ids.back();
        state.pooled_tab_ids.pop_back();
        const auto found = state.tab_webviews.find(id);
        if (found == state.tab_webviews.end() || !found->second) return Err("Pooled tab webview missing");
        view = found->second;
        state.tab_infos[id] = TabInfo{id, default_tab_title(address), address};
        state.tab_order.push_back(id);
        state.active_tab_id = id;
        ui = copy_for_ui(state, std::move(calling_window));
    }
    if (!ui.tabbar) return Err("tabbar not available");

    TSR_TRY(app.run_on_ui([ui, view, script, id] {
        layout_active_tab(ui.window.get(), *ui.tabbar, *view, script, ui.tab_webviews, id, ui.tabbar_visible);
    }));
    if (ui.window)
        (void)apply_tab_layout(app, ui.window, ui.tabbar, tab_views_of(ui.tab_webviews), ui.tabbar_visible);
    emit_tabs_changed(app, ui.snapshot);
    return id;
}

}  // namespace tessarka
