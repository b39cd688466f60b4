#include "support/utf8.h"

#include <cstring>

namespace tessarka::utf8 {
namespace {

// The sequence at the start of `s` measured once: how long it is when well-formed, else how many of
// its bytes could still have begun a character (0 when `s` ends inside them).
struct Measure {
    std::size_t valid;  // 1 to 4 for a well-formed sequence, else 0
    std::size_t bad;    // when not valid: 1 to 3, or 0 for a sequence cut off by the end
};

Measure measure(std::string_view s) noexcept {
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    const unsigned c = u[0];
    if (c < 0x80) return {1, 0};
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return {0, 1};
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (k >= n) return {0, 0};
        const unsigned b = u[k];
        if (b < lo || b > hi) return {0, k};
        lo = 0x80, hi = 0xBF;
    }
    return {len, 0};
}

char32_t decode_valid(std::string_view s, std::size_t len) noexcept {
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    if (len == 1) return u[0];
    char32_t cp = u[0] & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (u[k] & 0x3F);
    return cp;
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
    if ((c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F))
        return true;
    if (c == 0x00A0 || c == 0x1680 || c == 0x3000 || c == 0xFEFF) return true;
    if (c >= 0xE000 && c <= 0xF8FF) return true;
    if (c >= 0xFFF0 && c <= 0xFFFF) return true;
    if ((c & 0xFFFE) == 0xFFFE) return true;
    if (c >= 0xF0000) return true;
    if (c >= 0xE0000 && c <= 0xE007F) return true;
    return false;
}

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

std::size_t sequence_length(std::string_view s) noexcept {
    return s.empty() ? 0 : measure(s).valid;
}

bool is_valid(std::string_view s) noexcept {
    return !first_fault(s).has_value();
}

std::optional<Fault> first_fault(std::string_view s) noexcept {
    std::size_t i = 0;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const Measure m = measure(s.substr(i));
        if (m.valid == 0) return Fault{i, m.bad};
        i += m.valid;
    }
    return std::nullopt;
}

std::size_t lossy_into(std::string_view s, char* out) noexcept {
    std::size_t n = 0;
    while (!s.empty()) {
        const auto fault = first_fault(s);
        const std::size_t good = fault ? fault->valid_up_to : s.size();
        if (good != 0) std::memcpy(out + n, s.data(), good);
        n += good;
        if (!fault) break;
        std::memcpy(out + n, kReplacement.data(), kReplacement.size());
        n += kReplacement.size();
        // An unfinished sequence at the end is replaced as a whole.
        const std::size_t bad = fault->length == 0 ? s.size() - good : fault->length;
        s.remove_prefix(good + bad);
    }
    return n;
}

std::string lossy(std::string_view s) {
    if (is_valid(s)) return std::string(s);
    std::string out(3 * s.size(), '\0');
    out.resize(lossy_into(s, out.data()));
    return out;
}

void append(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t count_chars(std::string_view s) noexcept {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < s.size(); ++n) {
        const std::size_t len = sequence_length(s.substr(pos));
        pos += len == 0 ? 1 : len;
    }
    return n;
}

std::string_view first_chars(std::string_view s, std::size_t n) noexcept {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < s.size(); ++i) {
        const std::size_t len = sequence_length(s.substr(pos));
        pos += len == 0 ? 1 : len;
    }
    return s.substr(0, pos);
}

std::string debug_quote(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    while (!s.empty()) {
        const std::size_t len = sequence_length(s);
        if (len == 0) {
            // Not reachable for texts that came through JSON; shown as the replacement character.
            out += kReplacement;
            s.remove_prefix(1);
            continue;
        }
        const char32_t c = decode_valid(s, len);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (is_unprintable(c) || is_combining(c)) {
                    append_hex_escape(out, c);
                } else {
                    out.append(s.substr(0, len));
                }
        }
        s.remove_prefix(len);
    }
    out += '"';
    return out;
}

}  // namespace tessarka::utf8
