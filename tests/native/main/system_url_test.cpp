/*
 * Exercises open_system_url with a lambda in the opener's place, which records the text it
 * receives and decides the result, so no browser is started.
 */
#include "main/system_url.h"

#include <gtest/gtest.h>

#include <optional>

namespace tessarka {
namespace {

TEST(OpenSystemUrl, AdmitsOnlyWebAddressesAndOpensTheTrimmedText) {
    struct Case {
        const char* url;
        std::optional<std::string> opened;  // none: refused
    };
    const Case cases[] = {
        {"  https://example.test/a?b#c \n", "https://example.test/a?b#c"},
        {"http://", "http://"},
        {"https://", "https://"},
        {"\u3000http://x\u00a0", "http://x"},
        {"HTTPS://example.test", std::nullopt},
        {"Http://example.test", std::nullopt},
        {"mailto:someone@example.test", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"ftp://example.test", std::nullopt},
        {"http:/", std::nullopt},
        {"", std::nullopt},
        {" javascript:alert(1)", std::nullopt},
    };
    for (const auto& c : cases) {
        // Stays empty unless the opener runs, so the comparison also proves that a refused address
        // does not reach it.
        std::optional<std::string> opened;
        const Status st = open_system_url(c.url, [&](const std::string& u) {
            opened = u;
            return Ok();
        });
        EXPECT_EQ(opened, c.opened) << c.url;
        if (c.opened) {
            EXPECT_TRUE(st.ok()) << c.url;
        } else {
            ASSERT_FALSE(st.ok()) << c.url;
            EXPECT_EQ(st.error(), "Only http(s) URLs are supported");
        }
    }
}

TEST(OpenSystemUrl, OpenerFailureIsTheAnswer) {
    const Status st = open_system_url("https://example.test", [](const std::string&) -> Status {
        return Err("No application is registered as handling this file");
    });
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), "No application is registered as handling this file");
}

}  // namespace
}  // namespace tessarka
