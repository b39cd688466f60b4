/*
 * Parses version text by cutting it from the right, build first, then pre-release, then the three
 * core numbers, and orders the results by precedence. Any malformed part makes the whole parse
 * fail.
 */
#include "main/semver.h"

namespace tessarka {
namespace {

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool identifier_chars(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Refuses leading zeros: "0" is accepted, "01" is not.
std::optional<std::uint64_t> numeric(std::string_view s) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so v never wraps. With v at 1844674407370955161, a next digit
        // of 5 gives exactly UINT64_MAX and passes, while 6 is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

// Keeps empty parts: "1..2" gives "1", "" and "2", and empty text gives one empty part. The
// callers' checks rely on this to refuse stray dots.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = s.find(sep, pos);
        parts.push_back(s.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        if (end == std::string_view::npos) return parts;
        pos = end + 1;
    }
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
    SemVer v;
    // The build goes first because it may contain hyphens: "1.2.3+a-b" has no pre-release.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        for (auto id : split(v.build, '.')) {
            if (!identifier_chars(id)) return std::nullopt;
        }
        text = text.substr(0, plus);
    }
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto id : split(text.substr(dash + 1), '.')) {
            // An all-digit identifier must also be a valid number, so "01" is refused but "0a" is
            // kept.
            if (!identifier_chars(id) || (all_digits(id) && !numeric(id))) return std::nullopt;
            v.pre.emplace_back(id);
        }
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    const auto ma = numeric(core[0]), mi = numeric(core[1]), pa = numeric(core[2]);
    if (!ma || !mi || !pa) return std::nullopt;
    v.major = *ma, v.minor = *mi, v.patch = *pa;
    return v;
}

std::string SemVer::to_string() const {
    std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    for (std::size_t i = 0; i < pre.size(); ++i) {
        s += i == 0 ? '-' : '.';
        s += pre[i];
    }
    if (!build.empty()) s += "+" + build;
    return s;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    // Exactly one side is a pre-release, so 1.0.0-rc.1 sorts before 1.0.0.
    if (a.pre.empty() != b.pre.empty()) {
        return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
        // Numbers compare by value, putting "alpha.2" before "alpha.10", which text order would
        // reverse.
        const auto na = numeric(a.pre[i]), nb = numeric(b.pre[i]);
        if (na && nb) {
            if (auto c = *na <=> *nb; c != 0) return c;
        } else if (na) {
            return std::strong_ordering::less;  // numeric identifiers sort first
        } else if (nb) {
            return std::strong_ordering::greater;
        } else if (auto c = a.pre[i].compare(b.pre[i]); c != 0) {
            return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        }
    }
    // All shared identifiers are equal, so the longer list wins: "alpha" sorts before "alpha.1".
    return a.pre.size() <=> b.pre.size();
}

}  // namespace tessarka
