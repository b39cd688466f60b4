#include "main/app_url.h"

namespace tessarka {

std::string app_url_for_route(std::string_view base, std::string_view route) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(base.size() + kRouteQueryKey.size() + 2 + route.size() * 3);
    out.append(base);
    out += '?';
    out.append(kRouteQueryKey);
    out += '=';
    for (const char ch : route) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace tessarka
