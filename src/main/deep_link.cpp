/*
 * Maps deep-link addresses to routes inside the application and acts on them. deep_link_route is
 * the pure part: it parses, filters by scheme and picks a route, while handle_deep_link sends the
 * workspace there. A second launch does not compute a route here; it passes its arguments to the
 * application and then brings the main window forward.
 */
#include "main/deep_link.h"

#include <string_view>

#include "main/navigation.h"
#include "main/shell.h"
#include "support/url.h"

namespace tessarka {
namespace {

constexpr std::string_view kDeepLinkScheme = "tessarka";
constexpr std::string_view kCallbackHost = "callback";
constexpr std::string_view kLogoutPath = "logout";
constexpr std::string_view kSearchRoute = "/app/search";
constexpr std::string_view kLogoutRoute = "/logout";

// "/logout/" gives first 1 and last 6, hence "logout"; a path of slashes alone gives an empty
// view. The result points into the argument.
std::string_view trim_slashes(std::string_view path) {
    const auto first = path.find_first_not_of('/');
    if (first == std::string_view::npos) return {};
    const auto last = path.find_last_not_of('/');
    return path.substr(first, last - first + 1);
}

// The search route with the address's query and fragment, each with its separator when present
// (an empty one included).
std::string search_route(const url::Url& u) {
    std::string route(kSearchRoute);
    if (const auto query = u.query()) route.append("?").append(*query);
    if (const auto fragment = u.fragment()) route.append("#").append(*fragment);
    return route;
}

}  // namespace

std::optional<std::string> deep_link_route(const std::vector<std::string>& addresses) {
    for (const std::string& address : addresses) {
        auto parsed = url::parse(address);
        if (!parsed.ok()) continue;
        const url::Url& u = *parsed;
        if (u.scheme() != kDeepLinkScheme) continue;
        const std::string_view path = trim_slashes(u.pathname());
        if (u.has_host() && u.hostname() == kCallbackHost) {
            if (path == kLogoutPath) return std::string(kLogoutRoute);
            return search_route(u);
        }
        // Catches forms such as "tessarka:/callback", where the word lands in the path. Logout is
        // not recognised in this form.
        if (path == kCallbackHost) return search_route(u);
    }
    return std::nullopt;
}

void handle_deep_link(Shell& shell, const std::vector<std::string>& addresses) {
    const auto route = deep_link_route(addresses);
    if (!route) return;
    (void)navigate_workspace(shell, *route);
}

void handle_second_instance(Shell& shell, const platform::SecondLaunch& launch) {
    platform::App& app = shell.app();
    app.hand_over_deep_link(launch.args);
    if (const auto window = app.window("main")) {
        (void)window->unminimize();
        (void)window->show();
        (void)window->focus();
    }
}

}  // namespace tessarka
