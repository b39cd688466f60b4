/*
 * Tests white-space trimming and the character test that goes with it, over UTF-8 text that
 * includes malformed bytes.
 */
#include "support/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Unicode, TrimsWhiteSpaceAtBothEndsOnly) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    // U+00E0 is encoded as C3 A0 and the no-break space as C2 A0, so trimming by the last byte
    // alone would cut a letter in half. The strings with a NUL pass their length, since the text
    // would otherwise end at it.
    const std::vector<Case> cases = {
        {"", ""},
        {"abc", "abc"},
        {" \t\n\v\f\rabc \r\n", "abc"},
        {"a b\tc", "a b\tc"},
        {"   ", ""},
        {"\u0085\u00a0user\u1680", "user"},
        {"\u2000\u2005\u200a x \u2028\u2029\u202f\u205f\u3000", "x"},
        // Not White_Space: zero-width space, BOM, U+180E, NUL, other letters.
        {"\u200bx\ufeff", "\u200bx\ufeff"},
        {"\u180ex", "\u180ex"},
        {std::string("\0x", 2), std::string("\0x", 2)},
        {" 中文 ", "中文"},
        // A non-ASCII character ending in a byte that looks like a space's continuation.
        {"\u00e0 ", "\u00e0"},
        // Broken UTF-8 counts as text.
        {" \xe3\x80 ", "\xe3\x80"},
        {"\xc2", "\xc2"},
        {"\x80\xa0", "\x80\xa0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tessarka::trim_white_space(c.text), c.trimmed) << c.text;
    }
}

TEST(Unicode, WhiteSpacePropertyMembers) {
    const std::vector<char32_t> members = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,
                                           0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (char32_t cp : members)
        EXPECT_TRUE(tessarka::is_white_space(cp)) << std::hex << static_cast<unsigned>(cp);
    // Several of these are direct neighbours of members, such as 0x08 and 0x0E around 0x09 to
    // 0x0D, which catches a range that is one too wide.
    const std::vector<char32_t> others = {0x00,   0x08,   0x0E,   0x1C,   0x1F,   0x21,   0x84,   0xA1,
                                          0x180E, 0x200B, 0x2027, 0x2030, 0x202E, 0x2060, 0xFEFF, 0x3001};
    for (char32_t cp : others)
        EXPECT_FALSE(tessarka::is_white_space(cp)) << std::hex << static_cast<unsigned>(cp);
}
