#include "context/semver.h"

#include <gtest/gtest.h>

namespace tessarka {
namespace {

SemVer v(std::string_view text) {
    auto parsed = SemVer::parse(text);
    EXPECT_TRUE(parsed.ok()) << text << ": " << (parsed.ok() ? "" : parsed.error());
    return parsed.ok() ? *parsed : SemVer{};
}

TEST(SemVer, FeedVersionAgainstTheRunningOne) {
    const SemVer running = v("0.1.18");
    struct Case {
        std::string_view feed;
        bool newer;
    };
    const Case cases[] = {
        {"0.1.19", true},          {"0.1.18", false}, {"0.1.17", false},        {"0.2.0", true},
        {"1.0.0", true},           {"0.0.99", false}, {"0.1.18-beta.1", false}, {"0.1.19-rc.1", true},
        {"0.1.18+build.7", false}, {"0.1.100", true},
    };
    for (const auto& c : cases) EXPECT_EQ(v(c.feed).is_newer_than(running), c.newer) << c.feed;
}

TEST(SemVer, PrecedenceOrder) {
    // Ascending, from semver.org's own example plus numeric edge cases.
    const char* const ascending[] = {"1.0.0-alpha",
                                     "1.0.0-alpha.1",
                                     "1.0.0-alpha.beta",
                                     "1.0.0-beta",
                                     "1.0.0-beta.2",
                                     "1.0.0-beta.11",
                                     "1.0.0-rc.1",
                                     "1.0.0",
                                     "1.0.1",
                                     "1.2.0",
                                     "1.10.0",
                                     "2.0.0",
                                     "18446744073709551615.0.0"};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_TRUE(compare_precedence(v(ascending[i]), v(ascending[i + 1])) < 0) << ascending[i];
        EXPECT_TRUE(compare_precedence(v(ascending[i + 1]), v(ascending[i])) > 0) << ascending[i];
    }
    EXPECT_TRUE(compare_precedence(v("1.0.0+a"), v("1.0.0+b")) == 0);
    EXPECT_NE(v("1.0.0+a"), v("1.0.0+b"));
    EXPECT_EQ(v("1.0.0+a"), v("1.0.0+a"));
}

TEST(SemVer, ParsesStrictlyAndPrintsBack) {
    for (const char* text : {"0.1.18", "1.2.3-rc.1", "1.2.3+linux.05", "1.2.3-0.a-b+x-y", "10.20.30"}) {
        EXPECT_EQ(v(text).to_string(), text);
    }
    const SemVer x = v("0.1.18");
    EXPECT_EQ(x.major, 0u);
    EXPECT_EQ(x.minor, 1u);
    EXPECT_EQ(x.patch, 18u);

    struct Bad {
        std::string_view text;
        std::string_view reason;
    };
    const Bad bad[] = {
        {"", "expected MAJOR.MINOR.PATCH"},
        {"1.2", "expected MAJOR.MINOR.PATCH"},
        {"1.2.3.4", "expected MAJOR.MINOR.PATCH"},
        {"v1.2.3", "major version is not a number"},
        {" 1.2.3", "major version is not a number"},
        {"1.2.x", "patch version is not a number"},
        {"01.2.3", "major version has a leading zero"},
        {"1.02.3", "minor version has a leading zero"},
        {"18446744073709551616.0.0", "major version is too large"},
        {"1.2.3-", "empty pre-release identifier"},
        {"1.2.3-a..b", "empty pre-release identifier"},
        {"1.2.3-01", "numeric pre-release identifier has a leading zero"},
        {"1.2.3-a_b", "invalid character in pre-release"},
        {"1.2.3+", "empty build metadata identifier"},
        {"1.2.3+a b", "invalid character in build metadata"},
    };
    for (const auto& b : bad) {
        auto parsed = SemVer::parse(b.text);
        ASSERT_FALSE(parsed.ok()) << b.text;
        EXPECT_EQ(parsed.error(),
                  "invalid semantic version \"" + std::string(b.text) + "\": " + std::string(b.reason));
    }
}

}  // namespace
}  // namespace tessarka
