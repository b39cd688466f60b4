// Black-box: tessarka-headless driven by JSON lines, as scripts and benchmarks use it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tests/native/temp_dir.h"

namespace tessarka {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Treats the built program as a child process: requests go into a temporary file that becomes its
// standard input, and its standard output comes back as lines with the exit status. Tests match
// those lines by position, so order counts: the tabs-changed event of set-up first, then for each
// request its events before its reply. A menu or deep-link line gives just its event, and a blank
// line gives nothing. A status of -1 means that popen failed or the child did not exit normally.
struct Output {
    int status = -1;
    std::vector<std::string> lines;
};

// `prefix` goes before the command: variables of its environment, or a time limit.
Output run_harness(const std::string& arguments, const std::string& input, const std::string& prefix = "") {
    TempDir dir;
    write_file(dir / "input", input);
    // The shell reads this line, so callers quote their own arguments, and the prefix stands first
    // to serve as variable assignments or a wrapping command. Standard error is dropped, which
    // keeps diagnostics out of the compared lines.
    const std::string command = prefix + std::string(TESSARKA_BINARY_DIR) + "/tessarka-headless " +
                                arguments + " < '" + (dir / "input").string() + "' 2>/dev/null";
    Output out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::string text;
    char buf[4096];
    // Read to the end before pclose, so output longer than the 4096-byte buffer is kept whole and
    // the child does not block on a full pipe.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
    const int raw = ::pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) out.lines.push_back(line);
    return out;
}

TEST(HeadlessHarness, DrivesTheRealDispatcherAndPrintsRepliesAndEvents) {
    TempDir data;
    // The trailing space in the second command is part of its name, hence the two spaces in the
    // not-found answer. The ext2 line is refused for access, and no event precedes its error.
    const std::string input = R"({"label":"tabbar","command":"get_tabs"})"
                              "\n"
                              R"({"command":"get_tabs ","args":{}})"
                              "\n"
                              R"({"label":"ext2","origin":"https://evil.example/page","command":"get_tabs"})"
                              "\n"
                              R"({"command":"write_frontend_log","args":{"level":"warn","message":" x "}})"
                              "\n"
                              R"({"command":"write_frontend_log","bytes":[1,2]})"
                              "\n"
                              "\n"
                              R"({"command":"read_dropped_files","args":{}})"
                              "\n"
                              R"({"menu":"check-for-updates"})"
                              "\n"
                              R"({"deeplink":"tessarka://callback/logout"})"
                              "\n"
                              R"({"nonsense":1})"
                              "\n";
    const Output out = run_harness(
        "--data-dir '" + (data / "d").string() + "' -- 'tessarka://callback?code=abc#top'", input);
    // The start-up link keeps its query and fragment while callback becomes /app/search; the later
    // callback/logout link becomes /logout.
    const std::string snapshot =
        R"({"tabs":[{"id":1,"title":"workspace","url":"/app/search?code=abc#top"}],"activeTabId":1})";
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
    // One space separates the tag from the message and the other belongs to the message, which is
    // written untrimmed.
    EXPECT_NE(log.find("] [frontend/warn]  x \n"), std::string::npos) << log;
}

TEST(HeadlessHarness, HelpAndStartUpFailure) {
    const Output help = run_harness("--help", "");
    EXPECT_EQ(help.status, 0);
    ASSERT_FALSE(help.lines.empty());
    EXPECT_TRUE(help.lines[0].starts_with("usage: tessarka-headless")) << help.lines[0];
    std::string all;
    for (const auto& l : help.lines) all += l + "\n";
    for (const char* format :
         {R"({"ok":)", R"({"err":)", R"({"event":)", R"("bytes":)", R"({"emit":)", R"({"deeplink":)",
          R"({"menu":)", R"({"load":)", "--data-dir", "--print-contract"})
        EXPECT_NE(all.find(format), std::string::npos) << format;

    // No data directory is given, so start-up fails and the waiting request gets no answer, not
    // even an error line.
    const Output no_data = run_harness("", R"({"command":"get_tabs"})");
    EXPECT_EQ(no_data.status, 101);
    EXPECT_TRUE(no_data.lines.empty());
}

// The pages' tests read the contract from the checked-in copy; it has to be what the program
// prints. After a change to a command or a record:
//     build/tessarka-headless --print-contract > tests/fixtures/bridge/contract.json
TEST(HeadlessHarness, PrintsTheBridgeContractOfTheCheckedInCopy) {
    const Output out = run_harness("--print-contract", "");
    EXPECT_EQ(out.status, 0);
    // getline dropped the line ends, so they are put back; the checked-in copy therefore has to
    // end with a newline.
    std::string printed;
    for (const auto& l : out.lines) printed += l + "\n";
    EXPECT_EQ(printed,
              read_file(std::filesystem::path(TESSARKA_SOURCE_DIR) / "tests/fixtures/bridge/contract.json"));
}

// The body reaches the program as the line writes it, however deep: the program's own reader
// refuses more than 128 levels, and nothing before it walks the nesting.
TEST(HeadlessHarness, DeeplyNestedArgumentsGetTheProgramsOwnAnswer) {
    TempDir data;
    const std::string ok_prefix = R"({"ok":{"accountId":"a",)";
    const std::string too_deep =
        R"({"err":"invalid args `accountId` for command `init_account_db`: recursion limit exceeded"})";
    struct Case {
        std::size_t depth;  // of the whole body, the outer object included
        bool accepted;
    };
    const Case cases[] = {{127, true}, {128, true}, {129, false}, {100000, false}};
    std::string input;
    for (const auto& c : cases) {
        // The args object is level one, so a depth of 128 takes 127 arrays and is accepted, while
        // 129 takes 128 and is refused.
        const std::size_t arrays = c.depth - 1;
        input += R"({"command":"init_account_db","args":{"accountId":"a","x":)" + std::string(arrays, '[') +
                 std::string(arrays, ']') + "}}\n";
    }
    input += R"({"command":"get_tabs"})"
             "\n";
    const Output out = run_harness("--data-dir '" + (data / "d").string() + "'", input, "timeout 60 ");
    EXPECT_EQ(out.status, 0);
    // With four cases that makes 1 + 4 + 2 = 7. An ASSERT, since the loop indexes the lines:
    // answer i stands at 1 + i, after the set-up event.
    ASSERT_EQ(out.lines.size(),
              1 + std::size(cases) + 2);  // set-up event, the answers, get_tabs' event and answer
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string& line = out.lines[1 + i];
        if (cases[i].accepted) {
            EXPECT_TRUE(line.starts_with(ok_prefix)) << cases[i].depth << ": " << line;
        } else {
            EXPECT_EQ(line, too_deep) << cases[i].depth;
        }
    }
    EXPECT_EQ(out.lines.back(), R"({"ok":null})");
}

// A FIFO as the Zotero database, given or at the default place, is refused at once (opening it
// would wait for a writer), and the calls after it are answered.
TEST(HeadlessHarness, AFifoAsTheZoteroDatabaseIsRefused) {
    TempDir data;
    // The default place is found through HOME, which the run below points at this directory.
    std::filesystem::create_directories(data / "home" / "Zotero");
    const std::string given = (data / "given.sqlite").string();
    const std::string at_home = (data / "home" / "Zotero" / "zotero.sqlite").string();
    ASSERT_EQ(::mkfifo(given.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(at_home.c_str(), 0600), 0);
    // Stops before the closing braces: the first use adds zoteroDbPath, the second closes at once
    // and so falls back to the default place. Paths go in unescaped, so they must not hold quotes
    // or backslashes.
    const std::string import =
        R"({"command":"import_zotero_sqlite","args":{"accountId":"a","targetLibraryId":"z","targetLibraryName":"Z")";
    const std::string input = R"({"command":"init_account_db","args":{"accountId":"a"}})"
                              "\n" +
                              import + R"(,"zoteroDbPath":")" + given + "\"}}\n" + import + "}}\n" +
                              R"({"command":"probe_zotero_availability"})"
                              "\n"
                              R"({"command":"get_tabs"})"
                              "\n";
    // If an import did wait for a writer, timeout would end the program after 60 seconds and the
    // status check would fail, rather than the test run hanging.
    const Output out = run_harness("--data-dir '" + (data / "d").string() + "'", input,
                                   "HOME='" + (data / "home").string() + "' timeout 60 ");
    EXPECT_EQ(out.status, 0);
    // Set-up event, account, two imports, probe, then the event and the reply of get_tabs.
    ASSERT_EQ(out.lines.size(), 7u);
    EXPECT_TRUE(out.lines[1].starts_with(R"({"ok":{"accountId":"a",)")) << out.lines[1];
    EXPECT_EQ(out.lines[2], R"({"err":"Zotero database is not a regular file: )" + given + "\"}");
    EXPECT_EQ(out.lines[3], R"({"err":"Zotero database is not a regular file: )" + at_home + "\"}");
    // The probe counts the FIFO as a database, so hasDatabase does not promise that an import will
    // accept the file.
    EXPECT_NE(out.lines[4].find(R"("hasDatabase":true)"), std::string::npos) << out.lines[4];
    EXPECT_EQ(out.lines[6], R"({"ok":null})");
}

}  // namespace
}  // namespace tessarka
