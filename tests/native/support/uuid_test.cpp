#include "support/uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace tessarka {
namespace {

TEST(RandomUuid, IsARandomVersion4Uuid) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        auto id = random_uuid_v4();
        ASSERT_TRUE(id.ok()) << id.error();
        EXPECT_TRUE(std::regex_match(*id, form)) << *id;
        seen.insert(*id);
    }
    EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace tessarka
