#include "main/tabs/url_key.h"

#include <fmt/format.h>

#include "main/app_url.h"
#include "support/unicode.h"
#include "support/url.h"

namespace tessarka {
namespace {

// The development server that serves the app routes on the loopback interface.
constexpr std::string_view kDevHost = "127.0.0.1";
constexpr std::uint16_t kDevPort = 9090;

}  // namespace

Result<std::string> parse_url(std::string_view address) {
    const std::string_view text = trim_white_space(address);
    if (text.empty()) return Err("Empty URL");

    // Only the lower-case prefixes make an address absolute here; "HTTP://x" is taken as a path.
    if (text.starts_with("http://") || text.starts_with("https://")) {
        auto parsed = url::parse(text);
        if (!parsed.ok()) return Err(fmt::format("Invalid URL: {}", parsed.error()));
        const url::Url& u = *parsed;
        if (u.hostname() == kDevHost && u.port_or_default() == kDevPort) {
            std::string key(u.pathname().empty() ? "/" : u.pathname());
            if (const auto query = u.query()) key.append("?").append(*query);
            return key;
        }
        return u.serialize(/*exclude_fragment=*/true);
    }

    const UrlParts parts = split_url_parts(text);
    std::string key;
    if (!parts.path.starts_with('/')) key.push_back('/');
    key.append(parts.path);
    if (parts.query) key.append("?").append(*parts.query);
    return key;
}

}  // namespace tessarka
