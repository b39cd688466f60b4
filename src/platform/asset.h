// The local-file protocol: `asset://localhost/<percent-encoded absolute path>`.
//
// Pages of the own origin load local files (the managed PDF copies) through it; the page API's
// `convertFileSrc` builds the addresses. Only files below the `files` folder of an account
// (`<app data>/accounts/*/files/**`, after resolving symbolic links) are served, only to documents
// of the own origin, with single byte ranges for the PDF reader. Backends call
// `plan_asset_response` with what they know natively and send what it answers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.h"

namespace tessarka::platform {

inline constexpr std::string_view kAssetScheme = "asset";

// "asset://localhost/" + the path with every byte outside [A-Za-z0-9-_.!~*'()] percent-encoded
// (what the page-side converter produces).
std::string asset_url(std::string_view absolute_path);

// Percent-decodes `text`; a '%' not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// Whether `file` (absolute, symbolic links resolved) lies in the scope below `app_data_dir` (same
// form): accounts/<one folder>/files/<one or more components>.
bool in_asset_scope(const std::filesystem::path& file, const std::filesystem::path& app_data_dir);

struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;  // inclusive
    bool operator==(const ByteRange&) const = default;
};

enum class RangeKind { Whole, Partial, Unsatisfiable };
struct RangeSpec {
    RangeKind kind = RangeKind::Whole;
    ByteRange range;  // for Partial
    bool operator==(const RangeSpec&) const = default;
};

// Reads a Range header against a file of `size` bytes: "bytes=a-b", "bytes=a-", "bytes=-n".
// A missing or malformed header, another unit, or several ranges serve the whole file; a range
// that starts at or after the end (or a zero suffix) is unsatisfiable; `b` past the end is clipped.
RangeSpec parse_byte_range(std::optional<std::string_view> header, std::uint64_t size);

struct AssetRequest {
    std::string path;                  // the address's path after the host, still percent-encoded
    std::optional<std::string> range;  // the Range header, if any
    bool from_own_origin = false;      // the requesting document is on the own origin
};

// What to send: status, headers and, for 200/206, the part of `file` to stream
// [offset, offset + length). Error statuses carry a short `error` text as their body.
struct AssetResponse {
    int status = 500;
    std::vector<std::pair<std::string, std::string>> headers;
    std::filesystem::path file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::string error;
};

AssetResponse plan_asset_response(const AssetRequest& request,
                                  const Result<std::filesystem::path>& app_data_dir);

// Reads the planned part of the file (for backends that answer with a buffer).
Result<std::string> read_asset_body(const AssetResponse& response);

// The content type by file extension (pdf, png, jpeg, gif, webp, svg, txt, json, html); else
// "application/octet-stream".
std::string asset_content_type(const std::filesystem::path& file);

}  // namespace tessarka::platform
