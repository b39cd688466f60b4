/*
 * Fixes which differences between two addresses matter when they are turned into keys for
 * comparison. Text is trimmed first, then treated in one of three ways: a relative address stays
 * almost as written, one on the local development server is cut down to its route, and any other
 * absolute address is parsed and normalized. The fragment is dropped in all three. Blank text and
 * absolute addresses that do not parse give an error instead of a key.
 */
#include "main/tabs/url_key.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarka {
namespace {

TEST(ParseUrl, KeysRoutesAndAddresses) {
    struct Case {
        const char* address;
        const char* key;
    };
    const Case cases[] = {
        // relative addresses: a leading "/" added, the fragment dropped, nothing else touched
        {"  /app/search?q=1#top \t", "/app/search?q=1"},
        {"app/search", "/app/search"},
        {"?a=1", "/?a=1"},
        {"#top", "/"},
        {"/x?", "/x?"},
        {"/a#b?c", "/a"},
        {"//x/y", "//x/y"},
        {"/A b/%7e?Q", "/A b/%7e?Q"},
        {"HTTP://Example.test/a", "/HTTP://Example.test/a"},
        {"\xE3\x80\x80/a\xC2\xA0", "/a"},
        // the loopback development server: the route alone
        {"http://127.0.0.1:9090/app/search?q=1#top", "/app/search?q=1"},
        {"https://127.0.0.1:9090/app/search?q=1#top", "/app/search?q=1"},
        {"http://user:pw@127.0.0.1:9090/x?", "/x?"},
        {"http://127.0.0.1:9090", "/"},
        {"http://0x7f.0.0.1:9090/a", "/a"},
        // any other absolute address: its serialization without the fragment
        {"http://127.0.0.1/app", "http://127.0.0.1/app"},
        {"http://127.0.0.1:9091/app", "http://127.0.0.1:9091/app"},
        {"http://localhost:9090/app", "http://localhost:9090/app"},
        {"https://Example.TEST:443/a/./b/../c#x", "https://example.test/a/c"},
        {"https://example.test/a b?x y#z", "https://example.test/a%20b?x%20y"},
        {"http://example.test", "http://example.test/"},
    };
    for (const auto& c : cases) {
        const auto key = parse_url(c.address);
        ASSERT_TRUE(key.ok()) << c.address << ": " << key.error();
        EXPECT_EQ(*key, c.key) << c.address;
    }
}

TEST(ParseUrl, RefusesBlankTextAndBadAbsoluteAddresses) {
    struct Case {
        std::string address;
        const char* error;
    };
    // The ideographic space, three bytes in UTF-8, counts as blank like the ASCII ones. The port
    // fails because 99999 is above 65535, the IPv4 address because 256 does not fit in a byte, and
    // the IPv6 address because its bracket is never closed.
    const Case cases[] = {
        {"", "Empty URL"},
        {"   ", "Empty URL"},
        {"\n\r\n", "Empty URL"},
        {"\xE3\x80\x80", "Empty URL"},
        {"http://", "Invalid URL: empty host"},
        {"https://", "Invalid URL: empty host"},
        {"http://127.0.0.1:99999/", "Invalid URL: invalid port number"},
        {"http://1.2.3.256/", "Invalid URL: invalid IPv4 address"},
        {"http://[::1/", "Invalid URL: invalid IPv6 address"},
        {"http://a^b/", "Invalid URL: invalid domain character"},
        {"http://xn--abc/", "Invalid URL: invalid international domain name"},
    };
    for (const auto& c : cases) {
        const auto key = parse_url(c.address);
        ASSERT_FALSE(key.ok()) << c.address;
        EXPECT_EQ(key.error(), c.error) << c.address;
    }
}

TEST(ParseUrl, AddressesThatDifferOnlyInWhatTheKeyIgnoresMeet) {
    const std::pair<const char*, const char*> same[] = {
        {"/app/search?q=1", "http://127.0.0.1:9090/app/search?q=1#top"},
        {"https://example.test/a#one", "https://example.test/a#two"},
        {"https://EXAMPLE.test/a", "https://example.test:443/./a"},
        {" /x ", "/x#y"},
    };
    for (const auto& [a, b] : same) EXPECT_EQ(parse_url(a).value(), parse_url(b).value()) << a << " / " << b;
}

}  // namespace
}  // namespace tessarka
