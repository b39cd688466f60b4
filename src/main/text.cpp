#include "main/text.h"

#include <optional>

namespace tessarka::text {
namespace {

struct Decoded {
    char32_t cp;
    std::size_t len;
};

// Decodes one well-formed UTF-8 sequence at the start of `s`; nothing for a malformed one.
std::optional<Decoded> decode(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return Decoded{b0, 1};
    std::size_t len;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    if (s.size() < len) return std::nullopt;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return Decoded{cp, len};
}

// Combining marks (the main blocks of Grapheme_Extend): shown escaped so that they cannot
// attach themselves to the quote or the character before them in a log line.
bool is_combining(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x05BD) ||
           (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || (c >= 0x0E31 && c <= 0x0E3A) ||
           (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// Characters that print nothing visible: controls, format characters, separators other than
// the blank, private use and non-characters.
bool is_unprintable(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == 0x00AD || c == 0x061C || c == 0x180E) return true;
    if ((c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F)) return true;
    if (c == 0x00A0 || c == 0x1680 || c == 0x3000 || c == 0xFEFF) return true;
    if (c >= 0xE000 && c <= 0xF8FF) return true;
    if (c >= 0xFFF0 && c <= 0xFFFF) return true;
    if ((c & 0xFFFE) == 0xFFFE) return true;
    if (c >= 0xF0000) return true;
    if (c >= 0xE0000 && c <= 0xE007F) return true;
    return false;
}

// Walks UTF-8 text: `visit(decoded, bytes)` for each well-formed sequence, and with no decoded
// code point for each single byte that starts none.
template <typename Visit>
void for_each_char(std::string_view s, Visit visit) {
    while (!s.empty()) {
        const auto d = decode(s);
        const std::size_t len = d ? d->len : 1;
        visit(d, s.substr(0, len));
        s.remove_prefix(len);
    }
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

void append_hex_escape(std::string& out, char32_t c) {
    static constexpr char digits[] = "0123456789abcdef";
    char buf[8];
    int n = 0;
    do {
        buf[n++] = digits[c & 0xF];
        c >>= 4;
    } while (c != 0);
    out += "\\u{";
    while (n > 0) out += buf[--n];
    out += '}';
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
    while (!s.empty()) {
        auto d = decode(s);
        if (!d) return false;
        s.remove_prefix(d->len);
    }
    return true;
}

std::string replace_invalid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for_each_char(s, [&out](const std::optional<Decoded>& d, std::string_view bytes) {
        out.append(d ? bytes : kReplacementCharacter);
    });
    return out;
}

std::size_t count_chars(std::string_view s) {
    std::size_t n = 0;
    for_each_char(s, [&n](const std::optional<Decoded>&, std::string_view) { ++n; });
    return n;
}

std::string_view first_chars(std::string_view s, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < s.size(); ++i) {
        auto d = decode(s.substr(pos));
        pos += d ? d->len : 1;
    }
    return s.substr(0, pos);
}

std::string debug_quote(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for_each_char(s, [&out](const std::optional<Decoded>& d, std::string_view bytes) {
        if (!d) {
            // Not reachable for texts that came through JSON; shown as the replacement character.
            out += kReplacementCharacter;
            return;
        }
        const char32_t c = d->cp;
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\0': out += "\\0"; break;
            default:
                if (is_unprintable(c) || is_combining(c)) {
                    append_hex_escape(out, c);
                } else {
                    out.append(bytes);
                }
        }
    });
    out += '"';
    return out;
}

}  // namespace tessarka::text
