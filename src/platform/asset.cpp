/*
 * Turns a request for a local file into a response plan and later into bytes. plan_asset_response
 * decodes the path, resolves it on disk, checks it against the account folders and settles status,
 * headers, offset and length. read_asset_body then opens the file and reads just that slice.
 * Refusals made while planning are built by failure, and no content is read at that stage.
 * asset_url works the other way, producing addresses that the planner can decode.
 */
#include "platform/asset.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/origin.h"
#include "support/fs.h"

namespace tessarka::platform {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Tells percent_decode to leave the escape as it stands.
    return -1;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Decimal digits only; saturates at the largest value instead of overflowing.
std::optional<std::uint64_t> parse_u64(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying: v * 10 + d fits only if v is at most (UINT64_MAX - d) / 10. A
        // saturated value stays at the maximum, while the remaining characters must still be
        // digits.
        v = v > (UINT64_MAX - d) / 10 ? UINT64_MAX : v * 10 + d;
    }
    return v;
}

AssetResponse failure(int status, std::string error) {
    AssetResponse r;
    r.status = status;
    r.error = std::move(error);
    // Without the allow-origin header a page fetching across origins could not read the status or
    // text of a failure.
    r.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                 {"Access-Control-Allow-Origin", std::string(kOwnOrigin)}};
    return r;
}

}  // namespace

std::string asset_url(std::string_view absolute_path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = std::string(kAssetScheme) + "://localhost/";
    for (char c : absolute_path) {
        const unsigned char u = static_cast<unsigned char>(c);
        // strchr also matches the terminating NUL, so that character is excluded first. Slashes
        // are not in the list: "/a b" becomes "%2Fa%20b".
        const bool unreserved = std::isalnum(u) || (c != '\0' && std::strchr("-_.!~*'()", c) != nullptr);
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        }
    }
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Broken escapes are copied unchanged, so "%4" and "%zz" stay while "%41" becomes "A".
        // Output is not decoded again: "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool in_asset_scope(const std::filesystem::path& file, const std::filesystem::path& app_data_dir) {
    // Compares whole components, so /data2 does not pass as being inside /data. No links are
    // resolved here; the caller has to pass a resolved path.
    auto f = file.begin();
    for (auto b = app_data_dir.begin(); b != app_data_dir.end(); ++b, ++f) {
        if (b->empty()) continue;  // a trailing separator
        if (f == file.end() || *f != *b) return false;
    }
    // accounts / <account> / files / <one or more components>
    std::vector<std::filesystem::path> rest(f, file.end());
    // The size test comes first because the indexes rely on it. Below the base,
    // accounts/7/files/a.pdf has the four parts needed, and accounts/7/files alone is refused.
    if (rest.size() < 4 || rest[0] != "accounts" || rest[2] != "files") return false;
    for (const auto& part : rest)
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

RangeSpec parse_byte_range(std::optional<std::string_view> header, std::uint64_t size) {
    // A header that cannot be understood is treated as absent and gives the whole file.
    // Unsatisfiable is kept for a readable range that selects no byte.
    const RangeSpec whole{};
    if (!header) return whole;
    std::string_view h = trim(*header);
    constexpr std::string_view unit = "bytes=";
    if (h.size() < unit.size()) return whole;
    for (std::size_t i = 0; i < unit.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(h[i])) != unit[i]) return whole;
    h = trim(h.substr(unit.size()));
    if (h.find(',') != std::string_view::npos) return whole;  // several ranges: send everything
    const auto dash = h.find('-');
    if (dash == std::string_view::npos) return whole;
    const std::string_view a = trim(h.substr(0, dash));
    const std::string_view b = trim(h.substr(dash + 1));
    const RangeSpec unsatisfiable{RangeKind::Unsatisfiable, {}};
    if (a.empty()) {  // suffix: the last n bytes
        const auto n = parse_u64(b);
        if (!n) return whole;
        if (*n == 0 || size == 0) return unsatisfiable;
        // For 1000 bytes "bytes=-300" gives 700 to 999; for 200 bytes it gives 0 to 199. The test
        // above has ruled out size 0, so size - 1 cannot wrap.
        return {RangeKind::Partial, {*n >= size ? 0 : size - *n, size - 1}};
    }
    const auto first = parse_u64(a);
    if (!first) return whole;
    // An open end such as "bytes=500-" starts at the maximum and is cut to the last byte below.
    std::uint64_t last = UINT64_MAX;
    if (!b.empty()) {
        const auto l = parse_u64(b);
        if (!l || *l < *first) return whole;
        last = *l;
    }
    // Also catches an empty file, for which size - 1 in the next line would wrap.
    if (*first >= size) return unsatisfiable;
    return {RangeKind::Partial, {*first, std::min(last, size - 1)}};
}

std::string asset_content_type(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // Makes .PDF and .pdf give the same type.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".pdf") return "application/pdf";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".gif") return "image/gif";
    if (ext == ".webp") return "image/webp";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".json") return "application/json";
    return "application/octet-stream";
}

AssetResponse plan_asset_response(const AssetRequest& request,
                                  const Result<std::filesystem::path>& app_data_dir) {
    if (!request.from_own_origin) return failure(403, "forbidden");
    if (!app_data_dir.ok()) return failure(403, app_data_dir.error());

    std::string_view encoded = request.path;
    // asset_url writes the path's own slash as %2F, so "/%2Fa%20b" loses only the separator here
    // and decodes to "/a b". A path sent with a plain slash gets it back below.
    if (!encoded.empty() && encoded.front() == '/') encoded.remove_prefix(1);
    std::string decoded = percent_decode(encoded);
    // The system's file calls end a path at the first NUL and would see a shorter name than the
    // one checked.
    if (decoded.find('\0') != std::string::npos) return failure(403, "forbidden");
    if (decoded.empty() || decoded.front() != '/') decoded.insert(decoded.begin(), '/');
    const std::filesystem::path requested = std::filesystem::path(decoded).lexically_normal();

    std::error_code ec;
    // The base is resolved like the file, since a link in either would make the component
    // comparison fail. A folder that cannot be resolved falls back to its normalised text.
    std::filesystem::path base = std::filesystem::canonical(*app_data_dir, ec);
    if (ec) base = app_data_dir->lexically_normal();

    const std::filesystem::path real = std::filesystem::canonical(requested, ec);
    if (ec) {
        // Missing: "not found" inside the scope, "forbidden" outside, so nothing is learnt about
        // files elsewhere.
        const auto near = std::filesystem::weakly_canonical(requested, ec);
        return in_asset_scope(ec ? requested : near, base) ? failure(404, "not found")
                                                           : failure(403, "forbidden");
    }
    // Checked on the resolved path, so a link inside the folder that leads elsewhere is refused.
    if (!in_asset_scope(real, base)) return failure(403, "forbidden");
    // A directory inside the scope counts as not found.
    if (!std::filesystem::is_regular_file(real, ec)) return failure(404, "not found");
    const std::uint64_t size = std::filesystem::file_size(real, ec);
    if (ec) return failure(404, "not found");

    const RangeSpec range = parse_byte_range(
        request.range ? std::optional<std::string_view>(*request.range) : std::nullopt, size);
    AssetResponse r;
    r.headers = {{"Content-Type", asset_content_type(real)},
                 {"Accept-Ranges", "bytes"},
                 {"Access-Control-Allow-Origin", std::string(kOwnOrigin)},
                 {"Access-Control-Expose-Headers", "Accept-Ranges, Content-Length, Content-Range"}};
    const std::string total = std::to_string(size);
    switch (range.kind) {
        case RangeKind::Unsatisfiable: {
            AssetResponse f = failure(416, "range not satisfiable");
            f.headers.emplace_back("Content-Range", "bytes */" + total);
            return f;
        }
        case RangeKind::Partial:
            r.status = 206;
            r.offset = range.range.first;
            // Both ends are inclusive, so 0 to 99 is 100 bytes.
            r.length = range.range.last - range.range.first + 1;
            r.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.range.first) + "-" +
                                                        std::to_string(range.range.last) + "/" + total);
            break;
        case RangeKind::Whole:
            r.status = 200;
            r.offset = 0;
            r.length = size;
            break;
    }
    r.headers.emplace_back("Content-Length", std::to_string(r.length));
    r.file = real;
    return r;
}

Result<std::string> read_asset_body(const AssetResponse& response) {
    // A failure has no file to read; its text comes back as the error.
    if (response.status != 200 && response.status != 206) return Err(response.error);
    std::ifstream in(response.file, std::ios::binary);
    if (!in) return Err(os_error_text(errno));
    in.seekg(static_cast<std::streamoff>(response.offset));
    std::string body(response.length, '\0');
    in.read(body.data(), static_cast<std::streamsize>(response.length));
    // The file may have shrunk since it was planned. An error is returned then, because the rest
    // of the buffer would be NUL bytes.
    if (static_cast<std::uint64_t>(in.gcount()) != response.length)
        return Err(fmt::format("short read of {}", response.file.string()));
    return body;
}

}  // namespace tessarka::platform
