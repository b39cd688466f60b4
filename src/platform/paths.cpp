/*
 * Works out the user's data and download folders from values passed in; the two functions at the
 * end supply them from the environment.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace tessarka::platform {
namespace {

bool absolute(const char* v) {
    // Null, empty and relative values all fail here and count as unset.
    return v != nullptr && v[0] == '/';
}

}  // namespace

Result<std::filesystem::path> app_data_dir_for(std::string_view identifier, const char* xdg_data_home,
                                               const char* home) {
    if (absolute(xdg_data_home)) return std::filesystem::path(xdg_data_home) / identifier;
    if (absolute(home)) return std::filesystem::path(home) / ".local" / "share" / identifier;
    return Err(std::string(kUnknownPath));
}

Result<std::filesystem::path> downloads_dir_for(const char* xdg_config_home, const char* home) {
    if (!absolute(home)) return Err(std::string(kUnknownPath));
    const std::filesystem::path home_dir(home);
    const std::filesystem::path config =
        absolute(xdg_config_home) ? std::filesystem::path(xdg_config_home) : home_dir / ".config";
    // If the file cannot be opened, the loop ends at once and the default below applies.
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        constexpr std::string_view key = "XDG_DOWNLOAD_DIR=\"";
        if (!line.starts_with(key)) continue;
        const auto end = line.find('"', key.size());
        if (end == std::string::npos) break;
        std::string value = line.substr(key.size(), end - key.size());
        // Skips the five characters of "$HOME": with home "/home/u", "$HOME/Dl" becomes
        // "/home/u/Dl".
        if (value.starts_with("$HOME")) value = std::string(home) + value.substr(5);
        // An entry equal to the home folder is the convention for a disabled folder, so it gets
        // the default too.
        if (!value.empty() && value.front() == '/' && std::filesystem::path(value) != home_dir)
            return std::filesystem::path(value);
        // The first complete entry decides, even when its value is unusable.
        break;
    }
    return home_dir / "Downloads";
}

Result<std::filesystem::path> app_data_dir_from_env(std::string_view identifier) {
    return app_data_dir_for(identifier, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

Result<std::filesystem::path> downloads_dir_from_env() {
    return downloads_dir_for(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace tessarka::platform
