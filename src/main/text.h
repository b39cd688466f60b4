// Small text helpers shared by the shell's command bodies: UTF-8 checks and cuts, the quoted
// debug form used in log lines and JSON string escaping. White-space trimming is
// support/unicode.h's, the display text of OS errors platform/os_error.h's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessarka::text {

// True when `s` is well-formed UTF-8.
bool is_valid_utf8(std::string_view s);

// `s` with every byte that does not belong to a well-formed UTF-8 sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view s);

// Number of code points in well-formed UTF-8 text (each undecodable byte counts as one).
std::size_t count_chars(std::string_view s);

// The first `n` code points of UTF-8 text (fewer when shorter).
std::string_view first_chars(std::string_view s, std::size_t n);

// The quoted debug form of a text: double quotes around it; backslash and double quote escaped;
// tab, CR, LF and NUL as \t \r \n \0; other non-printable characters and combining marks as
// \u{hex}. Printable characters, the single quote and non-ASCII letters stay unchanged.
std::string debug_quote(std::string_view s);

}  // namespace tessarka::text
