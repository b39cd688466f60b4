/*
 * Decides which pages may call which built-in commands, and which may call the program's own. The
 * constructor expands the fixed command list into entries that pair a page context, local or one
 * development origin, with label patterns. check_command_access() looks the command up, tests
 * refusals before grants and returns the entries that admit the caller, so an empty result means
 * no access. admits_own_command() skips that table and tests the audience and origins directly.
 * Both use label_matches() for labels and url_has_origin() for remote pages.
 */
#include "context/command_grants.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tessarka {
namespace {

using namespace std::string_view_literals;

// The granted built-in commands. Reading the application's facts, events, images, menus,
// path helpers, tray, updater, web-view queries and window queries; of the operations that
// change a window only starting a drag and toggling maximise are here (minimise, maximise and
// close go through the program's own commands).
constexpr std::array kGranted = {
    // application (7)
    "tessarka:app.name"sv,
    "tessarka:app.version"sv,
    "tessarka:app.identifier"sv,
    "tessarka:app.shell_version"sv,
    "tessarka:app.bundle_type"sv,
    "tessarka:app.register_listener"sv,
    "tessarka:app.remove_listener"sv,
    // events (4)
    "tessarka:event.emit"sv,
    "tessarka:event.emit_to"sv,
    "tessarka:event.listen"sv,
    "tessarka:event.unlisten"sv,
    // images (5)
    "tessarka:image.from_rgba"sv,
    "tessarka:image.from_bytes"sv,
    "tessarka:image.from_path"sv,
    "tessarka:image.rgba"sv,
    "tessarka:image.size"sv,
    // menus (22)
    "tessarka:menu.new"sv,
    "tessarka:menu.create_default"sv,
    "tessarka:menu.append"sv,
    "tessarka:menu.prepend"sv,
    "tessarka:menu.insert"sv,
    "tessarka:menu.remove"sv,
    "tessarka:menu.remove_at"sv,
    "tessarka:menu.get"sv,
    "tessarka:menu.items"sv,
    "tessarka:menu.text"sv,
    "tessarka:menu.set_text"sv,
    "tessarka:menu.is_enabled"sv,
    "tessarka:menu.set_enabled"sv,
    "tessarka:menu.is_checked"sv,
    "tessarka:menu.set_checked"sv,
    "tessarka:menu.set_accelerator"sv,
    "tessarka:menu.set_icon"sv,
    "tessarka:menu.popup"sv,
    "tessarka:menu.set_as_app_menu"sv,
    "tessarka:menu.set_as_window_menu"sv,
    "tessarka:menu.set_as_help_menu"sv,
    "tessarka:menu.set_as_windows_menu"sv,
    // paths (8)
    "tessarka:path.resolve_directory"sv,
    "tessarka:path.resolve"sv,
    "tessarka:path.normalize"sv,
    "tessarka:path.join"sv,
    "tessarka:path.dirname"sv,
    "tessarka:path.extname"sv,
    "tessarka:path.basename"sv,
    "tessarka:path.is_absolute"sv,
    // resources (1)
    "tessarka:resources.close"sv,
    // tray (11)
    "tessarka:tray.new"sv,
    "tessarka:tray.get_by_id"sv,
    "tessarka:tray.remove_by_id"sv,
    "tessarka:tray.set_icon"sv,
    "tessarka:tray.set_icon_as_template"sv,
    "tessarka:tray.set_menu"sv,
    "tessarka:tray.set_show_menu_on_left_click"sv,
    "tessarka:tray.set_temp_dir_path"sv,
    "tessarka:tray.set_title"sv,
    "tessarka:tray.set_tooltip"sv,
    "tessarka:tray.set_visible"sv,
    // updater (4)
    "tessarka:updater.check"sv,
    "tessarka:updater.download"sv,
    "tessarka:updater.install"sv,
    "tessarka:updater.download_and_install"sv,
    // web views (4)
    "tessarka:webview.get_all"sv,
    "tessarka:webview.position"sv,
    "tessarka:webview.size"sv,
    "tessarka:webview.toggle_devtools"sv,
    // windows (27)
    "tessarka:window.get_all"sv,
    "tessarka:window.available_monitors"sv,
    "tessarka:window.current_monitor"sv,
    "tessarka:window.primary_monitor"sv,
    "tessarka:window.monitor_from_point"sv,
    "tessarka:window.cursor_position"sv,
    "tessarka:window.inner_position"sv,
    "tessarka:window.outer_position"sv,
    "tessarka:window.inner_size"sv,
    "tessarka:window.outer_size"sv,
    "tessarka:window.scale_factor"sv,
    "tessarka:window.theme"sv,
    "tessarka:window.title"sv,
    "tessarka:window.is_always_on_top"sv,
    "tessarka:window.is_closable"sv,
    "tessarka:window.is_decorated"sv,
    "tessarka:window.is_enabled"sv,
    "tessarka:window.is_focused"sv,
    "tessarka:window.is_fullscreen"sv,
    "tessarka:window.is_maximizable"sv,
    "tessarka:window.is_maximized"sv,
    "tessarka:window.is_minimizable"sv,
    "tessarka:window.is_minimized"sv,
    "tessarka:window.is_resizable"sv,
    "tessarka:window.is_visible"sv,
    "tessarka:window.toggle_maximize"sv,
    "tessarka:window.start_dragging"sv,
};
// Adding or removing a command stops the build until this number, the sum of the group counts
// above, is changed as well.
static_assert(kGranted.size() == 93);

// The window queries (all but starting a drag) and the menu's item list are granted by two
// permission sets at once, so their entries come twice; the second copy admits nothing more.
bool granted_twice(std::string_view name) {
    // For example, "tessarka:window.title" comes twice and "tessarka:window.start_dragging" once.
    // A new window command added to the list is doubled too unless it is excluded here.
    return name == "tessarka:menu.items"sv ||
           (name.starts_with("tessarka:window."sv) && name != "tessarka:window.start_dragging"sv);
}

// Label patterns: "app" and "tabbar" match just those labels, while "ext*" also takes in longer
// ones such as "ext-1".
constexpr std::array kAudience = {"app"sv, "ext*"sv, "tabbar"sv};
// The port is part of the origin, so the same host on another port is not admitted. Both spellings
// are needed because hosts are compared as text and not resolved.
constexpr std::array kDevOrigins = {"http://127.0.0.1:9090"sv, "http://localhost:9090"sv};

// Folds ASCII letters only, so the result does not depend on the locale.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal takes its length from a alone and would read
    // past the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The views point into the address given to origin_of(), so that text must outlive the result.
struct Origin {
    std::string_view scheme;
    std::string_view host;
    int port = -1;  // -1: no port and no default for the scheme
};

// Scheme, host and port of an absolute "scheme://authority..." address.
std::optional<Origin> origin_of(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    Origin o;
    o.scheme = url.substr(0, colon);
    const bool scheme_ok = std::all_of(o.scheme.begin(), o.scheme.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
               c == '-' || c == '.';
    });
    // The colon was found inside the text, so substr() at colon + 1 is in range even when nothing
    // follows it. Once "//" is confirmed, colon + 3 is in range as well.
    if (!scheme_ok || url.substr(colon + 1, 2) != "//") return std::nullopt;
    std::string_view authority = url.substr(colon + 3);
    // Without any of these characters the search gives npos and the whole rest is the authority.
    // The backslash is among them because browsers read it as a slash in http and https addresses.
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    // An address with user information gets no origin at all, so it matches nothing.
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    std::string_view port_text;
    // A bracketed IPv6 host contains colons itself, so the port is looked for only after the
    // bracket: "[::1]:9090" gives the host "[::1]" and port 9090.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        o.host = authority.substr(0, close + 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port_text = rest.substr(1);
        }
    } else {
        const auto pc = authority.find(':');
        o.host = authority.substr(0, pc);
        if (pc != std::string_view::npos) port_text = authority.substr(pc + 1);
    }
    if (o.host.empty()) return std::nullopt;
    if (!port_text.empty()) {
        int port = 0;
        for (char c : port_text) {
            if (c < '0' || c > '9') return std::nullopt;
            port = port * 10 + (c - '0');
            // Checked after each digit so that a long run of digits cannot overflow: the value is
            // at most 65535 before the next step, hence at most 655359 after it.
            if (port > 65535) return std::nullopt;
        }
        o.port = port;
    } else if (iequals(o.scheme, "http")) {
        o.port = 80;
    } else if (iequals(o.scheme, "https")) {
        o.port = 443;
    }
    return o;
}

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run.
std::span<const std::string_view> granted_builtin_commands() noexcept {
    return kGranted;
}

// Walks both texts once and goes back only to the latest star, so it needs no recursion. With
// "a*bc" and "abbc", the star first stands for nothing, "c" then fails against the second "b", the
// star takes over one "b", and the rest matches.
bool label_matches(std::string_view pattern, std::string_view label) noexcept {
    std::size_t p = 0, l = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (l < label.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
            ++p;
            ++l;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and the label position, and first tries to let the star cover no
            // characters.
            star = p++;
            resume = l;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest star covers one character more, and the pattern after it is
            // tried again from there.
            p = star + 1;
            l = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Only stars may be left over once the label is used up, so "ext*" matches "ext" but "ext?"
    // does not.
    return p == pattern.size();
}

bool url_has_origin(std::string_view url, std::string_view origin) noexcept {
    const auto a = origin_of(url);
    const auto b = origin_of(origin);
    return a && b && a->port != -1 && iequals(a->scheme, b->scheme) && iequals(a->host, b->host) &&
           a->port == b->port;
}

// Builds one set of entries and copies it to each granted command. With development origins the
// set has three entries, two remote and one local, otherwise just the local one; a command granted
// twice therefore ends up with six or two.
CommandGrantTable::CommandGrantTable(bool admit_dev_origins) : admit_dev_origins_(admit_dev_origins) {
    const std::vector<std::string> audience(kAudience.begin(), kAudience.end());
    std::vector<GrantEntry> one_set;
    if (admit_dev_origins_) {
        for (auto origin : kDevOrigins) one_set.push_back({{false, std::string(origin)}, {}, audience});
    }
    one_set.push_back({{true, {}}, {}, audience});
    for (auto name : kGranted) {
        auto& entries = grants_[std::string(name)];
        entries = one_set;
        if (granted_twice(name)) entries.insert(entries.end(), one_set.begin(), one_set.end());
    }
}

// The two kinds of context exclude each other: a local page is not admitted through a remote
// entry, whatever its address, nor a remote page through a local one.
bool CommandGrantTable::context_matches(const GrantContext& context, const PageContext& page) const {
    if (context.local) return page.local;
    return !page.local && url_has_origin(page.url, context.remote_origin);
}

// The pointers lead into the table's own entries, so the table must outlive them. A local page in
// the view "app" gets two entries for "tessarka:window.title", one from each copy of the set.
std::vector<const GrantEntry*> CommandGrantTable::check_command_access(std::string_view command,
                                                                       std::string_view window_label,
                                                                       std::string_view webview_label,
                                                                       const PageContext& page) const {
    const auto admits = [&](const GrantEntry& e) {
        if (!context_matches(e.context, page)) return false;
        // A match on either label is enough, and an entry without patterns admits nobody.
        return std::any_of(e.webview_patterns.begin(), e.webview_patterns.end(),
                           [&](const std::string& p) { return label_matches(p, webview_label); }) ||
               std::any_of(e.window_patterns.begin(), e.window_patterns.end(),
                           [&](const std::string& p) { return label_matches(p, window_label); });
    };
    // Comes before the grants because a single refusal that applies to this caller outweighs them
    // all. A refusal for another page or label has no effect here.
    if (const auto r = refusals_.find(command); r != refusals_.end()) {
        if (std::any_of(r->second.begin(), r->second.end(), admits)) return {};
    }
    std::vector<const GrantEntry*> out;
    if (const auto g = grants_.find(command); g != grants_.end()) {
        for (const auto& e : g->second) {
            if (admits(e)) out.push_back(&e);
        }
    }
    return out;
}

// Takes no command name, so the answer holds for all of the program's own commands alike. Only the
// web view's label counts here, not the window's.
bool CommandGrantTable::admits_own_command(std::string_view webview_label, const PageContext& page) const {
    const bool audience = std::any_of(kAudience.begin(), kAudience.end(),
                                      [&](std::string_view p) { return label_matches(p, webview_label); });
    if (!audience) return false;
    if (page.local) return true;
    // A remote page needs both the flag given at construction and one of the development origins;
    // without the flag, only local pages pass.
    return admit_dev_origins_ && std::any_of(kDevOrigins.begin(), kDevOrigins.end(),
                                             [&](std::string_view o) { return url_has_origin(page.url, o); });
}

}  // namespace tessarka
