// Semantic versions (semver.org 2.0.0): the program's own version and the versions that the
// update feed offers.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace tessarka {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre;    // pre-release identifiers: "1.0.0-rc.1" -> {"rc", "1"}
    std::vector<std::string> build;  // build metadata: "1.0.0+linux.5" -> {"linux", "5"}

    // Strict form: "MAJOR.MINOR.PATCH[-PRE][+BUILD]", no leading zeros in numbers, no
    // surrounding space, no "v" prefix. Errors read "invalid semantic version "<text>": ...".
    static Result<SemVer> parse(std::string_view text);

    // The text form; parse(v.to_string()) == v.
    std::string to_string() const;

    // True when this version takes precedence over `other` (an update is newer).
    bool is_newer_than(const SemVer& other) const;
};

// Precedence of semver.org section 11: numbers, then pre-release (a version without one is
// higher); build metadata does not count.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);

// A total order that agrees with compare_precedence and breaks its ties by the build metadata,
// so equality means the same text.
std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
bool operator==(const SemVer& a, const SemVer& b);

}  // namespace tessarka
