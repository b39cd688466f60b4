// Fresh folders under the system temporary folder, removed with everything in them at the end,
// and whole-file reads and writes: shared by the native tests and the benchmarks.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace tessarka::testing {

// A new, empty folder "<prefix>-XXXXXX" under the system temporary folder. A test or benchmark
// cannot go on without its folder (and must never write to the working folder), so a failure
// aborts.
inline std::filesystem::path make_temp_dir(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// A folder owned by one test (or fixture): made on construction, removed on destruction.
class TempDir {
  public:
    explicit TempDir(std::string_view prefix = "tessarka-test") : path_(make_temp_dir(prefix)) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// One folder for the whole run of a program (a benchmark's fixtures, made once and shared by its
// cases): made on the first call, named by that call's prefix, removed at exit. The path object is
// never destroyed, so that clean-up at exit still finds it whatever runs first.
inline const std::filesystem::path& process_temp_dir(std::string_view prefix) {
    static const std::filesystem::path& dir = *[prefix] {
        auto* path = new std::filesystem::path(make_temp_dir(prefix));
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(process_temp_dir({}), ec);
        });
        return path;
    }();
    return dir;
}

inline void write_file(const std::filesystem::path& p, std::string_view contents) {
    std::ofstream out(p, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tessarka::testing
