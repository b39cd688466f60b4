/*
 * Picks the deep link out of a command line by checking the argument's scheme against the given
 * list, and answers an empty list at the first mismatch.
 */
#include "platform/deep_link.h"

#include <cctype>

namespace tessarka::platform {

std::vector<std::string> deep_links_in(const std::vector<std::string>& args,
                                       const std::vector<std::string>& schemes) {
    if (args.size() != 2) return {};
    std::string_view arg = args[1];
    // Leading and trailing C0 controls and spaces are not part of an address.
    while (!arg.empty() && static_cast<unsigned char>(arg.front()) <= 0x20) arg.remove_prefix(1);
    while (!arg.empty() && static_cast<unsigned char>(arg.back()) <= 0x20) arg.remove_suffix(1);
    const auto colon = arg.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (char c : arg.substr(0, colon)) {
        // isalnum and tolower are undefined for negative values, which a plain char above 0x7f can
        // be.
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        // Only this side is lowercased, so the entries in `schemes` must be lowercase to match.
        scheme += static_cast<char>(std::tolower(u));
    }
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
    for (const auto& s : schemes)
        if (s == scheme) return {args[1]};
    return {};
}

}  // namespace tessarka::platform
