// The local-file protocol: scope, ranges and what is sent.
#include "platform/asset.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/native/temp_dir.h"

namespace tessarka::platform {
namespace {

namespace fs = std::filesystem;

TEST(AssetScope, OnlyFilesBelowAnAccountsFilesFolder) {
    const fs::path data = "/home/u/.local/share/com.corvane.search.prod";
    // Inside means at least one level below `accounts/<account>/files`, so the files folder itself
    // is out and a missing account level is not tolerated. The last entry leads to a sibling whose
    // name begins with the data folder's name: a comparison of plain text prefixes would let it
    // in, one of whole path parts does not.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"accounts/a1/files/0f.pdf", true},
        {"accounts/a1/files/sub/deeper/x.pdf", true},
        {"accounts/a1/files", false},
        {"accounts/a1/db/tessarka.db", false},
        {"accounts/files/x.pdf", false},
        {"logs/desktop-runtime.log", false},
        {"accounts/a1/files/../db/tessarka.db", false},
        {"../com.corvane.search.prod.other/accounts/a/files/x", false},
    };
    for (const auto& [rel, inside] : cases) {
        SCOPED_TRACE(rel);
        // Joining paths does not resolve `..`, so the climbing entries reach the check exactly as
        // written.
        EXPECT_EQ(in_asset_scope(data / rel, data), inside);
    }
    EXPECT_FALSE(in_asset_scope("/home/u/Documents/a.pdf", data));
}

TEST(ByteRanges, ParsedAgainstTheFileSize) {
    struct Case {
        std::optional<std::string> header;
        RangeSpec expected;
    };
    // Both ends are inclusive byte positions, so the last position of the 1000-byte file is 999.
    const auto part = [](std::uint64_t a, std::uint64_t b) { return RangeSpec{RangeKind::Partial, {a, b}}; };
    const RangeSpec whole{};
    const RangeSpec none{RangeKind::Unsatisfiable, {}};
    // A suffix counts from the end: -100 gives 1000 - 100 = 900 to 999, and -5000 stops at 0. An
    // end beyond the file is cut to 999, even when the number overflows. A start at or beyond
    // 1000, again including an overflowing one, cannot be satisfied, nor can a suffix of zero
    // bytes. A reversed range, several ranges, another unit or text that is no number is ignored
    // and the whole file is served.
    const std::vector<Case> cases = {
        {std::nullopt, whole},
        {"bytes=0-99", part(0, 99)},
        {"bytes=10-", part(10, 999)},
        {"bytes=900-5000", part(900, 999)},
        {"bytes=-100", part(900, 999)},
        {"bytes=-5000", part(0, 999)},
        {" Bytes=5-5 ", part(5, 5)},
        {"bytes=1000-", none},
        {"bytes=-0", none},
        {"bytes=99999999999999999999999-", none},
        {"bytes=0-99999999999999999999999", part(0, 999)},
        {"bytes=5-1", whole},
        {"bytes=0-1,5-6", whole},
        {"items=0-1", whole},
        {"bytes=a-b", whole},
        {"bytes=", whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.value_or("(none)"));
        EXPECT_EQ(
            parse_byte_range(c.header ? std::optional<std::string_view>(*c.header) : std::nullopt, 1000),
            c.expected);
    }
    // In an empty file even position 0 lies past the end.
    EXPECT_EQ(parse_byte_range("bytes=0-", 0), none);
}

class AssetServing : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data folder sits one level below the temporary folder, which leaves room for files
        // outside the scope that are still cleaned up with the test.
        data = root / "data";
        fs::create_directories(data / "accounts/a1/files");
        fs::create_directories(data / "accounts/a1/db");
        // The stream is a temporary that closes at the end of the statement, so the content is on
        // disk before a test reads it. The file is 15 bytes long: the 5 of `%PDF-` and ten digits.
        std::ofstream(data / "accounts/a1/files/paper.pdf") << "%PDF-0123456789";
        std::ofstream(data / "accounts/a1/db/tessarka.db") << "secret";
        std::ofstream(root / "outside.pdf") << "outside";
        // The link's own path is within the scope but its target is not, so a check of the
        // requested path alone would serve the outside file.
        fs::create_symlink(root / "outside.pdf", data / "accounts/a1/files/link.pdf");
    }
    tessarka::testing::TempDir tmp{"asset-test"};
    // `root` is initialised from `tmp` and must stay declared after it.
    fs::path root = tmp.path(), data;
};

TEST_F(AssetServing, AnswersOwnPagesWithinTheScope) {
    struct Case {
        std::string name;
        fs::path file;
        std::optional<std::string> range;
        bool own;
        int status;
        std::string body;
    };
    // Positions 5 to 8 skip the five bytes of `%PDF-` and give `0123`. The missing files show the
    // order of the checks: scope comes before existence, so a missing file answers 404 inside the
    // scope but 403 outside it, the same as an outside file that exists.
    const std::vector<Case> cases = {
        {"whole file", data / "accounts/a1/files/paper.pdf", std::nullopt, true, 200, "%PDF-0123456789"},
        {"a range", data / "accounts/a1/files/paper.pdf", "bytes=5-8", true, 206, "0123"},
        {"unsatisfiable", data / "accounts/a1/files/paper.pdf", "bytes=99-", true, 416, ""},
        {"outside page", data / "accounts/a1/files/paper.pdf", std::nullopt, false, 403, ""},
        {"database", data / "accounts/a1/db/tessarka.db", std::nullopt, true, 403, ""},
        {"climbing", data / "accounts/a1/files/../db/tessarka.db", std::nullopt, true, 403, ""},
        {"symlink out", data / "accounts/a1/files/link.pdf", std::nullopt, true, 403, ""},
        {"missing inside", data / "accounts/a1/files/none.pdf", std::nullopt, true, 404, ""},
        {"missing outside", root / "none.pdf", std::nullopt, true, 403, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path part of the address the page built: "/" + the encoded absolute path.
        const std::string url = asset_url(c.file.string());
        // Cutting off scheme and host leaves the slash that starts the path part, followed by the
        // encoded file path.
        const std::string path = url.substr(std::string("asset://localhost").size());
        const AssetResponse r = plan_asset_response({path, c.range, c.own}, data);
        EXPECT_EQ(r.status, c.status);
        // The refusals and the unsatisfiable range have no file content to read, so their status
        // is what counts.
        if (c.status == 200 || c.status == 206) {
            EXPECT_EQ(read_asset_body(r).value(), c.body);
        }
    }
}

TEST_F(AssetServing, HeadersOfARangeAndAnUnknownDataFolder) {
    // 18 characters cover scheme, host and the slash after it, which is why the slash is put back
    // in front.
    const std::string path = "/" + asset_url((data / "accounts/a1/files/paper.pdf").string()).substr(18);
    const AssetResponse r = plan_asset_response({path, "bytes=-4", true}, data);
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // The order of the headers is compared too. The last 4 of 15 bytes are positions 15 - 4 = 11
    // to 14, and the length is that of the part, not of the file.
    EXPECT_EQ(r.headers,
              (Headers{{"Content-Type", "application/pdf"},
                       {"Accept-Ranges", "bytes"},
                       {"Access-Control-Allow-Origin", "tessarka-app://localhost"},
                       {"Access-Control-Expose-Headers", "Accept-Ranges, Content-Length, Content-Range"},
                       {"Content-Range", "bytes 11-14/15"},
                       {"Content-Length", "4"}}));
    // Without a known data folder no path can be shown to lie in the scope, so the request is
    // refused and the reason is handed on as it came.
    const AssetResponse unknown = plan_asset_response({path, std::nullopt, true}, Err("unknown path"));
    EXPECT_EQ(unknown.status, 403);
    EXPECT_EQ(unknown.error, "unknown path");
}

TEST(AssetUrl, EncodesLikeThePageSideConverter) {
    // The slashes inside the file path are encoded as well, so the whole path is one segment of
    // the address. The accented letter becomes its two UTF-8 bytes, while brackets and the dot
    // stay as they are.
    EXPECT_EQ(asset_url("/home/u/a b/é(1).pdf"), "asset://localhost/%2Fhome%2Fu%2Fa%20b%2F%C3%A9(1).pdf");
    // An escape with digits that are not hex, or one cut short at the end, is kept literally and
    // is no error.
    EXPECT_EQ(percent_decode("%2Fhome%2Fu%2Fa%20b%zz%4"), "/home/u/a b%zz%4");
}

}  // namespace
}  // namespace tessarka::platform
