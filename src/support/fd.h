// An owned file descriptor and the whole-file read built on it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/result.h"

namespace tessarka {

// An owned file descriptor, closed when it goes.
class Fd {
  public:
    explicit Fd(int fd = -1) noexcept : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }

    int get() const noexcept { return fd_; }
    bool is_open() const noexcept { return fd_ >= 0; }
    void reset(int fd) noexcept {
        close();
        fd_ = fd;
    }
    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(fd_, -1); }
    // Closes now; answers the errno of a failing close, 0 otherwise (also when nothing was open).
    int close() noexcept;

  private:
    int fd_;
};

// Writes all of `data` to `fd`, going on after interruptions; the error text of a failing write.
Status write_all(int fd, const void* data, std::size_t size);

// Reads a whole file. The file is opened without blocking and without becoming the controlling
// terminal, so a path that turned into a FIFO or a device cannot hang the caller; a file that
// grows or shrinks while it is read is read to its end. Errors are os_error_text's.
Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path);

}  // namespace tessarka
