/*
 * Closes descriptors and moves whole buffers through them with POSIX calls, looping over partial
 * transfers and EINTR and turning other failures into os_error_text. read_whole_file keeps its
 * descriptor in an Fd, so an early return closes it too, after the error text has been built from
 * errno.
 */
#include "support/fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/fs.h"

namespace tessarka {

int Fd::close() noexcept {
    if (fd_ < 0) return 0;
    // fd_ becomes -1 before the system call runs, so the destructor cannot close the same number
    // again after a failure, when it may already belong to another open file.
    const int rc = ::close(std::exchange(fd_, -1));
    return rc == 0 ? 0 : errno;
}

Status write_all(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size != 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Err(os_error_text(errno));
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return Ok();
}

Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.is_open()) return Err(os_error_text(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Err(os_error_text(errno));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
    std::size_t filled = 0;
    for (;;) {
        // st_size only sizes the first buffer. Once that is full, the probe looks for the end, so
        // a file of unchanged size finishes without growing the vector.
        if (filled == bytes.size()) {
            // The file grew since fstat (or reports no size): keep reading until the end.
            std::uint8_t probe[8192];
            const ssize_t n = ::read(fd.get(), probe, sizeof probe);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                return Err(os_error_text(errno));
            }
            bytes.insert(bytes.end(), probe, probe + n);
            filled = bytes.size();
            continue;
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (n == 0) {
            bytes.resize(filled);  // the file shrank
            break;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            return Err(os_error_text(errno));
        }
        filled += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace tessarka
