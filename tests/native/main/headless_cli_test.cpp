// Black-box: tessarka-headless driven by JSON lines, as scripts and benchmarks use it.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "tests/native/temp_dir.h"

namespace tessarka {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

struct Output {
    int status = -1;
    std::vector<std::string> lines;
};

Output run_harness(const std::string& arguments, const std::string& input) {
    TempDir dir;
    write_file(dir / "input", input);
    const std::string command = std::string(TESSARKA_BINARY_DIR) + "/tessarka-headless " + arguments + " < '" +
                                (dir / "input").string() + "' 2>/dev/null";
    Output out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
    const int raw = ::pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out.lines.push_back(line);
    return out;
}

TEST(HeadlessHarness, DrivesTheRealDispatcherAndPrintsRepliesAndEvents) {
    TempDir data;
    const std::string input =
        R"({"label":"tabbar","command":"get_tabs"})" "\n"
        R"({"command":"get_tabs ","args":{}})" "\n"
        R"({"label":"ext2","origin":"https://evil.example/page","command":"get_tabs"})" "\n"
        R"({"command":"write_frontend_log","args":{"level":"warn","message":" x "}})" "\n"
        R"({"command":"write_frontend_log","bytes":[1,2]})" "\n"
        "\n"
        R"({"command":"read_dropped_files","args":{}})" "\n"
        R"({"menu":"check-for-updates"})" "\n"
        R"({"deeplink":"tessarka://callback/logout"})" "\n"
        R"({"nonsense":1})" "\n";
    const Output out = run_harness("--data-dir '" + (data / "d").string() + "' -- 'tessarka://callback?code=abc#top'", input);
    const std::string snapshot = R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search?code=abc#top"}],"activeTabId":1})";
    const std::vector<std::string> expected = {
        R"({"event":"tabs-changed","payload":)" + snapshot + "}",  // set-up
        R"({"event":"tabs-changed","payload":)" + snapshot + "}",  // get_tabs
        R"({"ok":null})",
        R"({"err":"Command get_tabs  not found"})",
        R"({"err":"Command get_tabs not allowed by ACL"})",
        R"({"ok":null})",
        R"({"err":"invalid args `level` for command `write_frontend_log`: command write_frontend_log expected a value for key level but the IPC call used a bytes payload"})",
        R"({"err":"invalid args `paths` for command `read_dropped_files`: command read_dropped_files missing required key paths"})",
        R"({"event":"tessarka-check-for-updates","payload":null})",
        R"({"event":"tabs-changed","payload":{"tabs":[{"id":1,"title":"workspace","url":"/logout"}],"activeTabId":1}})",
        R"({"err":"request line not understood"})",
    };
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.lines, expected);
    const std::string log = read_file(data / "d/logs/desktop-runtime.log");
    EXPECT_NE(log.find("] [frontend/warn]  x \n"), std::string::npos) << log;
}

TEST(HeadlessHarness, HelpAndStartUpFailure) {
    const Output help = run_harness("--help", "");
    EXPECT_EQ(help.status, 0);
    ASSERT_FALSE(help.lines.empty());
    EXPECT_TRUE(help.lines[0].starts_with("usage: tessarka-headless")) << help.lines[0];
    std::string all;
    for (const auto& l : help.lines) all += l + "\n";
    for (const char* format : {R"({"ok":)", R"({"err":)", R"({"event":)", R"("bytes":)", R"({"emit":)", R"({"deeplink":)",
                               R"({"menu":)", R"({"load":)", "--data-dir"})
        EXPECT_NE(all.find(format), std::string::npos) << format;

    const Output no_data = run_harness("", R"({"command":"get_tabs"})");
    EXPECT_EQ(no_data.status, 101);
    EXPECT_TRUE(no_data.lines.empty());
}

}  // namespace
}  // namespace tessarka
