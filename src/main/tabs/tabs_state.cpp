/*
 * Turns the tab record into the detached snapshot and JSON that pages receive. `get_tabs` copies
 * under the lock through `snapshot_tabs`, then emits from the copy, so serialization and listeners
 * never run while the record is locked. The JSON writers take keys and their order from the field
 * tables in the header.
 */
#include "main/tabs/tabs_state.h"

#include <fmt/format.h>

#include "platform/page_api.h"
#include "support/json_writer.h"

namespace tessarka {

std::optional<TabInfo> tab_info_for_id(const TabsState& state, std::uint32_t id) {
    const auto it = state.tab_infos.find(id);
    if (it == state.tab_infos.end()) return std::nullopt;
    return it->second;
}

TabsSnapshot snapshot_tabs(const TabsState& state) {
    TabsSnapshot snapshot;
    snapshot.tabs.reserve(state.tab_order.size());
    for (const std::uint32_t id : state.tab_order) {
        // An id in the strip without a stored TabInfo is skipped, so the snapshot can be shorter
        // than `tab_order`.
        if (auto info = tab_info_for_id(state, id)) snapshot.tabs.push_back(std::move(*info));
    }
    if (snapshot.tabs.empty()) {
        for (const auto& [id, view] : state.tab_webviews) {
            snapshot.tabs.push_back(TabInfo{id, fmt::format("Tab {}", id), ""});
        }
    }
    snapshot.active_tab_id = state.active_tab_id;
    return snapshot;
}

void write_json(JsonWriter& w, const TabInfo& info) {
    records::write_record(w, info, kTabInfoFields);
}

void write_json(JsonWriter& w, const std::vector<TabInfo>& tabs) {
    write_json_array(w, tabs);
}

std::string tab_info_json(const TabInfo& info) {
    JsonWriter w;
    write_json(w, info);
    // `w` is given up as an rvalue because it is not used again.
    return std::move(w).text();
}

std::string tabs_snapshot_json(const TabsSnapshot& snapshot) {
    JsonWriter w;
    records::write_record(w, snapshot, kTabsSnapshotFields);
    return std::move(w).text();
}

void emit_tabs_changed(platform::App& emitter, const TabsSnapshot& snapshot) {
    (void)emitter.emit(kTabsChangedEvent, tabs_snapshot_json(snapshot));
}

Status get_tabs(TabsStateMutex& tabs, platform::App& emitter) {
    // Declared outside the block so that it outlives the guard.
    TabsSnapshot snapshot;
    {
        auto guard = tabs.lock();
        if (!guard.ok()) return Err(guard.error());
        snapshot = snapshot_tabs(**guard);
    }
    emit_tabs_changed(emitter, snapshot);
    return Ok();
}

}  // namespace tessarka
