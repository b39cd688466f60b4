// Temporary copies of the managed PDF store that no running process will finish.
//
// A copy is written to a temporary file of the store folder before it gets its managed name. The
// file's name carries the writing process: its id and its start time (in clock ticks since boot,
// as the kernel reports it), so that a file left by a process that was killed can be told from
// one that a running process is still writing, even after the id has been given to another
// process. Names: ".incoming-<pid>-<start>-XXXXXX.part" (XXXXXX: six letters or digits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessarka::file_store {

// The name pattern for mkostemps (suffix ".part", 5 characters) of a temporary file that this
// process writes in `dir`.
std::string temp_file_pattern(const std::filesystem::path& dir);

// The writer a temporary file's name names.
struct TempFileWriter {
    std::int64_t pid = 0;
    std::uint64_t start = 0;
    bool operator==(const TempFileWriter&) const = default;
};

// The writer of a name made from temp_file_pattern(); nothing for any other name (a managed name,
// a temporary name without a writer, anything else).
std::optional<TempFileWriter> temp_file_writer(std::string_view name);

// True while the process that `writer` names runs: a process with that id exists and started at
// that time (or its start time cannot be read).
bool temp_file_writer_alive(const TempFileWriter& writer);

// Removes the regular files in `files_dir` whose names come from temp_file_pattern() and whose
// writer no longer runs; answers how many went. Nothing else is touched (no managed file, no file
// of a running writer, no folder or link). Failures (no folder, a file that cannot be removed) are
// skipped: the files are only wasted space.
std::size_t remove_stale_temp_files(const std::filesystem::path& files_dir);

}  // namespace tessarka::file_store
