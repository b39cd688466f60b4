// Helpers of the Zotero service.
#pragma once

#include <filesystem>

namespace tessarka::zotero::detail {

// True when the file system reports metadata for the path (links followed; any kind of file).
// A path holding a NUL byte names no file.
bool path_exists(const std::filesystem::path& path);

}  // namespace tessarka::zotero::detail
