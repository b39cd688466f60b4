/*
 * Maps an in-app address to the relative address of an embedded page or file, and a relative
 * address to an absolute one on a given origin. The address is cut once and only its path picks
 * the case; a page case then encodes the whole original address into the route key, while a file
 * case rebuilds it from the pieces. Cases are tried in order and the first match wins, so the
 * fallback to a site page comes last. The relative result has no leading slash;
 * packaged_app_url_on puts one back. No state is kept between calls.
 */
#include "main/app_url.h"

#include <initializer_list>

#include "platform/origin.h"
#include "support/url.h"

namespace tessarka {
namespace {

// True when `path` is `prefix` or lies below it ("/app" covers "/app" and "/app/x", not "/apps").
bool lies_under(std::string_view path, std::string_view prefix) {
    if (!path.starts_with(prefix)) return false;
    // The size test must come first: when it fails, the path is longer than the matched prefix, so
    // the index is in range.
    return path.size() == prefix.size() || path[prefix.size()] == '/';
}

bool lies_under_any(std::string_view path, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes) {
        if (lies_under(path, p)) return true;
    }
    return false;
}

std::string_view without_leading_slashes(std::string_view text) {
    const auto first = text.find_first_not_of('/');
    // Empty or all-slash text gives an empty view, since substr(npos) would throw. The result
    // points into `text` and must not outlive it.
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// The address of an embedded file: its path without the leading "/", with the query and the
// fragment copied as they are.
std::string file_address(const UrlParts& parts) {
    std::string out(without_leading_slashes(parts.path));
    if (parts.query) out.append("?").append(*parts.query);
    if (parts.fragment) out.append("#").append(*parts.fragment);
    return out;
}

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

UrlParts split_url_parts(std::string_view address) {
    UrlParts parts;
    // The fragment goes first because a "?" after "#" belongs to it: "/a#b?c" gives path "/a",
    // fragment "b?c" and no query.
    if (const auto hash = address.find('#'); hash != std::string_view::npos) {
        parts.fragment = std::string(address.substr(hash + 1));
        address = address.substr(0, hash);
    }
    if (const auto question = address.find('?'); question != std::string_view::npos) {
        parts.query = std::string(address.substr(question + 1));
        address = address.substr(0, question);
    }
    parts.path = std::string(address);
    return parts;
}

std::string app_url_for_route(std::string_view base, std::string_view route) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(base.size() + kRouteQueryKey.size() + 2 + route.size() * 3);
    out.append(base).append("?").append(kRouteQueryKey).append("=");
    for (const char ch : route) {
        // Where char is signed, bytes from 0x80 up would be negative and index outside kHex.
        // Unsigned, 0xC3 becomes "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string resolve_app_url(std::string_view address) {
    const UrlParts parts = split_url_parts(address);
    const std::string_view path = parts.path;
    // Only the path is searched, so "/about?v=1.2" still counts as a page and gives
    // "about.html?__tessarka_route=%2Fabout%3Fv%3D1.2".
    const bool has_dot = path.find('.') != std::string_view::npos;

    // Tested before any dot rule: "/app/a.pdf" opens the workspace, not a file.
    if (path == "/" || lies_under_any(path, {"/app", "/search", "/scholar-search", "/institution"})) {
        return app_url_for_route("index.html", address);
    }
    if (path == "/logout" || path == "/logout/") {
        // The account pages sign out on their own route; what followed the path is not passed on.
        return app_url_for_route("base/index.html", "/logout");
    }
    // "/base-ssr" does not match here, as the character after "/base" is "-"; it reaches the file
    // list below.
    if (lies_under(path, "/base")) {
        return has_dot ? file_address(parts) : app_url_for_route("base/index.html", address);
    }
    if (lies_under_any(path, {"/shell", "/assets", "/@vite", "/_next", "/__nextjs", "/base-ssr"}) ||
        path == "/icon.png" || path == "/__vite_ping" || has_dot) {
        return file_address(parts);
    }
    std::string page(without_leading_slashes(path));
    page.append(".html");
    return app_url_for_route(page, address);
}

std::optional<std::string> packaged_app_url_on(std::string_view base_address, std::string_view relative) {
    auto parsed = url::parse(base_address);
    if (!parsed.ok()) return std::nullopt;
    url::Url target = std::move(parsed).value();
    // The origin alone: scheme, host and port.
    target.set_pathname("/");
    target.set_query(std::nullopt);
    target.set_fragment(std::nullopt);

    const UrlParts parts = split_url_parts(without_leading_slashes(relative));
    target.set_pathname("/" + parts.path);
    target.set_query(parts.query ? std::optional<std::string_view>(*parts.query) : std::nullopt);
    target.set_fragment(parts.fragment ? std::optional<std::string_view>(*parts.fragment) : std::nullopt);
    return target.href();
}

// Gives nothing only if the own origin itself fails to parse, whatever `relative` holds.
std::optional<std::string> packaged_app_url(std::string_view relative) {
    return packaged_app_url_on(platform::kOwnOrigin, relative);
}

}  // namespace tessarka
