/*
 * Asks stat about a path; a failure of any kind, such as a folder that may not be searched, reads
 * as absent.
 */
#include "services/zotero_import/detail.h"

#include <sys/stat.h>

namespace tessarka::zotero::detail {

bool path_exists(const std::filesystem::path& path) {
    // c_str() is read only up to the first NUL, so stat would otherwise test a shorter path.
    if (path.native().find('\0') != std::string::npos) return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace tessarka::zotero::detail
