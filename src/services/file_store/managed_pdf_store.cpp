#include "services/file_store/managed_pdf_store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "repositories/files.h"
#include "services/file_store/stale_temp_files.h"
#include "support/fd.h"
#include "support/fs.h"

namespace tessarka::file_store {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSourceMissing = "source file does not exist";
constexpr std::string_view kSourceNotFile = "source path is not a file";
constexpr std::string_view kNotPdf = "only pdf files are supported";
constexpr std::string_view kNoSha256 = "SHA-256 is not available";
constexpr std::string_view kDigestFailed = "SHA-256 digest failed";

// How much of a large copy is written before its disk writes are started, so that the final
// flush has little left to wait for.
constexpr off_t kWritebackChunk = 8 << 20;
// How much of a large copy is written between two flushes beside the copy.
constexpr off_t kFlushChunk = 48 << 20;

Err os_error(int code) {
    return Err(os_error_text(code));
}

// A temporary file of the store folder, unlinked when it goes unless it was moved away.
class TempFile {
  public:
    TempFile() = default;
    TempFile(TempFile&& other) noexcept
        : fd_(std::move(other.fd_)), path_(std::exchange(other.path_, std::string())) {}
    TempFile& operator=(TempFile&& other) noexcept {
        if (this != &other) {
            remove();
            fd_ = std::move(other.fd_);
            path_ = std::exchange(other.path_, std::string());
        }
        return *this;
    }
    ~TempFile() { remove(); }

    // Creates a new file with a unique name in `dir` (exclusive creation, mode 0600, open for
    // reading and writing). The names begin with a '.' and end in ".part", so none can ever be
    // taken for a managed name, and name this process, so that one left by a killed process can
    // be recognised and removed (stale_temp_files.h).
    Status create(const fs::path& dir) {
        std::string pattern = temp_file_pattern(dir);
        const int fd = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
        if (fd < 0) return os_error(errno);
        remove();
        fd_.reset(fd);
        path_ = std::move(pattern);
        return Ok();
    }
    bool exists() const noexcept { return !path_.empty(); }
    int fd() const noexcept { return fd_.get(); }
    bool is_open() const noexcept { return fd_.is_open(); }
    const std::string& path() const noexcept { return path_; }
    int close() noexcept { return fd_.close(); }
    // Closes and unlinks the file now.
    void remove() noexcept {
        fd_.close();
        if (!path_.empty()) ::unlink(path_.c_str());
        path_.clear();
    }
    // The file now stands under another name: nothing left to clean up.
    void release() noexcept {
        fd_.close();
        path_.clear();
    }

  private:
    Fd fd_;
    std::string path_;
};

// Writes all of `data`, going on after short writes; answers 0 or the errno of the failing write.
int write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

std::string to_hex(const unsigned char* bytes, unsigned int size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0f];
    }
    return out;
}

// A buffer of kCopyBufferSize bytes, made on first use and kept; never zero-filled, since every
// byte of it is written before it is read.
class LazyBuffer {
  public:
    unsigned char* get() {
        if (!bytes_) bytes_.reset(new unsigned char[kCopyBufferSize]);
        return bytes_.get();
    }

  private:
    std::unique_ptr<unsigned char[]> bytes_;
};

// One SHA-256 context, set up once and started afresh for every file.
class Sha256 {
  public:
    Sha256() : md_(EVP_MD_fetch(nullptr, "SHA256", nullptr)), ctx_(EVP_MD_CTX_new()) {}
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    ~Sha256() {
        EVP_MD_CTX_free(ctx_);
        EVP_MD_free(md_);
    }
    bool start() { return md_ && ctx_ && EVP_DigestInit_ex2(ctx_, md_, nullptr) == 1; }
    bool update(const unsigned char* data, std::size_t size) {
        return EVP_DigestUpdate(ctx_, data, size) == 1;
    }
    // The lower-case hexadecimal digest, or nothing when the library fails.
    std::optional<std::string> finish() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(ctx_, digest, &size) != 1) return std::nullopt;
        return to_hex(digest, size);
    }

  private:
    EVP_MD* md_;
    EVP_MD_CTX* ctx_;
};

// What one thread needs to copy and hash: made once per thread, reused for every file (a small
// copy uses the first buffer only).
struct CopyTools {
    Sha256 sha;
    std::array<LazyBuffer, kCopySlots> buffers;
};

// Reads up to `size` bytes at the source's offset: the count, 0 at its end, or -errno.
ssize_t read_some(int fd, unsigned char* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0) return n;
        if (errno != EINTR) return -errno;
    }
}

// Write-behind for a large copy. The disk writes of each finished chunk are started at once
// (sync_file_range), and a helper thread makes what has been written so far durable now and then
// (fdatasync) while the copy goes on: a flush also has to push the written data through the
// device's own cache, which costs about as much as the writes themselves, so done in pieces beside
// the copy it leaves the final flush only the last piece. A failing flush fails the copy (its
// error would not be reported again to the final one).
class Writeback {
  public:
    explicit Writeback(int fd) : fd_(fd), flusher_([this] { run(); }) {}
    Writeback(const Writeback&) = delete;
    Writeback& operator=(const Writeback&) = delete;
    ~Writeback() { (void)stop(); }

    void written(std::size_t n) {
        written_ += static_cast<off_t>(n);
        if (written_ - started_ >= kWritebackChunk) {
            ::sync_file_range(fd_, started_, written_ - started_, SYNC_FILE_RANGE_WRITE);
            started_ = written_;
        }
        if (written_ - flush_asked_ >= kFlushChunk) {
            flush_asked_ = written_;
            {
                std::lock_guard lock(mutex_);
                flush_wanted_ = true;
            }
            changed_.notify_one();
        }
    }

    // Waits for the helper's flush, if one runs; answers the errno of a failed one, else 0.
    int stop() {
        if (flusher_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                done_ = true;
            }
            changed_.notify_one();
            flusher_.join();
        }
        return error_;
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return flush_wanted_ || done_; });
            if (done_) return;
            flush_wanted_ = false;
            lock.unlock();
            const int code = ::fdatasync(fd_) == 0 ? 0 : errno;
            lock.lock();
            if (code != 0 && error_ == 0) error_ = code;
        }
    }

    const int fd_;
    off_t written_ = 0;      // bytes written so far
    off_t started_ = 0;      // disk writes started up to here
    off_t flush_asked_ = 0;  // a flush was asked for when this much was written
    std::mutex mutex_;
    std::condition_variable changed_;
    bool flush_wanted_ = false;
    bool done_ = false;
    int error_ = 0;
    std::thread flusher_;  // last: started once everything above is set up
};

// The hashing side of a large copy: chunk k lies in buffer k % kCopySlots; the copying thread
// hands each chunk over as soon as it is read and writes it meanwhile, and reuses a buffer only
// once its chunk is hashed.
struct HashPipeline {
    std::mutex mutex;
    std::condition_variable changed;
    std::array<std::size_t, kCopySlots> sizes{};
    std::size_t read = 0;    // chunks handed over
    std::size_t hashed = 0;  // chunks hashed
    bool end = false;        // no chunk will follow
    bool failed = false;     // the digest failed: the copy stops
};

// Copies the source into `target` in one pass, each chunk read once into a buffer that is both
// written and hashed, and answers the digest of exactly the bytes written, so that the name always
// fits the content even when the source changes meanwhile. A large source is hashed on a helper
// thread while this one reads and writes, and its disk writes are started as it goes.
Result<std::string> copy_and_digest(int source, int target, off_t source_size, CopyTools& tools) {
    Sha256& sha = tools.sha;
    if (!sha.start()) return Err(std::string(kNoSha256));

    if (source_size < static_cast<off_t>(kOverlapCopyMin)) {
        unsigned char* bytes = tools.buffers[0].get();
        for (;;) {
            const ssize_t n = read_some(source, bytes, kCopyBufferSize);
            if (n < 0) return os_error(static_cast<int>(-n));
            if (n == 0) break;
            if (!sha.update(bytes, static_cast<std::size_t>(n))) return Err(std::string(kDigestFailed));
            if (const int code = write_all(target, bytes, static_cast<std::size_t>(n)); code != 0)
                return os_error(code);
        }
    } else {
        std::array<unsigned char*, kCopySlots> buffers{};
        for (std::size_t i = 0; i < kCopySlots; ++i) buffers[i] = tools.buffers[i].get();
        HashPipeline pipe;
        Writeback writeback(target);  // before the hasher: its thread is joined on every way out
        std::thread hasher([&] {
            for (;;) {
                std::size_t chunk = 0, size = 0;
                {
                    std::unique_lock lock(pipe.mutex);
                    pipe.changed.wait(lock, [&] { return pipe.hashed < pipe.read || pipe.end; });
                    if (pipe.hashed == pipe.read) return;
                    chunk = pipe.hashed;
                    size = pipe.sizes[chunk % kCopySlots];
                }
                const bool ok = sha.update(buffers[chunk % kCopySlots], size);
                {
                    std::lock_guard lock(pipe.mutex);
                    ++pipe.hashed;
                    pipe.failed = pipe.failed || !ok;
                }
                pipe.changed.notify_all();
                if (!ok) return;
            }
        });
        int error = 0;
        for (std::size_t chunk = 0;; ++chunk) {
            {
                std::unique_lock lock(pipe.mutex);
                pipe.changed.wait(lock, [&] { return chunk - pipe.hashed < kCopySlots || pipe.failed; });
                if (pipe.failed) break;
            }
            unsigned char* bytes = buffers[chunk % kCopySlots];
            const ssize_t n = read_some(source, bytes, kCopyBufferSize);
            if (n <= 0) {
                error = n < 0 ? static_cast<int>(-n) : 0;
                break;
            }
            {
                std::lock_guard lock(pipe.mutex);
                pipe.sizes[chunk % kCopySlots] = static_cast<std::size_t>(n);
                ++pipe.read;
            }
            pipe.changed.notify_all();
            if ((error = write_all(target, bytes, static_cast<std::size_t>(n))) != 0) break;
            writeback.written(static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(pipe.mutex);
            pipe.end = true;
        }
        pipe.changed.notify_all();
        hasher.join();
        if (const int flush_error = writeback.stop(); error == 0) error = flush_error;
        if (error != 0) return os_error(error);
        if (pipe.failed) return Err(std::string(kDigestFailed));
    }

    auto digest = sha.finish();
    if (!digest) return Err(std::string(kDigestFailed));
    return std::move(*digest);
}

// Moves `from` to `to` unless something already stands at `to`: true when moved, false when the
// name was taken (then `from` is left as it is).
Result<bool> move_no_replace(const std::string& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int code = errno;
    if (code == EEXIST) return false;
    if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) return os_error(code);
    // A file system without the no-replace rename: a hard link fails in the same way when the name
    // is taken, and the temporary name is dropped after it.
    if (::link(from.c_str(), to.c_str()) != 0) {
        code = errno;
        if (code == EEXIST) return false;
        return os_error(code);
    }
    ::unlink(from.c_str());
    return true;
}

// One copy of a batch: what add() was given, then what became of it.
struct BatchCopy {
    db::AppDataDir app_data_dir{Err(std::string())};
    std::string account_id;
    std::string source;
    std::size_t index = 0;  // its place among the answers

    int folder_fd = -1;  // the store folder's, held by the batch
    fs::path target;
    std::string name;
    std::string sha256;
    TempFile temp;                       // the new copy until it is moved; empty otherwise
    std::optional<std::size_t> same_as;  // the copy of this batch that holds the same content
    std::optional<std::string> error;    // the copy's failure, or that of flushing or moving it
    bool moved = false;
    bool answered_new = false;  // a copy with this content has answered `alreadyExists` false
};

// Flushes new copies to disk, then moves each to its managed name without replacing anything, then
// flushes the folders that gained a name. One copy whose file is still open is flushed alone;
// otherwise one sync of each store folder's file system flushes them all, far cheaper than a flush
// (and a journal commit) per file, at the price of writing out whatever else is pending on that file
// system. Only a copy that has reached the disk is given its name.
void flush_and_move(const std::vector<BatchCopy*>& copies) {
    std::vector<int> folders;
    for (const BatchCopy* copy : copies)
        if (std::find(folders.begin(), folders.end(), copy->folder_fd) == folders.end())
            folders.push_back(copy->folder_fd);

    if (copies.size() == 1 && copies.front()->temp.is_open()) {
        BatchCopy& copy = *copies.front();
        if (!copy.error && ::fsync(copy.temp.fd()) != 0) copy.error = os_error_text(errno);
    } else {
        for (const int folder : folders) {
            if (::syncfs(folder) == 0) continue;
            const std::string text = os_error_text(errno);
            for (BatchCopy* copy : copies)
                if (copy->folder_fd == folder && !copy->error) copy->error = text;
        }
    }

    std::vector<int> gained;
    for (BatchCopy* copy : copies) {
        if (const int code = copy->temp.close(); code != 0 && !copy->error) copy->error = os_error_text(code);
        if (copy->error) continue;
        auto moved = move_no_replace(copy->temp.path(), copy->target);
        if (!moved) {
            copy->error = std::move(moved).error();
        } else if (*moved) {
            copy->temp.release();
            copy->moved = true;
            if (std::find(gained.begin(), gained.end(), copy->folder_fd) == gained.end())
                gained.push_back(copy->folder_fd);
        }
        // Unless it was moved, the temporary file is removed with the copy.
    }
    // Makes the new directory entries durable. A failure here is not the caller's concern: the
    // complete files stand under their names either way.
    for (const int folder : gained) ::fsync(folder);
}

}  // namespace

struct ManagedPdfBatch::State {
    // A store folder the batch writes into. Opened before its first copy is written, so that a
    // sync through it also reports write-back errors of that copy that happened in between.
    struct Folder {
        fs::path path;
        Fd fd;
    };

    // The checks and the copy of one source, on the calling thread or a worker. A new copy keeps
    // its temporary file; `keep_open` keeps it open too (for a flush of its own, should it stay
    // the only one).
    void make(BatchCopy& copy, CopyTools& tools, bool keep_open) {
        try {
            TempFile temp;
            auto made = copy_into_temp(copy, tools, temp);
            if (!made) {
                copy.error = std::move(made).error();
                return;
            }
            settle(copy, std::move(temp), keep_open);
        } catch (const std::exception& e) {
            copy.error = e.what();
        }
    }

    Status copy_into_temp(BatchCopy& copy, CopyTools& tools, TempFile& temp) {
        // A path with a NUL in it cannot name anything on this system.
        const std::string& source = copy.source;
        const bool malformed = source.find('\0') != std::string::npos;
        struct stat st {};
        if (malformed || ::stat(source.c_str(), &st) != 0) return Err(std::string(kSourceMissing));
        if (!S_ISREG(st.st_mode)) return Err(std::string(kSourceNotFile));
        if (!has_pdf_extension(source)) return Err(std::string(kNotPdf));

        auto account_folder = db::account_dir(copy.app_data_dir, copy.account_id);
        TSR_TRY(account_folder);
        const fs::path files_dir = *account_folder / "files";
        TSR_TRY(create_dir_all(files_dir));
        auto folder = folder_fd(files_dir);
        TSR_TRY(folder);

        // Non-blocking, so that a FIFO put in the file's place since the check cannot hold the
        // open; the kind is checked again on what was actually opened.
        Fd input(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!input.is_open()) return os_error(errno);
        if (::fstat(input.get(), &st) != 0) return os_error(errno);
        if (!S_ISREG(st.st_mode)) return Err(std::string(kSourceNotFile));
        if (st.st_size >= static_cast<off_t>(kOverlapCopyMin))
            ::posix_fadvise(input.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

        TSR_TRY(temp.create(files_dir));
        auto digest = copy_and_digest(input.get(), temp.fd(), st.st_size, tools);
        TSR_TRY(digest);
        copy.folder_fd = *folder;
        copy.name = *digest + ".pdf";
        copy.target = files_dir / copy.name;
        copy.sha256 = std::move(digest).value();
        return Ok();
    }

    Result<int> folder_fd(const fs::path& path) {
        std::lock_guard lock(mutex);
        for (const auto& folder : folders)
            if (folder.path == path) return folder.fd.get();
        Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.is_open()) return os_error(errno);
        const int raw = fd.get();
        folders.push_back(Folder{path, std::move(fd)});
        return raw;
    }

    // A content already stored, or already copied by this batch, needs neither the flush nor the
    // move; the temporary file goes. The move refuses a taken name all the same, for an entry that
    // appears in the meantime.
    void settle(BatchCopy& copy, TempFile temp, bool keep_open) {
        std::lock_guard lock(mutex);
        if (const auto holder = holder_by_target.find(copy.target.native());
            holder != holder_by_target.end()) {
            copy.same_as = holder->second;
            return;
        }
        struct stat st {};
        if (::lstat(copy.target.c_str(), &st) == 0) return;
        if (keep_open) {
            if (open_copy) {
                if (const int code = open_copy->temp.close(); code != 0)
                    open_copy->error = os_error_text(code);
            }
            open_copy = &copy;
        } else if (const int code = temp.close(); code != 0) {
            copy.error = os_error_text(code);
        }
        copy.temp = std::move(temp);
        holder_by_target.emplace(copy.target.native(), copy.index);
    }

    // Starts the workers on first use; false when none could be started.
    bool start_workers() {
        if (!workers.empty()) return true;
        for (std::size_t i = 0; i < worker_count; ++i) {
            try {
                workers.emplace_back([this] { run_worker(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        return !workers.empty();
    }

    void run_worker() {
        CopyTools tools;
        for (;;) {
            BatchCopy* copy = nullptr;
            {
                std::unique_lock lock(queue_mutex);
                queue_changed.wait(lock, [&] { return !queue.empty() || closing; });
                if (queue.empty()) return;
                copy = queue.front();
                queue.pop_front();
            }
            make(*copy, tools, false);
        }
    }

    // Waits until the workers have made every copy handed to them.
    void stop_workers() {
        if (workers.empty()) return;
        {
            std::lock_guard lock(queue_mutex);
            closing = true;
        }
        queue_changed.notify_all();
        for (auto& worker : workers) worker.join();
        workers.clear();
        closing = false;
    }

    std::size_t worker_count = 0;
    CopyTools tools;               // the calling thread's
    std::deque<BatchCopy> copies;  // a deque, so that a copy stays where it is while others are added

    std::mutex mutex;  // guards the three below while workers run
    std::vector<Folder> folders;
    std::unordered_map<std::string, std::size_t> holder_by_target;
    BatchCopy* open_copy = nullptr;

    std::mutex queue_mutex;
    std::condition_variable queue_changed;
    std::deque<BatchCopy*> queue;
    bool closing = false;
    std::vector<std::thread> workers;

    // Waits for the workers, then flushes and names every new copy.
    void flush_and_name() {
        stop_workers();
        std::vector<BatchCopy*> new_copies;
        for (auto& copy : copies)
            if (copy.temp.exists()) new_copies.push_back(&copy);
        flush_and_move(new_copies);
        open_copy = nullptr;
    }

    std::thread finisher;  // runs flush_and_name() after finish_in_background()

    ~State() {  // before any copy or folder goes
        if (finisher.joinable()) finisher.join();
        stop_workers();
    }
};

ManagedPdfBatch::ManagedPdfBatch(Copying copying) : state_(std::make_unique<State>()) {
    if (copying == Copying::Parallel)
        state_->worker_count =
            std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxCopyWorkers);
}
ManagedPdfBatch::~ManagedPdfBatch() = default;

std::size_t ManagedPdfBatch::add(const db::AppDataDir& app_data_dir, std::string_view account_id,
                                 std::string_view source_path) {
    State& s = *state_;
    BatchCopy& copy = s.copies.emplace_back();
    const std::size_t index = s.copies.size() - 1;
    copy.index = index;
    copy.app_data_dir = app_data_dir;
    copy.account_id = std::string(account_id);
    copy.source = std::string(source_path);
    if (s.worker_count > 0 && s.start_workers()) {
        {
            std::lock_guard lock(s.queue_mutex);
            s.queue.push_back(&copy);
        }
        s.queue_changed.notify_one();
    } else {
        s.make(copy, s.tools, true);
    }
    return index;
}

void ManagedPdfBatch::finish_in_background() {
    State& s = *state_;
    if (s.finisher.joinable()) return;
    try {
        s.finisher = std::thread([&s] {
            try {
                s.flush_and_name();
            } catch (...) {
                // A copy left unnamed answers that nothing stands under its name.
            }
        });
    } catch (const std::system_error&) {
        // finish() does it on the calling thread.
    }
}

std::vector<Result<records::ManagedFileCopyResult>> ManagedPdfBatch::finish() {
    State& s = *state_;
    if (s.finisher.joinable()) {
        s.finisher.join();
    } else {
        s.flush_and_name();
    }

    std::vector<Result<records::ManagedFileCopyResult>> answers;
    answers.reserve(s.copies.size());
    for (auto& copy : s.copies) {
        if (copy.error) {
            answers.emplace_back(Err(*copy.error));
            continue;
        }
        BatchCopy& holder = copy.same_as ? s.copies[*copy.same_as] : copy;
        if (holder.error) {
            answers.emplace_back(Err(*holder.error));
            continue;
        }
        struct stat st {};
        if (::stat(copy.target.c_str(), &st) != 0) {
            answers.emplace_back(os_error(errno));
            continue;
        }
        records::ManagedFileCopyResult result;
        result.managed_rel_path = copy.name;
        result.absolute_path = db::path_text(copy.target);
        result.sha256 = copy.sha256;
        result.file_size = static_cast<std::int64_t>(st.st_size);
        result.mime_type = std::string(kPdfMimeType);
        // Of the copies of one content, the first added is the one that made the stored copy,
        // whichever of them a worker finished first.
        result.already_exists = !holder.moved || holder.answered_new;
        if (holder.moved) holder.answered_new = true;
        answers.emplace_back(std::move(result));
    }

    s.copies.clear();  // removes the temporary files that were not moved
    s.folders.clear();
    s.holder_by_target.clear();
    return answers;
}

bool has_pdf_extension(std::string_view path) {
    const auto separator = path.find_last_of("/\\");
    const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    if (name == "..") return false;
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view ext = name.substr(dot + 1);
    if (ext.size() != 3) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(ext[0]) == 'p' && lower(ext[1]) == 'd' && lower(ext[2]) == 'f';
}

std::optional<fs::path> managed_file_path(const fs::path& account_folder, std::string_view managed_rel_path) {
    if (managed_rel_path.empty() || managed_rel_path == "." || managed_rel_path == "..") return std::nullopt;
    if (managed_rel_path.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return std::nullopt;
    return account_folder / "files" / fs::path(std::string(managed_rel_path));
}

Result<records::ManagedFileCopyResult> store_managed_pdf(const db::AppDataDir& app_data_dir,
                                                         std::string_view account_id,
                                                         std::string_view source_path) {
    ManagedPdfBatch batch;
    const std::size_t index = batch.add(app_data_dir, account_id, source_path);
    auto answers = batch.finish();
    return std::move(answers[index]);
}

Result<records::ManagedPdfLocation> open_managed_pdf(const db::AppDataDir& app_data_dir,
                                                     std::string_view account_id, std::string_view item_id) {
    std::optional<records::LocalFileRecord> file;
    {
        auto conn = db::open_account_db(app_data_dir, account_id);
        TSR_TRY(conn);
        auto row = repositories::get_primary_file(*conn, account_id, item_id);
        TSR_TRY(row);
        file = std::move(row).value();
    }  // the connection closes here, before the file system is looked at
    if (!file) return Err("managed pdf not found");

    auto account_folder = db::account_dir(app_data_dir, account_id);
    TSR_TRY(account_folder);
    const auto path = managed_file_path(*account_folder, file->managed_rel_path);
    struct stat st {};
    if (!path || ::stat(path->c_str(), &st) != 0) return Err("managed pdf file does not exist");

    records::ManagedPdfLocation location;
    location.item_id = std::string(item_id);
    location.absolute_path = db::path_text(*path);
    location.managed_rel_path = file->managed_rel_path;
    return location;
}

}  // namespace tessarka::file_store
