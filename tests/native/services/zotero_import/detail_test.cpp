/*
 * Pins the text helpers of the Zotero import with tables of inputs and exact outputs: repairing
 * UTF-8, trimming Unicode white space and formatting UTC times.
 */
#include "services/zotero_import/detail.h"

#include <gtest/gtest.h>

namespace tessarka::zotero::detail {
namespace {

// The replacement is U+FFFD, the bytes ef bf bd. A sequence cut short costs one replacement, while
// the three bytes of a surrogate cost three.
TEST(ZoteroText, LossyUtf8ReplacesEachIllFormedPart) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain/path", "plain/path"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"a\xffz", "a\xef\xbf\xbdz"},
        {"a\xe2\x82z", "a\xef\xbf\xbdz"},           // truncated three-byte sequence: one replacement
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate: each byte
        {"end\xf0\x9f", "end\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lossy_utf8(c.in), c.out);
        // Text is valid exactly when the repair leaves it unchanged, so one table checks both
        // functions.
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
    }
}

// Trims the two ends and keeps inner space, as in "A d".
TEST(ZoteroText, TrimRemovesUnicodeWhiteSpace) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"  Ada  ", "Ada"},
        {"\t\n\v\f\r Ada", "Ada"},
        {"\xc2\xa0" "Ada\xe3\x80\x80", "Ada"},        // no-break space, ideographic space
        {"\xe2\x80\x83" "A d\xe2\x80\xa8", "A d"},    // em space, line separator
        {"\xe2\x80\x8b" "Ada", "\xe2\x80\x8b" "Ada"},  // zero width space is not White_Space
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_unicode(c.in), c.out) << c.in;
}

// The fraction has no digits, or 3, 6 or 9, whichever is the shortest that loses nothing:
// 504000000 ns gives .504, 504216300 ns needs nine digits and keeps its closing zeros.
TEST(ZoteroText, Rfc3339ShowsTheFewestExactFractionDigits) {
    using std::chrono::nanoseconds;
    struct Case {
        long long unix_ns;
        const char* text;
    };
    const Case cases[] = {
        {0, "1970-01-01T00:00:00+00:00"},
        {1741064767LL * 1000000000LL + 504000000, "2025-03-04T05:06:07.504+00:00"},
        {1741064767LL * 1000000000LL + 504216000, "2025-03-04T05:06:07.504216+00:00"},
        {1741064767LL * 1000000000LL + 504216300, "2025-03-04T05:06:07.504216300+00:00"},
        {951782400LL * 1000000000LL + 1, "2000-02-29T00:00:00.000000001+00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_rfc3339_utc(std::chrono::system_clock::time_point(nanoseconds(c.unix_ns))), c.text);
    }
}

}  // namespace
}  // namespace tessarka::zotero::detail
