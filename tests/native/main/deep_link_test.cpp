/*
 * Checks how addresses handed over by the system turn into a route inside the application. A list
 * of addresses goes in and at most one route comes out: the sign-out route, the search route with
 * the query and fragment carried over, or nothing.
 */
#include "main/deep_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessarka {
namespace {

TEST(DeepLinkRoute, MapsCallbackAndLogoutAddresses) {
    struct Case {
        const char* address;
        std::optional<std::string> route;
    };
    // The scheme matches in any case, but `callback` must be lower case, as host or as path.
    // Logout drops query and fragment. Escapes are not decoded before matching, so `%6Cogout` is
    // an ordinary callback and goes to search.
    const Case cases[] = {
        {"tessarka://callback?code=abc&state=xyz", "/app/search?code=abc&state=xyz"},
        {"tessarka://callback/logout", "/logout"},
        {"tessarka://callback//logout/", "/logout"},
        {"tessarka://callback/logout?x=1#y", "/logout"},
        {"tessarka://callback/other#frag", "/app/search#frag"},
        {"TESSARKA://callback", "/app/search"},
        {"tessarka:callback?x=1", "/app/search?x=1"},
        {"tessarka://other/callback/", "/app/search"},
        {"tessarka:///callback", "/app/search"},
        {"tessarka://callback?", "/app/search?"},
        {"tessarka://callback#", "/app/search#"},
        {"tessarka://callback?q=a b#x y", "/app/search?q=a%20b#x%20y"},
        {"tessarka://callback/%6Cogout", "/app/search"},
        {"tessarka://other/logout", std::nullopt},
        {"tessarka:logout", std::nullopt},
        {"tessarka://CALLBACK", std::nullopt},
        {"tessarka://other/Callback", std::nullopt},
        {"https://callback/", std::nullopt},
        {"tessarka-app://callback/", std::nullopt},
        {"tessarka://call back/", std::nullopt},
        {"callback", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(deep_link_route({c.address}), c.route) << c.address;
}

TEST(DeepLinkRoute, TheFirstAddressWithARouteWins) {
    struct Case {
        std::vector<std::string> addresses;
        std::optional<std::string> route;
    };
    // Addresses without a route are skipped, not treated as a failure, and later matches are
    // ignored: a callback before a logout gives the search route.
    const Case cases[] = {
        {{}, std::nullopt},
        {{"https://example.test/", "tessarka://callback?code=1"}, "/app/search?code=1"},
        {{"tessarka://callback?code=1", "tessarka://callback/logout"}, "/app/search?code=1"},
        {{"not a url", "tessarka://other/x", "tessarka://callback/logout"}, "/logout"},
        {{"tessarka://other/x", "mailto:x@example.test"}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(deep_link_route(c.addresses), c.route);
}

}  // namespace
}  // namespace tessarka
