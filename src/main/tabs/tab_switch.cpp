// switch_tab and close_tab.
#include <algorithm>
#include <string>
#include <vector>

#include "main/app_url.h"
#include "main/navigation.h"
#include "main/tabs/tab_commands.h"
#include "main/tabs/tab_layout.h"

namespace tessarka {
namespace {

constexpr std::string_view kBlankTabPage = "shell/blank.html";

// Sends a pooled view back to the blank tab page (replacing the closed page in its history) and
// hides it. Both failures are dropped.
void park_pooled_webview(platform::WebView& view, const std::string& script) {
    (void)view.eval(script);
    (void)view.hide();
}

}  // namespace

// Null handles are left out, so the layout code gets only usable views, in ascending id order
// because the map is sorted. The returned pointers share ownership, which keeps each view alive
// while the caller works without the lock.
std::vector<std::shared_ptr<platform::WebView>> tab_views_of(const TabWebViews& tab_webviews) {
    std::vector<std::shared_ptr<platform::WebView>> views;
    views.reserve(tab_webviews.size());
    for (const auto& [id, view] : tab_webviews) {
        if (view) views.push_back(view);
    }
    return views;
}

// An empty `active`, or an id that is not in the map, hides every view. Results are discarded so
// that one view failing to show or hide does not keep the rest from being updated.
void switch_tab_views(const TabWebViews& tab_webviews, std::optional<std::uint32_t> active) {
    for (const auto& [id, view] : tab_webviews) {
        if (!view) continue;
        (void)(active && *active == id ? view->show() : view->hide());
    }
}

// The map is taken by value and moved into the task, which then owns its handles and never reads
// the shared record. The returned status covers the hand-over to the UI, not the single show and
// hide calls.
Status switch_tab_views_on_ui(platform::App& app, TabWebViews tab_webviews,
                              std::optional<std::uint32_t> active) {
    return app.run_on_ui(
        [tab_webviews = std::move(tab_webviews), active] { switch_tab_views(tab_webviews, active); });
}

// Call this with the lock held and after the record has been changed, since the snapshot is taken
// here. The recorded main window wins; `calling_window` is used only when none is recorded.
TabsUiCopy copy_for_ui(const TabsState& state, std::shared_ptr<platform::Window> calling_window) {
    return TabsUiCopy{state.tab_webviews, state.tabbar_webview,
                      state.main_window ? state.main_window : std::move(calling_window), snapshot_tabs(state),
                      state.tabbar_visible};
}

Status require_tabbar_and_window(const TabsUiCopy& ui) {
    if (!ui.tabbar) return Err("tabbar not available");
    if (!ui.window) return Err("main window not available");
    return Ok();
}

// The event goes out last, so a layout error returns before any page hears of the change.
Status relayout_and_emit(platform::App& app, const TabsUiCopy& ui) {
    TSR_TRY(apply_tab_layout(app, ui.window, ui.tabbar, tab_views_of(ui.tab_webviews), ui.tabbar_visible));
    emit_tabs_changed(app, ui.snapshot);
    return Ok();
}

Status switch_tab(TabsStateMutex& tabs, platform::App& app, std::shared_ptr<platform::Window> calling_window,
                  std::uint32_t tab_id) {
    TabsUiCopy ui;
    {
        auto guard = tabs.lock();
        if (!guard.ok()) return Err(guard.error());
        TabsState& state = **guard;
        // The id is not looked up in `tab_order`. One without a web view is stored all the same,
        // and the switch below then hides every view.
        state.active_tab_id = tab_id;
        ui = copy_for_ui(state, std::move(calling_window));
    }
    // The new active id is already stored by now, so an error from here on leaves the record
    // changed.
    TSR_TRY(require_tabbar_and_window(ui));
    TSR_TRY(switch_tab_views_on_ui(app, ui.tab_webviews, tab_id));
    return relayout_and_emit(app, ui);
}

Status close_tab(TabsStateMutex& tabs, platform::App& app, std::shared_ptr<platform::Window> calling_window,
                 std::uint32_t tab_id) {
    if (tab_id == kWorkspaceTabId) return Err("Cannot close the workspace tab");

    std::shared_ptr<platform::WebView> removed_view;  // the view of a tab that is not pooled
    std::optional<std::uint32_t> active;
    TabsUiCopy ui;
    {
        auto guard = tabs.lock();
        if (!guard.ok()) return Err(guard.error());
        TabsState& state = **guard;
        // This counts the strip before looking for `tab_id`: with only tab 1 open, closing 3 gives
        // this error even though 3 is not in the strip.
        if (state.tab_order.size() < 2) return Err("Cannot close the last tab");

        auto& order = state.tab_order;
        const bool in_strip = std::find(order.begin(), order.end(), tab_id) != order.end();
        // A pooled tab keeps its web view in the map and gives up only its info and its place in
        // the strip. With order {1, 3, 5}, closing 3 leaves {1, 5} and puts 3 at the end of the
        // pool, where it is the next id to be taken.
        if (is_pooled_tab_id(tab_id)) {
            // A pooled id that is free already stays where it is: the pool never holds an id twice.
            if (in_strip) {
                state.tab_infos.erase(tab_id);
                std::erase(order, tab_id);
                auto& pool = state.pooled_tab_ids;
                if (std::find(pool.begin(), pool.end(), tab_id) == pool.end()) pool.push_back(tab_id);
            }
        } else {
            if (auto found = state.tab_webviews.find(tab_id); found != state.tab_webviews.end()) {
                // The handle is moved out before the entry is erased, so the view outlives its map
                // entry and can be hidden after the lock is released.
                removed_view = std::move(found->second);
                state.tab_webviews.erase(found);
            }
            state.tab_infos.erase(tab_id);
            std::erase(order, tab_id);
        }

        // Closing a background tab leaves the active one alone. Closing the active tab falls back
        // to the front of the strip, not to a neighbour: closing 5 in {1, 3, 5} activates 1.
        if (state.active_tab_id == tab_id) {
            state.active_tab_id = order.empty() ? std::nullopt : std::optional<std::uint32_t>(order.front());
        }
        active = state.active_tab_id;
        ui = copy_for_ui(state, std::move(calling_window));
    }
    TSR_TRY(require_tabbar_and_window(ui));

    if (removed_view) {
        // Capturing the pointer by value keeps the view alive until the task has run.
        const Status handed = app.run_on_ui([removed_view] { (void)removed_view->hide(); });
        if (!handed.ok()) return Err(error_to_message(handed));
    } else if (auto pooled = ui.tab_webviews.find(tab_id);
               is_pooled_tab_id(tab_id) && pooled != ui.tab_webviews.end() && pooled->second) {
        if (!ui.tab_webviews.contains(kWorkspaceTabId)) return Err("workspace tab missing");
        const auto blank = packaged_app_url(kBlankTabPage);
        if (!blank) return Err(kPackagedOriginFailed);
        const std::string script = navigation_script(*blank);
        std::shared_ptr<platform::WebView> view = pooled->second;
        const Status handed = app.run_on_ui([view, script] { park_pooled_webview(*view, script); });
        if (!handed.ok()) return Err(error_to_message(handed));
    }

    // `active` was copied under the lock, so the view shown here agrees with the snapshot emitted
    // below even if another command has changed the record since.
    TSR_TRY(switch_tab_views_on_ui(app, ui.tab_webviews, active));
    return relayout_and_emit(app, ui);
}

}  // namespace tessarka
