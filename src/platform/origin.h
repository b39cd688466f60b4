// The program's own origin: where the embedded front-end files are served.
//
// Every page of the program is loaded from `tessarka-app://localhost/...`. The backend registers the
// scheme as secure and CORS-enabled and answers each request with the injected `OwnFileResolver`.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessarka::platform {

inline constexpr std::string_view kOwnScheme = "tessarka-app";
inline constexpr std::string_view kOwnOrigin = "tessarka-app://localhost";

struct OwnFile {
    std::string bytes;
    std::string content_type;
};

// Injected resolver of the embedded files: takes the request's path (still percent-encoded, without
// query or fragment, e.g. "/index.html") and answers the file, or nothing for "not found".
using OwnFileResolver = std::function<std::optional<OwnFile>(std::string_view path)>;

// The serialized origin of an absolute address: scheme "://" host [":" port], scheme and host in
// lower case, userinfo dropped, the default port of http/https/ws/wss dropped. Addresses without
// an authority (about:, data:, blob:, anything unparsable) have the opaque origin "null".
std::string origin_of(std::string_view url);

// True when `url` is a document of the own origin.
inline bool is_own_origin(std::string_view url) {
    return origin_of(url) == kOwnOrigin;
}

// An address for a web view: absolute addresses ("scheme:...") are kept; anything else is taken
// relative to the own origin's root ("index.html?x=1" -> "tessarka-app://localhost/index.html?x=1").
std::string own_url(std::string_view address);

}  // namespace tessarka::platform
