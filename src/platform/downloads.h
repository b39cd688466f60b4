// Page-initiated downloads are saved to the user's download folder under a unique name. The
// backend picks the file with `reserve_download_path` before the transfer starts and writes into it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/result.h"

namespace tessarka::platform {

// A safe file name from a suggested one: its last path component (either separator), control
// characters removed; "download" when nothing usable remains ("", ".", "..").
std::string download_file_name(std::string_view suggested);

// Creates an empty file in `dir` named after `suggested` ("a.pdf", then "a (1).pdf", "a (2).pdf",
// ...) exclusively, so two downloads never share a name, and answers its path.
Result<std::filesystem::path> reserve_download_path(const std::filesystem::path& dir,
                                                    std::string_view suggested);

}  // namespace tessarka::platform
