// The Unicode White_Space property, for trimming texts that come from the pages.
#pragma once

#include <string_view>

namespace tessarka {

// True for the code points with the White_Space property: U+0009..U+000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool is_white_space(char32_t cp) noexcept;

// The UTF-8 text without the White_Space characters at both of its ends; inner white space
// stays. Bytes that are not valid UTF-8 count as text, never as white space.
std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace tessarka
