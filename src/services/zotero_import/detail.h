// Helpers of the Zotero service: UTF-8 checks, path text, trimming, time stamps, existence tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessarka::zotero::detail {

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 with every ill-formed part replaced by U+FFFD (one per maximal ill-formed
// subsequence, the usual lossy decoding).
std::string lossy_utf8(std::string_view bytes);

// A path as text for answers and log lines: its bytes, lossily decoded.
std::string path_text(const std::filesystem::path& path);

// Removes Unicode White_Space from both ends of UTF-8 text.
std::string_view trim_unicode(std::string_view text);

// True when the file system reports metadata for the path (links followed; any kind of file).
bool path_exists(const std::filesystem::path& path);

// RFC 3339 in UTC: seconds, a fraction of 3, 6 or 9 digits only when it is not zero, "+00:00".
std::string format_rfc3339_utc(std::chrono::system_clock::time_point t);

}  // namespace tessarka::zotero::detail
