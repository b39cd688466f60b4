#include "support/unicode.h"

#include <cstddef>

namespace tessarka {

bool is_white_space(char32_t cp) noexcept {
    if (cp <= 0x20) return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D);
    switch (cp) {
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

namespace {

// Every White_Space code point is at most three bytes long in UTF-8, so these decoders only
// need to recognise one-, two- and three-byte sequences; anything else is "not white space".
bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the white-space character that starts at text[i], or 0.
std::size_t white_space_at(std::string_view text, std::size_t i) {
    const auto c0 = static_cast<unsigned char>(text[i]);
    if (c0 < 0x80) return is_white_space(c0) ? 1 : 0;
    if ((c0 & 0xE0) == 0xC0 && i + 1 < text.size()) {
        const auto c1 = static_cast<unsigned char>(text[i + 1]);
        if (!is_continuation(c1)) return 0;
        const char32_t cp = (char32_t(c0 & 0x1F) << 6) | (c1 & 0x3F);
        return cp >= 0x80 && is_white_space(cp) ? 2 : 0;
    }
    if ((c0 & 0xF0) == 0xE0 && i + 2 < text.size()) {
        const auto c1 = static_cast<unsigned char>(text[i + 1]);
        const auto c2 = static_cast<unsigned char>(text[i + 2]);
        if (!is_continuation(c1) || !is_continuation(c2)) return 0;
        const char32_t cp = (char32_t(c0 & 0x0F) << 12) | (char32_t(c1 & 0x3F) << 6) | (c2 & 0x3F);
        return cp >= 0x800 && is_white_space(cp) ? 3 : 0;
    }
    return 0;
}

// Length of the white-space character that ends just before text[end], or 0.
std::size_t white_space_before(std::string_view text, std::size_t end) {
    for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
        const auto lead = static_cast<unsigned char>(text[end - len]);
        if (len < 3 && is_continuation(lead)) continue;
        // Only a sequence that spans exactly [end - len, end) counts.
        const std::size_t got = white_space_at(text, end - len);
        return got == len ? len : 0;
    }
    return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) noexcept {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t n = white_space_at(text, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t n = white_space_before(text.substr(begin), end - begin);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

}  // namespace tessarka
