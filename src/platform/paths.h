// Folders of the user that the program uses.
#pragma once

#include <filesystem>
#include <string_view>

#include "support/result.h"

namespace tessarka::platform {

inline constexpr std::string_view kUnknownPath = "unknown path";

// The application data folder: $XDG_DATA_HOME/<identifier>, else $HOME/.local/share/<identifier>;
// "unknown path" when neither variable holds an absolute path. Pass nullptr for an unset variable.
Result<std::filesystem::path> app_data_dir_for(std::string_view identifier, const char* xdg_data_home,
                                               const char* home);

// The user's download folder: XDG_DOWNLOAD_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (default
// $HOME/.config), else $HOME/Downloads; "unknown path" without an absolute $HOME.
Result<std::filesystem::path> downloads_dir_for(const char* xdg_config_home, const char* home);

// The same two, read from the process environment.
Result<std::filesystem::path> app_data_dir_from_env(std::string_view identifier);
Result<std::filesystem::path> downloads_dir_from_env();

}  // namespace tessarka::platform
