// The tab manager's record and what the pages see of it.
//
// `TabsState` lives behind one `PoisonableMutex` for the whole run (see shell.h: it is created
// before the application, empty, and filled once by the set-up hook). Tab ids are unsigned 32-bit:
// 1 is the workspace (web view "app"), 2 to 7 are the pooled web views "ext2" to "ext7".
//
// Discipline for every operation on it: lock, change the record, copy the handles and values the
// UI work needs and the snapshot to emit, release the lock, and only then touch windows and web
// views and emit "tabs-changed". Nothing is undone when a later step fails. A poisoned lock makes
// the tab commands answer "state poisoned" and the handlers skip their work.
//
//     TabsSnapshot snapshot;
//     std::shared_ptr<platform::WebView> tabbar;
//     {
//         auto guard = shell.tabs.lock();
//         if (!guard.ok()) return Err(guard.error());    // "state poisoned"
//         (*guard)->active_tab_id = id;
//         snapshot = snapshot_tabs(**guard);
//         tabbar = (*guard)->tabbar_webview;
//     }                                                  // released before any UI work
//     ... show, hide, place (tab_layout.h) ...
//     emit_tabs_changed(shell.app(), snapshot);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/app.h"
#include "records/record_fields.h"
#include "support/json_writer.h"
#include "support/poisonable_mutex.h"
#include "support/result.h"

namespace tessarka {

inline constexpr std::string_view kTabsChangedEvent = "tabs-changed";
inline constexpr std::uint32_t kWorkspaceTabId = 1;
// The pool of tab web views: ids kFirstPooledTabId to kLastPooledTabId, each in the web view
// labelled kPooledTabLabelPrefix + its id ("ext2" .. "ext7").
inline constexpr std::uint32_t kFirstPooledTabId = 2;
inline constexpr std::uint32_t kLastPooledTabId = 7;
inline constexpr std::string_view kPooledTabLabelPrefix = "ext";

inline bool is_pooled_tab_id(std::uint32_t id) {
    return id >= kFirstPooledTabId && id <= kLastPooledTabId;
}
inline std::string pooled_tab_label(std::uint32_t id) {
    return std::string(kPooledTabLabelPrefix) + std::to_string(id);
}

// One tab of the strip. JSON: {"id":1,"title":"workspace","url":"/app/search"}.
struct TabInfo {
    std::uint32_t id = 0;
    std::string title;
    std::string url;
    bool operator==(const TabInfo&) const = default;
};

// The payload of "tabs-changed". JSON: {"tabs":[...],"activeTabId":1|null}.
struct TabsSnapshot {
    std::vector<TabInfo> tabs;
    std::optional<std::uint32_t> active_tab_id;
    bool operator==(const TabsSnapshot&) const = default;
};

struct TabsState {
    std::shared_ptr<platform::Window> main_window;      // "main"
    std::shared_ptr<platform::WebView> tabbar_webview;  // "tabbar"
    std::vector<std::uint32_t> tab_order;               // the strip, in order; 1 first
    std::vector<std::uint32_t> pooled_tab_ids;          // free pooled ids, a stack (take from the end)
    std::optional<std::uint32_t> active_tab_id;         // may name an id without a tab
    std::map<std::uint32_t, std::shared_ptr<platform::WebView>> tab_webviews;  // all seven, for the run
    std::map<std::uint32_t, TabInfo> tab_infos;                                // exactly the ids of tab_order
    bool tabbar_visible = false;
};

using TabsStateMutex = PoisonableMutex<TabsState>;

// A copy of the TabInfo stored under `id` (its `id` is the record's own field), or none.
std::optional<TabInfo> tab_info_for_id(const TabsState& state, std::uint32_t id);

// The tabs of `tab_order` that have a TabInfo, in order. When that gives none while web views
// exist, one entry per web view instead ("Tab <id>", empty url). `activeTabId` is copied as is.
TabsSnapshot snapshot_tabs(const TabsState& state);

// Each field of a tab and of the tab list, in the order they are written: JSON key, member.
inline constexpr auto kTabInfoFields = std::tuple{
    records::field<&TabInfo::id>("id"),
    records::field<&TabInfo::title>("title"),
    records::field<&TabInfo::url>("url"),
};
inline constexpr auto kTabsSnapshotFields = std::tuple{
    records::field<&TabsSnapshot::tabs>("tabs"),
    records::field<&TabsSnapshot::active_tab_id>("activeTabId"),
};

void write_json(JsonWriter& w, const TabInfo& info);
void write_json(JsonWriter& w, const std::vector<TabInfo>& tabs);

std::string tab_info_json(const TabInfo& info);
std::string tabs_snapshot_json(const TabsSnapshot& snapshot);

// Emits "tabs-changed" with the snapshot to every web view and native listener. A failure to
// emit is dropped: nothing is logged or reported.
void emit_tabs_changed(platform::App& emitter, const TabsSnapshot& snapshot);

// Body of get_tabs: takes a snapshot under the lock, releases it, emits "tabs-changed". Answers
// "state poisoned" (and emits nothing) when the lock is poisoned.
Status get_tabs(TabsStateMutex& tabs, platform::App& emitter);

}  // namespace tessarka
