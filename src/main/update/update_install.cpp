/*
 * Puts new bytes in place of an executable and hands the process over to it.
 * install_update_executable sets the order: find the path, replace the file, start a waiting
 * child, end this process. The child polls until its parent is gone, so the exit at the end lets
 * the new program start before the wait limit. No signature is checked here; the caller has to
 * verify the bytes first.
 */
#include "main/update/update_install.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <fstream>
#include <iterator>

#include "support/fd.h"
#include "support/fs.h"

namespace tessarka {
namespace {

Result<std::filesystem::path> own_executable() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n < 0) return Err(fmt::format("Failed to find the running executable: {}", os_error_text(errno)));
    // readlink writes no terminating NUL, so the length comes from n.
    return std::filesystem::path(std::string(buf, static_cast<std::size_t>(n)));
}

}  // namespace

Status replace_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> contents) {
    // A bare file name has no parent path; "." keeps the temporary file in the target's folder,
    // which matters because rename cannot cross file systems.
    const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const auto failure = [&](std::string_view why) {
        return Err(fmt::format("Failed to install the update at {}: {}", target.string(), why));
    };

    struct stat old_st {};
    mode_t mode = 0755;
    if (::stat(target.c_str(), &old_st) == 0) mode = old_st.st_mode & 07777;

    // mkostemp overwrites the X's in this string, so afterwards temp holds the real name for
    // unlink and rename.
    std::string temp = (folder / ("." + target.filename().string() + ".update-XXXXXX")).string();
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.is_open()) return failure(os_error_text(errno));
    // The text is built from errno before the call, so close and unlink cannot change it.
    auto fail = [&](std::string text) -> Status {
        fd.close();
        ::unlink(temp.c_str());
        return failure(text);
    };
    if (auto st = write_all(fd.get(), contents.data(), contents.size()); !st) return fail(st.error());
    // mkostemp creates the file with mode 0600, so without this step the new program would not be
    // executable.
    if (::fchmod(fd.get(), mode) != 0) return fail(os_error_text(errno));
    // The data has to reach the disk before the rename, or a crash could leave the target name on
    // an incomplete file.
    if (::fsync(fd.get()) != 0) return fail(os_error_text(errno));
    if (const int code = fd.close(); code != 0) return fail(os_error_text(code));
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(os_error_text(errno));
    // The rename itself is made durable by flushing the folder.
    if (const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.is_open())
        ::fsync(dir.get());
    return Ok();
}

std::vector<std::string> current_process_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t pos = 0;
    // Each argument ends with a NUL, and empty ones are kept: "a\0\0b\0" gives "a", "" and "b".
    while (pos < all.size()) {
        const std::size_t end = all.find('\0', pos);
        args.push_back(all.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return args;
}

Status relaunch_after_exit(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                           int wait_limit_ms) {
    // Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
    const std::string exe = executable.string();
    std::vector<std::string> args = arguments;
    if (args.empty()) args.push_back(exe);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Taken before fork, so a parent that ends before the child's first getppid is still noticed.
    const pid_t parent = ::getpid();

    const pid_t child = ::fork();
    if (child < 0) return Err(fmt::format("Failed to start the updated program: {}", os_error_text(errno)));
    if (child == 0) {
        ::setsid();
        const timespec pause{0, 20 * 1000 * 1000};
        for (int waited = 0; ::getppid() == parent && waited < wait_limit_ms; waited += 20)
            ::nanosleep(&pause, nullptr);
        // Descriptors of the old instance (its single-instance socket among them) must not live on.
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    return Ok();
}

Status install_update_executable(std::span<const std::uint8_t> package, const InstallHooks& hooks) {
    std::filesystem::path exe = hooks.executable;
    // The path is read before the replacement, because Linux appends " (deleted)" to this link
    // once another file is renamed over the running one.
    if (exe.empty()) {
        auto own = own_executable();
        if (!own) return Err(std::move(own).error());
        exe = std::move(own).value();
    }
    TSR_TRY(replace_file_atomically(exe, package));
    if (hooks.relaunch) {
        TSR_TRY(hooks.relaunch(exe));
    } else {
        TSR_TRY(relaunch_after_exit(exe, current_process_arguments()));
    }
    if (hooks.exit) {
        hooks.exit(0);
    } else {
        ::_exit(0);
    }
    return Ok();
}

}  // namespace tessarka
