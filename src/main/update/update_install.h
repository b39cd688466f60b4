// The install step of an update on Linux: the verified package is the new executable. It is
// written beside the running executable, flushed, renamed over it atomically, started with this
// process's arguments, and this process exits with status 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "support/result.h"

namespace tessarka {

struct InstallHooks {
    // The executable to replace; empty: this process's executable.
    std::filesystem::path executable;
    // Starts the new executable; empty: start it with this process's arguments as soon as this
    // process has ended (so that it does not meet this instance's single-instance guard).
    std::function<Status(const std::filesystem::path& executable)> relaunch;
    // Ends this process; empty: _exit. A hook that returns lets the install answer success.
    std::function<void(int status)> exit;
};

// Replaces `target` with `contents` atomically: a temporary file in the same folder, the mode of
// the old file, fsync, rename, fsync of the folder. On failure `target` is unchanged.
Status replace_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> contents);

// Replaces the executable, relaunches it and exits through the hooks.
Status install_update_executable(std::span<const std::uint8_t> package, const InstallHooks& hooks);

// The default relaunch: a child process that waits until this process has ended (at most
// `wait_limit_ms`), closes every inherited descriptor and executes `executable` with `arguments`.
Status relaunch_after_exit(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                           int wait_limit_ms = 30000);

// This process's command line (argv[0] first), from /proc/self/cmdline.
std::vector<std::string> current_process_arguments();

}  // namespace tessarka
