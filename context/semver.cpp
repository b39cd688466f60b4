/*
 * Turns version text into numbers and identifier lists, writes them back, and orders two versions.
 * Parsing cuts the text from the right: the build metadata at the first plus, the pre-release at
 * the first dash of what remains, then the core at its two dots. Comparison is layered: precedence
 * looks at the numbers and the pre-release list, and the total order adds the build list only to
 * break a tie. Comparing pre-release numbers relies on the ban on leading zeros that parsing
 * enforces.
 */
#include "context/semver.h"

#include <algorithm>

namespace tessarka {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), is_digit);
}

Err invalid(std::string_view text, std::string_view reason) {
    return Err("invalid semantic version \"" + std::string(text) + "\": " + std::string(reason));
}

// One numeric part; `name` is "major", "minor" or "patch".
Result<std::uint64_t> parse_number(std::string_view text, std::string_view part, std::string_view name) {
    // The empty test is needed because all_digits is true for an empty part, as in "1..3".
    if (part.empty() || !all_digits(part))
        return invalid(text, std::string(name) + " version is not a number");
    if (part.size() > 1 && part[0] == '0')
        return invalid(text, std::string(name) + " version has a leading zero");
    std::uint64_t v = 0;
    for (char c : part) {
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. With v =
        // 1844674407370955161, a next digit of 5 just fits (18446744073709551615), while 6 lowers
        // the bound to 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - d) / 10) return invalid(text, std::string(name) + " version is too large");
        v = v * 10 + d;
    }
    return v;
}

// Splits at the dots and checks each identifier. `pre` also turns on the leading-zero rule:
// "1.0.0-01" is refused, "1.0.0+01" is accepted.
Result<std::vector<std::string>> parse_identifiers(std::string_view text, std::string_view part, bool pre) {
    std::vector<std::string> out;
    const std::string_view what = pre ? "pre-release" : "build metadata";
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = part.find('.', start);
        const std::string_view id =
            part.substr(start, dot == std::string_view::npos ? part.npos : dot - start);
        // Catches a bare "1.0.0-" as well as a leading, doubled or trailing dot.
        if (id.empty()) return invalid(text, "empty " + std::string(what) + " identifier");
        if (!std::all_of(id.begin(), id.end(), is_identifier_char))
            return invalid(text, "invalid character in " + std::string(what));
        if (pre && id.size() > 1 && id[0] == '0' && all_digits(id))
            return invalid(text, "numeric pre-release identifier has a leading zero");
        out.emplace_back(id);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return out;
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
    const bool an = all_digits(a), bn = all_digits(b);
    if (an && bn) {
        // No leading zeros: the longer number is the larger one.
        if (a.size() != b.size()) return a.size() <=> b.size();
        // With equal lengths, text order is numeric order, so digits are never converted and
        // cannot overflow however long they are.
        return a.compare(b) <=> 0;
    }
    // A numeric identifier ranks below one with letters or a dash: "1" comes before "alpha".
    if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

std::strong_ordering compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
    }
    // When the shared positions are equal, the shorter list is lower: "alpha" comes before
    // "alpha.1".
    return a.size() <=> b.size();
}

std::string join(const std::vector<std::string>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) out += '.';
        out += ids[i];
    }
    return out;
}

}  // namespace

Result<SemVer> SemVer::parse(std::string_view text) {
    SemVer v;
    std::string_view rest = text;
    // Build metadata goes first because it may itself hold dashes: in "1.0.0+a-b" the dash must
    // not start a pre-release.
    if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
        auto build = parse_identifiers(text, rest.substr(plus + 1), false);
        if (!build) return Err(std::move(build).error());
        v.build = std::move(*build);
        rest = rest.substr(0, plus);
    }
    if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
        auto pre = parse_identifiers(text, rest.substr(dash + 1), true);
        if (!pre) return Err(std::move(pre).error());
        v.pre = std::move(*pre);
        rest = rest.substr(0, dash);
    }
    const auto d1 = rest.find('.');
    const auto d2 = d1 == std::string_view::npos ? d1 : rest.find('.', d1 + 1);
    if (d2 == std::string_view::npos || rest.find('.', d2 + 1) != std::string_view::npos)
        return invalid(text, "expected MAJOR.MINOR.PATCH");
    auto major = parse_number(text, rest.substr(0, d1), "major");
    if (!major) return Err(std::move(major).error());
    auto minor = parse_number(text, rest.substr(d1 + 1, d2 - d1 - 1), "minor");
    if (!minor) return Err(std::move(minor).error());
    auto patch = parse_number(text, rest.substr(d2 + 1), "patch");
    if (!patch) return Err(std::move(patch).error());
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

std::string SemVer::to_string() const {
    std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre.empty()) out += "-" + join(pre);
    if (!build.empty()) out += "+" + join(build);
    return out;
}

bool SemVer::is_newer_than(const SemVer& other) const {
    return compare_precedence(*this, other) > 0;
}

std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    if (a.pre.empty() != b.pre.empty())
        return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    return compare_lists(a.pre, b.pre);
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
    if (auto c = compare_precedence(a, b); c != 0) return c;
    for (std::size_t i = 0; i < a.build.size() && i < b.build.size(); ++i) {
        // Build identifiers compare as plain text even when numeric, so "10" comes before "9".
        // This keeps "1" and "01" distinct, which equality depends on.
        if (auto c = a.build[i].compare(b.build[i]) <=> 0; c != 0) return c;
    }
    return a.build.size() <=> b.build.size();
}

bool operator==(const SemVer& a, const SemVer& b) {
    return (a <=> b) == 0;
}

}  // namespace tessarka
