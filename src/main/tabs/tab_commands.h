// The tab commands of the tab strip and the pages: switch_tab, close_tab and open_tab.
//
// Tab 1 is the workspace and never closes. Tabs 2 to 7 are a fixed pool of web views made at
// start-up: open_tab takes the id at the end of `pooled_tab_ids` and loads the address into that
// view; close_tab parks the view on the blank tab page, hides it and puts the id back at the end,
// so the tab closed last is the next one reused. When all six are in use, open_tab answers
// "No available preallocated tabs on Windows".
//
// Every command changes the record under the lock first, copies what it needs, releases the
// lock, then shows/hides/places the views on the UI thread (at once: the commands run there),
// relayouts and emits "tabs-changed". Changes are not undone when a later step fails; a command
// that answers an error emits nothing.
//
// The window for UI work and layout is the stored main window; the calling page's window is
// used only when none is stored.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "main/tabs/tabs_state.h"
#include "platform/app.h"
#include "support/result.h"

namespace tessarka {

using TabWebViews = std::map<std::uint32_t, std::shared_ptr<platform::WebView>>;

// The error when every pooled web view is in use. The pages receive this exact text from open_tab
// and log it or fall back to a new window on it, so it keeps its wording, platform name included.
inline constexpr const char* kNoPooledTabs = "No available preallocated tabs on Windows";

// Makes `tab_id` active (unchecked: an id without a tab hides every tab view) and shows its view.
Status switch_tab(TabsStateMutex& tabs, platform::App& app, std::shared_ptr<platform::Window> calling_window,
                  std::uint32_t tab_id);

// Takes a tab out of the strip; a pooled view goes back to the pool on the blank page. Closing
// the active tab activates the workspace. A pooled id that is free already leaves the pool as it is.
Status close_tab(TabsStateMutex& tabs, platform::App& app, std::shared_ptr<platform::Window> calling_window,
                 std::uint32_t tab_id);

// Shows `url` in a tab and answers the tab's id: an open tab whose address has the same key
// (see url_key.h) is switched to and left as it is; otherwise the next pooled view loads it. An
// "http(s)://" address loads in its standard form (an agent page exactly as written); anything
// else is an in-app address on the own origin.
Result<std::uint32_t> open_tab(TabsStateMutex& tabs, platform::App& app,
                               std::shared_ptr<platform::Window> calling_window, std::string_view url);

// The non-empty handles of the map, for the layout.
std::vector<std::shared_ptr<platform::WebView>> tab_views_of(const TabWebViews& tab_webviews);

// UI step shared by switch_tab and open_tab: shows the view of `active` and hides every other one.
void switch_tab_views(const TabWebViews& tab_webviews, std::optional<std::uint32_t> active);

// switch_tab_views handed to the UI thread (run at once there); the answer says whether the job
// was accepted.
Status switch_tab_views_on_ui(platform::App& app, TabWebViews tab_webviews,
                              std::optional<std::uint32_t> active);

// What a tab command copies out of TabsState under the lock, for the UI work it does after
// releasing it: the views, the strip, the window, the snapshot to emit and the strip's flag. The
// window is the stored main window, else `calling_window`.
struct TabsUiCopy {
    TabWebViews tab_webviews;
    std::shared_ptr<platform::WebView> tabbar;
    std::shared_ptr<platform::Window> window;
    TabsSnapshot snapshot;
    bool tabbar_visible = false;
};
TabsUiCopy copy_for_ui(const TabsState& state, std::shared_ptr<platform::Window> calling_window);

// "tabbar not available" or "main window not available" when the copy lacks either.
Status require_tabbar_and_window(const TabsUiCopy& ui);

// The last step of a tab command: places every view (apply_tab_layout), then emits "tabs-changed"
// with the snapshot. A layout that cannot be applied is the answer, and nothing is emitted.
Status relayout_and_emit(platform::App& app, const TabsUiCopy& ui);

}  // namespace tessarka
