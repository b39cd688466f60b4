// Which page may call which command.
//
// Two kinds of command reach the command bridge:
//  - built-in commands of the shell layer (events, window and web-view queries, menus, ...),
//    named "tessarka:<facility>.<operation>" (e.g. "tessarka:event.listen"); they are admitted
//    by the grant table, command by command;
//  - the program's own commands (the dispatcher's snake_case names); they share one rule,
//    `admits_own_command`.
// Every grant goes to the same audience: the web views "app", "tabbar" and "ext*", showing the
// program's own pages (served from the embedded files). A development build (CMake option
// TESSARKA_DEV_BUILD) also admits pages of the loopback development server on port 9090.
//
// A refused call answers command_not_allowed_text(name). Built once with the AppContext and
// read-only afterwards.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/commands.h"

namespace tessarka {

#if defined(TESSARKA_DEV_BUILD) && TESSARKA_DEV_BUILD
inline constexpr bool kDevBuild = true;
#else
inline constexpr bool kDevBuild = false;
#endif

// The calling page, the built-in prefix and the refusal texts are the platform layer's.
using platform::command_not_allowed_text;
using platform::command_not_found_text;
using platform::is_builtin_command;
using platform::PageContext;

// The context a grant entry admits: local content, or remote pages of one origin
// ("http://127.0.0.1:9090" matches that scheme, host and port with any path, query, fragment).
struct GrantContext {
    bool local = false;
    std::string remote_origin;
};

struct GrantEntry {
    GrantContext context;
    std::vector<std::string> window_patterns;   // glob patterns on the window label (unused: empty)
    std::vector<std::string> webview_patterns;  // glob patterns on the web-view label
};

using GrantMap = std::map<std::string, std::vector<GrantEntry>, std::less<>>;

// Every granted built-in command (93), in facility order.
std::span<const std::string_view> granted_builtin_commands() noexcept;

// Glob match on labels: '*' matches any run of characters (also none), '?' one character.
bool label_matches(std::string_view pattern, std::string_view label) noexcept;

// True when `url` is an address of `origin` ("scheme://host:port"): same scheme and host
// (ASCII case-insensitive) and the same port, with any path, query and fragment. An address
// with user information is never taken for the origin.
bool url_has_origin(std::string_view url, std::string_view origin) noexcept;

class CommandGrantTable {
  public:
    // `admit_dev_origins` adds the loopback development origins to every grant and to the own
    // commands' rule. It follows the build unless a test asks otherwise.
    explicit CommandGrantTable(bool admit_dev_origins = kDevBuild);

    // The grant entries that admit the call, or an empty list when it must be refused.
    // Refusals are consulted first; then an entry admits when its context matches the page and
    // one of its web-view patterns matches `webview_label` or one of its window patterns
    // matches `window_label`.
    std::vector<const GrantEntry*> check_command_access(std::string_view command,
                                                        std::string_view window_label,
                                                        std::string_view webview_label,
                                                        const PageContext& page) const;

    // Whether a call of one of the program's own commands is admitted: the web view is "app",
    // "tabbar" or "ext*" and the page is local content (or, in a development build, from a
    // loopback development origin).
    bool admits_own_command(std::string_view webview_label, const PageContext& page) const;

    bool admits_dev_origins() const noexcept { return admit_dev_origins_; }
    const GrantMap& grants() const noexcept { return grants_; }
    const GrantMap& refusals() const noexcept { return refusals_; }

  private:
    bool context_matches(const GrantContext& context, const PageContext& page) const;

    bool admit_dev_origins_;
    GrantMap grants_;
    GrantMap refusals_;  // empty
};

}  // namespace tessarka
