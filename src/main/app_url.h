// Front-end addresses: which embedded page or file serves an in-app address, and the absolute
// address on the own origin that a web view is sent to.
//
// The workspace ("index.html"), the account pages ("base/index.html") and every public site page
// ("en/scholar-search.html", ...) read the route they should start on from the query key
// `__tessarka_route`, so a page address written here carries the whole in-app address there,
// percent-encoded byte by byte; the page restores it with `history.replaceState` without a second
// load. Files (scripts, images, anything with a "." in its path) are addressed directly.
//
//   resolve_app_url("/app/search?q=x")   -> "index.html?__tessarka_route=%2Fapp%2Fsearch%3Fq%3Dx"
//   resolve_app_url("/logout?next=1")    -> "base/index.html?__tessarka_route=%2Flogout"
//   resolve_app_url("/assets/a.js?v=2")  -> "assets/a.js?v=2"
//   packaged_app_url("shell/blank.html") -> "tessarka-app://localhost/shell/blank.html"
//
// Native navigation always resolves against the fixed own origin, never against whatever the
// workspace web view happens to show (an outside page there must not become the origin that tabs
// and sign-out are sent to).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessarka {

// The query key that carries a page's initial route.
inline constexpr std::string_view kRouteQueryKey = "__tessarka_route";

// An address cut at its first "#" and then at the first "?" before it. The separators are not part
// of the pieces; an absent query (no "?") differs from an empty one (a trailing "?").
struct UrlParts {
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
    bool operator==(const UrlParts&) const = default;
};

// Cuts an address into path, query and fragment. Nothing is decoded, trimmed or checked.
UrlParts split_url_parts(std::string_view address);

// `base` + "?__tessarka_route=" + the route percent-encoded byte by byte (only ASCII letters,
// digits and "-._~" stay), so that a query parser that decodes "%XX" and reads "+" as a space
// gets the route back exactly.
std::string app_url_for_route(std::string_view base, std::string_view route);

// The relative address (no leading "/") of the embedded page or file that serves `address`, an
// in-app address beginning with "/". Only the path chooses: the workspace routes, the sign-out
// route (served by the account pages on the fixed route "/logout"), the account pages, plain
// files, and last a site page named after the path.
std::string resolve_app_url(std::string_view address);

// `relative` (leading "/" ignored) as an absolute address on the origin of `base_address`, whose own
// path, query and fragment are dropped; nothing when `base_address` is not an absolute URL. The
// path, query and fragment go through the URL setters (percent-encoding, "." and ".." resolved).
std::optional<std::string> packaged_app_url_on(std::string_view base_address, std::string_view relative);

// The same on the fixed own origin "tessarka-app://localhost".
std::optional<std::string> packaged_app_url(std::string_view relative);

// The error text of the callers when the origin cannot be formed.
inline constexpr const char* kPackagedOriginFailed = "failed to resolve packaged app origin";

}  // namespace tessarka
