// Tab scripts and tab metadata.
//
// Every web view of the main window starts each document with a small script. All of them set the
// desktop marker (`isTessarkaDesktop`, class "os-win" on the root element). The workspace ("app")
// and the pooled tabs ("ext2" .. "ext7") also report their page's title and address to the native
// side with the event "tessarka-tab-meta" ({label, title, url}); `handle_tab_meta` keeps the tab's
// `TabInfo` up to date from those reports and announces each change with "tabs-changed".
//
//   web view      script
//   "tabbar"      DESKTOP_MARKER_SCRIPT (desktop_marker.h)
//   "app"         app_tab_init_script("app")       title + in-app route, also after history moves
//   "extN"        external_tab_init_script("extN") title + address, when the title changes; also
//                                                   keeps the page's window-open bridge off
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "main/desktop_marker.h"
#include "platform/events.h"
#include "support/result.h"

namespace tessarka {

class Shell;

inline constexpr std::string_view kTabMetaEvent = "tessarka-tab-meta";

// The marker, then the workspace reporter (scripts/tab_reporter.js) for `label`, which goes into the
// reporter's config as a JSON string.
std::string app_tab_init_script(std::string_view label);
// The marker, then the pooled-tab reporter for `label`.
std::string external_tab_init_script(std::string_view label);

// "app" -> 1; "ext" + an optional "+" + decimal digits (leading zeros allowed) up to 4294967295 ->
// that number; anything else -> none.
std::optional<std::uint32_t> parse_tab_label(std::string_view label);

// A tab's title when its page gives none: "Search" for an address holding "/scholar-search",
// "Paper" for one holding "/paper", "New Tab" without "://", else the host (up to the first "/"
// and then the first ":", leading "www." repetitions removed), possibly empty.
std::string default_tab_title(std::string_view address);

// The payload of "tessarka-tab-meta".
struct TabMetaPayload {
    std::string label;
    std::optional<std::string> title;
    std::optional<std::string> url;
    bool operator==(const TabMetaPayload&) const = default;
};

// Reads a payload from JSON text: an object (known keys "label", "title", "url", each at most
// once; other keys skipped) or an array [label, title, url] of exactly three elements. The label
// is a string; title and url are strings, or null/absent for "not given".
Result<TabMetaPayload> read_tab_meta_payload(std::string_view json_text);

// The listener of "tessarka-tab-meta". The report is taken for the web view that emitted it: a
// payload that names another view is dropped, so one page cannot retitle another's tab. An
// unreadable payload, a label that names no tab, a tab without a TabInfo and a poisoned lock drop
// the report silently. Trimmed title and url update the TabInfo (tab 1 keeps "workspace" as its
// title); "tabs-changed" goes out only when something changed, after the lock is released.
void handle_tab_meta(Shell& shell, const platform::Event& event);

}  // namespace tessarka
