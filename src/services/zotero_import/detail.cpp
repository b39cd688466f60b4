#include "services/zotero_import/detail.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include <sys/stat.h>

namespace tessarka::zotero::detail {
namespace {

struct Utf8Fault {
    std::size_t at;
    std::size_t length;  // bytes of the maximal ill-formed subsequence, at least 1
};

bool in(unsigned char b, unsigned char lo, unsigned char hi) { return b >= lo && b <= hi; }

// Finds the first ill-formed sequence at or after `from`.
std::optional<Utf8Fault> next_fault(std::string_view text, std::size_t from) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = from;
    while (i < n) {
        const unsigned char b0 = s[i];
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t width = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        if (in(b0, 0xC2, 0xDF)) {
            width = 2;
        } else if (in(b0, 0xE0, 0xEF)) {
            width = 3;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (in(b0, 0xF0, 0xF4)) {
            width = 4;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        } else {
            return Utf8Fault{i, 1};
        }
        std::size_t k = 1;
        for (; k < width; ++k) {
            if (i + k >= n) break;
            const unsigned char b = s[i + k];
            const bool ok = k == 1 ? in(b, lo, hi) : in(b, 0x80, 0xBF);
            if (!ok) break;
        }
        if (k < width) return Utf8Fault{i, k};
        i += width;
    }
    return std::nullopt;
}

// Byte length of the White_Space character at the start of `s`, or 0.
std::size_t space_at_start(std::string_view s) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 == 0x20 || in(b0, 0x09, 0x0D)) return 1;
    if (s.size() >= 2 && b0 == 0xC2) {
        const auto b1 = static_cast<unsigned char>(s[1]);
        if (b1 == 0x85 || b1 == 0xA0) return 2;
    }
    if (s.size() >= 3) {
        const auto b1 = static_cast<unsigned char>(s[1]);
        const auto b2 = static_cast<unsigned char>(s[2]);
        const std::uint32_t cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        if ((b0 & 0xF0) == 0xE0 && (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
            if (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
                cp == 0x202F || cp == 0x205F || cp == 0x3000) {
                return 3;
            }
        }
    }
    return 0;
}

// Byte length of the White_Space character at the end of `s`, or 0.
std::size_t space_at_end(std::string_view s) {
    for (std::size_t len = 1; len <= 3 && len <= s.size(); ++len) {
        if (space_at_start(s.substr(s.size() - len)) == len) return len;
    }
    return 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) { return !next_fault(bytes, 0).has_value(); }

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    std::size_t pos = 0;
    while (auto fault = next_fault(bytes, pos)) {
        out.append(bytes.substr(pos, fault->at - pos));
        out += "\xEF\xBF\xBD";
        pos = fault->at + fault->length;
    }
    out.append(bytes.substr(pos));
    return out;
}

std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::string_view trim_unicode(std::string_view text) {
    while (std::size_t n = space_at_start(text)) text.remove_prefix(n);
    while (std::size_t n = space_at_end(text)) text.remove_suffix(n);
    return text;
}

bool path_exists(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string format_rfc3339_utc(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const auto ns = time_point_cast<nanoseconds>(t);
    const auto day = floor<days>(ns);
    const year_month_day ymd{day};
    const hh_mm_ss hms{ns - day};
    char buf[64];
    int len = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                            static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                            static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                            static_cast<int>(hms.seconds().count()));
    std::string out(buf, static_cast<std::size_t>(len));
    const auto frac = static_cast<long long>(hms.subseconds().count());
    if (frac != 0) {
        if (frac % 1000000 == 0) {
            len = std::snprintf(buf, sizeof buf, ".%03lld", frac / 1000000);
        } else if (frac % 1000 == 0) {
            len = std::snprintf(buf, sizeof buf, ".%06lld", frac / 1000);
        } else {
            len = std::snprintf(buf, sizeof buf, ".%09lld", frac);
        }
        out.append(buf, static_cast<std::size_t>(len));
    }
    out += "+00:00";
    return out;
}

}  // namespace tessarka::zotero::detail
