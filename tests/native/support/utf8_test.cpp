/*
 * Table-driven checks of UTF-8 validation, repair, counting, cutting and encoding, and of quoting
 * for logs. The first test passes each input through is_valid, first_fault and lossy, so the three
 * have to agree on whether the bytes are sound and where they break. The others use fixed strings
 * with exact expected bytes.
 */
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessarka::utf8 {
namespace {

using namespace std::string_literals;

TEST(Utf8, MeasuresFaultsAndRepairsEachBadSequenceOnce) {
    struct Case {
        std::string in;
        bool valid;
        // Counts the sound bytes before the fault: "ok\xE2\x82" gives 2.
        std::size_t valid_up_to;  // of the first fault
        std::size_t length;       // of the first fault (0: cut off by the end)
        std::string lossy;
    };
    const std::string r(kReplacement);
    const Case cases[] = {
        {"", true, 0, 0, ""},
        {"plain", true, 0, 0, "plain"},
        {"\xE8\xAE\xBA\xF0\x9F\x98\x80", true, 0, 0, "\xE8\xAE\xBA\xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         false, 1, 1, "a" + r + "b"},
        {"\xC0\xAF", false, 0, 1, r + r},                  // overlong: no first byte
        {"\xE0\x80\x80", false, 0, 1, r + r + r},          // overlong three-byte form
        {"\xED\xA0\x80", false, 0, 1, r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", false, 0, 1, r + r + r + r},  // above U+10FFFF
        {"\xE2\x82"
         "x",
         false, 0, 2, r + "x"},  // a valid prefix of two bytes
        {"\xF0\x9F\x98"
         "x",
         false, 0, 3, r + "x"},
        {"ok\xE2\x82", false, 2, 0, "ok" + r},  // cut off by the end: one U+FFFD
        {"\xF0\x9F", false, 0, 0, r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid(c.in), c.valid) << c.in;
        const auto fault = first_fault(c.in);
        // ASSERT ends the test on a mismatch, so the fields below are compared only when both
        // sides agree that a fault exists.
        ASSERT_EQ(fault.has_value(), !c.valid) << c.in;
        if (fault) {
            EXPECT_EQ(fault->valid_up_to, c.valid_up_to) << c.in;
            EXPECT_EQ(fault->length, c.length) << c.in;
        }
        EXPECT_EQ(lossy(c.in), c.lossy) << c.in;
    }
}

TEST(Utf8, CountsAndCutsCodePoints) {
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one.
    const std::string s =
        "a\xE8\xAE\xBA\xFF"
        "b";
    EXPECT_EQ(count_chars(s), 4u);  // the stray byte counts as one
    EXPECT_EQ(first_chars(s, 2), "a\xE8\xAE\xBA");
    EXPECT_EQ(first_chars(s, 3), "a\xE8\xAE\xBA\xFF");
    // Asking for more than the four characters present yields the whole string.
    EXPECT_EQ(first_chars(s, 9), s);
    std::string out;
    // One code point for each encoded length, from one byte (0x41) to four (0x1F600).
    for (const std::uint32_t cp : {0x41u, 0xE9u, 0x8BBAu, 0x1F600u}) append(out, cp);
    EXPECT_EQ(out, "A\xC3\xA9\xE8\xAE\xBA\xF0\x9F\x98\x80");
}

TEST(DebugQuote, EscapesAsTheLogLineShowsThem) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"C:\\doc\\a.pdf", R"("C:\\doc\\a.pdf")"},
        {"say \"hi\" it's", R"("say \"hi\" it's")"},
        {"t\tr\rn\n", R"("t\tr\rn\n")"},
        {"\x01\x7f", R"("\u{1}\u{7f}")"},
        {"e\xCC\x81", R"("e\u{301}")"},  // combining acute accent
        {"\xE8\xAE\xBA\xE6\x96\x87.pdf", "\"\xE8\xAE\xBA\xE6\x96\x87.pdf\""},
        {"\xE2\x80\x8B", R"("\u{200b}")"},  // zero-width space
    };
    for (const auto& c : cases) EXPECT_EQ(debug_quote(c.in), c.out);
    // The explicit length keeps the bytes after the NUL, where a plain C string would end.
    EXPECT_EQ(debug_quote(std::string_view("a\0b", 3)), R"("a\0b")");
}

}  // namespace
}  // namespace tessarka::utf8
