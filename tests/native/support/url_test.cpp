/*
 * Checks the URL parser in two ways. Hand-written tables state the exact failure texts, the parts
 * and serialized form of parsed URLs, and the effect of the setters. A differential test then runs
 * a Node script that writes one JSON object per line, each with an input and Node's answer, and
 * repeats every case here, with a setter call where the case has one. A difference is first looked
 * up among the known departures of Node; what is left over fails the test, while the known ones
 * are only counted and printed.
 */
#include "support/url.h"

#include <gtest/gtest.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace url = tessarka::url;
using std::nullopt;
using Opt = std::optional<std::string_view>;

namespace {

// On failure this records the input and the error and returns a default Url, so the caller's later
// checks still run instead of reading a value that is not there.
url::Url must_parse(std::string_view input) {
    auto parsed = url::parse(input);
    EXPECT_TRUE(parsed.ok()) << input << ": " << (parsed.ok() ? "" : parsed.error());
    return parsed.ok() ? *parsed : url::Url{};
}

}  // namespace

TEST(Url, FailureTexts) {
    struct Case {
        std::string_view input;
        std::string_view base;  // empty: no base
        std::string_view text;
    };
    // The host is percent-decoded before it is checked: a%25b becomes a%b, and the % is refused. A
    // last label that is a number makes the whole host an IPv4 address, so a.b.0x1 fails as one
    // instead of passing as a domain. 65536 is one above the largest port.
    const Case cases[] = {
        {"http://", "", "empty host"},
        {"https://user@/x", "", "empty host"},
        {"http://:80/", "", "empty host"},
        {"http://127.0.0.1:99999", "", "invalid port number"},
        {"http://h:8a/", "", "invalid port number"},
        {"http://h:65536", "", "invalid port number"},
        {"http://1.2.3.256/", "", "invalid IPv4 address"},
        {"http://a.b.0x1/", "", "invalid IPv4 address"},
        {"http://1.2.3.4.5/", "", "invalid IPv4 address"},
        {"http://[::1/", "", "invalid IPv6 address"},
        {"http://[1::2::3]/", "", "invalid IPv6 address"},
        {"http://[::1]x/", "", "invalid IPv6 address"},
        {"http://a^b/", "", "invalid domain character"},
        {"http://a%25b/", "", "invalid domain character"},
        {"tessarka://call back/", "", "invalid domain character"},
        {"http://xn--abc/", "", "invalid international domain name"},
        {"http://\xC2\xAD/", "", "invalid international domain name"},  // maps to nothing
        {"http://%ff/", "", "invalid international domain name"},
        {"http://xn--bcher-.de/", "", "invalid international domain name"},  // an ACE label of ASCII only
        {"http://\xD9\xA1.com/", "", "invalid international domain name"},   // bidi rule: starts with a digit
        {"http://a\xD7\x90.com/", "", "invalid international domain name"},  // bidi rule: mixed directions
        {"latest.json", "", "relative URL without a base"},
        {"", "", "relative URL without a base"},
        {"x", "about:blank", "relative URL with a cannot-be-a-base base"},
        {"g?y#s", "about:blank", "relative URL with a cannot-be-a-base base"},
    };
    for (const auto& c : cases) {
        std::optional<url::Url> base;
        if (!c.base.empty()) base = must_parse(c.base);
        // The overloads fail differently on the same input: "x" alone has no base, while "x"
        // against about:blank has one that cannot carry a relative path.
        auto parsed = base ? url::parse(c.input, *base) : url::parse(c.input);
        ASSERT_FALSE(parsed.ok()) << c.input << " -> " << parsed->href();
        EXPECT_EQ(parsed.error(), c.text) << c.input;
    }
}

TEST(Url, RecordOfAppAndDeepLinkAddresses) {
    struct Case {
        std::string_view input;
        std::string_view href;
        std::string_view scheme;
        std::optional<std::string_view> host;
        std::optional<int> port;  // port or the scheme's default
        std::string_view path;
        Opt query;
        Opt fragment;
    };
    const Case cases[] = {
        {"tessarka://callback?code=abc&state=xyz", "tessarka://callback?code=abc&state=xyz", "tessarka",
         "callback", nullopt, "", "code=abc&state=xyz", nullopt},
        {"tessarka://callback//logout/", "tessarka://callback//logout/", "tessarka", "callback", nullopt,
         "//logout/", nullopt, nullopt},
        {"tessarka://callback/other#frag", "tessarka://callback/other#frag", "tessarka", "callback", nullopt,
         "/other", nullopt, "frag"},
        {"TESSARKA://callback", "tessarka://callback", "tessarka", "callback", nullopt, "", nullopt, nullopt},
        {"tessarka:callback?x=1", "tessarka:callback?x=1", "tessarka", nullopt, nullopt, "callback", "x=1",
         nullopt},
        {"tessarka://CALLBACK", "tessarka://CALLBACK", "tessarka", "CALLBACK", nullopt, "", nullopt, nullopt},
        {"tessarka://callback?", "tessarka://callback?", "tessarka", "callback", nullopt, "", "", nullopt},
        {"tessarka://callback#", "tessarka://callback#", "tessarka", "callback", nullopt, "", nullopt, ""},
        {"tessarka-app://localhost/index.html?__tessarka_route=%2Fapp%2Fsearch",
         "tessarka-app://localhost/index.html?__tessarka_route=%2Fapp%2Fsearch", "tessarka-app", "localhost",
         nullopt, "/index.html", "__tessarka_route=%2Fapp%2Fsearch", nullopt},
        {"asset://localhost/C%3A/files/a b.pdf", "asset://localhost/C%3A/files/a%20b.pdf", "asset",
         "localhost", nullopt, "/C%3A/files/a%20b.pdf", nullopt, nullopt},
        {"http://127.0.0.1:9090/app/search?q=1#top", "http://127.0.0.1:9090/app/search?q=1#top", "http",
         "127.0.0.1", 9090, "/app/search", "q=1", "top"},
        {"https://127.0.0.1:9090", "https://127.0.0.1:9090/", "https", "127.0.0.1", 9090, "/", nullopt,
         nullopt},
        {"http://127.0.0.1/x", "http://127.0.0.1/x", "http", "127.0.0.1", 80, "/x", nullopt, nullopt},
        {"HTTPS://Example.COM:443/a/./b/../c#x", "https://example.com/a/c#x", "https", "example.com", 443,
         "/a/c", nullopt, "x"},
        {"https://updates.example.org/packages/latest.json",
         "https://updates.example.org/packages/latest.json", "https", "updates.example.org", 443,
         "/packages/latest.json", nullopt, nullopt},
    };
    for (const auto& c : cases) {
        auto u = must_parse(c.input);
        EXPECT_EQ(u.href(), c.href) << c.input;
        EXPECT_EQ(u.scheme(), c.scheme) << c.input;
        // A URL without a host, such as tessarka:callback, must give nullopt here, so has_host()
        // is asked before hostname().
        EXPECT_EQ(u.has_host() ? Opt(u.hostname()) : nullopt, c.host) << c.input;
        // The default port counts here although href leaves it out: https with :443 gives 443, and
        // http without a port gives 80.
        EXPECT_EQ(u.port_or_default() ? std::optional<int>(*u.port_or_default()) : nullopt, c.port)
            << c.input;
        EXPECT_EQ(u.pathname(), c.path) << c.input;
        EXPECT_EQ(u.query(), c.query) << c.input;
        EXPECT_EQ(u.fragment(), c.fragment) << c.input;
    }
}

TEST(Url, SerializationWithoutFragmentIgnoresSpellingDifferences) {
    const std::string_view same[] = {
        "http://example.com/a/b?q=1",    "HTTP://EXAMPLE.com/a/b?q=1#top",
        "http://example.com:80/a/b?q=1", "http://example.com/a/./x/../b?q=1",
        "http://example.com/a/b?q=1#",
    };
    // Passing true leaves the fragment out, so #top and a bare # both vanish; letter case, port 80
    // and dot segments were already settled by parsing.
    for (auto input : same)
        EXPECT_EQ(must_parse(input).serialize(true), "http://example.com/a/b?q=1") << input;
}

TEST(Url, HostForms) {
    struct Case {
        std::string_view input;
        std::string_view host;
    };
    // The last IPv4 part fills the bytes that remain: 0x7f.1 is 127 followed by 1 spread over
    // three bytes, and 2130706433 is 127 * 16777216 + 1. The longest run of zero groups is
    // shortened, not the first, so [1:0:0:2:0:0:0:3] keeps its pair. Some literals are split
    // because a hex escape would swallow a following c as one more digit.
    const Case cases[] = {
        {"http://0x7f.1/", "127.0.0.1"},
        {"http://2130706433/", "127.0.0.1"},
        {"http://0177.0.0.1./", "127.0.0.1"},
        {"http://1.2.3.4../", "1.2.3.4.."},  // no longer ends in a number: a domain
        {"http://[1:0:0:2:0:0:0:3]/", "[1:0:0:2::3]"},
        {"http://[0:0:1:0:0:0:0:0]/", "[0:0:1::]"},
        {"http://[::ffff:1.2.3.4]/", "[::ffff:102:304]"},
        {"http://B\xC3\xBC"
         "cher.de/",
         "xn--bcher-kva.de"},
        {"http://\xE2\x98\x83.net/", "xn--n3h.net"},
        {"http://ab--\xC3\xBC.com/", "xn--ab---3ra.com"},  // no hyphen checks
        {"http://fa\xC3\x9F.de/", "xn--fa-hia.de"},        // non-transitional: ß stays
        {"http://a%C3%BC.com/", "xn--a-eha.com"},
        {"http://\xEF\xBD\x81\xEF\xBD\x82\xEF\xBD\x83\xE3\x80\x82"
         "com/",
         "abc.com"},
        {"sc://%C3%BC/", "%C3%BC"},
        {"sc://\xC3\xBC/", "%C3%BC"},
    };
    for (const auto& c : cases) EXPECT_EQ(must_parse(c.input).host(), c.host) << c.input;
}

TEST(Url, PathsFileUrlsAndRelativeReferences) {
    struct Case {
        std::string_view input;
        std::string_view base;
        std::string_view href;
    };
    const Case cases[] = {
        {"file:///C|/x/../..", "", "file:///C:/"},
        {"file://localhost/etc/hosts", "", "file:///etc/hosts"},
        {"file://host/C|/x", "", "file://host/C:/x"},
        {"/..//c:/x", "file:///C:/a", "file:///C://c:/x"},
        {"\\\\server\\share", "file:///C:/a", "file://server/share"},
        {"../x", "http://example.com/a/b/c?q#f", "http://example.com/a/x"},
        {"?y", "http://example.com/a/b?q#f", "http://example.com/a/b?y"},
        {"#g", "sc:sd", "sc:sd#g"},
        {"//h/p", "foo://a/b", "foo://h/p"},
        {"/.//p", "non-spec:/x", "non-spec:/.//p"},
        {"foo://h/..", "", "foo://h/"},  // ".." leaves an empty segment behind
        {"foo:/x/../..", "", "foo:/"},
        {"file:///a:b/c/../..", "", "file:///"},  // "a:b" is no drive letter
    };
    for (const auto& c : cases) {
        auto base = must_parse(c.base.empty() ? "about:blank" : c.base);
        auto parsed = c.base.empty() ? url::parse(c.input) : url::parse(c.input, base);
        ASSERT_TRUE(parsed.ok()) << c.input << ": " << parsed.error();
        EXPECT_EQ(parsed->href(), c.href) << c.input;
    }
}

TEST(Url, OriginReplacesPathQueryAndFragment) {
    struct Case {
        std::string_view start;
        std::string_view path;
        Opt query;
        Opt fragment;
        std::string_view href;
    };
    // A nullopt removes the part and "" leaves its bare mark, hence the ending ?# in one case. The
    // path is resolved as in parsing: /a/../b c/./d becomes /b%20c/d. A # is escaped to %23 in the
    // query, where it would start the fragment, but stays as it is inside the fragment.
    const Case cases[] = {
        {"tessarka-app://localhost/app/x?y#z", "/index.html", "__tessarka_route=%2Fapp%2Fsearch", nullopt,
         "tessarka-app://localhost/index.html?__tessarka_route=%2Fapp%2Fsearch"},
        {"http://127.0.0.1:9090/app?q#f", "/shell/blank.html", nullopt, nullopt,
         "http://127.0.0.1:9090/shell/blank.html"},
        {"tessarka-app://localhost/", "/assets/index.js", "v=2", "x",
         "tessarka-app://localhost/assets/index.js?v=2#x"},
        {"https://h/", "/a/../b c/./d", "", "", "https://h/b%20c/d?#"},
        {"https://h/", "/x", "a b'#", "a b#", "https://h/x?a%20b%27%23#a%20b#"},
        {"foo:/?q#f", "//x", "q", "f", "foo:/.//x?q#f"},
    };
    for (const auto& c : cases) {
        auto u = must_parse(c.start);
        u.set_pathname(c.path);
        u.set_query(c.query);
        u.set_fragment(c.fragment);
        EXPECT_EQ(u.href(), c.href) << c.start << " + " << c.path;
    }
}

// ---------------------------------------------------------------------------------------------
// Differential test: Node's built-in URL follows the same standard; the generator records its
// answers for a few thousand generated inputs and every one must come out the same here.

namespace {

// ASCII letters only, whatever the locale, which std::isalpha would not promise.
bool is_alpha_char(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

std::string describe(const nlohmann::json& c) {
    std::string out = nlohmann::json(c.value("input", "")).dump();
    if (!c["base"].is_null()) out += " against " + c["base"].dump();
    return out;
}

// Node 20's parser departs from the standard in a few places; where a difference is one of
// these, this parser keeps the standard's answer (each is pinned in the tables above too).
bool hostname_fails_only_the_bidi_rule(const std::string& hostname) {
    // Runs ICU's conversion with the extra options and returns the error bits that matter here,
    // with empty labels and hyphen positions left out. One status passes through both ICU calls: a
    // failure in opening makes the next call do nothing, so the single check at the end covers
    // both. A failed status, which includes a result too long for the buffer, gives all bits set
    // and so matches neither comparison below.
    auto to_ascii = [&](uint32_t options) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* idna =
            uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_CONTEXTJ | options, &status);
        char out[1024];
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        uidna_nameToASCII_UTF8(idna, hostname.data(), static_cast<int32_t>(hostname.size()), out, sizeof out,
                               &info, &status);
        uidna_close(idna);
        return U_SUCCESS(status) ? info.errors & ~(UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LEADING_HYPHEN |
                                                   UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4)
                                 : ~0u;
    };
    // The name has to pass without the bidi check and fail with that error alone once it is on;
    // any other error bit would mean another reason for refusing it.
    return to_ascii(0) == 0 && to_ascii(UIDNA_CHECK_BIDI) == UIDNA_ERROR_BIDI;
}

// An "xn--" label whose Punycode part ends in its delimiter ("-") encodes no non-ASCII code point.
bool hostname_has_ascii_only_ace_label(std::string_view hostname) {
    for (std::size_t start = 0; start <= hostname.size();) {
        std::size_t end = std::min(hostname.find('.', start), hostname.size());
        std::string_view label = hostname.substr(start, end - start);
        // The size test keeps out a bare "xn--", which would satisfy both other conditions. The
        // label "xn--bcher-" of xn--bcher-.de meets all three.
        if (label.size() > 4 && label.starts_with("xn--") && label.ends_with('-')) return true;
        start = end + 1;
    }
    return false;
}

// `ours` with its path "/" left out, as Node writes a path that ".." emptied.
bool differs_only_by_emptied_path(const url::Url& ours, const std::string& node_href) {
    if (ours.special() || ours.pathname() != "/") return false;
    std::string tail;
    if (ours.query()) tail += "?" + std::string(*ours.query());
    if (ours.fragment()) tail += "#" + std::string(*ours.fragment());
    std::string href = ours.href();
    return href.size() == node_href.size() + 1 && href.ends_with("/" + tail) &&
           href.substr(0, href.size() - tail.size() - 1) + tail == node_href;
}

// A list path out of this parser never keeps a "." or ".." segment (in any spelling).
bool has_dot_segment(std::string_view path) {
    for (std::size_t start = 1; start <= path.size();) {
        std::size_t end = std::min(path.find('/', start), path.size());
        std::string segment(path.substr(start, end - start));
        // Lowercasing folds %2E and %2e into one spelling. The cast to unsigned char is needed
        // because std::tolower is not defined for the negative values that bytes above 0x7F have
        // in a signed char.
        for (auto& ch : segment) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (segment == "." || segment == ".." || segment == "%2e" || segment == ".%2e" || segment == "%2e." ||
            segment == "%2e%2e")
            return true;
        start = end + 1;
    }
    return false;
}

// Names the departure that explains a difference, or gives nullopt when none does, which makes it
// a real mismatch. The cases where this parser refuses are handled first, as they leave no URL to
// inspect. The name is also the key under which the differential test counts it.
std::optional<std::string> known_node_deviation(const nlohmann::json& c, const std::optional<url::Url>& base,
                                                const tessarka::Result<url::Url>& ours) {
    const bool node_ok = c["ok"].get<bool>();
    if (!ours.ok()) {
        if (node_ok && base && base->has_opaque_path() &&
            ours.error() == "relative URL with a cannot-be-a-base base")
            return "relative reference against an opaque path";
        if (node_ok && ours.error() == "invalid international domain name" &&
            hostname_fails_only_the_bidi_rule(c["hostname"].get<std::string>()))
            return "bidi rule";
        if (node_ok && ours.error() == "invalid international domain name" &&
            hostname_has_ascii_only_ace_label(c["hostname"].get<std::string>()))
            return "ACE label without non-ASCII";
        return std::nullopt;
    }
    // Accepting what Node refuses has no known explanation, so it stays a mismatch.
    if (!node_ok) return std::nullopt;
    if (c["pathname"] == "" && differs_only_by_emptied_path(*ours, c["href"])) return "'..' empties the path";
    if (!ours->has_opaque_path() && has_dot_segment(c["pathname"].get<std::string>())) {
        // Node's href goes through this parser once more; if that yields the same href as the
        // original input, the leftover dot segments were the only difference.
        auto reparsed = url::parse(c["href"].get<std::string>());
        if (reparsed && reparsed->href() == ours->href()) return "dot segments left in the path";
    }
    const std::string node_path = c["pathname"];
    // Looks for a first segment such as a:b, a letter and colon with more text behind it, that
    // Node kept and this parser does not have: Node's path /a:b against / here, for example. The
    // length is checked first so that index 3 exists.
    if (ours->scheme() == "file" && node_path.size() > 3 && is_alpha_char(node_path[1]) &&
        node_path[2] == ':' && node_path[3] != '/' &&
        !ours->pathname().starts_with(node_path.substr(0, node_path.find('/', 1))))
        return "'x:...' taken for a drive letter";
    return std::nullopt;
}

std::optional<std::string> known_setter_deviation(const url::Url& changed, const nlohmann::json& set) {
    const std::string node_href = set["href"];
    if (set["name"] == "pathname" && differs_only_by_emptied_path(changed, node_href))
        return "'..' empties the path";
    // For foo:/?q#f with the path set to //x, this parser gives foo:/.//x?q#f. Node's href is
    // excused only if it is exactly protocol, "/." and path, here foo:/.//x.
    if (set["name"] == "pathname" && !changed.has_host() && changed.pathname().starts_with("//") &&
        changed.serialize(true).starts_with(node_href) &&
        node_href == changed.protocol() + "/." + std::string(changed.pathname()))
        return "path setter drops query and fragment";
    return std::nullopt;
}

// At most one of the two is set; with both empty the case agrees with Node.
struct Outcome {
    std::optional<std::string> mismatch;   // a real difference
    std::optional<std::string> deviation;  // a known departure of Node from the standard
};

// Compares one case with Node's answer.
Outcome compare_case(const nlohmann::json& c) {
    std::optional<url::Url> base;
    if (!c["base"].is_null()) {
        auto b = url::parse(c["base"].get<std::string>());
        if (!b) return {"the base fails: " + b.error(), nullopt};
        base = *b;
    }
    const std::string input = c["input"].get<std::string>();
    auto parsed = base ? url::parse(input, *base) : url::parse(input);
    const bool node_ok = c["ok"].get<bool>();
    // Called on the spot, this gives the first difference found or nullopt. Acceptance is compared
    // before anything else, because the parts exist only when both sides parsed; when both refuse,
    // the case agrees and the error text is not looked at.
    auto difference = [&]() -> std::optional<std::string> {
        if (parsed.ok() != node_ok)
            return node_ok ? "refused (" + parsed.error() + "), node gives " + c["href"].dump()
                           : "accepted as " + nlohmann::json(parsed->href()).dump() + ", node refuses";
        if (!node_ok) return nullopt;
        const url::Url& u = *parsed;
        const std::pair<const char*, std::string> texts[] = {
            {"href", u.href()},
            {"origin", u.origin()},
            {"protocol", u.protocol()},
            {"username", std::string(u.username())},
            {"password", std::string(u.password())},
            {"host", u.host()},
            {"hostname", std::string(u.hostname())},
            {"port", u.port()},
            {"pathname", std::string(u.pathname())},
            {"search", u.search()},
            {"hash", u.hash()},
        };
        for (const auto& [name, ours] : texts)
            if (ours != c[name].get<std::string>())
                return std::string(name) + " " + nlohmann::json(ours).dump() + ", node " + c[name].dump();
        return nullopt;
    }();
    if (difference) {
        if (auto deviation = known_node_deviation(c, base, parsed)) return {nullopt, *deviation};
        return {difference, nullopt};
    }
    // A setter is tried only once the parsed URLs agree, so a setter difference is not the echo of
    // a parsing difference.
    if (!node_ok || !c.contains("set")) return {};

    const auto& set = c["set"];
    url::Url changed = *parsed;
    const std::string name = set["name"], value = set["value"];
    if (name == "pathname") changed.set_pathname(value);
    if (name == "search") changed.set_search(value);
    if (name == "hash") changed.set_hash(value);
    if (changed.href() == set["href"].get<std::string>()) return {};
    if (auto deviation = known_setter_deviation(changed, set)) return {nullopt, *deviation};
    return {"after " + name + " = " + set["value"].dump() + ": " + nlohmann::json(changed.href()).dump() +
                ", node " + set["href"].dump(),
            nullopt};
}

}  // namespace

TEST(UrlDifferential, AgreesWithNodeOnGeneratedCases) {
    const std::filesystem::path script =
        std::filesystem::path(TESSARKA_SOURCE_DIR) / "tests/fixtures/url/generate-cases.mjs";
    const std::filesystem::path out =
        std::filesystem::path(TESSARKA_BINARY_DIR) / "tests/url/url-cases.jsonl";
    // The shell opens the output file for the redirection before node runs, so its directory has
    // to exist by then.
    std::filesystem::create_directories(out.parent_path());
    // The quotes keep paths with spaces in one piece. The 4000 must match the total expected
    // below.
    const std::string command = "node '" + script.string() + "' 4000 > '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "could not run: " << command;

    std::ifstream in(out);
    std::string line;
    std::size_t total = 0;
    std::vector<std::string> mismatches;
    std::map<std::string, int> deviations;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        ++total;
        const auto c = nlohmann::json::parse(line);
        auto outcome = compare_case(c);
        if (outcome.mismatch) mismatches.push_back(describe(c) + ": " + *outcome.mismatch);
        if (outcome.deviation) ++deviations[*outcome.deviation];
    }
    // An empty or shortened output could leave no mismatches and look like success; the exact
    // total rules that out.
    EXPECT_EQ(total, 4000u);
    std::ostringstream report;
    for (std::size_t i = 0; i < mismatches.size() && i < 40; ++i) report << mismatches[i] << "\n";
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " of " << total << " cases differ:\n"
                                    << report.str();
    std::ostringstream summary;
    // Known departures do not fail the test; their counts are printed so that a change in them can
    // be noticed.
    for (const auto& [what, n] : deviations) summary << " " << what << ": " << n << ";";
    std::cout << "[ url      ] " << total << " cases, Node departs from the standard in" << summary.str()
              << "\n";
}
