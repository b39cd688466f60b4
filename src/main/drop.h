// Reading dropped files for the pages (read_dropped_files), and the registry of the paths that
// native drop events of this process delivered: only those paths are ever read, so a page cannot
// use the command to read arbitrary files.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "main/log.h"
#include "support/result.h"

namespace tessarka {

// One element of the answer: {"name": <last path component>, "bytes": [<byte values>]}.
struct DroppedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Paths delivered by native drop events. Filled by the main window's event handler on every
// drop; read by read_dropped_files. Thread-safe.
class DroppedPathRegistry {
  public:
    void record(const std::vector<std::string>& paths);
    bool contains(std::string_view path) const;

  private:
    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> paths_;
};

// The registry of this process.
DroppedPathRegistry& dropped_path_registry();

// The file name of a dropped path: its last component, with "/" and "\" both separators,
// trailing separators and a final "." ignored. Fails with "Invalid dropped file name" when there
// is no final name (only a root, or a last component "..") or it is not valid UTF-8.
Result<std::string> dropped_file_name(std::string_view path);

// Runs a job on the pool for blocking work. A job that is dropped without running (the pool
// stopped) or that throws ends its read with "background task failed".
using BlockingExecutor = std::function<void(std::function<void()> job)>;

using DroppedFilesReply = std::function<void(Result<std::vector<DroppedFile>>)>;

// Body of read_dropped_files. Logs the request line, then reads each delivered regular file in
// order, one at a time, each read on `blocking` (inline when empty); paths that were not
// delivered, or that do not name a regular file, are skipped. `reply` is called exactly once,
// possibly on the executor's thread.
void read_dropped_files(std::vector<std::string> paths, const DroppedPathRegistry& registry,
                        BlockingExecutor blocking, const LogSink& log, DroppedFilesReply reply);

// The same with inline reads, answering directly.
Result<std::vector<DroppedFile>> read_dropped_files_inline(const std::vector<std::string>& paths,
                                                           const DroppedPathRegistry& registry,
                                                           const LogSink& log);

// The answer as JSON text: [{"name":"a.pdf","bytes":[37,80,...]}, ...].
std::string dropped_files_json(const std::vector<DroppedFile>& files);

}  // namespace tessarka
