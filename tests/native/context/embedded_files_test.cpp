#include "context/embedded_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "context/log_sink.h"

namespace tessarka::embedded {
extern const EmbeddedFileData fixture_site;
extern const EmbeddedFileData fixture_no_index;
extern const EmbeddedFileData fixture_empty;
}  // namespace tessarka::embedded

namespace tessarka {
namespace {

namespace fs = std::filesystem;

std::vector<std::pair<LogLevel, std::string>>& captured() {
    static std::vector<std::pair<LogLevel, std::string>> lines;
    return lines;
}

void capture(LogLevel level, std::string_view line) {
    captured().emplace_back(level, std::string(line));
}

class EmbeddedFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        captured().clear();
        set_context_log_sink(&capture);
    }
    void TearDown() override { set_context_log_sink(&stderr_log_sink); }

    EmbeddedFileTable site{embedded::fixture_site};
};

std::vector<std::uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> read_disk(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(EmbeddedFiles, ResolvesRequestPaths) {
    struct Case {
        std::string_view request;
        std::string_view key;
        std::string_view type;
    };
    const Case cases[] = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/index.html?lang=en#top", "/index.html", "text/html"},
        {"/app/search", "/index.html", "text/html"},
        {"/app/library/trash", "/index.html", "text/html"},
        {"/en/feeds-landing", "/en/feeds-landing.html", "text/html"},
        {"/en/feeds-landing/", "/en/feeds-landing.html", "text/html"},
        {"/en/feeds-landing?from=tab", "/en/feeds-landing.html", "text/html"},
        {"/en/scholar%2Dsearch", "/en/scholar-search.html", "text/html"},
        {"/en/scholar%2dsearch", "/en/scholar-search.html", "text/html"},
        {"/base/", "/base/index.html", "text/html"},
        {"/base", "/base/index.html", "text/html"},
        // An unknown script is answered with the workspace document, not an error.
        {"/assets/index-0000.js", "/index.html", "text/html"},
        {"/assets/app.js", "/assets/app.js", "text/javascript"},
        {"/assets/style.css", "/assets/style.css", "text/css"},
        {"//assets//app.js", "/assets/app.js", "text/javascript"},
        {"/assets\\app.js", "/assets/app.js", "text/javascript"},
        // ".." is never resolved, whether written or percent-encoded.
        {"/secret.txt", "/secret.txt", "text/plain"},
        {"/assets/../secret.txt", "/index.html", "text/html"},
        {"/%2e%2e/secret.txt", "/index.html", "text/html"},
        {"/assets/%2E%2E%2Fsecret.txt", "/index.html", "text/html"},
        // The signature decides before the extension.
        {"/assets/fake.js", "/assets/fake.js", "image/png"},
        {"/assets/logo.png", "/assets/logo.png", "image/png"},
        {"/assets/font.woff2", "/assets/font.woff2", "application/font-woff"},
        {"/data.json", "/data.json", "application/json"},
        {"/deep/a/b/c.bin", "/deep/a/b/c.bin", "application/octet-stream"},
        // Invalid UTF-8 after decoding becomes U+FFFD; a lone '%' stays as it is.
        {"/bad-%FF.txt", "/bad-\xEF\xBF\xBD.txt", "text/plain"},
        {"/bad-%EF%BF%BD.txt", "/bad-\xEF\xBF\xBD.txt", "text/plain"},
        {"/%", "/index.html", "text/html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.request));
        auto served = site.serve(c.request);
        ASSERT_TRUE(served.ok()) << served.error();
        EXPECT_EQ(served->key, c.key);
        EXPECT_EQ(served->content_type, c.type);
        EXPECT_EQ(served->bytes, site.get(c.key).value());
    }
}

TEST_F(EmbeddedFiles, LogsEachMissAndTheTotalMiss) {
    ASSERT_TRUE(site.serve("/app/search").ok());
    const std::vector<std::pair<LogLevel, std::string>> route = {
        {LogLevel::debug, "[assets] no file /app/search, trying /app/search.html"},
        {LogLevel::debug, "[assets] no file /app/search.html, trying /app/search/index.html"},
        {LogLevel::debug, "[assets] no file /app/search/index.html, trying /index.html"},
    };
    EXPECT_EQ(captured(), route);

    captured().clear();
    ASSERT_TRUE(site.serve("/a%0Ab").ok());
    EXPECT_EQ(captured()[0].second, "[assets] no file /a%0Ab, trying /a%0Ab.html");

    captured().clear();
    auto missing = EmbeddedFileTable(embedded::fixture_no_index).serve("/nope?x=1");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "not found");
    ASSERT_EQ(captured().size(), 4u);
    EXPECT_EQ(captured()[2].second, "[assets] no file /nope/index.html, trying /index.html");
    EXPECT_EQ(captured()[3], std::make_pair(LogLevel::error, std::string("[assets] not found: /nope?x=1")));
}

TEST_F(EmbeddedFiles, EveryFileComesBackByteForByte) {
    const fs::path root = fs::path(TESSARKA_SOURCE_DIR) / "tests/native/context/fixtures/site";
    std::set<std::string> on_disk;
    for (const auto& f : fs::recursive_directory_iterator(root)) {
        if (!f.is_regular_file()) continue;
        const std::string key = "/" + fs::relative(f.path(), root).generic_string();
        on_disk.insert(key);
        // The second time from the kept copy of the first.
        for (int pass = 0; pass < 2; ++pass) {
            auto got = site.get(key);
            ASSERT_TRUE(got.has_value()) << key;
            EXPECT_EQ(*got, read_disk(f.path())) << key << " pass " << pass;
        }
    }
    std::set<std::string> in_table;
    for (const auto& e : site.entries()) in_table.emplace(e.key, e.key_len);
    EXPECT_EQ(in_table, on_disk);
    EXPECT_FALSE(site.get("/assets/app.j").has_value());
    EXPECT_FALSE(site.get("assets/app.js").has_value());
}

TEST_F(EmbeddedFiles, ScriptDigestsCoverEveryScript) {
    // sha256 of the fixture's app.js, as a CSP source expression.
    const auto digests = site.script_digests();
    ASSERT_EQ(digests.size(), 2u);
    EXPECT_EQ(digests[0].key, "/assets/app.js");
    EXPECT_EQ(digests[0].digest, "'sha256-M8HVG7dbBR4r2F/c+xmkQLrAPyUevWkV+0iFK17/dXU='");
    EXPECT_EQ(digests[1].key, "/assets/fake.js");
    EXPECT_EQ(digests[1].digest.size(), 53u);
    EXPECT_TRUE(site.inline_script_digests().empty());
}

TEST_F(EmbeddedFiles, EmptyTableFindsNothing) {
    const EmbeddedFileTable empty(embedded::fixture_empty);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_FALSE(empty.get("/index.html").has_value());
    auto served = empty.serve("/");
    ASSERT_FALSE(served.ok());
    EXPECT_EQ(served.error(), "not found");
}

// A copy of the site table in which one entry's stream is replaced.
struct Tampered {
    std::vector<EmbeddedEntry> entries;
    std::vector<std::uint8_t> stream;
    EmbeddedFileData data;

    Tampered(std::string_view key, std::vector<std::uint8_t> (*tamper)(std::span<const std::uint8_t> own,
                                                                       std::span<const std::uint8_t> other)) {
        const EmbeddedFileData& src = embedded::fixture_site;
        entries.assign(src.entries, src.entries + src.entry_count);
        const EmbeddedEntry* other = EmbeddedFileTable(src).find("/secret.txt");
        for (auto& e : entries) {
            if (std::string_view(e.key, e.key_len) != key) continue;
            stream = tamper({e.value, e.value_len}, {other->value, other->value_len});
            e.value = stream.data();
            e.value_len = stream.size();
        }
        data = src;
        data.entries = entries.data();
    }
};

TEST_F(EmbeddedFiles, CorruptedStreamCountsAsMissing) {
    using Bytes = std::vector<std::uint8_t>;
    using Span = std::span<const std::uint8_t>;
    struct Case {
        const char* name;
        Bytes (*tamper)(Span own, Span other);
    };
    const Case cases[] = {
        {"truncated", [](Span own, Span) { return Bytes(own.begin(), own.begin() + own.size() / 2); }},
        {"trailing byte",
         [](Span own, Span) {
             Bytes b(own.begin(), own.end());
             b.push_back(0);
             return b;
         }},
        {"another file's stream", [](Span, Span other) { return Bytes(other.begin(), other.end()); }},
        {"garbage", [](Span own, Span) { return Bytes(own.size(), 0xff); }},
        {"empty", [](Span, Span) { return Bytes{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tampered t("/en/feeds-landing.html", c.tamper);
        const EmbeddedFileTable table(t.data);
        EXPECT_FALSE(table.get("/en/feeds-landing.html").has_value());
        EXPECT_TRUE(table.get("/index.html").has_value());
        // Resolution goes on to the next candidate.
        auto served = table.serve("/en/feeds-landing");
        ASSERT_TRUE(served.ok());
        EXPECT_EQ(served->key, "/index.html");
    }
    Tampered no_document("/index.html", cases[0].tamper);
    auto served = EmbeddedFileTable(no_document.data).serve("/app/search");
    ASSERT_FALSE(served.ok());
    EXPECT_EQ(served.error(), "not found");
}

TEST(ContentType, SignatureFirstThenExtension) {
    using namespace std::string_view_literals;
    const auto png = "\x89PNG\r\n\x1a\n...."sv;
    struct Case {
        std::string_view key;
        std::string_view bytes;
        std::string_view type;
    };
    const Case cases[] = {
        {"/a.js", png, "image/png"},
        {"/a.svg", png, "image/svg+xml"},
        {"/a.SVG", png, "image/svg+xml"},
        {"/a.bin", "RIFF\x10\0\0\0WEBPVP8 "sv, "image/webp"},
        {"/a.bin", "RIFF\x10\0\0\0WAVEfmt "sv, "application/octet-stream"},
        {"/a.txt", "\xFF\xD8\xFF\xE0"sv, "image/jpeg"},
        {"/a.txt", "GIF89a.."sv, "image/gif"},
        {"/favicon.ico", "\0\0\1\0\1\0"sv, "image/vnd.microsoft.icon"},
        {"/f.woff", "wOFF...."sv, "application/font-woff"},
        {"/f.woff2", "wOF2...."sv, "application/font-woff"},
        {"/f.ttf", "\0\1\0\0\0\x10"sv, "application/font-sfnt"},
        {"/f.otf", "OTTO\0\x10"sv, "application/font-sfnt"},
        {"/a.js", "let a;", "text/javascript"},
        {"/a.mjs", "let a;", "text/javascript"},
        {"/A.JS", "let a;", "text/javascript"},
        {"/a.css", "a{}", "text/css"},
        {"/a.html", "<p>", "text/html"},
        {"/a.txt", "text", "text/plain"},
        {"/a.svg", "<svg/>", "image/svg+xml"},
        {"/a.json", "{}", "application/json"},
        {"/a.ico", "text", "image/vnd.microsoft.icon"},
        {"/a.csv", "a,b", "text/csv"},
        {"/a.rtf", "{\\rtf", "application/rtf"},
        {"/a.mp4", "....", "video/mp4"},
        {"/a.bin", "....", "application/octet-stream"},
        {"/a.tar.gz", "....", "text/html"},
        {"/a.woff2", "not a font", "text/html"},
        {"/noextension", "....", "text/html"},
        {"/dir.v2/file", "....", "text/html"},
        {"/empty.js", "", "text/javascript"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::string(c.type));
        EXPECT_EQ(content_type_for(c.key, bytes_of(c.bytes)), c.type);
    }
}

}  // namespace
}  // namespace tessarka
