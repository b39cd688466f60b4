// open_tab.
#include <fmt/format.h>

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

// The address a new tab loads: an "http(s)://" address in its standard form (an agent page exactly
// as written), anything else as an in-app path on the own origin.
Result<std::string> new_tab_target(const std::string& address) {
    if (address.starts_with("http://") || address.starts_with("https://")) {
        if (names_agent_route(address)) return address;
        auto parsed = url::parse(address);  // parse_url accepted the same text
        if (!parsed.ok()) return Err(fmt::format("Invalid URL: {}", parsed.error()));
        return parsed->href();
    }
    const std::string path = address.starts_with('/') ? address : "/" + address;
    auto absolute = packaged_app_url(resolve_app_url(path));
    if (!absolute) return Err(kPackagedOriginFailed);
    return std::move(*absolute);
}

// What open_tab decided under the lock: the tab it shows (an open one reused, or a pooled view
// taken for the address), the view that loads the address when new, and the copies for the UI work.
struct OpenTabPlan {
    std::uint32_t id = 0;
    bool reused = false;
    std::shared_ptr<platform::WebView> view;
    TabsUiCopy ui;
};

// The whole change to the record, under one lock. The checks keep their order: the lock, a tab
// already showing the address, the workspace view (in-app addresses), the address, the pool.
Result<OpenTabPlan> plan_open_tab(TabsStateMutex& tabs, const std::string& requested,
                                  const std::string& address, const Result<std::string>& target,
                                  std::shared_ptr<platform::Window> calling_window) {
    auto guard = tabs.lock();
    if (!guard.ok()) return Err(guard.error());
    TabsState& state = **guard;
    OpenTabPlan plan;

    // An open tab that already shows the address (by key) is reused.
    for (const auto& [id, info] : state.tab_infos) {
        auto key = parse_url(info.url);
        if (key.ok() && *key == requested) {
            state.active_tab_id = id;
            plan.id = id;
            plan.reused = true;
            plan.ui = copy_for_ui(state, nullptr);
            return plan;
        }
    }

    if (!address.starts_with("http://") && !address.starts_with("https://")) {
        const auto workspace = state.tab_webviews.find(kWorkspaceTabId);
        if (workspace == state.tab_webviews.end() || !workspace->second) return Err("workspace tab missing");
    }
    if (!target.ok()) return Err(target.error());

    if (state.pooled_tab_ids.empty()) return Err(kNoPooledTabs);
    plan.id = state.pooled_tab_ids.back();
    state.pooled_tab_ids.pop_back();
    const auto found = state.tab_webviews.find(plan.id);
    if (found == state.tab_webviews.end() || !found->second) return Err("Pooled tab webview missing");
    plan.view = found->second;
    state.tab_infos[plan.id] = TabInfo{plan.id, default_tab_title(address), address};
    state.tab_order.push_back(plan.id);
    state.active_tab_id = plan.id;
    plan.ui = copy_for_ui(state, std::move(calling_window));
    return plan;
}

}  // namespace

Result<std::uint32_t> open_tab(TabsStateMutex& tabs, platform::App& app,
                               std::shared_ptr<platform::Window> calling_window, std::string_view url) {
    auto requested = parse_url(url);
    if (!requested.ok()) return Err(std::move(requested).error());
    const std::string address(trim_white_space(url));
    const Result<std::string> target = new_tab_target(address);

    auto planned = plan_open_tab(tabs, *requested, address, target, std::move(calling_window));
    if (!planned.ok()) return Err(std::move(planned).error());
    const OpenTabPlan& plan = *planned;
    const TabsUiCopy& ui = plan.ui;

    if (plan.reused) {
        TSR_TRY(switch_tab_views_on_ui(app, ui.tab_webviews, plan.id));
        emit_tabs_changed(app, ui.snapshot);
        return plan.id;
    }
    if (!ui.tabbar) return Err("tabbar not available");

    const std::string script = navigation_script(*target);
    TSR_TRY(app.run_on_ui([ui, view = plan.view, script, id = plan.id] {
        layout_active_tab(ui.window.get(), *ui.tabbar, *view, script, ui.tab_webviews, id, ui.tabbar_visible);
    }));
    if (ui.window)
        (void)apply_tab_layout(app, ui.window, ui.tabbar, tab_views_of(ui.tab_webviews), ui.tabbar_visible);
    emit_tabs_changed(app, ui.snapshot);
    return plan.id;
}

}  // namespace tessarka
