// UTF-8 checks and repairs shared by every layer: the ranges of RFC 3629 (no overlong form, no
// surrogate, nothing above U+10FFFF), one decoder under all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarka::utf8 {

// The replacement character U+FFFD in UTF-8.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence that starts `s` (1 to 4), 0 when none does (also for an
// empty `s`).
std::size_t sequence_length(std::string_view s) noexcept;

// True when `s` is well-formed UTF-8.
bool is_valid(std::string_view s) noexcept;

// Where the first bad sequence of `s` starts and how long it is: its longest prefix that could still
// have begun a character (1 to 3 bytes), or 0 when `s` ends inside a sequence.
struct Fault {
    std::size_t valid_up_to;
    std::size_t length;
};
std::optional<Fault> first_fault(std::string_view s) noexcept;

// `s` with each bad sequence (as first_fault measures it; an unfinished one at the end as a whole)
// replaced by U+FFFD.
std::string lossy(std::string_view s);

// The same into `out`, which has room for 3 * s.size() bytes; answers the bytes written.
std::size_t lossy_into(std::string_view s, char* out) noexcept;

// Appends the UTF-8 form of the code point `cp` (at most U+10FFFF).
void append(std::string& out, std::uint32_t cp);

// Number of code points in UTF-8 text (each byte that starts no well-formed sequence counts as one).
std::size_t count_chars(std::string_view s) noexcept;

// The first `n` code points of UTF-8 text (fewer when shorter), counted as count_chars does.
std::string_view first_chars(std::string_view s, std::size_t n) noexcept;

// The quoted debug form of a text: double quotes around it; backslash and double quote escaped;
// tab, CR, LF and NUL as \t \r \n \0; other non-printable characters and combining marks as
// \u{hex}; a byte that starts no well-formed sequence as U+FFFD. Printable characters, the single
// quote and non-ASCII letters stay unchanged.
std::string debug_quote(std::string_view s);

}  // namespace tessarka::utf8
