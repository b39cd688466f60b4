// File-system helpers with the display texts of operating-system errors.
#pragma once

#include <filesystem>
#include <string>

#include "support/result.h"

namespace tessarka {

// Display text of an operating-system error: the system's message and " (os error N)".
std::string os_error_text(int code);

// Creates a folder and its missing parents (mode 0777 before the umask); an existing folder is no
// error, anything else in its place is (the error of the failing mkdir).
Status create_dir_all(const std::filesystem::path& path);

}  // namespace tessarka
