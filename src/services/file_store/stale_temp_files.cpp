#include "services/file_store/stale_temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "support/fd.h"

namespace tessarka::file_store {

namespace {

constexpr std::string_view kPrefix = ".incoming-";
constexpr std::string_view kSuffix = ".part";
constexpr std::size_t kRandomLength = 6;  // the XXXXXX of mkostemps

// Field 22 of /proc/<pid>/stat: the process's start time in clock ticks after boot. The second
// field (the command name) is in parentheses and may hold spaces or parentheses itself, so the
// fields are counted from the last ')'.
std::optional<std::uint64_t> process_start_time(std::int64_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    const std::string stat = text.str();
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // After the name: state (3), ppid (4), ... starttime (22).
    for (int index = 3; index <= 22; ++index)
        if (!(fields >> field)) return std::nullopt;
    std::uint64_t start = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), start);
    if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return start;
}

// This process's start time, read once per process id (a forked child reads its own); 0 when it
// cannot be read (then only the id tells).
std::uint64_t own_start_time() {
    static std::mutex mutex;
    static pid_t read_for = 0;
    static std::uint64_t start = 0;
    const pid_t self = ::getpid();
    std::lock_guard lock(mutex);
    if (read_for != self) {
        start = process_start_time(self).value_or(0);
        read_for = self;
    }
    return start;
}

bool is_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool is_alnum(std::string_view text) {
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

}  // namespace

std::string temp_file_pattern(const std::filesystem::path& dir) {
    std::string name(kPrefix);
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(own_start_time());
    name += "-XXXXXX";
    name += kSuffix;
    return (dir / name).string();
}

std::optional<TempFileWriter> temp_file_writer(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    std::string_view rest = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // <pid>-<start>-<random>
    const auto first = rest.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = rest.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view pid = rest.substr(0, first);
    const std::string_view start = rest.substr(first + 1, second - first - 1);
    const std::string_view random = rest.substr(second + 1);
    if (!is_digits(pid) || !is_digits(start) || random.size() != kRandomLength || !is_alnum(random))
        return std::nullopt;
    TempFileWriter writer;
    if (std::from_chars(pid.data(), pid.data() + pid.size(), writer.pid).ec != std::errc() ||
        std::from_chars(start.data(), start.data() + start.size(), writer.start).ec != std::errc())
        return std::nullopt;
    if (writer.pid <= 0) return std::nullopt;
    return writer;
}

bool temp_file_writer_alive(const TempFileWriter& writer) {
    if (writer.pid == ::getpid()) return writer.start == own_start_time();
    if (writer.pid > INT32_MAX) return false;
    if (::kill(static_cast<pid_t>(writer.pid), 0) != 0 && errno == ESRCH) return false;
    // A process with that id runs; it is the writer unless it started at another time.
    const auto start = process_start_time(writer.pid);
    return !start || *start == writer.start;
}

std::size_t remove_stale_temp_files(const std::filesystem::path& files_dir) {
    Fd opened(::open(files_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.is_open()) return 0;
    DIR* dir = ::fdopendir(opened.get());
    if (!dir) return 0;
    const int dir_fd = opened.release();  // the DIR owns the descriptor now
    struct CloseDir {
        void operator()(DIR* d) const noexcept { ::closedir(d); }
    };
    const std::unique_ptr<DIR, CloseDir> owner(dir);
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const auto writer = temp_file_writer(name);
        if (!writer || temp_file_writer_alive(*writer)) continue;
        struct stat st {};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlinkat(dir_fd, entry->d_name, 0) == 0) ++removed;
    }
    return removed;
}

}  // namespace tessarka::file_store
