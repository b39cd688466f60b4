// Temporary copies of the PDF store: the writer in their names, and the sweep that removes those of
// writers that no longer run.
#include "services/file_store/stale_temp_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/native/temp_dir.h"

namespace tessarka::file_store {
namespace {

namespace fs = std::filesystem;
using tessarka::testing::TempDir;

std::string name_of(const TempFileWriter& w, std::string_view random = "a1B2c3") {
    return ".incoming-" + std::to_string(w.pid) + "-" + std::to_string(w.start) + "-" + std::string(random) +
           ".part";
}

// The writer this process puts in its own names.
TempFileWriter own_writer() {
    const std::string pattern = fs::path(temp_file_pattern("/x")).filename().string();
    auto writer = temp_file_writer(std::string(pattern).replace(pattern.find("XXXXXX"), 6, "abcdef"));
    EXPECT_TRUE(writer.has_value()) << pattern;
    return writer.value_or(TempFileWriter{});
}

// The id of a process that has ended (and been reaped).
std::int64_t ended_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(StaleTempFiles, TheNameCarriesTheWriter) {
    const TempFileWriter self = own_writer();
    EXPECT_EQ(self.pid, ::getpid());
    EXPECT_TRUE(temp_file_writer_alive(self));

    const std::string pattern = temp_file_pattern("/store/files");
    EXPECT_TRUE(pattern.starts_with("/store/files/.incoming-" + std::to_string(::getpid()) + "-")) << pattern;
    EXPECT_TRUE(pattern.ends_with("-XXXXXX.part")) << pattern;

    struct Case {
        std::string name;
        std::optional<TempFileWriter> writer;
    };
    const Case cases[] = {
        {".incoming-42-1234-aZ09bY.part", TempFileWriter{42, 1234}},
        {".incoming-Ab12Cd.part", std::nullopt},  // written before names carried the writer
        {".incoming-42-1234-aZ09b.part", std::nullopt},
        {".incoming-42-1234-aZ0-bY.part", std::nullopt},
        {".incoming-42-x-aZ09bY.part", std::nullopt},
        {".incoming--1234-aZ09bY.part", std::nullopt},
        {".incoming-0-1234-aZ09bY.part", std::nullopt},
        {".incoming-42-1234-aZ09bY.pdf", std::nullopt},
        {"incoming-42-1234-aZ09bY.part", std::nullopt},
        {"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855.pdf", std::nullopt},
        {".incoming-99999999999999999999999-1-aZ09bY.part", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(temp_file_writer(c.name), c.writer) << c.name;
}

TEST(StaleTempFiles, TheSweepRemovesOnlyFilesOfEndedWriters) {
    TempDir dir;
    const TempFileWriter self = own_writer();
    const std::int64_t ended = ended_pid();
    const std::string managed = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855.pdf";

    struct Entry {
        std::string name;
        bool stays;
    };
    const std::vector<Entry> files = {
        {name_of(self), true},                         // this process writes it
        {name_of({self.pid, self.start + 1}), false},  // an earlier process with this id
        {name_of({ended, self.start}), false},         // its writer has ended
        {name_of({ended, 0}, "zzzzzz"), false},
        {".incoming-Ab12Cd.part", true},  // no writer in the name: left alone
        {managed, true},
        {"notes.txt", true},
    };
    for (const auto& f : files) tessarka::testing::write_file(dir / f.name, "%PDF-1.4 x");
    // Only regular files go: a folder or a link with such a name stays.
    fs::create_directory(dir / name_of({ended, 1}, "folder"));
    fs::create_symlink(dir / managed, dir / name_of({ended, 2}, "link00"));

    const std::size_t removed = remove_stale_temp_files(dir.path());

    std::vector<std::string> expected;
    for (const auto& f : files)
        if (f.stays) expected.push_back(f.name);
    expected.push_back(name_of({ended, 1}, "folder"));
    expected.push_back(name_of({ended, 2}, "link00"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(dir.path()), expected);
    EXPECT_EQ(removed, 3u);

    EXPECT_EQ(remove_stale_temp_files(dir / "missing"), 0u);
}

}  // namespace
}  // namespace tessarka::file_store
