// Origins, folders, deep-link arguments, accelerators and download names.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/deep_link.h"
#include "platform/downloads.h"
#include "platform/menu.h"
#include "platform/origin.h"
#include "platform/paths.h"
#include "tests/native/temp_dir.h"

namespace tessarka::platform {
namespace {

namespace fs = std::filesystem;

TEST(Origin, OfAnAddress) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tessarka-app://localhost/index.html?__tessarka_route=%2Fapp", "tessarka-app://localhost"},
        {"TESSARKA-APP://LocalHost/x", "tessarka-app://localhost"},
        {"https://user:pw@Example.org:443/a", "https://example.org"},
        {"http://127.0.0.1:9090/x?y#z", "http://127.0.0.1:9090"},
        {"http://localhost:80", "http://localhost"},
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"about:blank", "null"},
        {"file:///etc/passwd", "null"},
        {"data:text/html,x", "null"},
        {"tessarka-app://localhost.evil.example/", "tessarka-app://localhost.evil.example"},
        {"not a url", "null"},
    };
    for (const auto& [url, origin] : cases) EXPECT_EQ(origin_of(url), origin) << url;
    EXPECT_EQ(own_url("shell/tabs.html?v=1"), "tessarka-app://localhost/shell/tabs.html?v=1");
    EXPECT_EQ(own_url("https://example.org/"), "https://example.org/");
}

TEST(Paths, AppDataFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/x/data", "/home/u", "/x/data/com.corvane.search.prod"},
        {nullptr, "/home/u", "/home/u/.local/share/com.corvane.search.prod"},
        {"", "/home/u", "/home/u/.local/share/com.corvane.search.prod"},
        {"relative", "/home/u", "/home/u/.local/share/com.corvane.search.prod"},
        {nullptr, "relative", "unknown path"},
        {nullptr, nullptr, "unknown path"},
    };
    for (const auto& c : cases) {
        const auto dir = app_data_dir_for("com.corvane.search.prod", c.xdg, c.home);
        EXPECT_EQ(dir.ok() ? dir->string() : dir.error(), c.expected);
    }
}

TEST(Paths, DownloadFolderFromUserDirs) {
    const tessarka::testing::TempDir tmp("paths-test");
    const fs::path& home = tmp.path();
    fs::create_directories(home / ".config");
    EXPECT_EQ(downloads_dir_for(nullptr, home.c_str()).value(), home / "Downloads");
    std::ofstream(home / ".config/user-dirs.dirs")
        << "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Telechargements\"\n";
    EXPECT_EQ(downloads_dir_for(nullptr, home.c_str()).value(), home / "Telechargements");
    EXPECT_EQ(downloads_dir_for(nullptr, nullptr).error(), "unknown path");
}

TEST(DeepLinkArgs, OneArgumentOfAConfiguredScheme) {
    const std::vector<std::string> schemes{"tessarka"};
    const std::vector<std::pair<std::vector<std::string>, std::size_t>> cases = {
        {{"prog", "tessarka://callback?code=1"}, 1},
        {{"prog", "Tessarka:callback"}, 1},
        {{"prog"}, 0},
        {{"prog", "tessarka://a", "tessarka://b"}, 0},
        {{"prog", "https://example.org"}, 0},
        {{"prog", "tessarkax://callback"}, 0},
        {{"prog", "/home/u/file.pdf"}, 0},
    };
    for (const auto& [args, n] : cases) EXPECT_EQ(deep_links_in(args, schemes).size(), n) << args.back();
}

TEST(Accelerators, Parsed) {
    EXPECT_EQ(parse_accelerator("CmdOrCtrl+Alt+I").value(),
              (Accelerator{.control = true, .alt = true, .key = "i"}));
    EXPECT_EQ(parse_accelerator("Shift+F5").value(), (Accelerator{.shift = true, .key = "F5"}));
    EXPECT_EQ(parse_accelerator("Ctrl++").value(), (Accelerator{.control = true, .key = "+"}));
    EXPECT_EQ(parse_accelerator("Hyper+X").error(),
              "invalid accelerator `Hyper+X`: unknown modifier `hyper`");
    EXPECT_FALSE(parse_accelerator("Ctrl+").ok());
}

TEST(Downloads, UniqueSafeNames) {
    EXPECT_EQ(download_file_name("../../etc/passwd"), "passwd");
    EXPECT_EQ(download_file_name("C:\\x\\report.pdf"), "report.pdf");
    EXPECT_EQ(download_file_name(".."), "download");
    EXPECT_EQ(download_file_name("a\nb.pdf"), "ab.pdf");

    const tessarka::testing::TempDir tmp("downloads-test");
    const fs::path& dir = tmp.path();
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) names.push_back(reserve_download_path(dir, "paper.pdf").value().filename());
    EXPECT_EQ(names, (std::vector<std::string>{"paper.pdf", "paper (1).pdf", "paper (2).pdf"}));
    EXPECT_EQ(reserve_download_path(dir / "missing", "a").error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tessarka::platform
