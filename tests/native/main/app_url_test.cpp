/*
 * Checks how an in-app address becomes something a webview can load. An address is split into
 * path, query and fragment, its path chooses a page or a plain file, and a page receives the route
 * percent-encoded in one query parameter. The relative result is then put on an origin, and a
 * small script can send an open page to a target. The functions are tested as text in, text out,
 * with tables of cases and no shared state.
 */
#include "main/app_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "main/navigation.h"
#include "support/json_writer.h"

namespace tessarka {
namespace {

// The hash is looked for first, so a question mark behind it belongs to the fragment.
// `/a?b?c#d?e#f` is cut into `/a?b?c` and `d?e#f`, then the left part into `/a` and `b?c`.
TEST(SplitUrlParts, CutsAtTheFirstHashThenTheFirstQuestionMark) {
    struct Case {
        const char* address;
        UrlParts parts;
    };
    // An absent part is nullopt, while a separator with nothing behind it gives an empty string:
    // `/a` has no query, `/a?#x` has an empty one. Spaces and percent escapes stay as they are.
    const Case cases[] = {
        {"/a?b?c#d?e#f", {"/a", "b?c", "d?e#f"}},
        {"/a?#x", {"/a", "", "x"}},
        {"/a", {"/a", std::nullopt, std::nullopt}},
        {"#only", {"", std::nullopt, "only"}},
        {"/x#", {"/x", std::nullopt, ""}},
        {"", {"", std::nullopt, std::nullopt}},
        {" /a b ?%20", {" /a b ", "%20", std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_url_parts(c.address), c.parts) << c.address;
}

// A percent sign is encoded too, so `%20` in the route turns into `%2520` and decoding once
// returns the route exactly as given. The base is copied untouched, as `a b.html` shows. Bytes are
// encoded one by one, so a two-byte UTF-8 character yields two escapes.
TEST(AppUrlForRoute, PercentEncodesEveryByteButTheUnreservedOnes) {
    struct Case {
        const char* base;
        const char* route;
        const char* url;
    };
    const Case cases[] = {
        {"index.html", "/app/search", "index.html?__tessarka_route=%2Fapp%2Fsearch"},
        {"index.html", "/app/search?q=x#top", "index.html?__tessarka_route=%2Fapp%2Fsearch%3Fq%3Dx%23top"},
        {"index.html", "/app/search?q=a+b%20c",
         "index.html?__tessarka_route=%2Fapp%2Fsearch%3Fq%3Da%2Bb%2520c"},
        {"index.html", "/app/search?q=\xC3\xA9", "index.html?__tessarka_route=%2Fapp%2Fsearch%3Fq%3D%C3%A9"},
        {"base/index.html", "/logout", "base/index.html?__tessarka_route=%2Flogout"},
        {"index.html", "", "index.html?__tessarka_route="},
        {"a b.html", "-._~AZaz09 &=\t\x7F", "a b.html?__tessarka_route=-._~AZaz09%20%26%3D%09%7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(app_url_for_route(c.base, c.route), c.url) << c.route;
}

// Dots count only in the path. `/paper?id=1.2` is still a page, `paper.html`, because its dot sits
// in the query.
TEST(ResolveAppUrl, ChoosesThePageOrFileByThePathAlone) {
    struct Case {
        const char* address;
        const char* relative;
    };
    // Workspace routes win over the dot rule, so `/institution/x.y` loads index.html while
    // `/base/x.y` is a file. Files lose their leading slashes and keep query and fragment, without
    // a route parameter. Any other path gets `.html` appended and the whole address as its route.
    // Matching is by case and by whole name: `/App` is a site page, and `/logout/x` is not the
    // sign-out.
    const Case cases[] = {
        // workspace routes
        {"/", "index.html?__tessarka_route=%2F"},
        {"/app/search?q=x#top", "index.html?__tessarka_route=%2Fapp%2Fsearch%3Fq%3Dx%23top"},
        {"/app/", "index.html?__tessarka_route=%2Fapp%2F"},
        {"/app", "index.html?__tessarka_route=%2Fapp"},
        {"/search?x=a.b", "index.html?__tessarka_route=%2Fsearch%3Fx%3Da.b"},
        {"/scholar-search/shared/abc", "index.html?__tessarka_route=%2Fscholar-search%2Fshared%2Fabc"},
        {"/institution/x.y", "index.html?__tessarka_route=%2Finstitution%2Fx.y"},
        // sign-out: fixed route, query and fragment dropped
        {"/logout?x=1#y", "base/index.html?__tessarka_route=%2Flogout"},
        {"/logout/", "base/index.html?__tessarka_route=%2Flogout"},
        {"/logout?next=1", "base/index.html?__tessarka_route=%2Flogout"},
        {"/logout/x", "logout/x.html?__tessarka_route=%2Flogout%2Fx"},
        // account pages
        {"/base/user", "base/index.html?__tessarka_route=%2Fbase%2Fuser"},
        {"/base/x", "base/index.html?__tessarka_route=%2Fbase%2Fx"},
        {"/base/assets/index.js", "base/assets/index.js"},
        {"/base/x.y", "base/x.y"},
        // files
        {"/assets/index.js?v=2", "assets/index.js?v=2"},
        {"/shell/blank.html", "shell/blank.html"},
        {"/shell/x#", "shell/x#"},
        {"/assets?", "assets?"},
        {"/icon.png", "icon.png"},
        {"/icon.png/x", "icon.png/x"},
        {"/@vite/client", "@vite/client"},
        {"/__vite_ping", "__vite_ping"},
        {"/_next/static/a", "_next/static/a"},
        {"/__nextjs_original-stack-frame",
         "__nextjs_original-stack-frame.html?__tessarka_route=%2F__nextjs_original-stack-frame"},
        {"/__nextjs/x", "__nextjs/x"},
        {"/base-ssr/x", "base-ssr/x"},
        {"/favicon.ico", "favicon.ico"},
        {"//assets/a.js", "assets/a.js"},
        // site pages
        {"/en/scholar-search", "en/scholar-search.html?__tessarka_route=%2Fen%2Fscholar-search"},
        {"/privacy-policy", "privacy-policy.html?__tessarka_route=%2Fprivacy-policy"},
        {"/apps", "apps.html?__tessarka_route=%2Fapps"},
        {"/App", "App.html?__tessarka_route=%2FApp"},
        {"/__vite_ping/x", "__vite_ping/x.html?__tessarka_route=%2F__vite_ping%2Fx"},
        {"/paper?id=1.2", "paper.html?__tessarka_route=%2Fpaper%3Fid%3D1.2"},
        {"?q=1", ".html?__tessarka_route=%3Fq%3D1"},
        {"", ".html?__tessarka_route="},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_app_url(c.address), c.relative) << c.address;
}

TEST(PackagedAppUrl, PutsTheRelativeAddressOnTheOwnOrigin) {
    struct Case {
        const char* relative;
        const char* absolute;
    };
    // The relative address is normalised like a URL: in `a/../b/./c d` the `..` cancels `a`, the
    // `.` vanishes and the space is escaped, leaving `b/c%20d`. Leading slashes are dropped first,
    // since `//assets/index.js` resolved as a URL reference would name a host called `assets`. An
    // empty query and fragment survive.
    const Case cases[] = {
        {"index.html?__tessarka_route=%2Fapp%2Fsearch",
         "tessarka-app://localhost/index.html?__tessarka_route=%2Fapp%2Fsearch"},
        {"shell/blank.html", "tessarka-app://localhost/shell/blank.html"},
        {"assets/index.js?v=2#x", "tessarka-app://localhost/assets/index.js?v=2#x"},
        {"//assets/index.js", "tessarka-app://localhost/assets/index.js"},
        {"a?#", "tessarka-app://localhost/a?#"},
        {"a/../b/./c d", "tessarka-app://localhost/b/c%20d"},
        {"", "tessarka-app://localhost/"},
    };
    for (const auto& c : cases) EXPECT_EQ(packaged_app_url(c.relative), c.absolute) << c.relative;
}

TEST(PackagedAppUrl, DropsTheBaseAddressPathQueryAndFragment) {
    struct Case {
        const char* base;
        std::optional<std::string> absolute;
    };
    const Case cases[] = {
        {"http://127.0.0.1:9090/app/x?y=1#z", "http://127.0.0.1:9090/shell/blank.html"},
        {"tessarka-app://localhost/index.html?__tessarka_route=%2F",
         "tessarka-app://localhost/shell/blank.html"},
        {"index.html", std::nullopt},
        {"", std::nullopt},
        {"http://[::1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(packaged_app_url_on(c.base, "shell/blank.html"), c.absolute) << c.base;
    }
}

TEST(NavigationScript, QuotesTheTargetAsOneJsonStringInBothPlaces) {
    struct Case {
        const char* target;
        const char* literal;
    };
    const Case cases[] = {
        {"/x", R"("/x")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
        {"</script>\xE2\x80\xA8'", "\"</script>\xE2\x80\xA8'\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json_string_literal(c.target), c.literal) << c.target;
        // The same literal appears in both branches, so the fallback assignment to location.href
        // goes to the same target when location.replace throws.
        EXPECT_EQ(navigation_script(c.target), std::string("try{location.replace(") + c.literal +
                                                   ");}catch(_){location.href=" + c.literal + ";}");
    }
}

}  // namespace
}  // namespace tessarka
