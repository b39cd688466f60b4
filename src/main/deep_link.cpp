#include "main/deep_link.h"

#include "main/navigation.h"
#include "main/shell.h"
#include "support/url.h"

namespace tessarka {
namespace {

std::string_view strip_slashes(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return path;
}

std::string search_route(const url::Url& u) {
    std::string route = "/app/search";
    if (const auto q = u.query()) {
        route += '?';
        route.append(*q);
    }
    if (const auto f = u.fragment()) {
        route += '#';
        route.append(*f);
    }
    return route;
}

}  // namespace

std::optional<std::string> deep_link_route(const std::vector<std::string>& urls) {
    for (const auto& text : urls) {
        const auto parsed = url::parse(text);
        if (!parsed.ok() || parsed->scheme() != "tessarka") continue;
        const std::string_view path = strip_slashes(parsed->pathname());
        if (parsed->has_host() && parsed->hostname() == "callback") {
            if (path == "logout") return std::string("/logout");
            return search_route(*parsed);
        }
        if (path == "callback") return search_route(*parsed);
    }
    return std::nullopt;
}

void handle_deep_link(Shell& shell, const std::vector<std::string>& urls) {
    if (const auto route = deep_link_route(urls)) (void)navigate_workspace(shell, *route);
}

void handle_second_instance(Shell& shell, const platform::SecondLaunch& launch) {
    auto& app = shell.app();
    app.hand_over_deep_link(launch.args);
    if (const auto main = app.window("main")) {
        (void)main->unminimize();
        (void)main->show();
        (void)main->focus();
    }
}

}  // namespace tessarka
