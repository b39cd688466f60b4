/*
 * Reads files that were dropped on the program and encodes their names and bytes as JSON. Only
 * paths recorded in the DroppedPathRegistry that are regular files are read; others are skipped
 * without an error, while a bad name or a failed read fails the whole request. With an executor,
 * continue_call and ReadJob hand one shared ReadCall back and forth, one file at a time, until the
 * reply is called; without one, read_inline does the same work in a loop.
 */
#include "main/drop.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "support/fd.h"
#include "support/json_writer.h"
#include "support/utf8.h"

namespace tessarka {
namespace {

// A path that cannot be examined, such as a missing file, counts as not regular and is therefore
// skipped, not reported.
bool is_regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);  // follows links
}

// Built from the request before filtering, so the count includes paths that are skipped later. An
// empty request gives "requested_paths=0 paths=[]".
std::string request_line(const std::vector<std::string>& paths) {
    std::string line = fmt::format("[dnd/read] requested_paths={} paths=[", paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i) line += ", ";
        line += utf8::debug_quote(paths[i]);
    }
    line += ']';
    return line;
}

std::string read_failure(const std::string& path, const std::string& reason) {
    return fmt::format("Failed to read dropped file {}: {}", path, reason);
}

// The state of one call, carried from read to read.
struct ReadCall {
    std::vector<std::string> paths;
    // Index of the path being examined or read; it moves on only when that path is skipped or its
    // read has succeeded, so an error can still name the right file.
    std::size_t next = 0;
    std::vector<DroppedFile> files;
    // Not owned: the registry must live until the reply has been called.
    const DroppedPathRegistry* registry = nullptr;
    BlockingExecutor blocking;
    DroppedFilesReply reply;
};

void continue_call(std::shared_ptr<ReadCall> call);

// One whole-file read on the blocking pool. If the job is destroyed without having run, the
// read counts as failed, so the call still answers exactly once.
struct ReadJob {
    std::shared_ptr<ReadCall> call;
    std::string name;
    bool ran = false;

    void run() {
        // Set before the read, so that the destructor does not finish the call again once the job
        // has started.
        ran = true;
        const std::string& path = call->paths[call->next];
        Result<std::vector<std::uint8_t>> bytes = Err("background task failed");
        try {
            bytes = read_whole_file(path);
        } catch (...) {
            bytes = Err("background task failed");
        }
        finish(std::move(bytes));
    }

    void finish(Result<std::vector<std::uint8_t>> bytes) {
        // Emptying the member marks the job as finished and passes ownership on, to the next job
        // or to the end of this function.
        auto c = std::move(call);
        if (!bytes) {
            c->reply(Err(read_failure(c->paths[c->next], bytes.error())));
            return;
        }
        c->files.push_back(DroppedFile{std::move(name), std::move(bytes).value()});
        ++c->next;
        continue_call(std::move(c));
    }

    // Runs when the last copy of the posted closure goes away. Exceptions are swallowed because
    // one that left a destructor would end the process.
    ~ReadJob() {
        if (!ran && call) {
            try {
                finish(Err("background task failed"));
            } catch (...) {
            }
        }
    }
};

void continue_call(std::shared_ptr<ReadCall> call) {
    // With a readable A, an unrecorded B and a readable C, A is posted at index 0 and finish moves
    // to 1; the loop skips B, posts C at 2, and the next round ends at 3 with two files. If
    // nothing qualifies, the reply is an empty list.
    for (; call->next < call->paths.size(); ++call->next) {
        const std::string& path = call->paths[call->next];
        if (!call->registry->contains(path) || !is_regular_file(path)) continue;
        auto name = dropped_file_name(path);
        if (!name) {
            call->reply(Err(std::move(name).error()));
            return;
        }
        auto job = std::make_shared<ReadJob>();
        job->call = call;
        job->name = std::move(name).value();
        // Copied out because the job may run and release the ReadCall before the executor returns;
        // calling the member directly could destroy it during its own call.
        auto blocking = call->blocking;
        call.reset();  // the job now owns the call
        blocking([job = std::move(job)] { job->run(); });
        return;
    }
    auto reply = std::move(call->reply);
    reply(std::move(call->files));
}

// The first failure discards the files already read. Unlike ReadJob, this loop lets an exception
// from a read pass to the caller.
Result<std::vector<DroppedFile>> read_inline(const std::vector<std::string>& paths,
                                             const DroppedPathRegistry& registry) {
    std::vector<DroppedFile> files;
    for (const auto& path : paths) {
        if (!registry.contains(path) || !is_regular_file(path)) continue;
        auto name = dropped_file_name(path);
        if (!name) return Err(std::move(name).error());
        auto bytes = read_whole_file(path);
        if (!bytes) return Err(read_failure(path, bytes.error()));
        files.push_back(DroppedFile{std::move(name).value(), std::move(bytes).value()});
    }
    return files;
}

}  // namespace

void DroppedPathRegistry::record(const std::vector<std::string>& paths) {
    std::lock_guard lock(mutex_);
    for (const auto& p : paths) paths_.insert(p);
}

// Locked because continue_call also runs inside jobs, possibly while another thread is recording a
// drop.
bool DroppedPathRegistry::contains(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return paths_.find(path) != paths_.end();
}

DroppedPathRegistry& dropped_path_registry() {
    static DroppedPathRegistry registry;
    return registry;
}

// Works on the text alone and splits at both kinds of slash. "docs\a.pdf/" yields "a.pdf", and
// "docs/." yields "docs"; "/" and "docs/.." are errors.
Result<std::string> dropped_file_name(std::string_view path) {
    std::string_view last;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        const std::size_t end = path.find_first_of("/\\", pos);
        const std::string_view part =
            path.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (!part.empty() && part != ".") last = part;
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    if (last.empty() || last == ".." || !utf8::is_valid(last)) return Err("Invalid dropped file name");
    return std::string(last);
}

void read_dropped_files(std::vector<std::string> paths, const DroppedPathRegistry& registry,
                        BlockingExecutor blocking, const LogSink& log, DroppedFilesReply reply) {
    log(request_line(paths));
    // An empty executor means the files are read on the calling thread, with the reply called
    // before this function returns.
    if (!blocking) {
        reply(read_inline(paths, registry));
        return;
    }
    auto call = std::make_shared<ReadCall>();
    call->paths = std::move(paths);
    call->registry = &registry;
    call->blocking = std::move(blocking);
    call->reply = std::move(reply);
    continue_call(std::move(call));
}

Result<std::vector<DroppedFile>> read_dropped_files_inline(const std::vector<std::string>& paths,
                                                           const DroppedPathRegistry& registry,
                                                           const LogSink& log) {
    log(request_line(paths));
    return read_inline(paths, registry);
}

std::string dropped_files_json(const std::vector<DroppedFile>& files) {
    // Each byte value's decimal digits and the comma after it, looked up instead of computed:
    // the answer is several times the size of the files, so this loop is the command's hot path.
    struct Digits {
        // "255," fills all four bytes, so there is no terminator and `len` is the only measure of
        // the text.
        char text[4];
        std::uint8_t len;  // digits plus the comma
    };
    static const auto table = [] {
        std::array<Digits, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const std::string s = std::to_string(i) + ",";
            std::memcpy(t[i].text, s.data(), s.size());
            t[i].len = static_cast<std::uint8_t>(s.size());
        }
        return t;
    }();

    std::string out = "[";
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i) out += ',';
        out += "{\"name\":";
        append_json_string(out, files[i].name);
        out += ",\"bytes\":[";
        const auto& bytes = files[i].bytes;
        // For the bytes 7 and 255 the sum is 2 + 4 = 6, the buffer grows by 9 and the final cut
        // keeps 5 characters, "7,255". Three spare bytes suffice because an entry is at least two
        // long, so a copy runs at most two past its end.
        std::size_t size = 0;
        for (std::uint8_t b : bytes) size += table[b].len;
        const std::size_t start = out.size();
        out.resize(start + size + 3);  // slack for the last four-byte copy
        char* p = out.data() + start;
        for (std::uint8_t b : bytes) {
            std::memcpy(p, table[b].text, 4);  // copies past the comma are overwritten by the next value
            p += table[b].len;
        }
        // An empty file has size 0, where subtracting one would wrap around; it is written as
        // "[]".
        out.resize(start + (size ? size - 1 : 0));  // drops the slack and the last comma
        out += "]}";
    }
    out += ']';
    return out;
}

}  // namespace tessarka
