#include "main/tabs/tabs_state.h"

#include "platform/page_api.h"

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
        if (auto info = tab_info_for_id(state, id)) snapshot.tabs.push_back(std::move(*info));
    }
    if (snapshot.tabs.empty()) {
        for (const auto& [id, view] : state.tab_webviews) {
            snapshot.tabs.push_back(TabInfo{id, "Tab " + std::to_string(id), ""});
        }
    }
    snapshot.active_tab_id = state.active_tab_id;
    return snapshot;
}

namespace {

void append_tab_info(std::string& out, const TabInfo& info) {
    out += "{\"id\":";
    out += std::to_string(info.id);
    out += ",\"title\":";
    out += platform::js_string_literal(info.title);
    out += ",\"url\":";
    out += platform::js_string_literal(info.url);
    out += '}';
}

}  // namespace

std::string tab_info_json(const TabInfo& info) {
    std::string out;
    append_tab_info(out, info);
    return out;
}

std::string tabs_snapshot_json(const TabsSnapshot& snapshot) {
    std::string out = "{\"tabs\":[";
    for (std::size_t i = 0; i < snapshot.tabs.size(); ++i) {
        if (i != 0) out += ',';
        append_tab_info(out, snapshot.tabs[i]);
    }
    out += "],\"activeTabId\":";
    out += snapshot.active_tab_id ? std::to_string(*snapshot.active_tab_id) : "null";
    out += '}';
    return out;
}

void emit_tabs_changed(platform::App& emitter, const TabsSnapshot& snapshot) {
    (void)emitter.emit(kTabsChangedEvent, tabs_snapshot_json(snapshot));
}

Status get_tabs(TabsStateMutex& tabs, platform::App& emitter) {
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
