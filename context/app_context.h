// The application context: everything the shell needs to know about the program before it
// opens its first window. Built once by app_context() (the start-up runs it on a start-up
// thread and joins it), immutable afterwards, safe to read from any thread.
#pragma once

#include <cstdint>
#include <span>

#include "context/command_grants.h"
#include "context/config.h"
#include "context/embedded_files.h"

namespace tessarka {

// 32 x 32 pixels, 8-bit RGBA, rows from the top: 4,096 bytes in read-only data. Every window
// that sets no icon of its own gets it.
struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;
};

WindowIcon default_window_icon() noexcept;

class AppContext {
  public:
    AppContext(CompiledConfig config, EmbeddedFileTable files, PackageInfo package, CommandGrantTable grants);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;
    AppContext(AppContext&&) = default;
    AppContext& operator=(AppContext&&) = default;

    const CompiledConfig& config() const noexcept { return config_; }
    const EmbeddedFileTable& files() const noexcept { return files_; }
    WindowIcon window_icon() const noexcept { return default_window_icon(); }
    const PackageInfo& package() const noexcept { return package_; }
    const CommandGrantTable& grants() const noexcept { return grants_; }

  private:
    CompiledConfig config_;
    EmbeddedFileTable files_;
    PackageInfo package_;
    CommandGrantTable grants_;
};

// The program's context: the compiled configuration, the pages embedded from web/dist, the
// package description and the command grants of this build (TESSARKA_DEV_BUILD decides on the
// development origins). Reads no file and no environment variable.
AppContext app_context();

// The same context over another file table (tests, tools).
AppContext app_context_with_files(const EmbeddedFileData& files);

}  // namespace tessarka
