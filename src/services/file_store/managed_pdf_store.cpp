#include "services/file_store/managed_pdf_store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "repositories/files.h"

namespace tessarka::file_store {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSourceMissing = "source file does not exist";
constexpr std::string_view kSourceNotFile = "source path is not a file";
constexpr std::string_view kNotPdf = "only pdf files are supported";

std::string os_error_text(int code) {
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

Err os_error(int code) {
    return Err(os_error_text(code));
}

// An owned file descriptor, closed when it goes.
class Fd {
  public:
    explicit Fd(int fd = -1) noexcept : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    int get() const noexcept { return fd_; }
    void reset(int fd) noexcept {
        close();
        fd_ = fd;
    }
    // Closes now; answers the errno of a failing close, 0 otherwise.
    int close() noexcept {
        if (fd_ < 0) return 0;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// A temporary file of the store folder, unlinked when it goes unless it was moved away.
class TempFile {
  public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        fd_.close();
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    // Creates a new file with a unique name in `dir` (exclusive creation, mode 0600). The names
    // begin with a '.' and end in ".part", so none can ever be taken for a managed name.
    Status create(const fs::path& dir) {
        std::string pattern = (dir / ".incoming-XXXXXX.part").string();
        const int fd = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
        if (fd < 0) return os_error(errno);
        fd_.reset(fd);
        path_ = std::move(pattern);
        return Ok();
    }
    int fd() const noexcept { return fd_.get(); }
    const std::string& path() const noexcept { return path_; }
    int close() noexcept { return fd_.close(); }
    // The file now stands under another name (or was removed): nothing left to clean up.
    void release() noexcept { path_.clear(); }

  private:
    Fd fd_;
    std::string path_;
};

// Creates a folder and its missing parents; an existing folder is no error, anything else in its
// place is (the error of the failing mkdir).
Status create_dir_all(const fs::path& path) {
    if (path.empty()) return Ok();
    if (::mkdir(path.c_str(), 0777) == 0) return Ok();
    int code = errno;
    struct stat st {};
    if (code != ENOENT) {
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Ok();
        return os_error(code);
    }
    const fs::path parent = path.parent_path();
    if (parent.empty() || parent == path) return os_error(code);
    TSR_TRY(create_dir_all(parent));
    if (::mkdir(path.c_str(), 0777) == 0) return Ok();
    code = errno;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Ok();
    return os_error(code);
}

Status write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return Ok();
}

struct DigestCtxFree {
    void operator()(EVP_MD_CTX* ctx) const noexcept { EVP_MD_CTX_free(ctx); }
};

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

// Writes buffers to the temporary file on a thread of its own, so that the disk work overlaps the
// reading and hashing on the calling thread. Buffers go round between the two: the caller fills a
// free one, hashes it and queues it; the writer writes it and hands it back. A few buffers in all,
// so memory use stays fixed whatever the file's size.
class BufferWriter {
  public:
    static constexpr std::size_t kBuffers = 4;

    explicit BufferWriter(int target) : target_(target) {
        for (std::size_t i = 0; i < kBuffers; ++i)
            free_.push_back(std::make_unique<unsigned char[]>(kCopyBufferSize));
        thread_ = std::thread([this] { run(); });
    }
    BufferWriter(const BufferWriter&) = delete;
    BufferWriter& operator=(const BufferWriter&) = delete;
    ~BufferWriter() { static_cast<void>(finish()); }

    // A free buffer, or nothing once writing has failed.
    std::unique_ptr<unsigned char[]> take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !free_.empty() || !error_.empty(); });
        if (!error_.empty()) return nullptr;
        auto buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
    }

    void queue(std::unique_ptr<unsigned char[]> buffer, std::size_t size) {
        {
            std::lock_guard lock(mutex_);
            full_.push_back(Chunk{std::move(buffer), size});
        }
        changed_.notify_all();
    }

    // Waits until every queued buffer is written; answers the first write error.
    Status finish() {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                done_ = true;
            }
            changed_.notify_all();
            thread_.join();
        }
        if (!error_.empty()) return Err(error_);
        return Ok();
    }

  private:
    struct Chunk {
        std::unique_ptr<unsigned char[]> buffer;
        std::size_t size = 0;
    };

    void run() {
        off_t written = 0;
        off_t flushed = 0;
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !full_.empty() || done_; });
                if (full_.empty()) return;
                chunk = std::move(full_.front());
                full_.pop_front();
            }
            auto written_ok = write_all(target_, chunk.buffer.get(), chunk.size);
            written += static_cast<off_t>(chunk.size);
            // Starts the disk writes while the rest is still read and hashed, so that the final
            // flush has little left to wait for.
            if (written_ok.ok() && written - flushed >= kWritebackChunk) {
                ::sync_file_range(target_, flushed, written - flushed, SYNC_FILE_RANGE_WRITE);
                flushed = written;
            }
            {
                std::lock_guard lock(mutex_);
                if (!written_ok.ok()) {
                    error_ = std::move(written_ok).error();
                    changed_.notify_all();
                    return;
                }
                free_.push_back(std::move(chunk.buffer));
            }
            changed_.notify_all();
        }
    }

    static constexpr off_t kWritebackChunk = 8 << 20;

    const int target_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<unsigned char[]>> free_;
    std::deque<Chunk> full_;
    std::string error_;
    bool done_ = false;
    std::thread thread_;
};

// Streams the source into the temporary file while hashing the very bytes written. Answers the
// lower-case hexadecimal SHA-256 of what was written.
Result<std::string> copy_and_digest(int source, int target) {
    std::unique_ptr<EVP_MD_CTX, DigestCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return Err("SHA-256 is not available");
    BufferWriter writer(target);
    for (;;) {
        auto buffer = writer.take();
        if (!buffer) break;  // the write error is answered by finish()
        ssize_t n = 0;
        do {
            n = ::read(source, buffer.get(), kCopyBufferSize);
        } while (n < 0 && errno == EINTR);
        if (n < 0) return os_error(errno);
        if (n == 0) break;
        const auto size = static_cast<std::size_t>(n);
        if (EVP_DigestUpdate(ctx.get(), buffer.get(), size) != 1) return Err("SHA-256 digest failed");
        writer.queue(std::move(buffer), size);
    }
    TSR_TRY(writer.finish());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &digest_size) != 1) return Err("SHA-256 digest failed");
    return to_hex(digest, digest_size);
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

// Makes the new directory entry durable; the file's data was flushed before the move. A failure
// here is not the caller's concern: the complete file stands under its name either way.
void sync_dir(const fs::path& dir) {
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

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
    // A path with a NUL in it cannot name anything on this system.
    const std::string source(source_path);
    const bool malformed = source.find('\0') != std::string::npos;
    struct stat st {};
    if (malformed || ::stat(source.c_str(), &st) != 0) return Err(std::string(kSourceMissing));
    if (!S_ISREG(st.st_mode)) return Err(std::string(kSourceNotFile));
    if (!has_pdf_extension(source_path)) return Err(std::string(kNotPdf));

    auto account_folder = db::account_dir(app_data_dir, account_id);
    TSR_TRY(account_folder);
    const fs::path files_dir = *account_folder / "files";
    TSR_TRY(create_dir_all(files_dir));

    // Non-blocking, so that a FIFO put in the file's place since the check cannot hold the open;
    // the kind is checked again on what was actually opened.
    Fd input(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (input.get() < 0) return os_error(errno);
    if (::fstat(input.get(), &st) != 0) return os_error(errno);
    if (!S_ISREG(st.st_mode)) return Err(std::string(kSourceNotFile));
    ::posix_fadvise(input.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    TempFile temp;
    TSR_TRY(temp.create(files_dir));
    auto digest = copy_and_digest(input.get(), temp.fd());
    TSR_TRY(digest);
    input.close();

    const std::string name = *digest + ".pdf";
    const fs::path target = files_dir / name;
    // A content already stored needs neither the flush nor the move. The move below refuses a taken
    // name all the same, for an entry that appears in the meantime.
    bool moved = false;
    if (::lstat(target.c_str(), &st) != 0) {
        if (::fsync(temp.fd()) != 0) return os_error(errno);
        if (const int code = temp.close(); code != 0) return os_error(code);
        auto result = move_no_replace(temp.path(), target);
        TSR_TRY(result);
        moved = *result;
    }
    if (moved) {
        temp.release();
        sync_dir(files_dir);
    }
    // Unless it was moved, the temporary file is removed as `temp` goes.

    if (::stat(target.c_str(), &st) != 0) return os_error(errno);

    records::ManagedFileCopyResult result;
    result.managed_rel_path = name;
    result.absolute_path = db::path_text(target);
    result.sha256 = *digest;
    result.file_size = static_cast<std::int64_t>(st.st_size);
    result.mime_type = std::string(kPdfMimeType);
    result.already_exists = !moved;
    return result;
}

Result<records::ManagedFileCopyResult> copy_file_to_managed_store(const db::AppDataDir& app_data_dir,
                                                                  std::string_view account_id,
                                                                  std::string_view source_path) {
    return store_managed_pdf(app_data_dir, account_id, source_path);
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
