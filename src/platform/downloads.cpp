/*
 * Turns a suggested name into a bare file name, then claims a free variant of it on disk by
 * creating the file.
 */
#include "platform/downloads.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <cerrno>

#include "support/fd.h"
#include "support/fs.h"

namespace tessarka::platform {

std::string download_file_name(std::string_view suggested) {
    if (const auto sep = suggested.find_last_of("/\\"); sep != std::string_view::npos)
        suggested.remove_prefix(sep + 1);
    std::string name;
    for (char c : suggested) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f) name += c;
    }
    // Tested after the filtering, because dropping a control character from between two dots
    // leaves "..".
    if (name.empty() || name == "." || name == "..") return "download";
    return name;
}

Result<std::filesystem::path> reserve_download_path(const std::filesystem::path& dir,
                                                    std::string_view suggested) {
    const std::filesystem::path base(download_file_name(suggested));
    // Splits at the last dot: "a.tar.gz" gives "a.tar" and ".gz", so its second try is "a.tar
    // (1).gz".
    const std::string stem = base.stem().string();
    const std::string ext = base.extension().string();
    for (int i = 0; i < 10000; ++i) {
        const std::filesystem::path candidate =
            dir / (i == 0 ? base.string() : fmt::format("{} ({}){}", stem, i, ext));
        // O_EXCL makes the existence check and the creation one step; the descriptor closes at
        // once and the empty file keeps the name.
        if (Fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)).is_open())
            return candidate;
        if (errno != EEXIST) return Err(os_error_text(errno));
    }
    return Err(fmt::format("no free file name for {} in {}", base.string(), dir.string()));
}

}  // namespace tessarka::platform
