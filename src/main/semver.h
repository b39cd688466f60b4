// A semantic version (MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]) with precedence ordering, enough for
// the updater to compare the feed's version with the running one.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarka {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre;  // dot-separated identifiers
    std::string build;             // ignored for precedence

    static std::optional<SemVer> parse(std::string_view text);
    std::string to_string() const;
};

// Precedence order: build metadata is ignored; a pre-release sorts before its release.
std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
inline bool operator==(const SemVer& a, const SemVer& b) { return (a <=> b) == 0; }

}  // namespace tessarka
