/*
 * Reduces addresses to comparable origins and resolves relative addresses against the program's
 * own origin. Both functions rest on the same scheme test, which decides whether an address is
 * absolute.
 */
#include "platform/origin.h"

#include <cctype>

namespace tessarka::platform {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Length of a valid scheme at the start of `s` (followed by ':'), or 0.
std::size_t scheme_length(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
    std::size_t i = 1;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ':') return i;
        // A character outside the scheme set ends the search, so the colon in "index.html?t=a:b"
        // is not taken for the end of a scheme.
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
        ++i;
    }
    return 0;
}

}  // namespace

std::string origin_of(std::string_view url) {
    const std::size_t n = scheme_length(url);
    if (n == 0 || url.substr(n, 3) != "://") return "null";
    const std::string scheme = lower(url.substr(0, n));
    // Opaque even when written with "://".
    if (scheme == "file" || scheme == "blob" || scheme == "data" || scheme == "about") return "null";
    std::string_view rest = url.substr(n + 3);
    rest = rest.substr(0, rest.find_first_of("/?#\\"));
    // The last "@" counts: "a@b@host" leaves "host".
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    std::string_view host = rest;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return "null";
        // The brackets stay in the host, and their colons are not port separators: "[::1]:8080"
        // gives "[::1]" and "8080".
        host = rest.substr(0, close + 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') return "null";
            port = rest.substr(close + 2);
        }
    } else if (const auto colon = rest.find(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host.empty()) return "null";
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return "null";
    while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
    if ((scheme == "http" || scheme == "ws") && port == "80") port = {};
    if ((scheme == "https" || scheme == "wss") && port == "443") port = {};
    std::string out = scheme + "://" + lower(host);
    if (!port.empty()) out += ":" + std::string(port);
    return out;
}

std::string own_url(std::string_view address) {
    if (scheme_length(address) > 0) return std::string(address);
    while (!address.empty() && address.front() == '/') address.remove_prefix(1);
    return std::string(kOwnOrigin) + "/" + std::string(address);
}

}  // namespace tessarka::platform
