/*
 * Builds the script that makes a tab page report its title and address, and turns those reports
 * into changes of the tab record. Both script builders share one helper and differ only in the
 * route key. A report is parsed, matched against its sender and mapped from label to tab id before
 * the lock is taken; the record is then changed and a snapshot copied under the lock, and the
 * event goes out after the release.
 */
#include "main/tabs/tab_meta.h"

#include <array>

#include "main/app_url.h"
#include "main/shell.h"
#include "main/tabs/scripts/tab_reporter.js.h"
#include "main/tabs/tabs_state.h"
#include "support/json_record_fields.h"
#include "support/json_value.h"
#include "support/json_writer.h"
#include "support/unicode.h"

namespace tessarka {
namespace {

constexpr std::array<json::RecordField<TabMetaPayload>, 3> kTabMetaFields{
    json::field<&TabMetaPayload::label>("label"),
    json::field<&TabMetaPayload::title>("title"),
    json::field<&TabMetaPayload::url>("url"),
};

// The marker, then the reporter called with its config: {label, event, routeKey}, routeKey being
// the workspace's route query key or null for a pooled tab.
std::string tab_init_script(std::string_view label, std::optional<std::string_view> route_key) {
    JsonWriter config;
    config.begin_object().key("label").string(label).key("event").string(kTabMetaEvent).key("routeKey");
    if (route_key)
        config.string(*route_key);
    else
        config.null();
    config.end_object();
    std::string out;
    // The 3 extra bytes are "(" and ");", so the appends need no further allocation.
    out.reserve(DESKTOP_MARKER_SCRIPT.size() + scripts::tab_reporter_js.size() + config.text().size() + 3);
    out.append(DESKTOP_MARKER_SCRIPT)
        .append(scripts::tab_reporter_js)
        .append("(")
        .append(config.text())
        .append(");");
    return out;
}

}  // namespace

std::string app_tab_init_script(std::string_view label) {
    return tab_init_script(label, kRouteQueryKey);
}

std::string external_tab_init_script(std::string_view label) {
    return tab_init_script(label, std::nullopt);
}

std::optional<std::uint32_t> parse_tab_label(std::string_view label) {
    if (label == "app") return 1;
    if (!label.starts_with(kPooledTabLabelPrefix)) return std::nullopt;
    std::string_view digits = label.substr(kPooledTabLabelPrefix.size());
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit: the value before a step is at most 4294967295, so times ten
        // plus nine still fits 64 bits however long the input is. "ext+07" gives 7,
        // "ext4294967296" gives none.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::string default_tab_title(std::string_view address) {
    // Tested before "/paper", so an address holding both is titled "Search".
    if (address.find("/scholar-search") != std::string_view::npos) return "Search";
    if (address.find("/paper") != std::string_view::npos) return "Paper";
    const auto scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos) return "New Tab";
    std::string_view host = address.substr(scheme_end + 3);
    host = host.substr(0, host.find('/'));
    host = host.substr(0, host.find(':'));
    while (host.starts_with("www.")) host.remove_prefix(4);
    return std::string(host);
}

Result<TabMetaPayload> read_tab_meta_payload(std::string_view json_text) {
    auto value = json::parse_json(json_text);
    if (!value.ok()) return Err(std::move(value).error());
    return json::decode_record(*value, "TabMetaPayload", kTabMetaFields, json::DuplicateKeys::Refuse);
}

void handle_tab_meta(Shell& shell, const platform::Event& event) {
    if (event.payload.empty()) return;
    auto payload = read_tab_meta_payload(event.payload);
    if (!payload.ok() || payload->label != event.source_label) return;
    const auto id = parse_tab_label(payload->label);
    if (!id) return;

    TabsSnapshot snapshot;
    {
        auto guard = shell.tabs.lock();
        if (!guard.ok()) return;
        TabsState& state = **guard;
        const auto entry = state.tab_infos.find(*id);
        if (entry == state.tab_infos.end()) return;
        TabInfo& info = entry->second;

        bool changed = false;
        // The address comes first because the fallback title below is derived from the updated
        // one. A missing or blank address keeps the stored one.
        if (payload->url) {
            const std::string_view url = trim_white_space(*payload->url);
            if (!url.empty() && url != info.url) {
                info.url = std::string(url);
                changed = true;
            }
        }
        if (*id != kWorkspaceTabId) {
            const std::string_view title =
                payload->title ? trim_white_space(*payload->title) : std::string_view();
            // A report with a missing or blank title replaces the stored title by one derived from
            // the address, even when an earlier report gave a title.
            std::string candidate = title.empty() ? default_tab_title(info.url) : std::string(title);
            if (candidate != info.title) {
                info.title = std::move(candidate);
                changed = true;
            }
        }
        if (!changed) return;
        // Copied while the lock is held, because `state` must not be read once the guard is gone.
        snapshot = snapshot_tabs(state);
    }
    emit_tabs_changed(shell.app(), snapshot);
}

}  // namespace tessarka
