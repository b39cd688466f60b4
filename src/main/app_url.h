// Addresses of the embedded pages. A page that should start on an in-app route gets the route in
// its query key `__tessarka_route`, which the page reads when it boots.
#pragma once

#include <string>
#include <string_view>

namespace tessarka {

inline constexpr std::string_view kRouteQueryKey = "__tessarka_route";

// "<base>?__tessarka_route=<route>", the route percent-encoded byte by byte: A-Z a-z 0-9 - . _ ~
// stay, every other byte becomes "%XX" (upper-case hex), so a URL-Standard query reader gets the
// route back exactly ("+" and "%" are always encoded).
//   app_url_for_route("index.html", "/app/search") == "index.html?__tessarka_route=%2Fapp%2Fsearch"
std::string app_url_for_route(std::string_view base, std::string_view route);

}  // namespace tessarka
