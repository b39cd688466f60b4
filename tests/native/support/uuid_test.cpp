/*
 * Checks random identifiers by their textual form and by whether repeated draws differ.
 */
#include "support/uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace tessarka {
namespace {

TEST(RandomUuid, IsARandomVersion4Uuid) {
    // The fixed 4 is the version digit; 8, 9, a or b carries the variant bits 10.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        auto id = random_uuid_v4();
        ASSERT_TRUE(id.ok()) << id.error();
        EXPECT_TRUE(std::regex_match(*id, form)) << *id;
        seen.insert(*id);
    }
    // The set drops duplicates, so 64 entries mean that no draw repeated.
    EXPECT_EQ(seen.size(), 64u);
}

TEST(RandomHex, IsTwoLowerCaseHexDigitsPerByte) {
    const std::regex form("[0-9a-f]*");
    // Zero bytes must succeed with an empty string; 33 bytes give 66 digits.
    for (const std::size_t bytes : {0u, 1u, 16u, 33u}) {
        auto hex = random_hex(bytes);
        ASSERT_TRUE(hex.ok()) << hex.error();
        EXPECT_EQ(hex->size(), bytes * 2);
        EXPECT_TRUE(std::regex_match(*hex, form)) << *hex;
    }
    EXPECT_NE(*random_hex(16), *random_hex(16));
}

}  // namespace
}  // namespace tessarka
