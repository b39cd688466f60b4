/*
 * Words system errors and creates folder chains, trying the folder itself first and recursing to
 * its parent only on ENOENT.
 */
#include "support/fs.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace tessarka {
namespace {

bool is_dir(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string os_error_text(int code) {
    return fmt::format("{} (os error {})", std::system_category().message(code), code);
}

Status create_dir_all(const std::filesystem::path& path) {
    if (path.empty()) return Ok();
    if (::mkdir(path.c_str(), 0777) == 0) return Ok();
    int code = errno;
    if (code != ENOENT) {
        if (is_dir(path)) return Ok();
        return Err(os_error_text(code));
    }
    const std::filesystem::path parent = path.parent_path();
    if (parent.empty() || parent == path) return Err(os_error_text(code));
    TSR_TRY(create_dir_all(parent));
    // The second try follows the creation of the parents. Its errno is saved before is_dir, whose
    // stat can overwrite it, and a folder made meanwhile by another process counts as success.
    if (::mkdir(path.c_str(), 0777) == 0) return Ok();
    code = errno;
    if (is_dir(path)) return Ok();
    return Err(os_error_text(code));
}

}  // namespace tessarka
