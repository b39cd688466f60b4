// Helpers shared by the Zotero service tests: the case databases and collected log lines (the
// temporary folder is the one of all native tests).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "services/zotero_import/log.h"
#include "tests/native/temp_dir.h"

namespace tessarka::zotero::testing {

using TempDir = tessarka::testing::TempDir;

inline void write_file(const std::filesystem::path& p, std::string_view content = "x") {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

// The case databases of tests/fixtures/zotero (main, extras, untitled, ...), built once per test
// process.
inline const std::filesystem::path& case_fixtures() {
    static TempDir dir;
    static const bool built = [] {
        const std::string python =
            std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        const std::string cmd = python + " '" + std::string(TESSARKA_SOURCE_DIR) +
                                "/tests/fixtures/zotero/make_zotero_db.py' cases '" + dir.path().string() +
                                "'";
        return std::system(cmd.c_str()) == 0;
    }();
    if (!built) std::abort();
    return dir.path();
}

class LogLines {
  public:
    LogSink sink() {
        return [this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        };
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace tessarka::zotero::testing
