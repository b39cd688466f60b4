#include "main/tabs/tab_meta.h"

#include <array>

#include "main/app_url.h"
#include "main/shell.h"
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

// Both reporters, right after their first send: watch the <title> element's children and send on
// every change. The scripts run at document start, usually before the parser has made the <title>
// element; until one exists the whole document is watched for it, up to DOMContentLoaded (a title
// element first made after that is not followed). The element found is reported, then watched.
constexpr std::string_view kWatchTitle = R"JS(    var findTitle = function () {
      return typeof document !== "undefined" && document && document.querySelector
        ? document.querySelector("title")
        : null;
    };
    var watchTitle = function (element) {
      if (typeof MutationObserver !== "function") return;
      new MutationObserver(function () { send(); }).observe(element, { childList: true });
    };
    var titleElement = findTitle();
    if (titleElement) {
      watchTitle(titleElement);
    } else if (typeof document !== "undefined" && document) {
      var waiting = true;
      var waiter = null;
      var stopWaiting = function () {
        waiting = false;
        if (waiter) waiter.disconnect();
        if (typeof document.removeEventListener === "function") {
          document.removeEventListener("DOMContentLoaded", onParsed);
        }
      };
      var takeTitle = function () {
        if (!waiting) return;
        var element = findTitle();
        if (!element) return;
        stopWaiting();
        send();
        watchTitle(element);
      };
      var onParsed = function () {
        takeTitle();
        stopWaiting();
      };
      if (typeof MutationObserver === "function") {
        waiter = new MutationObserver(takeTitle);
        waiter.observe(document, { childList: true, subtree: true });
      }
      if (typeof document.addEventListener === "function") {
        document.addEventListener("DOMContentLoaded", onParsed);
      }
    }
)JS";

// The workspace reporter, cut where the label, the query key and the event name go in. It sends
// the title and the in-app route (the route the page was opened on while the address still carries
// it) once at document start, when the <title> element turns up, on every change of it and after
// every history navigation, and only when one of the two changed.
constexpr std::string_view kAppReporterHead = R"JS((function () {
  try {
    const label = )JS";
constexpr std::string_view kAppReporterBeforeKey = R"JS(;
    var api = window.__TESSARKA__;
    var events = api && api.event;
    var emit = events && typeof events.emit === "function" ? events.emit : null;
    if (!emit || !label) return;
    var lastTitle = "";
    var lastUrl = "";
    var currentTitle = function () {
      return typeof document !== "undefined" && document && typeof document.title === "string"
        ? document.title
        : "";
    };
    var fullAddress = function () {
      return (typeof location !== "undefined" && location && location.href) || "";
    };
    var currentUrl = function () {
      if (typeof location === "undefined" || !location) return "";
      try {
        var address = fullAddress();
        var route = new URL(address).searchParams.get(")JS";
constexpr std::string_view kAppReporterBeforeEvent = R"JS(");
        return route ? route : address;
      } catch (_) {
        return fullAddress();
      }
    };
    var send = function () {
      var title = currentTitle();
      var url = currentUrl();
      if (title === lastTitle && url === lastUrl) return;
      lastTitle = title;
      lastUrl = url;
      Promise.resolve(emit.call(events, ")JS";
constexpr std::string_view kAppReporterTail = R"JS(", { label: label, title: title, url: url }))
        .catch(function () {});
    };
    send();
)JS";
constexpr std::string_view kAppReporterAfterTitle = R"JS(    var later = function () { setTimeout(send, 0); };
    ["pushState", "replaceState"].forEach(function (name) {
      var original = history[name];
      if (typeof original !== "function") return;
      history[name] = function () {
        var result = original.apply(this, arguments);
        later();
        return result;
      };
    });
    window.addEventListener("popstate", later);
  } catch (_) {}
})();
)JS";

// The pooled-tab reporter. It first keeps the page's window-open bridge from installing itself
// (outside pages calling window.open must not turn into a storm of tabs), then reports the title
// and the full address whenever the title changes.
constexpr std::string_view kExternalReporterHead = R"JS((function () {
  try {
    window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__ = true;
    const label = )JS";
constexpr std::string_view kExternalReporterBeforeEvent = R"JS(;
    var api = window.__TESSARKA__;
    var events = api && api.event;
    var emit = events && typeof events.emit === "function" ? events.emit : null;
    if (!emit || !label) return;
    var lastTitle = "";
    var currentTitle = function () {
      return typeof document !== "undefined" && document && typeof document.title === "string"
        ? document.title
        : "";
    };
    var currentUrl = function () {
      return typeof location !== "undefined" && location ? location.href || "" : "";
    };
    var send = function () {
      var title = currentTitle();
      if (title === lastTitle) return;
      lastTitle = title;
      Promise.resolve(emit.call(events, ")JS";
constexpr std::string_view kExternalReporterTail = R"JS(", { label: label, title: title, url: currentUrl() }))
        .catch(function () {});
    };
    send();
)JS";
constexpr std::string_view kExternalReporterAfterTitle = R"JS(  } catch (_) {}
})();
)JS";

}  // namespace

std::string app_tab_init_script(std::string_view label) {
    std::string out;
    out.reserve(DESKTOP_MARKER_SCRIPT.size() + kAppReporterHead.size() + kAppReporterBeforeKey.size() +
                kAppReporterBeforeEvent.size() + kAppReporterTail.size() + kWatchTitle.size() +
                kAppReporterAfterTitle.size() + label.size() + 64);
    out.append(DESKTOP_MARKER_SCRIPT)
        .append(kAppReporterHead)
        .append(json_string_literal(label))
        .append(kAppReporterBeforeKey)
        .append(kRouteQueryKey)
        .append(kAppReporterBeforeEvent)
        .append(kTabMetaEvent)
        .append(kAppReporterTail)
        .append(kWatchTitle)
        .append(kAppReporterAfterTitle);
    return out;
}

std::string external_tab_init_script(std::string_view label) {
    std::string out;
    out.reserve(DESKTOP_MARKER_SCRIPT.size() + kExternalReporterHead.size() +
                kExternalReporterBeforeEvent.size() + kExternalReporterTail.size() + kWatchTitle.size() +
                kExternalReporterAfterTitle.size() + label.size() + 32);
    out.append(DESKTOP_MARKER_SCRIPT)
        .append(kExternalReporterHead)
        .append(json_string_literal(label))
        .append(kExternalReporterBeforeEvent)
        .append(kTabMetaEvent)
        .append(kExternalReporterTail)
        .append(kWatchTitle)
        .append(kExternalReporterAfterTitle);
    return out;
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
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::string default_tab_title(std::string_view address) {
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
        if (payload->url) {
            const std::string_view url = trim_white_space(*payload->url);
            if (!url.empty() && url != info.url) {
                info.url = std::string(url);
                changed = true;
            }
        }
        if (*id != kWorkspaceTabId) {
            const std::string_view title = payload->title ? trim_white_space(*payload->title) : std::string_view();
            std::string candidate = title.empty() ? default_tab_title(info.url) : std::string(title);
            if (candidate != info.title) {
                info.title = std::move(candidate);
                changed = true;
            }
        }
        if (!changed) return;
        snapshot = snapshot_tabs(state);
    }
    emit_tabs_changed(shell.app(), snapshot);
}

}  // namespace tessarka
