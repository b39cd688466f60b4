// Small text helpers shared by the shell's command bodies: Unicode white-space trimming, the
// quoted debug form used in log lines, JSON string escaping and the display text of OS errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessarka::text {

// True for the code points with the Unicode White_Space property.
bool is_white_space(char32_t c);

// Removes White_Space code points from both ends of UTF-8 text. Bytes that do not decode are
// kept (they are never white space).
std::string_view trim(std::string_view s);

// True when `s` is well-formed UTF-8.
bool is_valid_utf8(std::string_view s);

// Number of code points in well-formed UTF-8 text (each undecodable byte counts as one).
std::size_t count_chars(std::string_view s);

// The first `n` code points of UTF-8 text (fewer when shorter).
std::string_view first_chars(std::string_view s, std::size_t n);

// The quoted debug form of a text: double quotes around it; backslash and double quote escaped;
// tab, CR, LF and NUL as \t \r \n \0; other non-printable characters and combining marks as
// \u{hex}. Printable characters, the single quote and non-ASCII letters stay unchanged.
std::string debug_quote(std::string_view s);

// Appends `s` to `out` as a JSON string literal (quotes included).
void append_json_string(std::string& out, std::string_view s);

// "No such file or directory (os error 2)": the system message and the error number.
std::string os_error_text(int errnum);

}  // namespace tessarka::text
